#pragma once

#include "Decimal.h"
#include "ReportData.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// What the printed form of a document shows of its authorisation by the tax authority: its
// approved COMPROBANTES_FISCALES row, the shop's fiscal data and the invoice a note corrects. A
// document without an approved row (invoicing off, still pending, rejected) has none of it and
// prints as any other.
namespace reports {

struct FiscalDocument
{
    int ptoVta = 0;
    int cbteTipo = 0;
    qint64 cbteNro = 0;
    QString cae;
    QDate caeVto;
    // The receiver as it was sent.
    int docTipo = 0;
    QString docNro;
    int condicionIva = 0;
    // The invoice a credit or debit note corrects; asocTipo 0 when none.
    int asocTipo = 0;
    int asocPtoVta = 0;
    qint64 asocNro = 0;
    // The shop's.
    QString cuit; // 11 digits
    QString iibb;
    QString condicionEmisor;
    QDate inicioActividades;
};

// The approved fiscal data of document idf, read inside the caller's transaction; nothing when
// the document has no approved row. Throws DbError.
std::optional<FiscalDocument> readFiscalDocument(const QSqlDatabase &db, int idf);

// The fields of a document's dataset that show its fiscal data, in the order a designer lists
// them. All null without fiscal data, so a design shows or hides them with printIf.
const QStringList &fiscalFieldNames();

// Puts those fields into a document's header fields. fecha and total are the document's, vat
// the VAT its lines contain (shown to a final consumer under the transparency law).
void addFiscalFields(QHash<QString, FieldValue> &fields,
                     const std::optional<FiscalDocument> &fiscal, const QDate &fecha, Money total,
                     Money vat);

// The letter a document's form shows: the authorised one, "X" on a quotation (never valid as an
// invoice), else the letter it was stored with.
QString printedLetter(const QString &storedLetter, const std::optional<FiscalDocument> &fiscal);

// The invoice form an authorised credit or debit note prints on, the one of its class
// ("FacturaC" for class C), from the fields addFiscalFields gave it; empty when it is not
// authorised.
QString authorisedNoteTemplate(const DataSet &document);
// What an authorised document is, as the authority names it ("Nota de Crédito C"); empty when it
// is not authorised.
QString authorisedKind(const DataSet &document);

} // namespace reports
