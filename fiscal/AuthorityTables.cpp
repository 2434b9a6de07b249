/*
 * Keeps the authority's tables as a JSON file. load() rebuilds the points of sale and the three
 * code maps from it, and save() writes the same shape through a QSaveFile. The two checks turn a
 * document kind, receiver condition or point of sale that the tables reject into a Spanish message
 * for the shop. Codes are stored as JSON object keys, so the two helpers convert between int keys
 * and their decimal text.
 */
#include "AuthorityTables.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// Format of the closing date in the file; an invalid QDate writes as an empty string, which reads
// back as invalid, meaning still in use.
const QString kDate = QStringLiteral("yyyy-MM-dd");

// JSON object keys must be strings, so each code becomes its decimal text, e.g. 6 becomes "6".
QJsonObject codes(const QMap<int, QString> &table)
{
    QJsonObject out;
    for (auto it = table.begin(); it != table.end(); ++it)
        out.insert(QString::number(it.key()), it.value());
    return out;
}

// A key that is not an integer is dropped rather than stored as code 0.
QMap<int, QString> codes(const QJsonObject &object)
{
    QMap<int, QString> out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        const int code = it.key().toInt(&ok);
        if (ok)
            out.insert(code, it.value().toString());
    }
    return out;
}

} // namespace

std::optional<AuthorityTables> AuthorityTables::load(const QString &path)
{
    QFile file(path);
    // An empty path means there are no tables, and it gives nullopt exactly as an unreadable file
    // does.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 1 MiB is read. A longer file is cut off mid-document, fails to parse and so counts
    // as unreadable.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(1024 * 1024));
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    AuthorityTables t;
    // A missing array gives no points of sale. Missing fields in an entry take 0, empty, false and
    // an invalid date.
    for (const QJsonValue &v : o.value(QStringLiteral("puntosDeVenta")).toArray()) {
        const QJsonObject p = v.toObject();
        t.pointsOfSale << PointOfSale{
            p.value(QStringLiteral("nro")).toInt(), p.value(QStringLiteral("emision")).toString(),
            p.value(QStringLiteral("bloqueado")).toBool(),
            QDate::fromString(p.value(QStringLiteral("baja")).toString(), kDate)};
    }
    t.documentKinds = codes(o.value(QStringLiteral("comprobantes")).toObject());
    t.receiverConditions = codes(o.value(QStringLiteral("condiciones")).toObject());
    t.taxes = codes(o.value(QStringLiteral("tributos")).toObject());
    // Without document kinds or receiver conditions the tables are treated as absent. An empty
    // point-of-sale list or taxes map is accepted.
    if (t.documentKinds.isEmpty() || t.receiverConditions.isEmpty())
        return std::nullopt;
    return t;
}

bool AuthorityTables::save(const QString &path, QString *error) const
{
    QJsonArray points;
    for (const PointOfSale &p : pointsOfSale)
        points.append(QJsonObject{{QStringLiteral("nro"), p.number},
                                  {QStringLiteral("emision"), p.emission},
                                  {QStringLiteral("bloqueado"), p.blocked},
                                  {QStringLiteral("baja"), p.closedOn.toString(kDate)}});
    const QJsonObject o{{QStringLiteral("puntosDeVenta"), points},
                        {QStringLiteral("comprobantes"), codes(documentKinds)},
                        {QStringLiteral("condiciones"), codes(receiverConditions)},
                        {QStringLiteral("tributos"), codes(taxes)}};
    // QSaveFile writes to a temporary file and replaces path only on commit(), so a failed write
    // leaves the previous tables in place.
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(o).toJson();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString AuthorityTables::refusal(int cbteTipo, int condicionIva) const
{
    // The document kind is checked before the condition, so only the first missing code is
    // reported.
    if (!documentKinds.contains(cbteTipo))
        return QStringLiteral("ARCA ya no lista el tipo de comprobante %1: el comprobante no se "
                              "envió. Revise la versión del programa.")
            .arg(cbteTipo);
    if (!receiverConditions.contains(condicionIva))
        return QStringLiteral("ARCA ya no lista la condición frente al IVA %1 del cliente: el "
                              "comprobante no se envió. Corrija la condición del cliente en "
                              "Clientes y vuelva a enviarlo.")
            .arg(condicionIva);
    return {};
}

QString AuthorityTables::pointOfSaleProblem(int ptoVta) const
{
    // A linear search; if two entries share a number, the first one decides.
    const auto it = std::find_if(pointsOfSale.begin(), pointsOfSale.end(),
                                 [ptoVta](const PointOfSale &p) { return p.number == ptoVta; });
    if (it == pointsOfSale.end())
        return QStringLiteral("El punto de venta %1 no existe en ARCA para web services: créelo "
                              "en \"ABM de puntos de venta\" con el sistema \"Factura electrónica "
                              "- Web Services\", o elija otro en esta ventana.")
            .arg(ptoVta);
    // The checks run in order: exists, CAE emission, blocked, closed. Only the first failure is
    // returned. An empty emission is shown as "desconocida".
    if (it->emission != QLatin1String("CAE"))
        return QStringLiteral("El punto de venta %1 es de emisión %2, no CAE: esta caja necesita "
                              "un punto de venta de tipo CAE para web services.")
            .arg(ptoVta)
            .arg(it->emission.isEmpty() ? QStringLiteral("desconocida") : it->emission);
    if (it->blocked)
        return QStringLiteral("El punto de venta %1 está bloqueado en ARCA: desbloquéelo en \"ABM "
                              "de puntos de venta\" o elija otro.")
            .arg(ptoVta);
    // Any valid date counts as closed, whatever day it falls on.
    if (it->closedOn.isValid())
        return QStringLiteral("El punto de venta %1 fue dado de baja en ARCA el %2: elija otro.")
            .arg(ptoVta)
            .arg(it->closedOn.toString(QStringLiteral("dd/MM/yyyy")));
    return {};
}
