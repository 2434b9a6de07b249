/*
 * Tests the administration side: Options reading and writing the [Config] section of the settings
 * file through IniFile, the general options window editing those options live, the configuration
 * menu, the payment methods window over a test database, and how saved files survive a full disk
 * and get owner-only permissions. init() gives every test function its own settings path in one
 * temporary folder, removes any file there and makes a fresh IniFile that has not read it. Options
 * built over it show the file's values only after load(). Windows are driven through windowdriver,
 * which also answers the message boxes they raise.
 */
#include "AppPaths.h"
#include "IniFile.h"
#include "Login.h"
#include "Options.h"
#include "RadioGroup.h"
#include "ReportTemplate.h"
#include "TFConfig_gral.h"
#include "TFconfig.h"
#include "TFmedios.h"
#include "Templates.h"
#include "TestDatabase.h"
#include "TestTables.h"
#include "TextFile.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using windowdriver::child;

namespace {

// Empty lines are dropped, so blank lines between sections do not count in the index arithmetic
// below; a file that cannot be opened gives an empty list.
QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The permission bits of owner, group and others (Qt adds the current user's as a fourth set).
const QFileDevice::Permissions kOwnerGroupOther(0x7077);

} // namespace

// QtTest runs the private slots in their declared order, init() before each, and a _data slot
// feeds the test of the same name.
class TestAdmin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void freshFileHasTheTenLines();
    void loadTakesTheKeysThere();
    void otherSectionsAndKeysKept();
    void indexesRead_data();
    void indexesRead();
    void unwritableFileReported();
    void portRead_data();
    void portRead();
    void lineBreaksRefused();
    void splashSeconds_data();
    void splashSeconds();
    void fullDiskLeavesTheOldFile_data();
    void fullDiskLeavesTheOldFile();
    void filesForTheOwnerOnly();
    void windowEditsOptionsLive();
    void windowSavesOnSalir();
    void returnToTicketKey_data();
    void returnToTicketKey();
    void configurationOnlyForAdministrators_data();
    void configurationOnlyForAdministrators();
    void menuButtonsAskForTheirWindows_data();
    void menuButtonsAskForTheirWindows();
    void menuLettersAreTheirOwn();
    void paymentMethodsWindow();
    void paymentMethodsShowTheirKind();
    void paymentMethodKindChanged_data();
    void paymentMethodKindChanged();

private:
    // One folder for the whole run; it and every file in it go when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_ini;
    // The settings file at m_ini, not read yet, as the program holds it.
    std::unique_ptr<IniFile> m_file;
};

void TestAdmin::init()
{
    // The function name goes into the file name, e.g. "TarvoindexesRead.ini", so every row of a
    // data-driven test gets the same path; the remove makes each row start with no file.
    m_ini = m_dir.filePath(QStringLiteral("Tarvo%1.ini").arg(QTest::currentTestFunction()));
    QFile::remove(m_ini);
    // A new IniFile per row, so nothing read by a previous row remains.
    m_file = std::make_unique<IniFile>(m_ini);
}

void TestAdmin::freshFileHasTheTenLines()
{
    // With no file on disk load succeeds and save writes every option at its initial value, in
    // this order, as the only section.
    Options o(*m_file);
    QVERIFY(o.load());
    QVERIFY(o.save());
    const QStringList expected{
        QStringLiteral("[Config]"),
        QStringLiteral("EIva.Text=21"),
        QStringLiteral("r_impre.ItemIndex=0"),
        QStringLiteral("Epuerto.Value=1"),
        QStringLiteral("Combo_IMP.ItemIndex=0"),
        QStringLiteral("Ecliente.Text=CONSUMIDOR FINAL"),
        QStringLiteral("rcolor.ItemIndex=0"),
        QStringLiteral("Rvista.ItemIndex=0"),
        QStringLiteral("EBALuni.Text=22"),
        QStringLiteral("EBALpeso.Text=20"),
    };
    QCOMPARE(fileLines(m_ini), expected);
}

void TestAdmin::loadTakesTheKeysThere()
{
    // Four of the ten keys, the rest left out on purpose to check that absent keys keep their
    // initial values.
    fixtures::writeText(m_ini,
                        "[Config]\nEBALuni.Text=29\nEBALpeso.Text=21\nEcliente.Text=JUAN PEREZ\n"
                        "Rvista.ItemIndex=1\n");
    Options o(*m_file);
    // The spy exists before load, so the view signal that load emits for the stored 1 is counted.
    QSignalSpy views(&o, &Options::viewChosen);
    QVERIFY(o.load());
    QCOMPARE(o.prefijoUnidades(), QStringLiteral("29"));
    QCOMPARE(o.prefijoPeso(), QStringLiteral("21"));
    QCOMPARE(o.cliente(), QStringLiteral("JUAN PEREZ"));
    QCOMPARE(o.vista(), 1);
    QCOMPARE(views.size(), 1);
    // Absent keys keep their initial values.
    QCOMPARE(o.iva(), QStringLiteral("21"));
    QCOMPARE(o.estilo(), 0);
}

