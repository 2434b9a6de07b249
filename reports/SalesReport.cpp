#include "SalesReport.h"

#include "DbError.h"
#include "DocumentKinds.h"
#include "SalesPages.h"
#include "Sql.h"

#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace reports {

namespace {

// Outer joins keep every stored line: a manual line (article 0), a deleted article, category,
// customer or operator. The users' join comes right after the documents': the operator selection
// joins them inner there, so the optimiser can start from the named user and reach the
// documents through their operator index (outer joins are not reordered).
const QString kSelect = QStringLiteral(
    "SELECT D.NUMERO, D.FECHA, D.HORA, D.LETRA, A.CODIGO, "
    "COALESCE(A.DESCRIPCION, L.DESCRIPCION), L.CANTIDAD, L.PRECIO_VTA, "
    "CAST(L.SUBTOTAL AS VARCHAR(24)), L.IVA, U.NOMBRE, C.APELLIDOS, R.RUBRO, L.IDART, L.IDD "
    "FROM DETALLE_DOC L "
    "JOIN DOCUMENTOS D ON D.IDF = L.IDFAC ");
const QString kOuterUser = QStringLiteral("LEFT JOIN USUARIOS U ON U.ID = D.ID_OPERADOR ");
const QString kInnerUser = QStringLiteral("JOIN USUARIOS U ON U.ID = D.ID_OPERADOR ");
const QString kOuterJoins = QStringLiteral(
    "LEFT JOIN ARTICULOS A ON A.ID = L.IDART "
    "LEFT JOIN RUBRO R ON R.ID = L.IDRUB "
    "LEFT JOIN CLIENTES C ON C.ID = D.ID_CLIENTE ");
const QString kPeriod = QStringLiteral("D.FECHA BETWEEN :DESDE AND :HASTA");

// The selection's condition and its one parameter.
QString conditionOf(SalesSelection selection)
{
    switch (selection) {
    case SalesSelection::Date:
        return QStringLiteral("D.FECHA = :FEC1");
    case SalesSelection::Operator:
        return QStringLiteral("U.NOMBRE = :OPE");
    case SalesSelection::Category:
        return QStringLiteral("L.IDRUB = :RUB");
    case SalesSelection::Letter:
        return QStringLiteral("D.LETRA = :LETRA");
    }
    return {};
}

QString conditionsOf(const SalesRequest &r)
{
    if (r.period && r.selection == SalesSelection::Date)
        return kPeriod;
    if (r.period)
        return conditionOf(r.selection) + QStringLiteral(" AND ") + kPeriod;
    return conditionOf(r.selection);
}

// The selection as a condition on a document D alone.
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
    return r.period ? condition + QStringLiteral(" AND ") + kPeriod : condition;
}

// The lines of the documents numbered :LO to :HI, no newer than the counted ones.
QString listingSql(const SalesRequest &r)
{
    const QString users = r.selection == SalesSelection::Operator ? kInnerUser : kOuterUser;
    return kSelect + users + kOuterJoins + QStringLiteral("WHERE ") + conditionsOf(r)
           + QStringLiteral(" AND D.NUMERO BETWEEN :LO AND :HI AND L.IDD <= :TOPE");
}

// The day summary's document figures come from the documents themselves, so a document is
// counted with its stored total even when it has no line.
const QString kDocumentsSql = QStringLiteral(
    "SELECT D.LETRA, U.NOMBRE, COUNT(*), MIN(D.NUMERO), MAX(D.NUMERO), SUM(D.TOTAL) "
    "FROM DOCUMENTOS D LEFT JOIN USUARIOS U ON U.ID = D.ID_OPERADOR "
    "WHERE D.FECHA BETWEEN :DESDE AND :HASTA GROUP BY D.LETRA, U.NOMBRE");

// The lines the summary adds up, read one by one and not kept.
const QString kSummaryLinesSql = QStringLiteral(
    "SELECT CAST(L.SUBTOTAL AS VARCHAR(24)), L.IVA, L.IDART, D.HORA, R.RUBRO "
    "FROM DETALLE_DOC L JOIN DOCUMENTOS D ON D.IDF = L.IDFAC "
    "LEFT JOIN RUBRO R ON R.ID = L.IDRUB "
    "WHERE D.FECHA BETWEEN :DESDE AND :HASTA AND L.IDD <= :TOPE");

const QString kLinesSet = QStringLiteral("frxVentasDiarias");
const QString kCategorySet = QStringLiteral("frxVentasRubros");
const QString kLetterSet = QStringLiteral("frxVentasLETRADOC");
const QString kCompanySet = QStringLiteral("frxEMPRESA");
const QString kSummarySet = QStringLiteral("frxResumen");

