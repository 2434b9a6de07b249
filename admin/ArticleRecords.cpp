/*
 * Presents ARTICULOS to the articles window through RecordModel, reading pages of rows ordered by
 * ID and turning stored values into text and back. data() formats amounts and quantities, trims
 * the code and shows the category by name from a map that refresh() loads along with the rows.
 * check(), run as the save hook, parses each field again from its edited text, resolves the
 * category name to an ID, recomputes STOCK and adds a photo taken by loadPhoto(). The picture is
 * read only by photo() when asked; the rows carry just the kHasPhoto flag, and m_newPhoto lives
 * only as long as the edit of its row.
 */
#include "ArticleRecords.h"

#include "ArticleFields.h"
#include "Decimal.h"
#include "Sql.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

// Before the column list that holds it.
const QString ArticleRecords::kHasPhoto = QStringLiteral("IIF(FOTO IS NULL, 0, 1)");

namespace {

// This order is the model's column order, and data() maps index.column() back to a name through
// this list, so the two must stay in step. kHasPhoto is an expression listed as a column, which is
// why it must be initialised above.
const QStringList kColumns{
    QStringLiteral("ID"),           QStringLiteral("CODIGO"),  QStringLiteral("COD_EXTRA"),
    QStringLiteral("DESCRIPCION"),  QStringLiteral("COSTO"),   QStringLiteral("PRECIO_VTA"),
    QStringLiteral("PRECIO_VTA_2"), QStringLiteral("IVA"),     QStringLiteral("CANTIDAD_C"),
    QStringLiteral("CANTIDAD_V"),   QStringLiteral("STOCK"),   QStringLiteral("ID_RUBRO"),
    QStringLiteral("POR_PESO"),     ArticleRecords::kHasPhoto,
};

// A shop may keep a million articles, and the list shows a few dozen: the rows are read a page
// at a time, a few screens, so a search reads half a page before the article and a page from it.
constexpr int kPageSize = 100;

} // namespace

// STOCK counts as a quantity by name; any other column does only when its field's kind is
// Quantity, and a column with no field (null) never does.
bool ArticleRecords::isQuantity(const QString &column)
{
    const articles::Field *f = articles::field(column);
    return column == QLatin1String("STOCK") || (f && f->kind == articles::Field::Quantity);
}

// Every field kind but Text and Rubro counts as a number, quantities included, so a caller that
// wants three decimals must test isQuantity() first, as data() does.
bool ArticleRecords::isNumber(const QString &column)
{
    const articles::Field *f = articles::field(column);
    return column == QLatin1String("STOCK")
           || (f && f->kind != articles::Field::Text && f->kind != articles::Field::Rubro);
}

ArticleRecords::ArticleRecords(QSqlDatabase db, QObject *parent)
    : RecordModel(db,
                  {QStringLiteral("ARTICULOS"),
                   kColumns,
                   QStringLiteral("ID"),
                   QStringLiteral("ID"),
                   {QStringLiteral("STOCK"), kHasPhoto},
                   kPageSize},
                  parent)
    , m_db(std::move(db))
{
    // check() runs on the connection that does the save; a non-empty sentence refuses the change.
    setSaveHook([this](const QSqlDatabase &db, Change &change) { return check(db, change); });
    // Another register stored the same code after check() looked: its commit came first.
    setWriteRefusal([](const DbError &e, const Change &change) {
        // A duplicate-code error from the database gets the same sentence check() gives; any other
        // error gets an empty string.
        return articles::isRepeatedCode(e)
                   ? articles::codeTaken(change.values.value(QStringLiteral("CODIGO")).toString())
                   : QString();
    });
    setHeaderData(column(QStringLiteral("COD_EXTRA")), Qt::Horizontal,
                  articles::field(QStringLiteral("COD_EXTRA"))->caption);
    setHeaderData(column(QStringLiteral("PRECIO_VTA")), Qt::Horizontal,
                  QStringLiteral("PR. LISTA 1"));
    setHeaderData(column(QStringLiteral("PRECIO_VTA_2")), Qt::Horizontal,
                  QStringLiteral("PR. LISTA_2"));
    setHeaderData(column(QStringLiteral("CANTIDAD_C")), Qt::Horizontal,
                  QStringLiteral("CANT_COMPRA"));
    setHeaderData(column(QStringLiteral("CANTIDAD_V")), Qt::Horizontal,
                  QStringLiteral("CANT_VENTAS"));
    setHeaderData(column(kHasPhoto), Qt::Horizontal, QStringLiteral("FOTO"));
    setHeaderData(column(QStringLiteral("POR_PESO")), Qt::Horizontal, QStringLiteral("POR PESO"));
    // A new photo belongs to the row being edited: it goes with its save or its cancel.
    connect(this, &RecordModel::stateChanged, this, [this](State s) {
        // Back to browsing means the row was saved or cancelled, so an unsaved photo is dropped
        // either way.
        if (s == State::Browse)
            m_newPhoto.clear();
    });
    connect(this, &RecordModel::currentChanged, this, [this] {
        // Moving while editing keeps the photo: the row is still open for its save.
        if (!editing())
            m_newPhoto.clear();
    });
}

