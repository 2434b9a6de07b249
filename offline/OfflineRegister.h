#pragma once

#include "DatabaseSettings.h"
#include "JournalSender.h"

#include <QObject>

#include <functional>
#include <memory>

class Tdm;

// A register on a server that keeps selling while the server is away. When an action finds the
// server unreachable, the program's connection (the data module's DB, which every window and the
// counter share) is pointed at the register's local copy: scans, lookups and logins read it, and
// the sales are stored in its journal with the register's own series of numbers. A sender on a
// thread of its own sends the journal back once the server answers, and when the journal is
// empty the connection goes back to the server by itself. Unused for a database without a
// server.
class OfflineRegister : public QObject
{
    Q_OBJECT

public:
    // ultimoNumero: the document number this register stored last on the server (0: none yet).
    OfflineRegister(Tdm &dm, std::function<int()> ultimoNumero, QObject *parent = nullptr);
    ~OfflineRegister() override;

    // Opens the data module on the server; when the server cannot be reached and the register
    // has its local copy, on the copy instead, and iniciar then starts selling from it. Other
    // failures throw DbError as opening does.
    void abrir(const DatabaseSettings &servidor, const DatabaseSettings &local);

    // On the server, once the data module is open: claims the register's series and notes its
    // last number; local is the register's local copy (LocalCopy::settingsOf). Sales of an
    // earlier absence still in the local copy are sent first, the register selling from the copy
    // meanwhile. Returns a Spanish sentence for a series that
    // cannot be this register's (nothing is sold then), empty when ready; a database without a
    // server is left alone.
    // Without fija, serie is only preferred (serieCaja::elegir). puntoDeVenta is the register's
    // point of sale of electronic invoicing, which its journal's sales reach the server with.
    QString iniciar(const DatabaseSettings &servidor, const DatabaseSettings &local,
                    const QString &caja, int serie, int puntoDeVenta, bool fija = true);
    bool activo() const { return m_activo; }
    // Selling from the local copy.
    bool sinServidor() const { return m_sinServidor; }

    // After an action failed: when the server cannot be reached, the connection goes to the local
    // copy. True when it is there (the action may be done again on it).
    bool pasarALocal();
    // A sale was stored (on whichever database is in use): the status line counts the journal.
    void ventaGuardada();
    // This register's sales that the server has not confirmed yet. Throws DbError.
    int porEnviar() const;

signals:
    // The status line: the journal's count while selling without the server, empty once back.
    void estado(const QString &line);
    // The connection now reaches the other database: a document identifier of the one before
    // names nothing here.
    void baseCambiada();

private:
    void alVaciarse();
    // The connection is on the local copy now: sell there and send the journal.
    void venderSinServidor();
    void empezarEnvio();
    // The last number this register gave in its series, as far as this run knows.
    int ultimoConocido() const;

    Tdm &m_dm;
    std::function<int()> m_ultimoNumero;
    DatabaseSettings m_servidor;
    DatabaseSettings m_local;
    QString m_caja;
    int m_serie = 0;
    int m_puntoDeVenta = 0;
    int m_ultimo = 0;
    bool m_activo = false;
    bool m_sinServidor = false;
    bool m_abiertaSinServidor = false; // abrir found the server away
    std::unique_ptr<JournalSender> m_sender;
};
