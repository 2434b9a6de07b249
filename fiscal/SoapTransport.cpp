/*
 * Posts SOAP envelopes over HTTPS and flattens each answer into leaf elements that the SoapAnswer
 * helpers search by path suffix. post checks the address and builds a request with a TLS setup
 * from tlsFor. It hands the request to exchange, which blocks in a local event loop until the
 * reply finishes, times out or grows too large. When the handshake fails on a small Diffie-Hellman
 * key, the server joins a process-wide set guarded by a mutex and the request is sent once more at
 * security level 1. The outcome is sorted into a CallError kind, and soap::parse fills the
 * answer's leaves from the body.
 */
#include "SoapTransport.h"

#include <QEventLoop>
#include <QLocale>
#include <QMutex>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSslConfiguration>
#include <QTimer>
#include <QXmlStreamReader>

// Matches whole names only: the test is equality or an ending of '/' plus suffix. So with suffix
// "CAE", a leaf "R/CAE" matches but "R/NoCAE" does not. An empty string comes back when nothing
// matches.
QString SoapAnswer::value(const QString &suffix) const
{
    const QString slashed = QLatin1Char('/') + suffix;
    for (const XmlLeaf &leaf : leaves)
        if (leaf.path == suffix || leaf.path.endsWith(slashed))
            return leaf.text;
    return {};
}

// Example: leaves "R/Err/Code" = "10016" then "R/Err/Msg" = "Fecha" give ["10016: Fecha"]. A Msg
// met before any Code has started a message is dropped.
QStringList SoapAnswer::messages(const QString &element, const QString &under) const
{
    // Code and Msg are leaves of one element: a Code starts a message, its Msg completes it.
    const QString code = QLatin1Char('/') + element + QStringLiteral("/Code");
    const QString msg = QLatin1Char('/') + element + QStringLiteral("/Msg");
    // Slashes on both sides, plus a leading slash added to each leaf path, make the scope match
    // whole names, so "FeCabResp" never matches inside "XFeCabResp".
    const QString scope = under.isEmpty() ? QString() : QLatin1Char('/') + under + QLatin1Char('/');
    QStringList out;
    for (const XmlLeaf &leaf : leaves) {
        if (!scope.isEmpty() && !(QLatin1Char('/') + leaf.path).contains(scope))
            continue;
        if (leaf.path.endsWith(code))
            out << leaf.text + QStringLiteral(": ");
        else if (leaf.path.endsWith(msg) && !out.isEmpty())
            out.last() += leaf.text;
    }
    return out;
}

// Each Code leaf adds one entry, and text that is not a number gives 0. The list therefore lines
// up, entry for entry, with messages(element) called without a scope.
QList<int> SoapAnswer::codes(const QString &element) const
{
    const QString code = QLatin1Char('/') + element + QStringLiteral("/Code");
    QList<int> out;
    for (const XmlLeaf &leaf : leaves)
        if (leaf.path.endsWith(code))
            out << leaf.text.toInt();
    return out;
}

// Only leaves whose direct parent is element count; deeper leaves inside an item are skipped.
// Example: "L/PtoVenta/Nro" = 1, "L/PtoVenta/Bloqueado" = "N", "L/PtoVenta/Nro" = 2 give two maps,
// and the second starts when Nro repeats.
QList<QMap<QString, QString>> SoapAnswer::records(const QString &element) const
{
    const QString parent = QLatin1Char('/') + element + QLatin1Char('/');
    QList<QMap<QString, QString>> out;
    for (const XmlLeaf &leaf : leaves) {
        const QString path = QLatin1Char('/') + leaf.path;
        // at is the last slash, so left(at + 1) is the parent path ending in '/' and mid(at + 1)
        // is the leaf's own name.
        const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
        if (!path.left(at + 1).endsWith(parent))
            continue;
        const QString field = path.mid(at + 1);
        // A field met again starts the next item.
        if (out.isEmpty() || out.last().contains(field))
            out.append(QMap<QString, QString>());
        out.last().insert(field, leaf.text);
    }
    return out;
}

SoapTransport::SoapTransport(int timeoutMs, QList<QSslCertificate> extraAuthorities)
    : m_timeoutMs(timeoutMs)
    , m_extraAuthorities(std::move(extraAuthorities))
{
}

namespace {

// Shared by every SoapTransport in the process, so a server once marked keeps level 1 for all
// later calls; the mutex lets transports on different threads read and add to it.
QMutex weakServersLock;
QSet<QString> weakServers;

QString serverOf(const QUrl &url)
{
    return url.host() + QLatin1Char(':') + QString::number(url.port(443));
}

} // namespace

