#pragma once

#include "OfflineRegister.h"

#include <QObject>
#include <QSet>

class Checkout;
class IniFile;
class QWidget;
class Tdm;

// A register on a server as the running program sees it while the server is away: the
// checkout's sales go to the local copy, the status line counts the sales to send, and the
// windows that change the shop's data, and the till closing, say why they do not open.
class OfflineLink : public QObject
{
    Q_OBJECT

public:
    static inline const QString kNecesitaServidor = QStringLiteral(
        "Sin servidor: esta ventana cambia datos del comercio y necesita el servidor. Ábrala "
        "cuando la caja vuelva a estar conectada; mientras tanto se puede seguir vendiendo.");

    OfflineLink(const IniFile &ini, Tdm &dm, Checkout &checkout);

    // Opens the data module: on the server, or on the local copy when the server is away at
    // start. Throws DbError.
    void abrir();
    // After the login: the register's series on the server. Returns the Spanish reason the
    // register cannot sell (its series is another's), else empty.
    QString apply(const QString &caja);
    // These windows change the shop's data: while the server is away they do not open.
    void needServer(const QList<QWidget *> &windows)
    {
        m_needServer += QSet(windows.begin(), windows.end());
    }
    // The till closing: it waits for the register's sales still to send.
    void setClosing(QWidget *window) { m_closing = window; }
    // True, after telling the cashier why over parent, when the window may not open now.
    bool refuses(QWidget *window, QWidget *parent);
    bool sinServidor() const { return m_register.sinServidor(); }

    // For the checkout (CheckoutCalls): the store failed; and a sale was stored.
    bool otraBase() { return m_register.pasarALocal(); }
    void ventaGuardada() { m_register.ventaGuardada(); }

signals:
    // The status line; empty once the register is back on its server.
    void estado(const QString &line);

private:
    const IniFile &m_ini;
    Tdm &m_dm;
    Checkout &m_checkout;
    OfflineRegister m_register;
    QSet<QWidget *> m_needServer;
    QWidget *m_closing = nullptr;
};
