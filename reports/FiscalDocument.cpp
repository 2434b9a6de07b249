/*
 * Reads a stored document's approved fiscal row, the invoice it corrects and the shop's fiscal
 * data, and turns them into the named fields a printed form shows. readFiscalDocument gives a
 * FiscalDocument, or nothing when there is no approved row. addFiscalFields first nulls every name
 * fiscalFieldNames lists, then fills the ones the document has, including the QR address built
 * from the date and total the caller passes. printedLetter chooses the letter a form shows, and
 * authorisedNoteTemplate and authorisedKind read the letter and name back from a dataset's
 * constants under the names addFiscalFields writes.
 */
#include "FiscalDocument.h"

#include "Cuit.h"
#include "FiscalCodes.h"
#include "FiscalKind.h"
#include "FiscalQr.h"
#include "Sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace reports {

namespace {

// Only an approved row prints: a pending or rejected one has no CAE yet.
const QString kFiscalSql = QStringLiteral(
    "SELECT F.PTO_VTA, F.CBTE_TIPO, F.CBTE_NRO, F.CAE, F.CAE_VTO, F.DOC_TIPO, F.DOC_NRO, "
    "F.CONDICION_IVA, A.CBTE_TIPO AS ASOC_TIPO, A.PTO_VTA AS ASOC_PTO_VTA, "
    "A.CBTE_NRO AS ASOC_NRO "
    "FROM COMPROBANTES_FISCALES F "
    "LEFT JOIN COMPROBANTES_FISCALES A ON A.IDF = F.ASOC_IDF "
    "WHERE F.IDF = :N AND F.ESTADO = 'A'");

// Read by column position in readFiscalDocument, so the column order must stay CUIT, IIBB,
// CONDICION_IVA, INICIO_ACTIVIDADES.
const QString kShopSql = QStringLiteral(
    "SELECT FIRST 1 CUIT, IIBB, CONDICION_IVA, INICIO_ACTIVIDADES FROM EMPRESA");

// authorisedNoteTemplate and authorisedKind look these same names up in a dataset's constants.
const QString kLetra = QStringLiteral("LETRA_FISCAL");
const QString kComprobante = QStringLiteral("COMPROBANTE");
// Set on a class C document, which itemises no VAT: the forms hide their net and taxes.
const QString kSinIva = QStringLiteral("SIN_IVA_DISCRIMINADO");

// "CUIT 20-12345678-6", "DNI 12345678"; nothing for a receiver without identification.
QString receiverDocument(int docTipo, const QString &number)
{
    const ReceiverDocument *kind = fiscalCodes::findReceiverDocument(docTipo);
    // docNone, a code findReceiverDocument does not know, or an empty number all give nothing, so
    // DOC_RECEPTOR stays null.
    if (!kind || docTipo == fiscalCodes::docNone || number.isEmpty())
        return {};
    // Only CUIT and CUIL numbers go through cuit::formatted; any other document prints its number
    // as stored.
    const bool isCuit = docTipo == fiscalCodes::docCuit || docTipo == fiscalCodes::docCuil;
    return kind->name + u' ' + (isCuit ? cuit::formatted(number) : number);
}

FieldValue textOrNull(const QString &text)
{
    // An empty text becomes the null value, so a design's printIf hides the field instead of
    // printing a blank.
    return text.isEmpty() ? FieldValue{} : FieldValue{text};
}

} // namespace

