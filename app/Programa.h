#pragma once

#include "IniFile.h"
#include "Login.h"
#include "OpenSale.h"
#include "SaleCounter.h"
#include "Tdm.h"

#include <QObject>

class HelpWindow;
class TFMain;
class TFnueva;
class TcobrarDlg;

// The program's windows and data, each created once at start-up and kept until the end.
// The windows are wired to each other here.
class Programa : public QObject
{
    Q_OBJECT

public:
    explicit Programa(IniFile &ini);
    ~Programa() override;

    // Opens the database (throws DbError) and creates every window.
    void create();
    // Splash, login, main window. Returns false when nobody logged in.
    bool start();

    IniFile &ini;
    Tdm dm;
    OpenSale sale;
    SaleCounter counter{dm, sale};
    Usuario usuario;
    TFMain *FMain = nullptr;
    TcobrarDlg *cobrarDlg = nullptr;
    TFnueva *Fnueva = nullptr;
    HelpWindow *help = nullptr;

private:
    void showDialog(QWidget *dialog);
    void wire();
    // Last stored document, for printing it again.
    int m_ultimoIdf = 0;
    QString m_ultimaLetra;
};
