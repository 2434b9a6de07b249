/*
 * Builds and runs the whole program. create opens the database through OfflineLink, starts the
 * local copy's refresh, builds the main window and every dialog as its children, and wires their
 * signals before it reads the options and opens the sale journal. start, which needs all of that,
 * runs the splash, the login, the register's series and the fiscal settings before showing the
 * main window. Windows open through showDialog, so OfflineLink can refuse them while the server is
 * away. Authorised documents wait in m_porImprimir until no sale is open and the payment dialog is
 * shut.
 */
#include "Programa.h"

#include "AccountReports.h"
#include "AppPaths.h"
#include "BalancesPreview.h"
#include "ClosingTicket.h"
#include "DbError.h"
#include "DocumentPrinter.h"
#include "FiscalSettings.h"
#include "FocusReturn.h"
#include "HelpWindow.h"
#include "Messages.h"
#include "OpenSaleRecovery.h"
#include "QuitOnSignal.h"
#include "StockRecountOffer.h"
#include "Styles.h"
#include "TAboutBox.h"
#include "TFART.h"
#include "TFConfig_gral.h"
#include "TFMain.h"
#include "TFManual.h"
#include "TF_rubros.h"
#include "TFagregarART.h"
#include "TFcierre.h"
#include "TFclave.h"
#include "TFclientes.h"
#include "TFconfig.h"
#include "TFconsulta.h"
#include "TFcopias.h"
#include "TFdevolver.h"
#include "TFempre.h"
#include "TFentrar.h"
#include "TFfactura.h"
#include "TFmedios.h"
#include "TFnueva.h"
#include "TForm1.h"
#include "TFpagoCliente.h"
#include "TFpendientes.h"
#include "TFuser.h"
#include "TFventas.h"
#include "TcobrarDlg.h"
#include "TicketDesigner.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>
#include <functional>

Programa::Programa(IniFile &ini)
    : ini(ini)
    , options(ini)
{
}

// Deleting the main window also deletes the dialogs and the help window created with it as parent.
Programa::~Programa()
{
    delete FMain;
}

void Programa::create()
{
    // Opened first: a DbError from it leaves create before any window exists.
    offline.abrir();
    // Does nothing for an embedded database, or when a refresh is already running.
    localCopy.start(DatabaseSettings::fromIni(ini));
    FMain = new TFMain(counter);
    Fdevolver = new TFdevolver(counter, *FMain, FMain);
    cobrarDlg = new TcobrarDlg(sale, dm.DB, FMain);
    Fcierre = new TFcierre(dm.DB, options, usuario, FMain);
    Fconsulta = new TFconsulta(counter, *FMain, FMain);
    Fconfig = new TFconfig(FMain);
    AboutBox = new TAboutBox(FMain);
    Fclientes = new TFclientes(dm.DB, options, usuario, FMain);
    FpagoCliente = new TFpagoCliente(dm.DB, options, usuario, FMain);
    Fmedios = new TFmedios(dm.DB, FMain);
    Fuser = new TFuser(dm.DB, usuario, FMain);
    Fnueva = new TFnueva(dm.DB, sale, FMain);
    FConfig_gral = new TFConfig_gral(options, FMain);
    Fempre = new TFempre(dm.DB, FMain);
    Ffactura = new TFfactura(ini, FMain);
    Fpendientes = new TFpendientes(dm.DB, FMain);
    FART = new TFART(dm.DB, FMain);
    FagregarART = new TFagregarART(dm.DB, FMain);
    F_rubros = new TF_rubros(dm.DB, FMain);
    FManual = new TFManual(counter, *FMain, FMain);
    Fventas = new reports::TFventas(dm.DB, FMain);
    help = new HelpWindow(FMain);
    Fcopias = new TFcopias(copias, ini, FMain);
    wire();
    // Reading runs the style and view handlers, so it comes after the wiring.
    options.read();
    FMain->setVistaPorDefecto(Options::Vista(options.vista()));
    // Named after the register as the program starts; a new name takes effect at the next start.
    journal.emplace(SaleJournal::pathFor(QFileInfo(ini.path()).absolutePath(), options.caja()));
    // journal is a member emplaced once here, so the pointer given to the sale stays valid while
    // Programa lives.
    sale.setJournal(&*journal);
}