bool SoapTransport::needsWeakKeyExchange(const QString &server)
{
    const QMutexLocker lock(&weakServersLock);
    return weakServers.contains(server);
}

bool SoapTransport::needsWeakKeyExchange(const QUrl &url)
{
    return needsWeakKeyExchange(serverOf(url));
}

// The warning is logged only when the server is first added, so repeated calls for the same server
// log nothing more.
void SoapTransport::allowWeakKeyExchange(const QString &server)
{
    const QMutexLocker lock(&weakServersLock);
    if (!weakServers.contains(server)) {
        weakServers.insert(server);
        qWarning("El servicio de ARCA en %s ofrece solo una clave Diffie-Hellman de 1024 bits, "
                 "que OpenSSL rechaza en su nivel de seguridad normal: se acepta el nivel 1 "
                 "solo para esa dirección, verificando igual su certificado y su nombre.",
                 qPrintable(server));
    }
}

// Starts from the process default each time, so the extra authorities are added to the system's
// rather than replacing them, and level 1 applies only to requests built with weakKeyExchange
// true.
QSslConfiguration SoapTransport::tlsFor(bool weakKeyExchange) const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!m_extraAuthorities.isEmpty())
        tls.addCaCertificates(m_extraAuthorities);
    // Level 1 takes the 1024-bit group; the chain and the host name are verified as always.
    if (weakKeyExchange)
        tls.setBackendConfigurationOption("CipherString", QByteArray("DEFAULT@SECLEVEL=1"));
    return tls;
}

// Blocks the calling thread in a nested event loop. The lambdas capture x and reply by reference;
// this holds because the loop has quit before the function returns. Both abort paths make the
// reply finish, which quits the loop.
SoapTransport::Exchange SoapTransport::exchange(const QNetworkRequest &request,
                                                const QByteArray &envelope)
{
    Exchange x;
    QNetworkReply *reply = m_manager.post(request, envelope);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        x.timedOut = true;
        reply->abort();
    });
    // The answers are a few kilobytes: a larger one is refused before it fills the memory.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64 total) {
                         // total is -1 while the length is unknown. A declared length over the
                         // limit is refused on the first progress signal, and an undeclared one
                         // once the bytes received pass it.
                         if (received > kMaxAnswerBytes || total > kMaxAnswerBytes) {
                             x.tooLarge = true;
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    // A reply that finished already would never emit finished again, and the loop would then wait
    // for the timer.
    if (!reply->isFinished())
        loop.exec();
    timer.stop();
    // After an abort the body stays empty, so a partial answer is never parsed.
    if (!x.timedOut && !x.tooLarge)
        x.body = reply->readAll();
    x.netError = reply->error();
    x.netText = reply->errorString();
    // Without an HTTP response the attribute is invalid and toInt gives 0, which post treats as no
    // answer.
    x.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return x;
}

