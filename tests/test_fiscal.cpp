/*
 * Checks the fiscal rules that need no network: CUIT text validation, the authority's code tables,
 * the document type a shop and receiver lead to, per-rate VAT totals, printed document numbers
 * read both ways, and the QR payload. Data-driven checks come in pairs: an _data slot fills rows,
 * and QTest runs the slot of the same name once per row. The helpers in the anonymous namespace
 * parse rates, lines and expected VAT rows from text in the C locale, so the tables read the same
 * on any machine. The slots share no state; qrCarriesTheDocument changes the default locale and
 * puts it back.
 */
#include "Cuit.h"
#include "FiscalCodes.h"
#include "FiscalKind.h"
#include "FiscalQr.h"
#include "FiscalTotals.h"
#include "TestTables.h"

#include <QJsonDocument>
#include <QtTest>

// Lets QTest keep these types in its row tables, which store each cell as a QVariant.
Q_DECLARE_METATYPE(QList<FiscalLine>)
Q_DECLARE_METATYPE(QList<AlicIva>)
Q_DECLARE_METATYPE(ShopCondition)

namespace {

// Parses in the C locale, so "10.5" always takes a dot; the result is dereferenced unchecked, so
// every literal given must be a rate the parser accepts.
Rate r(const char *text)
{
    return *Rate::parse(QString::fromLatin1(text), QLocale::c());
}

// A line as the counter makes it: price x quantity rounded to the cent.
FiscalLine line(const char *price, const char *quantity, const char *rate)
{
    // Quantities such as "0.735" or "-1" are read the same way; the rows below use a negative
    // quantity for a returned line.
    const Quantity q = *Quantity::parse(QString::fromLatin1(quantity), QLocale::c());
    // The line keeps only the rounded subtotal and its rate, not the price or quantity it came
    // from.
    return {*money::lineAmount(m(price), q), r(rate)};
}

// One expected VAT row: the authority's Iva Id, the rate, the taxable base and the VAT, with the
// amounts given as text.
AlicIva alic(int id, const char *rate, const char *base, const char *vat)
{
    return {id, r(rate), m(base), m(vat)};
}

} // namespace

// QTest runs these private slots in declaration order.
class TestFiscal : public QObject
{
    Q_OBJECT

private slots:
    void cuitCheck_data();
    void cuitCheck();
    void codesTables();
    void kindOfDocument_data();
    void kindOfDocument();
    void totalsPerRate_data();
    void totalsPerRate();
    void totalsRefuseAnUnknownRate();
    void printedNumber();
    void printedNumberAsTyped_data();
    void printedNumberAsTyped();
    void qrCarriesTheDocument();
};

// The accepted rows match the usual mod-11 CUIT check: for 20-12345678-6 the weights
// 5,4,3,2,7,6,5,4,3,2 on the first ten digits give 148, 148 mod 11 is 5, and 11 − 5 = 6; for
// 20-00000001-0 the remainder is 1, the digit would be 10, and no single digit matches.
void TestFiscal::cuitCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digits"); // empty when the text has not 11 digits
    QTest::addColumn<QString>("error");  // a part of the message; empty when valid

    QTest::newRow("person with dashes") << "20-12345678-6"
                                        << "20123456786"
                                        << "";
    QTest::newRow("person with blanks") << "27 25456789 8"
                                        << "27254567898"
                                        << "";
    QTest::newRow("bare digits") << "30712345671"
                                 << "30712345671"
                                 << "";
    // Blanks around the text are dropped before counting: 3 × 5 = 15, 15 mod 11 = 4, and 11 − 4 =
    // 7.
    QTest::newRow("blanks around") << "  30-00000000-7 "
                                   << "30000000007"
                                   << "";
    // Here 2 × 5 + 3 × 4 = 22 leaves remainder 0, and the expected digit is 0, not 11.
    QTest::newRow("remainder 0 gives digit 0") << "23-00000000-0"
                                               << "23000000000"
                                               << "";
    QTest::newRow("kind 33") << "33-50012345-7"
                             << "33500123457"
                             << "";
    QTest::newRow("kind 24") << "24-00000001-5"
                             << "24000000015"
                             << "";
    QTest::newRow("kind 34") << "34-12345678-7"
                             << "34123456787"
                             << "";
    QTest::newRow("wrong digit") << "20-12345678-3"
                                 << "20123456783"
                                 << "El dígito verificador del CUIT no corresponde";
    QTest::newRow("digit would be 10") << "20-00000001-0"
                                       << "20000000010"
                                       << "El dígito verificador del CUIT no corresponde";
    QTest::newRow("too short") << "20-1234567-6"
                               << ""
                               << "El CUIT debe tener 11 dígitos";
    QTest::newRow("too long") << "201234567861"
                              << ""
                              << "El CUIT debe tener 11 dígitos";
    QTest::newRow("empty") << ""
                           << ""
                           << "El CUIT debe tener 11 dígitos";
    // Dashes and blanks are dropped as separators, but a letter or a dot is refused before the
    // digits are counted, so digits stays empty.
    QTest::newRow("letters") << "20-1234S678-6"
                             << ""
                             << "solo puede tener números";
    QTest::newRow("dots") << "20.12345678.6"
                          << ""
                          << "solo puede tener números";
    // The prefix is checked after the count, so 11 digits with an unknown prefix still fill
    // digits.
    QTest::newRow("unknown kind") << "21-12345678-6"
                                  << "21123456786"
                                  << "El CUIT debe empezar con 20, 23, 24, 27, 30, 33 o 34";
}

