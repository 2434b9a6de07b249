#pragma once

#include "Login.h"
#include "Cobro.h"
#include "SaleStore.h"

#include <functional>

class OpenSale;

// Prints a stored document; the program provides it (the counter does not know the printing).
// Printing problems are the printer's to tell: the document is stored already.
using ImprimirComprobante = std::function<void(int idf, const QString &letra)>;

// Closes a sale: stores the open sale whole, remembers the document for printing it again,
// empties the sale and prints when asked. A storing error throws DbError and leaves the sale
// open as it was, so the cashier can try again.
class Checkout
{
public:
    // caja is the register's name every sale is stored with.
    Checkout(const QSqlDatabase &db, OpenSale &sale, const Usuario &operador, const QString &caja,
             ImprimirComprobante imprimir);

    const QString &caja() const { return m_caja; }
    // The settings are read after the counter is made.
    void setCaja(const QString &caja) { m_caja = caja; }
    // Called after a sale paid wholly or partly in cash is stored, before printing: the program
    // opens the cash drawer there.
    std::function<void()> cobradoEnEfectivo;
    // Asked after each stored sale: true puts the next sale back to a ticket for the initial
    // customer; otherwise the kind and customer stay for the following sales.
    std::function<bool()> volverATicket;

    // stored runs once the sale is stored and emptied, before printing.
    StoredDocument cobrar(const Cobro &cobro, const std::function<void()> &stored = {});
    // A sale given back by the journal after a crash may have been stored just before it: then
    // its document is returned and remembered for printing again. Throws DbError.
    std::optional<StoredDocument> guardadaAntes(const OpenSale &venta);
    // Prints the document stored last in this session again; false when none was stored yet.
    bool reimprimir();
    // Another database is in use: the last document is not one of it.
    void olvidarUltimo() { m_ultimoIdf = 0; }

private:
    const QSqlDatabase &m_db;
    OpenSale &m_sale;
    const Usuario &m_operador;
    QString m_caja;
    ImprimirComprobante m_imprimir;
    int m_ultimoIdf = 0;
    QString m_ultimaLetra;
};
