#pragma once

#include "Checkout.h"
#include "Copias.h"
#include "DocumentPrinter.h"
#include "FiscalLink.h"
#include "IniFile.h"
#include "LocalCopyLink.h"
#include "Login.h"
#include "OfflineLink.h"
#include "OpenSale.h"
#include "Options.h"
#include "SaleCounter.h"
#include "SaleJournal.h"
#include "Tdm.h"

#include <QObject>

#include <optional>

class HelpWindow;
class QLabel;
class TAboutBox;
class TFConfig_gral;
class TFMain;
class TFManual;
class TFconfig;
class TFcopias;
class TFclientes;
class TFpagoCliente;
class TFmedios;
class TFconsulta;
class TFART;
class TF_rubros;
class TFagregarART;
class TFempre;
class TFfactura;
class TFpendientes;
class TFdevolver;
class TFnueva;
class TFuser;
class TcobrarDlg;
class TFcierre;
struct CierreCaja;
namespace reports {
class TFventas;
}

// The program's windows and data, each created once at start-up and kept until the end.
// The windows are wired to each other here.
class Programa : public QObject
{
    Q_OBJECT

public:
    explicit Programa(IniFile &ini);
    ~Programa() override;

    // Opens the database (throws DbError), creates every window and loads the options.
    void create();
    // Splash, login, main window. Returns false when nobody logged in.
    bool start();
    // With TARVO_SALIR_EN_INGRESO set, start() writes the login dialog's title to the standard
    // output as soon as the dialog shows, closes it and returns false; this says it did.
    bool salioEnIngreso() const { return m_salioEnIngreso; }

    IniFile &ini;
    Tdm dm;
    OpenSale sale;
    // The open sale written through to the data folder (the settings file's folder), made with
    // the register's name once the settings are read.
    std::optional<SaleJournal> journal;
    Options options;
    SaleCounter counter{dm, sale, options};
    Usuario usuario;
    Copias copias{dm};
    Checkout checkout{dm.DB, sale, usuario, options, checkoutCalls()};
    // Electronic invoicing: its queue runs from start() on while the settings say on.
    FiscalLink fiscal{ini, dm.DB, [this] { return options.caja(); }};
    // The register's local copy of the server's data, kept while the database is on a server.
    LocalCopyLink localCopy;
    // A register on a server: sells from its local copy while the server is away.
    OfflineLink offline{ini, dm, checkout};
    // How stored documents reach the printer (the print dialog and preview by default).
    reports::PrintHooks printHooks;
    // The windows, created once in this order; all owned by the main window.
    TFMain *FMain = nullptr;
    TFdevolver *Fdevolver = nullptr;
    TcobrarDlg *cobrarDlg = nullptr;
    TFcierre *Fcierre = nullptr;
    TFconsulta *Fconsulta = nullptr;
    TFconfig *Fconfig = nullptr;
    TAboutBox *AboutBox = nullptr;
    TFclientes *Fclientes = nullptr;
    TFpagoCliente *FpagoCliente = nullptr;
    TFmedios *Fmedios = nullptr;
    TFuser *Fuser = nullptr;
    TFnueva *Fnueva = nullptr;
    TFConfig_gral *FConfig_gral = nullptr;
    TFempre *Fempre = nullptr;
    TFfactura *Ffactura = nullptr;
    TFpendientes *Fpendientes = nullptr;
    TFART *FART = nullptr;
    TFagregarART *FagregarART = nullptr;
    TF_rubros *F_rubros = nullptr;
    TFManual *FManual = nullptr;
    reports::TFventas *Fventas = nullptr;
    HelpWindow *help = nullptr;
    TFcopias *Fcopias = nullptr;
    // On the main window's status bar while documents wait for their CAE.
    QLabel *LPendientesCae = nullptr;

private:
    void showDialog(QWidget *dialog);
    // What the program does around each sale the checkout closes.
    CheckoutCalls checkoutCalls();
    void print(int idf, const QString &letra);
    void printClosing(const CierreCaja &cierre);
    // After a payment received was stored: its receipt, on the ticket printer.
    void printReceipt(int idRecibo);
    void openDrawer();
    void wire();
    void wireFiscal();
    // Authorised documents to print once the counter has no sale open, so that no print dialog
    // comes up in the middle of a scan.
    void printAuthorised(int idf, const QString &letra);
    void printWaiting();
    QList<QPair<int, QString>> m_porImprimir;
    bool m_salioEnIngreso = false;
};
