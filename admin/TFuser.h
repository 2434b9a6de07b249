#pragma once

#include "RecordWindow.h"
#include "UserAccounts.h"

#include <memory>

// "Acceso al sistema": the users. "CLAVE" is a new password, typed twice; it is empty on every
// row, and left empty it keeps the user's password.
class TFuser : public RecordWindow
{
    Q_OBJECT

public:
    TFuser(QSqlDatabase db, const Usuario &sesion, QWidget *parent = nullptr);

    UserAccounts &accounts() { return *m_accounts; }

    QLineEdit *ECLAVE;
    QLineEdit *EREPETIR;

private:
    TFuser(std::unique_ptr<UserAccounts> accounts, QWidget *parent);

    std::unique_ptr<UserAccounts> m_accounts;
};
