#include "AppPaths.h"
#include "CounterFixture.h"
#include "FiscalSettings.h"
#include "FiscalStandIn.h"
#include "IniFile.h"
#include "PdfText.h"
#include "PrintFixture.h"
#include "ProgramFixture.h"
#include "TFMain.h"
#include "TFpendientes.h"
#include "TcobrarDlg.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

using programfixture::codigo;

// Electronic invoicing through the whole program: a sale rung up at the counter is stored,
// authorised by the local stand-in in the background and only then printed, with its CAE and QR.
class TestFiscalCounter : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FiscalStandIn> m_standIn;
    int m_nextPtoVta = 1;

    // Invoicing on for this register, pointed at the stand-in, on a point of sale of its own.
    int turnOn(IniFile &ini)
    {
        FiscalSettings s;
        s.activa = true;
        s.urlWsaa = m_standIn->wsaaUrl();
        s.urlWsfe = m_standIn->wsfeUrl();
        s.puntoDeVenta = m_nextPtoVta++;
        [&] { QVERIFY(s.write(ini)); }();
        ini.setValue(FiscalSettings::kSection, QStringLiteral("EsperaMs"), QStringLiteral("2000"));
        return s.puntoDeVenta;
    }

    // The program over the settings given, logged-in work skipped: its queue started against the
    // stand-in (trusted explicitly) and its documents printed on the PDF queue.
    static void startInvoicing(Programa &p, const FiscalStandIn &standIn)
    {
        p.printHooks = printfixture::queueHooks();
        p.fiscal.extraAuthorities = standIn.authority();
        QCOMPARE(p.fiscal.apply(), QString());
        QVERIFY(p.fiscal.activa());
        p.FMain->show();
    }

    // Milk at 21 % and bread at 10.5 %, paid in cash with "Imprimir Ticket"; the document's IDF.
    static int ringUp(Programa &p)
    {
        windowdriver::activate(*p.FMain);
        for (const char *code : {"779", "123"}) {
            QTest::keyClicks(codigo(*p.FMain), code);
            QTest::keyClick(codigo(*p.FMain), Qt::Key_Return);
        }
        QTest::keyClick(codigo(*p.FMain), Qt::Key_F4);
        if (!p.cobrarDlg->isVisible())
            return 0;
        windowdriver::child<QCheckBox>(p.cobrarDlg, "Chk1")->setChecked(true);
        windowdriver::child<QPushButton>(p.cobrarDlg, "OKBtn")->click();
        if (!p.sale.isEmpty())
            return 0;
        return testdb::scalar(p.dm.DB, "SELECT MAX(IDF) FROM DOCUMENTOS").toInt();
    }

    static QString estado(const Programa &p, int idf)
    {
        return fiscaltest::state(p.dm.DB, idf).section(u'|', 0, 0);
    }

    // The printed ticket of an authorised document: CAE, number, expiry and the QR's JSON.
    void verifyPrinted(const Programa &p, int idf, int ptoVta, const QString &name)
    {
        const QStringList row =
            testdb::scalar(p.dm.DB,
                           "SELECT CAE || '|' || CAE_VTO || '|' || CBTE_NRO || '|' || CBTE_TIPO "
                           "FROM COMPROBANTES_FISCALES WHERE IDF = :idf",
                           {{":idf", idf}})
                .toString()
                .split(u'|');
        QCOMPARE(row.size(), 4);
        const QString cae = row.at(0);
        const QDate vto = QDate::fromString(row.at(1), Qt::ISODate);
        const qint64 nro = row.at(2).toLongLong();
        QCOMPARE(row.at(3), QString("6")); // a ticket to a final consumer is a Factura B
        QCOMPARE(cae, m_standIn->caeOf(30712345671, ptoVta, 6, nro));

        const QString pdf = printfixture::takeQueuedPdf(cae, name);
        QVERIFY2(!pdf.isEmpty(), "the authorised ticket never reached the queue");
        printfixture::keep(pdf, name);
        const QString text = pdfText(pdf);
        const QString number =
            QStringLiteral("%1-%2").arg(ptoVta, 5, 10, QChar(u'0')).arg(nro, 8, 10, QChar(u'0'));
        for (const QString &s :
             {"CAE N°: " + cae, "Vto. CAE: " + vto.toString("dd/MM/yyyy"), number})
            QVERIFY2(text.contains(s), qPrintable(s + "\n---\n" + text));

        const QString address = qrCodesInPdf(pdf).trimmed();
        const int at = address.indexOf("?p=");
        QVERIFY2(at > 0, qPrintable(address));
        const QJsonObject o = QJsonDocument::fromJson(
                                  QByteArray::fromBase64(address.mid(at + 3).toLatin1()))
                                  .object();
        QCOMPARE(qint64(o.value("cuit").toDouble()), Q_INT64_C(30712345671));
        QCOMPARE(o.value("ptoVta").toInt(), ptoVta);
        QCOMPARE(o.value("tipoCmp").toInt(), 6);
        QCOMPARE(qint64(o.value("nroCmp").toDouble()), nro);
        QCOMPARE(o.value("importe").toDouble(), 22.5);
        QCOMPARE(QString::number(qint64(o.value("codAut").toDouble())), cae);
    }

