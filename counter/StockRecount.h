#pragma once

#include "Decimal.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The stock correction of a database upgraded from the version in which every document kind took
// its lines out of the stock. Only the documents this program stored then (they carry a sale
// token; up to the identifier the upgrade noted) are looked at, and only what their kind changes:
// a credit note's lines come back into the stock twice (once for the wrong "out", once for the
// return), a quotation's or debit note's once, a sale's or delivery note's not at all. Hand edits
// of the quantities and every later document stay as they are. It is offered once: corrected
// (aplicar) or declined (rechazar). Every function throws DbError.
namespace recuento {

struct Diferencia
{
    int idArticulo = 0;
    QString codigo;
    QString descripcion;
    Quantity ahora;   // the stock now
    Quantity despues; // the stock once corrected
};

// Whether the correction is still to be offered.
bool pendiente(const QSqlDatabase &db);
// The articles whose stock the correction changes, in the order of their identifiers; none
// when it is not pending.
QList<Diferencia> diferencias(const QSqlDatabase &db);
// Corrects the stock in one transaction and closes the offer; returns how many articles
// changed. When it is no longer pending (corrected or declined elsewhere meanwhile), nothing
// changes and DbError says so.
int aplicar(const QSqlDatabase &db);
// Closes the offer without touching the stock.
void rechazar(const QSqlDatabase &db);

} // namespace recuento
