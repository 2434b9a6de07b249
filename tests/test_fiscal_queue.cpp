#include "AuthorizationQueue.h"
#include "Authorizer.h"
#include "ConnectionTest.h"
#include "FiscalStandIn.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Stored documents authorised through the local stand-in in each of its moods: nothing is
// authorised twice, no number is skipped, and what could not be sent waits in the queue.
class TestFiscalQueue : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FiscalStandIn> m_standIn;
    FiscalShop m_shop;
    int m_nextPtoVta = 1;

    AuthorizerSetup setup(int ptoVta, int timeoutMs = 5000) const
    {
        AuthorizerSetup s;
        s.wsaaUrl = m_standIn->wsaaUrl();
        s.wsfeUrl = m_standIn->wsfeUrl();
        s.keyPath = m_shop.keyPath;
        s.certificatePath = m_shop.certificatePath;
        s.ticketPath = m_dir.filePath(QStringLiteral("wsaa.ta"));
        s.timeoutMs = timeoutMs;
        s.extraAuthorities = m_standIn->authority();
        s.ptoVta = ptoVta;
        return s;
    }
    qint64 cuit() const { return m_shop.cuit.toLongLong(); }
    QList<qint64> numbers(int count) const
    {
        QList<qint64> out;
        for (int n = 1; n <= count; ++n)
            out << n;
        return out;
    }

