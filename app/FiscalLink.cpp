#include "FiscalLink.h"

#include "CertificateExpiry.h"
#include "ConnectionTest.h"
#include "Cuit.h"
#include "DbError.h"
#include "DocumentKinds.h"
#include "FiscalSettings.h"
#include "IniFile.h"
#include "PendingDocuments.h"
#include "ShopCredentials.h"
#include "Sql.h"

#include <QFile>
#include <QSqlQuery>
#include <QThread>

namespace {

// A new queue only when what it was made with changed: a running one keeps its ticket and waits.
bool sameSetup(const AuthorizerSetup &a, const AuthorizerSetup &b)
{
    return a.wsaaUrl == b.wsaaUrl && a.wsfeUrl == b.wsfeUrl && a.keyPath == b.keyPath
           && a.certificatePath == b.certificatePath && a.ticketPath == b.ticketPath
           && a.timeoutMs == b.timeoutMs && a.ptoVta == b.ptoVta
           && a.extraAuthorities == b.extraAuthorities;
}

struct Empresa
{
    QString nombre;
    QString cuit;
};

Empresa empresa(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT FIRST 1 NOMBRE, CUIT FROM EMPRESA"));
        sql::exec(q);
        return q.next() ? Empresa{q.value(0).toString().trimmed(), q.value(1).toString()}
                        : Empresa{};
    });
}

} // namespace

FiscalLink::FiscalLink(const IniFile &ini, const QSqlDatabase &db, std::function<QString()> caja)
    : m_ini(ini)
    , m_db(db)
    , m_caja(std::move(caja))
{
}

FiscalLink::~FiscalLink()
{
    stop();
    if (m_prueba)
        m_prueba->wait();
}

AuthorizerSetup FiscalLink::setup(const std::optional<FiscalSettings> &settings) const
{
    const QString cuit = empresa(m_db).cuit;
    AuthorizerSetup s = settings ? AuthorizationQueue::setupFor(
                            *settings, m_ini.intValue(AuthorizationQueue::kEsperaMs), cuit)
                                 : AuthorizationQueue::setupFor(m_ini, cuit);
    s.extraAuthorities = extraAuthorities;
    return s;
}

void FiscalLink::stop()
{
    // Joins the queue's thread: a request under way ends within its wait.
    m_queue.reset();
}

QString FiscalLink::certificateWarning() const
{
    return activa() ? certificateExpiry::warning(FiscalSettings::certificateFile(),
                                                 QDateTime::currentDateTimeUtc())
                    : QString();
}

QString FiscalLink::apply()
{
    const FiscalSettings settings = FiscalSettings::read(m_ini);
    if (!settings.activa) {
        stop();
        refreshPending();
        return {};
    }
    // An address written by hand in the settings file is checked as the window checks it: the
    // queue never starts on one that is not https.
    if (const QString wrong = settings.error(); !wrong.isEmpty()) {
        stop();
        return QStringLiteral("La factura electrónica no se inició: %1 Corríjalo en \"Factura "
                              "electrónica\".")
            .arg(wrong);
    }
    AuthorizerSetup s;
    try {
        s = setup();
    } catch (const DbError &e) {
        stop();
        return e.fullText();
    }
    if (m_queue && sameSetup(s, m_running))
        return {};
    stop();
    m_running = s;
    m_queue = std::make_unique<AuthorizationQueue>(DatabaseSettings::fromIni(m_ini), s);
    connect(m_queue.get(), &AuthorizationQueue::authorized, this, [this](int idf) {
        const auto it = m_impresiones.constFind(idf);
        emit estado(QStringLiteral("%1: autorizado por ARCA.").arg(documento(idf)));
        if (it != m_impresiones.constEnd()) {
            const Impresion p = *it;
            m_impresiones.erase(it);
            if (p.imprimir)
                emit imprimir(idf, p.letra);
        }
        refreshPending();
    });
    connect(m_queue.get(), &AuthorizationQueue::stillPending, this,
            [this](int idf, const QString &reason) {
                emit estado(
                    QStringLiteral("Factura pendiente de CAE: %1. %2").arg(documento(idf), reason));
                refreshPending();
            });
    connect(m_queue.get(), &AuthorizationQueue::rejected, this,
            [this](int idf, const QString &observations) {
                emit estado(rechazo(idf, observations));
                refreshPending();
            });
    // Whatever an earlier run or the previous settings left pending goes now, not at its retry
    // time: starting or pointing the queue elsewhere is when a shop expects them to go.
    m_queue->sendPending();
    refreshPending();
    return {};
}

void FiscalLink::guardado(int idf, const QString &letra, bool imprimir)
{
    if (!m_queue) {
        // Stored with its row but nobody to send it: it waits in the pending list.
        refreshPending();
        return;
    }
    m_impresiones.insert(idf, {letra, imprimir});
    m_queue->enqueue(idf);
}

