/*
 * Tests the ways an import is started: the settings file, the step-by-step ImportWizard, the
 * importarDesdeLinea function and the built program run as a separate process. Each case writes
 * its input into a scratch file and, where it stores anything, runs against a fresh TestDatabase.
 * It then compares the exact Spanish texts a person would see, in widgets, streams or process
 * output. The wizard cases move through the pages with next() in order and check each page's
 * widgets before going on. The process cases give the program its own data folder through
 * TARVO_HOME and read its exit code, stdout, stderr and log file.
 */
#include "AppPaths.h"
#include "ArticleImport.h"
#include "ImportCases.h"
#include "ImportCommand.h"
#include "ImportReader.h"
#include "ImportWizard.h"
#include "Tdm.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using fixtures::Rows;
using importcases::articles;
using importcases::kExpected;
using importcases::kLetters;
using importcases::scratch;
using importcases::settings;
using importcases::sheetRows;
using testdb::run;
using windowdriver::child;

// The ways a person starts an import: the wizard, its settings file and the command line.
class TestImportFront : public QObject
{
    Q_OBJECT

private slots:
    void settingsFileRoundTrip();
    void wizardSteps();
    void wizardRefusesASheetTheBookLacks();
    void commandLine_data();
    void commandLine();
    void commandLineProgram();
    void damagedSettingsStopTheProgram();
};

// Reads a hand-written file with inline comments, then saves it and loads the copy, so a save that
// drops or changes a value would fail the second set of checks.
void TestImportFront::settingsFileRoundTrip()
{
    // Written by hand, with comments after the values.
    fixtures::writeText(scratch("ajustes.ini"),
                        "[Importar]\n"
                        "Tipo=csv            ; xls xlsx ods docx csv fijo access\n"
                        "Hoja=Lista\n"
                        "FilaInicial=2\n"
                        "SeparadorDecimal=,\n"
                        "SeparadorCampos=;    ; csv only\n"
                        "Codificacion=Windows-1252\n"
                        "RegistrarErrores=1\n"
                        "Actualizar=1         ; update\n"
                        "[Columnas]\n"
                        "CODIGO=A             ; letter\n"
                        "descripcion=B\n"
                        "PRECIO_VTA=D\n");
    ImportSettings s;
    QString error;
    // load returns false and fills error when it refuses a file; QVERIFY2 prints that text so a
    // failure shows why.
    QVERIFY2(s.load(scratch("ajustes.ini"), &error), qPrintable(error));
    QCOMPARE(s.tipo, ImportReader::Kind::Csv);
    QCOMPARE(s.hoja, QString("Lista"));
    QCOMPARE(s.filaInicial, 2);
    // The value is ';' followed by a comment that also starts with ';': only the trailing comment
    // is dropped, so the first ';' must survive as the separator.
    QCOMPARE(s.separadorCampos, QChar(u';'));
    QCOMPARE(s.codificacion, QString("Windows-1252"));
    // The file has no key for this, so the check covers the default that load supplies.
    QCOMPARE(s.textoNulo, QString("Nulo"));
    QVERIFY(s.registrarErrores);
    QVERIFY(s.actualizar);
    const QList<std::pair<QString, QString>> columns{
        {"CODIGO", "A"}, {"DESCRIPCION", "B"}, {"PRECIO_VTA", "D"}};
    // The lowercase key descripcion comes back as DESCRIPCION and each letter loses its trailing
    // comment; the pairs stay in the file's order.
    QCOMPARE(s.columnas, columns);
    QVERIFY(s.save(scratch("copia.ini"), &error));
    ImportSettings back;
    QVERIFY(back.load(scratch("copia.ini"), &error));
    QCOMPARE(back.columnas, columns);
    QCOMPARE(back.separadorCampos, QChar(u';'));
    QCOMPARE(back.codificacion, s.codificacion);
}