// Each row is checked three ways: the digits read, validity matching an empty expected error, and
// the message holding the expected fragment.
void TestFiscal::cuitCheck()
{
    QFETCH(QString, text);
    QFETCH(QString, digits);
    QFETCH(QString, error);

    const CuitCheck c = cuit::check(text);
    QCOMPARE(c.digits, digits);
    QCOMPARE(c.isValid(), error.isEmpty());
    QVERIFY2(error.isEmpty() ? c.error.isEmpty() : c.error.contains(error), qPrintable(c.error));
    // formatted puts the dashes back; removing them must give the same 11 digits.
    if (c.isValid())
        QCOMPARE(cuit::formatted(c.digits).remove(u'-'), c.digits);
    // The second argument names the document in the messages: checked as CUIL, no message may
    // mention CUIT, on every row, valid ones included.
    QVERIFY(cuit::check(text, QStringLiteral("CUIL")).error.count(QStringLiteral("CUIT")) == 0);
}

void TestFiscal::codesTables()
{
    // QCOMPARE on lists checks order too, so the table must list exactly these condition ids, in
    // this order.
    const QList<int> ids{1, 4, 5, 6, 7, 8, 9, 10, 13, 15, 16};
    QList<int> inTable;
    for (const ReceiverCondition &c : fiscalCodes::receiverConditions())
        inTable << c.id;
    QCOMPARE(inTable, ids);
    QCOMPARE(fiscalCodes::findReceiverCondition(fiscalCodes::consumidorFinal)->name,
             QStringLiteral("Consumidor Final"));
    QCOMPARE(fiscalCodes::findReceiverCondition(1)->name,
             QStringLiteral("IVA Responsable Inscripto"));
    // Id 2 lies between listed ids and must not be found.
    QVERIFY(!fiscalCodes::findReceiverCondition(2));

    QCOMPARE(fiscalCodes::findReceiverDocument(80)->name, QStringLiteral("CUIT"));
    QCOMPARE(fiscalCodes::findReceiverDocument(86)->name, QStringLiteral("CUIL"));
    QCOMPARE(fiscalCodes::findReceiverDocument(96)->name, QStringLiteral("DNI"));
    // Document 99 must exist; only its presence is checked, not its name.
    QVERIFY(fiscalCodes::findReceiverDocument(99));
    QVERIFY(!fiscalCodes::findReceiverDocument(87));

    // The Iva Ids do not follow the rates' order: 2.5 % is 9 and 5 % is 8.
    const QList<std::pair<const char *, int>> rates{{"0", 3},    {"2.5", 9}, {"5", 8},
                                                    {"10.5", 4}, {"21", 5},  {"27", 6}};
    for (const auto &[rate, id] : rates)
        QCOMPARE(fiscalCodes::ivaId(r(rate)), std::optional<int>(id));
    // Rates near a known one, and negative ones, get no id, so the match is exact, not nearest.
    for (const char *unknown : {"10", "19", "21.01", "-21"})
        QCOMPARE(fiscalCodes::ivaId(r(unknown)), std::nullopt);

    // Each shop condition's name must read back to the same condition, and an unlisted name gives
    // nothing.
    for (ShopCondition c :
         {ShopCondition::ResponsableInscripto, ShopCondition::Monotributo, ShopCondition::Exento})
        QCOMPARE(fiscalCodes::shopConditionFromName(fiscalCodes::shopConditionName(c)), c);
    QCOMPARE(fiscalCodes::shopConditionFromName(QStringLiteral("Otro")), std::nullopt);
}

