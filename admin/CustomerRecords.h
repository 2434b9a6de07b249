#pragma once

#include "RecordModel.h"

// The customers as the customers window edits them (LISTA_PRE is left alone; LIMITE_CREDITO
// typed as an amount, empty for no limit; the former document and VAT columns written from the
// fiscal ones). Refused, with a
// Spanish sentence: a customer without surname, deleting customer 1 (the one every ticket is
// stored for) or a customer with stored documents.
class CustomerRecords
{
public:
    explicit CustomerRecords(QSqlDatabase db);

    RecordModel &model() { return m_model; }
    // Loads the customers whose surname, names or document number contain text, in any case;
    // all of them for an empty text. False (see model().lastError()) when it could not.
    bool buscar(const QString &text);

private:
    RecordModel m_model;
};
