#pragma once

#include "CashClosing.h"
#include "ReportData.h"

namespace cierre {

// The closing as its ticket template reads it: dataset "frxCierre" with the closing's fields as
// constants, "frxCierreMedios" with a row per payment method (NOMBRE, CANTIDAD, IMPORTE), beside
// the shop's data (reports::loadCompany). Here, where the counter and the
// reports meet. Throws DbError.
reports::ReportData datosTicket(const QSqlDatabase &db, const CierreCaja &c);

} // namespace cierre