// Rows: shop condition, letter chosen at the counter, receiver's condition id, document type sent
// to the authority, whether that type itemises VAT, and an error fragment.
void TestFiscal::kindOfDocument_data()
{
    QTest::addColumn<ShopCondition>("shop");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("receiver");
    QTest::addColumn<int>("cbteTipo"); // 0: not sent
    QTest::addColumn<bool>("carriesVat");
    QTest::addColumn<QString>("error");

    const auto ri = ShopCondition::ResponsableInscripto;
    const auto mono = ShopCondition::Monotributo;
    const auto exento = ShopCondition::Exento;
    // A responsable inscripto issues type 1 to receivers 1, 6 and 13; it refuses A for a final
    // consumer (5), pointing to a B, and for an exempt (4).
    QTest::newRow("RI: A to an RI") << ri << "A" << 1 << 1 << true << "";
    QTest::newRow("RI: A to a monotributista") << ri << "A" << 6 << 1 << true << "";
    QTest::newRow("RI: A to a social monotributista") << ri << "A" << 13 << 1 << true << "";
    QTest::newRow("RI: A to a final consumer")
        << ri << "A" << 5 << 0 << false << "emita una Factura B";
    QTest::newRow("RI: A to an exempt") << ri << "A" << 4 << 0 << false << "IVA Sujeto Exento";
    QTest::newRow("RI: B to a final consumer") << ri << "B" << 5 << 6 << true << "";
    QTest::newRow("RI: B to an exempt") << ri << "B" << 4 << 6 << true << "";
    // The letter C from an RI shop is sent as type 6, the same as B.
    QTest::newRow("RI: ticket to a final consumer") << ri << "C" << 5 << 6 << true << "";
    // Notes follow the receiver: 3 and 2 where the receiver would get an A, 8 and 7 where it would
    // get a B.
    QTest::newRow("RI: credit note to an RI") << ri << "NC" << 1 << 3 << true << "";
    QTest::newRow("RI: credit note to a final consumer") << ri << "NC" << 5 << 8 << true << "";
    QTest::newRow("RI: debit note to a monotributista") << ri << "ND" << 6 << 2 << true << "";
    QTest::newRow("RI: debit note to a final consumer") << ri << "ND" << 5 << 7 << true << "";
    // P and R are not sent, yet they are no error either: type 0 with an empty message.
    QTest::newRow("RI: quotation") << ri << "P" << 1 << 0 << false << "";
    QTest::newRow("RI: delivery note") << ri << "R" << 5 << 0 << false << "";
    // Monotributo and Exento shops send only types 11, 12 and 13, none of which carry VAT, and
    // they refuse A and B.
    QTest::newRow("mono: A to an RI")
        << mono << "A" << 1 << 0 << false << "Un comercio Monotributo no emite Factura A";
    QTest::newRow("mono: B") << mono << "B" << 5 << 0 << false << "elija la Factura C";
    QTest::newRow("mono: ticket") << mono << "C" << 5 << 11 << false << "";
    QTest::newRow("mono: credit note") << mono << "NC" << 1 << 13 << false << "";
    QTest::newRow("mono: debit note") << mono << "ND" << 5 << 12 << false << "";
    QTest::newRow("mono: quotation") << mono << "P" << 5 << 0 << false << "";
    QTest::newRow("exento: ticket") << exento << "C" << 5 << 11 << false << "";
    QTest::newRow("exento: A to an RI")
        << exento << "A" << 1 << 0 << false << "Un comercio Exento no emite Factura A";
    QTest::newRow("exento: credit note") << exento << "NC" << 4 << 13 << false << "";
    // Condition 2, absent from the table, blocks the document even with a valid letter.
    QTest::newRow("unknown receiver condition")
        << ri << "B" << 2 << 0 << false << "corríjala en los datos del cliente";
    // A letter outside the known set gives type 0 and an error.
    QTest::newRow("unknown letter") << ri << "X" << 5 << 0 << false << "no se autorizan";
}

