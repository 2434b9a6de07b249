#include "TFempre.h"

TFempre::TFempre(QSqlDatabase db, QWidget *parent)
    : OwningRecordWindow(std::make_unique<CompanyRecord>(std::move(db)),
                         QStringLiteral("Datos de la Empresa"), parent)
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