void TestAdmin::otherSectionsAndKeysKept()
{
    // Keys are matched regardless of case: "rvista.itemindex" is taken as the view key and keeps
    // its lowercase spelling when saved.
    fixtures::writeText(m_ini, "[Database]\nDatabase=/srv/DATOS.GDB\nUser=SYSDBA\n\n"
                               "[Config]\nrvista.itemindex=2\nOtra=valor\n\n[Login]\nUltimo=ADM\n");
    Options o(*m_file);
    QVERIFY(o.load());
    // Only one option changes, yet save rewrites the whole file: the other sections and the
    // unknown key Otra must survive it.
    o.setPrefijoUnidades(QStringLiteral("23"));
    QVERIFY(o.save());
    const QStringList lines = fileLines(m_ini);
    QVERIFY(lines.contains(QStringLiteral("Database=/srv/DATOS.GDB")));
    QVERIFY(lines.contains(QStringLiteral("Ultimo=ADM")));
    QVERIFY(lines.contains(QStringLiteral("Otra=valor")));
    // The key already there keeps its place and spelling; the missing ones follow at the end of
    // the section, before the next one.
    const int config = int(lines.indexOf(QStringLiteral("[Config]")));
    // fileLines drops blank lines, so [Login] comes right after the last Config key and login - 1
    // is that key.
    const int login = int(lines.indexOf(QStringLiteral("[Login]")));
    QCOMPARE(lines.at(config + 1), QStringLiteral("rvista.itemindex=2"));
    QCOMPARE(lines.at(config + 2), QStringLiteral("Otra=valor"));
    // Worked order: config+1 and config+2 are the two keys already there; the missing ones follow
    // starting with EIva.Text and end with EBALpeso.Text just before [Login], EBALuni.Text among
    // them with the 23 just set.
    QCOMPARE(lines.at(config + 3), QStringLiteral("EIva.Text=21"));
    QCOMPARE(lines.at(login - 1), QStringLiteral("EBALpeso.Text=20"));
    QVERIFY(lines.contains(QStringLiteral("EBALuni.Text=23")));
    QVERIFY(lines.indexOf(QStringLiteral("[Database]")) < config);
}

void TestAdmin::indexesRead_data()
{
    QTest::addColumn<QByteArray>("line");
    // read holds estilo, vista, tipoImpresora and marca after load; expected holds the signals
    // emitted, in order. marca has no signal connected, so its rows expect none.
    QTest::addColumn<QList<int>>("read"); // style, view, printer type, brand
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("style past the last")
        << QByteArray("rcolor.ItemIndex=7") << QList<int>{2, 0, 0, 0} << QStringList{"style 2"};
    QTest::newRow("style 1") << QByteArray("rcolor.ItemIndex=1") << QList<int>{1, 0, 0, 0}
                             << QStringList{"style 1"};
    // A stored value equal to the initial 0 emits nothing, while an out-of-range style clamped to
    // 2 still emits.
    QTest::newRow("stored 0 runs nothing")
        << QByteArray("rcolor.ItemIndex=0") << QList<int>{0, 0, 0, 0} << QStringList{};
    QTest::newRow("view not a number")
        << QByteArray("Rvista.ItemIndex=abc") << QList<int>{0, 0, 0, 0} << QStringList{};
    QTest::newRow("view logo") << QByteArray("Rvista.ItemIndex=2") << QList<int>{0, 2, 0, 0}
                               << QStringList{"view 2"};
    QTest::newRow("view below -1")
        << QByteArray("Rvista.ItemIndex=-5") << QList<int>{0, -1, 0, 0} << QStringList{};
    QTest::newRow("printer fiscal")
        << QByteArray("r_impre.ItemIndex=1") << QList<int>{0, 0, 1, 0} << QStringList{"printer 1"};
    QTest::newRow("printer empty text")
        << QByteArray("r_impre.ItemIndex=") << QList<int>{0, 0, 0, 0} << QStringList{};
    QTest::newRow("brand none") << QByteArray("Combo_IMP.ItemIndex=-1") << QList<int>{0, 0, 0, -1}
                                << QStringList{};
    QTest::newRow("brand past the last")
        << QByteArray("Combo_IMP.ItemIndex=12") << QList<int>{0, 0, 0, 2} << QStringList{};
    // Text too large for an int clamps like any number past the last item: 99999999999 reads as
    // style 2, and the huge negative view reads as -1.
    QTest::newRow("style too large for an int") << QByteArray("rcolor.ItemIndex=99999999999")
                                                << QList<int>{2, 0, 0, 0} << QStringList{"style 2"};
    QTest::newRow("view too small for an int")
        << QByteArray("Rvista.ItemIndex=-99999999999999999999999") << QList<int>{0, -1, 0, 0}
        << QStringList{};
}

