#include "CompanyRecord.h"

#include "Sql.h"

CompanyRecord::CompanyRecord(QSqlDatabase db)
    : m_model(std::move(db),
              {QStringLiteral("EMPRESA"),
               {QStringLiteral("NOMBRE"), QStringLiteral("LOCALIDAD"), QStringLiteral("DIRECCION"),
                QStringLiteral("TELEFONOS"), QStringLiteral("EMAIL"), QStringLiteral("WEB")},
               QString(), QString()})
{
    m_model.setSingleRow(true);
    // Another register may have added the row since this one loaded.
    m_model.setSaveHook([](const QSqlDatabase &db, RecordModel::Change &change) -> QString {
        if (change.kind != RecordModel::Change::Insert)
            return {};
        QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT FIRST 1 1 FROM EMPRESA"));
        sql::exec(q);
        if (q.next())
            return QStringLiteral("Los datos de la empresa ya están cargados: modifíquelos.");
        return {};
    });
}