private slots:
    void initTestCase()
    {
        m_standIn = std::make_unique<FiscalStandIn>();
        QVERIFY(m_standIn->isRunning());
        m_shop = makeFiscalShop(*m_standIn, m_dir.filePath(QStringLiteral("shop")));
        QVERIFY(!m_shop.certificatePath.isEmpty());
    }

    void init() { m_standIn->setMode(QStringLiteral("approve")); }

    void cleanupTestCase() { QCOMPARE(m_standIn->count(QStringLiteral("invalid")), 0); }

    // The first try in a mood of the service, then a second one with the service approving.
    void eachMood_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("first");      // ESTADO|CBTE_NRO|ENVIADO after the first try
        QTest::addColumn<qint64>("number");      // the number finally authorised
        QTest::addColumn<int>("authorisedByUs"); // how many numbers the authority gave out
        QTest::newRow("approve") << "approve" << 5000 << "A|1|0" << qint64(1) << 1;
        QTest::newRow("reject") << "reject" << 5000 << "R||0" << qint64(1) << 1;
        // Another system took number 1 meanwhile: the last number is asked again.
        QTest::newRow("10016") << "10016" << 5000 << "A|2|0" << qint64(2) << 2;
        QTest::newRow("ticket refused") << "600" << 5000 << "A|1|0" << qint64(1) << 1;
        QTest::newRow("down") << "down" << 5000 << "P||0" << qint64(1) << 1;
        QTest::newRow("hang") << "hang" << 1500 << "P||0" << qint64(1) << 1;
        // Authorised, but the answer never arrived: found by asking, not sent again.
        QTest::newRow("answer lost") << "drop" << 5000 << "P|1|1" << qint64(1) << 1;
        // A hostile service: an approval that does not hold up is never stored, the number is
        // kept and asked about, and the document is authorised once with the CAE the
        // authority's books hold.
        QTest::newRow("approved without CAE") << "nocae" << 5000 << "P|1|1" << qint64(1) << 1;
        QTest::newRow("CAE of 18 digits") << "longcae" << 5000 << "P|1|1" << qint64(1) << 1;
        QTest::newRow("another number's answer")
            << "othernumber" << 5000 << "P|1|1" << qint64(1) << 1;
        QTest::newRow("answer of 6 MB") << "huge" << 5000 << "P|1|1" << qint64(1) << 1;
        // Nothing asked goes elsewhere: the redirect is refused before anything was sent.
        QTest::newRow("redirect") << "redirect" << 5000 << "P||0" << qint64(1) << 1;
        // The lost answer's number holds another receiver's document of the same total: not
        // ours, so ours takes the next number.
        QTest::newRow("number taken by another receiver")
            << "foreign" << 5000 << "P|1|1" << qint64(2) << 2;
    }
    void eachMood()
    {
        QFETCH(QString, mode);
        QFETCH(int, timeoutMs);
        QFETCH(QString, first);
        QFETCH(qint64, number);
        QFETCH(int, authorisedByUs);
        TestDatabase db;
        fiscaltest::setShop(db.dm.DB);
        const int ptoVta = m_nextPtoVta++;
        const int idf = fiscaltest::storeSale(db.dm.DB, ptoVta);
        Authorizer authorizer(db.dm.DB, setup(ptoVta, timeoutMs));
        const int logins = m_standIn->count(QStringLiteral("logins"));
        const int approvals = m_standIn->count(QStringLiteral("approved"));

        // A lost answer stays lost while the service is so, a resend of the request included.
        const bool lost = mode == QLatin1String("drop") || mode == QLatin1String("foreign");
        m_standIn->setMode(mode, !lost,
                           QJsonArray{QJsonArray{10015, QStringLiteral("El DocNro es inválido")}});
        const AuthorizationOutcome outcome = authorizer.authorize(idf);
        QCOMPARE(fiscaltest::state(db.dm.DB, idf).section(QLatin1Char('|'), 0, 2), first);
        if (mode == QLatin1String("reject")) {
            QCOMPARE(outcome.state, AuthorizationOutcome::Rejected);
            QCOMPARE(
                testdb::scalar(db.dm.DB,
                               QStringLiteral("SELECT OBSERVACIONES FROM COMPROBANTES_FISCALES"))
                    .toString(),
                QStringLiteral("10015: El DocNro es inválido"));
            // Rejected documents wait to be mended; the queue does not send them by itself.
            QVERIFY(authorizer.pending(QDateTime::currentDateTime(), true).isEmpty());
            testdb::run(db.dm.DB, QStringLiteral("UPDATE COMPROBANTES_FISCALES SET DOC_TIPO = 96, "
                                                 "DOC_NRO = '30111222'"));
        }
        if (first.startsWith(u'P')) {
            QCOMPARE(outcome.state, AuthorizationOutcome::Pending);
            QVERIFY(!outcome.message.isEmpty());
            QVERIFY(
                testdb::scalar(db.dm.DB,
                               QStringLiteral("SELECT PROXIMO_INTENTO FROM COMPROBANTES_FISCALES"))
                    .toDateTime()
                > QDateTime::currentDateTime());
            QVERIFY(authorizer.pending(QDateTime::currentDateTime()).isEmpty());
            QCOMPARE(authorizer.pending(QDateTime::currentDateTime(), true), QList<int>{idf});
        }
        if (mode == QLatin1String("600"))
            QCOMPARE(m_standIn->count(QStringLiteral("logins")), logins + 1);

        m_standIn->setMode(QStringLiteral("approve"));
        QCOMPARE(m_standIn->count(QStringLiteral("redirected")), 0);
        const AuthorizationOutcome second = authorizer.authorize(idf);
        QCOMPARE(second.state, AuthorizationOutcome::Approved);
        const QStringList row = fiscaltest::state(db.dm.DB, idf).split(QLatin1Char('|'));
        QCOMPARE(row.mid(0, 3),
                 (QStringList{QStringLiteral("A"), QString::number(number), QStringLiteral("0")}));
        QCOMPARE(row[3], m_standIn->caeOf(cuit(), ptoVta, 6, number));
        QCOMPARE(m_standIn->authorised(cuit(), ptoVta, 6), numbers(authorisedByUs));
        QCOMPARE(m_standIn->count(QStringLiteral("approved")), approvals + 1);
        // The approved row is fixed: another try changes nothing.
        QCOMPARE(authorizer.authorize(idf).state, AuthorizationOutcome::Approved);
        QCOMPARE(m_standIn->count(QStringLiteral("approved")), approvals + 1);
    }

    // Through a host that speaks as the production one does (TLS 1.2 with a 1024-bit
    // Diffie-Hellman group only), a sale is authorised once like any other.
    void authorisedThroughTheProductionHostsTls()
    {
        TestDatabase db;
        fiscaltest::setShop(db.dm.DB);
        const int ptoVta = m_nextPtoVta++;
        const int idf = fiscaltest::storeSale(db.dm.DB, ptoVta);
        AuthorizerSetup weak = setup(ptoVta);
        weak.wsaaUrl = m_standIn->weakWsaaUrl();
        weak.wsfeUrl = m_standIn->weakWsfeUrl();
        Authorizer authorizer(db.dm.DB, weak);
        QCOMPARE(authorizer.authorize(idf).state, AuthorizationOutcome::Approved);
        QCOMPARE(fiscaltest::state(db.dm.DB, idf).section(QLatin1Char('|'), 0, 3),
                 QStringLiteral("A|1|0|") + m_standIn->caeOf(cuit(), ptoVta, 6, 1));
        QCOMPARE(m_standIn->authorised(cuit(), ptoVta, 6), numbers(1));
    }

    // A code the authority no longer lists (as the connection test last read its tables) is
    // told and the document waits to be mended; nothing is sent with it.
    void codeNoLongerListedIsToldNotSent_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("told");
        QTest::newRow("kind of document") << "cbte"
                                          << "tipo de comprobante 6";
        QTest::newRow("receiver's condition") << "condicion"
                                              << "condición frente al IVA 5";
    }
    void codeNoLongerListedIsToldNotSent()
    {
        QFETCH(QString, table);
        QFETCH(QString, told);
        TestDatabase db;
        fiscaltest::setShop(db.dm.DB);
        const int ptoVta = m_nextPtoVta++;
        const int idf = fiscaltest::storeSale(db.dm.DB, ptoVta);
        AuthorizerSetup s = setup(ptoVta);
        s.cuit = cuit();
        s.tablesPath = m_dir.filePath(QStringLiteral("tablas-%1.json").arg(table));
        const int sixOrFive = table == QLatin1String("cbte") ? 6 : 5;
        m_standIn->setTables(QJsonObject{
            {QStringLiteral("withdrawn"), QJsonObject{{table, QJsonArray{sixOrFive}}}}});
        const ConnectionTestResult tested = connectionTest::run(s);
        m_standIn->setTables({});
        QVERIFY2(tested.ok, qPrintable(tested.text));

        const int requests = m_standIn->count(QStringLiteral("approved"))
                             + m_standIn->count(QStringLiteral("errors"));
        Authorizer authorizer(db.dm.DB, s);
        const AuthorizationOutcome outcome = authorizer.authorize(idf);
        QCOMPARE(outcome.state, AuthorizationOutcome::Rejected);
        QVERIFY2(outcome.message.contains(told), qPrintable(outcome.message));
        QCOMPARE(m_standIn->count(QStringLiteral("approved"))
                     + m_standIn->count(QStringLiteral("errors")),
                 requests);
        QCOMPARE(fiscaltest::state(db.dm.DB, idf).section(QLatin1Char('|'), 0, 2),
                 QStringLiteral("R||0"));
    }

    // An answer the database refuses to keep is not asked for again at every scan: the row
    // waits its retry time (in memory when even that cannot be written), and the next try finds
    // the document the authority approved instead of sending it again.
    void databaseRefusingTheAnswerKeepsTheBackOff_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::newRow("the approval") << "NEW.ESTADO = 'A'";
        QTest::newRow("every write after the request") << "OLD.ENVIADO = 1";
    }
    void databaseRefusingTheAnswerKeepsTheBackOff()
    {
        QFETCH(QString, refused);
        TestDatabase db;
        fiscaltest::setShop(db.dm.DB);
        const int ptoVta = m_nextPtoVta++;
        const int idf = fiscaltest::storeSale(db.dm.DB, ptoVta);
        testdb::run(db.dm.DB, QStringLiteral("CREATE EXCEPTION NO_GUARDA 'no se guarda'"));
        testdb::run(db.dm.DB, QStringLiteral("CREATE TRIGGER NO_GUARDA FOR COMPROBANTES_FISCALES "
                                             "BEFORE UPDATE AS BEGIN IF (%1) THEN EXCEPTION "
                                             "NO_GUARDA; END")
                                  .arg(refused));
        Authorizer authorizer(db.dm.DB, setup(ptoVta));
        const int approvals = m_standIn->count(QStringLiteral("approved"));

        QCOMPARE(authorizer.authorize(idf).state, AuthorizationOutcome::Pending);
        QCOMPARE(m_standIn->count(QStringLiteral("approved")), approvals + 1);
        QVERIFY(authorizer.pending(QDateTime::currentDateTime()).isEmpty());
        QCOMPARE(authorizer.pending(QDateTime::currentDateTime().addSecs(11)), QList<int>{idf});
        QCOMPARE(authorizer.pending(QDateTime::currentDateTime(), true), QList<int>{idf});

        testdb::run(db.dm.DB, QStringLiteral("DROP TRIGGER NO_GUARDA"));
        QCOMPARE(authorizer.authorize(idf).state, AuthorizationOutcome::Approved);
        QCOMPARE(fiscaltest::state(db.dm.DB, idf).section(QLatin1Char('|'), 0, 2),
                 QStringLiteral("A|1|0"));
        QCOMPARE(m_standIn->count(QStringLiteral("approved")), approvals + 1);
        QCOMPARE(m_standIn->authorised(cuit(), ptoVta, 6), numbers(1));
    }

    // The counter hands documents over and goes on; they are authorised in order, the one that
    // waited behind a lost answer included, and the program is told each time.
    void queueInBackground()
    {
        TestDatabase db;
        fiscaltest::setShop(db.dm.DB);
        const int ptoVta = m_nextPtoVta++;
        AuthorizationQueue queue(TestDatabase::settingsFor(db.path), setup(ptoVta));
        QSignalSpy authorized(&queue, &AuthorizationQueue::authorized);
        QSignalSpy pending(&queue, &AuthorizationQueue::stillPending);

        m_standIn->setMode(QStringLiteral("drop"));
        const int lost = fiscaltest::storeSale(db.dm.DB, ptoVta);
        queue.enqueue(lost);
        QVERIFY(pending.wait(10000));
        m_standIn->setMode(QStringLiteral("approve"));
        QList<int> sales;
        for (int i = 0; i < 3; ++i) {
            sales << fiscaltest::storeSale(db.dm.DB, ptoVta);
            queue.enqueue(sales.last());
        }
        QTRY_COMPARE_WITH_TIMEOUT(authorized.size(), 4, 20000);
        QCOMPARE(authorized.at(0).at(0).toInt(), lost);
        // Each went through once: none was started while another waited for its answer.
        QCOMPARE(pending.size(), 1);
        QCOMPARE(m_standIn->authorised(cuit(), ptoVta, 6), numbers(4));
        QCOMPARE(fiscaltest::state(db.dm.DB, lost).section(QLatin1Char('|'), 0, 1),
                 QStringLiteral("A|1"));
    }

    // Pending documents left by a program that stopped are sent by the next one's queue.
    void pendingAfterRestart()
    {
        TestDatabase db;
        fiscaltest::setShop(db.dm.DB);
        const int ptoVta = m_nextPtoVta++;
        {
            AuthorizationQueue queue(TestDatabase::settingsFor(db.path), setup(ptoVta));
            QSignalSpy pending(&queue, &AuthorizationQueue::stillPending);
            m_standIn->setMode(QStringLiteral("down"));
            queue.enqueue(fiscaltest::storeSale(db.dm.DB, ptoVta));
            QVERIFY(pending.wait(10000));
        }
        // Stored as the program stopped, before its queue took it.
        const int never = fiscaltest::storeSale(db.dm.DB, ptoVta);
        m_standIn->setMode(QStringLiteral("approve"));
        AuthorizationQueue queue(TestDatabase::settingsFor(db.path), setup(ptoVta));
        QSignalSpy authorized(&queue, &AuthorizationQueue::authorized);
        // The one never tried goes at once; the other when its retry time comes, or now.
        QVERIFY(authorized.wait(10000));
        QCOMPARE(authorized.at(0).at(0).toInt(), never);
        queue.sendPending();
        QTRY_COMPARE_WITH_TIMEOUT(authorized.size(), 2, 10000);
        QCOMPARE(m_standIn->authorised(cuit(), ptoVta, 6), numbers(2));
    }

    // Two registers on one server, each its own point of sale, authorising at the same time.
    void twoRegisters()
    {
        SKIP_WITHOUT_SERVER();
        const QString file = TestDatabase::freshFile();
        Tdm dm(QStringLiteral("check"));
        dm.open(TestDatabase::settingsFor(file, true));
        fiscaltest::setShop(dm.DB);
        const int first = m_nextPtoVta++;
        const int second = m_nextPtoVta++;
        AuthorizationQueue one(TestDatabase::settingsFor(file, true), setup(first));
        AuthorizationQueue two(TestDatabase::settingsFor(file, true), setup(second));
        QSignalSpy doneOne(&one, &AuthorizationQueue::authorized);
        QSignalSpy doneTwo(&two, &AuthorizationQueue::authorized);
        for (int i = 0; i < 4; ++i) {
            one.enqueue(fiscaltest::storeSale(dm.DB, first));
            two.enqueue(fiscaltest::storeSale(dm.DB, second));
        }
        QTRY_COMPARE_WITH_TIMEOUT(doneOne.size() + doneTwo.size(), 8, 30000);
        QCOMPARE(m_standIn->authorised(cuit(), first, 6), numbers(4));
        QCOMPARE(m_standIn->authorised(cuit(), second, 6), numbers(4));
        QCOMPARE(testdb::scalar(
                     dm.DB, QStringLiteral(
                                "SELECT COUNT(*) FROM COMPROBANTES_FISCALES WHERE ESTADO = 'A'"))
                     .toInt(),
                 8);
    }
};

QTEST_MAIN(TestFiscalQueue)
#include "test_fiscal_queue.moc"
