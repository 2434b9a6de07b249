#pragma once

#include "PaymentMethodRecords.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Medios de pago": the payment methods in their order, inactive ones marked, the chosen one's
// name, kind and instalments in the boxes; adds, changes (name, kind, instalments), moves,
// activates or deactivates and deletes them through PaymentMethodRecords, which holds the
// rules. A refused action is told in a message box and the list is read again.
class TFmedios : public QDialog
{
    Q_OBJECT

public:
    explicit TFmedios(QSqlDatabase db, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load(int selectId = 0);
    int selectedId() const;
    // Runs an action on the records; a refusal is shown. The list is read again either way.
    template <class Action>
    void act(Action &&action);

    PaymentMethodRecords m_records;
    QListWidget *m_lista;
    QLineEdit *m_nombre;
    QComboBox *m_tipo;
    QCheckBox *m_cuotas;
};