void TestAdmin::indexesRead()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<int>, read);
    QFETCH(QStringList, expected);

    // One key in an otherwise bare [Config], so every other option stays at its initial value.
    fixtures::writeText(m_ini, "[Config]\n" + line + "\n");
    Options o(*m_file);
    QStringList seen;
    // Signals are kept as text in arrival order, so both their values and their order are
    // compared.
    connect(&o, &Options::styleChosen, this,
            [&](int i) { seen << QStringLiteral("style %1").arg(i); });
    connect(&o, &Options::viewChosen, this,
            [&](int i) { seen << QStringLiteral("view %1").arg(i); });
    connect(&o, &Options::printerTypeChosen, this,
            [&](int i) { seen << QStringLiteral("printer %1").arg(i); });
    QVERIFY(o.load());
    QCOMPARE((QList<int>{o.estilo(), o.vista(), o.tipoImpresora(), o.marca()}), read);
    QCOMPARE(seen, expected);
}

void TestAdmin::unwritableFileReported()
{
    // A path whose folders do not exist: load still succeeds, as for any absent file, but save
    // fails with the write message.
    IniFile missing(m_dir.filePath(QStringLiteral("no/such/folder/Tarvo.ini")));
    Options o(missing);
    QVERIFY(o.load());
    QString error;
    QVERIFY(!o.save(&error));
    QVERIFY(error.startsWith(QStringLiteral("No se pudo guardar el archivo de configuración")));

    // A settings file that cannot be read is not replaced by one holding the options alone.
    QVERIFY(QDir().mkpath(m_ini));
    // A folder now stands at the settings path. save without load reads the file first, fails
    // there and must leave the folder as it was rather than write the options alone.
    QVERIFY(!Options(*m_file).save(&error));
    QVERIFY(error.startsWith(QStringLiteral("No se pudo leer el archivo de configuración")));
    QVERIFY(QFileInfo(m_ini).isDir());
    // The folder is removed by hand, as it would outlive the test.
    QDir(m_ini).removeRecursively();
}

void TestAdmin::windowEditsOptionsLive()
{
    Options o(*m_file);
    TFConfig_gral w(o);
    windowdriver::showOnScreen(&w);
    QCOMPARE(w.windowTitle(), QStringLiteral("Opciones Generales"));
    // Nothing is loaded yet, so the window shows the options' initial values.
    QCOMPARE(child<QLineEdit>(&w, "EIva")->text(), QStringLiteral("21"));
    QCOMPARE(child<QComboBox>(&w, "Combo_IMP")->currentText(), QStringLiteral("Hasar"));
    QCOMPARE(child<QComboBox>(&w, "CMB_modelo")->currentText(), QStringLiteral("715F"));
    QCOMPARE(child<RadioGroup>(&w, "Rvista")->itemIndex(), 0);
    // With the initial options the fiscal panel starts disabled.
    QVERIFY(!child<QGroupBox>(&w, "panelFiscal")->isEnabled());

    // Typing a prefix changes the options at once, without saving.
    child<QLineEdit>(&w, "EBALuni")->clear();
    // clear() above empties the box, so the typing gives exactly "29"; every keystroke updates
    // Options at once.
    QTest::keyClicks(child<QLineEdit>(&w, "EBALuni"), QStringLiteral("29"));
    QCOMPARE(o.prefijoUnidades(), QStringLiteral("29"));
    // Not cleared, so the typing is appended, and the lowercase " sa" comes out as " SA":
    // "CONSUMIDOR FINAL SA".
    QTest::keyClicks(child<QLineEdit>(&w, "Ecliente"), QStringLiteral(" sa"));
    QCOMPARE(o.cliente(), QStringLiteral("CONSUMIDOR FINAL SA"));
    // Editing never writes the file by itself.
    QVERIFY(!QFile::exists(m_ini));

    // Choosing a view or a style reaches the main window through the options' signals.
    QSignalSpy views(&o, &Options::viewChosen);
    QSignalSpy styles(&o, &Options::styleChosen);
    // choose fails the test if the item is disabled; each choice must emit its signal once.
    windowdriver::choose(child<RadioGroup>(&w, "Rvista"), Options::VistaTactil);
    windowdriver::choose(child<RadioGroup>(&w, "rcolor"), Options::EstiloAqua);
    QCOMPARE(views.size(), 1);
    QCOMPARE(views.at(0).at(0).toInt(), int(Options::VistaTactil));
    QCOMPARE(styles.at(0).at(0).toInt(), int(Options::EstiloAqua));

    // Options loaded while the window exists show in it; -1 leaves no item chosen.
    fixtures::writeText(m_ini, "[Config]\nEBALpeso.Text=27\nrcolor.ItemIndex=-1\n");
    // Loading while the window is open pushes the new values into its controls.
    QVERIFY(o.load());
    QCOMPARE(child<QLineEdit>(&w, "EBALpeso")->text(), QStringLiteral("27"));
    QCOMPARE(child<RadioGroup>(&w, "rcolor")->itemIndex(), -1);
}

