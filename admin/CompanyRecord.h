#pragma once

#include "RecordModel.h"

// The shop's own data: the one row of EMPRESA that heads every printed document, with what the
// tax authority knows it by (CUIT, checked; VAT condition; IIBB; start of activities). LOGO is left
// alone. A second row would double the sales reports, so none can be added while one exists.
class CompanyRecord
{
public:
    explicit CompanyRecord(QSqlDatabase db);

    RecordModel &model() { return m_model; }

private:
    RecordModel m_model;
};
