#include "Programa.h"

#include "HelpWindow.h"
#include "Styles.h"
#include "TFMain.h"
#include "TFentrar.h"
#include "TForm1.h"
#include "TFnueva.h"
#include "TcobrarDlg.h"

#include <QApplication>
#include <QLCDNumber>

Programa::Programa(IniFile &ini)
    : ini(ini)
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
    cobrarDlg = new TcobrarDlg(dm.DB, sale, usuario, FMain);
    Fnueva = new TFnueva(dm.DB, sale, FMain);
    help = new HelpWindow(FMain);
    wire();
}

void Programa::showDialog(QWidget *dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void Programa::wire()
{
    connect(FMain, &TFMain::styleRequested, this, [](Estilo e) { applyStyle(e); });
    connect(FMain, &TFMain::helpRequested, help, &HelpWindow::showTopic);
    connect(FMain, &TFMain::nuevaRequested, this, [this] { showDialog(Fnueva); });
    connect(Fnueva, &TFnueva::documentChosen, FMain, &TFMain::setEstado);
    connect(FMain, &TFMain::cobrarRequested, this, [this] { showDialog(cobrarDlg); });
    connect(cobrarDlg, &TcobrarDlg::cambioChanged, FMain, &TFMain::setCambio);
    connect(cobrarDlg, &TcobrarDlg::helpRequested, help, [this] { help->showTopic(0); });
    connect(cobrarDlg, &TcobrarDlg::documentStored, this, [this](const StoredDocument &doc, const QString &letra) {
        m_ultimoIdf = doc.idf;
        m_ultimaLetra = letra;
        FMain->setCambio(QStringLiteral("0"));
        FMain->LEDTOTAL->display(QStringLiteral("0"));
    });
}

bool Programa::start()
{
    TForm1 splash;
    splash.hold(ini.value(QStringLiteral("Inicio"), QStringLiteral("EsperaSplash"), QStringLiteral("5")).toInt()
                * 1000);
    splash.close();

    TFentrar login(dm.DB, ini.value(QStringLiteral("Login"), QStringLiteral("Usuario"), QStringLiteral("ADM")),
                   ini.value(QStringLiteral("Login"), QStringLiteral("Clave"), QStringLiteral("958")));
    connect(&login, &TFentrar::helpRequested, help, &HelpWindow::showTopic);
    if (login.exec() != QDialog::Accepted || !login.usuario())
        return false;
    usuario = *login.usuario();
    FMain->show();
    FMain->loadLogo();
    FMain->activateWindow();
    return true;
}