void TestAdmin::windowSavesOnSalir()
{
    Options o(*m_file);
    TFConfig_gral w(o);
    windowdriver::showOnScreen(&w);
    child<QLineEdit>(&w, "EBALpeso")->clear();
    QTest::keyClicks(child<QLineEdit>(&w, "EBALpeso"), QStringLiteral("25"));
    // Closing by close() does not save; the window is only hidden, so showing it again still has
    // the typed 25.
    w.close();
    QVERIFY(!QFile::exists(m_ini));
    w.show();
    QCOMPARE(child<QLineEdit>(&w, "EBALpeso")->text(), QStringLiteral("25"));
    // Only Btn_cerrar saves and hides the window.
    QTest::mouseClick(child<QPushButton>(&w, "Btn_cerrar"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QVERIFY(fileLines(m_ini).contains(QStringLiteral("EBALpeso.Text=25")));
}

void TestAdmin::returnToTicketKey_data()
{
    QTest::addColumn<QString>("file");    // the text of Tarvo.ini before
    QTest::addColumn<bool>("read");       // the option as loaded
    QTest::addColumn<bool>("ticked");     // the check box as the shopkeeper leaves it
    QTest::addColumn<QString>("written"); // the key's line after "&Salir"; none when empty
    QTest::newRow("absent, left off") << "[Config]\nEIva.Text=21\n" << false << false << "";
    // An empty file has no [Config] at all; ticking the box still creates the key when saving.
    QTest::newRow("absent, ticked") << "" << false << true << "ChkVolverTicket.Checked=1";
    QTest::newRow("on, cleared") << "[Config]\nChkVolverTicket.Checked=1\n"
                                 << true << false << "ChkVolverTicket.Checked=0";
    // The text True reads as on; saving writes 1 but keeps the file's lowercase key.
    QTest::newRow("true, kept") << "[Config]\nchkvolverticket.checked=True\n"
                                << true << true << "chkvolverticket.checked=1";
    // Text that is not a number reads as off. Unlike an absent key left off, a key already present
    // is written again, here as 0.
    QTest::newRow("not a number") << "[Config]\nChkVolverTicket.Checked=si\n"
                                  << false << false << "ChkVolverTicket.Checked=0";
}

void TestAdmin::returnToTicketKey()
{
    QFETCH(QString, file);
    QFETCH(bool, read);
    QFETCH(bool, ticked);
    QFETCH(QString, written);
    fixtures::writeText(m_ini, file.toUtf8());
    Options o(*m_file);
    QVERIFY(o.load());
    QCOMPARE(o.volverATicket(), read);
    TFConfig_gral w(o);
    windowdriver::showOnScreen(&w);
    QCOMPARE(child<QCheckBox>(&w, "ChkVolverTicket")->text(),
             QStringLiteral("Volver a Ticket C al terminar cada venta"));
    QCOMPARE(child<QCheckBox>(&w, "ChkVolverTicket")->isChecked(), read);
    child<QCheckBox>(&w, "ChkVolverTicket")->setChecked(ticked);
    QCOMPARE(o.volverATicket(), ticked);
    QTest::mouseClick(child<QPushButton>(&w, "Btn_cerrar"), Qt::LeftButton);
    // Only lines holding "Checked=", in any case, are kept, so the other options in the saved file
    // do not matter.
    const QStringList keys = fileLines(m_ini).filter(QStringLiteral("Checked="),
                                                     Qt::CaseInsensitive);
    QCOMPARE(keys, written.isEmpty() ? QStringList() : QStringList{written});
}

void TestAdmin::configurationOnlyForAdministrators_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("administrator") << QStringLiteral("ADMINISTRADOR") << true;
    QTest::newRow("seller") << QStringLiteral("VENDEDOR") << false;
    // Only the exact text ADMINISTRADOR opens the configuration; every other kind, empty included,
    // gets the same reason.
    QTest::newRow("typed by hand") << QStringLiteral("CAJERO") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestAdmin::configurationOnlyForAdministrators()
{
    QFETCH(QString, tipo);
    QFETCH(bool, allowed);
    Usuario u;
    u.nombre = QStringLiteral("ANA");
    u.tipo = tipo;
    QString motivo;
    QCOMPARE(TFconfig::puedeAbrir(&u, &motivo), allowed);
    QCOMPARE(motivo, allowed ? QString()
                             : QStringLiteral(
                                 "Solo un usuario ADMINISTRADOR puede abrir la configuración."));
    // A null user is refused even when no reason pointer is passed.
    QVERIFY(!TFconfig::puedeAbrir(nullptr));
}

void TestAdmin::menuButtonsAskForTheirWindows_data()
{
    // Each row is named after its button.
    QTest::addColumn<QString>("caption");
    // SIGNAL() gives the signature string that QSignalSpy takes for a signal named by text.
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("Btn_usuarios") << "&Acceso al sistema"
                                  << QByteArray(SIGNAL(usuariosRequested()));
    QTest::newRow("Btn_generales")
        << "&Opciones generales" << QByteArray(SIGNAL(generalesRequested()));
    QTest::newRow("Btn_ticket") << "&Diseño del ticket" << QByteArray(SIGNAL(ticketRequested()));
    QTest::newRow("Btn_empresa") << "&Empresa" << QByteArray(SIGNAL(empresaRequested()));
    QTest::newRow("Btn_precios") << "&Lista de precios" << QByteArray(SIGNAL(preciosRequested()));
    QTest::newRow("Btn_clientes") << "&Clientes" << QByteArray(SIGNAL(clientesRequested()));
    QTest::newRow("Btn_copia") << "Co&pia de seguridad" << QByteArray(SIGNAL(copiaRequested()));
    QTest::newRow("Btn_restaurar")
        << "&Restaurar copia" << QByteArray(SIGNAL(restaurarRequested()));
    QTest::newRow("Btn_cierre") << "Cierre de ca&ja" << QByteArray(SIGNAL(cierreRequested()));
    QTest::newRow("Btn_medios") << "&Medios de pago" << QByteArray(SIGNAL(mediosRequested()));
}

void TestAdmin::menuButtonsAskForTheirWindows()
{
    // The row tag is the button's object name, used to find it.
    const QString button = QTest::currentDataTag();
    QFETCH(QString, caption);
    QFETCH(QByteArray, signal);
    TFconfig menu;
    menu.show();
    QCOMPARE(menu.windowTitle(), QStringLiteral("Configuración del programa"));
    auto *b = menu.findChild<QPushButton *>(button);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QSignalSpy spy(&menu, signal.constData());
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    // Its letter presses it, and no other button: a letter two buttons share only moves the focus.
    windowdriver::activate(menu);
    // The access key comes from the caption: "Co&pia de seguridad" gives Alt+P, and [0] is its
    // only combination.
    const QKeyCombination letter = QKeySequence::mnemonic(caption)[0];
    QTest::keyClick(&menu, letter.key(), letter.keyboardModifiers());
    QTRY_COMPARE(spy.size(), 2); // a shortcut clicks the button a moment later
    QTest::mouseClick(child<QPushButton>(&menu, "Btn_cerrar"), Qt::LeftButton);
    QVERIFY(!menu.isVisible());
}

void TestAdmin::menuLettersAreTheirOwn()
{
    TFconfig menu;
    QCOMPARE(windowdriver::accessKeyClashes(&menu), QStringList());
}

// The methods' window over a real database: a method added, renamed, moved and deactivated; the
// cash method stays active; a method with payments is never deleted, an unused one is.
void TestAdmin::paymentMethodsWindow()
{
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    TFmedios w(db);
    windowdriver::showOnScreen(&w);
    // The window's access keys must not clash before any button is used.
    QCOMPARE(windowdriver::accessKeyClashes(&w), QStringList());
    auto *list = w.findChild<QListWidget *>("LMedios");
    const auto click = [&](const char *name) {
        QTest::mouseClick(w.findChild<QPushButton *>(name), Qt::LeftButton);
    };
    const auto methods = [&] {
        return testdb::rows(
            db, "SELECT NOMBRE || ':' || TIPO || ':' || ACTIVO || ':' || CUOTAS FROM MEDIOS_PAGO "
                "ORDER BY ORDEN");
    };
    // The test database starts with six methods.
    QCOMPARE(list->count(), 6);
    QStringList told;
    // Every box is answered "&Si", so deletes are confirmed and refusals dismissed; all their
    // texts land in told, in order.
    windowdriver::answerEveryBox("&Si", &told);

    windowdriver::typeInto(w.findChild<QLineEdit *>("ENombre"), "Cheque");
    // The combo index is the TipoMedio value, as stored in TIPO.
    w.findChild<QComboBox *>("CTipo")->setCurrentIndex(int(TipoMedio::Otro));
    click("BAgregar");
    // The added method becomes current and is listed as its name followed by its kind in brackets.
    QCOMPARE(list->currentItem()->text(), QString("Cheque (Otro)"));
    w.findChild<QLineEdit *>("ENombre")->setText("Tarjeta de débito"); // keyClicks takes no accents
    click("BModificar");                                               // the name of another method
    windowdriver::typeInto(w.findChild<QLineEdit *>("ENombre"), "Cheque diferido");
    click("BModificar");
    // Added last, Cheque diferido moves up one place, above Cuenta corriente, and BActivar turns
    // ACTIVO to 0.
    click("BSubir");
    click("BActivar");
    QCOMPARE(methods(),
             (QStringList{"Efectivo:0:1:0", "Tarjeta de débito:1:1:0", "Tarjeta de crédito:1:1:1",
                          "Transferencia:2:1:0", "QR / billetera:3:1:0", "Cheque diferido:5:0:0",
                          "Cuenta corriente:4:1:0"}));
    // An inactive method keeps its row in the list, marked as such.
    QCOMPARE(list->item(5)->text(), QString("Cheque diferido (Otro) — inactivo"));
    // Seven methods are stored, yet six come back here.
    QCOMPARE(pagos::medios(db).size(), std::size_t(6));

    // Cash stays; a method with payments stays; an unused one goes.
    list->setCurrentRow(0);
    click("BActivar");
    // Cash: deactivating is refused, and deleting is asked first, then refused.
    click("BBorrar");
    // A stored document gives the payment something to point at; MAX(IDF) takes the document just
    // stored.
    testdb::storeDocument(db, {"C", 0, QDateTime::currentDateTime(), 1, 1, "5.00", {}});
    testdb::run(db, "INSERT INTO PAGOS (ID, IDF, ID_MEDIO, IMPORTE) "
                    "SELECT 0, MAX(IDF), 4, 5 FROM DOCUMENTOS");
    // Row 3, Transferencia, now has a payment, so its delete is asked and then refused; row 5,
    // unused, is asked and deleted.
    list->setCurrentRow(3);
    click("BBorrar");
    list->setCurrentRow(5);
    click("BBorrar");
    // The refusals, each delete asked first.
    QCOMPARE(told.size(), 7);
    QVERIFY(told[0].contains("Ya hay un medio de pago llamado «Tarjeta de débito»"));
    QVERIFY(told[1].contains("El efectivo no se desactiva"));
    QVERIFY(told[3].contains("El efectivo no se borra"));
    QVERIFY(told[5].contains("ya se usó en pagos guardados"));
    // Seven rows less the deleted Cheque diferido.
    QCOMPARE(methods().size(), 6);
    QVERIFY(!methods().contains("Cheque diferido:5:0:0"));
    QVERIFY(methods().contains("Transferencia:2:1:0"));
}

// Each method chosen shows its own kind and instalments, as stored.
void TestAdmin::paymentMethodsShowTheirKind()
{
    TestDatabase t;
    TFmedios w(t.dm.DB);
    windowdriver::showOnScreen(&w);
    auto *list = w.findChild<QListWidget *>("LMedios");
    auto *tipo = w.findChild<QComboBox *>("CTipo");
    auto *cuotas = w.findChild<QCheckBox *>("ChkCuotas");
    // NAME:TIPO:CUOTAS in list order, so a row index picks the same method in both.
    const QStringList stored = testdb::rows(
        t.dm.DB, "SELECT NOMBRE || ':' || TIPO || ':' || CUOTAS FROM MEDIOS_PAGO "
                 "ORDER BY ORDEN");
    QCOMPARE(list->count(), stored.size());
    // Backwards too: what a row shows never comes from the row chosen before it.
    for (const int row : {0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0}) {
        list->setCurrentRow(row);
        const QStringList expected = stored.at(row).split(u':');
        QCOMPARE(w.findChild<QLineEdit *>("ENombre")->text(), expected.at(0));
        QCOMPARE(tipo->currentIndex(), expected.at(1).toInt());
        QCOMPARE(cuotas->isChecked(), expected.at(2) == u"1");
    }
    // indexOf finds the list row of the credit card from its stored line.
    list->setCurrentRow(stored.indexOf("Tarjeta de crédito:1:1"));
    QCOMPARE(tipo->currentText(), QString("Tarjeta"));
    QVERIFY(cuotas->isChecked());
    windowdriver::shoot(&w, "medios-de-pago");
}

// A method's kind and instalments change in the window; a kind the past is read by (cash, a
// customer's account) stays once payments name the method, and the shipped cash stays cash.
void TestAdmin::paymentMethodKindChanged_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("instalments");
    QTest::addColumn<bool>("used");
    // told must hold refusal when it is given, and stay empty when it is not.
    QTest::addColumn<QString>("refusal"); // empty: changed
    QTest::addColumn<QString>("stored");  // TIPO:CUOTAS:ABRE_CAJON:DA_VUELTO afterwards
    QTest::newRow("wallet becomes a transfer")
        << "QR / billetera" << int(TipoMedio::Transferencia) << false << true << ""
        << "2:0:0:0";
    // The kind stays Tarjeta; only instalments change, which payments do not prevent.
    QTest::newRow("credit card without instalments")
        << "Tarjeta de crédito" << int(TipoMedio::Tarjeta) << false << true << ""
        << "1:0:0:0";
    QTest::newRow("debit card takes instalments")
        << "Tarjeta de débito" << int(TipoMedio::Tarjeta) << true << false << ""
        << "1:1:0:0";
    QTest::newRow("unused account becomes other")
        << "Cuenta corriente" << int(TipoMedio::Otro) << false << false << ""
        << "5:0:0:0";
    // Used, a customer's account keeps its kind; the refusal names both kinds.
    QTest::newRow("used account stays")
        << "Cuenta corriente" << int(TipoMedio::Otro) << false << true
        << "«Cuenta corriente» ya se usó en pagos guardados: su tipo no puede pasar de «Cuenta "
           "corriente» a «Otro»"
        << "4:0:0:0";
    QTest::newRow("used transfer does not become cash")
        << "Transferencia" << int(TipoMedio::Efectivo) << false << true
        << "ya se usó en pagos guardados"
        << "2:0:0:0";
    // Unused, a transfer becomes cash, and the cash flags ABRE_CAJON and DA_VUELTO are set:
    // "0:0:1:1".
    QTest::newRow("unused transfer becomes cash")
        << "Transferencia" << int(TipoMedio::Efectivo) << false << false << ""
        << "0:0:1:1";
    // The cash method refuses another kind and keeps its flags.
    QTest::newRow("cash stays cash")
        << "Efectivo" << int(TipoMedio::Otro) << false << false << "El efectivo sigue siendo"
        << "0:0:1:1";
}

void TestAdmin::paymentMethodKindChanged()
{
    QFETCH(QString, method);
    QFETCH(int, kind);
    QFETCH(bool, instalments);
    QFETCH(bool, used);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    // A name not found gives a null value whose toInt() is 0, which the check below catches.
    const int id = testdb::scalar(db, "SELECT ID FROM MEDIOS_PAGO WHERE NOMBRE = :n",
                                  {{":n", method}})
                       .toInt();
    QVERIFY(id > 0);
    // A payment naming this method makes it used; none is stored otherwise.
    if (used) {
        testdb::storeDocument(db, {"C", 0, QDateTime::currentDateTime(), 1, 1, "5.00", {}});
        testdb::run(db,
                    "INSERT INTO PAGOS (ID, IDF, ID_MEDIO, IMPORTE) "
                    "SELECT 0, MAX(IDF), :m, 5 FROM DOCUMENTOS",
                    {{":m", id}});
    }
    TFmedios w(db);
    windowdriver::showOnScreen(&w);
    auto *list = w.findChild<QListWidget *>("LMedios");
    for (int row = 0; row < list->count(); ++row) {
        // Rows read "Name (Kind)", so the name plus " (" matches no longer name that starts with
        // it.
        if (list->item(row)->text().startsWith(method + " ("))
            list->setCurrentRow(row);
    }
    w.findChild<QComboBox *>("CTipo")->setCurrentIndex(kind);
    w.findChild<QCheckBox *>("ChkCuotas")->setChecked(instalments);
    QString told;
    // Armed before the click that may raise the box; when no box comes, told stays empty, which
    // means the change was taken.
    windowdriver::answerNextBox("OK", &told);
    QTest::mouseClick(w.findChild<QPushButton *>("BModificar"), Qt::LeftButton);
    QVERIFY2(refusal.isEmpty() ? told.isEmpty() : told.contains(refusal), qPrintable(told));
    QCOMPARE(testdb::scalar(db,
                            "SELECT TIPO || ':' || CUOTAS || ':' || ABRE_CAJON || ':' || DA_VUELTO "
                            "FROM MEDIOS_PAGO WHERE ID = :id",
                            {{":id", id}})
                 .toString(),
             stored);
    // The list and the boxes show what is stored now.
    QCOMPARE(w.findChild<QComboBox *>("CTipo")->currentIndex(), stored.section(u':', 0, 0).toInt());
    // After a refusal the controls go back to the stored values, so a refused kind does not stay
    // on screen.
    QCOMPARE(w.findChild<QCheckBox *>("ChkCuotas")->isChecked(),
             stored.section(u':', 1, 1) == u"1");
}

void TestAdmin::portRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("puerto");
    QTest::newRow("number") << QByteArray("3") << 3.0;
    // Text that is not a number reads as 0, but nan and infinities give kPuertoInicial instead.
    QTest::newRow("not a number") << QByteArray("abc") << 0.0;
    QTest::newRow("nan") << QByteArray("nan") << Options::kPuertoInicial;
    QTest::newRow("infinite") << QByteArray("-inf") << Options::kPuertoInicial;
}

