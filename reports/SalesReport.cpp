/*
 * Turns a SalesRequest into SQL over DETALLE_DOC lines and DOCUMENTOS documents, and runs it. The
 * salessql helpers build the WHERE conditions and bind their parameters. SalesReport::open checks
 * the request and sets the subtitle, key and company data; unless the count is put off it then
 * counts lines and total, and adds the day summary for date reports. load also reads all rows and
 * derives blocks from them, and prepareSalesReport lays the in-memory rows out as pages; queries
 * run inside sql::inTransaction, and failures come as DbError.
 */
#include "SalesReport.h"

#include "DbError.h"
#include "DocumentKinds.h"
#include "PendingDocuments.h"
#include "SalesPages.h"
#include "SalesSql.h"
#include "ShopLocale.h"
#include "Sql.h"

#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <limits>

namespace reports {

namespace salessql {

namespace {

// Bound to :DESDE and :HASTA by bindSelection whenever the request has a period.
const QString kPeriod = QStringLiteral("D.FECHA BETWEEN :DESDE AND :HASTA");
// The same, written so that no index serves it (see numberRangeConditionsOf).
const QString kPeriodUnindexed = QStringLiteral("D.FECHA + 0 BETWEEN :DESDE AND :HASTA");

// What a selection asks of each line, and the data set and template its listing prints with.
struct Selection
{
    QString condition;
    QString unindexed; // the same condition, written so that no index serves it
    QString parameter; // the condition's one parameter
    QString set;
    QString templateName;
};

const Selection &selectionOf(SalesSelection selection)
{
    // Indexed by the numeric value of SalesSelection, so the entries must follow that enum's
    // order.
    static const std::array<Selection, 4> kSelections{{
        {QStringLiteral("D.FECHA = :FEC1"), QStringLiteral("D.FECHA + 0 = :FEC1"),
         QStringLiteral(":FEC1"), QStringLiteral("frxVentasDiarias"), QStringLiteral("frxventas")},
        {QStringLiteral("U.NOMBRE = :OPE"), QStringLiteral("U.NOMBRE = :OPE"),
         QStringLiteral(":OPE"), QStringLiteral("frxVentasDiarias"), QStringLiteral("frxventas2")},
        {QStringLiteral("L.IDRUB = :RUB"), QStringLiteral("L.IDRUB + 0 = :RUB"),
         QStringLiteral(":RUB"), QStringLiteral("frxVentasRubros"), QStringLiteral("frxVentasRub")},
        {QStringLiteral("D.LETRA = :LETRA"), QStringLiteral("D.LETRA || '' = :LETRA"),
         QStringLiteral(":LETRA"), QStringLiteral("frxVentasLETRADOC"),
         QStringLiteral("frxVentas4")},
    }};
    return kSelections[size_t(selection)];
}

// A date with a period uses the period alone in place of the day; other selections get the period
// ANDed, so an operator with a period gives "U.NOMBRE = :OPE AND D.FECHA BETWEEN :DESDE AND
// :HASTA".
QString joined(const SalesRequest &r, const QString &condition, const QString &period)
{
    if (r.period && r.selection == SalesSelection::Date)
        return period;
    if (r.period)
        return condition + QStringLiteral(" AND ") + period;
    return condition;
}

} // namespace

QString conditionsOf(const SalesRequest &r)
{
    return joined(r, selectionOf(r.selection).condition, kPeriod);
}

QString numberRangeConditionsOf(const SalesRequest &r)
{
    return joined(r, selectionOf(r.selection).unindexed, kPeriodUnindexed);
}

// Conditions over the documents D alone, with no line L or user U in scope: the operator becomes a
// subquery on USUARIOS and the category an EXISTS over the document's lines, while date and letter
// conditions already name only D.
QString documentConditionsOf(const SalesRequest &r)
{
    QString condition;
    switch (r.selection) {
    case SalesSelection::Operator:
        condition = QStringLiteral(
            "D.ID_OPERADOR IN (SELECT ID FROM USUARIOS WHERE NOMBRE = :OPE)");
        break;
    case SalesSelection::Category:
        condition = QStringLiteral("EXISTS (SELECT 1 FROM DETALLE_DOC L "
                                   "WHERE L.IDFAC = D.IDF AND L.IDRUB = :RUB)");
        break;
    case SalesSelection::Date:
    case SalesSelection::Letter:
        return conditionsOf(r);
    }
    // The period is ANDed here too, so these conditions take the same parameters bindSelection
    // binds.
    return r.period ? condition + QStringLiteral(" AND ") + kPeriod : condition;
}

// Binds the listing's key to the selection's one parameter, plus the period bounds; a date with a
// period leaves the day unbound because its statement then has no :FEC1.
void bindSelection(QSqlQuery &q, const SalesListing &listing)
{
    const SalesRequest &r = listing.request;
    // A period replaces the day of a date listing.
    if (!(r.period && r.selection == SalesSelection::Date))
        q.bindValue(selectionOf(r.selection).parameter, listing.key);
    if (r.period) {
        q.bindValue(QStringLiteral(":DESDE"), r.from);
        q.bindValue(QStringLiteral(":HASTA"), r.to);
    }
}

// The SQL sign that countSales multiplies each line's SUBTOTAL by, chosen by the document's
// letter.
QString takingsSign()
{
    return documentKindTable::takingsSignSql(QStringLiteral("D.LETRA"));
}

// Once counted, blocks take only lines up to lastLine, the highest IDD counted; before that the
// qint32 maximum lets every line in.
qint64 lineCap(const SalesListing &listing)
{
    return listing.counted ? listing.lastLine : std::numeric_limits<qint32>::max();
}

FieldValue textOf(const QVariant &v)
{
    // A NULL gives an empty FieldValue, not an empty text.
    if (v.isNull())
        return {};
    return v.toString().trimmed(); // CHAR columns come back padded
}

} // namespace salessql

using namespace salessql;

namespace {

const QString kCompanySet = QStringLiteral("frxEMPRESA");
const QStringList kColumnNames{
    QStringLiteral("NUMERO"),    QStringLiteral("FECHA"),      QStringLiteral("HORA"),
    QStringLiteral("LETRA"),     QStringLiteral("CODIGO"),     QStringLiteral("DESCRIPCION"),
    QStringLiteral("CANTIDAD"),  QStringLiteral("PRECIO_VTA"), QStringLiteral("SUBTOTAL"),
    QStringLiteral("IVA"),       QStringLiteral("OPERADOR"),   QStringLiteral("APELLIDO_CLIENTE"),
    QStringLiteral("NOM_RUBRO"), QStringLiteral("IDART")};
// The same columns in the same order as readCompany's SELECT, which reads them by position.
const QStringList kCompanyColumns{QStringLiteral("NOMBRE"),    QStringLiteral("LOCALIDAD"),
                                  QStringLiteral("DIRECCION"), QStringLiteral("TELEFONOS"),
                                  QStringLiteral("EMAIL"),     QStringLiteral("WEB")};

QStringList namesOf(const QSqlDatabase &db, const QString &statement)
{
    // Names are trimmed, empty ones skipped and repeats dropped, keeping the first in query order.
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(db, statement);
        q.setForwardOnly(true);
        sql::exec(q);
        QStringList names;
        while (q.next()) {
            const QString name = q.value(0).toString().trimmed();
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
        return names;
    });
}

void readCompany(const QSqlDatabase &db, SalesListing &listing)
{
    QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT FIRST 1 NOMBRE, LOCALIDAD, DIRECCION, "
                                                  "TELEFONOS, EMAIL, WEB FROM EMPRESA"));
    sql::exec(q);
    // With no EMPRESA row the company still gets one row of empty values, so value(0, ...) always
    // has a row to read.
    const bool found = q.next();
    QList<FieldValue> row;
    for (int i = 0; i < kCompanyColumns.size(); ++i)
        row << (found ? textOf(q.value(i)) : FieldValue{});
    listing.company.rows = {row};
}

} // namespace