const QStringList kColumnNames{
    QStringLiteral("NUMERO"),   QStringLiteral("FECHA"),       QStringLiteral("HORA"),
    QStringLiteral("LETRA"),    QStringLiteral("CODIGO"),      QStringLiteral("DESCRIPCION"),
    QStringLiteral("CANTIDAD"), QStringLiteral("PRECIO_VTA"),  QStringLiteral("SUBTOTAL"),
    QStringLiteral("IVA"),      QStringLiteral("OPERADOR"),    QStringLiteral("APELLIDO_CLIENTE"),
    QStringLiteral("NOM_RUBRO"), QStringLiteral("IDART")};
const QStringList kCompanyColumns{
    QStringLiteral("NOMBRE"),    QStringLiteral("LOCALIDAD"), QStringLiteral("DIRECCION"),
    QStringLiteral("TELEFONOS"), QStringLiteral("EMAIL"),     QStringLiteral("WEB")};

QString setNameOf(SalesSelection selection)
{
    switch (selection) {
    case SalesSelection::Category:
        return kCategorySet;
    case SalesSelection::Letter:
        return kLetterSet;
    case SalesSelection::Date:
    case SalesSelection::Operator:
        break;
    }
    return kLinesSet;
}

FieldValue textOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    return v.toString().trimmed(); // CHAR columns come back padded
}

template <class D>
FieldValue decimalOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    return D::fromDouble(v.toDouble());
}

template <class T>
T valueOr(const FieldValue &v)
{
    const T *p = std::get_if<T>(&v);
    return p ? *p : T{};
}

QString shortDate(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QStringList namesOf(const QSqlDatabase &db, const QString &statement)
{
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
        const QVariant time = q.value(ColHora);
        row << (time.isNull() ? FieldValue{} : FieldValue{time.toTime().toString(u"HH:mm")});
        row << textOf(q.value(ColLetra)) << textOf(q.value(ColCodigo))
            << textOf(q.value(ColDescripcion));
        row << decimalOf<Quantity>(q.value(ColCantidad)) << decimalOf<Money>(q.value(ColPrecio));
        row << (q.value(ColSubtotal).isNull() ? FieldValue{} : sql::moneyText(q.value(ColSubtotal)));
        row << decimalOf<Rate>(q.value(ColIva));
        row << textOf(q.value(ColOperador)) << textOf(q.value(ColCliente))
            << textOf(q.value(ColRubro)) << qint64(q.value(ColArticulo).toLongLong());
        keys.push_back({std::get<qint64>(row[ColNumero]), q.value(lineId).toLongLong(),
                        rows.size()});
        rows.append(std::move(row));
    }
    std::sort(keys.begin(), keys.end());
    SalesRows sorted;
    sorted.reserve(rows.size());
    for (const Key &k : keys)
        sorted.append(std::move(rows[k.row]));
    return sorted;
}

// Binds the selection's value and the period.
void bindSelection(QSqlQuery &q, const SalesListing &listing)
{
    const SalesRequest &r = listing.request;
    switch (r.selection) {
    case SalesSelection::Date:
        if (!r.period)
            q.bindValue(QStringLiteral(":FEC1"), listing.key);
        break;
    case SalesSelection::Operator:
        q.bindValue(QStringLiteral(":OPE"), listing.key);
        break;
    case SalesSelection::Category:
        q.bindValue(QStringLiteral(":RUB"), listing.key);
        break;
    case SalesSelection::Letter:
        q.bindValue(QStringLiteral(":LETRA"), listing.key);
        break;
    }
    if (r.period) {
        q.bindValue(QStringLiteral(":DESDE"), r.from);
        q.bindValue(QStringLiteral(":HASTA"), r.to);
    }
}

// The newest line a read may list: all of them until the listing is counted.
qint64 lineCap(const SalesListing &listing)
{
    return listing.counted ? listing.lastLine : std::numeric_limits<qint32>::max();
}

void readCompany(const QSqlDatabase &db, SalesListing &listing)
{
    QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT FIRST 1 NOMBRE, LOCALIDAD, DIRECCION, "
                                                  "TELEFONOS, EMAIL, WEB FROM EMPRESA"));
    sql::exec(q);
    const bool found = q.next();
    QList<FieldValue> row;
    for (int i = 0; i < kCompanyColumns.size(); ++i)
        row << (found ? textOf(q.value(i)) : FieldValue{});
    listing.company.rows = {row};
}