std::optional<FiscalDocument> readFiscalDocument(const QSqlDatabase &db, int idf)
{
    QSqlQuery row = sql::prepare(db, kFiscalSql);
    row.bindValue(QStringLiteral(":N"), idf);
    sql::exec(row);
    // Without an approved row there is no fiscal data, and the shop's row is not read.
    if (!row.next())
        return std::nullopt;
    const QSqlRecord r = row.record();
    // Columns are looked up by name, so these names must match the aliases in kFiscalSql. When a
    // document corrects no invoice, the LEFT JOIN leaves the ASOC columns null, toInt gives 0, and
    // addFiscalFields treats asocTipo 0 as no associated document.
    const auto value = [&](const char *column) { return row.value(r.indexOf(column)); };
    FiscalDocument f;
    f.ptoVta = value("PTO_VTA").toInt();
    f.cbteTipo = value("CBTE_TIPO").toInt();
    f.cbteNro = value("CBTE_NRO").toLongLong();
    f.cae = value("CAE").toString().trimmed();
    f.caeVto = value("CAE_VTO").toDate();
    f.docTipo = value("DOC_TIPO").toInt();
    f.docNro = value("DOC_NRO").toString().trimmed();
    f.condicionIva = value("CONDICION_IVA").toInt();
    f.asocTipo = value("ASOC_TIPO").toInt();
    f.asocPtoVta = value("ASOC_PTO_VTA").toInt();
    f.asocNro = value("ASOC_NRO").toLongLong();

    QSqlQuery shop = sql::prepare(db, kShopSql);
    sql::exec(shop);
    // Without an EMPRESA row the shop's fields stay empty and print as null.
    if (shop.next()) {
        f.cuit = shop.value(0).toString().trimmed();
        f.iibb = shop.value(1).toString().trimmed();
        f.condicionEmisor = shop.value(2).toString().trimmed();
        f.inicioActividades = shop.value(3).toDate();
    }
    return f;
}

const QStringList &fiscalFieldNames()
{
    static const QStringList names{
        kLetra,
        QStringLiteral("CODIGO_FISCAL"),
        QStringLiteral("TITULO_FISCAL"),
        QStringLiteral("NUMERO_FISCAL"),
        kComprobante,
        QStringLiteral("CUIT_EMISOR"),
        QStringLiteral("IIBB"),
        QStringLiteral("CONDICION_EMISOR"),
        QStringLiteral("INICIO_ACTIVIDADES"),
        QStringLiteral("DOC_RECEPTOR"),
        QStringLiteral("CONDICION_RECEPTOR"),
        QStringLiteral("CAE"),
        QStringLiteral("CAE_VTO"),
        QStringLiteral("QR_FISCAL"),
        QStringLiteral("COMPROBANTE_ASOCIADO"),
        QStringLiteral("IVA_CONTENIDO"),
        QStringLiteral("OTROS_IMPUESTOS"),
        kSinIva,
        QStringLiteral("LEYENDA_MONOTRIBUTISTA"),
    };
    return names;
}