namespace {

// The lines L of the listing's documents D, with the users U where the selection names one.
QString listedLines(const SalesListing &listing)
{
    // Only the operator condition names U, so the user join is added for it alone.
    const QString users = listing.request.selection == SalesSelection::Operator ? kInnerUser
                                                                                : QString();
    return QStringLiteral("FROM DETALLE_DOC L JOIN DOCUMENTOS D ON D.IDF = L.IDFAC ") + users
           + QStringLiteral("WHERE ") + conditionsOf(listing.request);
}

} // namespace

SalesCount countSales(const QSqlDatabase &db, const SalesListing &listing)
{
    return sql::inTransaction(db, [&] {
        // One row: the line count, the signed sum as text, the highest line IDD and the first and
        // last document numbers.
        QSqlQuery q = sql::prepare(
            db, QStringLiteral("SELECT COUNT(*), CAST(SUM(L.SUBTOTAL * %1) AS VARCHAR(24)), "
                               "MAX(L.IDD), MIN(D.NUMERO), MAX(D.NUMERO) ")
                        .arg(takingsSign())
                    + listedLines(listing));
        q.setForwardOnly(true);
        bindSelection(q, listing);
        sql::exec(q);
        SalesCount count;
        if (q.next()) {
            count.lineCount = q.value(0).toLongLong();
            // With no lines the sum is NULL and total keeps its default; the other columns read as
            // 0.
            if (!q.value(1).isNull())
                count.total = sql::moneyText(q.value(1));
            count.lastLine = q.value(2).toLongLong();
            count.firstNumber = q.value(3).toLongLong();
            count.lastNumber = q.value(4).toLongLong();
        }
        return count;
    });
}

