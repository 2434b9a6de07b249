/*
 * Edits CLIENTES as a RecordModel with the customer fiscal columns after the contact ones, ordered
 * by surname, then name, then ID. The save hook requires a surname, runs customerFiscal::check(),
 * writes the former columns from the new ones and turns the typed credit limit into an amount.
 * Deletes are refused for customer 1 and for any customer with stored documents. buscar() sets or
 * clears a filter and reloads.
 */
#include "CustomerRecords.h"

#include "Decimal.h"
#include "FiscalData.h"
#include "Sql.h"

namespace {

const QString kLimite = QStringLiteral("LIMITE_CREDITO");

// The credit limit as typed becomes exact cents; empty is no limit.
QString creditLimitRefusal(QVariantMap &values)
{
    const QVariant typed = values.value(kLimite);
    // Only a QString was typed; a loaded number or a null passes unchanged.
    if (typed.typeId() != QMetaType::QString)
        return {}; // as loaded, or none
    const QString text = typed.toString().trimmed();
    if (text.isEmpty()) {
        values.insert(kLimite, QVariant());
        return {};
    }
    const auto limit = Money::parse(text);
    // A negative limit or one above money::maxStorable is refused; "50000,00" is stored as
    // 50000.0.
    if (!limit || *limit < Money() || *limit > money::maxStorable)
        return QStringLiteral("Escriba el límite de crédito como un importe, por ejemplo 50000,00, "
                              "o déjelo vacío para no limitar la cuenta corriente.");
    values.insert(kLimite, limit->toDouble());
    return {};
}

QString check(const QSqlDatabase &db, RecordModel::Change &change)
{
    if (change.kind != RecordModel::Change::Delete) {
        if (change.values.value(QStringLiteral("APELLIDOS")).toString().trimmed().isEmpty())
            return QStringLiteral("Ingrese el apellido del cliente");
        const QString fiscal = customerFiscal::check(change);
        if (!fiscal.isEmpty())
            return fiscal;
        // The former columns are filled only once the fiscal data passed its check.
        customerFiscal::writeFormerColumns(change);
        return creditLimitRefusal(change.values);
    }
    const int id = change.original.value(QStringLiteral("ID")).toInt();
    if (id == 1)
        return QStringLiteral("El cliente 1 es el de todas las ventas sin cliente elegido: "
                              "no se puede eliminar.");
    // firstValue is invalid when the query returns no row.
    if (sql::firstValue(db,
                        QStringLiteral("SELECT FIRST 1 1 FROM DOCUMENTOS WHERE ID_CLIENTE = :id"),
                        {{QStringLiteral(":id"), id}})
            .isValid())
        return QStringLiteral("El cliente tiene comprobantes guardados: no se puede eliminar.");
    return {};
}

} // namespace

CustomerRecords::CustomerRecords(QSqlDatabase db)
    : m_model(
        std::move(db),
        {QStringLiteral("CLIENTES"),
         QStringList{QStringLiteral("ID"), QStringLiteral("NOMBRES"), QStringLiteral("APELLIDOS"),
                     QStringLiteral("TIPODOC"), QStringLiteral("NUMDOC"),
                     QStringLiteral("TIPO_RESPONSABLE"), QStringLiteral("DOMICILIO"),
                     QStringLiteral("TELEFONO"), kLimite}
             + customerFiscal::kColumns,
         QStringLiteral("ID"),
         // Alphabetical as people read it: Á beside A, not after Z.
         QStringLiteral("APELLIDOS COLLATE UNICODE_CI_AI, NOMBRES COLLATE UNICODE_CI_AI, ID")})
{
    m_model.setSaveHook(check);
}

bool CustomerRecords::buscar(const QString &text)
{
    const QString t = text.trimmed();
    // An empty or blank text removes the filter and shows every customer.
    if (t.isEmpty())
        m_model.setFilter({});
    else
        m_model.setFilter(
            QStringLiteral("APELLIDOS CONTAINING :t1 OR NOMBRES CONTAINING :t2 "
                           "OR NUMDOC CONTAINING :t3"),
            {{QStringLiteral(":t1"), t}, {QStringLiteral(":t2"), t}, {QStringLiteral(":t3"), t}});
    return m_model.refresh();
}
