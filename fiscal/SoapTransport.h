#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

// Why a call to one of the authority's services gave no usable answer.
struct CallError
{
    enum Kind {
        None,
        Unreachable, // no connection, TLS refused, or the connection dropped before an answer
        TimedOut,    // no whole answer within the wait
        Refused,     // the service answered with a fault or an answer that cannot be read
    };
    Kind kind = None;
    QString message; // Spanish

    bool isError() const { return kind != None; }
    // The request may have reached the service: the caller must find out before sending again.
    bool answerLost() const { return kind == Unreachable || kind == TimedOut; }
};

// One leaf element of an answer: the local names from the body down, joined by '/', and its text.
struct XmlLeaf
{
    QString path;
    QString text;
};

// The leaves of an answer in document order, with helpers to read them.
class SoapAnswer
{
public:
    QList<XmlLeaf> leaves;

    // The text of the first leaf whose path ends with suffix ("CAE", "FeCabResp/Resultado").
    QString value(const QString &suffix) const;
    // "code: message" for every element of that name (Err, Obs) under the element `under`
    // (empty: anywhere), in order.
    QStringList messages(const QString &element, const QString &under = {}) const;
    // The codes of those messages.
    QList<int> codes(const QString &element) const;
    // The leaves of every element of that name (a list's items: PtoVenta, CbteTipo...), each as
    // field name -> text, in order.
    QList<QMap<QString, QString>> records(const QString &element) const;
};

// SOAP 1.1 over HTTPS with Qt Network, one request at a time, waiting for its answer with a
// local event loop (the caller runs on a thread of its own, never the windows'). The server's
// certificate is verified against the system's authorities, plus extraAuthorities when given
// (the tests' own); verification is never turned off. Only https addresses are posted to, no
// redirect is followed and an answer over kMaxAnswerBytes is refused.
class SoapTransport
{
public:
    explicit SoapTransport(int timeoutMs, QList<QSslCertificate> extraAuthorities = {});

    // Posts the envelope and reads the answer's body. error says what went wrong, if anything;
    // a SOAP fault is Refused, with its faultstring.
    SoapAnswer post(const QString &url, const QByteArray &soapAction, const QByteArray &envelope,
                    CallError *error);

    int timeoutMs() const { return m_timeoutMs; }

    // The largest answer read; the services' answers are a few kilobytes.
    static constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

    // Whether the server of that address ("host:port", or an address) offered only a
    // Diffie-Hellman group OpenSSL refuses at its default security level, so that this program
    // speaks to it, and to it alone, at level 1 from then on. Said once in the log.
    static bool needsWeakKeyExchange(const QString &server);
    static bool needsWeakKeyExchange(const QUrl &url);

private:
    struct Exchange
    {
        QByteArray body;
        QNetworkReply::NetworkError netError = QNetworkReply::NoError;
        QString netText;
        int status = 0;
        bool timedOut = false;
        bool tooLarge = false;
    };
    Exchange exchange(const QNetworkRequest &request, const QByteArray &envelope);
    QSslConfiguration tlsFor(bool weakKeyExchange) const;
    static void allowWeakKeyExchange(const QString &server);

    int m_timeoutMs;
    QList<QSslCertificate> m_extraAuthorities;
    QNetworkAccessManager m_manager;
};

namespace soap {

// The envelope around a body whose text is already XML.
QByteArray envelope(const QByteArray &body);
// Why a service at host gave no answer at all, in Spanish, whole, with what the shop can do.
QString unreachableText(const QString &host, QNetworkReply::NetworkError error);
// Reads the leaves of a SOAP answer; false when it is not XML.
bool parse(const QByteArray &xml, SoapAnswer *answer);

} // namespace soap
