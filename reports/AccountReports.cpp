/*
 * Builds the report data for customers' accounts and writes the balances as a spreadsheet.
 * loadReceipt and loadBalances each return their own set together with the shop's set from
 * loadCompany. exportBalancesXlsx and suggestedBalancesName read back the balances set that
 * loadBalances produced, which they find by kBalancesTemplate.
 */
#include "AccountReports.h"

#include "CustomerAccount.h"
#include "SaleDocument.h"
#include "Sql.h"
#include "XlsxBook.h"

namespace reports {

namespace {

const DataSet &balancesSet(const ReportData &data)
{
    // A ReportData without the balances set yields this empty set, so callers read values from it
    // without checking for null.
    static const DataSet none;
    const DataSet *set = data.find(kBalancesTemplate);
    return set ? *set : none;
}

} // namespace

ReportData loadReceipt(const QSqlDatabase &db, int idRecibo)
{
    DataSet receipt{
        kReceiptTemplate,
        {QStringLiteral("MEDIO"), QStringLiteral("REFERENCIA"), QStringLiteral("IMPORTE")},
        {},
        {}};
    int idCliente = 0;
    sql::inTransaction(db, [&] {
        receipt.rows.clear();
        // The customer is joined inner and the operator left. A receipt without an operator still
        // loads, with an empty OPERADOR, but one whose customer row is missing reads as not
        // existing. The amount comes cast to text for sql::moneyText.
        QSqlQuery head = sql::run(
            db,
            QStringLiteral(
                "SELECT R.NUMERO, R.FECHA, R.HORA, R.CAJA, U.NOMBRE, R.ID_CLIENTE, "
                "C.APELLIDOS, C.NOMBRES, C.TIPODOC, C.NUMDOC, CAST(R.IMPORTE AS VARCHAR(24)) "
                "FROM RECIBOS R JOIN CLIENTES C ON C.ID = R.ID_CLIENTE "
                "LEFT JOIN USUARIOS U ON U.ID = R.ID_OPERADOR WHERE R.ID = :id"),
            {{QStringLiteral(":id"), idRecibo}});
        if (!head.next())
            throw DbError(QStringLiteral("El recibo no existe."));
        idCliente = head.value(5).toInt();
        // Document kind and number are joined by a space and trimmed below, so a customer with
        // neither gets an empty DOC_CLIENTE.
        const QString doc = QStringLiteral("%1 %2").arg(head.value(8).toString().trimmed(),
                                                        head.value(9).toString().trimmed());
        receipt.constants = {
            {QStringLiteral("NUMERO"), qint64(head.value(0).toInt())},
            {QStringLiteral("FECHA"), head.value(1).toDate()},
            {QStringLiteral("HORA"), head.value(2).toTime().toString(u"HH:mm")},
            {QStringLiteral("CAJA"), head.value(3).toString()},
            {QStringLiteral("OPERADOR"), head.value(4).toString()},
            {QStringLiteral("CLIENTE"),
             customerAccount::customerName(head.value(6).toString(), head.value(7).toString())},
            {QStringLiteral("DOC_CLIENTE"), doc.trimmed()},
            {QStringLiteral("TOTAL"), sql::moneyText(head.value(10))},
        };
        // One row per payment, in the order the payments were stored (by ID).
        QSqlQuery lines = sql::run(
            db,
            QStringLiteral(
                "SELECT M.NOMBRE, P.REFERENCIA, CAST(P.IMPORTE AS VARCHAR(24)) FROM PAGOS P "
                "JOIN MEDIOS_PAGO M ON M.ID = P.ID_MEDIO WHERE P.ID_RECIBO = :id ORDER BY P.ID"),
            {{QStringLiteral(":id"), idRecibo}});
        while (lines.next())
            receipt.rows.append({lines.value(0).toString(), lines.value(1).toString(),
                                 sql::moneyText(lines.value(2))});
    });
    // The balance as the account reads it at this receipt, so a copy printed later says the same.
    for (const customerAccount::Movement &m : customerAccount::movements(db, idCliente)) {
        // Only a movement of this receipt sets SALDO, and the last such movement wins. A receipt
        // missing from the movements leaves SALDO unset. The movements are read after the
        // transaction has ended.
        if (m.idRecibo == idRecibo)
            receipt.constants.insert(QStringLiteral("SALDO"), m.saldo);
    }
    return ReportData{{receipt, loadCompany(db)}};
}

ReportData loadBalances(const QSqlDatabase &db, const QDate &today)
{
    DataSet set{kBalancesTemplate,
                {QStringLiteral("CLIENTE"), QStringLiteral("NUMDOC"), QStringLiteral("SALDO")},
                {},
                {}};
    Money total;
    for (const customerAccount::CustomerBalance &b : customerAccount::balances(db)) {
        set.rows.append(
            {customerAccount::customerName(b.apellidos, b.nombres), b.numdoc.trimmed(), b.saldo});
        // TOTAL is the sum over exactly the rows listed, so it always matches the list.
        total += b.saldo;
    }
    set.constants = {{QStringLiteral("TOTAL"), total}, {QStringLiteral("FECHA"), today}};
    return ReportData{{set, loadCompany(db)}};
}

QString exportBalancesXlsx(const ReportData &balances, const QString &path)
{
    using namespace xlsx;
    const DataSet &set = balancesSet(balances);
    const DataSet *company = balances.find(kCompanySet);
    // The lambda's text becomes the result: a Spanish reason, or whatever closeBook returns.
    // writeWhole hands the lambda the file name as bytes for libxlsxwriter.
    return writeWhole(path, [&](const QByteArray &file) {
        lxw_workbook *book = workbook_new(file.constData());
        if (!book)
            return QStringLiteral("No se pudo crear la planilla.");
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Saldos");
        const Formats f = makeFormats(book);
        // Without a shop set, the name cell in row 0 stays empty.
        if (company)
            writeValue(sheet, 0, 0, company->value(0, QStringLiteral("NOMBRE")), f);
        writeText(sheet, 1, 0, QStringLiteral("SALDOS DE CUENTAS CORRIENTES"), f.title);
        // Row -1 reads the set's constants; the day goes beside the title, in row 1, column 2.
        writeValue(sheet, 1, 2, set.value(-1, QStringLiteral("FECHA")), f);
        const QStringList headings{QStringLiteral("CLIENTE"), QStringLiteral("DOCUMENTO"),
                                   QStringLiteral("SALDO")};
        // Headings fill row 3; the customer column is 40 wide and the others 16.
        for (lxw_col_t c = 0; c < lxw_col_t(headings.size()); ++c) {
            writeText(sheet, 3, c, headings[c], f.heading);
            worksheet_set_column(sheet, c, c, c == 0 ? 40 : 16, nullptr);
        }
        // Example: three customers fill rows 4 to 6, and the total goes on row 7, with its label
        // in column 1 and the amount in column 2.
        lxw_row_t row = 4;
        for (const QList<FieldValue> &line : set.rows) {
            for (lxw_col_t c = 0; c < lxw_col_t(line.size()); ++c)
                writeValue(sheet, row, c, line[c], f);
            ++row;
        }
        writeText(sheet, row, 1, QStringLiteral("TOTAL"), f.bold);
        const FieldValue total = set.value(-1, QStringLiteral("TOTAL"));
        const Money *t = std::get_if<Money>(&total);
        // A TOTAL that is not Money is written as 0.
        worksheet_write_number(sheet, row, 2, t ? t->toDouble() : 0, f.total);
        return closeBook(book);
    });
}

QString suggestedBalancesName(const ReportData &balances)
{
    // A FECHA that is missing or is not a date falls back to today; Qt::ISODate gives AAAA-MM-DD.
    const FieldValue day = balancesSet(balances).value(-1, QStringLiteral("FECHA"));
    const QDate *d = std::get_if<QDate>(&day);
    return QStringLiteral("saldos-%1.xlsx")
        .arg((d ? *d : QDate::currentDate()).toString(Qt::ISODate));
}

} // namespace reports
