/*
 * Puts the category grid under the shared record window's top area, with a 50-pixel first column
 * and a minimum size of 320 by 260.
 */
#include "TF_rubros.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

TF_rubros::TF_rubros(QSqlDatabase db, QWidget *parent)
    : OwningRecordWindow(std::make_unique<CategoryRecords>(std::move(db)), QStringLiteral("Rubros"),
                         parent)
{
    setObjectName(QStringLiteral("F_rubros"));
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    DBGrid1 = addGrid("DBGrid1");
    DBGrid1->setColumnWidth(0, 50);
    DBGrid1->setMinimumSize(320, 260);
    top()->addWidget(DBGrid1);
}
