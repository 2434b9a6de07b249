#pragma once

#include "OpenSale.h"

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
    // One unit of the current article of dm.Qart given back, as a line with quantity -1.
    Result returnCurrent(int row);

    // Reads the quantity box: a whole number from 1 up. Returns nullopt with a message otherwise.
    static std::optional<Quantity> parseQuantityBox(const QString &text, QString *error);

private:
    Tdm &m_dm;
    OpenSale &m_sale;
};