QList<SalesBlock> countBlocks(const QSqlDatabase &db, const SalesListing &listing)
{
    return sql::inTransaction(db, [&] {
        // Lines are grouped by document number divided by kSalesBlock; with a block size of 100,
        // document 1234 would fall in block 12.
        QSqlQuery q = sql::prepare(
            db,
            QStringLiteral("SELECT D.NUMERO / %1, COUNT(*) ").arg(kSalesBlock)
                + listedLines(listing)
                + QStringLiteral(" AND L.IDD <= :TOPE GROUP BY D.NUMERO / %1").arg(kSalesBlock));
        q.setForwardOnly(true);
        bindSelection(q, listing);
        // The cap keeps the blocks in step with the count they follow.
        q.bindValue(QStringLiteral(":TOPE"), lineCap(listing));
        sql::exec(q);
        QList<SalesBlock> blocks;
        while (q.next())
            blocks.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
        // GROUP BY gives no order, so the blocks are sorted by number here.
        std::sort(blocks.begin(), blocks.end(),
                  [](const SalesBlock &a, const SalesBlock &b) { return a.block < b.block; });
        return blocks;
    });
}

void setCount(SalesListing &listing, const SalesCount &count)
{
    // Copies every counted value into the listing and refreshes TOTAL_GENERAL, so the printed
    // total is the counted one.
    listing.blocks = count.blocks;
    listing.lineCount = count.lineCount;
    listing.total = count.total;
    listing.lastLine = count.lastLine;
    listing.firstNumber = count.firstNumber;
    listing.lastNumber = count.lastNumber;
    listing.counted = true;
    listing.lines.constants[QStringLiteral("TOTAL_GENERAL")] = FieldValue(listing.total);
}

