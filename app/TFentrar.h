#pragma once

#include "Login.h"

#include <QDialog>
#include <QSqlDatabase>

#include <optional>

class QLineEdit;
class QPushButton;

// The login dialog: one attempt. Accepted when the name and password match a user; the user is
// then kept for the run. "&Salir", a wrong password or closing the dialog refuse.
class TFentrar : public QDialog
{
    Q_OBJECT

public:
    TFentrar(QSqlDatabase db, const QString &usuarioInicial, const QString &claveInicial,
             QWidget *parent = nullptr);

    const std::optional<Usuario> &usuario() const { return m_usuario; }
    // Whether the user got in with the well-known first password and must choose another.
    bool claveInicial() const { return m_usuario && m_claveInicial; }
    void BitBtn2Click();

signals:
    void helpRequested(int context);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *En;
    QLineEdit *Ecod;
    QPushButton *BitBtn2; // "&Entrar"
    QPushButton *BitBtn1; // "&Salir"

    QSqlDatabase m_db;
    std::optional<Usuario> m_usuario;
    bool m_claveInicial = false;
};
