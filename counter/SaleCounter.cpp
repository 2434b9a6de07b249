#include "SaleCounter.h"

#include "DbError.h"
#include "Options.h"
#include "ScaleLabel.h"
#include "Sql.h"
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

SaleCounter::Result SaleCounter::returnCurrent(int row, Quantity cantidad)
{
    const Articulo *a = m_dm.Qart.current();
    if (!a)
        return {false, kNoEncontrado};
    QString error;
    if (!m_sale.addLine(SaleLine::giveBack(*a, cantidad), row, &error))
        return {false, error};
    return {true, {}};
}

std::optional<Quantity> SaleCounter::BuscarDevolucion(const QString &text, const Options &options)
{
    if (BuscarArticulo(text))
        return Quantity::fromUnits(Quantity::unit);
    const auto label = ScaleLabel::parse(text, options.prefijoUnidades(), options.prefijoPeso(),
                                         nullptr);
    if (!label || label->kind != ScaleLabel::Kind::Weight || !BuscarArticulo(label->codigo))
        return std::nullopt;
    return label->cantidad;
}

SaleCounter::Result SaleCounter::enterCode(const QString &code, Quantity cantidad, int row)
{
    if (code.isEmpty())
        return {false, QStringLiteral("Ingrese o escanee el código del artículo.")};
    if (code.size() > kMaxCodeLength)
        return {false, QStringLiteral("El código tiene más de %1 caracteres.").arg(kMaxCodeLength)};
    return addByCode(code, cantidad, row);
}

SaleCounter::Result SaleCounter::addByCode(const QString &code, Quantity cantidad, int row)
{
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

SaleCounter::Result SaleCounter::LeerCodigoBalanza(const QString &label, const Options &options,
                                                   int row)
{
    QString error;
    const auto decoded = ScaleLabel::parse(label, options.prefijoUnidades(), options.prefijoPeso(),
                                           &error);
    if (!decoded)
        return {false, error};
    return addByCode(decoded->codigo, decoded->cantidad, row);
}

QString SaleCounter::descriptionPattern(const QString &text, bool contiene)
{
    return contiene ? u'%' + text + u'%' : text + u'%';
}

bool SaleCounter::BuscarPorDescripcion(const QString &text, bool contiene)
{
    return m_dm.Qart.byDescription(descriptionPattern(text, contiene));
}

SaleCounter::Result SaleCounter::addManual(const QString &rubro, const QString &importe, int row)
{
    if (importe.trimmed().isEmpty())
        return {false, QStringLiteral("Ingrese el importe de la venta manual.")};
    const auto amount = Money::parse(importe);
    if (!amount)
        return {false, QStringLiteral("El importe \"%1\" no es un número válido.").arg(importe)};
    if (*amount < Money())
        return {false, QStringLiteral("El importe no puede ser negativo.")};
    // A text that names a category files the sale under it, so the sales report by category
    // lists it; any other text stays a description under no category.
    int idRubro = 0;
    try {
        idRubro = sql::inTransaction(m_dm.DB, [&] {
            return sql::firstValue(m_dm.DB,
                                   QStringLiteral("SELECT FIRST 1 ID FROM RUBRO WHERE RUBRO = :n ORDER BY ID"),
                                   {{QStringLiteral(":n"), rubro}})
                .toInt();
        });
    } catch (const DbError &e) {
        return {false, e.fullText()};
    }
    QString error;
    if (!m_sale.addLine(SaleLine::manual(rubro, *amount, idRubro), row, &error))
        return {false, error};
    return {true, {}};
}

QStringList SaleCounter::rubros() const
{
    const QSqlDatabase &db = m_dm.DB;
    return sql::inTransaction(db, [&] {
        QStringList names;
        QSqlQuery q = sql::prepare(db, QStringLiteral("SELECT RUBRO FROM RUBRO ORDER BY ID"));
        sql::exec(q);
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
        return names;
    });
}
