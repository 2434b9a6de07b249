#pragma once

#include "CategoryRecords.h"
#include "RecordWindow.h"

#include <memory>

class QTableView;

// "Rubros": the categories in a grid, edited in place, with the navigator.
class TF_rubros : public RecordWindow
{
    Q_OBJECT

public:
    explicit TF_rubros(QSqlDatabase db, QWidget *parent = nullptr);

    CategoryRecords &records() { return *m_records; }
    QTableView *DBGrid1;

signals:
    // A category was stored or deleted: the article windows list the names again.
    void rubrosChanged();

private:
    TF_rubros(std::unique_ptr<CategoryRecords> records, QWidget *parent);

    std::unique_ptr<CategoryRecords> m_records;
};
