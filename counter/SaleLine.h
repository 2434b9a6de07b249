#pragma once

#include "Articles.h"
#include "Decimal.h"

// One line of the open sale. Amounts are exact; the subtotal is price x quantity rounded to the
// cent, and the VAT of one unit is price x rate / 100 rounded to the cent.
struct SaleLine
{
    enum class Kind { Article, Manual, Return };

    Kind kind = Kind::Article;
    QString codigo;
    QString descripcion;
    Quantity cantidad = Quantity::fromUnits(Quantity::unit);
    Money precio;
    Money subtotal;
    int idArticulo = 0;
    Rate iva;
    Money importeIva;
    int idRubro = 0;
    // Order of entry: lines are stored and printed in the order the cashier entered them.
    qint64 entrada = 0;

    // An article sold in a quantity (whole units, or kilograms with three decimals).
    static SaleLine article(const Articulo &a, Quantity cantidad);
    // An amount sold under a category name, with no article: code "098", VAT 21.
    static SaleLine manual(const QString &rubro, Money importe, int idRubro);
    // An article given back (one unit, or a weight): the quantity negated, rounded as a sale of
    // that quantity is, the article's own VAT rate.
    static SaleLine giveBack(const Articulo &a,
                             Quantity cantidad = Quantity::fromUnits(Quantity::unit));

    // Sets the quantity and works the subtotal and the VAT of one unit out of the price, the
    // quantity and the rate, as a scan does. A subtotal too large to work out is kept beyond any
    // storable amount, so that OpenSale::lineAllowed refuses the line.
    void setCantidad(Quantity q);
};