void TestAdmin::portRead()
{
    QFETCH(QByteArray, text);
    QFETCH(double, puerto);
    fixtures::writeText(m_ini, "[Config]\nEpuerto.Value=" + text + "\n");
    Options o(*m_file);
    QVERIFY(o.load());
    // QCOMPARE on doubles is fuzzy, so 3.0 matches a read 3.
    QCOMPARE(o.puerto(), puerto);
}

void TestAdmin::lineBreaksRefused()
{
    fixtures::writeText(m_ini, "[Config]\nEcliente.Text=VIEJO\n");
    const QStringList before = fileLines(m_ini);
    Options o(*m_file);
    QVERIFY(o.load());
    // The value's line breaks would spread it over several lines of the file, one of them starting
    // a [Database] section; save refuses every option and leaves the file as it was.
    o.setCliente(QStringLiteral("X\n[Database]\nDatabase=/otra/DATOS.GDB"));
    QString error;
    QVERIFY(!o.save(&error));
    QCOMPARE(error, QStringLiteral(
                        "El valor de Ecliente.Text tiene un salto de línea; no se guardaron las "
                        "opciones."));
    QCOMPARE(fileLines(m_ini), before);

    // Nor is one taken from a file.
    IniFile ini(m_ini);
    // IniFile itself refuses a carriage return and keeps the old value; a plain value is accepted
    // right after.
    QVERIFY(!ini.setValue("Config", "Ecliente.Text", "A\rB"));
    QVERIFY(ini.setValue("Config", "Ecliente.Text", "NUEVO"));
    QCOMPARE(ini.value("Config", "Ecliente.Text", "X"), QStringLiteral("NUEVO"));
}

