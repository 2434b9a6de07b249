#pragma once

#include <QString>

class Checkout;
class OpenSale;
class QWidget;
class SaleJournal;

// The open sale kept across a quit, a crash or a power cut, as the cashier meets it.
namespace ventaSinTerminar {

// The question "F9 =  SALIR" and the close box ask: the program's own, and with a sale being
// rung up that the journal keeps, that it will be offered again at the next start.
QString preguntaSalir(const OpenSale &sale);

// "Hay una venta sin terminar de N artículos (total X). ¿Recuperarla?" for the sale as it stands.
// N counts the sale's lines, as the grid shows them.
QString pregunta(const OpenSale &sale);

// At start: rebuilds the sale the journal kept and asks whether to keep it, "&Si" by default.
// "&Si" leaves it in the counter, with its lines, document, customer and token; "&No" discards it
// and stores nothing. A sale stored just before the crash is not offered: the cashier is told its
// number, and "Reimprimir" prints it. A part of the journal refused as damaged is named before
// the question (or alone, when nothing is left). Returns true when a sale was recovered.
bool ofrecer(QWidget *parent, SaleJournal &journal, OpenSale &sale, Checkout &checkout);

} // namespace ventaSinTerminar
