#pragma once

#include "CategoryRecords.h"
#include "RecordWindow.h"

// "Rubros": the categories in a grid, edited in place, with the navigator.
class TF_rubros : public OwningRecordWindow<CategoryRecords>
{
public:
    explicit TF_rubros(QSqlDatabase db, QWidget *parent = nullptr);

private:
    QTableView *DBGrid1;
};