// carriesVat is compared only for documents that are sent, since a type of 0 has nothing to
// itemise.
void TestFiscal::kindOfDocument()
{
    QFETCH(ShopCondition, shop);
    QFETCH(QString, letter);
    QFETCH(int, receiver);
    QFETCH(int, cbteTipo);
    QFETCH(bool, carriesVat);
    QFETCH(QString, error);

    const FiscalKind k = fiscalKind::of(shop, letter, receiver);
    QCOMPARE(k.cbteTipo, cbteTipo);
    QCOMPARE(k.isSent(), cbteTipo != 0);
    QVERIFY2(error.isEmpty() ? k.error.isEmpty() : k.error.contains(error), qPrintable(k.error));
    if (k.isSent())
        QCOMPARE(k.carriesVat(), carriesVat);
}

// The expected VAT rows come in ascending order of rate, and a rate whose lines sum to zero is
// left out.
void TestFiscal::totalsPerRate_data()
{
    QTest::addColumn<QList<FiscalLine>>("lines");
    QTest::addColumn<QList<AlicIva>>("iva"); // for class B; class C carries none

    QTest::newRow("one rate") << QList<FiscalLine>{line("1210", "1", "21")}
                              << QList<AlicIva>{alic(5, "21", "1000", "210")};
    // Each base is the rate's gross divided by one plus the rate, rounded to the cent, and the VAT
    // is gross minus base: 999.99 at 2.5 % gives 975.595… → 975.60 and 24.39; 123.45 at 5 % gives
    // 117.571… → 117.57 and 5.88.
    QTest::newRow("mixed rates, 0 % as Iva Id 3")
        << QList<FiscalLine>{line("121", "1", "21"),   line("110.50", "1", "10.5"),
                             line("50", "1", "0"),     line("999.99", "1", "2.5"),
                             line("123.45", "1", "5"), line("127", "1", "27")}
        << QList<AlicIva>{alic(3, "0", "50", "0"),        alic(9, "2.5", "975.60", "24.39"),
                          alic(8, "5", "117.57", "5.88"), alic(4, "10.5", "100", "10.50"),
                          alic(5, "21", "100", "21"),     alic(6, "27", "100", "27")};
    // Line by line each 0,10 contains 0,02 of VAT (0,06 in all); the rate's 0,30 contains 0,05.
    QTest::newRow("VAT from the rate's total, not line by line")
        << QList<FiscalLine>{line("0.10", "1", "21"), line("0.10", "1", "21"),
                             line("0.10", "1", "21")}
        << QList<AlicIva>{alic(5, "21", "0.25", "0.05")};
    // 1999.99 × 0.735 = 1469.99265 → 1469.99, / 1.105 → 1330.31, VAT 139.68; 350.50 × 1.250 =
    // 438.125 → 438.13, / 1.27 → 344.98, VAT 93.15.
    QTest::newRow("weighed lines")
        << QList<FiscalLine>{line("1999.99", "0.735", "10.5"), line("350.50", "1.250", "27")}
        << QList<AlicIva>{alic(4, "10.5", "1330.31", "139.68"), alic(6, "27", "344.98", "93.15")};
    // The expected values hold when each 5.005 rounds away from zero, to 5.01 and −5.01: the rate
    // totals 5.01, / 1.21 → 4.14, VAT 0.87.
    QTest::newRow("half cent on weighed lines, both ways")
        << QList<FiscalLine>{line("10.01", "0.500", "21"), line("10.01", "0.500", "21"),
                             line("10.01", "-0.500", "21")}
        << QList<AlicIva>{alic(5, "21", "4.14", "0.87")};
    // 242 sold less 121 returned nets 121, base 100 and VAT 21.
    QTest::newRow("a return within a sale")
        << QList<FiscalLine>{line("121", "2", "21"), line("121", "-1", "21")}
        << QList<AlicIva>{alic(5, "21", "100", "21")};
    // A rate returned more than sold keeps a negative row, −55.25 / 1.105 → −50 and −5.25, still
    // listed before 21 %.
    QTest::newRow("a rate returned more than sold")
        << QList<FiscalLine>{line("121", "1", "21"), line("55.25", "-1", "10.5")}
        << QList<AlicIva>{alic(4, "10.5", "-50", "-5.25"), alic(5, "21", "100", "21")};
    QTest::newRow("a rate that cancels out is left out")
        << QList<FiscalLine>{line("100", "1", "21"), line("100", "-1", "21"),
                             line("110.50", "1", "10.5")}
        << QList<AlicIva>{alic(4, "10.5", "100", "10.50")};
    // When every rate cancels out, no VAT row remains.
    QTest::newRow("total of 0") << QList<FiscalLine>{line("100", "1", "21"),
                                                     line("100", "-1", "21")}
                                << QList<AlicIva>{};
    QTest::newRow("no lines") << QList<FiscalLine>{} << QList<AlicIva>{};
}

