/*
 * Builds sale lines from an article, from an amount under a category, or as an article given back.
 * Each builder sets the price and rate first and calls setCantidad last, because the subtotal and
 * unit VAT are worked out from those fields.
 */
#include "SaleLine.h"

#include <limits>

SaleLine SaleLine::article(const Articulo &a, Quantity cantidad)
{
    SaleLine l;
    l.kind = Kind::Article;
    l.codigo = a.codigo;
    l.descripcion = a.descripcion;
    l.precio = a.precio;
    l.idArticulo = a.id;
    l.iva = a.iva;
    l.idRubro = a.idRubro;
    l.setCantidad(cantidad);
    return l;
}

SaleLine SaleLine::manual(const QString &rubro, Money importe, int idRubro)
{
    SaleLine l;
    l.kind = Kind::Manual;
    l.codigo = QStringLiteral("098");
    l.descripcion = rubro;
    l.precio = importe;
    l.idArticulo = 0;
    l.iva = Rate::fromUnits(2100);
    l.idRubro = idRubro;
    l.setCantidad(Quantity::fromUnits(Quantity::unit));
    return l;
}

SaleLine SaleLine::giveBack(const Articulo &a, Quantity cantidad)
{
    SaleLine l = article(a, -cantidad);
    l.kind = Kind::Return;
    return l;
}

void SaleLine::setCantidad(Quantity q)
{
    cantidad = q;
    // When lineAmount gives no value, the subtotal becomes the largest qint64 amount.
    subtotal = money::lineAmount(precio, q).value_or(
        Money::fromUnits(std::numeric_limits<qint64>::max()));
    importeIva = money::vatContained(precio, iva);
}
