/*
 * Reads articles for the counter and holds a found set of them as a table model. Every query
 * starts from the kColumns select, and articuloFrom turns each of its rows into an Articulo. The
 * database-handle reads go through read, which appends a WHERE clause, binds named parameters and
 * runs in one transaction. The ReadingConnection lookup uses a positional parameter and firstRow
 * instead. ArticleList keeps the rows and a current index and emits currentChanged whenever either
 * changes.
 */
#include "Articles.h"

#include "ReadingConnection.h"
#include "Sql.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace {

// The column order must match the indexes 0 to 6 used in articuloFrom; the trailing space lets a
// clause be appended directly.
const QString kColumns = QStringLiteral(
    "SELECT a.ID, a.CODIGO, a.DESCRIPCION, a.PRECIO_VTA, a.IVA, a.ID_RUBRO, a.POR_PESO "
    "FROM ARTICULOS a ");

// An amount as a read gives it: a double from the driver, exact text from a quick read.
template <class D>
D amountOf(const QVariant &value)
{
    // A NULL column yields a default-constructed amount.
    if (value.isNull())
        return D();
    // Text is parsed exactly through decimalText; any other value goes through a double.
    if (value.typeId() == QMetaType::QString)
        return sql::decimalText<D>(value);
    return D::fromDouble(value.toDouble());
}

// The article of a row of kColumns.
Articulo articuloFrom(const QVariantList &row)
{
    Articulo a;
    a.id = row.at(0).toInt();
    a.codigo = row.at(1).toString().trimmed();
    a.descripcion = row.at(2).toString();
    a.precio = amountOf<Money>(row.at(3));
    a.iva = amountOf<Rate>(row.at(4));
    a.idRubro = row.at(5).toInt();
    // Only a stored 1 counts as sold by weight; any other value, NULL included, reads as false.
    a.porPeso = row.at(6).toInt() == 1;
    return a;
}

QList<Articulo> read(const QSqlDatabase &db, const QString &where, const QVariantMap &params)
{
    return sql::inTransaction(db, [&] {
        QList<Articulo> result;
        QSqlQuery q = sql::prepare(db, kColumns + where);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(it.key(), it.value());
        sql::exec(q);
        // Every column of the record is copied, so the row holds kColumns' seven values in order.
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < columns; ++c)
                row << q.value(c);
            result.append(articuloFrom(row));
        }
        return result;
    });
}

} // namespace

std::optional<Articulo> articulos::porCodigo(const QSqlDatabase &db, const QString &code)
{
    const QList<Articulo> found = read(db, QStringLiteral("WHERE CODIGO = :cod"),
                                       {{QStringLiteral(":cod"), code}});
    // Should several rows share the code, the first one read is returned.
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

std::optional<Articulo> articulos::porCodigo(ReadingConnection &reading, const QString &code)
{
    const auto row = reading.firstRow(kColumns + QStringLiteral("WHERE CODIGO = ?"), {code});
    // firstRow gives no row when nothing matches, which becomes nullopt.
    return row ? std::optional(articuloFrom(*row)) : std::nullopt;
}

QList<Articulo> articulos::porDescripcion(const QSqlDatabase &db, const QString &pattern)
{
    // Both sides as TEXTO_BUSQUEDA writes them, so case and accents do not count. The text before
    // the first wildcard bounds the search on the index; a pattern that begins with a wildcard
    // reads every row, faster in the table's order than through the index. The pattern is a
    // whole description with a wildcard on each side: the parameter would otherwise take the
    // column's length and refuse it.
    const qsizetype wildcard = pattern.indexOf(QRegularExpression(QStringLiteral("[%_]")));
    // For "AZU%CAR" the wildcard is at 3 and start is "AZU"; for "%AZU" start is empty; a pattern
    // with no wildcard is used whole.
    const QString start = wildcard < 0 ? pattern : pattern.left(wildcard);
    QString where = QStringLiteral(
        "JOIN ARTICULOS_BUSQUEDA b ON b.ID = a.ID "
        "WHERE b.DESCRIPCION LIKE TEXTO_BUSQUEDA(CAST(:des AS VARCHAR(62))) ");
    QVariantMap params{{QStringLiteral(":des"), pattern}};
    // An empty start adds no STARTING WITH, so a leading wildcard scans every row.
    if (!start.isEmpty()) {
        where += QStringLiteral(
            "AND b.DESCRIPCION STARTING WITH TEXTO_BUSQUEDA(CAST(:ini AS VARCHAR(62))) ");
        params.insert(QStringLiteral(":ini"), start);
    }
    // ID breaks ties between equal descriptions, which keeps the order stable.
    return read(db, where + QStringLiteral("ORDER BY b.DESCRIPCION, a.ID"), params);
}

QByteArray articulos::foto(const QSqlDatabase &db, int articleId)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT FOTO FROM ARTICULOS WHERE ID = :id"));
        q.bindValue(QStringLiteral(":id"), articleId);
        sql::exec(q);
        // When no article has that ID, an empty byte array is returned, the same as when it has no
        // picture.
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    });
}

ArticleList::ArticleList(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ArticleList::setArticles(QList<Articulo> articles)
{
    beginResetModel();
    m_rows = std::move(articles);
    // The first row becomes current, or -1 for an empty list.
    m_current = m_rows.isEmpty() ? -1 : 0;
    endResetModel();
    // The signal fires on every reset, even when the list was already empty.
    emit currentChanged();
}

void ArticleList::setCurrentRow(int row)
{
    // Out-of-range rows and the current row itself are ignored and emit nothing.
    if (row < 0 || row >= m_rows.size() || row == m_current)
        return;
    m_current = row;
    emit currentChanged();
}

const Articulo *ArticleList::current() const
{
    return m_current >= 0 ? &m_rows.at(m_current) : nullptr;
}

int ArticleList::rowCount(const QModelIndex &parent) const
{
    // The model is a flat table: a valid parent has no child rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ArticleList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ArticleList::data(const QModelIndex &index, int role) const
{
    // Only DisplayRole carries data; any other role gets an empty QVariant.
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const Articulo &a = m_rows.at(index.row());
    switch (index.column()) {
    case CODIGO:
        return a.codigo;
    case DESCRIPCION:
        return a.descripcion;
    case PRECIO_VTA:
        return a.precio.toString();
    default:
        return {};
    }
}

QVariant ArticleList::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers are named; vertical ones are empty.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case CODIGO:
        return QStringLiteral("CODIGO");
    case DESCRIPCION:
        return QStringLiteral("DESCRIPCION");
    case PRECIO_VTA:
        return QStringLiteral("PRECIO_VTA");
    default:
        return {};
    }
}
