/*
 * Starts a Python process that serves the fiscal web services over HTTPS on local ports, and works
 * with it through files in its folder. mode.json and tables.json are written here to steer its
 * answers, while stats.json and state.json are read back to see what it counted and authorised;
 * ca.crt is the authority its certificates chain to. The constructor blocks until the process
 * reports its port, so the URLs are valid only after that, and the destructor kills the process.
 * makeFiscalShop gets a shop key and a certificate signed by it, and fiscaltest stores sales with
 * pending fiscal rows and reads those rows back as text.
 */
#include "FiscalStandIn.h"

#include "ShopCredentials.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

// An empty folder means m_scratch's path. This relies on m_scratch being declared before m_folder,
// since members are initialised in declaration order.
FiscalStandIn::FiscalStandIn(const QString &folder)
    : m_folder(folder.isEmpty() ? m_scratch.path() : folder)
{
    QDir().mkpath(m_folder);
    // The process's stderr goes straight to the test's output, leaving stdout free for the port
    // lines read below.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(TARVO_SYSTEM_PYTHON),
                    {QStringLiteral(TARVO_FISCAL_STANDIN), QStringLiteral("serve"), m_folder,
                     QStringLiteral(TARVO_FISCAL_WSDL)});
    // Its first start makes two RSA keys; a busy machine may take a while.
    while (m_process.waitForReadyRead(60000)) {
        // Only whole lines are handled. "weak 8444" sets m_weakPort and "port 8443" sets m_port,
        // with mid(5) dropping the word and the space. The loop stops once a port is known, so a
        // weak line that arrives later is missed. If the process falls silent for 60 s or exits,
        // m_port stays 0.
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("weak "))
                m_weakPort = line.mid(5).toInt();
            if (line.startsWith("port "))
                m_port = line.mid(5).toInt();
        }
        if (m_port != 0)
            break;
    }
}

FiscalStandIn::~FiscalStandIn()
{
    // The process is killed and waited for before the members are destroyed, so it is no longer
    // using the folder.
    m_process.kill();
    m_process.waitForFinished();
}

QString FiscalStandIn::wsaaUrl() const
{
    // With m_port still 0 these URLs name port 0, and connections fail. The weak variants are the
    // same paths on m_weakPort.
    return QStringLiteral("https://127.0.0.1:%1/ws/services/LoginCms").arg(m_port);
}

QString FiscalStandIn::wsfeUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1/wsfev1/service.asmx").arg(m_port);
}

QString FiscalStandIn::weakWsfeUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1/wsfev1/service.asmx").arg(m_weakPort);
}

QString FiscalStandIn::weakWsaaUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1/ws/services/LoginCms").arg(m_weakPort);
}

QList<QSslCertificate> FiscalStandIn::authority() const
{
    // The process writes ca.crt into its folder; before that exists, the list is empty.
    return QSslCertificate::fromPath(m_folder + QStringLiteral("/ca.crt"));
}

void FiscalStandIn::setMode(const QString &mode, bool once, const QJsonArray &observations)
{
    const QJsonObject o{{QStringLiteral("mode"), mode},
                        {QStringLiteral("once"), once},
                        {QStringLiteral("observations"), observations}};
    // QSaveFile writes to a temporary and replaces mode.json only on commit, so the process never
    // reads a half-written file. The same applies to tables.json.
    QSaveFile file(m_folder + QStringLiteral("/mode.json"));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(o).toJson());
    file.commit();
}

void FiscalStandIn::setTables(const QJsonObject &tables)
{
    QSaveFile file(m_folder + QStringLiteral("/tables.json"));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(tables).toJson());
    file.commit();
}

bool FiscalStandIn::issueCertificate(const QString &requestPath, const QString &certificatePath,
                                     bool expired) const
{
    // The "sign" subcommand runs to the end before this returns. "--expired" is added only when
    // asked, and success means exit code 0.
    QStringList args{QStringLiteral(TARVO_FISCAL_STANDIN), QStringLiteral("sign"), m_folder,
                     requestPath, certificatePath};
    if (expired)
        args << QStringLiteral("--expired");
    return QProcess::execute(QStringLiteral(TARVO_SYSTEM_PYTHON), args) == 0;
}

