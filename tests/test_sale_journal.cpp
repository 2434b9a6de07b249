// The open sale's journal: a sale comes back whole from its file, a damaged end of the file loses
// only the change it was writing, a change the disk refuses is refused, and a sale whose store
// committed before its journal was cleared is not stored twice.
#include "Checkout.h"
#include "CounterFixture.h"
#include "SaleJournal.h"
#include "SaleStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <zlib.h>

using counterfixture::cell;
using counterfixture::units;

namespace {

QString journalPath()
{
    return SaleJournal::pathFor(TestDatabase::scratchFolder(), QStringLiteral("CAJA1"));
}

// Every cell of every row, as the grid shows them, with the document and the token.
QStringList shown(const OpenSale &sale)
{
    QStringList out{sale.letter() + u'|' + QString::number(sale.customerId()) + u'|'
                        + sale.customerName(),
                    sale.total().toString(), sale.token()};
    for (int row = 0; row < sale.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < OpenSale::ColumnCount; ++c)
            cells << cell(sale, row, c);
        out << cells.join(u'|');
    }
    for (const SaleLine &l : sale.linesInEntryOrder())
        out << QStringLiteral("entrada ") + l.codigo + u' ' + QString::number(int(l.kind));
    return out;
}

// A counter whose sale writes to the journal at path, which starts out missing.
struct JournalledCounter : counterfixture::Counter
{
    explicit JournalledCounter(const QString &path = journalPath())
        : journal(path)
    {
        QFile::remove(path);
        journal.restore(sale);
    }
    void add(const QString &code, int n = 1)
    {
        QVERIFY(counter.IngresarCodigo(code, units(n), 0).added);
    }

    SaleJournal journal;
};

// What a new start of the register finds in the journal.
struct Restarted
{
    explicit Restarted(const QString &path = journalPath())
        : journal(path)
    {
        found = journal.restore(sale);
    }
    OpenSale sale;
    SaleJournal journal;
    bool found = false;
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Rewrites one record of the journal at path with a field set to value (a null value removes it)
// and its checksum made again, as a damaged or forged file would hold it.
void forgeRecord(const QString &path, int record, const QString &field, const QJsonValue &value)
{
    QList<QByteArray> records = fileBytes(path).split('\n');
    QVERIFY(record < records.size());
    QJsonObject o = QJsonDocument::fromJson(records.at(record).mid(9)).object();
    QVERIFY(!o.isEmpty());
    if (value.isNull())
        o.remove(field);
    else
        o.insert(field, value);
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    const auto sum = quint32(
        ::crc32(0L, reinterpret_cast<const Bytef *>(json.constData()), uInt(json.size())));
    records[record] = QByteArray::number(sum, 16).rightJustified(8, '0') + ' ' + json;
    writeBytes(path, records.join('\n'));
}

} // namespace

class TestSaleJournal : public QObject
{
    Q_OBJECT

private slots:
    void everythingTheSaleHoldsComesBack();
    void damagedEndLosesOnlyThatChange_data();
    void damagedEndLosesOnlyThatChange();
    void endingTheSaleEmptiesTheJournal_data();
    void endingTheSaleEmptiesTheJournal();
    void storedBeforeTheJournalWasClearedIsNotStoredAgain();
    void changeTheDiskRefusesIsRefused_data();
    void changeTheDiskRefusesIsRefused();
    void eachRegisterHasAFileOfItsOwn();
    void forgedJournalIsRebuiltOrRefused_data();
    void forgedJournalIsRebuiltOrRefused();
    void hugeQuantityIsRefusedBeforeItIsWorkedWith_data();
    void hugeQuantityIsRefusedBeforeItIsWorkedWith();
};

