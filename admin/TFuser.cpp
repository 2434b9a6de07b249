#include "TFuser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TFuser::TFuser(QSqlDatabase db, const Usuario &sesion, QWidget *parent)
    : TFuser(std::make_unique<UserAccounts>(std::move(db), sesion), parent)
{
}

TFuser::TFuser(std::unique_ptr<UserAccounts> accounts, QWidget *parent)
    : RecordWindow(accounts->model(), QStringLiteral("Acceso al sistema"), parent)
    , m_accounts(std::move(accounts))
{
    setObjectName(QStringLiteral("Fuser"));
    addText(QStringLiteral("ID"), QStringLiteral("ID"), 0);
    addText(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 40);
    addChoice(QStringLiteral("TIPO"), QStringLiteral("TIPO"), UserAccounts::kTipos);

    const auto passwordBox = [this](const char *name) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(64);
        connect(box, &QLineEdit::textEdited, this, [this] {
            m_accounts->model().edit();
            m_accounts->setClaveNueva(ECLAVE->text(), EREPETIR->text());
        });
        return box;
    };
    ECLAVE = passwordBox("ECLAVE");
    EREPETIR = passwordBox("EREPETIR");
    auto *claves = new QWidget(this);
    auto *row = new QHBoxLayout(claves);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(ECLAVE);
    row->addWidget(new QLabel(QStringLiteral("REPETIR"), claves));
    row->addWidget(EREPETIR);
    addRow(QStringLiteral("CLAVE"), claves);

    // Nothing typed for one row is carried to another, or kept after a save.
    const auto clear = [this] {
        if (!m_accounts->model().editing()) {
            ECLAVE->clear();
            EREPETIR->clear();
        }
    };
    connect(&m_accounts->model(), &RecordModel::currentChanged, this, clear);
    connect(&m_accounts->model(), &RecordModel::stateChanged, this, clear);
}
