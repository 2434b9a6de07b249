#pragma once

#include <QByteArray>
#include <QString>

// Sends bytes unchanged to a printer: to a CUPS queue as a raw job, or straight to a network
// printer's port. Waits until the bytes are handed over (the queue accepted the job, or the
// printer's port took them and closed) and gives up after a few seconds without an answer.
namespace reports {

// destination: "host:port" for a network printer, a CUPS queue name, or empty for the system's
// default queue. Returns an empty text, or a Spanish reason when nothing was sent.
QString sendRaw(const QString &destination, const QByteArray &bytes, const QString &title);

} // namespace reports
