/*
 * Sets the process-wide default locale and prints dates with the shared dd/MM/yyyy pattern.
 */
#include "ShopLocale.h"

#include <QDate>
#include <QLocale>

namespace shoplocale {

void use()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
}

QString date(const QDate &d)
{
    return d.toString(kDateFormat);
}

} // namespace shoplocale