private slots:
    void initTestCase()
    {
        m_standIn = std::make_unique<FiscalStandIn>();
        QVERIFY(m_standIn->isRunning());
        // The shop's key and certificate where the program looks for them (the scratch folder
        // becomes the data folder when first asked for).
        TestDatabase::scratchFolder();
        QVERIFY(!makeFiscalShop(*m_standIn, AppPaths::dataFolder()).certificatePath.isEmpty());
    }

    void cleanupTestCase() { QCOMPARE(m_standIn->count(QStringLiteral("invalid")), 0); }

    // The first answer the stand-in gives, what the cashier is told meanwhile, and how the
    // document goes out again from the pending list once the service approves.
    void saleToItsCae_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("told"); // on the status line after the first answer
        QTest::newRow("approve") << "approve"
                                 << "autorizado por ARCA";
        QTest::newRow("down, then up") << "down"
                                       << "Factura pendiente de CAE";
        QTest::newRow("rejected, then sent again") << "reject"
                                                   << "rechazado por ARCA: ";
    }
    void saleToItsCae()
    {
        QFETCH(QString, mode);
        QFETCH(QString, told);
        programfixture::Program p(QStringLiteral("CAJA1"));
        counterfixture::addArticles(p.dm.DB);
        fiscaltest::setShop(p.dm.DB);
        const int ptoVta = turnOn(p.ini);
        startInvoicing(p, *m_standIn);
        QJsonArray observations;
        observations.append(QJsonArray{10063, QStringLiteral("Observación de prueba")});
        m_standIn->setMode(mode, false, observations);

        const int idf = ringUp(p);
        QVERIFY(idf > 0);
        // The counter is free at once; the document follows in the background.
        QTRY_VERIFY2_WITH_TIMEOUT(p.FMain->statusBar()->currentMessage().contains(told),
                                  qPrintable(p.FMain->statusBar()->currentMessage()), 15000);
        if (mode != u"approve") {
            QCOMPARE(estado(p, idf), mode == u"reject" ? QString("R") : QString("P"));
            QCOMPARE(p.LPendientesCae->text(), QString("1 comprobante pendiente de CAE"));
            QVERIFY(p.LPendientesCae->isVisible());
            if (mode == u"reject")
                QVERIFY(p.FMain->statusBar()->currentMessage().contains("Observación de prueba"));
            // Printed again before its CAE, it is not printed as if it were final.
            emit p.FMain->reprintRequested();
            const QString held = mode == u"reject" ? QStringLiteral("no se imprime sin CAE")
                                                   : QStringLiteral("se imprime cuando ARCA");
            QVERIFY2(p.FMain->statusBar()->currentMessage().contains(held),
                     qPrintable(p.FMain->statusBar()->currentMessage()));
            // Mended, and sent again from the list.
            m_standIn->setMode(QStringLiteral("approve"));
            p.Fpendientes->show();
            auto *lista = windowdriver::child<QTableWidget>(p.Fpendientes, "lista");
            QCOMPARE(lista->rowCount(), 1);
            lista->selectRow(0);
            windowdriver::child<QPushButton>(p.Fpendientes, "Btn_enviar")->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(estado(p, idf), QString("A"), 15000);
        QTRY_VERIFY(!p.LPendientesCae->isVisible());
        verifyPrinted(p, idf, ptoVta, QStringLiteral("fiscal-counter-") + mode);
        p.Fpendientes->hide();
    }

    // A document left pending when the program closed is authorised by the next start.
    void pendingSurvivesARestart()
    {
        programfixture::ProgramSettings settings(QStringLiteral("CAJA1"));
        const int ptoVta = turnOn(settings.file);
        int idf = 0;
        {
            Programa p(settings.file);
            p.create();
            counterfixture::addArticles(p.dm.DB);
            fiscaltest::setShop(p.dm.DB);
            startInvoicing(p, *m_standIn);
            m_standIn->setMode(QStringLiteral("down"));
            idf = ringUp(p);
            QVERIFY(idf > 0);
            QTRY_VERIFY_WITH_TIMEOUT(p.LPendientesCae->isVisible(), 15000);
        }
        m_standIn->setMode(QStringLiteral("approve"));
        Programa next(settings.file);
        next.create();
        QCOMPARE(estado(next, idf), QString("P"));
        QCOMPARE(next.fiscal.pendientes(), QString("1 comprobante pendiente de CAE"));
        startInvoicing(next, *m_standIn);
        QTRY_COMPARE_WITH_TIMEOUT(estado(next, idf), QString("A"), 15000);
        QCOMPARE(m_standIn->authorised(30712345671, ptoVta, 6), QList<qint64>{1});
    }

    // Turned off in its window, the queue stops: a stored document waits and nothing is sent.
    void turnedOffSendsNothing()
    {
        programfixture::Program p(QStringLiteral("CAJA1"));
        fiscaltest::setShop(p.dm.DB);
        turnOn(p.ini);
        startInvoicing(p, *m_standIn);
        p.ini.setValue(FiscalSettings::kSection, QStringLiteral("Activa"), QStringLiteral("0"));
        QCOMPARE(p.fiscal.apply(), QString());
        QVERIFY(!p.fiscal.activa());
        QString told;
        windowdriver::answerNextBox("OK", &told);
        emit p.Fpendientes->reenvioPedido({1});
        QVERIFY(told.contains("desactivada"));
    }
};

QTEST_MAIN(TestFiscalCounter)
#include "test_fiscal_counter.moc"
