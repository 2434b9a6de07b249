/*
 * Builds the closing figures of a date report's days and flattens them into the "frxResumen"
 * dataset. summarize reads them on one connection in turn: the documents grouped by letter and
 * operator, the payments and account receipts by method, the change given, the shop's VAT
 * condition, then every line of the days, streamed once and folded into VAT rates, hours,
 * categories and manual sales. Every amount carries the sign takingsSign gives its document's
 * kind. summaryReportData turns a DaySummary into one row per figure tagged by its section, plus
 * page constants.
 */
#include "SalesReport.h"

#include "DocumentKinds.h"
#include "FiscalCodes.h"
#include "FiscalKind.h"
#include "PaymentMethods.h"
#include "PendingDocuments.h"
#include "SalesSql.h"
#include "ShopLocale.h"
#include "Sql.h"

#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <map>

// The closing page of a date report: documents, totals by letter, operator, VAT rate and hour.
namespace reports {

using namespace salessql;

namespace {

// The summary adds up the takings: every amount with the sign its document's kind gives them (a
// credit note takes its total off, a quotation or a delivery note adds nothing).
const QString kTakingsSign = takingsSign();

// The day summary's document figures come from the documents themselves, so a document is
// counted with its stored total even when it has no line.
const QString kDocumentsSql =
    QStringLiteral("SELECT D.LETRA, U.NOMBRE, COUNT(*), MIN(D.NUMERO), MAX(D.NUMERO), "
                   "SUM(D.TOTAL * %1) "
                   "FROM DOCUMENTOS D LEFT JOIN USUARIOS U ON U.ID = D.ID_OPERADOR "
                   "WHERE D.FECHA BETWEEN :DESDE AND :HASTA GROUP BY D.LETRA, U.NOMBRE")
        .arg(kTakingsSign);

// The lines the summary adds up, read one by one and not kept, with the authority's kind of
// their document when it has one.
const QString kSummaryLinesSql =
    QStringLiteral("SELECT CAST(L.SUBTOTAL * %1 AS VARCHAR(24)), L.IVA, L.IDART, D.HORA, R.RUBRO, "
                   "F.CBTE_TIPO "
                   "FROM DETALLE_DOC L JOIN DOCUMENTOS D ON D.IDF = L.IDFAC "
                   "LEFT JOIN RUBRO R ON R.ID = L.IDRUB "
                   "LEFT JOIN COMPROBANTES_FISCALES F ON F.IDF = D.IDF "
                   "WHERE D.FECHA BETWEEN :DESDE AND :HASTA AND L.IDD <= :TOPE")
        .arg(kTakingsSign);

// The documents' payments by method, and apart from them the receipts taken on those days.
const QString kMethodsSql = pagos::porMedioSql(QStringLiteral("d.FECHA BETWEEN :DESDE AND :HASTA"),
                                               QStringLiteral("1 = 0"));
// The same statement with its two conditions swapped: the first filters the documents' payments,
// the second the receipts, and "1 = 0" matches no row, so each statement reads only one side.
const QString kReceiptsSql = pagos::porMedioSql(
    QStringLiteral("1 = 0"), QStringLiteral("r.FECHA BETWEEN :DESDE AND :HASTA"));
// The change the documents gave back, which the cash tendered holds.
const QString kChangeSql =
    QStringLiteral("SELECT COUNT(*), CAST(SUM(D.VUELTO * %1) AS VARCHAR(24)) FROM DOCUMENTOS D "
                   "WHERE D.FECHA BETWEEN :DESDE AND :HASTA AND D.VUELTO <> 0")
        .arg(kTakingsSign);
// Only the first shop row is read; with none, the condition stays empty below.
const QString kShopConditionSql = QStringLiteral("SELECT FIRST 1 CONDICION_IVA FROM EMPRESA");

const QString kSummarySet = QStringLiteral("frxResumen");

// Merges by name with a linear search, so names keep the order they were first seen in: adding
// ("A", 2, 10) then ("A", 1, 5) leaves one entry ("A", 3, 15).
void addTo(QList<Amount> &list, const QString &name, qint64 count, Money amount)
{
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Amount &a) { return a.name == name; });
    if (it == list.end())
        list.append({name, count, amount});
    else {
        it->count += count;
        it->amount += amount;
    }
}

} // namespace