QJsonObject FiscalStandIn::readJson(const QString &name) const
{
    QFile file(m_folder + QLatin1Char('/') + name);
    // A missing file gives an empty object, so count() returns 0, authorised() returns an empty
    // list and caeOf() returns an empty text. Invalid JSON also gives an empty object.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

int FiscalStandIn::count(const QString &what) const
{
    // A counter not yet in stats.json reads as 0.
    return readJson(QStringLiteral("stats.json")).value(what).toInt();
}

static QString bookKey(qint64 cuit, int ptoVta, int cbteTipo)
{
    // For example, cuit 20, ptoVta 3 and cbteTipo 11 give the key "20/3/11".
    return QStringLiteral("%1/%2/%3").arg(cuit).arg(ptoVta).arg(cbteTipo);
}

QList<qint64> FiscalStandIn::authorised(qint64 cuit, int ptoVta, int cbteTipo) const
{
    const QJsonObject docs = readJson(QStringLiteral("state.json"))
                                 .value(bookKey(cuit, ptoVta, cbteTipo))
                                 .toObject()
                                 .value(QStringLiteral("docs"))
                                 .toObject();
    QList<qint64> out;
    // The keys are document numbers as text and QJsonObject keeps them in text order ("10" before
    // "9"), so they are converted first and then sorted as numbers.
    for (const QString &k : docs.keys())
        out << k.toLongLong();
    std::sort(out.begin(), out.end());
    return out;
}

QString FiscalStandIn::caeOf(qint64 cuit, int ptoVta, int cbteTipo, qint64 number) const
{
    // A missing level anywhere along the path yields an empty text.
    return readJson(QStringLiteral("state.json"))
        .value(bookKey(cuit, ptoVta, cbteTipo))
        .toObject()
        .value(QStringLiteral("docs"))
        .toObject()
        .value(QString::number(number))
        .toObject()
        .value(QStringLiteral("cae"))
        .toString();
}

FiscalShop makeFiscalShop(const FiscalStandIn &standIn, const QString &folder, const QString &cuit)
{
    FiscalShop shop;
    shop.cuit = cuit;
    const QString key = folder + QStringLiteral("/fiscal.key");
    const QString request = folder + QStringLiteral("/pedido.csr");
    const QString received = folder + QStringLiteral("/recibido.crt");
    const QString cert = folder + QStringLiteral("/fiscal.crt");
    QString error;
    QDir().mkpath(folder);
    // || stops at the first failure, so a certificate is requested only after the key and request
    // exist.
    if (!shopCredentials::makeKeyAndRequest(key, request, QStringLiteral("Almacén Prueba"), cuit,
                                            &error)
        || !standIn.issueCertificate(request, received)) {
        qWarning("%s", qPrintable(error));
        // On failure only cuit is set; empty keyPath and certificatePath tell the caller that no
        // credentials exist.
        return shop;
    }
    QFile in(received);
    in.open(QIODevice::ReadOnly);
    if (!shopCredentials::importCertificate(in.readAll(), key, cert, &error)) {
        qWarning("%s", qPrintable(error));
        return shop;
    }
    shop.keyPath = key;
    shop.certificatePath = cert;
    return shop;
}

namespace fiscaltest {

void setShop(const QSqlDatabase &db, const QString &cuit)
{
    testdb::run(db,
                QStringLiteral("UPDATE EMPRESA SET CUIT = :c, CONDICION_IVA = "
                               "'Responsable Inscripto'"),
                {{QStringLiteral(":c"), cuit}});
}

int storeSale(const QSqlDatabase &db, int ptoVta, int cbteTipo, bool fiscal)
{
    // One counter is shared by every call in the program and starts at 100000. It gives each
    // stored sale its own number, even across threads.
    static QAtomicInt number{100000};
    testdb::Document d;
    d.letter = QStringLiteral("B");
    d.number = number.fetchAndAddRelaxed(1);
    d.when = QDateTime::currentDateTime();
    // 2 × 50.00 + 0.750 × 44.07 = 100.00 + 33.0525, which rounds to 133.05.
    d.total = QStringLiteral("133.05");
    d.lines = {{0, QStringLiteral("Yerba"), QStringLiteral("2"), QStringLiteral("50.00"),
                QStringLiteral("21")},
               {0, QStringLiteral("Pan"), QStringLiteral("0.750"), QStringLiteral("44.07"),
                QStringLiteral("10.5")}};
    const int idf = testdb::storeDocument(db, d);
    // A non-fiscal sale gets no COMPROBANTES_FISCALES row at all.
    if (!fiscal)
        return idf;
    // The fiscal row starts in state 'P', with no number or CAE yet.
    testdb::run(
        db,
        QStringLiteral(
            "INSERT INTO COMPROBANTES_FISCALES (IDF, CAJA, PTO_VTA, CBTE_TIPO, ESTADO, DOC_TIPO, "
            "DOC_NRO, CONDICION_IVA) VALUES (:idf, 'CAJA1', :p, :t, 'P', 99, '0', 5)"),
        {{QStringLiteral(":idf"), idf},
         {QStringLiteral(":p"), ptoVta},
         {QStringLiteral(":t"), cbteTipo}});
    return idf;
}

QString state(const QSqlDatabase &db, int idf)
{
    // The text reads ESTADO|CBTE_NRO|ENVIADO|CAE|INTENTOS. A missing number or CAE leaves its slot
    // empty, so a row not yet numbered starts "P||".
    return testdb::scalar(
               db,
               QStringLiteral(
                   "SELECT ESTADO || '|' || COALESCE(CBTE_NRO, '') || '|' || ENVIADO || '|' || "
                   "COALESCE(CAE, '') || '|' || INTENTOS FROM COMPROBANTES_FISCALES WHERE IDF = "
                   ":idf"),
               {{QStringLiteral(":idf"), idf}})
        .toString();
}

} // namespace fiscaltest
