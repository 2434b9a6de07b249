#pragma once

#include "RecordModel.h"

// The categories as the categories window edits them, titled "Nº" and RUBRO. Refused, with a
// Spanish sentence: an empty name, a name another category has (an import finds categories by
// name), deleting category 1 "VARIOS" (every article without one is in it) or a category that
// articles or stored sales use.
class CategoryRecords : public RecordModel
{
    Q_OBJECT

public:
    explicit CategoryRecords(QSqlDatabase db, QObject *parent = nullptr);
};
