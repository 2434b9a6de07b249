#pragma once

#include "Decimal.h"
#include "Login.h"
#include "PaymentMethods.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

// One payment method's takings in a closing: how many payments and their sum (cents, each
// document's with its kind's sign; a receipt's as received). The name as it was then.
struct CierreMedio
{
    int idMedio = 0;
    QString nombre;
    TipoMedio tipo = TipoMedio::Efectivo;
    int cantidad = 0;
    Money importe;

    bool operator==(const CierreMedio &) const = default;
};

// The closing of one register ("cierre de caja"): what its sales and the receipts it took brought
// in by payment method since its previous closing, and the cash of the cash methods and the
// change given set against the cash counted in the drawer. Amounts in cents, each document's
// with the sign its kind gives the takings (documentKindTable): a credit note's payment counts
// against the drawer, a quotation's or delivery note's not at all. Each closing takes the
// register's documents and receipts after the last ones its previous closing took, so every
// sale and receipt of a register is in exactly one of its closings.
struct CierreCaja
{
    int id = 0;     // 0 until stored
    int numero = 0; // 1, 2, ... for each register
    QString caja;
    QDateTime cuando;
    int idOperador = 0;
    QString operador;
    int documentos = 0;
    std::optional<int> primerDoc; // document numbers; none without documents
    std::optional<int> ultimoDoc;
    int desdeIdf = 0;                // documents after this identifier...
    int hastaIdf = 0;                // ...up to this one, both of the register
    int desdeRecibo = 0;             // receipts (RECIBOS.ID) after this...
    int hastaRecibo = 0;             // ...up to this one, both of the register
    Money fondo;                     // the opening float
    Money efectivo;                  // tendered with the cash methods, receipts included
    Money vuelto;                    // change given back
    Money tarjeta;                   // charged to cards
    std::vector<CierreMedio> medios; // by the methods' order; only those with payments
    Money contado;                   // counted in the drawer

    Money esperado() const { return fondo + efectivo - vuelto; }
    Money diferencia() const { return contado - esperado(); }
};

namespace cierre {

// The register's last closing, if it has one. Throws DbError.
std::optional<CierreCaja> ultimo(const QSqlDatabase &db, const QString &caja);

// What the next closing of the register would hold now: number, the documents since the last
// closing and their figures; the float proposed is the one the last closing started with (0 for
// the first). Nothing is stored. Throws DbError.
CierreCaja pendiente(const QSqlDatabase &db, const QString &caja);

// Stores the closing of what `visto` (from pendiente) showed, with the float and the amount
// counted that the operator typed: the figures are read again, in the same transaction as the
// insert, for the documents visto covered; sales stored meanwhile wait for the next closing.
// When another closing of the register was stored since visto was read, nothing is stored and
// DbError says so. Returns the closing as stored. Throws DbError.
CierreCaja guardar(const QSqlDatabase &db, const CierreCaja &visto, Money fondo, Money contado,
                   const Usuario &operador, const QDateTime &when = QDateTime::currentDateTime());

} // namespace cierre