void TestAdmin::splashSeconds_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("seconds");
    QTest::newRow("missing") << QByteArray() << 5;
    QTest::newRow("none") << QByteArray("0") << 0;
    QTest::newRow("most") << QByteArray("30") << 30;
    QTest::newRow("negative") << QByteArray("-1") << 5;
    QTest::newRow("too long") << QByteArray("31") << 5;
    // 2147484 seconds is 2147484000 ms, over the int maximum 2147483647; being past 30 it gives
    // the default 5 anyway.
    QTest::newRow("overflows in milliseconds") << QByteArray("2147484") << 5;
    QTest::newRow("not a number") << QByteArray("cinco") << 5;
}

void TestAdmin::splashSeconds()
{
    QFETCH(QByteArray, text);
    QFETCH(int, seconds);
    fixtures::writeText(m_ini,
                        text.isNull() ? QByteArray() : "[Inicio]\nEsperaSplash=" + text + "\n");
    IniFile ini(m_ini);
    QVERIFY(ini.load());
    // With default 5 and bounds 0 and 30, as the rows show, both ends are kept and anything
    // outside them or not a number gives 5.
    QCOMPARE(ini.intValue("Inicio", "EsperaSplash", 5, 0, 30), seconds);
}

void TestAdmin::fullDiskLeavesTheOldFile_data()
{
    // Fills the bool column ticket fetched below, one row for each kind of file.
    bothWays("ticket", "settings", "ticket design");
}

