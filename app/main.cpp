#include "AppPaths.h"
#include "DbError.h"
#include "ImportCommand.h"
#include "IniFile.h"
#include "Messages.h"
#include "ProgramLog.h"
#include "Programa.h"
#include "QuitOnSignal.h"
#include "ShopLocale.h"
#include "Styles.h"
#include "TFMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTextStream>
#include <QTranslator>

#include <unistd.h>

namespace {

// Names the data folder, where the log goes, and writes numbers and dates as the shop does.
void setUp()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velmira"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvo"));
    shoplocale::use();
    programlog::install();
}

// The embedded engine keeps its lock files in a folder every user of the database must be able
// to write; root's default under /tmp is not writable for others.
void setFirebirdLock()
{
    if (::geteuid() != 0 && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lockDir = AppPaths::filePath(QStringLiteral("firebird-lock"));
        QDir().mkpath(lockDir);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
    }
}

// The settings name the database: a file not read whole could send a register of a server to a
// new local database, so the program does not start on one. Empty when it was read.
QString loadSettings(IniFile &ini)
{
    QString error;
    if (ini.load(&error))
        return {};
    return QStringLiteral("No se pudo leer el archivo de configuración %1: %2.\n\nEl programa no "
                          "se abre sin toda su configuración.")
        .arg(ini.path(), error);
}

// "tarvo importar ARCHIVO AJUSTES.ini": no windows, so it runs where there is no display.
int importar(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setUp();
    setFirebirdLock();
    QTextStream out(stdout);
    QTextStream err(stderr);
    IniFile ini(AppPaths::settingsFile());
    if (const QString refusal = loadSettings(ini); !refusal.isEmpty()) {
        err << refusal << Qt::endl;
        return 1;
    }
    Tdm dm;
    try {
        dm.open(DatabaseSettings::fromIni(ini));
    } catch (const DbError &e) {
        err << e.fullText() << Qt::endl;
        return 1;
    }
    return importarDesdeLinea(dm.DB, app.arguments().at(2), app.arguments().at(3), out, err);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "importar") == 0)
        return importar(argc, argv);
    blockTerminationSignals();
    QApplication app(argc, argv);
    quitOnTerminationSignals();
    setUp();
    // No display name: Qt would append it to every window's caption. Message boxes carry the
    // application's title instead (appTitle()).
    // Qt's own dialogs (printing, page setup, standard buttons) speak Spanish like the rest.
    QTranslator qtSpanish;
    if (qtSpanish.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtSpanish);
    applyStyle(Options::EstiloRubi);

    setFirebirdLock();

    IniFile ini(AppPaths::settingsFile());
    if (const QString refusal = loadSettings(ini); !refusal.isEmpty()) {
        QMessageBox::critical(nullptr, appTitle(), refusal);
        return 1;
    }

    Programa programa(ini);
    try {
        programa.create();
    } catch (const DbError &e) {
        QMessageBox::critical(nullptr, appTitle(), e.fullText());
        return 1;
    }
    if (!programa.start())
        return programa.salioEnIngreso() ? 0 : 2;
    QObject::connect(programa.FMain, &TFMain::closed, &app, &QApplication::quit);
    return app.exec();
}
