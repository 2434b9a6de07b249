#pragma once

#include "OpenSale.h"

#include <QStringList>

class Options;
class Tdm;

// The counter's routines for adding articles to the open sale through the shared article query
// (dm.Qart): look a code up, add the article found, report why nothing was added. Window classes
// call these and only show the outcome.
class SaleCounter
{
public:
    static inline const QString kNoEncontrado =
        QStringLiteral("Él código ingresado no se encuentra en la base de datos");
    static constexpr int kMaxCodeLength = 14;
    // ARTICULOS.DESCRIPCION holds this many characters: a longer search text finds nothing.
    static constexpr int kMaxDescriptionLength = 60;
    static inline const QString kDescripcionLarga =
        QStringLiteral("La descripción admite hasta %1 caracteres; el texto se recortó.")
            .arg(kMaxDescriptionLength);

    struct Result
    {
        bool added = false;
        QString message; // why nothing was added (Spanish); empty when added
    };

    SaleCounter(Tdm &dm, OpenSale &sale);

    Tdm &dm() { return m_dm; }
    OpenSale &sale() { return m_sale; }

    // Looks the code up in dm.Qart; true when an article was found. Throws DbError.
    bool BuscarArticulo(const QString &code);
    // Adds the current article of dm.Qart in the given quantity at the grid row.
    Result AgregarArticulo(Quantity cantidad, int row);
    // A code typed or scanned: looks it up and adds it. Database errors come back as the message.
    Result enterCode(const QString &code, Quantity cantidad, int row);
    // The current article of dm.Qart given back in the quantity (one unit unless a weight label
    // said otherwise), as a line with the quantity negated.
    Result returnCurrent(int row, Quantity cantidad = Quantity::fromUnits(Quantity::unit));
    // The code typed in the return dialog: an article's code, or else a weight label of the scale.
    // Looks the article up in dm.Qart and returns the quantity to give back: one unit for a code,
    // the label's weight for a label; nullopt when no article was found. Throws DbError.
    std::optional<Quantity> BuscarDevolucion(const QString &text, const Options &options);

    // A scale label read in scale mode: decodes it with the prefixes of the options, looks the
    // article up in dm.Qart by the label's code and adds it in the label's units or weight
    // (priced by the kilogram) at the grid row. Nothing is added when the label is refused.
    Result LeerCodigoBalanza(const QString &label, const Options &options, int row);

    // Looks articles up by description in dm.Qart: those that begin with the text, or with
    // contiene those that contain it. "%" and "_" in the text act as wildcards. Throws DbError.
    bool BuscarPorDescripcion(const QString &text, bool contiene);
    static QString descriptionPattern(const QString &text, bool contiene);

    // A manual line: the amount typed (a decimal number, not negative) under the category text
    // as the line's description. The amount text is refused with a Spanish message.
    Result addManual(const QString &rubro, const QString &importe, int row);
    // The category names of RUBRO, each once, in the table's order. Throws DbError.
    QStringList rubros() const;

    // Reads the quantity box: a whole number from 1 up. Returns nullopt with a message otherwise.
    static std::optional<Quantity> parseQuantityBox(const QString &text, QString *error);

private:
    // Looks the code up and adds the article found; database errors come back as the message.
    Result addByCode(const QString &code, Quantity cantidad, int row);

    Tdm &m_dm;
    OpenSale &m_sale;
};
