#include "JournalSender.h"

#include "Cobro.h"
#include "DbError.h"
#include "Journal.h"
#include "OpenSale.h"
#include "RegisterSeries.h"
#include "SaleStore.h"
#include "Sql.h"
#include "Tdm.h"

#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace journal {

namespace {

// Sales read from the journal, and taken out of it, in one local transaction each: the copy's
// disk then commits twice per so many sales sent, not once or more for each.
constexpr int kLote = 25;

// A sale of the journal as it was stored locally, ready to be stored on the server.
struct Guardada
{
    int idf = 0; // in the local copy
    OpenSale venta;
    Usuario operador;
    DatosDeCobro datos;
    QDateTime cuando;
};

QVariantMap idf(int id)
{
    return {{QStringLiteral(":f"), id}};
}

void leer(const QSqlDatabase &local, int id, const RegisterIdentity &caja, Guardada &g)
{
    QSqlQuery doc = sql::run(local,
                             QStringLiteral("SELECT NUMERO, FECHA, HORA, ID_CLIENTE, LETRA, "
                                            "ID_OPERADOR, TOKEN_VENTA, VUELTO "
                                            "FROM DOCUMENTOS WHERE IDF = :f"),
                             idf(id));
    if (!doc.next())
        throw DbError(QStringLiteral("La venta %1 ya no está en la copia local.").arg(id));
    QSqlQuery lineas = sql::run(local,
                                QStringLiteral("SELECT IDART, CANTIDAD, PRECIO_VTA, IVA, "
                                               "IMPORTE_IVA, IDRUB, DESCRIPCION, SUBTOTAL "
                                               "FROM DETALLE_DOC WHERE IDFAC = :f ORDER BY IDD"),
                                idf(id));
    while (lineas.next()) {
        SaleLine l;
        l.idArticulo = lineas.value(0).toInt();
        l.cantidad = Quantity::fromDouble(lineas.value(1).toDouble());
        l.kind = l.idArticulo == 0                     ? SaleLine::Kind::Manual
                 : l.cantidad < Quantity::fromUnits(0) ? SaleLine::Kind::Return
                                                       : SaleLine::Kind::Article;
        l.precio = Money::fromDouble(lineas.value(2).toDouble());
        l.iva = Rate::fromDouble(lineas.value(3).toDouble());
        l.importeIva = Money::fromDouble(lineas.value(4).toDouble());
        l.idRubro = lineas.value(5).toInt();
        l.descripcion = lineas.value(6).toString();
        l.subtotal = Money::fromDouble(lineas.value(7).toDouble());
        QString error;
        if (!g.venta.addLine(l, g.venta.rowCount(), &error))
            throw DbError(error);
    }
    g.venta.setDocument(doc.value(4).toString().trimmed(), doc.value(3).toInt(), QString());
    g.venta.keepToken(doc.value(6).toString());
    g.operador.id = doc.value(5).toInt();
    g.cuando = QDateTime(doc.value(1).toDate(), doc.value(2).toTime());
    g.datos.caja = caja.caja;
    const int numero = doc.value(0).toInt();
    g.datos.numero = serieCaja::serieDe(numero) == caja.serie
                             && serieCaja::numeroEnSerie(numero) > 0
                         ? numero
                         : 0;

    PagoDocumento pago;
    pago.vuelto = Money::fromDouble(doc.value(7).toDouble());
    QSqlQuery pagos = sql::run(local,
                               QStringLiteral("SELECT ID_MEDIO, IMPORTE, REFERENCIA, CUOTAS "
                                              "FROM PAGOS WHERE IDF = :f ORDER BY ID"),
                               idf(id));
    while (pagos.next())
        pago.pagos.push_back({pagos.value(0).toInt(), Money::fromDouble(pagos.value(1).toDouble()),
                              pagos.value(2).toString(), pagos.value(3).toInt()});
    g.datos.pago = pago;

    QSqlQuery fiscal = sql::run(local,
                                QStringLiteral("SELECT CBTE_TIPO, DOC_TIPO, DOC_NRO, "
                                               "CONDICION_IVA FROM COMPROBANTES_FISCALES "
                                               "WHERE IDF = :f"),
                                idf(id));
    if (fiscal.next())
        g.datos.fiscal = FiscalDocument{
            caja.puntoDeVenta,       fiscal.value(0).toInt(),
            fiscal.value(1).toInt(), fiscal.value(2).toString().trimmed(),
            fiscal.value(3).toInt(), 0};
}

// Another document holds the sale's number on the server (the register's last number was not
// known when the server went away): the server gives it the next of the series instead.
bool numeroOcupado(const DbError &e)
{
    return e.databaseText().contains(QLatin1String("UNIQUE KEY"))
           && e.databaseText().contains(QLatin1String("DOCUMENTOS"));
}

// The journal's oldest sales, at most kLote, rebuilt, in the order they were made. In the
// caller's transaction.
std::vector<std::unique_ptr<Guardada>> siguientes(const QSqlDatabase &local,
                                                  const RegisterIdentity &caja)
{
    QList<int> ids;
    QSqlQuery q = sql::run(
        local, QStringLiteral("SELECT FIRST %1 IDF FROM DOCUMENTOS ORDER BY IDF").arg(kLote));
    while (q.next())
        ids << q.value(0).toInt();
    std::vector<std::unique_ptr<Guardada>> out;
    for (int id : ids) {
        out.push_back(std::make_unique<Guardada>());
        out.back()->idf = id;
        leer(local, id, caja, *out.back());
    }
    return out;
}

void guardarEnServidor(const QSqlDatabase &servidor, Guardada &g)
{
    try {
        GuardarDocumento(servidor, g.venta, g.operador, g.datos, g.cuando);
    } catch (const DbError &e) {
        if (!numeroOcupado(e))
            throw;
        g.datos.numero = 0;
        GuardarDocumento(servidor, g.venta, g.operador, g.datos, g.cuando);
    }
}

// Takes the sale out of the journal. In the caller's transaction. A note of the journal that
// names it as the invoice it corrects lets go of it first (the note is sent without it).
void quitar(const QSqlDatabase &local, int id)
{
    for (const char *statement :
         {"UPDATE COMPROBANTES_FISCALES SET ASOC_IDF = NULL WHERE ASOC_IDF = :f",
          "DELETE FROM COMPROBANTES_FISCALES WHERE IDF = :f", "DELETE FROM PAGOS WHERE IDF = :f",
          "DELETE FROM DETALLE_DOC WHERE IDFAC = :f", "DELETE FROM DOCUMENTOS WHERE IDF = :f"})
        sql::run(local, QString::fromLatin1(statement), idf(id));
}

} // namespace

