#pragma once

#include "RecordModel.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// Helpers for the tests of the maintenance windows' rows.
namespace recordsfixture {

// Selects the row whose column holds value; fails the test when there is none.
void goTo(RecordModel &m, const QString &column, const QVariant &value);
int count(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {});

} // namespace recordsfixture
