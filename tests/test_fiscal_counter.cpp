#include "AppPaths.h"
#include "CounterFixture.h"
#include "FiscalSettings.h"
#include "FiscalStandIn.h"
#include "IniFile.h"
#include "PdfText.h"
#include "PrintFixture.h"
#include "ProgramFixture.h"
#include "ShopLocale.h"
#include "TFMain.h"
#include "TFclientes.h"
#include "TFconfig.h"
#include "TFfactura.h"
#include "TFpendientes.h"
#include "TcobrarDlg.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QDialog>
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
using windowdriver::activate;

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
        // Whole on the pointer, however much of it the window's width shows.
        QCOMPARE(p.FMain->statusBar()->toolTip(), p.FMain->statusBar()->currentMessage());
        if (mode == u"down") {
            const QString told = p.FMain->statusBar()->currentMessage();
            QVERIFY2(told.contains("No se pudo conectar con el servicio de ARCA en 127.0.0.1: el "
                                   "servidor cortó la conexión antes de responder. Pruebe más "
                                   "tarde."),
                     qPrintable(told));
            QVERIFY2(!told.contains("https://"), qPrintable(told));
        }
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

    // A refused invoice, as the owner meets it: the status line says which and what to do; the
    // pending list shows it as the shop knows it with the whole observation, opens the customer
    // to mend, sends it again with the mended data and reads itself again once authorised.
    void rejectionMendedFromThePendingList()
    {
        programfixture::Program p(QStringLiteral("CAJA1"));
        p.usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
        counterfixture::addArticles(p.dm.DB);
        fiscaltest::setShop(p.dm.DB);
        testdb::addCustomer(p.dm.DB, {2, "PÉREZ", "ANA"});
        testdb::run(p.dm.DB, "UPDATE CLIENTES SET DOC_TIPO = 80, DOC_NRO = '20111111112', "
                             "CONDICION_IVA = 5 WHERE ID = 2");
        const int ptoVta = turnOn(p.ini);
        startInvoicing(p, *m_standIn);
        const QString observation =
            "10017: Si el campo DocTipo es CUIT (80) el campo DocNro debe ser una CUIT válida, "
            "registrada en el padrón de ARCA y activa a la fecha del comprobante; revise el "
            "número informado y el tipo de documento antes de volver a enviar el comprobante.";
        QJsonArray observations;
        observations.append(QJsonArray{10017, observation.mid(7)});
        m_standIn->setMode("reject", false, observations);

        p.sale.setDocument("B", 2, "PÉREZ");
        const int idf = ringUp(p);
        QVERIFY(idf > 0);
        const int numero = testdb::scalar(p.dm.DB, "SELECT NUMERO FROM DOCUMENTOS WHERE IDF = :i",
                                          {{":i", idf}})
                               .toInt();
        const QString named = QStringLiteral("Factura B Nº %1").arg(numero);
        QTRY_VERIFY_WITH_TIMEOUT(p.FMain->statusBar()->currentMessage().contains("rechazado"),
                                 15000);
        m_standIn->setMode("approve");
        const QString told = p.FMain->statusBar()->currentMessage();
        for (const QString &part :
             {named + " rechazado por ARCA: Corrija el CUIT del cliente en Clientes",
              QString("\"Comprobantes pendientes de CAE\""), observation})
            QVERIFY2(told.contains(part), qPrintable(told + "\n---\n" + part));

        // From the configuration menu, as the owner goes there.
        activate(*p.FMain);
        QTest::keyClick(codigo(*p.FMain), Qt::Key_F7);
        QTest::mouseClick(windowdriver::child<QPushButton>(p.Fconfig, "Btn_pendientes"),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(p.Fpendientes));
        auto *lista = windowdriver::child<QTableWidget>(p.Fpendientes, "lista");
        QCOMPARE(lista->rowCount(), 1);
        lista->selectRow(0);
        const QStringList row{lista->item(0, 0)->text(), lista->item(0, 1)->text(),
                              lista->item(0, 2)->text(), lista->item(0, 3)->text(),
                              lista->item(0, 5)->text()};
        QCOMPARE(row, (QStringList{named, shoplocale::date(QDate::currentDate()), "PÉREZ ANA",
                                   "22,50", "Rechazado"}));
        const QString detail = windowdriver::child<QLabel>(p.Fpendientes, "LDetalle")->text();
        for (const QString &part :
             {named + " del " + shoplocale::date(QDate::currentDate())
                  + " a PÉREZ ANA, total 22,50",
              observation,
              QString("Qué hacer: Corrija el CUIT del cliente en Clientes y vuelva a enviar.")})
            QVERIFY2(detail.contains(part), qPrintable(detail + "\n---\n" + part));
        auto *cliente = windowdriver::child<QPushButton>(p.Fpendientes, "Btn_cliente");
        QVERIFY(cliente->isDefault());
        windowdriver::shoot(p.Fpendientes, "pendientes-rechazado");

        // The customer mended where the list leads.
        cliente->click();
        QVERIFY(QTest::qWaitForWindowExposed(p.Fclientes));
        QCOMPARE(windowdriver::child<QLineEdit>(p.Fclientes, "EAPELLIDOS")->text(),
                 QString("PÉREZ"));
        auto *numeroBox = windowdriver::child<QLineEdit>(p.Fclientes, "EDOC_NRO");
        QCOMPARE(numeroBox->text(), QString("20111111112"));
        windowdriver::typeInto(numeroBox, "20-33333333-4");
        windowdriver::click(windowdriver::navigatorOf(p.Fclientes), RecordNavigator::Save);
        QCOMPARE(testdb::scalar(p.dm.DB, "SELECT DOC_NRO || '|' || NUMDOC || '|' || TIPODOC "
                                         "FROM CLIENTES WHERE ID = 2")
                     .toString(),
                 QString("20333333334|20333333334|C.U.I.T"));
        p.Fclientes->close();

        // Sent again: it goes with the mended CUIT, and the list reads itself again.
        windowdriver::activate(*p.Fpendientes);
        lista->selectRow(0);
        windowdriver::child<QPushButton>(p.Fpendientes, "Btn_enviar")->click();
        QCOMPARE(lista->item(0, 5)->text(), QString("Enviando…"));
        QTRY_COMPARE_WITH_TIMEOUT(estado(p, idf), QString("A"), 15000);
        QTRY_COMPARE(lista->rowCount(), 0);
        QCOMPARE(testdb::scalar(p.dm.DB, "SELECT DOC_NRO FROM COMPROBANTES_FISCALES WHERE IDF = :i",
                                {{":i", idf}})
                     .toString(),
                 QString("20333333334"));
        QCOMPARE(m_standIn->authorised(30712345671, ptoVta, 6), QList<qint64>{1});
        QVERIFY(printfixture::takeQueuedPdf(
                    testdb::scalar(p.dm.DB, "SELECT CAE FROM COMPROBANTES_FISCALES WHERE IDF = :i",
                                   {{":i", idf}})
                        .toString(),
                    "fiscal-counter-mended")
                    .size()
                > 0);
        p.Fpendientes->hide();
        p.Fconfig->hide();
    }

    // "Probar conexión" tries the addresses on screen, saved or not; its answer, however long,
    // scrolls in its own box and leaves the form as it was.
    void connectionTestOnTheAddressesOnScreen_data()
    {
        QTest::addColumn<bool>("savedWorks");
        QTest::addColumn<bool>("screenWorks");
        QTest::addColumn<QString>("told");
        QTest::newRow("saved works, screen refused")
            << true << false
            << "No se pudo conectar con el servicio de ARCA en 127.0.0.1: el "
               "servidor rechazó la conexión.";
        QTest::newRow("saved refused, screen works")
            << false << true << "Servicio de facturación: responde y está en funcionamiento.";
    }
    void connectionTestOnTheAddressesOnScreen()
    {
        QFETCH(bool, savedWorks);
        QFETCH(bool, screenWorks);
        QFETCH(QString, told);
        programfixture::Program p(QStringLiteral("CAJA1"));
        fiscaltest::setShop(p.dm.DB);
        p.fiscal.extraAuthorities = m_standIn->authority();
        // Nothing listens on port 1 of this machine.
        const QString refused = QStringLiteral("https://127.0.0.1:1/servicio");
        FiscalSettings saved;
        saved.urlWsaa = savedWorks ? m_standIn->wsaaUrl() : refused;
        saved.urlWsfe = savedWorks ? m_standIn->wsfeUrl() : refused;
        QVERIFY(saved.write(p.ini));
        windowdriver::showOnScreen(p.Ffactura);
        windowdriver::typeInto(windowdriver::child<QLineEdit>(p.Ffactura, "EUrlWsaa"),
                               screenWorks ? m_standIn->wsaaUrl() : refused);
        windowdriver::typeInto(windowdriver::child<QLineEdit>(p.Ffactura, "EUrlWsfe"),
                               screenWorks ? m_standIn->wsfeUrl() : refused);
        auto *form = windowdriver::child<QLineEdit>(p.Ffactura, "EUrlWsaa");
        const QRect before = form->geometry();
        auto *resultado = windowdriver::child<QLabel>(p.Ffactura, "LResultado");
        windowdriver::child<QPushButton>(p.Ffactura, "Btn_probar")->click();
        QTRY_VERIFY2_WITH_TIMEOUT(resultado->text().contains(told), qPrintable(resultado->text()),
                                  15000);
        QTest::qWait(50);
        QCOMPARE(form->geometry(), before);
        windowdriver::shoot(p.Ffactura,
                            QStringLiteral("factura-prueba-") + QTest::currentDataTag());
        // An address on screen the window would not save is not tried.
        windowdriver::typeInto(form, "http://127.0.0.1/sin-cifrar");
        windowdriver::child<QPushButton>(p.Ffactura, "Btn_probar")->click();
        QVERIFY2(resultado->text().contains("https"), qPrintable(resultado->text()));
        p.Ffactura->hide();
    }

    // A document authorised later prints by itself; the print dialog closing gives the keys
    // back to the window the owner was in, not to the counter behind it.
    void focusStaysInTheOpenWindowAfterAnAutomaticPrint()
    {
        programfixture::Program p(QStringLiteral("CAJA1"));
        p.usuario = Usuario{1, "ADM", "ADMINISTRADOR"};
        counterfixture::addArticles(p.dm.DB);
        fiscaltest::setShop(p.dm.DB);
        turnOn(p.ini);
        startInvoicing(p, *m_standIn);
        // The print dialog, as the standard one comes up over whatever window is in front.
        int dialogs = 0;
        const reports::PrintHooks queue = printfixture::queueHooks();
        p.printHooks.printDialog = [&](QPrinter &printer, QWidget *parent) {
            ++dialogs;
            QDialog dialog(parent);
            dialog.setWindowTitle("Imprimir");
            QTimer::singleShot(200, &dialog, &QDialog::accept);
            dialog.exec();
            return queue.printDialog(printer, parent);
        };
        m_standIn->setMode(QStringLiteral("down"));
        const int idf = ringUp(p);
        QVERIFY(idf > 0);
        QTRY_VERIFY_WITH_TIMEOUT(p.LPendientesCae->isVisible(), 15000);

        activate(*p.FMain);
        QTest::keyClick(codigo(*p.FMain), Qt::Key_F7);
        QTest::mouseClick(windowdriver::child<QPushButton>(p.Fconfig, "Btn_pendientes"),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(p.Fpendientes));
        m_standIn->setMode(QStringLiteral("approve"));
        windowdriver::child<QPushButton>(p.Fpendientes, "Btn_todos")->click();
        QTRY_COMPARE_WITH_TIMEOUT(estado(p, idf), QString("A"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(dialogs, 1, 10000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(QApplication::activeWindow(), p.Fpendientes);
        // Its keys work at once: Escape closes the list, and the menu is in front again.
        QTest::keyClick(p.Fpendientes, Qt::Key_Escape);
        QVERIFY(!p.Fpendientes->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), p.Fconfig);
        QTest::keyClick(p.Fconfig, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!p.Fconfig->isVisible());
    }

    // The shop's CUIT asked for before the key is made: plain words, sentences apart.
    void keyAsksForTheShopsCuit_data()
    {
        QTest::addColumn<QString>("cuit");
        QTest::addColumn<QString>("told");
        QTest::newRow("none") << ""
                              << "Falta el CUIT del comercio: cárguelo en \"Empresa\" antes de "
                                 "generar la clave.";
        QTest::newRow("wrong check digit")
            << "20123456785"
            << "El dígito verificador del CUIT no corresponde: revise el número. Corríjalo en "
               "\"Empresa\" antes de generar la clave.";
    }
    void keyAsksForTheShopsCuit()
    {
        QFETCH(QString, cuit);
        QFETCH(QString, told);
        programfixture::Program p;
        testdb::run(p.dm.DB, "UPDATE EMPRESA SET CUIT = :c",
                    {{":c", cuit.isEmpty() ? QVariant() : QVariant(cuit)}});
        QCOMPARE(p.fiscal.generarClave(TestDatabase::scratchFolder() + "/pedido.csr"), told);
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

    // An address written by hand into the settings file is checked as the window checks it: a
    // plain http one never starts the queue, so the ticket never goes out in clear text.
    void handWrittenHttpAddressStartsNothing()
    {
        programfixture::Program p(QStringLiteral("CAJA1"));
        fiscaltest::setShop(p.dm.DB);
        turnOn(p.ini);
        p.ini.setValue(FiscalSettings::kSection, QStringLiteral("UrlWsfe"),
                       QString(m_standIn->wsfeUrl())
                           .replace(QStringLiteral("https:"), QStringLiteral("http:")));
        p.fiscal.extraAuthorities = m_standIn->authority();
        const QString problem = p.fiscal.apply();
        QVERIFY2(problem.contains(QStringLiteral("https")), qPrintable(problem));
        QVERIFY(!p.fiscal.activa());
    }
};

QTEST_MAIN(TestFiscalCounter)
#include "test_fiscal_counter.moc"
