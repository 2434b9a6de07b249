/*
 * Builds the company-data window on OwningRecordWindow, which owns a CompanyRecord made from the
 * given connection. The constructor names the window and gives the navigator its Spanish hints. It
 * then adds the text boxes through addText, each with a caption and a column name. The tax
 * condition and the start-of-activity date use their own widgets, added with addRow and tied to
 * their columns explicitly through navigator->bind.
 */
#include "TFempre.h"

#include "FiscalBoxes.h"
#include "FiscalCodes.h"

TFempre::TFempre(QSqlDatabase db, QWidget *parent)
    : OwningRecordWindow(std::make_unique<CompanyRecord>(std::move(db)),
                         QStringLiteral("Datos de la Empresa"), parent)
{
    setObjectName(QStringLiteral("Fempre"));
    // Ten hints, given in the order the navigator takes them.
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
    // addText returns the box it made, so the CUIT hint can be set on it directly.
    addText(QStringLiteral("C&UIT"), QStringLiteral("CUIT"), 13)
        ->setPlaceholderText(QStringLiteral("11 dígitos, con su dígito verificador"));
    auto *condicion = new CodeChoice(this);
    condicion->setObjectName(QStringLiteral("CCONDICION_IVA"));
    // Each of the three conditions uses its name both as the stored code and as the caption, so
    // CONDICION_IVA holds that name's text.
    for (const ShopCondition c :
         {ShopCondition::ResponsableInscripto, ShopCondition::Monotributo, ShopCondition::Exento})
        condicion->addCode(fiscalCodes::shopConditionName(c), fiscalCodes::shopConditionName(c));
    addRow(QStringLiteral("Condición frente al &IVA"), condicion);
    navigator->bind(condicion, QStringLiteral("CONDICION_IVA"));
    addText(QStringLiteral("Ingresos &brutos"), QStringLiteral("IIBB"), 20);
    // A date needs its own widget, so it does not go through addText. It is placed with addRow and
    // bound to its column by hand.
    auto *inicio = new DateBox(this);
    inicio->setObjectName(QStringLiteral("EINICIO_ACTIVIDADES"));
    addRow(QStringLiteral("I&nicio de actividades"), inicio);
    navigator->bind(inicio, QStringLiteral("INICIO_ACTIVIDADES"));
}
