/*
 * Wraps a single-row RecordModel over EMPRESA's contact and fiscal columns, with no key or order.
 */
#include "CompanyRecord.h"

#include "FiscalData.h"
#include "Sql.h"

CompanyRecord::CompanyRecord(QSqlDatabase db)
    : m_model(std::move(db), {QStringLiteral("EMPRESA"),
                              QStringList{QStringLiteral("NOMBRE"), QStringLiteral("LOCALIDAD"),
                                          QStringLiteral("DIRECCION"), QStringLiteral("TELEFONOS"),
                                          QStringLiteral("EMAIL"), QStringLiteral("WEB")}
                                  + companyFiscal::kColumns,
                              QString(), QString()})
{
    m_model.setSingleRow(true);
    // Another register may have added the row since this one loaded.
    m_model.setSaveHook([](const QSqlDatabase &db, RecordModel::Change &change) -> QString {
        if (change.kind == RecordModel::Change::Delete)
            return {};
        if (const QString refused = companyFiscal::check(change); !refused.isEmpty())
            return refused;
        if (change.kind != RecordModel::Change::Insert)
            return {};
        QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT FIRST 1 1 FROM EMPRESA"));
        sql::exec(q);
        if (q.next())
            return QStringLiteral("Los datos de la empresa ya están cargados: modifíquelos.");
        return {};
    });
}