void TestAdmin::fullDiskLeavesTheOldFile()
{
    QFETCH(bool, ticket);
    TmpfsMount disk(64);
    if (!disk.mounted())
        QSKIP("a tmpfs cannot be mounted here (needs root)");
    const QString path = QDir(disk.path()).filePath(ticket ? "ticket.json" : "Tarvo.ini");
    // An old file larger than what is left free, as a settings file with other sections is.
    QByteArray old = "[Database]\nDatabase=/srv/DATOS.GDB\n[Otros]\n";
    // Grows the old file to at least 8192 bytes, twice the 4096 left free, so a full new copy of
    // it cannot fit.
    for (int i = 0; old.size() < 8192; ++i)
        old += "Clave" + QByteArray::number(i) + "=un valor que ocupa lugar\n";
    fixtures::writeText(path, old);
    disk.fillLeaving(4096);

    QString error;
    if (ticket) {
        const auto layout = reports::builtInTemplate(reports::kTicketTemplate, nullptr);
        QVERIFY(layout);
        auto changed = *layout;
        changed.name += QStringLiteral(" propio");
        // The changed design must be larger than the free space for its save to fail.
        QVERIFY(changed.toJson().size() > 4096);
        QVERIFY(!changed.save(path, &error));
        QVERIFY2(error.startsWith(QStringLiteral("No se pudo guardar el diseño")),
                 qPrintable(error));
    } else {
        IniFile file(path);
        Options o(file);
        QVERIFY(o.load());
        QVERIFY(!o.save(&error));
        QVERIFY2(error.startsWith(QStringLiteral("No se pudo guardar el archivo de configuración")),
                 qPrintable(error));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old bytes stay whole: the failed save neither truncated nor replaced them.
    QCOMPARE(f.readAll(), old);
    // No half-written file left beside it.
    QStringList files{path.section(u'/', -1), "relleno"};
    files.sort();
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files, QDir::Name), files);
}

