#include "Checkout.h"

#include "FiscalSettings.h"
#include "OpenSale.h"
#include "Options.h"
#include "Sql.h"

#include <algorithm>

Checkout::Checkout(const QSqlDatabase &db, OpenSale &sale, const Usuario &operador,
                   const Options &options, CheckoutCalls calls)
    : m_db(db)
    , m_sale(sale)
    , m_operador(operador)
    , m_options(options)
    , m_calls(std::move(calls))
{
}

StoredDocument Checkout::cobrar(const Cobro &cobro)
{
    const PagoDocumento pago =
        PagoDocumento::de(cobro.pagos, m_sale.total()).segunTipo(m_sale.letter());
    // Read before storing: a method deactivated meanwhile still opens the drawer it took cash into.
    const std::vector<MedioPago> medios = pago.pagos.empty() ? std::vector<MedioPago>()
                                                             : pagos::medios(m_db, false);
    DatosDeCobro datos{m_options.caja(), pago};
    if (m_fiscal)
        datos.fiscal = fiscalDocument::para(m_db, m_sale, m_fiscal());
    const StoredDocument doc = GuardarDocumento(m_db, m_sale, m_operador, datos);
    m_ultimoIdf = doc.idf;
    m_ultimaLetra = m_sale.letter();
    m_sale.clear();
    if (m_options.volverATicket())
        m_sale.resetDocument();
    if (m_calls.guardada)
        m_calls.guardada();
    const bool abreCajon = std::any_of(
        pago.pagos.begin(), pago.pagos.end(), [&](const PagoLinea &p) {
            return std::any_of(medios.begin(), medios.end(), [&](const MedioPago &m) {
                return m.id == p.idMedio && m.abreCajon;
            });
        });
    if (abreCajon && m_calls.abrirCajon)
        m_calls.abrirCajon();
    if (datos.fiscal && m_calls.autorizar)
        m_calls.autorizar(doc.idf, m_ultimaLetra, cobro.imprimir);
    else if (cobro.imprimir && m_calls.imprimir)
        m_calls.imprimir(doc.idf, m_ultimaLetra);
    return doc;
}

std::optional<StoredDocument> Checkout::guardadaAntes(const OpenSale &venta)
{
    const auto doc = sql::inTransaction(m_db, [&] { return storedByToken(m_db, venta.token()); });
    if (doc) {
        m_ultimoIdf = doc->idf;
        m_ultimaLetra = venta.letter();
    }
    return doc;
}

bool Checkout::reimprimir()
{
    if (m_ultimoIdf == 0)
        return false;
    if (m_calls.imprimir)
        m_calls.imprimir(m_ultimoIdf, m_ultimaLetra);
    return true;
}
