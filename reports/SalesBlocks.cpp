#include "SalesReport.h"

#include "SalesSql.h"
#include "Sql.h"

#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <limits>
#include <vector>

// Reading a listing's lines block by block of document numbers, so no read holds them all.
namespace reports {

using namespace salessql;

namespace {

// Outer joins keep every stored line: a manual line (article 0), a deleted article, category,
// customer or operator. A read covers a narrow range of document numbers: the documents are
// reached through the number's index, then their lines, and each user by its key.
// A line's amount is what it adds to the takings (see takingsSign).
const QString kSelect = QStringLiteral(
                            "SELECT D.NUMERO, D.FECHA, D.HORA, D.LETRA, A.CODIGO, "
                            "COALESCE(A.DESCRIPCION, L.DESCRIPCION), L.CANTIDAD, L.PRECIO_VTA, "
                            "CAST(L.SUBTOTAL * %1 AS VARCHAR(24)), L.IVA, U.NOMBRE, C.APELLIDOS, "
                            "R.RUBRO, L.IDART, L.IDD "
                            "FROM DETALLE_DOC L "
                            "JOIN DOCUMENTOS D ON D.IDF = L.IDFAC ")
                            .arg(takingsSign());
const QString kOuterUser = QStringLiteral("LEFT JOIN USUARIOS U ON U.ID = D.ID_OPERADOR ");
const QString kOuterJoins = QStringLiteral("LEFT JOIN ARTICULOS A ON A.ID = L.IDART "
                                           "LEFT JOIN RUBRO R ON R.ID = L.IDRUB "
                                           "LEFT JOIN CLIENTES C ON C.ID = D.ID_CLIENTE ");

} // namespace

QString salessql::listingSql(const SalesRequest &r)
{
    return kSelect + kOuterUser + kOuterJoins + QStringLiteral("WHERE ")
           + numberRangeConditionsOf(r)
           + QStringLiteral(" AND D.NUMERO BETWEEN :LO AND :HI AND L.IDD <= :TOPE");
}

namespace {

// "HH:mm", written here: QTime::toString goes through the locale's formatting for every line.
FieldValue hoursAndMinutes(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QTime t = v.toTime();
    const char16_t text[] = {char16_t(u'0' + t.hour() / 10), char16_t(u'0' + t.hour() % 10), u':',
                             char16_t(u'0' + t.minute() / 10), char16_t(u'0' + t.minute() % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 5);
}

// The rows come by document number, then in the order the lines were entered (IDD). A read
// covers a few blocks of numbers and is put in that order here rather than by the database,
// whose sort would carry every wide text column of every row.
SalesRows readLines(QSqlQuery &q)
{
    const int lineId = ColumnCount;
    struct Key
    {
        qint64 numero;
        qint64 idd;
        qsizetype row;
        auto operator<=>(const Key &) const = default;
    };
    std::vector<Key> keys;
    SalesRows rows;
    while (q.next()) {
        QList<FieldValue> row;
        row.reserve(ColumnCount);
        row << qint64(q.value(ColNumero).toLongLong());
        row << (q.value(ColFecha).isNull() ? FieldValue{} : FieldValue{q.value(ColFecha).toDate()});
        row << hoursAndMinutes(q.value(ColHora));
        row << textOf(q.value(ColLetra)) << textOf(q.value(ColCodigo))
            << textOf(q.value(ColDescripcion));
        row << decimalOf<Quantity>(q.value(ColCantidad)) << decimalOf<Money>(q.value(ColPrecio));
        row << (q.value(ColSubtotal).isNull() ? FieldValue{}
                                              : sql::moneyText(q.value(ColSubtotal)));
        row << decimalOf<Rate>(q.value(ColIva));
        row << textOf(q.value(ColOperador)) << textOf(q.value(ColCliente))
            << textOf(q.value(ColRubro)) << qint64(q.value(ColArticulo).toLongLong());
        keys.push_back(
            {std::get<qint64>(row[ColNumero]), q.value(lineId).toLongLong(), rows.size()});
        rows.append(std::move(row));
    }
    std::sort(keys.begin(), keys.end());
    SalesRows sorted;
    sorted.reserve(rows.size());
    for (const Key &k : keys)
        sorted.append(std::move(rows[k.row]));
    return sorted;
}

// The listing's read of a range of blocks, prepared once and run for each range.
QSqlQuery prepareRange(const QSqlDatabase &db, const SalesListing &listing)
{
    QSqlQuery q = sql::prepare(db, listingSql(listing.request));
    q.setForwardOnly(true);
    bindSelection(q, listing);
    q.bindValue(QStringLiteral(":TOPE"), lineCap(listing));
    return q;
}

SalesRows readRange(QSqlQuery &q, qint64 from, qint64 to)
{
    q.bindValue(QStringLiteral(":LO"), from * kSalesBlock);
    q.bindValue(QStringLiteral(":HI"), to * kSalesBlock + kSalesBlock - 1);
    sql::exec(q);
    return readLines(q);
}

// A page this close to either end of a listing is read from that end, without the blocks.
constexpr qint64 kEndReach = 5000;

} // namespace

SalesRows SalesReport::readBlocks(const SalesListing &listing, qint64 from, qint64 to) const
{
    return sql::inTransaction(m_db, [&] {
        QSqlQuery q = prepareRange(m_db, listing);
        return readRange(q, from, to);
    });
}

SalesRows SalesReport::endRows(const SalesListing &listing, qint64 count, bool last) const
{
    return sql::inTransaction(m_db, [&] {
        QSqlQuery q = prepareRange(m_db, listing);
        const qint64 low = listing.firstNumber / kSalesBlock;
        const qint64 high = listing.lastNumber / kSalesBlock;
        SalesRows out;
        qint64 next = last ? high : low;
        // Each read spans twice the blocks of the last, so a sparse listing takes few reads.
        for (qint64 span = 1; out.size() < count && next >= low && next <= high; span *= 2) {
            const qint64 from = last ? qMax(low, next - span + 1) : next;
            const qint64 to = last ? next : qMin(high, next + span - 1);
            SalesRows read = readRange(q, from, to);
            if (last) {
                read += out;
                out = std::move(read);
                next = from - 1;
            } else {
                out += read;
                next = to + 1;
            }
        }
        return out;
    });
}

bool SalesReport::withoutBlocks(const SalesListing &listing, qint64 first, qint64 count)
{
    return qMin(listing.lineCount, first + count) <= kEndReach
           || listing.lineCount - first <= kEndReach;
}

QList<SalesBlock> SalesReport::blocks(const SalesListing &listing) const
{
    return countBlocks(m_db, listing);
}

SalesRows SalesReport::rows(const SalesListing &listing, qint64 first, qint64 count) const
{
    if (listing.blocks.isEmpty() && listing.lineCount > 0) {
        const qint64 end = qMin(listing.lineCount, first + count);
        if (first >= end)
            return {};
        if (!withoutBlocks(listing, first, count)) {
            SalesListing located = listing;
            located.blocks = blocks(listing);
            return rows(located, first, count);
        }
        if (end <= kEndReach)
            return endRows(listing, end, false).mid(first, end - first);
        const SalesRows tail = endRows(listing, listing.lineCount - first, true);
        const qint64 tailStart = listing.lineCount - tail.size();
        return tail.mid(qMax<qint64>(0, first - tailStart), end - qMax(first, tailStart));
    }
    const QList<SalesBlock> &blocks = listing.blocks;
    SalesRows out;
    qint64 start = 0; // the listing's index of block i's first line
    qsizetype i = 0;
    while (i < blocks.size() && start + blocks[i].lines <= first)
        start += blocks[i++].lines;
    while (i < blocks.size() && out.size() < count) {
        qsizetype j = i;
        qint64 lines = blocks[i].lines;
        while (j + 1 < blocks.size() && start + lines < first + count)
            lines += blocks[++j].lines;
        SalesRows read = readBlocks(listing, blocks[i].block, blocks[j].block);
        for (qint64 k = qMax<qint64>(0, first - start); k < read.size() && out.size() < count; ++k)
            out.append(std::move(read[k]));
        start += lines;
        i = j + 1;
    }
    return out;
}

SalesRows SalesReport::leadingRows(const SalesListing &listing, qint64 count) const
{
    // The next document of the listing, found walking the number index: the selection is
    // asked of each document on the way rather than joined, which would sort all of them.
    const QString next = QStringLiteral("SELECT FIRST 1 D.NUMERO FROM DOCUMENTOS D WHERE ")
                         + documentConditionsOf(listing.request)
                         + QStringLiteral(" AND D.NUMERO >= :LO ORDER BY D.NUMERO");
    SalesRows out;
    qint64 from = std::numeric_limits<qint32>::min();
    // Each read spans twice the blocks of the last, so a sparse listing takes few reads.
    for (qint64 span = 1; out.size() < count; span *= 2) {
        const QVariant number = sql::inTransaction(m_db, [&] {
            QSqlQuery q = sql::prepare(m_db, next);
            bindSelection(q, listing);
            q.bindValue(QStringLiteral(":LO"), from);
            sql::exec(q);
            return q.next() ? q.value(0) : QVariant();
        });
        if (number.isNull())
            break;
        const qint64 block = number.toLongLong() / kSalesBlock;
        out += readBlocks(listing, block, block + span - 1);
        from = (block + span) * kSalesBlock;
    }
    return out;
}

void SalesReport::forEachChunk(const SalesListing &listing,
                               const std::function<bool(const SalesRows &)> &sink) const
{
    constexpr qint64 kChunkBlocks = 16;
    if (listing.lineCount == 0)
        return;
    sql::inTransaction(m_db, [&] {
        QSqlQuery q = prepareRange(m_db, listing);
        const qint64 high = listing.lastNumber / kSalesBlock;
        for (qint64 from = listing.firstNumber / kSalesBlock; from <= high; from += kChunkBlocks) {
            if (!sink(readRange(q, from, qMin(high, from + kChunkBlocks - 1))))
                return;
        }
    });
}

} // namespace reports
