#pragma once

#include "ReportData.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The data of one stored sale document as the document templates read it, and the choice of
// template by document letter.
namespace reports {

// Dataset names the templates use.
inline const QString kDocumentSet = QStringLiteral("frxultdoc");
inline const QString kCompanySet = QStringLiteral("frxEMPRESA");
inline const QString kCustomerSet = QStringLiteral("frxDBDataset2");
inline const QString kPaymentsSet = QStringLiteral("frxPagos");

// Reads the document idf stored with that letter, in one short read-only transaction, as the
// data module's document query IBQULTIMODOC delivers it to the templates:
//  - "frxultdoc": one row per line in the order the lines were entered, with PRECIO_VTA,
//    CANTIDAD, SUBTOTAL, IVA, IMPORTE_IVA, DESCRIPCION (the line's own, else the article's) and
//    CODIGO; the document's NUMERO, FECHA, HORA, LETRA, TOTAL, IMPUESTOS (the VAT its lines'
//    amounts contain), NETO (TOTAL less IMPUESTOS), LETRA_IMPRESA (the letter its form shows),
//    OPERADOR and customer NOMBRES, APELLIDOS, NUMDOC, DOMICILIO, TELEFONO on every row,
//    CLIENTE (surname and names; null for the final consumer), VUELTO (the change; null when
//    none), and the fields of its authorisation (fiscalFieldNames, FiscalDocument.h), null
//    without one;
//  - "frxEMPRESA": the shop's first row (an empty one when the table is empty);
//  - "frxDBDataset2": the document's customer;
//  - "frxPagos": its payments in the order they were made, MEDIO (the method's name), CUOTAS
//    (null for a method without instalments), REFERENCIA, IMPORTE (what was tendered) and
//    DETALLE (the method with its instalments, as a ticket prints it).
// Lines without an article, a missing customer or operator still print. Throws DbError, also
// when there is no such document.
ReportData loadSaleDocument(const QSqlDatabase &db, const QString &letra, int idf);

// The shop's data as "frxEMPRESA", read in a short transaction of its own. Throws DbError.
DataSet loadCompany(const QSqlDatabase &db);

// The fields each dataset offers, for a designer's list; the same names loadSaleDocument fills.
ReportData saleDocumentShape();

} // namespace reports