void TestSaleJournal::everythingTheSaleHoldsComesBack()
{
    QStringList before;
    {
        JournalledCounter c;
        QVERIFY(c.sale.setDocument("A", 7, "GÓMEZ Ñandú"));
        c.add("779", 3);
        c.add("123");
        QVERIFY(c.counter.AgregarManual("FIAMBRES", "15.55", 1).added);
        QVERIFY(c.counter.Devolver(c.articulo("123"), 0).added);
        // A line inserted where the cashier's cursor is, and a quantity typed over in the grid.
        QVERIFY(c.counter.IngresarCodigo("999", units(1), 2).added);
        QVERIFY(c.sale.setData(c.sale.index(4, OpenSale::CANTIDAD), "2"));
        // A document chosen halfway counts for the whole sale.
        QVERIFY(c.sale.setDocument("B", 8, "PÉREZ"));
        before = shown(c.sale);
        // The program ends here without storing or voiding: nothing else is written.
    }
    Restarted r;
    QVERIFY(r.found);
    QCOMPARE(shown(r.sale), before);
    QCOMPARE(r.sale.rowCount(), 5);
    QVERIFY(r.sale.journalled());

    // The recovered sale goes on being journalled from where it stood.
    QVERIFY(r.sale.setData(r.sale.index(0, OpenSale::CANTIDAD), "4"));
    const QStringList changed = shown(r.sale);
    QVERIFY(changed != before);
    Restarted again;
    QCOMPARE(shown(again.sale), changed);
}

void TestSaleJournal::damagedEndLosesOnlyThatChange_data()
{
    // How the file ends after a power cut, and how many of its three lines survive.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("lines");
    QTest::newRow("last record cut short") << "cut 20" << 2;
    QTest::newRow("last record without its end of line") << "cut 1" << 2;
    QTest::newRow("zeros after the last record") << "zeros" << 3;
    QTest::newRow("a byte changed in the second line") << "flip" << 1;
    QTest::newRow("first line cut: only the document") << "first" << 0;
}

void TestSaleJournal::damagedEndLosesOnlyThatChange()
{
    QFETCH(QString, damage);
    QFETCH(int, lines);
    QStringList tokens;
    QList<Money> totals;
    {
        JournalledCounter c;
        for (const char *code : {"779", "123", "779"}) {
            c.add(code);
            tokens << c.sale.token();
            totals << c.sale.total();
        }
    }
    QByteArray bytes = fileBytes(journalPath());
    const QList<QByteArray> records = bytes.split('\n'); // document, three lines, empty
    QCOMPARE(records.size(), 5);
    if (damage.startsWith("cut"))
        bytes.chop(damage.mid(4).toInt());
    else if (damage == "zeros")
        bytes.append(QByteArray(4096, '\0'));
    else if (damage == "flip")
        bytes[records.at(0).size() + records.at(1).size() + 2 + 30] ^= 0x01;
    else
        bytes = records.at(0) + '\n' + records.at(1).left(25);
    writeBytes(journalPath(), bytes);

    Restarted r;
    QCOMPARE(r.found, lines > 0);
    QCOMPARE(r.sale.rowCount(), lines);
    if (lines == 0) {
        QVERIFY(!QFile::exists(journalPath()));
        QCOMPARE(r.sale.letter(), QString("C"));
        return;
    }
    QCOMPARE(r.sale.total(), totals.at(lines - 1));
    QCOMPARE(r.sale.token(), tokens.at(lines - 1));
    // The damaged end is gone from the file: what is journalled next is found after it.
    const QString kept = r.sale.token();
    QVERIFY(r.sale.setData(r.sale.index(0, OpenSale::CANTIDAD), "5"));
    QVERIFY(r.sale.token() != kept);
    Restarted again;
    QCOMPARE(again.sale.rowCount(), lines);
    QCOMPARE(cell(again.sale, 0, OpenSale::CANTIDAD), QString("5"));
    QCOMPARE(again.sale.token(), r.sale.token());
}

void TestSaleJournal::endingTheSaleEmptiesTheJournal_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("voided") << false;
    QTest::newRow("stored") << true;
}

