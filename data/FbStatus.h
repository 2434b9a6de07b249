#pragma once

#include <QString>

#include <ibase.h>

// The client library's own text for a failed call's status vector, one message a line.
inline QString fbStatusText(const ISC_STATUS *status)
{
    QString text;
    char buf[512];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p))
        text += QString::fromLocal8Bit(buf) + u'\n';
    return text.trimmed();
}
