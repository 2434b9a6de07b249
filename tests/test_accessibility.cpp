#include "Layouts.h"
#include "ProgramFixture.h"
#include "TFMain.h"
#include "TFclave.h"
#include "TFentrar.h"
#include "Templates.h"
#include "TicketDesigner.h"
#include "WindowDriver.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using programfixture::Program;

namespace {

// The window a problem is reported under: its object name, or its class when it has none.
QString windowName(const QWidget *w)
{
    const QWidget *window = w->window();
    return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                          : window->objectName();
}

// Whether w is a box a person types into or chooses in; the line edit inside a spin box, and the
// editors of a grid's cells, belong to their owner. The line edit of an editable combo box is
// asked for itself: a screen reader is on it while the person types, and says its name.
bool isEditableBox(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(p))
            return false;
    }
    if (qobject_cast<const QLineEdit *>(w))
        return !qobject_cast<const QAbstractSpinBox *>(w->parentWidget());
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return !t->isReadOnly();
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// What a screen reader says a box is. On X11 a combo box gives its current text as its name and
// its label through the labelled-by relation, so for it only its own name or its label counts.
QString spokenName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    if (!iface)
        return {};
    if (qobject_cast<QComboBox *>(w)) {
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        const auto labels = iface->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return iface->text(QAccessible::Name);
}

// Each box under root that a screen reader cannot name, each check box without a text and each
// label whose Alt+letter leads nowhere, as "window: object (class)".
QStringList unnamedBoxes(QWidget *root)
{
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    QStringList faults;
    const auto fault = [&](QWidget *w, const char *what) {
        faults << QStringLiteral("%1: %2 (%3) %4")
                      .arg(windowName(w), w->objectName(),
                           QString::fromLatin1(w->metaObject()->className()),
                           QString::fromLatin1(what));
    };
    for (QWidget *w : std::as_const(all)) {
        if (isEditableBox(w)) {
            if (spokenName(w).trimmed().isEmpty())
                fault(w, "sin nombre");
        } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            if (c->text().trimmed().isEmpty() && c->accessibleName().isEmpty())
                fault(w, "sin texto");
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            const bool mnemonic = l->textFormat() != Qt::RichText
                                  && !QKeySequence::mnemonic(l->text()).isEmpty();
            if (mnemonic && !l->buddy())
                fault(w, "con tecla de acceso sin destino");
        }
    }
    return faults;
}

using Build = std::function<void(QWidget *)>;

// A label beside its box in a form, set as its buddy or not.
template <class Box>
Build labelled(bool buddy)
{
    return [=](QWidget *window) {
        auto *form = new QFormLayout(window);
        auto *label = new QLabel(QStringLiteral("&Precio"));
        auto *box = new Box;
        form->addRow(label, box);
        label->setBuddy(buddy ? box : nullptr);
    };
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void walkFindsUnnamedBoxes_data();
    void walkFindsUnnamedBoxes();
    void everyWindowNamesItsBoxes();
    void boxesAreNamedByTheirOwnLabel_data();
    void boxesAreNamedByTheirOwnLabel();
};

void TestAccessibility::walkFindsUnnamedBoxes_data()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<bool>("named");

    QTest::newRow("line edit with its label as buddy") << labelled<QLineEdit>(true) << true;
    QTest::newRow("line edit beside a label not its buddy") << labelled<QLineEdit>(false) << false;
    QTest::newRow("spin box with its label as buddy") << labelled<QSpinBox>(true) << true;
    QTest::newRow("empty combo box with its label as buddy") << labelled<QComboBox>(true) << true;
    QTest::newRow("editable combo box, the label buddy of the combo only")
        << Build([](QWidget *window) {
               auto *form = new QFormLayout(window);
               auto *combo = new QComboBox;
               combo->setEditable(true);
               combo->addItems({QStringLiteral("ADMINISTRADOR"), QStringLiteral("CAJERO")});
               auto *label = new QLabel(QStringLiteral("&Tipo"));
               form->addRow(label, combo);
               label->setBuddy(combo);
           })
        << false;
    QTest::newRow("editable combo box labelled by the shared helper") << Build([](QWidget *window) {
        auto *form = new QFormLayout(window);
        auto *combo = new QComboBox;
        combo->setEditable(true);
        combo->addItems({QStringLiteral("ADMINISTRADOR"), QStringLiteral("CAJERO")});
        form->addRow(buddyLabel(QStringLiteral("&Tipo"), combo), combo);
    }) << true;
    QTest::newRow("combo box with items and no label") << Build([](QWidget *window) {
        auto *combo = new QComboBox(window);
        combo->addItems({QStringLiteral("A"), QStringLiteral("B")});
    }) << false;
    QTest::newRow("line edit with a name of its own") << Build([](QWidget *window) {
        (new QLineEdit(window))->setAccessibleName(QStringLiteral("Código"));
    }) << true;
    QTest::newRow("text box with its text and no label")
        << Build([](QWidget *window) { new QPlainTextEdit(QStringLiteral("notas"), window); })
        << false;
    QTest::newRow("check box without text")
        << Build([](QWidget *window) { new QCheckBox(window); }) << false;
    QTest::newRow("check box with text")
        << Build([](QWidget *window) { new QCheckBox(QStringLiteral("&Activo"), window); }) << true;
    QTest::newRow("read-only text shown")
        << Build([](QWidget *window) { (new QTextEdit(window))->setReadOnly(true); }) << true;
}