void TestImportFront::wizardSteps()
{
    TestDatabase t;
    run(t.dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (0, 'LACTEOS')");
    // One extra row with a text price is added after the shared sheet rows, so the import has
    // exactly one row to reject.
    fixtures::writeXlsx(scratch("asistente.xlsx"),
                        sheetRows() + Rows{{"99", "SIN PRECIO", "caro", "VARIOS"}});
    ImportWizard w(t.dm.DB);
    const auto shoot = [&](const QString &name) { windowdriver::shoot(&w, "wizard-" + name); };
    w.show();
    w.setFile(scratch("asistente.xlsx"));
    // The combo's index is compared with the enum's value, so the combo lists the kinds in the
    // enum's order; setFile alone chose Xlsx and the sheet Lista.
    QCOMPARE(child<QComboBox>(&w, "Ctipo")->currentIndex(), int(ImportReader::Kind::Xlsx));
    QCOMPARE(child<QComboBox>(&w, "Choja")->currentText(), QString("Lista"));
    shoot("1-archivo");
    w.next();
    // The preview shows 5 rows: the shared rows plus the extra one; item(1, 1) is the second row's
    // second column, and column headers are letters.
    QCOMPARE(child<QTableWidget>(&w, "vista")->rowCount(), 5);
    QCOMPARE(child<QTableWidget>(&w, "vista")->item(1, 1)->text(), QString("LECHE ENTERA"));
    QCOMPARE(child<QTableWidget>(&w, "vista")->horizontalHeaderItem(3)->text(), QString("D"));
    shoot("2-vista");
    w.next();
    // The mapping is set on the columns page; the later pages show the options and logging that
    // these settings carry.
    ImportSettings s = settings(ImportReader::Kind::Xlsx, kLetters);
    s.hoja = "Lista";
    s.registrarErrores = true;
    w.setSettings(s);
    auto shown = w.settings().columnas;
    auto given = s.columnas;
    // Both lists are sorted first because the wizard may give the mapped columns back in another
    // order than they were set.
    std::sort(shown.begin(), shown.end());
    std::sort(given.begin(), given.end());
    QCOMPARE(shown, given);
    shoot("3-columnas");
    w.next();
    // Starting row 2 leaves row 1 out, so rows 2 to 5 are read: three stored and row 5 (the extra
    // one, «caro») refused, matching the summary below.
    QCOMPARE(child<QSpinBox>(&w, "EfilaInicial")->value(), 2);
    QCOMPARE(child<QComboBox>(&w, "CseparadorDecimal")->currentText(), QString(","));
    shoot("4-opciones");
    w.next();
    QVERIFY(child<QCheckBox>(&w, "RegistrarErrores")->isChecked());
    shoot("5-registro");
    w.next();
    const ImportResult r = w.importar();
    QVERIFY2(r.stored, qPrintable(r.error));
    QCOMPARE(child<QLabel>(&w, "resumen")->text(),
             QString("3 artículos agregados, 0 actualizados, 1 fila rechazada."));
    // With logging on, the log box is shown after importing and names the refused row by both
    // column letter and field.
    QVERIFY(child<QPlainTextEdit>(&w, "log")->isVisible());
    const QString log = child<QPlainTextEdit>(&w, "log")->toPlainText();
    QVERIFY2(log.contains("Fila 5, columna C (PRECIO_VTA): «caro» no es un número"),
             qPrintable(log));
    shoot("6-importar");
    // The rejected row leaves no article behind: the table matches the same expected list the
    // other import cases use.
    QCOMPARE(articles(t.dm.DB), kExpected);
}

// Loaded settings name a sheet the file lacks: the wizard refuses it as the command line does,
// instead of reading the first sheet.
void TestImportFront::wizardRefusesASheetTheBookLacks()
{
    TestDatabase t;
    fixtures::writeXlsx(scratch("otra-hoja.xlsx"), sheetRows());
    ImportWizard w(t.dm.DB);
    w.show();
    w.setFile(scratch("otra-hoja.xlsx"));
    ImportSettings s = settings(ImportReader::Kind::Xlsx, kLetters);
    s.hoja = "Precios";
    w.setSettings(s);
    QString shown;
    // The answer is set before loadPreview, which shows the box; shown receives the box's text for
    // the check below.
    windowdriver::answerNextBox("OK", &shown);
    QVERIFY(!w.loadPreview());
    QCOMPARE(shown, QString("El libro no tiene la hoja «Precios»."));
    // The sheet combo keeps the missing sheet's name instead of switching to one the book has.
    QCOMPARE(child<QComboBox>(&w, "Choja")->currentText(), QString("Precios"));
    const ImportResult r = w.importar();
    // Importing after the refusal stores nothing and puts the same message in the summary label,
    // and the article table stays empty.
    QVERIFY(!r.stored);
    QCOMPARE(child<QLabel>(&w, "resumen")->text(), QString("El libro no tiene la hoja «Precios»."));
    QCOMPARE(articles(t.dm.DB), QStringList());
}

// Each row gives the CSV text, the expected return code and the exact text for the output and
// error streams; a failed import writes only to the error stream.
void TestImportFront::commandLine_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("imported") << QByteArray("1;LECHE;10\n2;PAN;5\n") << 0
                              << "2 artículos agregados, 0 actualizados, 0 filas rechazadas\n"
                              << "";
    // Logging is not enabled in the settings file, so the single bad price stops the whole import
    // with code 1 and no summary.
    QTest::newRow("nothing")
        << QByteArray("1;LECHE;diez\n") << 1 << ""
        << "Fila 1, columna PRECIO_VTA: «diez» no es un número con dos decimales como "
           "máximo. No se importó nada.\n";
}

