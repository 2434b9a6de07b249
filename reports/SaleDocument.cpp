/*
 * Builds, from the database, the four datasets a sale document template reads. saleDocumentShape
 * returns them empty, with their columns and the document's constant names. loadSaleDocument fills
 * them inside one transaction from the header, the lines, the fiscal authorisation, the payments
 * and the shop. loadCompany reads only the shop. RowReader turns each column into a FieldValue by
 * kind, and a null column stays an empty FieldValue.
 */
#include "SaleDocument.h"

#include "CustomerAccount.h"
#include "DbError.h"
#include "FiscalDocument.h"
#include "Sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace reports {

namespace {

// The order must match the values loadSaleDocument appends for each line row: price, quantity,
// subtotal, rate, VAT amount, description, code.
const QStringList kLineColumns{QStringLiteral("PRECIO_VTA"),  QStringLiteral("CANTIDAD"),
                               QStringLiteral("SUBTOTAL"),    QStringLiteral("IVA"),
                               QStringLiteral("IMPORTE_IVA"), QStringLiteral("DESCRIPCION"),
                               QStringLiteral("CODIGO")};
// saleDocumentShape inserts each of these as null, so a field the header leaves unset, such as
// VUELTO when there is no change or CLIENTE for a walk-in, is still present, as null.
const QStringList kDocumentFields{
    QStringLiteral("NUMERO"),    QStringLiteral("FECHA"),         QStringLiteral("HORA"),
    QStringLiteral("LETRA"),     QStringLiteral("TOTAL"),         QStringLiteral("IMPUESTOS"),
    QStringLiteral("NETO"),      QStringLiteral("LETRA_IMPRESA"), QStringLiteral("OPERADOR"),
    QStringLiteral("NOMBRES"),   QStringLiteral("APELLIDOS"),     QStringLiteral("NUMDOC"),
    QStringLiteral("DOMICILIO"), QStringLiteral("TELEFONO"),      QStringLiteral("CLIENTE"),
    QStringLiteral("VUELTO")};
// The order matches the values readPayments appends, with DETALLE last because the query has no
// such column and it is built there.
const QStringList kPaymentColumns{QStringLiteral("MEDIO"), QStringLiteral("CUOTAS"),
                                  QStringLiteral("REFERENCIA"), QStringLiteral("IMPORTE"),
                                  QStringLiteral("DETALLE")};
// readCompany reads these by name, so each must also be selected by kCompanySql.
const QStringList kCompanyColumns{QStringLiteral("NOMBRE"),    QStringLiteral("LOCALIDAD"),
                                  QStringLiteral("DIRECCION"), QStringLiteral("TELEFONOS"),
                                  QStringLiteral("EMAIL"),     QStringLiteral("WEB")};
// The customer row is read by these names from the header query, so each must be one of
// kHeaderSql's columns.
const QStringList kCustomerColumns{QStringLiteral("ID"),        QStringLiteral("NOMBRES"),
                                   QStringLiteral("APELLIDOS"), QStringLiteral("TIPODOC"),
                                   QStringLiteral("NUMDOC"),    QStringLiteral("TIPO_RESPONSABLE"),
                                   QStringLiteral("DOMICILIO"), QStringLiteral("TELEFONO")};

// Outer joins: a document whose customer or operator was deleted still prints.
const QString kHeaderSql = QStringLiteral(
    "SELECT D.NUMERO, D.FECHA, D.HORA, D.LETRA, D.TOTAL, D.VUELTO, U.NOMBRE AS OPERADOR, "
    "C.ID, C.NOMBRES, C.APELLIDOS, C.TIPODOC, C.NUMDOC, C.TIPO_RESPONSABLE, C.DOMICILIO, "
    "C.TELEFONO "
    "FROM DOCUMENTOS D "
    "LEFT JOIN USUARIOS U ON D.ID_OPERADOR = U.ID "
    "LEFT JOIN CLIENTES C ON D.ID_CLIENTE = C.ID "
    "WHERE D.IDF = :N AND D.LETRA = :L");

// Manual lines carry article 0, which exists nowhere: they keep their own description.
// SUBTOTAL is read as text because its wide NUMERIC has no exact double on the way.
const QString kLinesSql = QStringLiteral(
    "SELECT L.PRECIO_VTA, L.CANTIDAD, CAST(L.SUBTOTAL AS VARCHAR(24)) AS SUBTOTAL, L.IVA, "
    "L.IMPORTE_IVA, COALESCE(L.DESCRIPCION, A.DESCRIPCION) AS DESCRIPCION, A.CODIGO "
    "FROM DETALLE_DOC L "
    "LEFT JOIN ARTICULOS A ON L.IDART = A.ID "
    "WHERE L.IDFAC = :N "
    "ORDER BY L.IDD");

// In the order they were made; what was tendered, the change is the document's.
const QString kPaymentsSql = QStringLiteral(
    "SELECT M.NOMBRE, P.CUOTAS, P.REFERENCIA, CAST(P.IMPORTE AS VARCHAR(24)) AS IMPORTE "
    "FROM PAGOS P JOIN MEDIOS_PAGO M ON M.ID = P.ID_MEDIO "
    "WHERE P.IDF = :N "
    "ORDER BY P.ID");

const QString kCompanySql = QStringLiteral(
    "SELECT FIRST 1 NOMBRE, LOCALIDAD, DIRECCION, TELEFONOS, EMAIL, WEB FROM EMPRESA");

// Reads the current row of a query by column name. The driver describes its columns anew on
// every lookup by name, so the description is taken once per query.
class RowReader
{
public:
    // The reader keeps only a reference, so it must not outlive the query. The record is taken
    // here, after exec, so it describes the executed statement.
    explicit RowReader(const QSqlQuery &query)
        : m_query(query)
        , m_record(query.record())
    {
    }