SoapAnswer SoapTransport::post(const QString &url, const QByteArray &soapAction,
                               const QByteArray &envelope, CallError *error)
{
    *error = {};
    // The request carries the access ticket: never in clear text, whatever the settings say.
    const QUrl address(url, QUrl::StrictMode);
    // StrictMode makes a malformed address invalid instead of guessed. An http address or one
    // without a host is refused before any connection is made.
    if (!address.isValid() || address.scheme() != QLatin1String("https")
        || address.host().isEmpty()) {
        *error = {CallError::Refused,
                  QStringLiteral("La dirección %1 no es una dirección https: el pedido no se "
                                 "envió.")
                      .arg(url)};
        return {};
    }
    QNetworkRequest request{address};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml; charset=utf-8");
    request.setRawHeader("SOAPAction", '"' + soapAction + '"');
    // A redirect would send the request, ticket included, again to an address nobody configured.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    const QString server = serverOf(address);
    request.setSslConfiguration(tlsFor(needsWeakKeyExchange(server)));
    Exchange x = exchange(request, envelope);
    // The retry happens only when the server was not marked yet, so one call makes at most two
    // exchanges.
    if (x.netError == QNetworkReply::SslHandshakeFailedError
        && x.netText.contains(QLatin1String("dh key too small")) && !needsWeakKeyExchange(server)) {
        // Nothing reached the server: the handshake failed before the request went out. The
        // manager keeps a connection per server with the TLS settings it was made with.
        allowWeakKeyExchange(server);
        // Dropping the cached connections makes the second exchange open a new one with the level
        // 1 configuration.
        m_manager.clearConnectionCache();
        request.setSslConfiguration(tlsFor(true));
        x = exchange(request, envelope);
    }
    const auto &[body, netError, netText, status, timedOut, tooLarge] = x;

    SoapAnswer answer;
    if (timedOut) {
        *error = {CallError::TimedOut,
                  QStringLiteral("El servicio de ARCA no respondió en %1 segundos.")
                      .arg(QLocale().toString(m_timeoutMs / 1000.0, 'g', 3))};
        return answer;
    }
    if (tooLarge) {
        *error = {CallError::Refused,
                  QStringLiteral("El servicio de ARCA dio una respuesta de más de %1 MB: no se "
                                 "leyó.")
                      .arg(kMaxAnswerBytes / (1024 * 1024))};
        return answer;
    }
    // Manual redirect policy leaves a 3xx as the final status, so it is reported here instead of
    // being followed.
    if (status >= 300 && status < 400) {
        *error = {CallError::Refused,
                  QStringLiteral("El servicio de ARCA respondió con una redirección (HTTP %1) a "
                                 "otra dirección; no se siguió.")
                      .arg(status)};
        return answer;
    }
    // A fault comes with status 500 and a body to read; no status at all means no answer.
    if (status == 0) {
        *error = {CallError::Unreachable, soap::unreachableText(QUrl(url).host(), netError)};
        return answer;
    }
    // A body that is not XML is Refused with its status. Any leaves read before the error stay in
    // the answer.
    if (!soap::parse(body, &answer)) {
        *error = {CallError::Refused,
                  QStringLiteral("El servicio de ARCA dio una respuesta que no se puede leer "
                                 "(HTTP %1).")
                      .arg(status)};
        return answer;
    }
    const QString fault = answer.value(QStringLiteral("Fault/faultstring"));
    // The parsed answer is returned even with an error set. A 500 carrying a faultstring is
    // reported with that text; without one, with its HTTP status.
    if (status != 200 || netError != QNetworkReply::NoError || !fault.isEmpty()) {
        *error = {CallError::Refused,
                  QStringLiteral("El servicio de ARCA rechazó el pedido: %1")
                      .arg(fault.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : fault)};
    }
    return answer;
}

namespace soap {

// Only the listed network errors get their own advice; any other error gets the general text with
// its numeric value.
QString unreachableText(const QString &host, QNetworkReply::NetworkError error)
{
    // The host alone: a whole address does not fit the status line, and says nothing more.
    const QString head =
        QStringLiteral("No se pudo conectar con el servicio de ARCA en %1: ").arg(host);
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return head
               + QStringLiteral("no se encontró ese servidor. Revise que la dirección esté bien "
                                "escrita y que esta computadora tenga conexión a Internet.");
    case QNetworkReply::ConnectionRefusedError:
        return head
               + QStringLiteral("el servidor rechazó la conexión. Revise la dirección; si está "
                                "bien, el servicio está detenido: pruebe más tarde.");
    case QNetworkReply::RemoteHostClosedError:
        return head
               + QStringLiteral("el servidor cortó la conexión antes de responder. Pruebe más "
                                "tarde.");
    case QNetworkReply::SslHandshakeFailedError:
        return head
               + QStringLiteral("no se pudo establecer una conexión segura. Revise que la fecha "
                                "y la hora de esta computadora sean las correctas.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return head + QStringLiteral("esta computadora no tiene conexión a la red.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return head + QStringLiteral("el proxy de la red no dejó pasar la conexión.");
    default:
        return head
               + QStringLiteral("la red no dio respuesta (error %1). Revise la conexión a "
                                "Internet de esta computadora.")
                     .arg(int(error));
    }
}

// body is placed verbatim without escaping, so it must already be well-formed XML.
QByteArray envelope(const QByteArray &body)
{
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body>")
           + body + QByteArrayLiteral("</soap:Body></soap:Envelope>");
}

// Example: <Envelope><Body><R><CAE>1</CAE></R></Body></Envelope> yields one leaf "R/CAE" = "1".
// Names are local, so prefixes are dropped. leaf is cleared on each end tag, so an element with
// child elements is never recorded itself. Text is trimmed.
bool parse(const QByteArray &xml, SoapAnswer *answer)
{
    QXmlStreamReader reader(xml);
    QStringList path;
    QString text;
    bool leaf = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            path << reader.name().toString();
            text.clear();
            leaf = true;
            break;
        case QXmlStreamReader::Characters:
            text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (leaf) {
                // Paths start below Envelope/Body, where the answers differ.
                answer->leaves << XmlLeaf{path.mid(2).join(QLatin1Char('/')), text.trimmed()};
            }
            leaf = false;
            path.removeLast();
            text.clear();
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

} // namespace soap