void addTo(QList<Amount> &list, const QString &name, qint64 count, Money amount)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const Amount &a) { return a.name == name; });
    if (it == list.end())
        list.append({name, count, amount});
    else {
        it->count += count;
        it->amount += amount;
    }
}

DaySummary summarize(const QSqlDatabase &db, const SalesListing &listing, QDate from, QDate to)
{
    DaySummary s;
    QSqlQuery q = sql::prepare(db, kDocumentsSql);
    q.bindValue(QStringLiteral(":DESDE"), from);
    q.bindValue(QStringLiteral(":HASTA"), to);
    sql::exec(q);
    while (q.next()) {
        const qint64 count = q.value(2).toLongLong();
        const Money total = q.value(5).isNull() ? Money{} : Money::fromDouble(q.value(5).toDouble());
        const qint64 first = q.value(3).toLongLong();
        const qint64 last = q.value(4).toLongLong();
        s.firstNumber = s.documents == 0 ? first : qMin(s.firstNumber, first);
        s.lastNumber = qMax(s.lastNumber, last);
        s.documents += count;
        s.documentsTotal += total;
        addTo(s.byLetter, q.value(0).toString().trimmed(), count, total);
        const QString op = q.value(1).isNull() ? QStringLiteral("(operador borrado)")
                                               : q.value(1).toString().trimmed();
        addTo(s.byOperator, op, count, total);
    }
    // Letters in the table's order, unknown ones after them; operators by name.
    const QStringList letters = documentKindTable::letters();
    std::stable_sort(s.byLetter.begin(), s.byLetter.end(), [&](const Amount &a, const Amount &b) {
        const auto ia = letters.indexOf(a.name), ib = letters.indexOf(b.name);
        return (ia < 0 ? letters.size() : ia) < (ib < 0 ? letters.size() : ib);
    });
    std::sort(s.byOperator.begin(), s.byOperator.end(),
              [](const Amount &a, const Amount &b) { return a.name < b.name; });

    std::map<qint64, VatAmount> rates;
    s.byHour = QList<Money>(24);
    QSqlQuery lines = sql::prepare(db, kSummaryLinesSql);
    lines.setForwardOnly(true);
    lines.bindValue(QStringLiteral(":DESDE"), from);
    lines.bindValue(QStringLiteral(":HASTA"), to);
    lines.bindValue(QStringLiteral(":TOPE"), listing.lastLine);
    sql::exec(lines);
    while (lines.next()) {
        const Money amount = lines.value(0).isNull() ? Money{} : sql::moneyText(lines.value(0));
        const Rate rate = valueOr<Rate>(decimalOf<Rate>(lines.value(1)));
        VatAmount &v = rates[rate.units()];
        v.rate = rate;
        v.amount += amount;
        v.vat += money::vatContained(amount, rate);
        if (lines.value(2).toLongLong() == 0) {
            ++s.manual.count;
            s.manual.amount += amount;
        }
        if (!lines.value(3).isNull())
            s.byHour[lines.value(3).toTime().hour()] += amount;
        const QString category = lines.value(4).toString().trimmed();
        addTo(s.byCategory, category.isEmpty() ? QStringLiteral("(sin rubro)") : category, 1,
              amount);
    }
    for (auto &[units, v] : rates) {
        v.net = v.amount - v.vat;
        s.byRate.append(v);
    }
    s.manual.name = QStringLiteral("Ventas manuales");
    std::stable_sort(s.byCategory.begin(), s.byCategory.end(),
                     [](const Amount &a, const Amount &b) { return a.amount > b.amount; });
    return s;
}

} // namespace

// The database counts and sums the listing's lines per block of document numbers.
SalesCount countSales(const QSqlDatabase &db, const SalesListing &listing)
{
    const QString users
        = listing.request.selection == SalesSelection::Operator ? kInnerUser : QString();
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::prepare(
            db,
            QStringLiteral("SELECT D.NUMERO / %1, COUNT(*), CAST(SUM(L.SUBTOTAL) AS VARCHAR(24)), "
                           "MAX(L.IDD) FROM DETALLE_DOC L JOIN DOCUMENTOS D ON D.IDF = L.IDFAC ")
                    .arg(kSalesBlock)
                + users + QStringLiteral("WHERE ") + conditionsOf(listing.request)
                + QStringLiteral(" GROUP BY D.NUMERO / %1").arg(kSalesBlock));
        q.setForwardOnly(true);
        bindSelection(q, listing);
        sql::exec(q);
        SalesCount count;
        while (q.next()) {
            count.blocks.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
            count.lineCount += q.value(1).toLongLong();
            if (!q.value(2).isNull())
                count.total += sql::moneyText(q.value(2));
            count.lastLine = qMax(count.lastLine, q.value(3).toLongLong());
        }
        std::sort(count.blocks.begin(), count.blocks.end(),
                  [](const SalesBlock &a, const SalesBlock &b) { return a.block < b.block; });
        return count;
    });
}