void TestAccessibility::walkFindsUnnamedBoxes()
{
    QFETCH(Build, build);
    QFETCH(bool, named);
    QWidget window;
    window.setObjectName(QStringLiteral("Prueba"));
    build(&window);
    const QStringList faults = unnamedBoxes(&window);
    QVERIFY2(faults.isEmpty() == named, qPrintable(faults.join(u'\n')));
    if (!named)
        QVERIFY2(faults.first().startsWith(QStringLiteral("Prueba: ")), qPrintable(faults.first()));
}

void TestAccessibility::everyWindowNamesItsBoxes()
{
    Program p;
    // Dialogs made when they are needed, beside the windows the program keeps.
    TFentrar login(p.dm.DB, QString(), QString());
    TFclave clave(p.dm.DB, 1, QStringLiteral("ADMIN"));
    QString error;
    const auto ticket = reports::builtInTemplate(reports::kTicketTemplate, &error);
    QVERIFY2(ticket, qPrintable(error));
    reports::TicketDesigner designer(*ticket);

    QStringList faults;
    for (QWidget *root : std::initializer_list<QWidget *>{p.FMain, &login, &clave, &designer})
        faults += unnamedBoxes(root);
    // One line each: a failure message is cut short after a few.
    for (const QString &f : std::as_const(faults))
        qWarning().noquote() << f;
    QVERIFY2(faults.isEmpty(),
             qPrintable(QStringLiteral("%1 sin nombre: ver arriba").arg(faults.size())));
}

void TestAccessibility::boxesAreNamedByTheirOwnLabel_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");

    // Rows with two boxes, where a label could name the wrong one, and boxes with no label.
    QTest::newRow("password") << "Fuser"
                              << "ECLAVE"
                              << "CLAVE";
    QTest::newRow("password again") << "Fuser"
                                    << "EREPETIR"
                                    << "REPETIR";
    QTest::newRow("user's kind") << "Fuser"
                                 << "CTIPO"
                                 << "TIPO";
    QTest::newRow("card amount") << "cobrarDlg"
                                 << "EpagoTarj"
                                 << "Monto Tarjeta";
    QTest::newRow("cash amount") << "cobrarDlg"
                                 << "ecobra"
                                 << "Monto $";
    QTest::newRow("period's end") << "Fventas"
                                  << "hasta"
                                  << "Hasta";
    QTest::newRow("customer") << "Fnueva"
                              << "apellidocli"
                              << "Apellido";
    QTest::newRow("barcode") << "FMain"
                             << "Ecodigo"
                             << "CODIGO DE BARRAS";
    QTest::newRow("scale label, no label on screen") << "FMain"
                                                     << "COD_PESABLE"
                                                     << "Código de balanza";
}

void TestAccessibility::boxesAreNamedByTheirOwnLabel()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, name);
    Program p;
    QWidget *w = window == p.FMain->objectName() ? p.FMain : p.FMain->findChild<QWidget *>(window);
    QVERIFY2(w, qPrintable(window));
    auto *b = w->findChild<QWidget *>(box);
    QVERIFY2(b, qPrintable(box));
    QCOMPARE(spokenName(b), name);
    if (auto *combo = qobject_cast<QComboBox *>(b); combo && combo->lineEdit())
        QCOMPARE(spokenName(combo->lineEdit()), name);
    windowdriver::shoot(w, QStringLiteral("nombres-") + window);
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
