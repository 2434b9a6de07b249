#include "OfflineRegister.h"

#include "DbError.h"
#include "Journal.h"
#include "RegisterSeries.h"
#include "Sql.h"
#include "Tdm.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

OfflineRegister::OfflineRegister(Tdm &dm, std::function<int()> ultimoNumero, QObject *parent)
    : QObject(parent)
    , m_dm(dm)
    , m_ultimoNumero(std::move(ultimoNumero))
{
    // A scan that finds the server gone already reads the copy at the next one; the switch waits
    // until the failed action has unwound.
    connect(&m_dm, &Tdm::connectionLost, this, [this] {
        if (m_activo && !m_sinServidor)
            QTimer::singleShot(0, this, [this] { pasarALocal(); });
    });
}

OfflineRegister::~OfflineRegister()
{
    // The copy learns the last number given on the server, so that a start while the server is
    // away goes on after it.
    if (!m_activo || m_sinServidor || !QFileInfo::exists(m_local.database))
        return;
    try {
        Tdm copia(QStringLiteral("serie-al-salir"));
        copia.open(m_local);
        serieCaja::continuarLocal(copia.DB, m_caja, m_serie, ultimoConocido());
    } catch (const DbError &) {
        // A start away from the server then takes the number the copy had: the send renumbers
        // a sale whose number the server holds already, and loses nothing.
    }
}

void OfflineRegister::abrir(const DatabaseSettings &servidor, const DatabaseSettings &local)
{
    try {
        m_dm.open(servidor);
    } catch (const DbError &e) {
        if (servidor.isEmbedded() || !e.isUnreachable() || !QFileInfo::exists(local.database))
            throw;
        m_dm.open(local);
        m_abiertaSinServidor = true;
    }
}

int OfflineRegister::ultimoConocido() const
{
    return m_ultimoNumero && serieCaja::serieDe(m_ultimoNumero()) == m_serie
               ? std::max(m_ultimo, serieCaja::numeroEnSerie(m_ultimoNumero()))
               : m_ultimo;
}

QString OfflineRegister::iniciar(const DatabaseSettings &servidor, const DatabaseSettings &local,
                                 const QString &caja, int serie, int puntoDeVenta, bool fija)
{
    if (servidor.isEmbedded())
        return {};
    // Started while the server is away, m_dm is the copy: it holds the series and its last
    // number.
    try {
        if (!fija)
            serie = serieCaja::elegir(m_dm.DB, caja, serie);
        m_ultimo = serieCaja::registrar(m_dm.DB, caja, serie);
    } catch (const DbError &e) {
        return e.fullText();
    }
    m_servidor = servidor;
    m_local = local;
    m_caja = caja;
    m_serie = serie;
    m_puntoDeVenta = puntoDeVenta;
    m_activo = true;
    if (m_abiertaSinServidor) {
        venderSinServidor();
        return {};
    }
    if (!QFileInfo::exists(local.database))
        return {};
    // An absence that ended with the program closed: its sales go first.
    try {
        Tdm copia(QStringLiteral("diario-inicio"));
        copia.open(local);
        serieCaja::continuarLocal(copia.DB, caja, serie, m_ultimo);
        const bool vacio = journal::pendientes(copia.DB) == 0;
        copia.close();
        if (vacio)
            return {};
    } catch (const DbError &) {
        return {};
    }
    m_dm.switchTo(local);
    venderSinServidor();
    return {};
}

bool OfflineRegister::pasarALocal()
{
    if (m_sinServidor)
        return true;
    if (!m_activo || !Tdm::isLost(m_dm.DB))
        return false;
    const int ultimo = ultimoConocido();
    try {
        m_dm.switchTo(m_local);
        serieCaja::continuarLocal(m_dm.DB, m_caja, m_serie, ultimo);
    } catch (const DbError &) {
        return false;
    }
    venderSinServidor();
    return true;
}

void OfflineRegister::venderSinServidor()
{
    m_sinServidor = true;
    emit baseCambiada();
    empezarEnvio();
    ventaGuardada();
}

void OfflineRegister::empezarEnvio()
{
    m_sender = std::make_unique<JournalSender>(
        m_servidor, m_local, journal::RegisterIdentity{m_caja, m_serie, m_puntoDeVenta});
    connect(m_sender.get(), &JournalSender::enviada, this,
            [this](int quedan) { emit estado(journal::estado(quedan)); });
    connect(m_sender.get(), &JournalSender::vacio, this, &OfflineRegister::alVaciarse);
    m_sender->start();
}

void OfflineRegister::ventaGuardada()
{
    if (!m_sinServidor)
        return;
    try {
        emit estado(journal::estado(journal::pendientes(m_dm.DB)));
    } catch (const DbError &) {
    }
}

int OfflineRegister::porEnviar() const
{
    return m_sinServidor ? journal::pendientes(m_dm.DB, m_caja) : 0;
}

void OfflineRegister::alVaciarse()
{
    if (!m_sinServidor)
        return;
    try {
        // A sale stored since the sender looked goes first.
        if (journal::pendientes(m_dm.DB) > 0)
            return;
        const int ultimo = sql::inTransaction(m_dm.DB, [&] {
            return sql::firstValue(
                       m_dm.DB, QStringLiteral("SELECT ULTIMO FROM SERIES_CAJA WHERE SERIE = :s"),
                       {{QStringLiteral(":s"), m_serie}})
                .toInt();
        });
        m_dm.switchTo(m_servidor);
        m_ultimo = std::max(m_ultimo, ultimo);
    } catch (const DbError &) {
        return;
    }
    // A register started away from the server claims its series there now.
    try {
        m_ultimo = std::max(m_ultimo, serieCaja::registrar(m_dm.DB, m_caja, m_serie));
    } catch (const DbError &) {
        // Held by another register since: this one numbers in the shared series until restarted,
        // which then says so.
    }
    m_sender.reset();
    m_sinServidor = false;
    emit baseCambiada();
    emit estado(QString());
}