void TestSaleJournal::endingTheSaleEmptiesTheJournal()
{
    QFETCH(bool, stored);
    JournalledCounter c;
    QVERIFY(c.sale.setDocument("A", 1, OpenSale::kInitialCustomer));
    c.add("779");
    c.add("123");
    QVERIFY(QFile::exists(journalPath()));
    if (stored) {
        Checkout checkout(c.t.dm.DB, c.sale, testdb::kOperador, c.options, {});
        checkout.cobrar(Cobro{});
        QCOMPARE(testdb::scalar(c.t.dm.DB, "SELECT COUNT(*) FROM DOCUMENTOS").toInt(), 1);
    } else {
        c.sale.clear();
    }
    QVERIFY(c.sale.isEmpty());
    QVERIFY(!QFile::exists(journalPath()));
    QVERIFY(!Restarted().found);

    // The next sale starts a journal of its own, with the document still in force.
    c.add("999");
    Restarted next;
    QVERIFY(next.found);
    QCOMPARE(next.sale.rowCount(), 1);
    QCOMPARE(next.sale.letter(), QString("A"));
}

void TestSaleJournal::storedBeforeTheJournalWasClearedIsNotStoredAgain()
{
    // The store committed, then the register died before the sale and its journal were cleared.
    JournalledCounter c;
    c.add("779", 2);
    c.add("123");
    const QString token = c.sale.token();
    QVERIFY(!GuardarDocumento(c.t.dm.DB, c.sale, testdb::kOperador).yaGuardado);

    Restarted r;
    QVERIFY(r.found);
    QCOMPARE(r.sale.token(), token);
    Checkout checkout(c.t.dm.DB, r.sale, testdb::kOperador, c.options, {});
    QVERIFY(checkout.cobrar(Cobro{}).yaGuardado);
    QCOMPARE(testdb::rows(c.t.dm.DB, "SELECT COUNT(*), MAX(TOKEN_VENTA) FROM DOCUMENTOS"),
             QStringList{"1|" + token});
    QCOMPARE(testdb::rows(c.t.dm.DB, "SELECT COUNT(*), SUM(CANTIDAD) FROM DETALLE_DOC"),
             QStringList{"2|3"});
    QCOMPARE(testdb::scalar(c.t.dm.DB, "SELECT CANTIDAD_V FROM ARTICULOS WHERE ID = 10").toInt(),
             2);
    QVERIFY(r.sale.isEmpty());
    QVERIFY(!QFile::exists(journalPath()));
}

void TestSaleJournal::changeTheDiskRefusesIsRefused_data()
{
    QTest::addColumn<bool>("fullDisk"); // else the data folder is gone
    QTest::newRow("folder removed") << false;
    QTest::newRow("full disk") << true;
}

void TestSaleJournal::changeTheDiskRefusesIsRefused()
{
    QFETCH(bool, fullDisk);
    TmpfsMount disk(64);
    if (fullDisk && !disk.mounted())
        QSKIP("mounting a small tmpfs needs root");
    QTemporaryDir folder;
    const QString path = (fullDisk ? disk.path() : folder.path()) + "/venta.diario";
    JournalledCounter c(path);
    c.add("779");
    if (fullDisk)
        disk.fillLeaving(0);
    else
        QVERIFY(QDir(folder.path()).removeRecursively());

    // Lines go on fitting in the file's last block until one does not.
    SaleCounter::Result r;
    for (int i = 0; i < 200 && (r = c.counter.IngresarCodigo("123", units(1), 0)).added; ++i) {}
    QVERIFY(!r.added);
    QVERIFY2(r.message.startsWith("No se pudo anotar la venta en curso"), qPrintable(r.message));
    const QStringList before = shown(c.sale);
    if (fullDisk) {
        // Every line shown is in the file, and no half-written record hides what comes after
        // once there is room again.
        QCOMPARE(shown(Restarted(path).sale), before);
        QVERIFY(QFile::remove(disk.path() + "/relleno"));
        c.add("999");
        QCOMPARE(shown(Restarted(path).sale), shown(c.sale));
        return;
    }
    QCOMPARE(c.sale.rowCount(), 1);
    QSignalSpy rejected(&c.sale, &OpenSale::editRejected);
    QVERIFY(!c.sale.setDocument("B", 1, OpenSale::kInitialCustomer));
    QVERIFY(!c.sale.setData(c.sale.index(0, OpenSale::CANTIDAD), "3"));
    QCOMPARE(rejected.size(), 2);
    QCOMPARE(shown(c.sale), before);
}

