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

OfflineRegister::~OfflineRegister() = default;

QString OfflineRegister::iniciar(const DatabaseSettings &servidor, const DatabaseSettings &local,
                                 const QString &caja, int serie, bool fija)
{
    if (servidor.isEmbedded())
        return {};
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
    m_activo = true;
    if (!QFileInfo::exists(local.database))
        return {};
    // An absence that ended with the program closed: its sales go first.
    try {
        Tdm copia(QStringLiteral("diario-inicio"));
        copia.open(local);
        const bool vacio = journal::pendientes(copia.DB) == 0;
        copia.close();
        if (vacio)
            return {};
    } catch (const DbError &) {
        return {};
    }
    m_dm.switchTo(local);
    m_sinServidor = true;
    emit baseCambiada();
    empezarEnvio();
    ventaGuardada();
    return {};
}

bool OfflineRegister::pasarALocal()
{
    if (m_sinServidor)
        return true;
    if (!m_activo || !Tdm::isLost(m_dm.DB))
        return false;
    const int ultimo = m_ultimoNumero && serieCaja::serieDe(m_ultimoNumero()) == m_serie
                           ? std::max(m_ultimo, serieCaja::numeroEnSerie(m_ultimoNumero()))
                           : m_ultimo;
    try {
        m_dm.switchTo(m_local);
        serieCaja::continuarLocal(m_dm.DB, m_caja, m_serie, ultimo);
    } catch (const DbError &) {
        return false;
    }
    m_sinServidor = true;
    emit baseCambiada();
    empezarEnvio();
    ventaGuardada();
    return true;
}

void OfflineRegister::empezarEnvio()
{
    m_sender = std::make_unique<JournalSender>(m_servidor, m_local);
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
    m_sender.reset();
    m_sinServidor = false;
    emit baseCambiada();
    emit estado(QString());
}