// The expected total is the plain sum of the stored subtotals, so per-rate rounding must neither
// add nor lose a cent.
void TestFiscal::totalsPerRate()
{
    QFETCH(QList<FiscalLine>, lines);
    QFETCH(QList<AlicIva>, iva);

    Money storedTotal;
    for (const FiscalLine &l : lines)
        storedTotal += l.subtotal;

    const FiscalTotals b = fiscalTotals::of(lines, FiscalClass::B);
    QVERIFY(b.isValid());
    QCOMPARE(b.iva, iva);
    Money bases, vat;
    for (const AlicIva &a : b.iva) {
        bases += a.baseImp;
        vat += a.importe;
    }
    QCOMPARE(b.impNeto, bases);
    QCOMPARE(b.impIva, vat);
    QCOMPARE(b.impTotal, storedTotal);
    // The authority's identity: untaxed, net, exempt, other taxes and VAT add up to the total.
    QCOMPARE(b.impTotConc + b.impNeto + b.impOpEx + b.impTrib + b.impIva, b.impTotal);

    // Class C reports the whole amount as net, with no VAT.
    const FiscalTotals c = fiscalTotals::of(lines, FiscalClass::C);
    QVERIFY(c.isValid());
    QVERIFY(c.iva.isEmpty());
    QCOMPARE(c.impIva, Money());
    QCOMPARE(c.impNeto, storedTotal);
    QCOMPARE(c.impTotal, storedTotal);
}

void TestFiscal::totalsRefuseAnUnknownRate()
{
    const QList<FiscalLine> lines{line("121", "1", "21"), line("119", "1", "19")};
    // One unsupported rate makes class A refuse all lines: invalid, an error naming 19, no partial
    // VAT rows and a zero total.
    const FiscalTotals b = fiscalTotals::of(lines, FiscalClass::A);
    QVERIFY(!b.isValid());
    QVERIFY2(b.error.contains(QStringLiteral("19")), qPrintable(b.error));
    QVERIFY(b.iva.isEmpty());
    QCOMPARE(b.impTotal, Money());
    // A class C document itemises no rate, so it has nothing to refuse.
    QVERIFY(fiscalTotals::of(lines, FiscalClass::C).isValid());
}

// The point of sale is padded to five digits and the number to eight, joined by a dash; a number
// of 0 is still printed.
void TestFiscal::printedNumber()
{
    QCOMPARE(fiscalCodes::printedNumber(1, 123), QStringLiteral("00001-00000123"));
    QCOMPARE(fiscalCodes::printedNumber(99999, 99999999), QStringLiteral("99999-99999999"));
    QCOMPARE(fiscalCodes::printedNumber(12, 0), QStringLiteral("00012-00000000"));
}

