#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

class OpenSale;
struct FiscalSettings;
namespace sql {
class ExecuteBlock;
}

// What goes to the tax authority with a stored document: its row of COMPROBANTES_FISCALES,
// pending ('P'), written in the same transaction as the document.
struct FiscalDocument
{
    int ptoVta = 0;
    int cbteTipo = 0;
    int docTipo = 0;
    QString docNro;
    int condicionIva = 0;
    int asocIdf = 0; // the invoice a note corrects; 0 for none
};

namespace fiscalDocument {

// Read before the sale is stored, while electronic invoicing is on: the authority's kind from the
// shop's condition, the letter and the customer's condition, and the customer's document.
// Nothing for a kind never sent (quotation, delivery note). A document the authority would refuse
// (an invoice A to a customer who may not take one or without a valid CUIT, a note naming no
// invoice, a shop without its CUIT or condition) throws DbError with a Spanish sentence saying
// what to fix; nothing is stored then.
std::optional<FiscalDocument> para(const QSqlDatabase &db, const OpenSale &sale,
                                   const FiscalSettings &settings);

// Adds the row's insert to the store's block; idf is the block's text for the document's IDF.
void addRow(sql::ExecuteBlock &block, const QString &idf, const FiscalDocument &f,
            const QString &caja);

// The invoice a note of that customer corrects: the one with that number, or the customer's last
// one; each must have gone to the authority. Its IDF, or DbError saying why none.
int facturaPorNumero(const QSqlDatabase &db, int numero, int idCliente);
int ultimaDelCliente(const QSqlDatabase &db, int idCliente);

} // namespace fiscalDocument