void setCount(SalesListing &listing, const SalesCount &count)
{
    listing.blocks = count.blocks;
    listing.lineCount = count.lineCount;
    listing.total = count.total;
    listing.lastLine = count.lastLine;
    listing.counted = true;
    listing.lines.constants.insert(QStringLiteral("TOTAL_GENERAL"), listing.total);
}

QList<SalesHeading> salesHeadings(SalesSelection selection)
{
    const SalesHeading codigo{QStringLiteral("CODIGO"), ColCodigo};
    const SalesHeading descripcion{QStringLiteral("DESCRIPCION"), ColDescripcion};
    const SalesHeading cantidad{QStringLiteral("CANTIDAD"), ColCantidad};
    const SalesHeading precio{QStringLiteral("PRECIO"), ColPrecio};
    const SalesHeading subtotal{QStringLiteral("SUBTOTAL"), ColSubtotal};
    const SalesHeading operador{QStringLiteral("OPERADOR"), ColOperador};
    const SalesHeading cliente{QStringLiteral("CLIENTE"), ColCliente};
    const SalesHeading rubro{QStringLiteral("RUBRO"), ColRubro};
    switch (selection) {
    case SalesSelection::Operator:
        return {codigo, descripcion, cantidad, precio, subtotal, cliente, rubro};
    case SalesSelection::Category:
        return {codigo, descripcion, cantidad, precio, subtotal, operador, cliente};
    case SalesSelection::Date:
    case SalesSelection::Letter:
        break;
    }
    return {codigo, descripcion, cantidad, precio, subtotal, operador, cliente, rubro};
}

