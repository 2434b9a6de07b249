/*
 * Builds the password-change dialog. On Aceptar it checks the two entries with
 * login::checkNewPassword, then stores the new password with login::setPassword for the user id
 * given at construction. A complaint from the check, or a database error, keeps the dialog open.
 * Only a successful store closes it as accepted; Salir and the close button reject and leave the
 * stored password as it was.
 */
#include "TFclave.h"

#include "DbError.h"
#include "Layouts.h"
#include "Login.h"
#include "Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TFclave::TFclave(QSqlDatabase db, int usuarioId, const QString &nombre, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , m_db(std::move(db))
    , m_usuarioId(usuarioId)
{
    setObjectName(QStringLiteral("Fclave"));
    setWindowTitle(QStringLiteral("Cambio de clave"));
    auto *text = new QLabel(
        QStringLiteral("%1: la clave %2 la conocen todos. Elija una clave nueva antes de empezar.")
            .arg(nombre, login::kClaveInicial),
        this);
    text->setWordWrap(true);
    // Both boxes hide what is typed and take at most 64 characters, so the two entries compared
    // are limited alike.
    const auto passwordBox = [this](const char *name) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(64);
        return box;
    };
    Eclave = passwordBox("Eclave");
    Erepetir = passwordBox("Erepetir");
    Btn_aceptar = namedButton(QStringLiteral("&Aceptar"), "Btn_aceptar", this);
    Btn_aceptar->setDefault(true);
    Btn_salir = namedButton(QStringLiteral("&Salir"), "Btn_salir", this);
    // Salir is not auto-default, so Enter presses Aceptar, the default button, even while Salir
    // has the focus.
    Btn_salir->setAutoDefault(false);
    connect(Btn_aceptar, &QPushButton::clicked, this, &TFclave::accept);
    connect(Btn_salir, &QPushButton::clicked, this, &TFclave::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Clave nueva"), Eclave);
    form->addRow(QStringLiteral("Repita la clave"), Erepetir);
    QHBoxLayout *buttons = buttonRow({Btn_aceptar, Btn_salir});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedWidth(380);
    Eclave->setFocus();
}

void TFclave::accept()
{
    const QString problem = login::checkNewPassword(Eclave->text(), Erepetir->text());
    // A non-empty text names the problem; the focus goes back to the first box for retyping.
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, appTitle(), problem);
        Eclave->setFocus();
        return;
    }
    try {
        login::setPassword(m_db, m_usuarioId, Eclave->text());
    } catch (const DbError &e) {
        QMessageBox::critical(this, appTitle(), e.fullText());
        // A failed store keeps the dialog open, so the user can try again or leave with Salir.
        return;
    }
    // Reached only after the store succeeded, so the caller sees Accepted only when the new
    // password took effect.
    QDialog::accept();
}