QList<SalesHeading> salesHeadings(SalesSelection selection)
{
    // Every listing says which document each line is of: a credit note's lines take their
    // amount off the total.
    const SalesHeading letra{QStringLiteral("DOC"), ColLetra};
    const SalesHeading numero{QStringLiteral("NUMERO"), ColNumero};
    const SalesHeading codigo{QStringLiteral("CODIGO"), ColCodigo};
    const SalesHeading descripcion{QStringLiteral("DESCRIPCION"), ColDescripcion};
    const SalesHeading cantidad{QStringLiteral("CANTIDAD"), ColCantidad};
    const SalesHeading precio{QStringLiteral("PRECIO"), ColPrecio};
    const SalesHeading subtotal{QStringLiteral("SUBTOTAL"), ColSubtotal};
    const SalesHeading operador{QStringLiteral("OPERADOR"), ColOperador};
    const SalesHeading cliente{QStringLiteral("CLIENTE"), ColCliente};
    const SalesHeading rubro{QStringLiteral("RUBRO"), ColRubro};
    // Operator listings leave out the OPERADOR column and category listings the RUBRO column, the
    // one their selection fixes; date and letter listings show all ten.
    switch (selection) {
    case SalesSelection::Operator:
        return {letra, numero, codigo, descripcion, cantidad, precio, subtotal, cliente, rubro};
    case SalesSelection::Category:
        return {letra, numero, codigo, descripcion, cantidad, precio, subtotal, operador, cliente};
    case SalesSelection::Date:
    case SalesSelection::Letter:
        break;
    }
    return {letra,  numero,   codigo,   descripcion, cantidad,
            precio, subtotal, operador, cliente,     rubro};
}

QString salesTemplateName(SalesSelection selection)
{
    return selectionOf(selection).templateName;
}

