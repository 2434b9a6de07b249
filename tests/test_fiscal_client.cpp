#include "AuthorityTables.h"
#include "CertificateExpiry.h"
#include "ConnectionTest.h"
#include "FiscalStandIn.h"
#include "ShopCredentials.h"
#include "SoapTransport.h"
#include "TestDatabase.h"
#include "Wsaa.h"
#include "Wsfe.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// The authority's client against the local stand-in: the shop's key and certificate, the
// login and its ticket, and requests the stand-in checks against the services' schema.
class TestFiscalClient : public QObject
{
    Q_OBJECT

private:
    // Group and world read and write bits. Masking a file's permissions with this must give
    // nothing, meaning only the owner can use the file.
    static constexpr QFile::Permissions kOthers{QFile::ReadGroup | QFile::WriteGroup
                                                | QFile::ReadOther | QFile::WriteOther};
    // Removed with its contents when the test object is destroyed; every file the tests write
    // lives here.
    QTemporaryDir m_dir;
    // Made once in initTestCase and kept for every slot.
    std::unique_ptr<FiscalStandIn> m_standIn;
    // The shop whose key, request and certificate initTestCase made under "shop".
    FiscalShop m_shop;

    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Returns an empty array when the file cannot be opened, and the comparisons against it then
    // show the problem.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The client's settings for a shop of the stand-in, its ticket kept in ticketName.
    AuthorizerSetup shopSetup(const FiscalShop &shop, const QString &ticketName) const
    {
        AuthorizerSetup setup;
        setup.wsaaUrl = m_standIn->wsaaUrl();
        setup.wsfeUrl = m_standIn->wsfeUrl();
        setup.keyPath = shop.keyPath;
        setup.certificatePath = shop.certificatePath;
        setup.ticketPath = file(ticketName);
        setup.extraAuthorities = m_standIn->authority();
        // toLongLong gives 0 when the CUIT text is not a plain number.
        setup.cuit = shop.cuit.toLongLong();
        return setup;
    }
    // Login settings for m_shop, with its ticket kept in the named file under m_dir.
    WsaaAccess access(const QString &ticketName) const
    {
        return {m_standIn->wsaaUrl(), m_shop.keyPath, m_shop.certificatePath, file(ticketName)};
    }

private slots:
    // Runs once before the other slots, and a failure here makes QTest skip them all, since they
    // use the shop made here.
    void initTestCase()
    {
        m_standIn = std::make_unique<FiscalStandIn>();
        QVERIFY(m_standIn->isRunning());
        // An empty certificate path means the shop's certificate was not issued.
        m_shop = makeFiscalShop(*m_standIn, file(QStringLiteral("shop")));
        QVERIFY(!m_shop.certificatePath.isEmpty());
    }

