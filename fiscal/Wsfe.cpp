/*
 * Builds the invoicing service's request bodies with a small XML writer and reads its answers into
 * plain result structs. Each operation writes Auth from the ticket and CUIT and posts through
 * call. It returns early with an empty result when the transport reports an error. Answers are
 * read by path suffix, and errors and observations are gathered as "code: message" strings with
 * their codes. approvalFault decides whether a CAE answer can be taken for the document that was
 * asked.
 */
#include "Wsfe.h"

#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {

const QString kNs = QStringLiteral("http://ar.gov.afip.dif.FEV1/");

// Writes the elements of one request body in the service's namespace.
class Body
{
public:
    // The operation element is opened here with the default namespace, so every child inherits it.
    // finish closes it, so finish must come after every open has its close. m_bytes is declared
    // before m_xml, so it exists when the writer is built on it.
    explicit Body(const QString &operation)
        : m_xml(&m_bytes)
    {
        m_xml.writeStartElement(operation);
        m_xml.writeDefaultNamespace(kNs);
    }
    void auth(const AccessTicket &t, qint64 cuit)
    {
        open(QStringLiteral("Auth"));
        field(QStringLiteral("Token"), t.token);
        field(QStringLiteral("Sign"), t.sign);
        field(QStringLiteral("Cuit"), cuit);
        close();
    }
    void open(const QString &name) { m_xml.writeStartElement(name); }
    void close() { m_xml.writeEndElement(); }
    void field(const QString &name, const QString &value) { m_xml.writeTextElement(name, value); }
    void field(const QString &name, qint64 value) { field(name, QString::number(value)); }
    // The C locale writes a '.' decimal point whatever the user's locale is.
    void amount(const QString &name, Money value) { field(name, value.toString(QLocale::c())); }
    QByteArray finish()
    {
        m_xml.writeEndElement();
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    QXmlStreamWriter m_xml;
};

QString yyyymmdd(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// A string that is not eight digits in that form gives an invalid QDate, which callers treat as
// absent.
QDate date(const QString &yyyymmdd)
{
    return QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd"));
}

// The number of the one document an answer speaks of; 0 when it speaks of a range.
qint64 oneNumber(const SoapAnswer &a, const QString &element)
{
    // Example: CbteDesde 15 and CbteHasta 15 give 15, while 15 to 17 give 0; both missing also
    // give 0.
    const qint64 from = a.value(element + QStringLiteral("/CbteDesde")).toLongLong();
    const qint64 to = a.value(element + QStringLiteral("/CbteHasta")).toLongLong();
    return from == to ? from : 0;
}

void readErrors(const SoapAnswer &a, QStringList *errors, QList<int> *codes)
{
    *errors = a.messages(QStringLiteral("Err"));
    *codes = a.codes(QStringLiteral("Err"));
}

} // namespace

Wsfe::Wsfe(SoapTransport &transport, QString url)
    : m_transport(transport)
    , m_url(std::move(url))
{
}

// The SOAPAction is kNs followed by the operation name.
SoapAnswer Wsfe::call(const char *operation, const QByteArray &body, CallError *error)
{
    return m_transport.post(m_url, kNs.toLatin1() + operation, soap::envelope(body), error);
}

// Each of the three must be exactly "OK"; a missing element reads as empty and fails.
bool Wsfe::ServerStates::allOk() const
{
    const QLatin1String ok("OK");
    return app == ok && db == ok && auth == ok;
}

// Takes no ticket: the body is the bare operation element, without Auth.
Wsfe::ServerStates Wsfe::dummy(CallError *error)
{
    const SoapAnswer a = call("FEDummy", Body(QStringLiteral("FEDummy")).finish(), error);
    if (error->isError())
        return {};
    return {a.value(QStringLiteral("AppServer")), a.value(QStringLiteral("DbServer")),
            a.value(QStringLiteral("AuthServer"))};
}

Wsfe::LastNumber Wsfe::lastAuthorized(const AccessTicket &ticket, qint64 cuit, int ptoVta,
                                      int cbteTipo, CallError *error)
{
    Body b(QStringLiteral("FECompUltimoAutorizado"));
    b.auth(ticket, cuit);
    b.field(QStringLiteral("PtoVta"), ptoVta);
    b.field(QStringLiteral("CbteTipo"), cbteTipo);
    const SoapAnswer a = call("FECompUltimoAutorizado", b.finish(), error);
    LastNumber out;
    if (error->isError())
        return out;
    // A missing CbteNro reads as 0. Err entries are gathered even when a number came back.
    out.number = a.value(QStringLiteral("FECompUltimoAutorizadoResult/CbteNro")).toLongLong();
    readErrors(a, &out.errors, &out.errorCodes);
    return out;
}

// Always a single record: CantReg 1, with CbteDesde and CbteHasta both set to number. The
// associated document is written with the shop's own CUIT. The Iva block appears only when there
// are rates.
QByteArray Wsfe::requestBody(const AccessTicket &ticket, qint64 cuit, const CaeRequest &r)
{
    const FiscalTotals &t = r.totals;
    Body b(QStringLiteral("FECAESolicitar"));
    b.auth(ticket, cuit);
    b.open(QStringLiteral("FeCAEReq"));
    b.open(QStringLiteral("FeCabReq"));
    b.field(QStringLiteral("CantReg"), 1);
    b.field(QStringLiteral("PtoVta"), r.ptoVta);
    b.field(QStringLiteral("CbteTipo"), r.cbteTipo);
    b.close();
    b.open(QStringLiteral("FeDetReq"));
    b.open(QStringLiteral("FECAEDetRequest"));
    b.field(QStringLiteral("Concepto"), 1); // products
    b.field(QStringLiteral("DocTipo"), r.docTipo);
    b.field(QStringLiteral("DocNro"), r.docNro);
    b.field(QStringLiteral("CbteDesde"), r.number);
    b.field(QStringLiteral("CbteHasta"), r.number);
    b.field(QStringLiteral("CbteFch"), yyyymmdd(r.fecha));
    b.amount(QStringLiteral("ImpTotal"), t.impTotal);
    b.amount(QStringLiteral("ImpTotConc"), t.impTotConc);
    b.amount(QStringLiteral("ImpNeto"), t.impNeto);
    b.amount(QStringLiteral("ImpOpEx"), t.impOpEx);
    b.amount(QStringLiteral("ImpTrib"), t.impTrib);
    b.amount(QStringLiteral("ImpIVA"), t.impIva);
    b.field(QStringLiteral("MonId"), QStringLiteral("PES"));
    // A rate of 1 goes with the PES currency id.
    b.field(QStringLiteral("MonCotiz"), 1);
    b.field(QStringLiteral("CondicionIVAReceptorId"), r.condicionIva);
    if (r.associated) {
        b.open(QStringLiteral("CbtesAsoc"));
        b.open(QStringLiteral("CbteAsoc"));
        b.field(QStringLiteral("Tipo"), r.associated->cbteTipo);
        b.field(QStringLiteral("PtoVta"), r.associated->ptoVta);
        b.field(QStringLiteral("Nro"), r.associated->number);
        b.field(QStringLiteral("Cuit"), cuit);
        b.field(QStringLiteral("CbteFch"), yyyymmdd(r.associated->fecha));
        b.close();
        b.close();
    }
    if (!t.iva.isEmpty()) {
        b.open(QStringLiteral("Iva"));
        for (const AlicIva &alic : t.iva) {
            b.open(QStringLiteral("AlicIva"));
            b.field(QStringLiteral("Id"), alic.id);
            b.amount(QStringLiteral("BaseImp"), alic.baseImp);
            b.amount(QStringLiteral("Importe"), alic.importe);
            b.close();
        }
        b.close();
    }
    b.close(); // FECAEDetRequest
    b.close(); // FeDetReq
    b.close(); // FeCAEReq
    return b.finish();
}

CaeAnswer Wsfe::request(const AccessTicket &ticket, qint64 cuit, const CaeRequest &r,
                        CallError *error)
{
    const SoapAnswer a = call("FECAESolicitar", requestBody(ticket, cuit, r), error);
    CaeAnswer out;
    if (error->isError())
        return out;
    // When the detail has no Resultado, the header's is used.
    out.resultado = a.value(QStringLiteral("FECAEDetResponse/Resultado"));
    if (out.resultado.isEmpty())
        out.resultado = a.value(QStringLiteral("FeCabResp/Resultado"));
    out.cae = a.value(QStringLiteral("FECAEDetResponse/CAE"));
    out.caeVto = date(a.value(QStringLiteral("FECAEDetResponse/CAEFchVto")));
    out.ptoVta = a.value(QStringLiteral("FeCabResp/PtoVta")).toInt();
    out.cbteTipo = a.value(QStringLiteral("FeCabResp/CbteTipo")).toInt();
    out.number = oneNumber(a, QStringLiteral("FECAEDetResponse"));
    out.observations = a.messages(QStringLiteral("Obs"));
    readErrors(a, &out.errors, &out.errorCodes);
    return out;
}

AuthorityTables Wsfe::parameters(const AccessTicket &ticket, qint64 cuit, const QDate &today,
                                 CallError *error, QStringList *errors)
{
    AuthorityTables out;
    // Once any call sets error, the remaining tables are not requested and come back empty.
    // Service errors other than 602 go into errors and empty only that table.
    const auto list = [&](const char *operation, const QString &item) {
        if (error->isError())
            return QList<QMap<QString, QString>>();
        Body b(QString::fromLatin1(operation));
        b.auth(ticket, cuit);
        const SoapAnswer a = call(operation, b.finish(), error);
        QList<int> codes;
        QStringList messages;
        readErrors(a, &messages, &codes);
        // 602: no rows, as for a CUIT without points of sale for web services.
        codes.removeAll(602);
        if (!codes.isEmpty())
            *errors << messages;
        return error->isError() || !codes.isEmpty() ? QList<QMap<QString, QString>>()
                                                    : a.records(item);
    };
    // A row with no FchHasta, or one that cannot be read, is in force. A row ending today still
    // counts.
    const auto inForce = [&today](const QMap<QString, QString> &r) {
        const QDate to = date(r.value(QStringLiteral("FchHasta")));
        return !to.isValid() || to >= today;
    };
    for (const auto &r : list("FEParamGetPtosVenta", QStringLiteral("PtoVenta")))
        out.pointsOfSale << AuthorityTables::PointOfSale{
            r.value(QStringLiteral("Nro")).toInt(),
            r.value(QStringLiteral("EmisionTipo")).trimmed(),
            r.value(QStringLiteral("Bloqueado")).trimmed() == QLatin1String("S"),
            date(r.value(QStringLiteral("FchBaja")))};
    for (const auto &r : list("FEParamGetTiposCbte", QStringLiteral("CbteTipo")))
        if (inForce(r))
            out.documentKinds.insert(r.value(QStringLiteral("Id")).toInt(),
                                     r.value(QStringLiteral("Desc")));
    // Receiver conditions are not filtered by date; every row is kept.
    for (const auto &r :
         list("FEParamGetCondicionIvaReceptor", QStringLiteral("CondicionIvaReceptor")))
        out.receiverConditions.insert(r.value(QStringLiteral("Id")).toInt(),
                                      r.value(QStringLiteral("Desc")));
    for (const auto &r : list("FEParamGetTiposTributos", QStringLiteral("TributoTipo")))
        if (inForce(r))
            out.taxes.insert(r.value(QStringLiteral("Id")).toInt(),
                             r.value(QStringLiteral("Desc")));
    return out;
}

CaeAnswer Wsfe::consult(const AccessTicket &ticket, qint64 cuit, int ptoVta, int cbteTipo,
                        qint64 number, CallError *error)
{
    Body b(QStringLiteral("FECompConsultar"));
    b.auth(ticket, cuit);
    b.open(QStringLiteral("FeCompConsReq"));
    b.field(QStringLiteral("CbteTipo"), cbteTipo);
    b.field(QStringLiteral("CbteNro"), number);
    b.field(QStringLiteral("PtoVta"), ptoVta);
    b.close();
    const SoapAnswer a = call("FECompConsultar", b.finish(), error);
    CaeAnswer out;
    if (error->isError())
        return out;
    out.resultado = a.value(QStringLiteral("ResultGet/Resultado"));
    out.cae = a.value(QStringLiteral("ResultGet/CodAutorizacion"));
    out.caeVto = date(a.value(QStringLiteral("ResultGet/FchVto")));
    out.ptoVta = a.value(QStringLiteral("ResultGet/PtoVta")).toInt();
    out.cbteTipo = a.value(QStringLiteral("ResultGet/CbteTipo")).toInt();
    out.number = oneNumber(a, QStringLiteral("ResultGet"));
    out.docTipo = a.value(QStringLiteral("ResultGet/DocTipo")).toInt();
    out.docNro = a.value(QStringLiteral("ResultGet/DocNro")).toLongLong();
    out.fecha = date(a.value(QStringLiteral("ResultGet/CbteFch")));
    // An amount that cannot be read becomes a default-constructed Money.
    out.impTotal =
        Money::parse(a.value(QStringLiteral("ResultGet/ImpTotal")), QLocale::c()).value_or(Money());
    out.observations = a.messages(QStringLiteral("Obs"));
    readErrors(a, &out.errors, &out.errorCodes);
    return out;
}

// Checks run in this order, and the first failure's sentence is returned; an empty string means
// the answer can be accepted. Example: a 13-digit CAE fails the second check. At most 20
// characters of a wrong CAE are shown.
QString CaeAnswer::approvalFault(int askedPtoVta, int askedCbteTipo, qint64 askedNumber) const
{
    if (resultado != QLatin1String("A"))
        return QStringLiteral("ARCA no aprobó el comprobante.");
    static const QRegularExpression fourteenDigits(QStringLiteral("^[0-9]{14}$"));
    if (!fourteenDigits.match(cae).hasMatch())
        return QStringLiteral("ARCA respondió \"aprobado\" sin un CAE válido (%1): se vuelve a "
                              "consultar.")
            .arg(cae.isEmpty() ? QStringLiteral("vacío") : cae.left(20));
    if (!caeVto.isValid())
        return QStringLiteral("ARCA respondió \"aprobado\" sin el vencimiento del CAE: se vuelve "
                              "a consultar.");
    if (ptoVta != askedPtoVta || cbteTipo != askedCbteTipo || number != askedNumber)
        return QStringLiteral("ARCA respondió por otro comprobante (punto de venta %1, tipo %2, "
                              "número %3) y no por el pedido (%4, %5, %6): se vuelve a consultar.")
            .arg(ptoVta)
            .arg(cbteTipo)
            .arg(number)
            .arg(askedPtoVta)
            .arg(askedCbteTipo)
            .arg(askedNumber);
    return {};
}
