#pragma once

#include "Decimal.h"

#include <QSqlDatabase>
#include <QString>

#include <vector>

// The kinds of payment method (MEDIOS_PAGO.TIPO).
enum class TipoMedio {
    Efectivo = 0,
    Tarjeta = 1,
    Transferencia = 2,
    Billetera = 3,
    CuentaCorriente = 4,
    Otro = 5
};

// One row of MEDIOS_PAGO.
struct MedioPago
{
    int id = 0;
    QString nombre;
    TipoMedio tipo = TipoMedio::Efectivo;
    bool abreCajon = false; // paying with it opens the cash drawer
    bool daVuelto = false;  // it may exceed what is left to pay; the excess is the change
    bool cuotas = false;    // it takes instalments (credit card)
    bool activo = true;
    int orden = 0;
};

// One way a document or receipt was paid: the amount tendered with the method (cents, positive),
// a reference (a card's last four digits, a transfer's number) and the instalments (0: none).
struct PagoLinea
{
    int idMedio = 0;
    Money importe;
    QString referencia;
    int cuotas = 0;

    bool operator==(const PagoLinea &) const = default;
};

namespace pagos {

// The payment methods by ORDEN, only the active ones unless told; one short transaction.
// Throws DbError.
std::vector<MedioPago> medios(const QSqlDatabase &db, bool soloActivos = true);

// A query of takings by method: the payments of the documents (alias d) and of the receipts
// (alias r) that the two conditions select, a document's with the sign its kind gives the
// takings; one row per method with payments, by the methods' order: ID, NOMBRE, TIPO, the
// number of payments and their sum as decimal text. The conditions are constant SQL whose
// values are bound parameters.
QString porMedioSql(const QString &documentos, const QString &recibos);

// The shipped cash method's id: the default payment is the whole total in it.
constexpr int kEfectivo = 1;

} // namespace pagos
