#pragma once

#include "Login.h"
#include "Payment.h"
#include "SaleStore.h"

#include <functional>

class OpenSale;

// What the payment dialog gives back: how the customer paid, and whether to print.
struct Cobro
{
    Payment::Opcion opcion = Payment::Contado;
    Money tarjeta;
    Money efectivo;
    bool imprimir = true;
};

// Prints a stored document; the program provides it (the counter does not know the printing).
// Printing problems are the printer's to tell: the document is stored already.
using ImprimirComprobante = std::function<void(int idf, const QString &letra)>;

// Closes a sale: stores the open sale whole, remembers the document for printing it again,
// empties the sale and prints when asked. A storing error throws DbError and leaves the sale
// open as it was, so the cashier can try again.
class Checkout
{
public:
    Checkout(const QSqlDatabase &db, OpenSale &sale, const Usuario &operador,
             ImprimirComprobante imprimir);

    // stored runs once the sale is stored and emptied, before printing.
    StoredDocument cobrar(const Cobro &cobro, const std::function<void()> &stored = {});
    // Prints the document stored last in this session again; false when none was stored yet.
    bool reimprimir();

private:
    const QSqlDatabase &m_db;
    OpenSale &m_sale;
    const Usuario &m_operador;
    ImprimirComprobante m_imprimir;
    int m_ultimoIdf = 0;
    QString m_ultimaLetra;
};
