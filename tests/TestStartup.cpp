#include "ShopLocale.h"

#include <QCoreApplication>

// Every test program sees numbers and dates as the program does, whatever the machine's language.
static void useShopLocale()
{
    shoplocale::use();
}
Q_COREAPP_STARTUP_FUNCTION(useShopLocale)
