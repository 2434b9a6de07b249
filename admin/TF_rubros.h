#pragma once

#include "CategoryRecords.h"
#include "RecordWindow.h"

class QTableView;

// "Rubros": the categories in a grid, edited in place, with the navigator.
class TF_rubros : public OwningRecordWindow<CategoryRecords>
{
    Q_OBJECT

public:
    explicit TF_rubros(QSqlDatabase db, QWidget *parent = nullptr);

    QTableView *DBGrid1;

signals:
    // A category was stored or deleted: the article windows list the names again.
    void rubrosChanged();

};