int enviar(const QSqlDatabase &servidor, const QSqlDatabase &local, const RegisterIdentity &caja,
           const std::function<void(int)> &alEnviar)
{
    int enviadas = 0;
    for (;;) {
        const auto lote = sql::inTransaction(local, [&] { return siguientes(local, caja); });
        if (lote.empty())
            return enviadas;
        QList<int> confirmadas;
        std::optional<DbError> fallo;
        try {
            for (const auto &g : lote) {
                guardarEnServidor(servidor, *g);
                confirmadas << g->idf;
            }
        } catch (const DbError &e) {
            fallo = e;
        }
        // Confirmed on the server: only now do they leave the journal. Should this fail, or the
        // program stop before it, the next send finds them on the server by their tokens.
        int quedan = 0;
        sql::inTransaction(local, [&] {
            for (int id : std::as_const(confirmadas))
                quitar(local, id);
            quedan =
                sql::firstValue(local, QStringLiteral("SELECT COUNT(*) FROM DOCUMENTOS")).toInt();
        });
        enviadas += int(confirmadas.size());
        if (alEnviar)
            alEnviar(quedan);
        if (fallo)
            throw *fallo;
    }
}

} // namespace journal

namespace {

// Lives on the sender's thread, with its own attachments.
class Worker : public QObject
{
public:
    Worker(JournalSender *sender, DatabaseSettings servidor, DatabaseSettings local,
           journal::RegisterIdentity caja)
        : m_sender(sender)
        , m_servidorAjustes(std::move(servidor))
        , m_localAjustes(std::move(local))
        , m_caja(std::move(caja))
    {
    }

    void intentar()
    {
        try {
            if (!m_local) {
                m_local = std::make_unique<Tdm>(nombre(QStringLiteral("diario-local")));
                m_local->open(m_localAjustes);
            }
            if (!m_servidor) {
                m_servidor = std::make_unique<Tdm>(nombre(QStringLiteral("diario-servidor")));
                m_servidor->open(m_servidorAjustes);
            }
            journal::enviar(m_servidor->DB, m_local->DB, m_caja,
                            [this](int quedan) { emit m_sender->enviada(quedan); });
            emit m_sender->vacio();
        } catch (const DbError &) {
            // The server (or the copy) is away: both are opened again at the next try.
            m_servidor.reset();
            m_local.reset();
        }
    }

    void cerrar()
    {
        m_servidor.reset();
        m_local.reset();
    }

private:
    // Connection names of this sender's own (several registers may share a process in tests).
    QString nombre(const QString &base) const
    {
        return base + QLatin1Char('-') + QString::number(quintptr(m_sender), 16);
    }

    JournalSender *m_sender;
    DatabaseSettings m_servidorAjustes;
    DatabaseSettings m_localAjustes;
    journal::RegisterIdentity m_caja;
    std::unique_ptr<Tdm> m_servidor;
    std::unique_ptr<Tdm> m_local;
};

} // namespace

JournalSender::JournalSender(DatabaseSettings servidor, DatabaseSettings local,
                             journal::RegisterIdentity caja, QObject *parent)
    : QObject(parent)
    , m_servidor(std::move(servidor))
    , m_local(std::move(local))
    , m_caja(std::move(caja))
{
}

JournalSender::~JournalSender()
{
    stop();
}

void JournalSender::start()
{
    if (m_thread.isRunning())
        return;
    auto *worker = new Worker(this, m_servidor, m_local, m_caja);
    auto *timer = new QTimer(worker);
    worker->moveToThread(&m_thread);
    timer->setInterval(kIntervalo);
    connect(timer, &QTimer::timeout, worker, [worker] { worker->intentar(); });
    connect(&m_thread, &QThread::started, worker, [worker, timer] {
        timer->start();
        worker->intentar();
    });
    // Run on the ending thread itself, whose attachments these are.
    connect(
        &m_thread, &QThread::finished, worker,
        [worker] {
            worker->cerrar();
            delete worker;
        },
        Qt::DirectConnection);
    m_thread.start();
}

void JournalSender::stop()
{
    m_thread.quit();
    m_thread.wait();
}
