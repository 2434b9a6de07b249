/*
 * Sends raw bytes either over a TCP socket to a host's port or as a raw CUPS job. sendRaw trims
 * the destination and takes the socket path only when it reads as host:port with a port from 1 to
 * 65535; anything else, empty included, is treated as a CUPS queue name. Both paths return an
 * empty text on success or a Spanish reason, and every wait is bounded by kTimeoutMs.
 */
#include "RawPrinter.h"

#include <QRegularExpression>
#include <QTcpSocket>

#include <cups/cups.h>

#include <memory>

namespace reports {

namespace {

// Applied to each wait on its own (connect, each flush, disconnect), so one send can take longer
// than this in total.
constexpr int kTimeoutMs = 5000;

QString sendToPort(const QString &host, quint16 port, const QByteArray &bytes)
{
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(kTimeoutMs))
        return QStringLiteral("No se pudo conectar con la impresora %1: %2.")
            .arg(where, socket.errorString());
    socket.write(bytes);
    // write only queues the bytes; looping until nothing is left makes sure the printer took them
    // all before the socket is closed.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kTimeoutMs))
            return QStringLiteral("La impresora %1 no recibió el ticket: %2.")
                .arg(where, socket.errorString());
    }
    socket.disconnectFromHost();
    // The disconnect may complete at once; waiting only while still connected avoids a needless
    // timeout, and its result is ignored because the bytes were already written.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(kTimeoutMs);
    return {};
}

QString sendToQueue(QString queue, const QByteArray &bytes, const QString &title)
{
    using Dest = std::unique_ptr<cups_dest_t, void (*)(cups_dest_t *)>;
    const QByteArray name = queue.toUtf8();
    // An empty queue passes null, which makes CUPS return the default destination; the deleter
    // frees it with cupsFreeDests on every return path.
    Dest dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.isEmpty() ? nullptr : name.constData(), nullptr),
        [](cups_dest_t *d) { cupsFreeDests(1, d); });
    if (!dest)
        return queue.isEmpty() ? QStringLiteral("No hay ninguna impresora instalada.")
                               : QStringLiteral("La impresora «%1» no existe.").arg(queue);
    // Messages from here on name the resolved destination, so the default queue shows its real
    // name.
    queue = QString::fromUtf8(dest->name);
    const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options,
                                          dest->options);
    // A stopped queue would keep the ticket long after the customer left.
    if ((state && QByteArray(state) == "5") || (accepting && QByteArray(accepting) == "false"))
        return QStringLiteral("La impresora «%1» está detenida o no acepta trabajos.").arg(queue);

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, title.toUtf8().constData(), 0,
                                  nullptr);
    if (job == 0)
        return QStringLiteral("La impresora «%1» rechazó el ticket: %2")
            .arg(queue, QString::fromUtf8(cupsLastErrorString()));
    const QByteArray doc = title.toUtf8();
    bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, job, doc.constData(),
                                  CUPS_FORMAT_RAW, 1)
                == HTTP_STATUS_CONTINUE;
    sent = sent
           && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size()))
                  == HTTP_STATUS_CONTINUE;
    // The document is finished even after a failed start or write, so the request is always
    // closed; sent holds whether all three steps succeeded.
    sent = cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name) == IPP_STATUS_OK && sent;
    if (!sent) {
        const QString reason = QString::fromUtf8(cupsLastErrorString());
        // The created job is cancelled so an empty or partial job does not stay in the queue.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, job, 0);
        return QStringLiteral("No se pudo enviar el ticket a «%1»: %2").arg(queue, reason);
    }
    return {};
}

} // namespace

QString sendRaw(const QString &destination, const QByteArray &bytes, const QString &title)
{
    // The host part excludes '/', ':' and whitespace, so queue names do not match; up to five
    // digits are accepted and the range is checked below, so "printer:99999" matches but is
    // refused.
    static const QRegularExpression hostPort(QStringLiteral("^([^/:\\s]+):([0-9]{1,5})$"));
    const auto m = hostPort.match(destination.trimmed());
    if (m.hasMatch()) {
        const uint port = m.captured(2).toUInt();
        if (port == 0 || port > 65535)
            return QStringLiteral("El puerto de la impresora %1 no es válido.").arg(destination);
        return sendToPort(m.captured(1), quint16(port), bytes);
    }
    return sendToQueue(destination.trimmed(), bytes, title);
}

} // namespace reports
