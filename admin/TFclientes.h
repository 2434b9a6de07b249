#pragma once

#include "CustomerRecords.h"
#include "RecordWindow.h"

// "Clientes": the customers, one at a time, with a search box that narrows them as the user types
// and a list of the ones found.
class TFclientes : public OwningRecordWindow<CustomerRecords>
{
    Q_OBJECT

public:
    explicit TFclientes(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *Ebusca;
    QTableView *lista;
};
