#pragma once

#include "Decimal.h"
#include "FiscalCodes.h"
#include "SaleLine.h"

#include <QDate>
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

// The shop's VAT condition as its data say (EMPRESA), in a short transaction of its own; nothing
// while it is not set. Throws DbError.
std::optional<ShopCondition> condicionDeLaEmpresa(const QSqlDatabase &db);

// Adds the row's insert to the store's block; idf is the block's text for the document's IDF.
void addRow(sql::ExecuteBlock &block, const QString &idf, const FiscalDocument &f,
            const QString &caja);

// An invoice a note may correct, as the cashier sees it.
struct FacturaCorregible
{
    int idf = 0;
    QString nombre; // "Factura B 00001-00000123"; before its CAE "Factura B Nº 57 (sin CAE)"
    int cbteTipo = 0;
    qint64 cbteNro = 0; // the authorised number; 0 before its CAE
    QDate fecha;
    Money total;
};

// The customer's invoices of the last half year that went to the authority, newest first, at
// most 50: those a note of that customer may correct. Throws DbError.
QList<FacturaCorregible> facturasDelCliente(const QSqlDatabase &db, int idCliente,
                                            const QDate &hoy = QDate::currentDate());

// The invoice a note of that customer corrects: typed as its paper shows it, of the
// authority's kind cbteTipo (fiscalCodes::parsePrintedNumber says the forms taken; a bare number
// is one of the customer's invoices of that kind, else a document's own number when its paper
// shows no other), or the customer's last one; each must have gone to the authority. Its IDF, or
// DbError saying why none.
int facturaPorNumero(const QSqlDatabase &db, const QString &escrito, int cbteTipo, int idCliente,
                     const QDate &hoy = QDate::currentDate());
int ultimaDelCliente(const QSqlDatabase &db, int idCliente);

// The lines of a stored document as lines of a sale, in the order they were entered: a credit
// note takes back those the customer returns. Throws DbError.
QList<SaleLine> lineasDe(const QSqlDatabase &db, int idf);

} // namespace fiscalDocument