    // A name the record lacks gives index -1, and QSqlQuery::value then returns an invalid
    // QVariant, which the readers below treat as null.
    QVariant raw(const QString &column) const { return m_query.value(m_record.indexOf(column)); }

    FieldValue text(const QString &column) const
    {
        const QVariant v = raw(column);
        if (v.isNull())
            return {};
        return v.toString().trimmed(); // CHAR columns come back padded
    }

    // The value passes through a double, so it is exact only within a double's precision; wide
    // NUMERIC columns use moneyText instead.
    template <class D>
    FieldValue decimal(const QString &column) const
    {
        const QVariant v = raw(column);
        if (v.isNull())
            return {};
        return D::fromDouble(v.toDouble());
    }

    // A wide NUMERIC cast to text by the query.
    FieldValue moneyText(const QString &column) const
    {
        const QVariant v = raw(column);
        if (v.isNull())
            return {};
        return sql::moneyText(v);
    }

    FieldValue date(const QString &column) const
    {
        const QVariant v = raw(column);
        if (v.isNull())
            return {};
        return v.toDate();
    }

private:
    const QSqlQuery &m_query;
    QSqlRecord m_record;
};

// Any other alternative, including null, yields a default T, so a null TOTAL or SUBTOTAL enters
// the arithmetic as T{}.
template <class T>
T valueOr(const FieldValue &v)
{
    const T *p = std::get_if<T>(&v);
    return p ? *p : T{};
}

DataSet emptySet(const QString &name, const QStringList &columns)
{
    return DataSet{name, columns, {}, {}};
}

// The shop's first row (an empty one when the table is empty), inside the caller's transaction.
void readCompany(const QSqlDatabase &db, DataSet &company)
{
    QSqlQuery shop = sql::prepare(db, kCompanySql);
    sql::exec(shop);
    const RowReader e(shop);
    QList<FieldValue> row;
    // Without a shop row the set still gets one row, of nulls, so the template finds a row to
    // print.
    const bool hasShop = shop.next();
    for (const QString &col : kCompanyColumns)
        row.append(hasShop ? e.text(col) : FieldValue{});
    company.rows.append(row);
}

// The payments of document idf as "frxPagos", inside the caller's transaction.
void readPayments(const QSqlDatabase &db, int idf, DataSet &payments)
{
    QSqlQuery q = sql::prepare(db, kPaymentsSql);
    q.bindValue(QStringLiteral(":N"), idf);
    sql::exec(q);
    while (q.next()) {
        // Payments are read by position: 0 is NOMBRE, 1 CUOTAS, 2 REFERENCIA, 3 IMPORTE, as
        // kPaymentsSql selects them.
        const QString medio = q.value(0).toString().trimmed();
        const int cuotas = q.value(1).toInt();
        // A null CUOTAS converts to 0, so it prints only the method, like 0. For example,
        // "Tarjeta" with 3 gives "Tarjeta (3 cuotas)", and with 1 gives "Tarjeta (1 cuota)".
        const QString detalle = cuotas <= 0 ? medio
                                : cuotas == 1
                                    ? QStringLiteral("%1 (1 cuota)").arg(medio)
                                    : QStringLiteral("%1 (%2 cuotas)").arg(medio).arg(cuotas);
        // CUOTAS is tested for null separately, so a stored 0 stays 0 while a missing value stays
        // null.
        payments.rows.append(
            {medio, q.value(1).isNull() ? FieldValue{} : FieldValue{qint64(cuotas)},
             q.value(2).isNull() ? FieldValue{} : FieldValue{q.value(2).toString().trimmed()},
             sql::moneyText(q.value(3)), detalle});
    }
}

} // namespace

