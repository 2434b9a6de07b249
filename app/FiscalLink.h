#pragma once

#include "AuthorizationQueue.h"
#include "DatabaseSettings.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>
#include <memory>
#include <optional>

class IniFile;
class QThread;

// Electronic invoicing as the running program uses it: the register's queue while its settings
// say on (started, restarted or stopped by apply(), so a change counts without a restart), each
// document stored with its row handed to it, printed once authorised when the cashier asked for
// it, and one Spanish line about what became of it. Also the work behind the buttons of the
// invoicing window. No widgets.
class FiscalLink : public QObject
{
    Q_OBJECT

public:
    // db: the program's connection (the shop's CUIT, the pending count); caja: the register's name.
    FiscalLink(const IniFile &ini, const QSqlDatabase &db, std::function<QString()> caja);
    ~FiscalLink() override;
    Q_DISABLE_COPY(FiscalLink)

    // The stand-in's authority in the tests; a shop never needs one.
    QList<QSslCertificate> extraAuthorities;

    // Starts, restarts or stops the queue as the settings say now. Returns the Spanish reason
    // when invoicing is on but cannot run (no CUIT, an unreadable database), else empty.
    QString apply();
    // The warning of the certificate's coming end while invoicing runs (certificateExpiry).
    QString certificateWarning() const;
    bool activa() const { return m_queue != nullptr; }

    // A stored document with its row: to the queue at once; printed once authorised when
    // imprimir. Returns at once, whatever the service does.
    void guardado(int idf, const QString &letra, bool imprimir);
    // A document that still lacks its CAE (printed again with Ctrl+P) is not printed as if final:
    // true when it waits for the authority (it then prints once authorised) or was refused, each
    // told on the status line; false when it may print now.
    bool retenerImpresion(int idf, const QString &letra);
    // Sends these documents again (mended ones, from the pending list); false when off.
    bool reenviar(const QList<int> &idfs);

    // The register's documents still without CAE, as the status line shows them; empty for none.
    QString pendientes() const;

    // "Generar clave y pedido", "Importar certificado": the result in Spanish.
    QString generarClave(const QString &csrPath) const;
    QString importarCertificado(const QString &path) const;
    // "Probar conexión" on the settings as the window shows them (saved or not), on a thread of
    // its own; the answer comes with pruebaTerminada.
    void probar(const FiscalSettings &enPantalla);

signals:
    // An authorised document the cashier asked to print.
    void imprimir(int idf, const QString &letra);
    // What became of a document, for the status line.
    void estado(const QString &line);
    // The pending count changed: pendientes()'s line.
    void pendientesCambiados(const QString &line);
    void pruebaTerminada(const QString &text);

private:
    // The setup of this register, from its saved settings or those given; throws DbError
    // reading the shop's CUIT.
    AuthorizerSetup setup(const std::optional<FiscalSettings> &settings = {}) const;
    // "Factura B Nº 12", naming a document in the status line.
    QString documento(int idf) const;
    // The status line of a refused document: which, what to do, the authority's observations.
    QString rechazo(int idf, const QString &observations) const;
    void stop();
    void refreshPending();

    const IniFile &m_ini;
    const QSqlDatabase &m_db; // the program's, opened after this is made
    std::function<QString()> m_caja;
    std::unique_ptr<AuthorizationQueue> m_queue;
    AuthorizerSetup m_running; // the setup m_queue was made with
    // The letter of each document handed over in this session, kept until it is authorised,
    // and whether the cashier asked for it on paper.
    struct Impresion
    {
        QString letra;
        bool imprimir = false;
    };
    QHash<int, Impresion> m_impresiones;
    QPointer<QThread> m_prueba;
};
