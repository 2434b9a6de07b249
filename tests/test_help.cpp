/*
 * Checks the help pages built into the program under the ":/help/" resources, and the window that
 * shows them. One test walks the links breadth-first from index.html; it fails on a link to a page
 * that was not built in, and on a built page that no walk reaches. Another requires each page to
 * declare UTF-8 and to carry an h1 equal to its title, with index.html excepted. The last opens
 * HelpWindow at a context number and reads the title shown by its text browser.
 */
#include "HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QtTest>

namespace {

const QString kHelp = QStringLiteral(":/help/");

// A resource that cannot be opened gives an empty string and so yields no links; a missing page is
// reported by the link check instead.
QString page(const QString &name)
{
    QFile file(kHelp + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList links(const QString &html)
{
    // Captures each link target up to a quote or '#', so "a.html#b" counts as "a.html", and a link
    // made only of "#b" matches nothing.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)"));
    QStringList out;
    for (const QRegularExpressionMatch &m : href.globalMatch(html))
        out << m.captured(1);
    return out;
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    // A page built into the program that no link reaches is a page nobody finds, and a link to
    // a page that was not built in shows an empty window.
    void everyPageIsLinkedAndEveryLinkHasItsPage()
    {
        const QStringList built = QDir(kHelp).entryList({QStringLiteral("*.html")});
        QVERIFY(built.contains(QStringLiteral("index.html")));
        // A page is marked reached when it is queued, so a page linked from many places, or inside
        // a cycle, is read only once and the walk ends.
        QSet<QString> reached{QStringLiteral("index.html")};
        QStringList queue{QStringLiteral("index.html")};
        while (!queue.isEmpty()) {
            const QString from = queue.takeFirst();
            for (const QString &to : links(page(from))) {
                QVERIFY2(built.contains(to), qPrintable(from + " links to a missing " + to));
                if (!reached.contains(to)) {
                    reached.insert(to);
                    queue << to;
                }
            }
        }
        for (const QString &name : built)
            QVERIFY2(reached.contains(name), qPrintable(name + " is reached from no page"));
    }

    void everyPageIsTitled()
    {
        // The dot does not match a line break here, so a title split over two lines counts as no
        // title.
        static const QRegularExpression title(QStringLiteral("<title>(.+)</title>"));
        for (const QString &name : QDir(kHelp).entryList({QStringLiteral("*.html")})) {
            const QString html = page(name);
            QVERIFY2(html.contains(QStringLiteral("<meta charset=\"utf-8\">")), qPrintable(name));
            const QRegularExpressionMatch m = title.match(html);
            QVERIFY2(m.hasMatch(), qPrintable(name));
            QVERIFY2(html.contains(QStringLiteral("<h1>") + m.captured(1) + QStringLiteral("</h1>"))
                         || name == QStringLiteral("index.html"),
                     qPrintable(name + " has a heading other than its title"));
        }
    }

    void aContextShowsItsPageAndAnUnknownOneTheContents_data()
    {
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("title");
        QTest::newRow("main window") << 40 << QStringLiteral("La ventana de ventas");
        QTest::newRow("login") << 1011 << QStringLiteral("Entrar al sistema");
        QTest::newRow("contents") << 0 << QStringLiteral("Manual de Tarvo");
        QTest::newRow("unknown") << 77 << QStringLiteral("Manual de Tarvo");
    }

    void aContextShowsItsPageAndAnUnknownOneTheContents()
    {
        QFETCH(int, context);
        QFETCH(QString, title);
        HelpWindow help;
        help.showTopic(context);
        auto *browser = help.findChild<QTextBrowser *>();
        QVERIFY(browser);
        QCOMPARE(browser->documentTitle(), title);
    }
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