SalesReport::SalesReport(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QStringList SalesReport::operatorNames() const
{
    return namesOf(m_db, QStringLiteral("SELECT NOMBRE FROM USUARIOS ORDER BY ID"));
}

QStringList SalesReport::categoryNames() const
{
    return namesOf(m_db, QStringLiteral("SELECT RUBRO FROM RUBRO ORDER BY ID"));
}

QStringList SalesReport::letters()
{
    return documentKindTable::letters();
}

std::optional<SalesListing> SalesReport::open(const SalesRequest &request, QString *problem,
                                              const QDate &today, SalesCounting counting) const
{
    // Stores the reason when the caller gave somewhere to put it, and gives no listing.
    auto refuse = [&](const QString &why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // A period needs two valid dates in order; equal dates give a one-day period.
    if (request.period
        && (!request.from.isValid() || !request.to.isValid() || request.from > request.to))
        return refuse(QStringLiteral("El período no es válido: la fecha «Desde» debe ser "
                                     "anterior o igual a la fecha «Hasta»."));
    // The single day is checked only for date listings without a period, the only ones that filter
    // by it.
    if (!request.period && request.selection == SalesSelection::Date && !request.date.isValid())
        return refuse(QStringLiteral("La fecha ingresada no es válida."));

    SalesListing listing;
    listing.request = request;
    listing.printed = today;
    listing.lines = DataSet{selectionOf(request.selection).set, kColumnNames, {}, {}};
    listing.company = DataSet{kCompanySet, kCompanyColumns, {}, {}};
    // The typed text is trimmed before any check, so surrounding spaces never cause a refusal.
    const QString typed = request.text.trimmed();
    QString letter;

    switch (request.selection) {
    case SalesSelection::Date:
        listing.subtitle = QStringLiteral("VENTAS POR FECHA");
        if (!request.period)
            listing.subtitle += u' ' + shoplocale::date(request.date);
        break;
    case SalesSelection::Operator:
        // The name must match a user's trimmed name exactly, case included.
        if (!operatorNames().contains(typed))
            return refuse(QStringLiteral("No hay ningún operador con el nombre «%1».").arg(typed));
        listing.subtitle = QStringLiteral("OPERADOR ") + typed;
        break;
    case SalesSelection::Category:
        if (!categoryNames().contains(typed))
            return refuse(QStringLiteral("El rubro ingresado no existe"));
        listing.subtitle = QStringLiteral("RUBRO ") + typed;
        break;
    case SalesSelection::Letter:
        // Letters are compared in upper case, so a lower-case letter is accepted and shown in
        // upper case.
        letter = typed.toUpper();
        if (!letters().contains(letter))
            return refuse(QStringLiteral("«%1» no es una letra de documento. Las letras son: %2.")
                              .arg(typed, letters().join(QStringLiteral(", "))));
        listing.subtitle = QStringLiteral("LETRA DOCUMENTO ") + letter;
        break;
    }
    if (request.period)
        listing.subtitle += QStringLiteral(" DEL %1 AL %2")
                                .arg(shoplocale::date(request.from), shoplocale::date(request.to));

    switch (request.selection) {
    case SalesSelection::Date:
        listing.key = request.date;
        break;
    case SalesSelection::Operator:
        listing.key = typed;
        break;
    // A category's key is its ID, read below inside the transaction.
    case SalesSelection::Category:
        break;
    case SalesSelection::Letter:
        listing.key = letter;
        break;
    }
    sql::inTransaction(m_db, [&] {
        if (request.selection == SalesSelection::Category) {
            // Takes the lowest ID among categories of that name; a name checked above but gone by
            // now fails with DbError.
            QSqlQuery id = sql::prepare(
                m_db, QStringLiteral("SELECT FIRST 1 ID FROM RUBRO WHERE RUBRO = :N ORDER BY ID"));
            id.bindValue(QStringLiteral(":N"), typed);
            sql::exec(id);
            if (!id.next())
                throw DbError(QStringLiteral("El rubro ingresado no existe"));
            listing.key = id.value(0).toInt();
        }
        readCompany(m_db, listing);
    });
    // TOTAL_GENERAL starts from the listing's default total and is replaced by setCount.
    listing.lines.constants = {{QStringLiteral("SUBTITULO"), listing.subtitle},
                               {QStringLiteral("IMPRESO"), listing.printed},
                               {QStringLiteral("TOTAL_GENERAL"), listing.total}};
    // A listing returned uncounted has no total, line range or blocks until setCount is given a
    // count.
    listing.counted = false;
    // The day summary adds up the counted lines, so a date report is always counted first.
    if (counting == SalesCounting::Later && request.selection != SalesSelection::Date)
        return listing;
    setCount(listing, countSales(m_db, listing));
    sql::inTransaction(m_db, [&] {
        if (request.selection == SalesSelection::Date) {
            // A date report summarizes its period, or its one day as both ends.
            const QDate from = request.period ? request.from : request.date;
            const QDate to = request.period ? request.to : request.date;
            listing.summary = summarize(m_db, listing, from, to);
        }
    });
    // Pending documents are counted only when there is a summary to show them.
    if (listing.summary)
        listing.summary->pendingCae = pendingDocuments::count(m_db);
    return listing;
}

std::optional<SalesListing> SalesReport::load(const SalesRequest &request, QString *problem,
                                              const QDate &today) const
{
    auto listing = open(request, problem, today);
    // A refused request or an empty listing comes back as open left it, with no rows read.
    if (!listing || listing->lineCount == 0)
        return listing;
    // Reads whole blocks, from the first document number's block to the last's, as the count found
    // them.
    listing->lines.rows = readBlocks(*listing, listing->firstNumber / kSalesBlock,
                                     listing->lastNumber / kSalesBlock);
    // The rows read whole give the blocks at no cost.
    for (const QList<FieldValue> &row : std::as_const(listing->lines.rows)) {
        // Consecutive rows of one block add to its entry, so rows in block order give one entry
        // per block with its line count.
        const qint64 block = std::get<qint64>(row[ColNumero]) / kSalesBlock;
        if (listing->blocks.isEmpty() || listing->blocks.last().block != block)
            listing->blocks.append({block, 0});
        ++listing->blocks.last().lines;
    }
    return listing;
}

ReportData salesReportData(const SalesListing &listing)
{
    return ReportData{{listing.lines, listing.company}};
}

std::optional<PreparedReport> prepareSalesReport(const SalesListing &listing, const QImage &chart,
                                                 QString *error)
{
    // The reader captures listing by reference, which holds because all() lays out every page
    // before this returns.
    const auto pages = SalesPages::make(
        listing,
        [&listing](qint64 first, qint64 count) { return listing.lines.rows.mid(first, count); },
        chart, error);
    if (!pages)
        return std::nullopt;
    return pages->all();
}

} // namespace reports
