#pragma once

#include "CompanyRecord.h"
#include "RecordWindow.h"

// "Datos de la Empresa": the shop's name, address and contacts printed on every document.
class TFempre : public OwningRecordWindow<CompanyRecord>
{
    Q_OBJECT

public:
    explicit TFempre(QSqlDatabase db, QWidget *parent = nullptr);
};