void TestImportFront::commandLine()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TestDatabase t;
    fixtures::writeText(scratch("semanal.csv"), csv);
    // The file sets no FilaInicial; both lines of the imported case are stored, so reading starts
    // at row 1 and the first CSV line is data.
    fixtures::writeText(scratch("semanal.ini"),
                        "[Importar]\nTipo=csv\nSeparadorCampos=;\n"
                        "[Columnas]\nCODIGO=1\nDESCRIPCION=2\nPRECIO_VTA=3\n");
    QString o;
    QString e;
    QTextStream os(&o);
    QTextStream es(&e);
    // Streams on strings stand in for the console, so the return code and both texts can be
    // compared exactly.
    QCOMPARE(importarDesdeLinea(t.dm.DB, scratch("semanal.csv"), scratch("semanal.ini"), os, es),
             code);
    QCOMPARE(o, out);
    QCOMPARE(e, err);
}

void TestImportFront::commandLineProgram()
{
    // The program itself, on a data folder of its own, with no display.
    QTemporaryDir home;
    // Copying a fresh database file gives the program a database of its own, so the earlier runs
    // of the other cases cannot affect its results.
    QVERIFY(QFile::copy(TestDatabase::freshFile(), home.filePath("DATOS.GDB")));
    fixtures::writeText(home.filePath("lista.csv"), "A1;ARROZ;1,50\n");
    fixtures::writeText(home.filePath("lista.ini"), "[Importar]\nTipo=csv\n[Columnas]\nCODIGO=1\n"
                                                    "DESCRIPCION=2\nPRECIO_VTA=3\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVO_HOME", home.path());
    // With no DISPLAY and the xcb platform forced, no connection to a display can be made, so a
    // clean exit shows that the importar path needs none.
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(env);
    p.start(TARVO_PROGRAM, {"importar", home.filePath("lista.csv"), home.filePath("lista.ini")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
             QString("1 artículo agregado, 0 actualizados, 0 filas rechazadas\n"));
    QCOMPARE(p.exitCode(), 0);
    // The same list again: A1 is already stored by the first run, so the second run refuses row 1,
    // exits with 1 and stores nothing.
    p.start(TARVO_PROGRAM, {"importar", home.filePath("lista.csv"), home.filePath("lista.ini")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             QString("Fila 1, ya existe un artículo con el código «A1». No se importó nada.\n"));

    // The program has the embedded database open: the import says so in Spanish, with what to
    // do, and keeps the engine's own words in the log.
    Tdm held(QStringLiteral("abierta"));
    // This connection keeps the embedded database open while the program runs, so the program's
    // own open of the same file fails.
    held.open(TestDatabase::settingsFor(home.filePath("DATOS.GDB")));
    p.start(TARVO_PROGRAM, {"importar", home.filePath("lista.csv"), home.filePath("lista.ini")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(
        QString::fromUtf8(p.readAllStandardError()),
        "No se pudo abrir la base de datos " + home.filePath("DATOS.GDB")
            + ".\n\n"
              "La base de datos está abierta en otro programa de esta computadora (Tarvo u otro). "
              "Ciérrelo y vuelva a intentarlo; para usarla desde varios programas a la vez, "
              "compártala a través de un servidor Firebird.\n");
    QFile log(home.filePath("tarvo.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Database already opened with engine instance"));
    // The log keeps engine messages, so it is checked to have no read bits for group or others.
    QCOMPARE(log.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// A settings file with a NUL byte, which would be read only up to it: the program stops with a
// Spanish message instead of opening (and creating) a database the file does not name, and leaves
// the file as it was.
void TestImportFront::damagedSettingsStopTheProgram()
{
    QTemporaryDir home;
    const QByteArray damaged = QByteArrayLiteral(
        "[Database]\nUser=SY\0SDBA\nDatabase=localhost:/srv/DATOS.GDB\n[Login]\nUsuario=CAJA\n");
    QFile ini(home.filePath("Tarvo.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(damaged);
    ini.close();
    fixtures::writeText(home.filePath("lista.csv"), "A1;ARROZ;1,50\n");
    fixtures::writeText(home.filePath("lista.ini"), "[Importar]\nTipo=csv\n[Columnas]\nCODIGO=1\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVO_HOME", home.path());
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(TARVO_PROGRAM, {"importar", home.filePath("lista.csv"), home.filePath("lista.ini")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             "No se pudo leer el archivo de configuración " + ini.fileName()
                 + ": tiene un carácter nulo en la línea 2: el archivo está dañado. Corríjalo o "
                   "reemplácelo por una copia buena; el programa no lo lee ni lo guarda así.\n\n"
                   "El programa no se abre sin toda su configuración.\n");
    // No database file appears in the data folder, so the program stopped before opening or
    // creating any database.
    QVERIFY(!QFile::exists(home.filePath("DATOS.GDB")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The damaged file is compared byte for byte, so the program did not rewrite it while refusing
    // it.
    QCOMPARE(ini.readAll(), damaged);
}

QTEST_MAIN(TestImportFront)
#include "test_import_front.moc"