QVariant ArticleRecords::data(const QModelIndex &index, int role) const
{
    // Alignment depends only on the column name, so the base is asked for the display value, which
    // the alignment branch then ignores.
    const QVariant v = RecordModel::data(index,
                                         role == Qt::TextAlignmentRole ? Qt::DisplayRole : role);
    const QString name = kColumns.value(index.column());
    if (role == Qt::TextAlignmentRole)
        return isNumber(name) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return v;
    // The quantity test comes first because every quantity also passes isNumber() and would
    // otherwise be shown with money's two decimals.
    if (v.typeId() == QMetaType::Double && isQuantity(name))
        return Quantity::fromDouble(v.toDouble()).toString();
    if (v.typeId() == QMetaType::Double && isNumber(name))
        return Money::fromDouble(v.toDouble()).toString();
    // The stored code keeps the padding of its column; only trailing spaces are cut, so inner and
    // leading ones stay part of the code.
    if (name == QLatin1String("CODIGO")) {
        QString code = v.toString();
        while (code.endsWith(u' '))
            code.chop(1);
        return code;
    }
    // A string is a name typed while editing and is shown as is; a stored ID is looked up by
    // number, and an ID missing from the map, say 7, shows as "7".
    if (name == QLatin1String("ID_RUBRO") && v.typeId() != QMetaType::QString && !v.isNull())
        return m_rubroById.value(v.toInt(), v.toString());
    return v;
}

bool ArticleRecords::refresh()
{
    // While a row is being edited the categories are not reloaded; only the base refreshes.
    if (editing())
        return RecordModel::refresh();
    QHash<int, QString> byId;
    QStringList names;
    const bool ok = run([&] {
        // The lists are cleared inside the lambda so that running it again starts from empty
        // instead of adding to a half-read list.
        sql::inTransaction(m_db, [&] {
            byId.clear();
            names.clear();
            QSqlQuery q = sql::prepare(m_db,
                                       QStringLiteral("SELECT ID, RUBRO FROM RUBRO ORDER BY ID"));
            sql::exec(q);
            while (q.next()) {
                byId.insert(q.value(0).toInt(), q.value(1).toString());
                names << q.value(1).toString();
            }
        });
    });
    if (!ok)
        return false;
    // The members change only after the whole read succeeded, so a failed read keeps the previous
    // names.
    m_rubroById = byId;
    m_rubroNames = names;
    return RecordModel::refresh();
}

bool ArticleRecords::buscar(const QString &text)
{
    // seekFound is given the ID to go to, or an invalid value for none.
    return seekFound([&] {
        // A text that no stored code can equal is not looked for.
        if (!articles::codeRefusal(text).isEmpty())
            return QVariant();
        // idByCode gives 0 when no article has the code.
        const int id = articles::idByCode(m_db, text);
        return id != 0 ? QVariant(id) : QVariant();
    });
}

bool ArticleRecords::goToId(int id)
{
    return seek(id);
}

QByteArray ArticleRecords::photo()
{
    // A loaded but unsaved picture wins over the stored one.
    if (!m_newPhoto.isEmpty())
        return m_newPhoto;
    const int id = value(QStringLiteral("ID")).toInt();
    // A row not yet stored (ID 0 or less) or flagged without a picture asks the database nothing.
    if (id <= 0 || value(kHasPhoto).toInt() == 0)
        return {};
    return sql::inTransaction(m_db, [&] {
        QSqlQuery q = sql::prepare(m_db,
                                   QStringLiteral("SELECT FOTO FROM ARTICULOS WHERE ID = :id"));
        q.bindValue(QStringLiteral(":id"), id);
        sql::exec(q);
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    });
}

