#include "SaleCounter.h"

#include "DbError.h"
#include "Tdm.h"

SaleCounter::SaleCounter(Tdm &dm, OpenSale &sale)
    : m_dm(dm)
    , m_sale(sale)
{
}

bool SaleCounter::BuscarArticulo(const QString &code)
{
    return m_dm.Qart.byCode(code);
}

SaleCounter::Result SaleCounter::AgregarArticulo(Quantity cantidad, int row)
{
    const Articulo *a = m_dm.Qart.current();
    if (!a)
        return {false, kNoEncontrado};
    QString error;
    if (!m_sale.addLine(SaleLine::article(*a, cantidad), row, &error))
        return {false, error};
    return {true, {}};
}

SaleCounter::Result SaleCounter::returnCurrent(int row)
{
    const Articulo *a = m_dm.Qart.current();
    if (!a)
        return {false, kNoEncontrado};
    QString error;
    if (!m_sale.addLine(SaleLine::giveBack(*a), row, &error))
        return {false, error};
    return {true, {}};
}

SaleCounter::Result SaleCounter::enterCode(const QString &code, Quantity cantidad, int row)
{
    if (code.isEmpty())
        return {false, QStringLiteral("Ingrese o escanee el código del artículo.")};
    if (code.size() > kMaxCodeLength)
        return {false, QStringLiteral("El código tiene más de %1 caracteres.").arg(kMaxCodeLength)};
    try {
        if (!BuscarArticulo(code))
            return {false, kNoEncontrado};
    } catch (const DbError &e) {
        return {false, e.fullText()};
    }
    return AgregarArticulo(cantidad, row);
}

std::optional<Quantity> SaleCounter::parseQuantityBox(const QString &text, QString *error)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("La cantidad \"%1\" no es un número entero válido.").arg(text);
        return std::nullopt;
    }
    if (n <= 0) {
        if (error)
            *error = QStringLiteral("La cantidad debe ser mayor que cero.");
        return std::nullopt;
    }
    if (n > 99'999) {
        if (error)
            *error = QStringLiteral("La cantidad es demasiado grande.");
        return std::nullopt;
    }
    return Quantity::fromUnits(n * Quantity::unit);
}
