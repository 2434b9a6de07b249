/*
 * Turns scanned or typed codes, scale labels, typed quantities and manual amounts into lines of
 * the open sale, and reads articles and categories from the database. The entry points first check
 * the text. They then look the article up through BuscarArticulo and pass a SaleLine to
 * OpenSale::addLine through agregar. Each returns a Result whose message says why nothing was
 * added. Lookups try the separate reading connection first, then the main database, and may ask
 * m_otraBase once to switch databases. Scale labels are read with the prefixes of the options held
 * by reference, so the current prefixes apply on each call.
 */
#include "SaleCounter.h"

#include "DbError.h"
#include "Options.h"
#include "ReadingConnection.h"
#include "ScaleLabel.h"
#include "Sql.h"
#include "Tdm.h"

namespace {

// The label a code scanned where articles' codes are read is taken for, when no article has it.
std::optional<ScaleLabel> labelOf(const QString &code, const Options &options)
{
    // Only a code that passes the strict label test is parsed; parse gets no error pointer, so a
    // refused label simply gives nullopt.
    if (!ScaleLabel::looksLikeLabel(code, options.prefijoUnidades(), options.prefijoPeso()))
        return std::nullopt;
    return ScaleLabel::parse(code, options.prefijoUnidades(), options.prefijoPeso(), nullptr);
}

} // namespace

SaleCounter::SaleCounter(Tdm &dm, OpenSale &sale, const Options &options)
    : m_dm(dm)
    , m_sale(sale)
    , m_options(options)
    , m_reading(std::make_unique<ReadingConnection>(dm.DB))
{
}

// Defined here, where ReadingConnection is a complete type, as the unique_ptr member needs for its
// destruction.
SaleCounter::~SaleCounter() = default;

const QSqlDatabase &SaleCounter::db() const
{
    return m_dm.DB;
}

std::optional<Articulo> SaleCounter::BuscarArticulo(const QString &code) const
{
    // Should the quick read fail, the ordinary one answers, and finds a lost connection again
    // or says why it cannot. While the connection is lost, only the ordinary read tries to
    // reach the database, so a scan does not wait for an unreachable server twice; the quick
    // one attaches again once the connection is back.
    if (m_dm.isOpen()) {
        try {
            // A DbError on the reading connection is dropped so that the main connection gets its
            // turn.
            return articulos::porCodigo(*m_reading, code);
        } catch (const DbError &) {
        }
    }
    try {
        return articulos::porCodigo(m_dm.DB, code);
    } catch (const DbError &) {
        // With no callback, or when the callback reports no switch, the main connection's error
        // reaches the caller.
        if (!m_otraBase || !m_otraBase())
            throw;
    }
    // The callback switched databases, so the lookup runs once more; a DbError here is not caught.
    return articulos::porCodigo(m_dm.DB, code);
}

std::optional<Articulo> SaleCounter::BuscarCodigoOEtiqueta(const QString &code) const
{
    if (const auto a = BuscarArticulo(code))
        return a;
    const auto label = labelOf(code, m_options);
    // A refused label, or a label whose code no article has, gives nullopt, the same as a code
    // that is no label.
    return label ? BuscarArticulo(label->codigo) : std::nullopt;
}

SaleCounter::Result SaleCounter::agregar(const SaleLine &line, int row)
{
    QString error;
    // OpenSale writes its reason into error, and the Result carries it unchanged.
    if (!m_sale.addLine(line, row, &error))
        return {false, error};
    return {true, {}};
}

SaleCounter::Result SaleCounter::AgregarArticulo(const Articulo &articulo, Quantity cantidad,
                                                 int row)
{
    return agregar(SaleLine::article(articulo, cantidad), row);
}

SaleCounter::Result SaleCounter::AgregarArticuloTecleado(const Articulo &articulo,
                                                         Quantity cantidad, int row)
{
    // A quantity that is not a whole multiple of Quantity::unit has a fraction, and only an
    // article sold by weight takes one.
    if (cantidad.units() % Quantity::unit != 0 && !articulo.porPeso)
        return {false, kSoloUnidades.arg(articulo.descripcion, cantidad.toShortString())};
    return AgregarArticulo(articulo, cantidad, row);
}

SaleCounter::Result SaleCounter::Devolver(const Articulo &articulo, int row, Quantity cantidad)
{
    return agregar(SaleLine::giveBack(articulo, cantidad), row);
}

std::optional<SaleCounter::Devolucion> SaleCounter::BuscarDevolucion(const QString &text) const
{
    // An article's own code comes first, and one unit is given back.
    if (const auto a = BuscarArticulo(text))
        return Devolucion{*a, Quantity::fromUnits(Quantity::unit)};
    const auto label = labelOf(text, m_options);
    // A label of units is refused here; only a weight label carries a quantity to give back.
    if (!label || label->kind != ScaleLabel::Kind::Weight)
        return std::nullopt;
    const auto a = BuscarArticulo(label->codigo);
    return a ? std::optional(Devolucion{*a, label->cantidad}) : std::nullopt;
}