QString salesTemplateName(SalesSelection selection)
{
    switch (selection) {
    case SalesSelection::Operator:
        return QStringLiteral("frxventas2");
    case SalesSelection::Category:
        return QStringLiteral("frxVentasRub");
    case SalesSelection::Letter:
        return QStringLiteral("frxVentas4");
    case SalesSelection::Date:
        break;
    }
    return QStringLiteral("frxventas");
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
    auto refuse = [&](const QString &why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (request.period && (!request.from.isValid() || !request.to.isValid()
                           || request.from > request.to))
        return refuse(QStringLiteral("El período no es válido: la fecha «Desde» debe ser "
                                     "anterior o igual a la fecha «Hasta»."));
    if (!request.period && request.selection == SalesSelection::Date && !request.date.isValid())
        return refuse(QStringLiteral("La fecha ingresada no es válida."));

    SalesListing listing;
    listing.request = request;
    listing.printed = today;
    listing.lines = DataSet{setNameOf(request.selection), kColumnNames, {}, {}};
    listing.company = DataSet{kCompanySet, kCompanyColumns, {}, {}};
    const QString typed = request.text.trimmed();
    QString letter;

    switch (request.selection) {
    case SalesSelection::Date:
        listing.subtitle = QStringLiteral("VENTAS POR FECHA");
        if (!request.period)
            listing.subtitle += u' ' + shortDate(request.date);
        break;
    case SalesSelection::Operator:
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
        letter = typed.toUpper();
        if (!documentKindTable::find(letter))
            return refuse(QStringLiteral("«%1» no es una letra de documento. Las letras son: %2.")
                              .arg(typed, letters().join(QStringLiteral(", "))));
        listing.subtitle = QStringLiteral("LETRA DOCUMENTO ") + letter;
        break;
    }
    if (request.period)
        listing.subtitle += QStringLiteral(" DEL %1 AL %2").arg(shortDate(request.from),
                                                                shortDate(request.to));

    switch (request.selection) {
    case SalesSelection::Date:
        listing.key = request.date;
        break;
    case SalesSelection::Operator:
        listing.key = typed;
        break;
    case SalesSelection::Category:
        break;
    case SalesSelection::Letter:
        listing.key = letter;
        break;
    }
    sql::inTransaction(m_db, [&] {
        if (request.selection == SalesSelection::Category) {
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
    listing.lines.constants = {{QStringLiteral("SUBTITULO"), listing.subtitle},
                               {QStringLiteral("IMPRESO"), listing.printed},
                               {QStringLiteral("TOTAL_GENERAL"), listing.total}};
    listing.counted = false;
    // The day summary adds up the counted lines, so a date report is always counted first.
    if (counting == SalesCounting::Later && request.selection != SalesSelection::Date)
        return listing;
    setCount(listing, countSales(m_db, listing));
    sql::inTransaction(m_db, [&] {
        if (request.selection == SalesSelection::Date) {
            const QDate from = request.period ? request.from : request.date;
            const QDate to = request.period ? request.to : request.date;
            listing.summary = summarize(m_db, listing, from, to);
        }
    });
    return listing;
}

std::optional<SalesListing> SalesReport::load(const SalesRequest &request, QString *problem,
                                              const QDate &today) const
{
    auto listing = open(request, problem, today);
    if (listing)
        listing->lines.rows = rows(*listing, 0, listing->lineCount);
    return listing;
}

SalesRows SalesReport::readBlocks(const SalesListing &listing, qint64 from, qint64 to) const
{
    return sql::inTransaction(m_db, [&] {
        QSqlQuery q = sql::prepare(m_db, listingSql(listing.request));
        q.setForwardOnly(true);
        bindSelection(q, listing);
        q.bindValue(QStringLiteral(":LO"), from * kSalesBlock);
        q.bindValue(QStringLiteral(":HI"), to * kSalesBlock + kSalesBlock - 1);
        q.bindValue(QStringLiteral(":TOPE"), lineCap(listing));
        sql::exec(q);
        return readLines(q);
    });
}

SalesRows SalesReport::rows(const SalesListing &listing, qint64 first, qint64 count) const
{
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
    constexpr qint64 kChunkLines = 5000;
    const QList<SalesBlock> &blocks = listing.blocks;
    for (qsizetype i = 0; i < blocks.size();) {
        qsizetype j = i;
        qint64 lines = blocks[i].lines;
        while (j + 1 < blocks.size() && lines < kChunkLines)
            lines += blocks[++j].lines;
        if (!sink(readBlocks(listing, blocks[i].block, blocks[j].block)))
            return;
        i = j + 1;
    }
}

ReportData salesReportData(const SalesListing &listing)
{
    return ReportData{{listing.lines, listing.company}};
}

ReportData summaryReportData(const SalesListing &listing)
{
    DataSet set{kSummarySet,
                {QStringLiteral("SECCION"), QStringLiteral("CONCEPTO"), QStringLiteral("CANTIDAD"),
                 QStringLiteral("IMPORTE"), QStringLiteral("NETO"), QStringLiteral("IVA")},
                {},
                {}};
    const DaySummary s = listing.summary.value_or(DaySummary{});
    auto add = [&](const QString &section, const Amount &a) {
        set.rows.append({section, a.name, a.count, a.amount, FieldValue{}, FieldValue{}});
    };
    for (const Amount &a : s.byLetter)
        add(QStringLiteral("Por tipo de documento"), a);
    for (const Amount &a : s.byOperator)
        add(QStringLiteral("Por operador"), a);
    for (const VatAmount &v : s.byRate) {
        set.rows.append({QStringLiteral("Por tasa de IVA"),
                         QStringLiteral("IVA %1 %").arg(v.rate.toShortString()), FieldValue{},
                         v.amount, v.net, v.vat});
    }
    add(QStringLiteral("Ventas manuales"), s.manual);
    const QString days = listing.request.period
                             ? QStringLiteral("%1 al %2").arg(shortDate(listing.request.from),
                                                              shortDate(listing.request.to))
                             : shortDate(listing.request.date);
    set.constants = {{QStringLiteral("DIAS"), days},
                     {QStringLiteral("IMPRESO"), listing.printed},
                     {QStringLiteral("DOCUMENTOS"), s.documents},
                     {QStringLiteral("PRIMERO"), s.firstNumber},
                     {QStringLiteral("ULTIMO"), s.lastNumber},
                     {QStringLiteral("TOTAL_DOCUMENTOS"), s.documentsTotal},
                     {QStringLiteral("TOTAL_LINEAS"), listing.total}};
    return ReportData{{set, listing.company}};
}

std::optional<PreparedReport> prepareSalesReport(const SalesListing &listing, const QImage &chart,
                                                 QString *error)
{
    const auto pages = SalesPages::make(
        listing,
        [&listing](qint64 first, qint64 count) { return listing.lines.rows.mid(first, count); },
        chart, error);
    if (!pages)
        return std::nullopt;
    return pages->all();
}

} // namespace reports