// A dash splits point of sale and number. Without one, the last eight digits are the number and
// the digits before them the point of sale, as 500000001 → 5 and 1. The 3- and 8-digit rows read
// as a bare number.
void TestFiscal::printedNumberAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("ptoVta"); // -1: not a number; 0: a bare number
    QTest::addColumn<qint64>("number");
    QTest::newRow("as printed") << "00005-00000001" << 5 << qint64(1);
    QTest::newRow("without the zeros") << "5-1" << 5 << qint64(1);
    QTest::newRow("without the dash") << "0000500000001" << 5 << qint64(1);
    QTest::newRow("without the dash nor the zeros") << "500000001" << 5 << qint64(1);
    QTest::newRow("with blanks around") << " 00012 - 00000123 " << 12 << qint64(123);
    QTest::newRow("the largest") << "99999-99999999" << 99999 << qint64(99999999);
    QTest::newRow("a bare number") << "123" << 0 << qint64(123);
    QTest::newRow("a bare number with its zeros") << "00000123" << 0 << qint64(123);
    QTest::newRow("empty") << "" << -1 << qint64(0);
    QTest::newRow("letters") << "A-0001" << -1 << qint64(0);
    // A zero number or point of sale, a number over eight digits or a point of sale over five
    // digits is refused.
    QTest::newRow("number zero") << "00001-00000000" << -1 << qint64(0);
    QTest::newRow("point of sale zero") << "0-5" << -1 << qint64(0);
    QTest::newRow("no point of sale before the dash") << "-5" << -1 << qint64(0);
    QTest::newRow("number of nine digits") << "1-123456789" << -1 << qint64(0);
    QTest::newRow("point of sale of six digits") << "123456-1" << -1 << qint64(0);
    QTest::newRow("two dashes") << "1-2-3" << -1 << qint64(0);
}

// read holds a value exactly when the row expects a point of sale of 0 or more.
void TestFiscal::printedNumberAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, ptoVta);
    QFETCH(qint64, number);
    const auto read = fiscalCodes::parsePrintedNumber(typed);
    QCOMPARE(read.has_value(), ptoVta >= 0);
    if (!read)
        return;
    QCOMPARE(read->ptoVta, ptoVta);
    QCOMPARE(read->number, number);
}

void TestFiscal::qrCarriesTheDocument()
{
    FiscalQrData d;
    d.fecha = QDate(2026, 12, 13);
    d.cuit = 30000000007;
    d.ptoVta = 1;
    d.tipoCmp = 6;
    d.nroCmp = 123;
    d.importe = m("1210");
    d.tipoDocRec = 99;
    d.nroDocRec = 0;
    d.codAut = 76123456789012;
    // Keys come in a fixed order, importe has two decimals, and moneda, ctz and tipoCodAut are
    // fixed whatever the data.
    const QByteArray expected =
        R"({"ver":1,"fecha":"2026-12-13","cuit":30000000007,"ptoVta":1,"tipoCmp":6,)"
        R"("nroCmp":123,"importe":1210.00,"moneda":"PES","ctz":1,"tipoDocRec":99,)"
        R"("nroDocRec":0,"tipoCodAut":"E","codAut":76123456789012})";
    QCOMPARE(fiscalQr::json(d), expected);

    const QString prefix = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");
    const QString url = fiscalQr::url(d);
    QVERIFY(url.startsWith(prefix));
    // The url is the prefix followed by base64 of the exact JSON bytes; strict decoding fails on
    // any stray character.
    const QByteArray encoded = url.mid(prefix.size()).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(encoded,
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(decoded);
    QCOMPARE(*decoded, expected);

    // Cents, a CUIT as receiver, and the decimal point whatever the machine's language.
    const QLocale before;
    // That locale writes a decimal comma. The default is restored before any check, because a
    // failing check returns at once and would leave the locale set for the later slots.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    d.importe = m("1234567.05");
    d.tipoDocRec = 80;
    d.nroDocRec = 20123456786;
    const QByteArray json = fiscalQr::json(d);
    QLocale::setDefault(before);
    QVERIFY2(json.contains(R"("importe":1234567.05,)"), json.constData());
    QVERIFY2(json.contains(R"("tipoDocRec":80,"nroDocRec":20123456786,)"), json.constData());
    // The whole text must also be valid JSON, large amounts and receiver numbers included.
    QJsonParseError parseError;
    QJsonDocument::fromJson(json, &parseError);
    QCOMPARE(parseError.error, QJsonParseError::NoError);
}

// Runs every slot under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestFiscal)
#include "test_fiscal.moc"
