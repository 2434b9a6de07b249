#include "SoapTransport.h"

#include <QEventLoop>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QXmlStreamReader>

QString SoapAnswer::value(const QString &suffix) const
{
    const QString slashed = QLatin1Char('/') + suffix;
    for (const XmlLeaf &leaf : leaves)
        if (leaf.path == suffix || leaf.path.endsWith(slashed))
            return leaf.text;
    return {};
}

QStringList SoapAnswer::messages(const QString &element, const QString &under) const
{
    // Code and Msg are leaves of one element: a Code starts a message, its Msg completes it.
    const QString code = QLatin1Char('/') + element + QStringLiteral("/Code");
    const QString msg = QLatin1Char('/') + element + QStringLiteral("/Msg");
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

QList<int> SoapAnswer::codes(const QString &element) const
{
    const QString code = QLatin1Char('/') + element + QStringLiteral("/Code");
    QList<int> out;
    for (const XmlLeaf &leaf : leaves)
        if (leaf.path.endsWith(code))
            out << leaf.text.toInt();
    return out;
}

SoapTransport::SoapTransport(int timeoutMs, QList<QSslCertificate> extraAuthorities)
    : m_timeoutMs(timeoutMs)
    , m_extraAuthorities(std::move(extraAuthorities))
{
}

SoapAnswer SoapTransport::post(const QString &url, const QByteArray &soapAction,
                               const QByteArray &envelope, CallError *error)
{
    *error = {};
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml; charset=utf-8");
    request.setRawHeader("SOAPAction", '"' + soapAction + '"');
    if (!m_extraAuthorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_extraAuthorities);
        request.setSslConfiguration(tls);
    }
    QNetworkReply *reply = m_manager.post(request, envelope);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    timer.stop();
    const QByteArray body = timedOut ? QByteArray() : reply->readAll();
    const QNetworkReply::NetworkError netError = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();

    SoapAnswer answer;
    if (timedOut) {
        *error = {CallError::TimedOut,
                  QStringLiteral("El servicio de ARCA no respondió en %1 segundos.")
                      .arg(QLocale().toString(m_timeoutMs / 1000.0, 'g', 3))};
        return answer;
    }
    // A fault comes with status 500 and a body to read; no status at all means no answer.
    if (status == 0) {
        *error = {CallError::Unreachable, soap::unreachableText(QUrl(url).host(), netError)};
        return answer;
    }
    if (!soap::parse(body, &answer)) {
        *error = {CallError::Refused,
                  QStringLiteral("El servicio de ARCA dio una respuesta que no se puede leer "
                                 "(HTTP %1).")
                      .arg(status)};
        return answer;
    }
    const QString fault = answer.value(QStringLiteral("Fault/faultstring"));
    if (status != 200 || netError != QNetworkReply::NoError || !fault.isEmpty()) {
        *error = {CallError::Refused,
                  QStringLiteral("El servicio de ARCA rechazó el pedido: %1")
                      .arg(fault.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : fault)};
    }
    return answer;
}

namespace soap {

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

QByteArray envelope(const QByteArray &body)
{
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body>")
           + body + QByteArrayLiteral("</soap:Body></soap:Envelope>");
}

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