// Of the listing only lastLine is used, and only to cap the lines; the document figures are not
// capped by it.
DaySummary salessql::summarize(const QSqlDatabase &db, const SalesListing &listing, QDate from,
                               QDate to)
{
    DaySummary s;
    QSqlQuery q = sql::prepare(db, kDocumentsSql);
    q.bindValue(QStringLiteral(":DESDE"), from);
    q.bindValue(QStringLiteral(":HASTA"), to);
    sql::exec(q);
    // Rows are grouped by letter and operator together, so a letter or operator can come in
    // several rows, which addTo merges.
    while (q.next()) {
        const qint64 count = q.value(2).toLongLong();
        // A sum over totals that are all null comes back null and counts as zero.
        const Money total = q.value(5).isNull() ? Money{}
                                                : Money::fromDouble(q.value(5).toDouble());
        const qint64 first = q.value(3).toLongLong();
        const qint64 last = q.value(4).toLongLong();
        // While documents is still 0 the row's minimum is taken as it is; after that the lower one
        // wins, e.g. rows with minima 15 then 12 leave 12.
        s.firstNumber = s.documents == 0 ? first : qMin(s.firstNumber, first);
        s.lastNumber = qMax(s.lastNumber, last);
        s.documents += count;
        s.documentsTotal += total;
        addTo(s.byLetter, q.value(0).toString().trimmed(), count, total);
        // A null name means the operator's user row no longer exists under the left join.
        const QString op = q.value(1).isNull() ? QStringLiteral("(operador borrado)")
                                               : q.value(1).toString().trimmed();
        addTo(s.byOperator, op, count, total);
    }
    // Letters in the table's order, unknown ones after them; operators by name.
    const QStringList letters = documentKindTable::letters();
    // Unknown letters are placed at letters.size(), after every known one: with letters {"A", "B"}
    // and found "X", "B", "A" the order becomes A, B, X; stable_sort keeps unknown ones in their
    // found order.
    std::stable_sort(s.byLetter.begin(), s.byLetter.end(), [&](const Amount &a, const Amount &b) {
        const auto ia = letters.indexOf(a.name), ib = letters.indexOf(b.name);
        return (ia < 0 ? letters.size() : ia) < (ib < 0 ? letters.size() : ib);
    });
    std::sort(s.byOperator.begin(), s.byOperator.end(),
              [](const Amount &a, const Amount &b) { return a.name < b.name; });

    // Columns 1, 3 and 4 of the method statement are read as the method's name, the payments'
    // count and their sum as text.
    const auto byMethod = [&](const QString &statement) {
        QSqlQuery methods = sql::prepare(db, statement);
        methods.bindValue(QStringLiteral(":DESDE"), from);
        methods.bindValue(QStringLiteral(":HASTA"), to);
        sql::exec(methods);
        QList<Amount> out;
        while (methods.next())
            out.append({methods.value(1).toString(), methods.value(3).toLongLong(),
                        sql::moneyText(methods.value(4))});
        return out;
    };
    s.byMethod = byMethod(kMethodsSql);
    s.receipts = byMethod(kReceiptsSql);
    QSqlQuery change = sql::prepare(db, kChangeSql);
    change.bindValue(QStringLiteral(":DESDE"), from);
    change.bindValue(QStringLiteral(":HASTA"), to);
    sql::exec(change);
    s.change.name = QStringLiteral("Vuelto entregado");
    // With no document giving change the sum is null, so count stays 0 and the page leaves the
    // change row out.
    if (change.next() && !change.value(1).isNull()) {
        s.change.count = change.value(0).toLongLong();
        // Negated so that the cash tendered plus this change adds up to the documents' total.
        s.change.amount = -sql::moneyText(change.value(1));
    }

    // A document the authority knows as class C carries no VAT, and so does every document of
    // a shop that charges none.
    QSqlQuery shop = sql::prepare(db, kShopConditionSql);
    sql::exec(shop);
    const auto condition = shop.next() ? fiscalCodes::shopConditionFromName(
                               shop.value(0).toString().trimmed())
                                       : std::nullopt;
    // No shop row or an unrecognised condition name counts as a shop that charges VAT.
    const bool shopChargesVat = !condition || *condition == ShopCondition::ResponsableInscripto;
    s.withoutVat.name = QStringLiteral("Comprobantes C (sin IVA)");

    // Keyed by the rate's units, so equal rates merge and byRate comes out in ascending units.
    std::map<qint64, VatAmount> rates;
    // Twenty-four zero amounts, indexed by the hour 0 to 23.
    s.byHour = QList<Money>(24);
    QSqlQuery lines = sql::prepare(db, kSummaryLinesSql);
    // Each line is read once and not kept, so the query need not scroll back.
    lines.setForwardOnly(true);
    lines.bindValue(QStringLiteral(":DESDE"), from);
    lines.bindValue(QStringLiteral(":HASTA"), to);
    // Lines stored after the listing's newest counted line are left out, so the lines added up
    // match those the listing counted.
    lines.bindValue(QStringLiteral(":TOPE"), listing.lastLine);
    sql::exec(lines);
    while (lines.next()) {
        const Money amount = lines.value(0).isNull() ? Money{} : sql::moneyText(lines.value(0));
        // A document with no fiscal record (null kind) follows the shop's condition; one with a
        // record carries VAT unless its kind is class C.
        const bool carriesVat = lines.value(5).isNull()
                                    ? shopChargesVat
                                    : fiscalKind::classOf(lines.value(5).toInt()) != FiscalClass::C;
        if (carriesVat) {
            const Rate rate = valueOr<Rate>(decimalOf<Rate>(lines.value(1)));
            // VAT is rounded line by line and summed per rate; the net is derived only after the
            // loop.
            VatAmount &v = rates[rate.units()];
            v.rate = rate;
            v.amount += amount;
            v.vat += money::vatContained(amount, rate);
        } else {
            ++s.withoutVat.count;
            s.withoutVat.amount += amount;
        }
        // Article 0 marks a manual line.
        if (lines.value(2).toLongLong() == 0) {
            ++s.manual.count;
            s.manual.amount += amount;
        }
        // A line whose document has no time is left out of byHour but still counted elsewhere.
        if (!lines.value(3).isNull())
            s.byHour[lines.value(3).toTime().hour()] += amount;
        const QString category = lines.value(4).toString().trimmed();
        // Each line counts once for its category; lines with no or a blank category name are
        // pooled under one heading.
        addTo(s.byCategory, category.isEmpty() ? QStringLiteral("(sin rubro)") : category, 1,
              amount);
    }
    for (auto &[units, v] : rates) {
        // Net is what remains after the VAT: 121.00 sold with 21.00 VAT gives 100.00.
        v.net = v.amount - v.vat;
        s.byRate.append(v);
    }
    s.manual.name = QStringLiteral("Ventas manuales");
    // Largest amounts first; ties keep the order in which categories were first met.
    std::stable_sort(s.byCategory.begin(), s.byCategory.end(),
                     [](const Amount &a, const Amount &b) { return a.amount > b.amount; });
    return s;
}