void TestAdmin::filesForTheOwnerOnly()
{
    // TARVO_HOME is put back right after, so later tests see the value the run started with.
    const QByteArray home = qgetenv("TARVO_HOME");
    const QString folder = m_dir.filePath("datos/Velmira");
    qputenv("TARVO_HOME", folder.toUtf8());
    QCOMPARE(AppPaths::dataFolder(), folder);
    qputenv("TARVO_HOME", home);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Group and others must have no bits on the folder, the owner read, write and enter.
    QCOMPARE(QFileInfo(folder).permissions() & kOwnerGroupOther, ownerOnly | QFileDevice::ExeOwner);

    const QString ini = QDir(folder).filePath("Tarvo.ini");
    IniFile file(ini);
    QVERIFY(Options(file).save());
    // Settings and design files both get read and write for the owner alone.
    QCOMPARE(QFile::permissions(ini) & kOwnerGroupOther, ownerOnly);
    const QString design = QDir(folder).filePath("ticket.json");
    QVERIFY(reports::builtInTemplate(reports::kTicketTemplate, nullptr)->save(design, nullptr));
    QCOMPARE(QFile::permissions(design) & kOwnerGroupOther, ownerOnly);

    // A settings file others can read gets a warning when it holds a password, and only then.
    QVERIFY(
        QFile::setPermissions(ini, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // From here any warning matching "contraseña" fails the test, so loading a group-readable file
    // without a password must stay silent.
    QTest::failOnWarning(QRegularExpression("contraseña"));
    QVERIFY(IniFile(ini).load());
    IniFile withPassword(ini);
    withPassword.setValue("Database", "Password", "secreta");
    QVERIFY(withPassword.save());
    // Others can still read the file, which now stores a password, so this load must warn;
    // ignoreMessage expects that warning and the test fails if it never comes.
    QVERIFY(QFile::setPermissions(ini, ownerOnly | QFileDevice::ReadOther));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("Tarvo.ini guarda una contraseña y otros usuarios "
                                            "pueden leerlo"));
    QVERIFY(IniFile(ini).load());
}

QTEST_MAIN(TestAdmin)
#include "test_admin.moc"
