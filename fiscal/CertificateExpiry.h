#pragma once

#include <QDateTime>
#include <QString>

// The shop's certificate lasts up to two years and is renewed by hand with a new request: the
// shop is warned from kWarningDays before it expires, while there is time to get another.
namespace certificateExpiry {

constexpr int kWarningDays = 30;

// A Spanish warning for the certificate in that file (PEM or DER) at `now`, saying when it
// expires and what to do; empty when there is none or it is not due for kWarningDays.
QString warning(const QString &certificatePath, const QDateTime &now);

} // namespace certificateExpiry