void TestSaleJournal::eachRegisterHasAFileOfItsOwn()
{
    const QString folder = TestDatabase::scratchFolder();
    QVERIFY(SaleJournal::pathFor(folder, "CAJA1") != SaleJournal::pathFor(folder, "CAJA2"));
    // A name from the settings file cannot point anywhere else.
    for (const char *name : {"../../ETC", "A/B", "..", "CAJA 1"})
        QCOMPARE(QFileInfo(SaleJournal::pathFor(folder, name)).absolutePath(),
                 QDir(folder).absolutePath());
}

void TestSaleJournal::forgedJournalIsRebuiltOrRefused_data()
{
    // The journal holds the document (record 0), ten of an article at 100,00 with 21 % VAT
    // (record 1), one at 5,00 (record 2) and the first line's quantity changed to 12 (record 3).
    // One field of one record is forged; what comes back is what a scan makes of what is left,
    // or the forged record is refused, with the records after it.
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("lines");
    QTest::addColumn<qint64>("total");    // cents
    QTest::addColumn<QString>("refused"); // part of the Spanish reason; empty: nothing refused
    const qint64 huge = std::numeric_limits<qint64>::max();
    const QString bigToken(100000, u'a');
    QTest::newRow("as written") << 1 << "codigo" << QJsonValue("779") << 2 << qint64(120500)
                                << QString();
    QTest::newRow("subtotal far below the price")
        << 1 << "subtotal" << QJsonValue(1) << 2 << qint64(120500) << QString();
    QTest::newRow("VAT amount that is not the rate's")
        << 1 << "importeIva" << QJsonValue(99999) << 2 << qint64(120500) << QString();
    QTest::newRow("VAT of 500 %") << 1 << "iva" << QJsonValue(50000) << 0 << qint64(0)
                                  << "alícuota de IVA";
    QTest::newRow("negative VAT") << 2 << "iva" << QJsonValue(-2100) << 1 << qint64(100000)
                                  << "alícuota de IVA";
    QTest::newRow("token of 100,000 characters")
        << 2 << "token" << QJsonValue(bigToken) << 1 << qint64(100000) << "marca de la venta";
    QTest::newRow("token of another form")
        << 3 << "token" << QJsonValue("{0ab1}") << 2 << qint64(100500) << "marca de la venta";
    QTest::newRow("no token") << 0 << "token" << QJsonValue() << 0 << qint64(0)
                              << "marca de la venta";
    QTest::newRow("largest quantity there is")
        << 1 << "cantidad" << QJsonValue(huge) << 0 << qint64(0) << "cantidad";
    QTest::newRow("lowest quantity there is")
        << 1 << "cantidad" << QJsonValue(std::numeric_limits<qint64>::min()) << 0 << qint64(0)
        << "cantidad";
    QTest::newRow("quantity changed to the largest there is")
        << 3 << "cantidad" << QJsonValue(huge) << 2 << qint64(100500) << "cantidad";
    QTest::newRow("quantity changed beyond a line's")
        << 3 << "cantidad" << QJsonValue(qint64(100'000'000)) << 2 << qint64(100500) << "cantidad";
    QTest::newRow("price beyond what is stored")
        << 2 << "precio" << QJsonValue(huge / 2) << 1 << qint64(100000) << "importe";
    QTest::newRow("document that does not exist")
        << 0 << "letra" << QJsonValue("ZZ") << 0 << qint64(0) << "comprobante";
    QTest::newRow("change of a line that is not there")
        << 3 << "fila" << QJsonValue(7) << 2 << qint64(100500) << "ninguna línea";
}

