#include "Programa.h"

#include "AppPaths.h"
#include "DocumentPrinter.h"
#include "HelpWindow.h"
#include "Messages.h"
#include "QuitOnSignal.h"
#include "Styles.h"
#include "TAboutBox.h"
#include "TFART.h"
#include "TF_rubros.h"
#include "TFagregarART.h"
#include "TFConfig_gral.h"
#include "TFMain.h"
#include "TFManual.h"
#include "TFclave.h"
#include "TFclientes.h"
#include "TFconfig.h"
#include "TFconsulta.h"
#include "TFempre.h"
#include "TicketDesigner.h"
#include "TFdevolver.h"
#include "TFentrar.h"
#include "TForm1.h"
#include "TFnueva.h"
#include "TFuser.h"
#include "TFventas.h"
#include "TcobrarDlg.h"

#include <QApplication>
#include <QDialog>
#include <QLCDNumber>
#include <QMessageBox>

Programa::Programa(IniFile &ini)
    : ini(ini)
    , options(ini)
{
}

Programa::~Programa()
{
    delete FMain;
}

void Programa::create()
{
    dm.open(DatabaseSettings::fromIni(ini));
    FMain = new TFMain(counter);
    Fdevolver = new TFdevolver(counter, *FMain, options, FMain);
    cobrarDlg = new TcobrarDlg(dm.DB, sale, usuario, FMain);
    Fconsulta = new TFconsulta(counter, *FMain, FMain);
    Fconfig = new TFconfig(FMain);
    AboutBox = new TAboutBox(FMain);
    Fclientes = new TFclientes(dm.DB, FMain);
    Fuser = new TFuser(dm.DB, usuario, FMain);
    Fnueva = new TFnueva(dm.DB, sale, FMain);
    FConfig_gral = new TFConfig_gral(options, FMain);
    Fempre = new TFempre(dm.DB, FMain);
    FART = new TFART(dm.DB, FMain);
    FagregarART = new TFagregarART(dm.DB, FMain);
    F_rubros = new TF_rubros(dm.DB, FMain);
    FManual = new TFManual(counter, *FMain, FMain);
    Fventas = new reports::TFventas(dm.DB, FMain);
    help = new HelpWindow(FMain);
    wire();
    // Reading runs the style and view handlers, so it comes after the wiring.
    options.read();
    FMain->vistaPorDefecto = options.vista();
}

void Programa::showDialog(QWidget *dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void Programa::wire()
{
    // Back at the counter when a dialog closes, so its activation check and keys apply at once.
    for (QDialog *d : FMain->findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        connect(d, &QDialog::finished, FMain, [this] { FMain->activateWindow(); });
    connect(FMain, &TFMain::styleRequested, this, [](Options::Estilo e) { applyStyle(e); });
    connect(FMain, &TFMain::helpRequested, help, &HelpWindow::showTopic);
    connect(FMain, &TFMain::nuevaRequested, this, [this] { showDialog(Fnueva); });
    connect(Fnueva, &TFnueva::documentChosen, FMain, &TFMain::setEstado);
    connect(FMain, &TFMain::cobrarRequested, this, [this] { showDialog(cobrarDlg); });
    connect(cobrarDlg, &TcobrarDlg::cambioChanged, FMain, &TFMain::setCambio);
    connect(cobrarDlg, &TcobrarDlg::helpRequested, help, [this] { help->showTopic(0); });
    connect(FMain, &TFMain::consultaRequested, this, [this] { showDialog(Fconsulta); });
    connect(FMain, &TFMain::devolucionRequested, this, [this] { showDialog(Fdevolver); });
    connect(FMain, &TFMain::manualRequested, this, [this] { showDialog(FManual); });
    connect(FMain, &TFMain::cierreRequested, this, [this] { showDialog(Fventas); });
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
    connect(Fconfig, &TFconfig::clientesRequested, this, [this] { showDialog(Fclientes); });
    connect(Fconfig, &TFconfig::preciosRequested, this, [this] { showDialog(FART); });
    connect(FART, &TFART::codigoNoEncontrado, this, [this] { showDialog(FagregarART); });
    connect(FART, &TFART::rubrosRequested, this, [this] { showDialog(F_rubros); });
    connect(FART, &TFART::consultaRequested, this, [this] { showDialog(Fconsulta); });
    connect(FagregarART, &TFagregarART::articuloAgregado, FART, &TFART::mostrarArticulo);
    connect(F_rubros, &TF_rubros::rubrosChanged, FART, [this] { FART->records().refresh(); });
    connect(FMain, &TFMain::aboutRequested, this, [this] { showDialog(AboutBox); });

    connect(&options, &Options::styleChosen, this, [](int index) { applyStyle(Options::Estilo(index)); });
    connect(&options, &Options::viewChosen, FMain, [this](int index) {
        if (index == Options::VistaFotos)
            FMain->BtnFotosClick();
        else if (index == Options::VistaTactil)
            FMain->btnTouch1Click();
        else if (index == Options::VistaLogo)
            FMain->showLogoView();
    });
    connect(&options, &Options::changed, FMain, [this] { FMain->vistaPorDefecto = options.vista(); });
    FMain->leerEtiqueta = [this](const QString &label) {
        return counter.LeerCodigoBalanza(label, options, FMain->filaActual());
    };

    connect(Fconfig, &TFconfig::ticketRequested, this, [this] { reports::showTicketDesigner(Fconfig); });
    cobrarDlg->imprimir = [this](const StoredDocument &doc, const QString &letra) { print(doc.idf, letra); };
    connect(FMain, &TFMain::reprintRequested, this, [this] {
        if (m_ultimoIdf == 0) {
            QMessageBox::information(FMain, appTitle(),
                                     QStringLiteral("Todavía no se guardó ningún comprobante en esta sesión."));
            return;
        }
        print(m_ultimoIdf, m_ultimaLetra);
    });

    connect(cobrarDlg, &TcobrarDlg::documentStored, this, [this](const StoredDocument &doc, const QString &letra) {
        m_ultimoIdf = doc.idf;
        m_ultimaLetra = letra;
        FMain->setCambio(QStringLiteral("0"));
        FMain->LEDTOTAL->display(QStringLiteral("0"));
    });
}

void Programa::print(int idf, const QString &letra)
{
    // The sale is stored before this: a printing problem is only reported, and the document can
    // be printed again from the counter's menu.
    const reports::PrintResult r = reports::ImprimirDocumento(dm.DB, letra, idf, FMain);
    if (r.outcome == reports::PrintOutcome::Failed)
        QMessageBox::warning(FMain, appTitle(), r.error);
}

bool Programa::start()
{
    TForm1 splash;
    splash.hold(ini.intValue(TForm1::kEspera) * 1000);
    splash.close();
    if (terminationRequested())
        return false;

    TFentrar login(dm.DB, ini.value(login::kUsuarioPropuesto), ini.value(login::kClavePropuesta));
    connect(&login, &TFentrar::helpRequested, help, &HelpWindow::showTopic);
    if (login.exec() != QDialog::Accepted || !login.usuario())
        return false;
    usuario = *login.usuario();
    if (login.claveInicial()) {
        TFclave cambio(dm.DB, usuario.id, usuario.nombre);
        if (cambio.exec() != QDialog::Accepted)
            return false;
    }
    FMain->show();
    FMain->loadLogo();
    FMain->activateWindow();
    return true;
}
