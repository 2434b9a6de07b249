#pragma once

#include "Articles.h"
#include "OpenSale.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Options;
class ReadingConnection;
class Tdm;

// The counter's routines for adding articles to the open sale: look a code up, add the article
// found, report why nothing was added. Lookups return what they found; window classes call these
// and only show the outcome. Scale labels are read with the prefixes of the options.
class SaleCounter
{
public:
    static inline const QString kNoEncontrado = QStringLiteral(
        "Él código ingresado no se encuentra en la base de datos");
    static constexpr int kMaxCodeLength = 14;
    // ARTICULOS.DESCRIPCION holds this many characters: a longer search text finds nothing.
    static constexpr int kMaxDescriptionLength = 60;
    static inline const QString kDescripcionLarga =
        QStringLiteral("La descripción admite hasta %1 caracteres; el texto se recortó.")
            .arg(kMaxDescriptionLength);

    struct Result
    {
        Result(bool added = false, QString message = {})
            : added(added)
            , message(std::move(message))
        {
        }

        bool added = false;
        QString message;                 // why nothing was added (Spanish); empty when added
        bool lookedUp = false;           // the database was asked for an article
        std::optional<Articulo> article; // what the lookup found, added or not
    };

    // What the return dialog gives back: the article and its quantity.
    struct Devolucion
    {
        Articulo articulo;
        Quantity cantidad;
    };

    SaleCounter(Tdm &dm, OpenSale &sale, const Options &options);
    ~SaleCounter();
    SaleCounter(const SaleCounter &) = delete;
    SaleCounter &operator=(const SaleCounter &) = delete;

    const QSqlDatabase &db() const;
    OpenSale &sale() { return m_sale; }
    // Asked when a lookup found the database unreachable: true when the program now uses another
    // one (a register's local copy while its server is away), where the lookup is made again.
    void setOtraBase(std::function<bool()> otraBase) { m_otraBase = std::move(otraBase); }

    // The article of the code, or nullopt. Throws DbError.
    std::optional<Articulo> BuscarArticulo(const QString &code) const;
    // The article of the code or, when no article has it, of the scale label the code is (as
    // IngresarCodigo reads it); nullopt for neither or a label that is refused. Throws DbError.
    std::optional<Articulo> BuscarCodigoOEtiqueta(const QString &code) const;
    // Adds the article in the given quantity at the grid row.
    Result AgregarArticulo(const Articulo &articulo, Quantity cantidad, int row);
    // The same with the quantity the cashier typed in the quantity box: a fraction of a unit only
    // for an article sold by weight; any other is refused with kSoloUnidades.
    Result AgregarArticuloTecleado(const Articulo &articulo, Quantity cantidad, int row);
    // A code typed or scanned: the article whose code it is, in the quantity; failing that, when
    // it is 13 digits that begin with a scale prefix of the options, a scale label (see
    // LeerCodigoBalanza). Database errors come back as the message.
    Result IngresarCodigo(const QString &code, Quantity cantidad, int row);
    // The same with the quantity typed in the quantity box, as AgregarArticuloTecleado takes it;
    // a scale label keeps its own quantity.
    Result IngresarCodigoTecleado(const QString &code, Quantity cantidad, int row);
    // The article given back in the quantity, as a line with the quantity negated.
    Result Devolver(const Articulo &articulo, int row,
                    Quantity cantidad = Quantity::fromUnits(Quantity::unit));
    // The code typed in the return dialog: an article's code, or else a weight label of the scale;
    // one unit is given back for a code, the label's weight for a label. nullopt when no article
    // was found. Throws DbError.
    std::optional<Devolucion> BuscarDevolucion(const QString &text) const;

    // A code read in scale mode: the article whose code it is, one unit, as a barcode; failing
    // that, when it begins with a scale prefix of the options, a scale label: decoded (its check
    // digit verified), the article looked up by the label's code and added in the label's units
    // or weight (priced by the kilogram) at the grid row. Nothing is added when the label is
    // refused.
    Result LeerCodigoBalanza(const QString &label, int row);

    // Articles by description: those that begin with the text, or with contiene those that
    // contain it. "%" and "_" in the text act as wildcards. Throws DbError.
    QList<Articulo> BuscarPorDescripcion(const QString &text, bool contiene) const;
    static QString patronDescripcion(const QString &text, bool contiene);

    // A manual line: the amount typed (a decimal number, not negative) under the category text
    // as the line's description. The amount text is refused with a Spanish message.
    Result AgregarManual(const QString &rubro, const QString &importe, int row);
    // The category names of RUBRO, each once, in the table's order. Throws DbError.
    QStringList rubros() const;

    // Reads the quantity box: a number above zero with at most three decimals after the shop's
    // decimal comma (or a point), "3" or "0,250". Returns nullopt with a message otherwise.
    static std::optional<Quantity> leerCantidad(const QString &text, QString *error);
    // The longest text the quantity box takes: five digits of units and three decimals.
    static constexpr int kMaxQuantityLength = 9;
    // %1: the article's description, %2: the quantity as typed.
    static inline const QString kSoloUnidades = QStringLiteral(
        "\"%1\" se vende por unidades: la cantidad %2 tiene decimales. Indique una cantidad "
        "entera; no se agregó nada.");

private:
    // Where a quantity comes from: the quantity box (a fraction only by weight) or elsewhere.
    enum class Origen { Otro, Tecleada };

    // Looks the code up and adds the article found; database errors come back as the message.
    Result agregarPorCodigo(const QString &code, Quantity cantidad, int row, Origen origen);
    // The article of the code or, when none has it and label says so of the code, the label.
    Result codigoOEtiqueta(const QString &code, Quantity cantidad, int row, Origen origen,
                           bool (*label)(const QString &, const QString &, const QString &));
    Result agregar(const SaleLine &line, int row);

    Tdm &m_dm;
    OpenSale &m_sale;
    const Options &m_options;
    // Scans are read through an attachment of their own (see ReadingConnection).
    std::unique_ptr<ReadingConnection> m_reading;
    std::function<bool()> m_otraBase;
};
