#pragma once

#include "CompanyRecord.h"
#include "RecordWindow.h"

#include <memory>

// "Datos de la Empresa": the shop's name, address and contacts printed on every document.
class TFempre : public RecordWindow
{
    Q_OBJECT

public:
    explicit TFempre(QSqlDatabase db, QWidget *parent = nullptr);

    CompanyRecord &record() { return *m_record; }

private:
    TFempre(std::unique_ptr<CompanyRecord> record, QWidget *parent);

    std::unique_ptr<CompanyRecord> m_record;
};
