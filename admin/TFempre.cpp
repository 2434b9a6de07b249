#include "TFempre.h"

TFempre::TFempre(QSqlDatabase db, QWidget *parent)
    : TFempre(std::make_unique<CompanyRecord>(std::move(db)), parent)
{
}

TFempre::TFempre(std::unique_ptr<CompanyRecord> record, QWidget *parent)
    : RecordWindow(record->model(), QStringLiteral("Datos de la Empresa"), parent)
    , m_record(std::move(record))
{
    setObjectName(QStringLiteral("Fempre"));
    navigator->setHints({QStringLiteral("Primer regístro"), QStringLiteral("Regístro anterior"),
                         QStringLiteral("Siguiente regístro"), QStringLiteral("Ultimo regístro"),
                         QStringLiteral("Nuevo"), QStringLiteral("Eliminar actual"),
                         QStringLiteral("Modificar"), QStringLiteral("Aceptar cambios"),
                         QStringLiteral("Cancelar cambios"), QStringLiteral("Refrescar")});
    addText(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 50);
    addText(QStringLiteral("LOCALIDAD"), QStringLiteral("LOCALIDAD"), 50);
    addText(QStringLiteral("DIRECCION"), QStringLiteral("DIRECCION"), 50);
    addText(QStringLiteral("TELEFONOS"), QStringLiteral("TELEFONOS"), 30);
    addText(QStringLiteral("EMAIL"), QStringLiteral("EMAIL"), 50);
    addText(QStringLiteral("WEB"), QStringLiteral("WEB"), 60);
}
