#pragma once

#include "Cobro.h"
#include "FiscalSettings.h"
#include "Login.h"
#include "SaleStore.h"

#include <functional>

class OpenSale;
class Options;

// What the program does around each sale closed, given once to the checkout (the counter knows
// neither the windows nor the printing). An empty function is skipped.
struct CheckoutCalls
{
    // The sale is stored and emptied, before anything else: the payment dialog closes here, so
    // that a print dialog or preview opens over the counter.
    std::function<void()> guardada;
    // A payment's method opens the cash drawer (cash), before printing: the drawer opens here.
    std::function<void()> abrirCajon;
    // Prints a stored document. Printing problems are the printer's to tell: the document is
    // stored already.
    std::function<void(int idf, const QString &letra)> imprimir;
    // A document stored with its row for the tax authority, in place of imprimir: it is handed to
    // the authority and printed once authorised, when the cashier asked (imprimir), so that no
    // final-looking document leaves the counter without its CAE.
    std::function<void(int idf, const QString &letra, bool imprimir)> autorizar;
    // The store failed: true when the database in use was replaced by another that can take the
    // sale (a register's local copy while its server is away); the sale is stored there then.
    std::function<bool()> otraBase;
};

// Closes a sale: stores the open sale whole, remembers the document for printing it again,
// empties the sale and prints when asked. A storing error throws DbError and leaves the sale
// open as it was, so the cashier can try again.
class Checkout
{
public:
    // Each sale is stored with the register's name the options hold at that moment; after it,
    // their "volver a ticket" puts the next sale back to a ticket for the initial customer, as a
    // credit or debit note always does.
    Checkout(const QSqlDatabase &db, OpenSale &sale, const Usuario &operador,
             const Options &options, CheckoutCalls calls);

    StoredDocument cobrar(const Cobro &cobro);
    // A sale given back by the journal after a crash may have been stored just before it: then
    // its document is returned and remembered for printing again. Throws DbError.
    std::optional<StoredDocument> guardadaAntes(const OpenSale &venta);
    // Prints the document stored last in this session again; false when none was stored yet.
    bool reimprimir();
    // Another database is in use: the last document is not one of it.
    void olvidarUltimo() { m_ultimoIdf = 0; }
    // The number of the document stored last in this session, 0 for none.
    int ultimoNumero() const { return m_ultimoNumero; }
    // Electronic invoicing's settings, read at each sale (so a change counts at once): while on,
    // a document the authority would refuse is refused before storing, and the others are stored
    // with their row for it.
    void setFiscal(std::function<FiscalSettings()> settings) { m_fiscal = std::move(settings); }

private:
    const QSqlDatabase &m_db;
    OpenSale &m_sale;
    const Usuario &m_operador;
    const Options &m_options;
    CheckoutCalls m_calls;
    std::function<FiscalSettings()> m_fiscal;
    int m_ultimoIdf = 0;
    int m_ultimoNumero = 0;
    QString m_ultimaLetra;
};
