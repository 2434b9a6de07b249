// A saved ticket design (ticket.json) as anyone may have edited it: reading it never fails badly,
// and a design that was accepted, written and read again is the same design.
#include "FuzzSupport.h"
#include "ReportTemplate.h"

#include <QtDebug>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::app();
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto layout = reports::ReportTemplate::fromJson(json, &error);
    if (!layout) {
        fuzz::check(!error.isEmpty());
        return 0;
    }
    layout->printableWidth();
    layout->printableHeight();
    for (const reports::Band &band : layout->bands) {
        reports::bandTitle(band.type);
        for (const reports::ReportObject &object : band.objects)
            object.displayText();
    }
    const auto again = reports::ReportTemplate::fromJson(layout->toJson(), &error);
    if (!again || *again != *layout) {
        qWarning().noquote() << "escrito:" << layout->toJson()
                             << "\nleído:" << (again ? again->toJson() : error.toUtf8());
        fuzz::check(false);
    }
    return 0;
}
