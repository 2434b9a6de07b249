#pragma once

#include "RecordWindow.h"
#include "UserAccounts.h"

// "Acceso al sistema": the users. "CLAVE" is a new password, typed twice; it is empty on every
// row, and left empty it keeps the user's password.
class TFuser : public OwningRecordWindow<UserAccounts>
{
    Q_OBJECT

public:
    TFuser(QSqlDatabase db, const Usuario &sesion, QWidget *parent = nullptr);

private:
    QLineEdit *ECLAVE;
    QLineEdit *EREPETIR;
};
