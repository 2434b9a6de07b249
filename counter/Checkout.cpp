/*
 * Closes a sale. cobrar fits the payment to the document kind and stores the sale, trying once
 * more when otraBase switched to another database. It then remembers the stored document, empties
 * the sale and runs the window, drawer and print calls in that order. guardadaAntes and reimprimir
 * use the same remembered identifier and letter.
 */
#include "Checkout.h"

#include "DbError.h"
#include "DocumentKinds.h"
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
    // Lines of no amount are dropped and the change is taken against the total; then a kind that
    // takes no money gets an empty payment.
    const PagoDocumento pago =
        PagoDocumento::de(cobro.pagos, m_sale.total()).segunTipo(m_sale.letter());
    std::vector<MedioPago> medios;
    DatosDeCobro datos{m_options.caja(), pago};
    // A lambda, so that a retry reads the methods and the fiscal row again from the database in
    // use after otraBase switched it.
    const auto store = [&] {
        // Read before storing: a method deactivated meanwhile still opens the drawer it took
        // cash into.
        medios = pago.pagos.empty() ? std::vector<MedioPago>() : pagos::medios(m_db, false);
        datos.fiscal = m_fiscal ? fiscalDocument::para(m_db, m_sale, m_fiscal())
                                : std::optional<FiscalDocument>();
        return GuardarDocumento(m_db, m_sale, m_operador, datos);
    };
    StoredDocument doc;
    try {
        doc = store();
    } catch (const DbError &) {
        // A second try happens only when otraBase exists and returns true; a second failure
        // propagates. The sale is still intact because it is cleared only later.
        if (!m_calls.otraBase || !m_calls.otraBase())
            throw;
        doc = store();
    }
    m_ultimoIdf = doc.idf;
    m_ultimoNumero = doc.numero;
    // Saved before clear and resetDocument, so reprinting uses the stored document's kind.
    m_ultimaLetra = m_sale.letter();
    m_sale.clear();
    // A note corrects one invoice: the next sale is never another note by mistake.
    if (m_options.volverATicket() || documentKindTable::isNote(m_ultimaLetra))
        m_sale.resetDocument();
    if (m_calls.guardada)
        m_calls.guardada();
    // Opens the drawer when any payment's method, as read at storing, has abreCajon. With no
    // payments, medios is empty and the drawer stays shut.
    const bool abreCajon = std::any_of(
        pago.pagos.begin(), pago.pagos.end(), [&](const PagoLinea &p) {
            return std::any_of(medios.begin(), medios.end(), [&](const MedioPago &m) {
                return m.id == p.idMedio && m.abreCajon;
            });
        });
    if (abreCajon && m_calls.abrirCajon)
        m_calls.abrirCajon();
    // A fiscal document goes to autorizar with the cashier's print choice, and imprimir is then
    // not called directly.
    if (datos.fiscal && m_calls.autorizar)
        m_calls.autorizar(doc.idf, m_ultimaLetra, cobro.imprimir);
    else if (cobro.imprimir && m_calls.imprimir)
        m_calls.imprimir(doc.idf, m_ultimaLetra);
    return doc;
}

std::optional<StoredDocument> Checkout::guardadaAntes(const OpenSale &venta)
{
    // Only the identifier and letter are remembered here; ultimoNumero keeps its previous value.
    const auto doc = sql::inTransaction(m_db, [&] { return storedByToken(m_db, venta.token()); });
    if (doc) {
        m_ultimoIdf = doc->idf;
        m_ultimaLetra = venta.letter();
    }
    return doc;
}

bool Checkout::reimprimir()
{
    // 0 means nothing was stored in this session or olvidarUltimo cleared it. The result is true
    // even when no imprimir call is set.
    if (m_ultimoIdf == 0)
        return false;
    if (m_calls.imprimir)
        m_calls.imprimir(m_ultimoIdf, m_ultimaLetra);
    return true;
}