bool FiscalLink::retenerImpresion(int idf, const QString &letra)
{
    QChar state;
    try {
        state = pendingDocuments::state(m_db, idf);
    } catch (const DbError &) {
        return false; // the print that follows reads the database too, and tells why it cannot
    }
    if (state == QLatin1Char('P')) {
        m_impresiones.insert(idf, {letra, true});
        emit estado(QStringLiteral("%1: todavía sin CAE; se imprime cuando ARCA lo autorice.")
                        .arg(documento(idf)));
        return true;
    }
    if (state == QLatin1Char('R')) {
        emit estado(QStringLiteral("%1 rechazado por ARCA: no se imprime sin CAE. Corríjalo y "
                                   "envíelo de nuevo desde \"Comprobantes pendientes de CAE\".")
                        .arg(documento(idf)));
        return true;
    }
    return false;
}

bool FiscalLink::reenviar(const QList<int> &idfs)
{
    if (!m_queue)
        return false;
    // A refused document goes with its customer's data as mended since.
    try {
        pendingDocuments::takeCustomerData(m_db, idfs);
    } catch (const DbError &e) {
        emit estado(e.fullText());
    }
    for (int idf : idfs)
        m_queue->enqueue(idf);
    return true;
}

QString FiscalLink::pendientes() const
{
    try {
        return pendingDocuments::line(pendingDocuments::count(m_db, m_caja()));
    } catch (const DbError &) {
        // The database's own line tells that it cannot be reached.
        return {};
    }
}

void FiscalLink::refreshPending()
{
    emit pendientesCambiados(pendientes());
}

QString FiscalLink::documento(int idf) const
{
    try {
        const QString named = sql::inTransaction(m_db, [&] {
            QSqlQuery q = sql::run(
                m_db, QStringLiteral("SELECT TRIM(LETRA), NUMERO FROM DOCUMENTOS WHERE IDF = :idf"),
                {{QStringLiteral(":idf"), idf}});
            return q.next() ? QStringLiteral("%1 Nº %2")
                                  .arg(documentKindTable::captionOf(q.value(0).toString()))
                                  .arg(q.value(1).toInt())
                            : QString();
        });
        if (!named.isEmpty())
            return named;
    } catch (const DbError &) {
    }
    return QStringLiteral("Comprobante");
}

QString FiscalLink::rechazo(int idf, const QString &observations) const
{
    // What to do comes first: a long line is cut at the window's edge (its tooltip has it all).
    QString advice;
    try {
        for (const PendingDocument &d : pendingDocuments::list(m_db, m_caja())) {
            if (d.idf == idf)
                advice = pendingDocuments::advice(d).text + u' ';
        }
    } catch (const DbError &) {
    }
    return QStringLiteral("%1 rechazado por ARCA: %2Está en \"Comprobantes pendientes de CAE\". "
                          "Observación: %3")
        .arg(documento(idf), advice, QString(observations).replace(u'\n', QStringLiteral(" · ")));
}

QString FiscalLink::generarClave(const QString &csrPath) const
{
    Empresa e;
    try {
        e = empresa(m_db);
    } catch (const DbError &err) {
        return err.fullText();
    }
    const CuitCheck c = cuit::check(e.cuit);
    if (e.cuit.trimmed().isEmpty())
        return QStringLiteral(
            "Falta el CUIT del comercio: cárguelo en \"Empresa\" antes de generar la clave.");
    // The check's sentence has no stop of its own: every caller ends it its way.
    if (!c.isValid())
        return c.error + QStringLiteral(". Corríjalo en \"Empresa\" antes de generar la clave.");
    if (e.nombre.isEmpty())
        return QStringLiteral(
            "Falta el nombre del comercio: cárguelo en \"Empresa\" antes de generar la clave.");
    QString error;
    if (!shopCredentials::makeKeyAndRequest(FiscalSettings::keyFile(), csrPath, e.nombre, c.digits,
                                            &error))
        return error;
    return QStringLiteral(
               "Clave generada. Pedido de certificado guardado en %1: súbalo en el sitio de ARCA.")
        .arg(csrPath);
}

QString FiscalLink::importarCertificado(const QString &path) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("No se pudo leer %1: %2").arg(path, f.errorString());
    QString error;
    if (!shopCredentials::importCertificate(f.readAll(), FiscalSettings::keyFile(),
                                            FiscalSettings::certificateFile(), &error))
        return error;
    return QStringLiteral("Certificado importado.");
}

void FiscalLink::probar(const FiscalSettings &enPantalla)
{
    if (m_prueba)
        return; // the answer of the one under way comes soon
    if (const QString error = enPantalla.error(); !error.isEmpty()) {
        emit pruebaTerminada(error);
        return;
    }
    AuthorizerSetup s;
    try {
        s = setup(enPantalla);
    } catch (const DbError &e) {
        emit pruebaTerminada(e.fullText());
        return;
    }
    m_prueba = QThread::create([this, s] {
        const ConnectionTestResult r = connectionTest::run(s);
        QMetaObject::invokeMethod(
            this, [this, text = r.text] { emit pruebaTerminada(text); }, Qt::QueuedConnection);
    });
    connect(m_prueba, &QThread::finished, m_prueba, &QObject::deleteLater);
    m_prueba->start();
}
