#include "SalesReport.h"

#include "DbError.h"
#include "DocumentKinds.h"
#include "Sql.h"
#include "Templates.h"

#include <QSqlQuery>
#include <QTime>

#include <algorithm>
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

QString listingSql(const SalesRequest &r)
{
    const QString users = r.selection == SalesSelection::Operator ? kInnerUser : kOuterUser;
    QString where;
    if (r.period && r.selection == SalesSelection::Date)
        where = kPeriod;
    else if (r.period)
        where = conditionOf(r.selection) + QStringLiteral(" AND ") + kPeriod;
    else
        where = conditionOf(r.selection);
    return kSelect + users + kOuterJoins + QStringLiteral("WHERE ") + where;
}

// The day summary's document figures come from the documents themselves, so a document is
// counted with its stored total even when it has no line.
const QString kDocumentsSql = QStringLiteral(
    "SELECT D.LETRA, U.NOMBRE, COUNT(*), MIN(D.NUMERO), MAX(D.NUMERO), SUM(D.TOTAL) "
    "FROM DOCUMENTOS D LEFT JOIN USUARIOS U ON U.ID = D.ID_OPERADOR "
    "WHERE D.FECHA BETWEEN :DESDE AND :HASTA GROUP BY D.LETRA, U.NOMBRE");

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

// A wide NUMERIC read as text, which has no exact double on the way.
Money moneyText(const QVariant &v)
{
    const auto m = Money::parse(v.toString(), QLocale::c());
    if (!m)
        throw DbError(QStringLiteral("La base de datos devolvió un importe no válido: %1.")
                          .arg(v.toString()));
    return *m;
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

// The rows come by document number, then in the order the lines were entered (IDD). They are
// put in that order here rather than by the database, whose sort would carry every wide text
// column of every row: on a day of 7,000 lines that sort took longer than the reading itself.
void readLines(QSqlQuery &q, SalesListing &listing)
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
    QList<QList<FieldValue>> rows;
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
        const Money subtotal = q.value(ColSubtotal).isNull() ? Money{}
                                                             : moneyText(q.value(ColSubtotal));
        row << subtotal << decimalOf<Rate>(q.value(ColIva));
        row << textOf(q.value(ColOperador)) << textOf(q.value(ColCliente))
            << textOf(q.value(ColRubro)) << qint64(q.value(ColArticulo).toLongLong());
        listing.total += subtotal;
        keys.push_back({std::get<qint64>(row[ColNumero]), q.value(lineId).toLongLong(),
                        rows.size()});
        rows.append(std::move(row));
    }
    std::sort(keys.begin(), keys.end());
    listing.lines.rows.reserve(rows.size());
    for (const Key &k : keys)
        listing.lines.rows.append(std::move(rows[k.row]));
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
    for (const QList<FieldValue> &row : listing.lines.rows) {
        const Money amount = valueOr<Money>(row[ColSubtotal]);
        const Rate rate = valueOr<Rate>(row[ColIva]);
        VatAmount &v = rates[rate.units()];
        v.rate = rate;
        v.amount += amount;
        v.vat += money::vatContained(amount, rate);
        if (valueOr<qint64>(row[ColArticulo]) == 0) {
            ++s.manual.count;
            s.manual.amount += amount;
        }
        const QTime time = QTime::fromString(valueOr<QString>(row[ColHora]), u"HH:mm");
        if (time.isValid())
            s.byHour[time.hour()] += amount;
        const QString category = valueOr<QString>(row[ColRubro]);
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

std::optional<SalesListing> SalesReport::load(const SalesRequest &request, QString *problem,
                                              const QDate &today) const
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

    sql::inTransaction(m_db, [&] {
        listing.lines.rows.clear();
        listing.total = Money{};
        QSqlQuery q = sql::prepare(m_db, listingSql(request));
        q.setForwardOnly(true);
        switch (request.selection) {
        case SalesSelection::Date:
            if (!request.period)
                q.bindValue(QStringLiteral(":FEC1"), request.date);
            break;
        case SalesSelection::Operator:
            q.bindValue(QStringLiteral(":OPE"), typed);
            break;
        case SalesSelection::Category: {
            QSqlQuery id = sql::prepare(
                m_db, QStringLiteral("SELECT FIRST 1 ID FROM RUBRO WHERE RUBRO = :N ORDER BY ID"));
            id.bindValue(QStringLiteral(":N"), typed);
            sql::exec(id);
            if (!id.next())
                throw DbError(QStringLiteral("El rubro ingresado no existe"));
            q.bindValue(QStringLiteral(":RUB"), id.value(0).toInt());
            break;
        }
        case SalesSelection::Letter:
            q.bindValue(QStringLiteral(":LETRA"), letter);
            break;
        }
        if (request.period) {
            q.bindValue(QStringLiteral(":DESDE"), request.from);
            q.bindValue(QStringLiteral(":HASTA"), request.to);
        }
        sql::exec(q);
        readLines(q, listing);
        readCompany(m_db, listing);
        if (request.selection == SalesSelection::Date) {
            const QDate from = request.period ? request.from : request.date;
            const QDate to = request.period ? request.to : request.date;
            listing.summary = summarize(m_db, listing, from, to);
        }
    });
    listing.lines.constants = {{QStringLiteral("SUBTITULO"), listing.subtitle},
                               {QStringLiteral("IMPRESO"), listing.printed},
                               {QStringLiteral("TOTAL_GENERAL"), listing.total}};
    return listing;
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
    const auto layout = builtInTemplate(salesTemplateName(listing.request.selection), error);
    if (!layout)
        return std::nullopt;
    PreparedReport report = prepareReport(*layout, salesReportData(listing));
    if (listing.summary) {
        const auto summary = builtInTemplate(QStringLiteral("frxResumenDia"), error);
        if (!summary)
            return std::nullopt;
        PreparedReport page = prepareReport(*summary, summaryReportData(listing));
        if (!chart.isNull())
            page.images.insert(QStringLiteral("grafico"), chart);
        appendReport(report, page);
    }
    return report;
}

} // namespace reports
