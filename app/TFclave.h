#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;

// Asks the user who logged in with the well-known first password for a new one, typed twice,
// and stores its hash. Cancelling leaves the password as it was (the caller ends the program).
class TFclave : public QDialog
{
    Q_OBJECT

public:
    TFclave(QSqlDatabase db, int usuarioId, const QString &nombre, QWidget *parent = nullptr);

    void accept() override;

private:
    QLineEdit *Eclave;
    QLineEdit *Erepetir;
    QPushButton *Btn_aceptar;
    QPushButton *Btn_salir;

    QSqlDatabase m_db;
    int m_usuarioId;
};
