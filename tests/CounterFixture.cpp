#include "CounterFixture.h"

#include <QTest>

Articulo CounterFixture::articulo(const QString &code) const
{
    const auto found = articulos::porCodigo(t.dm.DB, code);
    if (!found)
        qFatal("article %s not found", qPrintable(code));
    return *found;
}