    void keyAndRequest()
    {
        // The key must not be readable or writable by group or others.
        QCOMPARE(QFile::permissions(m_shop.keyPath) & kOthers, QFile::Permissions());
        QProcess openssl;
        // Reads the request's subject with the system's openssl; -esc_msb keeps é as UTF-8 instead
        // of escaping it, so the text compares as written.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-noout"), QStringLiteral("-subject"),
                       QStringLiteral("-nameopt"), QStringLiteral("RFC2253,-esc_msb"),
                       QStringLiteral("-in"), file(QStringLiteral("shop/pedido.csr"))});
        // waitForFinished returns false when openssl cannot be started, so the slot fails here.
        QVERIFY(openssl.waitForFinished());
        QCOMPARE(QString::fromUtf8(openssl.readAllStandardOutput()).trimmed(),
                 QStringLiteral("subject=serialNumber=CUIT 30712345671,CN=Almacén Prueba,"
                                "O=Almacén Prueba"));
    }

    // A new key replaces the old one only once its request is written: with a request that
    // cannot be written, the key in use (and its certificate) stay as they were.
    void keyKeptWhenTheRequestCannotBeWritten_data()
    {
        // Rows: where the new request and the new key would be written, and whether a file is at
        // the key path afterwards.
        QTest::addColumn<QString>("requestPath");
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<bool>("keyKept");
        // The key path is the existing copy, so it is still there and unchanged.
        QTest::newRow("request in a missing folder") << "falta/pedido.csr"
                                                     << "claves/fiscal.key" << true;
        // The key's folder does not exist, so no file can appear at that path.
        QTest::newRow("key in a missing folder") << "claves/pedido2.csr"
                                                 << "falta/fiscal.key" << false;
    }
    void keyKeptWhenTheRequestCannotBeWritten()
    {
        QFETCH(QString, requestPath);
        QFETCH(QString, keyPath);
        QFETCH(bool, keyKept);
        // mkpath also succeeds when the folder is left over from an earlier row.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("claves")));
        // The shop's key is copied as the key in use. QFile::copy does not overwrite, which is why
        // the copy is removed at the end of each row.
        QVERIFY(QFile::copy(m_shop.keyPath, file(QStringLiteral("claves/fiscal.key"))));
        const QByteArray before = read(file(QStringLiteral("claves/fiscal.key")));
        QString error;
        QVERIFY(!shopCredentials::makeKeyAndRequest(file(keyPath), file(requestPath),
                                                    QStringLiteral("Almacén Prueba"), m_shop.cuit,
                                                    &error));
        // A failure must come with a message for the shop.
        QVERIFY(!error.isEmpty());
        QCOMPARE(read(file(QStringLiteral("claves/fiscal.key"))), before);
        // Neither row may leave a request behind.
        QVERIFY2(!QFile::exists(file(requestPath)), "a request for a key that was not kept");
        QCOMPARE(QFile::exists(file(keyPath)), keyKept);
        QFile::remove(file(QStringLiteral("claves/fiscal.key")));
    }

    // Rows: which certificate the shop receives, and a fragment of the import's message, empty
    // when the certificate must be accepted.
    void importCertificate_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("error");
        QTest::newRow("issued for the key") << "right"
                                            << "";
        QTest::newRow("another shop's key") << "other"
                                            << "no corresponde a la clave";
        QTest::newRow("expired") << "expired"
                                 << "vencido";
        QTest::newRow("not a certificate") << "garbage"
                                           << "no es un certificado";
    }
    void importCertificate()
    {
        QFETCH(QString, which);
        QFETCH(QString, error);
        const QString received = file(which + QStringLiteral(".crt"));
        // The right certificate is issued from the shop's own request; the expired one comes from
        // the same request with the third argument set.
        if (which == QLatin1String("right")) {
            QVERIFY(m_standIn->issueCertificate(file(QStringLiteral("shop/pedido.csr")), received));
        } else if (which == QLatin1String("expired")) {
            QVERIFY(m_standIn->issueCertificate(file(QStringLiteral("shop/pedido.csr")), received,
                                                true));
        } else if (which == QLatin1String("other")) {
            // A second key and request for another name and CUIT, so the certificate is genuine
            // but pairs with a different key.
            QString e;
            QVERIFY(shopCredentials::makeKeyAndRequest(
                file(QStringLiteral("other.key")), file(QStringLiteral("other.csr")),
                QStringLiteral("Otro"), QStringLiteral("20123456786"), &e));
            QVERIFY(m_standIn->issueCertificate(file(QStringLiteral("other.csr")), received));
        } else {
            // PEM armour around a body that is not a certificate.
            QFile f(received);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("-----BEGIN CERTIFICATE-----\nnada\n-----END CERTIFICATE-----\n");
        }
        const QString stored = file(which + QStringLiteral("-stored.crt"));
        QString message;
        // The import is always checked against the shop's key, and it reports whether it stored
        // the certificate.
        const bool ok = shopCredentials::importCertificate(read(received), m_shop.keyPath, stored,
                                                           &message);
        QCOMPARE(ok, error.isEmpty());
        // An empty fragment is contained in any message, so accepted rows may still carry a
        // message.
        QVERIFY2(message.contains(error), qPrintable(message));
        // The certificate reaches the stored path only when accepted.
        QCOMPARE(QFile::exists(stored), ok);
    }

    // The ticket is asked for once and kept in its private file: a second client, as after a
    // restart, reuses it instead of being refused by the service.
    // The shop hears of its certificate's end from 30 days before, and after it, with what to do.
    void certificateExpiryWarned_data()
    {
        // Rows: days before the certificate's end of the moment checked (negative after it), and
        // the fragment the warning must hold, empty for no warning.
        QTest::addColumn<int>("daysBefore");
        QTest::addColumn<QString>("warned");
        QTest::newRow("in 40 days") << 40 << "";
        QTest::newRow("in 30 days") << 30 << "(en 30 días)";
        QTest::newRow("tomorrow") << 1 << "(mañana)";
        QTest::newRow("expired") << -1 << "venció el";
    }
    void certificateExpiryWarned()
    {
        QFETCH(int, daysBefore);
        QFETCH(QString, warned);
        const QDateTime expiry =
            QSslCertificate::fromPath(m_shop.certificatePath).value(0).expiryDate();
        QVERIFY(expiry.isValid());
        // The moment is a further minute earlier, so "in 30 days" checks 30 days and a minute
        // before the end, and "expired" a minute short of a day after it.
        const QString warning = certificateExpiry::warning(
            m_shop.certificatePath, expiry.addDays(-daysBefore).addSecs(-60));
        if (warned.isEmpty()) {
            QVERIFY2(warning.isEmpty(), qPrintable(warning));
            return;
        }
        QVERIFY2(warning.contains(warned), qPrintable(warning));
        // The warning gives the end date in local time, day first.
        QVERIFY(warning.contains(expiry.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))));
        QVERIFY(warning.contains(QStringLiteral("Factura electrónica")));
        // A certificate file that does not exist gives no warning.
        QVERIFY(certificateExpiry::warning(file(QStringLiteral("no-hay.crt")), expiry).isEmpty());
    }

    void loginKeepsTicket()
    {
        SoapTransport transport(5000, m_standIn->authority());
        const int before = m_standIn->count(QStringLiteral("logins"));
        CallError error;
        const AccessTicket first = Wsaa(transport, access(QStringLiteral("t.ta"))).ticket(&error);
        QVERIFY2(!error.isError(), qPrintable(error.message));
        QVERIFY(first.isValidAt(QDateTime::currentDateTimeUtc()));
        // A second Wsaa on the same file, as after a restart, reads the stored ticket instead of
        // logging in.
        const AccessTicket again = Wsaa(transport, access(QStringLiteral("t.ta"))).ticket(&error);
        QVERIFY(!error.isError());
        QCOMPARE(again.token, first.token);
        QCOMPARE(m_standIn->count(QStringLiteral("logins")), before + 1);
        // The ticket file is private to its owner and holds no PEM block, so neither key nor
        // certificate is copied into it.
        QCOMPARE(QFile::permissions(file(QStringLiteral("t.ta"))) & kOthers, QFile::Permissions());
        QVERIFY(!read(file(QStringLiteral("t.ta"))).contains("BEGIN"));

        // Another file while the first ticket is valid: the service says so.
        Wsaa(transport, access(QStringLiteral("u.ta"))).ticket(&error);
        // u.ta holds no ticket, so a new login is asked for, and the refusal counts as Refused,
        // not Unreachable.
        QCOMPARE(error.kind, CallError::Refused);
        QVERIFY2(error.message.contains(QStringLiteral("alreadyAuthenticated")),
                 qPrintable(error.message));
    }

    // The tests' authority is trusted only when given: without it the server is refused.
    void serverVerified()
    {
        CallError error;
        SoapTransport untrusting(5000);
        QVERIFY(!Wsfe(untrusting, m_standIn->wsfeUrl()).dummy(&error).allOk());
        // A failed verification counts as unreachable, with a message about a secure connection.
        QCOMPARE(error.kind, CallError::Unreachable);
        QVERIFY2(error.message.contains(QStringLiteral("conexión segura")),
                 qPrintable(error.message));
        SoapTransport trusting(5000, m_standIn->authority());
        // dummy reads the servers' states: allOk must hold and app must read OK.
        const Wsfe::ServerStates states = Wsfe(trusting, m_standIn->wsfeUrl()).dummy(&error);
        QVERIFY(!error.isError());
        QVERIFY(states.allOk());
        QCOMPARE(states.app, QStringLiteral("OK"));
    }

    // No answer at all is told in Spanish, whole, with the host alone and what the shop can do.
    void unreachableSaysWhy_data()
    {
        // Rows: a network error code and the reason the text must give for it.
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("why");
        QTest::newRow("host not found")
            << int(QNetworkReply::HostNotFoundError) << "no se encontró ese servidor";
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError)
                                 << "el servidor rechazó la conexión";
        QTest::newRow("closed") << int(QNetworkReply::RemoteHostClosedError) << "cortó la conexión";
        QTest::newRow("TLS") << int(QNetworkReply::SslHandshakeFailedError)
                             << "la fecha y la hora de esta computadora";
        QTest::newRow("no network")
            << int(QNetworkReply::TemporaryNetworkFailureError) << "no tiene conexión a la red";
        QTest::newRow("proxy") << int(QNetworkReply::ProxyNotFoundError) << "proxy";
        // UnknownNetworkError is 99 in Qt, and this row expects that number in the text.
        QTest::newRow("other") << int(QNetworkReply::UnknownNetworkError) << "(error 99)";
    }
    void unreachableSaysWhy()
    {
        QFETCH(int, error);
        QFETCH(QString, why);
        // Only the host is passed; the text must begin with it, end in a period and carry no
        // scheme.
        const QString text = soap::unreachableText("wsaahomo.afip.gov.ar",
                                                   QNetworkReply::NetworkError(error));
        QVERIFY2(text.startsWith("No se pudo conectar con el servicio de ARCA en "
                                 "wsaahomo.afip.gov.ar: "),
                 qPrintable(text));
        QVERIFY2(text.contains(why), qPrintable(text));
        QVERIFY(text.endsWith(u'.'));
        QVERIFY(!text.contains("https://"));
    }

    // The production invoicing host's 1024-bit Diffie-Hellman group, refused by OpenSSL 3 at its
    // default level, is taken at level 1 for that one address: a login and a request go through,
    // the certificate is still verified, and no other address is lowered.
    void weakKeyExchangeForThatAddressOnly()
    {
        CallError error;
        SoapTransport untrusting(5000);
        QVERIFY(!Wsfe(untrusting, m_standIn->weakWsfeUrl()).dummy(&error).allOk());
        QCOMPARE(error.kind, CallError::Unreachable);
        QVERIFY(!Wsfe(untrusting, m_standIn->wsfeUrl()).dummy(&error).allOk());
        QCOMPARE(error.kind, CallError::Unreachable);
        // needsWeakKeyExchange is static, so its answer is shared by every transport: false here
        // for the normal address, and after the connection test below true for the weak one.
        QVERIFY(!SoapTransport::needsWeakKeyExchange(QUrl(m_standIn->wsfeUrl())));

        // A shop of its own: the authority gives one ticket per CUIT at a time.
        const FiscalShop shop = makeFiscalShop(*m_standIn, file(QStringLiteral("weak")),
                                               QStringLiteral("30500010912"));
        QVERIFY(!shop.certificatePath.isEmpty());
        // The same shop settings, with both service addresses pointed at the weak listener.
        AuthorizerSetup setup = shopSetup(shop, QStringLiteral("weak/weak.ta"));
        setup.wsaaUrl = m_standIn->weakWsaaUrl();
        setup.wsfeUrl = m_standIn->weakWsfeUrl();
        const ConnectionTestResult result = connectionTest::run(setup);
        QVERIFY2(result.ok, qPrintable(result.text));
        // The connection test must succeed end to end and say the level was lowered for that
        // address alone.
        QVERIFY2(result.text.contains(QStringLiteral("nivel 1 solo para esa dirección")),
                 qPrintable(result.text));
        QVERIFY(SoapTransport::needsWeakKeyExchange(QUrl(m_standIn->weakWsfeUrl())));
        QVERIFY(!SoapTransport::needsWeakKeyExchange(QUrl(m_standIn->wsfeUrl())));
        // Verification is not what was lowered: an untrusted server is still refused there.
        QVERIFY(!Wsfe(untrusting, m_standIn->weakWsfeUrl()).dummy(&error).allOk());
        // The lowered level does not stop certificate verification, so the refusal still counts as
        // unreachable.
        QCOMPARE(error.kind, CallError::Unreachable);
    }

    // The ticket and sign never go out in clear text, whatever address the settings hold: a
    // plain http address (or any other scheme) is refused before a connection is opened.
    void onlyHttpsIsPosted_data()
    {
        // Rows: the scheme put before a local address, or none.
        QTest::addColumn<QString>("scheme");
        QTest::newRow("http") << "http";
        QTest::newRow("ftp") << "ftp";
        QTest::newRow("no scheme") << "";
    }
    void onlyHttpsIsPosted()
    {
        QFETCH(QString, scheme);
        // A local listener stands where the request would go; any connection to it would show that
        // something was sent.
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const QString address =
            QStringLiteral("127.0.0.1:%1/wsfev1/service.asmx").arg(listener.serverPort());
        SoapTransport transport(2000, m_standIn->authority());
        CallError error;
        QVERIFY(
            !Wsfe(transport, scheme.isEmpty() ? address : scheme + QStringLiteral("://") + address)
                 .dummy(&error)
                 .allOk());
        // The refusal counts as Refused, not Unreachable, and its message names https.
        QCOMPARE(error.kind, CallError::Refused);
        QVERIFY2(error.message.contains(QStringLiteral("https")), qPrintable(error.message));
        // No connection arrives within 300 ms, so nothing was opened.
        QVERIFY(!listener.waitForNewConnection(300));
    }

    // "Probar conexión" with the service up, and down.
    void connectionTest()
    {
        // Uses the same ticket file as the other logins, plus a file for the authority's tables.
        AuthorizerSetup setup = shopSetup(m_shop, QStringLiteral("t.ta"));
        setup.tablesPath = file(QStringLiteral("tablas.json"));
        {
            // A ticket kept, as any login leaves one.
            SoapTransport transport(5000, m_standIn->authority());
            CallError error;
            // Logs in with t.ta, reusing the ticket stored there if it is still valid.
            Wsaa(transport, {setup.wsaaUrl, setup.keyPath, setup.certificatePath, setup.ticketPath})
                .ticket(&error);
            QVERIFY2(!error.isError(), qPrintable(error.message));
        }
        ConnectionTestResult up = connectionTest::run(setup);
        QVERIFY2(up.ok, qPrintable(up.text));
        QVERIFY2(up.text.startsWith(
                     QStringLiteral("Servicio de facturación: responde y está en funcionamiento.")),
                 qPrintable(up.text));
        // The report uses plain words, not the service's field names.
        QVERIFY(!up.text.contains(QStringLiteral("AppServer")));
        // The ticket's expiry with its whole year; the one kept from the login above is not
        // passed off as a new login.
        const QRegularExpression expiry(
            QStringLiteral("Autenticación: ticket de acceso guardado, válido hasta el "
                           "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d \\(ARCA no entrega otro"));
        // The report gives the expiry with a four-digit year and says no new ticket is issued
        // while this one lasts.
        QVERIFY2(expiry.match(up.text).hasMatch(), qPrintable(up.text));
        // The authority's tables read, kept, and this register's point of sale found in them.
        QVERIFY2(up.text.contains(QStringLiteral("Punto de venta 1: habilitado")),
                 qPrintable(up.text));
        // The tables read during the test were written to tablesPath and load back with the
        // authority's names for a few ids.
        const std::optional<AuthorityTables> kept = AuthorityTables::load(setup.tablesPath);
        QVERIFY(kept);
        QCOMPARE(kept->documentKinds.value(11), QStringLiteral("Factura C"));
        QCOMPARE(kept->receiverConditions.value(5), QStringLiteral("Consumidor Final"));
        QCOMPARE(kept->taxes.value(7), QStringLiteral("Percepción de IIBB"));

        m_standIn->setMode(QStringLiteral("down"));
        const ConnectionTestResult down = connectionTest::run(setup);
        m_standIn->setMode(QStringLiteral("approve"));
        QVERIFY(!down.ok);
        QVERIFY2(down.text.contains(QStringLiteral("No se pudo conectar con el servicio de ARCA")),
                 qPrintable(down.text));
        // Neither report copies key or certificate text.
        QVERIFY(!down.text.contains(QStringLiteral("BEGIN")));
    }

    // "Probar conexión" checks this register's point of sale among the CUIT's and says what to
    // do about each problem.
    void pointOfSaleChecked_data()
    {
        QTest::addColumn<QJsonArray>("points");
        QTest::addColumn<QString>("said");
        const auto point = [](int n, const char *kind, const char *blocked, const char *closed) {
            return QJsonArray{n, QLatin1String(kind), QLatin1String(blocked),
                              QLatin1String(closed)};
        };
        QTest::newRow("missing") << QJsonArray{point(2, "CAE", "N", "")}
                                 << "no existe en ARCA para web services: créelo";
        QTest::newRow("CAEA") << QJsonArray{point(1, "CAEA", "N", "")} << "es de emisión CAEA";
        QTest::newRow("blocked") << QJsonArray{point(1, "CAE", "S", "")} << "está bloqueado";
        // The closing date is shown day first in the report.
        QTest::newRow("closed") << QJsonArray{point(1, "CAE", "N", "20260301")}
                                << "fue dado de baja en ARCA el 01/03/2026";
        // An empty list is reported as a missing point too.
        QTest::newRow("none at all") << QJsonArray{} << "no existe en ARCA";
    }
    void pointOfSaleChecked()
    {
        QFETCH(QJsonArray, points);
        QFETCH(QString, said);
        // The tables last only for this run and are reset before the checks, as the mode is.
        m_standIn->setTables(QJsonObject{{QStringLiteral("points"), points}});
        const ConnectionTestResult result = connectionTest::run(
            shopSetup(m_shop, QStringLiteral("t.ta")));
        m_standIn->setTables({});
        QVERIFY(!result.ok);
        // The report names point 1, the one these settings use.
        QVERIFY2(result.text.contains(QStringLiteral("El punto de venta 1 ") + said),
                 qPrintable(result.text));
    }

    // Each request as the schema wants it, amounts that add up, and the answer read.
    void requestAuthorised_data()
    {
        // Rows: document type, lines, and whether the document is a note that refers to an earlier
        // one.
        QTest::addColumn<int>("cbteTipo");
        QTest::addColumn<QList<FiscalLine>>("lines");
        QTest::addColumn<bool>("note");
        // Both lambdas take whole integer units, tenths of a percent and cents, so no text is
        // parsed; r(210) is the 21 % rate.
        const auto r = [](int tenths) { return Rate::fromUnits(tenths * 10); };
        const auto m = [](qint64 cents) { return Money::fromUnits(cents); };
        // Two rates in one B, one of them over two lines, so the request holds more than one VAT
        // row.
        QTest::newRow("B, two rates")
            << 6 << QList<FiscalLine>{{m(12100), r(210)}, {m(1105), r(105)}, {m(333), r(210)}}
            << false;
        // A C document whose line still carries 21 %, which class C totals leave out.
        QTest::newRow("C, no VAT") << 11 << QList<FiscalLine>{{m(999), r(210)}} << false;
        QTest::newRow("credit note B") << 8 << QList<FiscalLine>{{m(1210), r(210)}} << true;
    }
    void requestAuthorised()
    {
        QFETCH(int, cbteTipo);
        QFETCH(QList<FiscalLine>, lines);
        QFETCH(bool, note);
        SoapTransport transport(5000, m_standIn->authority());
        CallError error;
        // Uses the shared ticket file, so no new login is needed while the ticket lasts.
        const AccessTicket ticket = Wsaa(transport, access(QStringLiteral("t.ta"))).ticket(&error);
        QVERIFY(!error.isError());
        Wsfe wsfe(transport, m_standIn->wsfeUrl());
        const qint64 cuit = m_shop.cuit.toLongLong();
        const Wsfe::LastNumber last = wsfe.lastAuthorized(ticket, cuit, 3, cbteTipo, &error);
        QVERIFY2(!error.isError(), qPrintable(error.message));
        CaeRequest r;
        r.ptoVta = 3;
        r.cbteTipo = cbteTipo;
        r.number = last.number + 1;
        r.fecha = QDate::currentDate();
        // Receiver document 99 and condition 5, the final consumer of the document-kind tests.
        r.docTipo = 99;
        r.condicionIva = 5;
        // Type 11 is totalled as class C, the others as class B.
        r.totals = fiscalTotals::of(lines, cbteTipo == 11 ? FiscalClass::C : FiscalClass::B);
        if (note)
            r.associated = AssociatedDocument{6, 3, 1, QDate::currentDate()};
        const CaeAnswer a = wsfe.request(ticket, cuit, r, &error);
        QVERIFY2(!error.isError(), qPrintable(error.message));
        // The answer must carry no errors and the result A.
        QVERIFY2(a.errors.isEmpty(), qPrintable(a.errors.join(QLatin1Char('\n'))));
        QCOMPARE(a.resultado, QStringLiteral("A"));
        QCOMPARE(a.cae.size(), 14);
        QVERIFY(a.caeVto > QDate::currentDate());
        QCOMPARE(a.cae, m_standIn->caeOf(cuit, 3, cbteTipo, r.number));
        QCOMPARE(m_standIn->count(QStringLiteral("invalid")), 0);

        // Consulting the same document returns the CAE, total and expiry just granted.
        const CaeAnswer found = wsfe.consult(ticket, cuit, 3, cbteTipo, r.number, &error);
        QVERIFY(!error.isError());
        QCOMPARE(found.cae, a.cae);
        QCOMPARE(found.impTotal, r.totals.impTotal);
        QCOMPARE(found.caeVto, a.caeVto);
    }
};

QTEST_MAIN(TestFiscalClient)
#include "test_fiscal_client.moc"
