#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

// The local stand-in of the authority's two services (tools/fiscal_standin.py), started on
// 127.0.0.1 with a free port and a test authority of its own, stopped by the destructor.
class FiscalStandIn
{
public:
    // folder: where its authority and books live; a new scratch folder when empty, so a second
    // stand-in on the same folder carries on the first one's numbers.
    explicit FiscalStandIn(const QString &folder = {});
    ~FiscalStandIn();
    Q_DISABLE_COPY(FiscalStandIn)

    bool isRunning() const { return m_port != 0; }
    QString wsaaUrl() const;
    QString wsfeUrl() const;
    // The same services as the production invoicing host serves them: TLS 1.2 with a 1024-bit
    // Diffie-Hellman group only, which OpenSSL 3 refuses at its default security level.
    QString weakWsaaUrl() const;
    QString weakWsfeUrl() const;
    const QString &folder() const { return m_folder; }
    // The test authority, to trust explicitly.
    QList<QSslCertificate> authority() const;

    // What the next requests get: "approve", "reject", "10016", "600", "down", "hang", "drop".
    // once: only the next request it applies to; observations for "reject" as [code, message].
    void setMode(const QString &mode, bool once = false, const QJsonArray &observations = {});
    // The parameter tables it lists from now on, as tools/fiscal_standin.py describes tables.json
    // ({"points": [[n, "CAE", "N", ""]...], "withdrawn": {"cbte": [6]...}}); empty: the
    // authority's own.
    void setTables(const QJsonObject &tables);
    // Issues the shop's certificate from its request (PEM), as the authority's site does.
    bool issueCertificate(const QString &requestPath, const QString &certificatePath,
                          bool expired = false) const;
    // Counters: "logins", "approved", "rejected", "errors", "invalid" (requests off the schema).
    int count(const QString &what) const;
    // The numbers it authorised for a CUIT, point of sale and kind, ascending, and the CAE of one.
    QList<qint64> authorised(qint64 cuit, int ptoVta, int cbteTipo) const;
    QString caeOf(qint64 cuit, int ptoVta, int cbteTipo, qint64 number) const;

private:
    QJsonObject readJson(const QString &name) const;
    QTemporaryDir m_scratch;
    QString m_folder;
    QProcess m_process;
    int m_port = 0;
    int m_weakPort = 0;
};

// A shop with its key and a certificate issued by the stand-in, in a folder of its own.
struct FiscalShop
{
    QString cuit = QStringLiteral("30712345671");
    QString keyPath;
    QString certificatePath;
};

// Makes the key and request in folder and has the stand-in issue the certificate; empty paths
// (and a failed QVERIFY in the caller's eyes) when that fails.
FiscalShop makeFiscalShop(const FiscalStandIn &standIn, const QString &folder,
                          const QString &cuit = QStringLiteral("30712345671"));

class QSqlDatabase;

namespace fiscaltest {

// The shop's CUIT and condition in EMPRESA, as the shop's data window stores them.
void setShop(const QSqlDatabase &db, const QString &cuit = QStringLiteral("30712345671"));
// A stored sale of lines at 21 % and 10.5 % (total 133.05) with its COMPROBANTES_FISCALES row,
// pending: a Factura B (6) to a final consumer. Without the row when not fiscal (invoicing off).
int storeSale(const QSqlDatabase &db, int ptoVta, int cbteTipo = 6, bool fiscal = true);
// The row's columns as text, "|" between them: ESTADO|CBTE_NRO|ENVIADO|CAE|INTENTOS.
QString state(const QSqlDatabase &db, int idf);

} // namespace fiscaltest
