#pragma once

#include <QSqlDatabase>

class QWidget;

namespace reports {

// Reads the customers' balances and shows them in the report preview, which also exports them
// to a spreadsheet ("Exportar a Excel"). A read that fails is told in a message box.
void showBalances(const QSqlDatabase &db, QWidget *parent);

} // namespace reports