// A listing without a summary yields an empty DaySummary, so only the manual row and the constants
// appear.
ReportData summaryReportData(const SalesListing &listing)
{
    DataSet set{kSummarySet,
                {QStringLiteral("SECCION"), QStringLiteral("CONCEPTO"), QStringLiteral("CANTIDAD"),
                 QStringLiteral("IMPORTE"), QStringLiteral("NETO"), QStringLiteral("IVA")},
                {},
                {}};
    const DaySummary s = listing.summary.value_or(DaySummary{});
    auto add = [&](const QString &section, const Amount &a) {
        // NETO and IVA stay null for plain amounts; only the rate rows fill them.
        set.rows.append({section, a.name, a.count, a.amount, FieldValue{}, FieldValue{}});
    };
    for (const Amount &a : s.byLetter)
        add(QStringLiteral("Por tipo de documento"), a);
    for (const Amount &a : s.byOperator)
        add(QStringLiteral("Por operador"), a);
    const QString methods = QStringLiteral("Por medio de pago");
    for (const Amount &a : s.byMethod)
        add(methods, a);
    // The change row is added only when some document gave change back.
    if (s.change.count > 0)
        add(methods, s.change);
    for (const Amount &a : s.receipts)
        add(QStringLiteral("Cobros de cuentas corrientes"), a);
    const QString rates = QStringLiteral("Por tasa de IVA");
    for (const VatAmount &v : s.byRate) {
        // Rate rows leave CANTIDAD null, since no count is kept per rate.
        set.rows.append({rates, QStringLiteral("IVA %1 %").arg(v.rate.toShortString()),
                         FieldValue{}, v.amount, v.net, v.vat});
    }
    if (s.withoutVat.count > 0)
        add(rates, s.withoutVat);
    // The manual row is always added, even with a zero count.
    add(QStringLiteral("Ventas manuales"), s.manual);
    // The pending CAE row appears only when some document still lacks it.
    if (s.pendingCae > 0)
        set.rows.append({QStringLiteral("Factura electrónica"),
                         pendingDocuments::line(s.pendingCae), qint64(s.pendingCae), FieldValue{},
                         FieldValue{}, FieldValue{}});
    // A period shows as "from al to", a single day as its date.
    const QString days = listing.request.period ? QStringLiteral("%1 al %2")
                                                      .arg(shoplocale::date(listing.request.from),
                                                           shoplocale::date(listing.request.to))
                                                : shoplocale::date(listing.request.date);
    set.constants = {{QStringLiteral("DIAS"), days},
                     {QStringLiteral("IMPRESO"), listing.printed},
                     {QStringLiteral("DOCUMENTOS"), s.documents},
                     {QStringLiteral("PRIMERO"), s.firstNumber},
                     {QStringLiteral("ULTIMO"), s.lastNumber},
                     {QStringLiteral("TOTAL_DOCUMENTOS"), s.documentsTotal},
                     {QStringLiteral("TOTAL_LINEAS"), listing.total}};
    // The summary dataset goes with the company dataset the listing already holds.
    return ReportData{{set, listing.company}};
}

} // namespace reports
