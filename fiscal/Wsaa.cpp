/*
 * Obtains the invoicing service's access ticket and keeps it. ticket first reads the JSON file at
 * ticketPath and returns it while still valid. Otherwise it signs a fresh login request with the
 * shop's key and posts the CMS, base64-encoded, in a loginCms envelope. It parses the XML that
 * comes back as text in loginCmsReturn and writes the new ticket to the private file before
 * returning it.
 */
#include "Wsaa.h"

#include "PrivateFile.h"
#include "ShopCredentials.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// The comparison is strict: with expires at 12:05:00, the ticket is valid at 12:04:59 minus 300
// seconds and refused at 12:00:00.
bool AccessTicket::isValidAt(const QDateTime &now) const
{
    return !token.isEmpty() && !sign.isEmpty() && expires.isValid() && now.addSecs(300) < expires;
}

Wsaa::Wsaa(SoapTransport &transport, WsaaAccess access)
    : m_transport(transport)
    , m_access(std::move(access))
{
}

QByteArray Wsaa::loginTicketRequest(const QDateTime &now)
{
    // Keeps the same instant but fixes the offset, so both ISO stamps are written with that
    // numeric offset.
    const QDateTime local = now.toOffsetFromUtc(now.offsetFromUtc());
    const auto stamp = [](const QDateTime &t) { return t.toString(Qt::ISODate).toUtf8(); };
    // uniqueId is seconds since the epoch. The request counts as generated ten minutes before now
    // and expires six hours after.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<loginTicketRequest version=\"1.0\"><header><uniqueId>")
           + QByteArray::number(now.toSecsSinceEpoch()) + "</uniqueId><generationTime>"
           + stamp(local.addSecs(-600)) + "</generationTime><expirationTime>"
           + stamp(local.addSecs(6 * 3600)) + "</expirationTime></header>"
           + "<service>wsfe</service></loginTicketRequest>";
}

// A missing file gives an empty ticket. Unreadable JSON gives empty strings and an invalid date,
// which isValidAt rejects.
AccessTicket Wsaa::stored() const
{
    QFile file(m_access.ticketPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    return {o.value(QStringLiteral("token")).toString(), o.value(QStringLiteral("sign")).toString(),
            QDateTime::fromString(o.value(QStringLiteral("expira")).toString(), Qt::ISODate)};
}

AccessTicket Wsaa::ticket(CallError *error, bool renew)
{
    *error = {};
    if (!renew) {
        const AccessTicket kept = stored();
        if (kept.isValidAt(QDateTime::currentDateTimeUtc()))
            return kept;
    }
    QString reason;
    const QByteArray cms = shopCredentials::signAttached(
        loginTicketRequest(QDateTime::currentDateTime()), m_access.keyPath,
        m_access.certificatePath, &reason);
    if (cms.isEmpty()) {
        *error = {CallError::Refused, reason};
        return {};
    }
    const QByteArray body = "<loginCms xmlns=\"http://wsaa.view.sua.dvadac.desein.afip.gov\"><in0>"
                            + cms.toBase64() + "</in0></loginCms>";
    // An empty SOAPAction is sent for this service.
    const SoapAnswer answer = m_transport.post(m_access.url, "", soap::envelope(body), error);
    if (error->isError())
        return {};
    SoapAnswer ta;
    // The parse result is not checked: a return that is not XML leaves ta without leaves, and the
    // validity check below refuses the ticket. value matches by suffix, so the depth where parse
    // starts its paths does not matter here.
    soap::parse(answer.value(QStringLiteral("loginCmsReturn")).toUtf8(), &ta);
    AccessTicket ticket{
        ta.value(QStringLiteral("token")), ta.value(QStringLiteral("sign")),
        QDateTime::fromString(ta.value(QStringLiteral("expirationTime")), Qt::ISODate)};
    if (!ticket.isValidAt(QDateTime::currentDateTimeUtc())) {
        *error = {CallError::Refused,
                  QStringLiteral("El servicio de autenticación de ARCA no entregó un ticket de "
                                 "acceso válido.")};
        return {};
    }
    const QJsonObject o{{QStringLiteral("token"), ticket.token},
                        {QStringLiteral("sign"), ticket.sign},
                        {QStringLiteral("expira"), ticket.expires.toString(Qt::ISODate)}};
    if (!privatefile::write(m_access.ticketPath, QJsonDocument(o).toJson(QJsonDocument::Compact),
                            &reason)) {
        // The ticket still serves this time; the next login would be refused while it lasts.
        qWarning("No se pudo guardar el ticket de acceso: %s", qPrintable(reason));
    }
    return ticket;
}