bool ArticleRecords::loadPhoto(const QString &path, QString *why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("No se pudo leer %1: %2").arg(path, file.errorString());
        return false;
    }
    // The bytes are read once and both checked and kept, so the same bytes that loaded as an image
    // are the ones stored.
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    // The format is taken from the content, not the file's extension, so a .jpg that is really a
    // PNG is still taken.
    if (!QList<QByteArray>{"bmp", "jpeg", "png"}.contains(format) || image.isNull()) {
        *why =
            QStringLiteral("%1 no es una imagen .bmp, .jpg o .png que se pueda mostrar.").arg(path);
        return false;
    }
    // The file is checked before edit(), so a bad file never opens the row for editing.
    if (current() < 0 || !edit()) {
        *why = QStringLiteral("Elija primero el artículo de la foto.");
        return false;
    }
    m_newPhoto = bytes;
    // Tells views to ask photo() again; the handler set in the constructor keeps m_newPhoto
    // because the row is now being edited.
    emit currentChanged(current());
    return true;
}

QString ArticleRecords::check(const QSqlDatabase &db, Change &change)
{
    const int id = change.original.value(QStringLiteral("ID")).toInt();
    // A delete is refused only when EN_DOCUMENTOS is exactly 1.
    if (change.kind == Change::Delete) {
        if (sql::firstValue(db,
                            QStringLiteral("SELECT EN_DOCUMENTOS FROM ARTICULOS WHERE ID = :id"),
                            {{QStringLiteral(":id"), id}})
                .toInt()
            == 1)
            return QStringLiteral("El artículo tiene ventas registradas: no se puede eliminar.");
        return {};
    }
    QVariantMap &v = change.values;
    // The code is read through data(), so it is checked and stored without the column's trailing
    // padding.
    const QString codigo = data(index(current(), column(QStringLiteral("CODIGO")))).toString();
    if (const QString refusal = articles::codeRefusal(codigo); !refusal.isEmpty())
        return refusal;
    // Passing id leaves the article's own row out, so keeping its code is not a clash.
    if (articles::idByCode(db, codigo, id) != 0)
        return articles::codeTaken(codigo);
    v.insert(QStringLiteral("CODIGO"), codigo);
    for (const articles::Field &f : articles::fields()) {
        QString why;
        const QVariant typed = data(index(current(), column(f.column)), Qt::EditRole);
        // An empty category goes to kRubroVarios; rubroByName with false only finds and gives 0
        // for an unknown name, which is refused.
        if (f.kind == articles::Field::Rubro) {
            const QString name = typed.toString();
            const int rubro = name.isEmpty() ? articles::kRubroVarios
                                             : articles::rubroByName(db, name, false);
            if (rubro == 0)
                return QStringLiteral("No existe el rubro «%1».").arg(name);
            v.insert(f.column, rubro);
            continue;
        }
        // The typed text is parsed with the locale's decimal separator, the same one data() wrote
        // it with.
        const auto stored = articles::toStored(f, typed, QLocale().decimalPoint().at(0), &why);
        if (!stored)
            return QStringLiteral("%1: %2.").arg(f.caption, why);
        // A text longer than its field's maxLength is refused, not cut.
        if (f.kind == articles::Field::Text && stored->toString().size() > f.maxLength)
            return QStringLiteral("%1 tiene más de %2 caracteres.").arg(f.column).arg(f.maxLength);
        v.insert(f.column, *stored);
    }
    // STOCK is recomputed as bought minus sold, e.g. 10 − 2.5 = 7.5, passed through Quantity to
    // keep it to three decimals.
    const double stock = v.value(QStringLiteral("CANTIDAD_C")).toDouble()
                         - v.value(QStringLiteral("CANTIDAD_V")).toDouble();
    v.insert(QStringLiteral("STOCK"), Quantity::fromDouble(stock).toDouble());
    // FOTO is not a model column: it is written only when a new picture was loaded, along with its
    // flag.
    if (!m_newPhoto.isEmpty()) {
        v.insert(QStringLiteral("FOTO"), m_newPhoto);
        v.insert(kHasPhoto, 1);
    }
    return {};
}
