#include "Checkout.h"

#include "OpenSale.h"
#include "Sql.h"

Checkout::Checkout(const QSqlDatabase &db, OpenSale &sale, const Usuario &operador,
                   const QString &caja, ImprimirComprobante imprimir)
    : m_db(db)
    , m_sale(sale)
    , m_operador(operador)
    , m_caja(caja)
    , m_imprimir(std::move(imprimir))
{
}

StoredDocument Checkout::cobrar(const Cobro &cobro, const std::function<void()> &stored)
{
    const PagoDocumento pago = PagoDocumento::de(cobro, m_sale.total()).segunTipo(m_sale.letter());
    const StoredDocument doc = GuardarDocumento(m_db, m_sale, m_operador, {m_caja, pago});
    m_ultimoIdf = doc.idf;
    m_ultimaLetra = m_sale.letter();
    m_sale.clear();
    if (volverATicket && volverATicket())
        m_sale.resetDocument();
    if (stored)
        stored();
    if (pago.efectivo > Money() && cobradoEnEfectivo)
        cobradoEnEfectivo();
    if (cobro.imprimir)
        m_imprimir(doc.idf, m_ultimaLetra);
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
    m_imprimir(m_ultimoIdf, m_ultimaLetra);
    return true;
}
