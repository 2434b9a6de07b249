// The authority's answers as they come off the network: any bytes are read without failing
// badly, and the messages read from them pair each code with its text.
#include "FuzzSupport.h"
#include "SoapTransport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    SoapAnswer answer;
    soap::parse(bytes, &answer);
    for (const char *path : {"FECAEDetResponse/CAE", "CbteNro", "ResultGet/ImpTotal",
                             "Fault/faultstring", "loginCmsReturn"})
        answer.value(QString::fromLatin1(path));
    for (const char *element : {"Err", "Obs"}) {
        const QString name = QString::fromLatin1(element);
        fuzz::check(answer.messages(name).size() <= answer.codes(name).size());
    }
    // The ticket travels as text inside the answer, and is read the same way.
    SoapAnswer ticket;
    soap::parse(answer.value(QStringLiteral("loginCmsReturn")).toUtf8(), &ticket);
    return 0;
}