ReportData saleDocumentShape()
{
    // The document set carries the line columns as rows and the header and fiscal fields as
    // constants.
    DataSet document = emptySet(kDocumentSet, kLineColumns);
    for (const QString &f : kDocumentFields + fiscalFieldNames())
        document.constants.insert(f, FieldValue{});
    return ReportData{{document, emptySet(kCompanySet, kCompanyColumns),
                       emptySet(kCustomerSet, kCustomerColumns),
                       emptySet(kPaymentsSet, kPaymentColumns)}};
}

ReportData loadSaleDocument(const QSqlDatabase &db, const QString &letra, int idf)
{
    ReportData data = saleDocumentShape();
    // These indices follow the order in which saleDocumentShape builds the sets.
    DataSet &document = data.sets[0];
    DataSet &company = data.sets[1];
    DataSet &customer = data.sets[2];
    DataSet &payments = data.sets[3];

    sql::inTransaction(db, [&] {
        // Each run of the body starts from empty rows, so running it a second time would not
        // append rows twice.
        document.rows.clear();
        company.rows.clear();
        customer.rows.clear();
        payments.rows.clear();

        QSqlQuery header = sql::prepare(db, kHeaderSql);
        header.bindValue(QStringLiteral(":N"), idf);
        header.bindValue(QStringLiteral(":L"), letra);
        sql::exec(header);
        // A missing document throws out of the body, and the transaction is left to
        // sql::inTransaction.
        if (!header.next())
            throw DbError(QStringLiteral("No se encontró el documento %1 con la letra %2 para "
                                         "imprimir.")
                              .arg(idf)
                              .arg(letra));
        const RowReader h(header);
        auto &c = document.constants;
        // A null NUMERO becomes 0 here, unlike the other header fields, which stay null.
        c[QStringLiteral("NUMERO")] = qint64(h.raw(QStringLiteral("NUMERO")).toLongLong());
        c[QStringLiteral("FECHA")] = h.date(QStringLiteral("FECHA"));
        const QVariant time = h.raw(QStringLiteral("HORA"));
        // A stored 14:05:37 prints as "14:05"; a null time stays null.
        c[QStringLiteral("HORA")] = time.isNull() ? FieldValue{}
                                                  : FieldValue{time.toTime().toString(u"HH:mm")};
        c[QStringLiteral("LETRA")] = h.text(QStringLiteral("LETRA"));
        c[QStringLiteral("TOTAL")] = h.decimal<Money>(QStringLiteral("TOTAL"));
        for (const QString &f :
             {QStringLiteral("OPERADOR"), QStringLiteral("NOMBRES"), QStringLiteral("APELLIDOS"),
              QStringLiteral("NUMDOC"), QStringLiteral("DOMICILIO"), QStringLiteral("TELEFONO")})
            c[f] = h.text(f);
        // A null VUELTO reads as zero, and a zero change leaves the constant null from the shape.
        const Money vuelto = valueOr<Money>(h.decimal<Money>(QStringLiteral("VUELTO")));
        if (!vuelto.isZero())
            c[QStringLiteral("VUELTO")] = vuelto;
        // CLIENTE is set only when a customer row was joined and customerAccount::isWalkIn rejects
        // it, so a walk-in's documents keep it null.
        if (!h.raw(QStringLiteral("ID")).isNull()
            && !customerAccount::isWalkIn(h.raw(QStringLiteral("ID")).toInt(),
                                          h.raw(QStringLiteral("APELLIDOS")).toString()))
            c[QStringLiteral("CLIENTE")] = customerAccount::customerName(
                h.raw(QStringLiteral("APELLIDOS")).toString(),
                h.raw(QStringLiteral("NOMBRES")).toString());
        // A document whose customer is missing leaves this set with no rows.
        if (!h.raw(QStringLiteral("ID")).isNull()) {
            QList<FieldValue> row;
            for (const QString &col : kCustomerColumns)
                row.append(col == u"ID" ? FieldValue{qint64(h.raw(col).toLongLong())}
                                        : h.text(col));
            customer.rows.append(row);
        }

        QSqlQuery lines = sql::prepare(db, kLinesSql);
        lines.setForwardOnly(true);
        lines.bindValue(QStringLiteral(":N"), idf);
        sql::exec(lines);
        const RowReader l(lines);
        Money vatTotal;
        while (lines.next()) {
            // SUBTOTAL arrives as text and becomes Money without passing through a double; a null
            // subtotal adds a default Money's VAT.
            const FieldValue subtotal = l.moneyText(QStringLiteral("SUBTOTAL"));
            const FieldValue rate = l.decimal<Rate>(QStringLiteral("IVA"));
            // Prices include VAT: each line's amount contains its VAT, rounded to the cent on
            // its own, so the net is what is left of the total.
            vatTotal += money::vatContained(valueOr<Money>(subtotal), valueOr<Rate>(rate));
            document.rows.append({l.decimal<Money>(QStringLiteral("PRECIO_VTA")),
                                  l.decimal<Quantity>(QStringLiteral("CANTIDAD")), subtotal, rate,
                                  l.decimal<Money>(QStringLiteral("IMPORTE_IVA")),
                                  l.text(QStringLiteral("DESCRIPCION")),
                                  l.text(QStringLiteral("CODIGO"))});
        }
        c[QStringLiteral("IMPUESTOS")] = vatTotal;
        // NETO is what remains after the VAT its lines contain; for example, TOTAL 121.00 with
        // IMPUESTOS 21.00 gives NETO 100.00.
        c[QStringLiteral("NETO")] = valueOr<Money>(c[QStringLiteral("TOTAL")]) - vatTotal;

        // The fiscal fields come after the lines, because addFiscalFields takes the VAT total
        // computed from them.
        const auto fiscal = readFiscalDocument(db, idf);
        // The letter is trimmed, since CHAR columns come back padded.
        c[QStringLiteral("LETRA_IMPRESA")] = printedLetter(letra.trimmed(), fiscal);
        addFiscalFields(c, fiscal, valueOr<QDate>(c[QStringLiteral("FECHA")]),
                        valueOr<Money>(c[QStringLiteral("TOTAL")]), vatTotal);

        // Payments and the shop are read in the same transaction as the header, so all four sets
        // reflect one view of the data.
        readPayments(db, idf, payments);
        readCompany(db, company);
    });
    return data;
}

// loadCompany runs its own short transaction, for templates that need only the shop.
DataSet loadCompany(const QSqlDatabase &db)
{
    DataSet company = emptySet(kCompanySet, kCompanyColumns);
    sql::inTransaction(db, [&] {
        // Clearing keeps a second run of the body from appending a second shop row.
        company.rows.clear();
        readCompany(db, company);
    });
    return company;
}

} // namespace reports