void addFiscalFields(QHash<QString, FieldValue> &fields,
                     const std::optional<FiscalDocument> &fiscal, const QDate &fecha, Money total,
                     Money vat)
{
    // Every fiscal name is reset to null first, so no value already in fields survives for a field
    // this document lacks.
    for (const QString &name : fiscalFieldNames())
        fields[name] = FieldValue{};
    if (!fiscal)
        return;
    const FiscalDocument &f = *fiscal;
    const QString letter = fiscalKind::letterOf(f.cbteTipo);
    fields[kLetra] = textOrNull(letter);
    // Zero-padded to two digits: cbteTipo 6 prints as "COD. 06".
    fields[QStringLiteral("CODIGO_FISCAL")] = QStringLiteral("COD. %1").arg(f.cbteTipo, 2, 10,
                                                                            QLatin1Char('0'));
    fields[QStringLiteral("TITULO_FISCAL")] = textOrNull(fiscalKind::nameOf(f.cbteTipo).toUpper());
    fields[QStringLiteral("NUMERO_FISCAL")] = fiscalCodes::printedNumber(f.ptoVta, f.cbteNro);
    fields[kComprobante] = fiscalKind::documentName(f.cbteTipo, f.ptoVta, f.cbteNro);
    fields[QStringLiteral("CUIT_EMISOR")] = textOrNull(cuit::formatted(f.cuit));
    fields[QStringLiteral("IIBB")] = textOrNull(f.iibb);
    fields[QStringLiteral("CONDICION_EMISOR")] = textOrNull(f.condicionEmisor);
    // Dates go in only when valid; otherwise the field stays null.
    if (f.inicioActividades.isValid())
        fields[QStringLiteral("INICIO_ACTIVIDADES")] = f.inicioActividades;
    fields[QStringLiteral("DOC_RECEPTOR")] = textOrNull(receiverDocument(f.docTipo, f.docNro));
    // An unknown receiver condition leaves CONDICION_RECEPTOR null.
    if (const ReceiverCondition *c = fiscalCodes::findReceiverCondition(f.condicionIva))
        fields[QStringLiteral("CONDICION_RECEPTOR")] = c->name;
    fields[QStringLiteral("CAE")] = textOrNull(f.cae);
    if (f.caeVto.isValid())
        fields[QStringLiteral("CAE_VTO")] = f.caeVto;
    // asocTipo is 0 when the join found no corrected invoice.
    if (f.asocTipo != 0)
        fields[QStringLiteral("COMPROBANTE_ASOCIADO")] = fiscalKind::documentName(
            f.asocTipo, f.asocPtoVta, f.asocNro);
    if (letter == u"C")
        fields[kSinIva] = QStringLiteral("C");
    // The transparency law: a final consumer's B shows the VAT the prices contain, and the other
    // national indirect taxes, which this shop's prices never contain.
    if (letter == u"B" && f.condicionIva == fiscalCodes::consumidorFinal) {
        fields[QStringLiteral("IVA_CONTENIDO")] = vat;
        fields[QStringLiteral("OTROS_IMPUESTOS")] = Money();
    }

    // An A issued to a receiver whose condition isMonotributista accepts carries the fixed
    // monotributista legend.
    if (letter == u"A" && fiscalCodes::isMonotributista(f.condicionIva))
        fields[QStringLiteral("LEYENDA_MONOTRIBUTISTA")] = fiscalCodes::kLeyendaMonotributista;

    // The shop's CUIT, the receiver's number and the CAE go in as integers through toLongLong,
    // which gives 0 for an empty or non-numeric text. fecha and total come from the caller, not
    // from the fiscal row.
    FiscalQrData qr;
    qr.fecha = fecha;
    qr.cuit = f.cuit.toLongLong();
    qr.ptoVta = f.ptoVta;
    qr.tipoCmp = f.cbteTipo;
    qr.nroCmp = f.cbteNro;
    qr.importe = total;
    qr.tipoDocRec = f.docTipo;
    qr.nroDocRec = f.docNro.toLongLong(); // "0", or nothing, for an unidentified receiver
    qr.codAut = f.cae.toLongLong();
    fields[QStringLiteral("QR_FISCAL")] = fiscalQr::url(qr);
}

// The authorised letter wins. If letterOf gives nothing for this cbteTipo, or there is no fiscal
// data, the stored letter is used, with "P" shown as "X".
QString printedLetter(const QString &storedLetter, const std::optional<FiscalDocument> &fiscal)
{
    if (fiscal) {
        const QString letter = fiscalKind::letterOf(fiscal->cbteTipo);
        if (!letter.isEmpty())
            return letter;
    }
    if (storedLetter == u"P")
        return QStringLiteral("X");
    return storedLetter;
}

QString authorisedNoteTemplate(const DataSet &document)
{
    // A null or non-text value means the document was not authorised, and no template is named.
    const FieldValue letter = document.constants.value(kLetra);
    const QString *text = std::get_if<QString>(&letter);
    if (!text)
        return {};
    return QStringLiteral("Factura") + *text;
}

QString authorisedKind(const DataSet &document)
{
    // The name fiscalKind::documentName gave it, without its number.
    const FieldValue name = document.constants.value(kComprobante);
    const QString *text = std::get_if<QString>(&name);
    // section(' ', 0, -2) drops the last blank-separated word, the number: "Nota de Crédito C
    // <number>" gives "Nota de Crédito C".
    return text ? text->section(u' ', 0, -2) : QString();
}

} // namespace reports