void TestSaleJournal::forgedJournalIsRebuiltOrRefused()
{
    QFETCH(int, record);
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(int, lines);
    QFETCH(qint64, total);
    QFETCH(QString, refused);
    const QString path = journalPath();
    QFile::remove(path);
    {
        SaleJournal journal(path);
        OpenSale sale;
        journal.restore(sale);
        QVERIFY(sale.addLine(SaleLine::article(
            {1, "779", "LECHE", Money::fromUnits(10000), Rate::fromUnits(2100), 1}, units(10))));
        QVERIFY(sale.addLine(SaleLine::article(
            {2, "123", "PAN", Money::fromUnits(500), Rate::fromUnits(2100), 1}, units(1))));
        QString error;
        QVERIFY2(sale.setQuantity(1, units(12), &error), qPrintable(error));
        QCOMPARE(sale.total().units(), 120500);
    }
    forgeRecord(path, record, field, value);

    QString why;
    OpenSale sale;
    SaleJournal journal(path);
    QCOMPARE(journal.restore(sale, &why), lines > 0);
    QCOMPARE(sale.rowCount(), lines);
    QCOMPARE(sale.total().units(), total);
    if (refused.isEmpty())
        QVERIFY2(why.isEmpty(), qPrintable(why));
    else
        QVERIFY2(why.startsWith("Una anotación de la venta sin terminar no se pudo recuperar")
                     && why.contains(refused),
                 qPrintable(why));
    // Whatever came back is what a scan of the same article makes: never the file's amounts.
    Money sum;
    for (int row = 0; row < sale.rowCount(); ++row) {
        const SaleLine &l = sale.line(row);
        QCOMPARE(l.subtotal, *money::lineAmount(l.precio, l.cantidad));
        QCOMPARE(l.importeIva, money::vatContained(l.precio, l.iva));
        sum += l.subtotal;
    }
    QCOMPARE(sum, sale.total());
    QVERIFY(OpenSale::tokenAllowed(sale.token()));
    if (lines > 0 && refused.isEmpty())
        QCOMPARE(cell(sale, 1, OpenSale::IMPORTE_IVA), Money::fromUnits(1736).toString());
    // A refused record is gone from the file with those after it: the next start agrees.
    sale.setJournal(nullptr);
    Restarted again;
    QCOMPARE(again.sale.rowCount(), lines);
    QCOMPARE(again.sale.total().units(), total);
}

void TestSaleJournal::hugeQuantityIsRefusedBeforeItIsWorkedWith_data()
{
    // A quantity typed in the grid over a line at 100,00, in thousandths.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("beyond a line's") << "100000"
                                     << "La cantidad es demasiado grande.";
    QTest::newRow("whose amount does not fit in 64 bits") << "999999999999"
                                                          << "La cantidad es demasiado grande.";
    QTest::newRow("negative whose amount does not fit") << "-999999999999"
                                                        << "La cantidad es demasiado grande.";
    QTest::newRow("more digits than any quantity")
        << "99999999999999999999"
        << "La cantidad \"99999999999999999999\" no es un número válido.";
}

void TestSaleJournal::hugeQuantityIsRefusedBeforeItIsWorkedWith()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    JournalledCounter c;
    QVERIFY(c.sale.addLine(SaleLine::article(
        {1, "779", "LECHE", Money::fromUnits(10000), Rate::fromUnits(2100), 1}, units(1))));
    const QByteArray journalled = fileBytes(journalPath());
    const QStringList before = shown(c.sale);
    QSignalSpy rejected(&c.sale, &OpenSale::editRejected);
    QVERIFY(!c.sale.setData(c.sale.index(0, OpenSale::CANTIDAD), typed));
    QCOMPARE(rejected.size(), 1);
    QCOMPARE(rejected.at(0).at(0).toString(), message);
    QCOMPARE(shown(c.sale), before);
    QCOMPARE(fileBytes(journalPath()), journalled);
}

QTEST_GUILESS_MAIN(TestSaleJournal)
#include "test_sale_journal.moc"
