#pragma once

#include "CustomerRecords.h"
#include "RecordWindow.h"

#include <memory>

class QTableView;

// "Clientes": the customers, one at a time, with a search box that narrows them as the user types
// and a list of the ones found.
class TFclientes : public RecordWindow
{
    Q_OBJECT

public:
    explicit TFclientes(QSqlDatabase db, QWidget *parent = nullptr);

    CustomerRecords &records() { return *m_records; }

    QLineEdit *Ebusca;
    QTableView *lista;

private:
    TFclientes(std::unique_ptr<CustomerRecords> records, QWidget *parent);

    std::unique_ptr<CustomerRecords> m_records;
};