SaleCounter::Result SaleCounter::IngresarCodigo(const QString &code, Quantity cantidad, int row)
{
    // looksLikeLabel is the strict label test; LeerCodigoBalanza passes the looser hasPrefix
    // instead.
    return codigoOEtiqueta(code, cantidad, row, Origen::Otro, ScaleLabel::looksLikeLabel);
}

SaleCounter::Result SaleCounter::IngresarCodigoTecleado(const QString &code, Quantity cantidad,
                                                        int row)
{
    return codigoOEtiqueta(code, cantidad, row, Origen::Tecleada, ScaleLabel::looksLikeLabel);
}

SaleCounter::Result SaleCounter::codigoOEtiqueta(const QString &code, Quantity cantidad, int row,
                                                 Origen origen,
                                                 bool (*label)(const QString &, const QString &,
                                                               const QString &))
{
    if (code.isEmpty())
        return {false, QStringLiteral("Ingrese o escanee el código del artículo.")};
    // A code longer than kMaxCodeLength characters is refused before the database is asked.
    if (code.size() > kMaxCodeLength)
        return {false, QStringLiteral("El código tiene más de %1 caracteres.").arg(kMaxCodeLength)};
    Result r = agregarPorCodigo(code, cantidad, row, origen);
    // An article's own code wins over a label that happens to look the same.
    if (!r.lookedUp || r.article
        || !label(code, m_options.prefijoUnidades(), m_options.prefijoPeso()))
        return r;
    // This point is reached only when the database answered, found no article, and the code passes
    // the given label test.
    QString error;
    const auto decoded = ScaleLabel::parse(code, m_options.prefijoUnidades(),
                                           m_options.prefijoPeso(), &error);
    // parse's own message is returned, so the cashier sees why the label was refused.
    if (!decoded)
        return {false, error};
    // The label's code and quantity replace the ones given, and the line is added as Origen::Otro,
    // so a weight label's fraction passes even on the typed path.
    return agregarPorCodigo(decoded->codigo, decoded->cantidad, row, Origen::Otro);
}

SaleCounter::Result SaleCounter::agregarPorCodigo(const QString &code, Quantity cantidad, int row,
                                                  Origen origen)
{
    std::optional<Articulo> found;
    try {
        found = BuscarArticulo(code);
    } catch (const DbError &e) {
        return {false, e.fullText()};
    }
    // lookedUp and article are set for every outcome below, which is how codigoOEtiqueta tells an
    // article that was not found from one that was found but refused.
    Result r = !found                       ? Result{false, kNoEncontrado}
               : origen == Origen::Tecleada ? AgregarArticuloTecleado(*found, cantidad, row)
                                            : AgregarArticulo(*found, cantidad, row);
    r.lookedUp = true;
    r.article = found;
    return r;
}

std::optional<Quantity> SaleCounter::leerCantidad(const QString &text, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // Anything the parse does not take whole is refused: a digit dropped or a separator read
    // as grouping would sell a thousand times what was typed.
    const auto q = Quantity::parse(text.trimmed());
    if (!q)
        return fail(QStringLiteral("La cantidad \"%1\" no es un número válido: escriba unidades "
                                   "o kilos, con coma y hasta tres decimales (0,250).")
                        .arg(text));
    // Zero and negative quantities are refused.
    if (*q <= Quantity())
        return fail(QStringLiteral("La cantidad debe ser mayor que cero."));
    // The limit is 100000 units, excluded, which matches the five digits of units that the
    // quantity box takes.
    if (*q >= Quantity::fromUnits(100'000 * Quantity::unit))
        return fail(QStringLiteral("La cantidad es demasiado grande."));
    return q;
}

SaleCounter::Result SaleCounter::LeerCodigoBalanza(const QString &label, int row)
{
    // In scale mode a plain code counts as one unit; hasPrefix alone decides whether the code is
    // then tried as a label.
    return codigoOEtiqueta(label, Quantity::fromUnits(Quantity::unit), row, Origen::Otro,
                           ScaleLabel::hasPrefix);
}

QString SaleCounter::patronDescripcion(const QString &text, bool contiene)
{
    // Examples: "pan" becomes "%pan%" with contiene, and "pan%" without it.
    return contiene ? u'%' + text + u'%' : text + u'%';
}

QList<Articulo> SaleCounter::BuscarPorDescripcion(const QString &text, bool contiene) const
{
    return articulos::porDescripcion(m_dm.DB, patronDescripcion(text, contiene));
}

SaleCounter::Result SaleCounter::AgregarManual(const QString &rubro, const QString &importe,
                                               int row)
{
    // A blank amount gets its own message before any parse.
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
        // The category is read inside a transaction of its own; when names repeat, the lowest ID
        // wins.
        idRubro = sql::inTransaction(m_dm.DB, [&] {
            return sql::firstValue(
                       m_dm.DB,
                       QStringLiteral("SELECT FIRST 1 ID FROM RUBRO WHERE RUBRO = :n ORDER BY ID"),
                       {{QStringLiteral(":n"), rubro}})
                .toInt();
        });
    } catch (const DbError &e) {
        return {false, e.fullText()};
    }
    // The text becomes the description whether or not a category matched.
    return agregar(SaleLine::manual(rubro, *amount, idRubro), row);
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
            // Empty names are skipped, and repeated ones are skipped after their first appearance
            // in ID order.
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
        return names;
    });
}
