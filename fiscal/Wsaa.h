#pragma once

#include "SoapTransport.h"

#include <QDateTime>
#include <QString>

// The authority's access ticket for the invoicing service.
struct AccessTicket
{
    QString token;
    QString sign;
    QDateTime expires;

    // Valid for a few minutes more at least, so a request signed now is not refused halfway.
    bool isValidAt(const QDateTime &now) const;
};

// Where to log in and with what: the shop's key and certificate, and the private file that keeps
// the ticket (one per CUIT and environment) until it expires.
struct WsaaAccess
{
    QString url;
    QString keyPath;
    QString certificatePath;
    QString ticketPath;
};

// Logs in to the authentication service (loginCms) with a request signed as CMS, and keeps the
// ticket: the service refuses a new one while the last is valid, so it is reused until it expires.
class Wsaa
{
public:
    Wsaa(SoapTransport &transport, WsaaAccess access);

    // The stored ticket while it is valid; otherwise (or when renew) a new one from the service,
    // stored before it is returned. On failure, error says why and the ticket is empty.
    AccessTicket ticket(CallError *error, bool renew = false);

    // The access request: unique id, times a few minutes before and hours after now.
    static QByteArray loginTicketRequest(const QDateTime &now);

    // The ticket kept in the file, valid or not; empty when there is none to read.
    AccessTicket stored() const;

private:
    SoapTransport &m_transport;
    WsaaAccess m_access;
};
