#pragma once

#include <QDialog>

class CounterPanel;
class SaleCounter;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The manual sale line ("Venta Manual"): an amount sold under a category name, with no
// article. The category list is read again at each showing; the texts stay between uses.
// "&OK" adds the line and hides the dialog; a refused amount is told and nothing is added.
class TFManual : public QDialog
{
    Q_OBJECT

public:
    TFManual(SaleCounter &counter, CounterPanel &panel, QWidget *parent = nullptr);

    void FormShow();
    void btn_okClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QLabel *Label1;
    QComboBox *rubro;
    QLabel *Label2;
    QLineEdit *importe;
    QPushButton *btn_ok;
    QPushButton *BitBtn2; // "&Cerrar"

    SaleCounter &m_counter;
    CounterPanel &m_panel;
};
