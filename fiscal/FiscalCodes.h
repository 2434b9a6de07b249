#pragma once

#include "Decimal.h"

#include <QList>
#include <QString>

#include <optional>

// The tax authority's codes, each in one table.

// The receiver's VAT condition (`CondicionIVAReceptorId`).
struct ReceiverCondition
{
    int id;
    QString name;
    bool receivesA; // a Responsable Inscripto or a monotributista of any regime
};

// The receiver's document kind (`DocTipo`).
struct ReceiverDocument
{
    int docTipo;
    QString name;
};

// The shop's own VAT condition.
enum class ShopCondition { ResponsableInscripto, Monotributo, Exento };

namespace fiscalCodes {

constexpr int responsableInscripto = 1;
constexpr int consumidorFinal = 5;
constexpr int docCuit = 80;
constexpr int docCuil = 86;
constexpr int docDni = 96;
constexpr int docNone = 99; // with number 0 for a final consumer without identification

// A monotributista of any regime (conditions 6, 13 and 16): takes an invoice A, whose VAT it may
// compute only under its own regime, as the legend below says on the invoice.
bool isMonotributista(int condicionIva);
inline const QString kLeyendaMonotributista = QStringLiteral(
    "El crédito fiscal discriminado en el presente comprobante, sólo podrá ser computado a efectos "
    "del Régimen de Sostenimiento e Inclusión Fiscal para Pequeños Contribuyentes de la Ley Nº "
    "27.618");

const QList<ReceiverCondition> &receiverConditions();
// The condition of that id, or nullptr.
const ReceiverCondition *findReceiverCondition(int id);

const QList<ReceiverDocument> &receiverDocuments();
const ReceiverDocument *findReceiverDocument(int docTipo);

// The `Iva Id` of a VAT rate; nothing for a rate the authority has no code for.
std::optional<int> ivaId(Rate rate);

// "Responsable Inscripto", "Monotributo", "Exento".
QString shopConditionName(ShopCondition condition);
// The condition of that name (as shopConditionName writes it), or nothing.
std::optional<ShopCondition> shopConditionFromName(const QString &name);

// The point of sale and number as printed: "00001-00000123".
QString printedNumber(int ptoVta, qint64 number);

// A number as a person reads it off a printed document: "00005-00000001" or "5-1", the same
// without the dash ("0000500000001", "500000001": the last eight digits are the number), or a
// bare number of up to eight digits ("1"; ptoVta 0 then). Nothing for any other text or a
// point of sale or number out of the authority's range.
struct PrintedNumber
{
    int ptoVta = 0;
    qint64 number = 0;
};
std::optional<PrintedNumber> parsePrintedNumber(const QString &text);

} // namespace fiscalCodes