// Callbacks for the checkout, in the order CheckoutCalls declares them. The first tells the
// payment dialog and OfflineLink that a sale was stored. The print callback either prints at once
// or leaves the document to the fiscal queue. The last asks OfflineLink to move to the local copy.
CheckoutCalls Programa::checkoutCalls()
{
    return {[this] {
                cobrarDlg->ventaGuardada();
                offline.ventaGuardada();
            },
            // A method that opens the drawer (cash) was paid with; a card alone leaves it shut.
            [this] {
                if (options.impresoraTickets().abreCajon())
                    openDrawer();
            },
            [this](int idf, const QString &letra) { print(idf, letra); },
            // Stored without the server, the document reaches the queue once it is sent.
            [this](int idf, const QString &letra, bool imprimir) {
                if (!offline.sinServidor())
                    fiscal.guardado(idf, letra, imprimir);
            },
            [this] { return offline.otraBase(); }};
}

// Every window opened from a menu or a key goes through here, so OfflineLink's rules apply to it;
// a window that is already open is brought to the front.
void Programa::showDialog(QWidget *dialog)
{
    if (offline.refuses(dialog, FMain))
        return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void Programa::wire()
{
    // The windows of the configuration menu give the focus back to the menu when they close
    // (to the counter when the menu was closed first).
    const QList<QWidget *> fromMenu{FConfig_gral, Fuser,   Fempre,   Fclientes,   FART,
                                    Fcopias,      Fcierre, Ffactura, Fpendientes, Fmedios};
    for (QWidget *w : fromMenu)
        returnFocusOnHide(w, {Fconfig, FMain});
    connect(FMain, &TFMain::styleRequested, this, [](Options::Estilo e) { applyStyle(e); });
    // The context number reaches showTopic unchanged: 0, or a number with no page among the help
    // resources, opens the index.
    connect(FMain, &TFMain::helpRequested, help, &HelpWindow::showTopic);
    connect(FMain, &TFMain::nuevaRequested, this, [this] { showDialog(Fnueva); });
    connect(Fnueva, &TFnueva::documentoElegido, this,
            [this](const QString &letra, const Cliente &c) {
                sale.setDocument(letra, c.id, c.apellidos);
            });
    // Electronic invoicing as this register's settings say at each sale.
    Fnueva->setElectronica([this] { return FiscalSettings::read(ini).activa; });
    connect(Fnueva, &TFnueva::facturaAsociadaElegida, &sale, &OpenSale::setFacturaAsociada);
    // Returned lines are added at the end of the sale one by one. The first line refused stops the
    // rest, and the lines added before it stay.
    connect(Fnueva, &TFnueva::lineasDevueltas, this, [this](const QList<SaleLine> &lineas) {
        QString error;
        for (const SaleLine &l : lineas) {
            if (!sale.addLine(l, sale.rowCount(), &error)) {
                QMessageBox::warning(FMain, appTitle(), error);
                return;
            }
        }
    });
    checkout.setFiscal([this] { return FiscalSettings::read(ini); });
    // The scan that finds the server gone is answered by the local copy at once.
    counter.setOtraBase([this] { return offline.otraBase(); });
    connect(FMain, &TFMain::cobrarRequested, this, [this] { showDialog(cobrarDlg); });
    cobrarCon(*cobrarDlg, checkout);
    connect(cobrarDlg, &TcobrarDlg::cambioChanged, FMain, &TFMain::mostrarCambio);
    // The payment dialog's help always opens the table of contents.
    connect(cobrarDlg, &TcobrarDlg::helpRequested, help, [this] { help->showTopic(0); });
    connect(FMain, &TFMain::consultaRequested, this, [this] { showDialog(Fconsulta); });
    connect(FMain, &TFMain::devolucionRequested, this, [this] { showDialog(Fdevolver); });
    connect(FMain, &TFMain::manualRequested, this, [this] { showDialog(FManual); });
    connect(FMain, &TFMain::cierreRequested, this, [this] { showDialog(Fventas); });
    // The user's rights are checked before OfflineLink: TFconfig::puedeAbrir fills in the reason
    // shown when it refuses.
    connect(FMain, &TFMain::configRequested, this, [this] {
        QString motivo;
        if (!TFconfig::puedeAbrir(&usuario, &motivo)) {
            QMessageBox::information(FMain, appTitle(), motivo);
            return;
        }
        showDialog(Fconfig);
    });
    connect(Fconfig, &TFconfig::generalesRequested, this, [this] { showDialog(FConfig_gral); });
    connect(Fconfig, &TFconfig::usuariosRequested, this, [this] { showDialog(Fuser); });
    connect(Fconfig, &TFconfig::empresaRequested, this, [this] { showDialog(Fempre); });
    connect(Fconfig, &TFconfig::facturaRequested, this, [this] { showDialog(Ffactura); });
    connect(Fconfig, &TFconfig::pendientesRequested, this, [this] { showDialog(Fpendientes); });
    connect(Fconfig, &TFconfig::clientesRequested, this, [this] { showDialog(Fclientes); });
    connect(Fconfig, &TFconfig::mediosRequested, this, [this] { showDialog(Fmedios); });
    connect(Fconfig, &TFconfig::preciosRequested, this, [this] { showDialog(FART); });
    // Backup and restore are actions of Fcopias, not a window being shown, so they call refuses
    // themselves. Fcopias is in the needServer set below, so both are refused while the server is
    // away.
    connect(Fconfig, &TFconfig::copiaRequested, Fcopias, [this] {
        if (!offline.refuses(Fcopias, Fconfig))
            Fcopias->copiar();
    });
    connect(Fconfig, &TFconfig::restaurarRequested, Fcopias, [this] {
        if (!offline.refuses(Fcopias, Fconfig))
            Fcopias->restaurar();
    });
    // Fcierre is kept out of this set: as the closing window, its refusal names the sales still to
    // send.
    offline.needServer({Fuser, Fempre, Fpendientes, Fclientes, Fmedios, FART, FagregarART, F_rubros,
                        Fcopias, Fventas, FpagoCliente});
    offline.setClosing(Fcierre);
    connect(&offline, &OfflineLink::estado, FMain,
            [this](const QString &line) { FMain->statusBar()->showMessage(line); });
    // A non-empty text from this callback is the reason Fcopias is given for not changing
    // database; the text is empty while no sale is open.
    Fcopias->motivoParaNoCambiar = [this] {
        return sale.isEmpty()
                   ? QString()
                   : QStringLiteral("Hay una venta abierta: cóbrela o anúlela antes de cambiar de "
                                    "base de datos.");
    };
    // After a change of database, the checkout forgets its last document and the article list
    // reads the new database.
    connect(Fcopias, &TFcopias::baseCambiada, this, [this] {
        checkout.olvidarUltimo();
        FART->records().refresh();
    });
    // One line while the database cannot be reached; the next action tries to open it again.
    connect(&dm, &Tdm::connectionLost, FMain,
            [this](const QString &line) { FMain->statusBar()->showMessage(line); });
    connect(&dm, &Tdm::connectionRestored, FMain, [this] { FMain->statusBar()->clearMessage(); });
    connect(Fconfig, &TFconfig::cierreRequested, this, [this] { showDialog(Fcierre); });
    connect(Fcierre, &TFcierre::cierreGuardado, this, &Programa::printClosing);
    connect(Fclientes, &TFclientes::reciboGuardado, this, &Programa::printReceipt);
    // F8: a customer's payment on account, taken at the counter.
    connect(FMain, &TFMain::pagoRequested, this, [this] { showDialog(FpagoCliente); });
    connect(FpagoCliente, &TFpagoCliente::reciboGuardado, this, &Programa::printReceipt);
    connect(FpagoCliente, &TFpagoCliente::saldosRequested, this,
            [this] { reports::showBalances(dm.DB, FpagoCliente); });
    connect(Fclientes, &TFclientes::saldosRequested, this,
            [this] { reports::showBalances(dm.DB, Fclientes); });
    // A code the articles window does not find opens the window that adds it, and the article
    // added is then shown in FART.
    connect(FART, &TFART::codigoNoEncontrado, this, [this] { showDialog(FagregarART); });
    connect(FART, &TFART::rubrosRequested, this, [this] { showDialog(F_rubros); });
    connect(FART, &TFART::consultaRequested, this, [this] { showDialog(Fconsulta); });
    connect(FagregarART, &TFagregarART::articuloAgregado, FART, &TFART::mostrarArticulo);
    // The article windows list the category names again after one is stored or deleted.
    connect(&F_rubros->records(), &RecordModel::rowWritten, FART,
            [this] { FART->records().refresh(); });
    connect(FMain, &TFMain::aboutRequested, this, [this] { showDialog(AboutBox); });

    connect(&options, &Options::styleChosen, this,
            [](int index) { applyStyle(Options::Estilo(index)); });
    connect(&options, &Options::viewChosen, FMain,
            [this](int index) { FMain->mostrarVista(Options::Vista(index)); });
    connect(&options, &Options::changed, FMain,
            [this] { FMain->setVistaPorDefecto(Options::Vista(options.vista())); });

    connect(Fconfig, &TFconfig::ticketRequested, this,
            [this] { reports::showTicketDesigner(Fconfig); });
    connect(FMain, &TFMain::reprintRequested, this, [this] {
        // reimprimir returns false when no document has been stored yet in this session, as the
        // message says.
        if (!checkout.reimprimir())
            QMessageBox::information(
                FMain, appTitle(),
                QStringLiteral("Todavía no se guardó ningún comprobante en esta sesión."));
    });
    // Opening the drawer by hand is for administrators only; for anyone else the request does
    // nothing.
    connect(FMain, &TFMain::drawerRequested, this, [this] {
        if (usuario.esAdministrador())
            openDrawer();
    });
    wireFiscal();
}

void Programa::wireFiscal()
{
    // A permanent status-bar label for the line pendientesCambiados sends: an empty line hides it,
    // any other line shows it, and an open Fpendientes is refreshed at the same time.
    LPendientesCae = new QLabel(FMain->statusBar());
    LPendientesCae->setObjectName(QStringLiteral("LPendientesCae"));
    LPendientesCae->setContentsMargins(12, 0, 4, 0);
    LPendientesCae->hide();
    FMain->statusBar()->addPermanentWidget(LPendientesCae);
    connect(&fiscal, &FiscalLink::pendientesCambiados, this, [this](const QString &line) {
        LPendientesCae->setText(line);
        LPendientesCae->setVisible(!line.isEmpty());
        if (Fpendientes->isVisible())
            Fpendientes->actualizar();
    });
    connect(&fiscal, &FiscalLink::estado, FMain,
            [this](const QString &line) { FMain->statusBar()->showMessage(line); });
    // A line longer than the window is cut at its edge: the whole of it on the pointer.
    connect(FMain->statusBar(), &QStatusBar::messageChanged, FMain->statusBar(),
            &QWidget::setToolTip);
    connect(&fiscal, &FiscalLink::imprimir, this, &Programa::printAuthorised);
    // When a sale empties while documents are waiting, printing is posted with a zero timer, so it
    // runs after the change that emptied the sale has finished.
    connect(&sale, &OpenSale::totalChanged, this, [this] {
        if (!m_porImprimir.isEmpty() && sale.isEmpty())
            QTimer::singleShot(0, this, &Programa::printWaiting);
    });
    // Saving the window turns the queue on or off, or points it elsewhere, at once.
    connect(Ffactura, &TFfactura::guardada, this, [this] {
        // A non-empty problem from applying the settings is shown in the invoice window.
        const QString problema = fiscal.apply();
        if (!problema.isEmpty())
            Ffactura->mostrarResultado(problema);
    });
    connect(Ffactura, &TFfactura::generarClavePedida, this, [this](const QString &csrPath) {
        // generarClave runs here, on the interface thread, under a wait cursor that is restored
        // before the result is shown.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QString result = fiscal.generarClave(csrPath);
        QApplication::restoreOverrideCursor();
        Ffactura->mostrarResultado(result);
    });
    connect(Ffactura, &TFfactura::certificadoElegido, this, [this](const QString &path) {
        Ffactura->mostrarResultado(fiscal.importarCertificado(path));
        Ffactura->mostrarCertificado();
    });
    // The test's outcome comes back to the invoice window through pruebaTerminada.
    connect(Ffactura, &TFfactura::pruebaPedida, &fiscal, &FiscalLink::probar);
    connect(&fiscal, &FiscalLink::pruebaTerminada, Ffactura, &TFfactura::mostrarResultado);
    // Where a refused document is mended, opened from the list; the list stays open behind.
    connect(Fpendientes, &TFpendientes::clienteRequested, this, [this](int idCliente) {
        showDialog(Fclientes);
        Fclientes->mostrarCliente(idCliente);
    });
    connect(Fpendientes, &TFpendientes::empresaRequested, this, [this] { showDialog(Fempre); });
    connect(Fpendientes, &TFpendientes::facturaRequested, this, [this] { showDialog(Ffactura); });
    connect(Fpendientes, &TFpendientes::reenvioPedido, this, [this](const QList<int> &idfs) {
        // A false return is taken to mean electronic invoicing is off, and the cashier is told so
        // over the list.
        if (!fiscal.reenviar(idfs))
            QMessageBox::information(
                Fpendientes, appTitle(),
                QStringLiteral("La factura electrónica está desactivada: actívela en "
                               "\"Factura electrónica\" para enviar los comprobantes."));
    });
}

// Each authorised document is queued. It prints at once only when no sale is being rung up and the
// payment dialog is shut; otherwise the totalChanged handler prints the queue once the sale
// empties.
void Programa::printAuthorised(int idf, const QString &letra)
{
    m_porImprimir.append({idf, letra});
    if (sale.isEmpty() && !cobrarDlg->isVisible())
        printWaiting();
}

void Programa::printWaiting()
{
    // Checked again because the zero timer may fire after a new sale has begun.
    if (!sale.isEmpty() || cobrarDlg->isVisible())
        return;
    // std::exchange empties the queue before the first print, so the loop walks its own list and
    // anything queued meanwhile waits for the next call.
    const auto docs = std::exchange(m_porImprimir, {});
    for (const auto &[idf, letra] : docs)
        print(idf, letra);
}

void Programa::openDrawer()
{
    // An empty text means the drawer opened; any other text is the error, which is shown.
    const QString error = reports::AbrirCajon(options.impresoraTickets());
    if (!error.isEmpty())
        QMessageBox::warning(FMain, appTitle(), error);
}

void Programa::print(int idf, const QString &letra)
{
    // The sale is stored before this: a printing problem is only reported, and the document can
    // be printed again from the counter's menu. A document still without its CAE waits for it.
    if (fiscal.retenerImpresion(idf, letra))
        return;
    const reports::PrintResult r = reports::ImprimirDocumento(dm.DB, letra, idf, FMain, printHooks,
                                                              options.impresoraTickets());
    if (r.outcome == reports::PrintOutcome::Failed)
        QMessageBox::warning(FMain, appTitle(), r.error);
}

namespace {

// Prints what is stored already: a failure, reading it or printing it, is only told, with what
// stays stored (unreadable says both for a failed read).
void printStored(QWidget *parent, const QString &unreadable,
                 const std::function<reports::PrintResult()> &print)
{
    reports::PrintResult r;
    try {
        r = print();
    } catch (const DbError &e) {
        // A DbError becomes a Failed result whose text is the unreadable message, a blank line and
        // the error's full text.
        r = {reports::PrintOutcome::Failed, unreadable + QStringLiteral("\n\n") + e.fullText()};
    }
    if (r.outcome == reports::PrintOutcome::Failed)
        QMessageBox::warning(parent, appTitle(), r.error);
}

} // namespace

void Programa::printClosing(const CierreCaja &c)
{
    // The closing's ticket data is read from the database inside the call, so a read error is
    // reported while the closing stays stored.
    printStored(
        FMain,
        QStringLiteral("No se pudieron leer los datos del comercio para imprimir el cierre. "
                       "El cierre quedó guardado."),
        [&] {
            return reports::ImprimirCierre(cierre::datosTicket(dm.DB, c), FMain, {},
                                           options.impresoraTickets());
        });
}

void Programa::printReceipt(int idRecibo)
{
    // The same for a receipt, read by its number and reported over the customers window.
    printStored(
        Fclientes,
        QStringLiteral("No se pudo leer el recibo para imprimirlo. El pago quedó registrado."),
        [&] {
            return reports::ImprimirRecibo(reports::loadReceipt(dm.DB, idRecibo), Fclientes, {},
                                           options.impresoraTickets());
        });
}

// Returns false when the program should end without its main window: a termination request during
// the splash, a cancelled login or password change, or a refused register series. Returns true
// once the main window is up.
bool Programa::start()
{
    TForm1 splash;
    // The ini value is multiplied by 1000: a setting of 3 gives 3000.
    splash.hold(ini.intValue(TForm1::kEspera) * 1000);
    splash.close();
    if (terminationRequested())
        return false;

    TFentrar login(dm.DB, ini.value(login::kUsuarioPropuesto), ini.value(login::kClavePropuesta));
    connect(&login, &TFentrar::helpRequested, help, &HelpWindow::showTopic);
    // Checking an installation: everything started once the login dialog is up.
    if (qEnvironmentVariableIsSet("TARVO_SALIR_EN_INGRESO")) {
        // The zero timer runs inside login.exec's event loop, once the dialog is up. The title
        // goes to stdout, m_salioEnIngreso records it, and the rejection makes start return false.
        QTimer::singleShot(0, &login, [&login, this] {
            if (login.isVisible()) {
                std::fprintf(stdout, "%s\n", qPrintable(login.windowTitle()));
                std::fflush(stdout);
                m_salioEnIngreso = true;
            }
            login.reject();
        });
    }
    if (login.exec() != QDialog::Accepted || !login.usuario())
        return false;
    usuario = *login.usuario();
    // A first password must be changed before going on; cancelling the change ends the start.
    if (login.claveInicial()) {
        TFclave cambio(dm.DB, usuario.id, usuario.nombre);
        if (cambio.exec() != QDialog::Accepted)
            return false;
    }
    FMain->setAdministrador(usuario.esAdministrador());
    // A non-empty reason means this register may not sell. It is shown with no parent, since the
    // main window is not shown yet, and the start ends.
    if (const QString serie = offline.apply(options.caja()); !serie.isEmpty()) {
        QMessageBox::critical(nullptr, appTitle(), serie);
        return false;
    }
    // Fiscal problems and the certificate warning go only to the status line; the problem takes
    // the place of the warning when both are present.
    const QString problema = fiscal.apply();
    const QString vence = fiscal.certificateWarning();
    if (!problema.isEmpty() || !vence.isEmpty())
        FMain->statusBar()->showMessage(problema.isEmpty() ? vence : problema);
    FMain->show();
    FMain->loadLogo();
    FMain->activateWindow();
    // Only an administrator can renew the certificate: told to them at once, while there is time.
    if (usuario.esAdministrador() && !vence.isEmpty())
        QMessageBox::warning(FMain, appTitle(), vence);
    // The open sale is offered once the main window is up, and before the stock correction that
    // only administrators are offered.
    ventaSinTerminar::ofrecer(FMain, *journal, sale, checkout);
    if (usuario.esAdministrador())
        ofrecerCorreccionDeStock(dm.DB, FMain);
    return true;
}
