#pragma once

#include <QSqlDatabase>

class QWidget;

// Offers an administrator the stock correction an upgrade left pending (counter/StockRecount):
// the articles it changes with their stock now and after, then "&Si" corrects and "&No" leaves
// the stock as it is for good. Nothing is shown when none is pending; one that changes no article
// is closed without asking. A database error is told in a message box and leaves it pending.
void ofrecerCorreccionDeStock(const QSqlDatabase &db, QWidget *parent);
