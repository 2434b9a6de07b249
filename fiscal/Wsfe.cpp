#include "Wsfe.h"

#include <QLocale>
#include <QXmlStreamWriter>

namespace {

const QString kNs = QStringLiteral("http://ar.gov.afip.dif.FEV1/");

// Writes the elements of one request body in the service's namespace.
class Body
{
public:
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

SoapAnswer Wsfe::call(const char *operation, const QByteArray &body, CallError *error)
{
    return m_transport.post(m_url, kNs.toLatin1() + operation, soap::envelope(body), error);
}

bool Wsfe::ServerStates::allOk() const
{
    const QLatin1String ok("OK");
    return app == ok && db == ok && auth == ok;
}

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
    out.number = a.value(QStringLiteral("FECompUltimoAutorizadoResult/CbteNro")).toLongLong();
    readErrors(a, &out.errors, &out.errorCodes);
    return out;
}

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
    out.resultado = a.value(QStringLiteral("FECAEDetResponse/Resultado"));
    if (out.resultado.isEmpty())
        out.resultado = a.value(QStringLiteral("FeCabResp/Resultado"));
    out.cae = a.value(QStringLiteral("FECAEDetResponse/CAE"));
    out.caeVto = QDate::fromString(a.value(QStringLiteral("FECAEDetResponse/CAEFchVto")),
                                   QStringLiteral("yyyyMMdd"));
    out.number = a.value(QStringLiteral("FECAEDetResponse/CbteDesde")).toLongLong();
    out.observations = a.messages(QStringLiteral("Obs"));
    readErrors(a, &out.errors, &out.errorCodes);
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
    out.caeVto = QDate::fromString(a.value(QStringLiteral("ResultGet/FchVto")),
                                   QStringLiteral("yyyyMMdd"));
    out.number = a.value(QStringLiteral("ResultGet/CbteDesde")).toLongLong();
    out.impTotal =
        Money::parse(a.value(QStringLiteral("ResultGet/ImpTotal")), QLocale::c()).value_or(Money());
    out.observations = a.messages(QStringLiteral("Obs"));
    readErrors(a, &out.errors, &out.errorCodes);
    return out;
}
