#pragma once

#include "FiscalCodes.h"

#include <QString>

// The class of an authorised document: A and B itemise VAT, C (what a shop that charges no VAT
// issues) does not.
enum class FiscalClass { A, B, C };

// What the authority calls a stored document (`CbteTipo`).
struct FiscalKind
{
    int cbteTipo = 0; // 0: not sent (a quotation, a delivery note, or refused)
    FiscalClass fiscalClass = FiscalClass::C;
    QString error; // a Spanish sentence saying what to fix; empty unless refused

    bool isSent() const { return cbteTipo != 0; }
    bool carriesVat() const { return fiscalClass != FiscalClass::C; }
};

namespace fiscalKind {

// The kind of a document of that stored letter (DOCUMENTOS.LETRA, trimmed) issued by a shop of
// that condition to a receiver of that `CondicionIVAReceptorId`. An invoice A is refused unless
// the receiver may take one, an invoice A or B to a shop that charges no VAT (it issues C); an
// unknown letter or condition is refused too.
FiscalKind of(ShopCondition shop, const QString &letter, int receiverCondition);
// The class of an authority's kind (`CbteTipo`) this program issues; C for any other.
FiscalClass classOf(int cbteTipo);

// The letter ("A", "B", "C") and the name ("Factura", "Nota de Débito", "Nota de Crédito") of a
// `CbteTipo`, as printed documents show them; empty for a code of no authorised document.
QString letterOf(int cbteTipo);
QString nameOf(int cbteTipo);
// A document as printed documents and the cashier name it: "Factura B 00001-00000123".
QString documentName(int cbteTipo, int ptoVta, qint64 number);

} // namespace fiscalKind
