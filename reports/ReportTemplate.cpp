/*
 * Turns report templates into indented JSON and back. Writing goes from the template to its bands
 * and from each band to its objects, storing only the keys that the kind uses or that differ from
 * their defaults. Reading follows the same path and throws FormatError on the first malformed
 * part; only fromJson catches it and turns it into a Spanish reason and an empty optional. Enum
 * values map to the names stored in the file through small constant tables that are searched in
 * order. load reads a file before parsing, and save writes through privatefile::write.
 */
#include "ReportTemplate.h"

#include "PrivateFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <stdexcept>

namespace reports {

namespace {

// One row of a name table: an enum value, the word the file stores for it and, for bands, the
// designer's caption.
template <class E>
struct Named
{
    E value;
    const char *name;
    const char *title = nullptr; // what the designer shows, where it shows one
};

// The names the file stores for each value.
using BandName = Named<BandType>;
// The name strings are the file format, so renaming one makes designs already saved with it
// unreadable.
constexpr std::array bandNames{
    BandName{BandType::ReportTitle, "reportTitle", "Título del informe"},
    BandName{BandType::PageHeader, "pageHeader", "Encabezado de página"},
    BandName{BandType::MasterData, "masterData", "Datos maestros"},
    BandName{BandType::GroupHeader, "groupHeader", "Encabezado de grupo"},
    BandName{BandType::DetailData, "detailData", "Detalle"},
    BandName{BandType::GroupFooter, "groupFooter", "Pie de grupo"},
    BandName{BandType::ReportSummary, "reportSummary", "Resumen del informe"},
    BandName{BandType::PageFooter, "pageFooter", "Pie de página"},
};

using KindName = Named<ObjectKind>;
constexpr std::array kindNames{
    KindName{ObjectKind::Text, "text"},           KindName{ObjectKind::DataField, "field"},
    KindName{ObjectKind::Rectangle, "rectangle"}, KindName{ObjectKind::Line, "line"},
    KindName{ObjectKind::Picture, "picture"},     KindName{ObjectKind::QrCode, "qrcode"},
};

using AlignName = Named<Qt::Alignment>;
// The horizontal and vertical tables are separate, so both can use "center"; each holds one flag
// of its axis.
constexpr std::array horizontalNames{AlignName{Qt::AlignLeft, "left"},
                                     AlignName{Qt::AlignHCenter, "center"},
                                     AlignName{Qt::AlignRight, "right"}};
constexpr std::array verticalNames{AlignName{Qt::AlignTop, "top"},
                                   AlignName{Qt::AlignVCenter, "center"},
                                   AlignName{Qt::AlignBottom, "bottom"}};

// A malformed file stops the reading with this, caught at the one entry point.
struct FormatError : std::runtime_error
{
    // toStdString gives UTF-8 and fromJson reads it back with fromStdString, so accented messages
    // survive the round trip.
    explicit FormatError(const QString &what)
        : std::runtime_error(what.toStdString())
    {
    }
};

// The row of value; the first row for a value the table lacks.
template <class E, std::size_t N>
const Named<E> &rowOf(const std::array<Named<E>, N> &table, E value)
{
    for (const auto &n : table) {
        if (n.value == value)
            return n;
    }
    // A value missing from the table falls back to the first row: AlignJustify, or no horizontal
    // flag at all, is written as "left".
    return table.front();
}

template <class E, std::size_t N>
QString nameOf(const std::array<Named<E>, N> &table, E value)
{
    return QString::fromLatin1(rowOf(table, value).name);
}

template <class E, std::size_t N>
E valueOf(const std::array<Named<E>, N> &table, const QString &name, const char *what)
{
    for (const auto &n : table) {
        // The match is exact and case-sensitive, so "Left" throws, and the message names the key
        // being read.
        if (name == QLatin1String(n.name))
            return n.value;
    }
    throw FormatError(
        QStringLiteral("valor desconocido «%1» en %2").arg(name, QLatin1String(what)));
}

QJsonArray rectToJson(const QRectF &r)
{
    // The stored order is x, y, width, height, all in millimetres.
    return {r.x(), r.y(), r.width(), r.height()};
}

QRectF rectFromJson(const QJsonValue &v)
{
    const QJsonArray a = v.toArray();
    // A missing rect reads as an empty array and is rejected here, while non-numeric entries read
    // as 0.
    if (a.size() != 4)
        throw FormatError(QStringLiteral("un objeto sin posición válida"));
    return {a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()};
}

QJsonObject fontToJson(const FontSpec &f)
{
    // False flags are left out, and reading treats an absent flag as false.
    QJsonObject o{{"family", f.family}, {"size", f.pixelSize}};
    if (f.bold)
        o["bold"] = true;
    if (f.italic)
        o["italic"] = true;
    if (f.underline)
        o["underline"] = true;
    return o;
}

FontSpec fontFromJson(const QJsonObject &o)
{
    FontSpec f;
    // A missing family or size keeps the FontSpec default, Arial at 12; a size of zero or less is
    // rejected.
    f.family = o.value("family").toString(f.family);
    f.pixelSize = o.value("size").toInt(f.pixelSize);
    f.bold = o.value("bold").toBool();
    f.italic = o.value("italic").toBool();
    f.underline = o.value("underline").toBool();
    if (f.pixelSize <= 0)
        throw FormatError(QStringLiteral("un tamaño de letra no válido"));
    return f;
}

QJsonObject objectToJson(const ReportObject &obj)
{
    QJsonObject o{{"kind", nameOf(kindNames, obj.kind)}, {"rect", rectToJson(obj.rect)}};
    switch (obj.kind) {
    case ObjectKind::Text:
        o["text"] = obj.text;
        break;
    case ObjectKind::DataField:
    case ObjectKind::QrCode:
        o["dataset"] = obj.dataset;
        o["field"] = obj.field;
        break;
    case ObjectKind::Picture:
        o["picture"] = obj.picture;
        break;
    case ObjectKind::Rectangle:
    case ObjectKind::Line:
        break;
    }
    if (obj.isTextual()) {
        o["font"] = fontToJson(obj.font);
        // The masks split the alignment by axis: AlignRight | AlignBottom is stored as "right" and
        // "bottom".
        o["align"] = nameOf(horizontalNames, obj.alignment & Qt::AlignHorizontal_Mask);
        o["valign"] = nameOf(verticalNames, obj.alignment & Qt::AlignVertical_Mask);
        if (obj.wordWrap)
            o["wordWrap"] = true;
    }
    // "#rrggbb", or "#aarrggbb" for a see-through shade.
    if (obj.fill.isValid())
        o["fill"] = obj.fill.name(obj.fill.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb);
    // Frame, radius and printIf are written only when set, and the reader defaults them to 0 and
    // empty.
    if (obj.frameWidth > 0)
        o["frame"] = obj.frameWidth;
    if (obj.cornerRadius > 0)
        o["radius"] = obj.cornerRadius;
    if (!obj.printIf.isEmpty())
        o["printIf"] = obj.printIf;
    return o;
}

ReportObject objectFromJson(const QJsonObject &o)
{
    ReportObject obj;
    // The kind is read first because it decides which keys follow; a missing kind reads as an
    // empty name and throws.
    obj.kind = valueOf(kindNames, o.value("kind").toString(), "kind");
    obj.rect = rectFromJson(o.value("rect"));
    // Only what objectToJson writes for the kind is read, so a design read and written again
    // is the same design.
    switch (obj.kind) {
    case ObjectKind::Text:
        obj.text = o.value("text").toString();
        break;
    case ObjectKind::DataField:
    case ObjectKind::QrCode:
        obj.dataset = o.value("dataset").toString();
        obj.field = o.value("field").toString();
        break;
    case ObjectKind::Picture:
        obj.picture = o.value("picture").toString();
        break;
    case ObjectKind::Rectangle:
    case ObjectKind::Line:
        break;
    }
    if (obj.isTextual()) {
        // A textual object without a font keeps the default FontSpec.
        if (o.contains("font"))
            obj.font = fontFromJson(o.value("font").toObject());
        // The defaults "left" and "center" match ReportObject's own default alignment; an unknown
        // word throws.
        obj.alignment = valueOf(horizontalNames, o.value("align").toString("left"), "align")
                        | valueOf(verticalNames, o.value("valign").toString("center"), "valign");
        obj.wordWrap = o.value("wordWrap").toBool();
    }
    if (o.contains("fill")) {
        // Any text that QColor cannot parse, an empty one included, stops the reading.
        obj.fill = QColor::fromString(o.value("fill").toString());
        if (!obj.fill.isValid())
            throw FormatError(QStringLiteral("un color no válido"));
    }
    // No frame and no rounding are both 0.
    obj.frameWidth = qMax(0.0, o.value("frame").toDouble());
    // A negative number in the file is also read as 0.
    obj.cornerRadius = qMax(0.0, o.value("radius").toDouble());
    // Absent in designs saved before conditions existed: they print everything as before.
    obj.printIf = o.value("printIf").toString();
    return obj;
}

QJsonObject bandToJson(const Band &band)
{
    // Type and height are always written; dataset, condition and printIf only when non-empty.
    QJsonObject o{{"type", bandTypeName(band.type)}, {"height", band.height}};
    if (!band.dataset.isEmpty())
        o["dataset"] = band.dataset;
    if (!band.condition.isEmpty())
        o["condition"] = band.condition;
    if (!band.printIf.isEmpty())
        o["printIf"] = band.printIf;
    QJsonArray objects;
    for (const ReportObject &obj : band.objects)
        objects.append(objectToJson(obj));
    o["objects"] = objects;
    return o;
}

Band bandFromJson(const QJsonObject &o)
{
    Band band;
    band.type = valueOf(bandNames, o.value("type").toString(), "type");
    // A missing height reads as 0 and is rejected along with any negative one.
    band.height = o.value("height").toDouble();
    if (band.height <= 0)
        throw FormatError(QStringLiteral("una banda sin altura"));
    band.dataset = o.value("dataset").toString();
    band.condition = o.value("condition").toString();
    band.printIf = o.value("printIf").toString();
    // Master and detail bands repeat once per row of their dataset, so a file that leaves it out
    // is refused.
    if ((band.type == BandType::MasterData || band.type == BandType::DetailData)
        && band.dataset.isEmpty())
        throw FormatError(QStringLiteral("una banda de datos sin conjunto de datos"));
    for (const QJsonValue &v : o.value("objects").toArray())
        band.objects.append(objectFromJson(v.toObject()));
    return band;
}

ReportTemplate templateFromJson(const QJsonObject &o)
{
    ReportTemplate t;
    t.name = o.value("name").toString();
    const QJsonObject page = o.value("page").toObject();
    // The paper is stored as its portrait size, with orientation kept apart; any orientation other
    // than "landscape" reads as portrait.
    t.paper = QSizeF(page.value("width").toDouble(), page.value("height").toDouble());
    if (t.paper.width() <= 0 || t.paper.height() <= 0)
        throw FormatError(QStringLiteral("un tamaño de papel no válido"));
    t.landscape = page.value("orientation").toString() == QLatin1String("landscape");
    const QJsonArray m = page.value("margins").toArray();
    // Margins are read in the order toJson writes them, left, top, right, bottom, and are used
    // only when exactly four are present; otherwise the defaults stay.
    if (m.size() == 4)
        t.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    // The check runs on the oriented page after margins: a 210 mm wide page with 105 mm on each
    // side leaves 0 and throws.
    if (t.printableWidth() <= 0 || t.printableHeight() <= 0)
        throw FormatError(QStringLiteral("márgenes mayores que el papel"));
    for (const QJsonValue &v : o.value("bands").toArray())
        t.bands.append(bandFromJson(v.toObject()));
    return t;
}

} // namespace

QString ReportObject::displayText() const
{
    // Data objects show their reference, as "[DATASET.FIELD]", instead of their text.
    if (kind == ObjectKind::DataField || kind == ObjectKind::QrCode)
        return QStringLiteral("[%1.%2]").arg(dataset, field);
    return text;
}

const Band *ReportTemplate::band(BandType type) const
{
    // Only the first band of that type is returned; later ones of the same type are skipped.
    for (const Band &b : bands) {
        if (b.type == type)
            return &b;
    }
    return nullptr;
}

QByteArray ReportTemplate::toJson() const
{
    QJsonObject page{
        {"width", paper.width()},
        {"height", paper.height()},
        {"orientation", landscape ? "landscape" : "portrait"},
        {"margins", QJsonArray{margins.left(), margins.top(), margins.right(), margins.bottom()}}};
    QJsonArray bandArray;
    for (const Band &b : bands)
        bandArray.append(bandToJson(b));
    const QJsonObject o{{"name", name}, {"page", page}, {"bands", bandArray}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<ReportTemplate> ReportTemplate::fromJson(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Both a syntax error and valid JSON whose top level is not an object, an array for example,
    // end up here.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("El diseño no es un documento JSON válido: %1.")
                         .arg(parseError.errorString());
        return std::nullopt;
    }
    // Only FormatError is caught; a template that parses becomes the optional's value.
    try {
        return templateFromJson(doc.object());
    } catch (const FormatError &e) {
        if (error)
            *error =
                QStringLiteral("El diseño no es válido: %1.").arg(QString::fromStdString(e.what()));
        return std::nullopt;
    }
}

std::optional<ReportTemplate> ReportTemplate::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                QStringLiteral("No se pudo leer el diseño «%1»: %2.").arg(path, file.errorString());
        return std::nullopt;
    }
    // Read failures are reported with the path; parse and format reasons come from fromJson.
    return fromJson(file.readAll(), error);
}

bool ReportTemplate::save(const QString &path, QString *error) const
{
    QString reason;
    // The reason from privatefile::write is folded into the message, which states that the earlier
    // file remains.
    if (!privatefile::write(path, toJson(), &reason)) {
        if (error)
            *error = QStringLiteral("No se pudo guardar el diseño en «%1»: %2. El diseño guardado "
                                    "antes sigue como estaba.")
                         .arg(path, reason);
        return false;
    }
    return true;
}

QString bandTypeName(BandType type)
{
    return nameOf(bandNames, type);
}

QString bandTitle(BandType type)
{
    // Captions contain accents and are decoded as UTF-8, while the stored names are plain ASCII
    // and read as Latin-1.
    return QString::fromUtf8(rowOf(bandNames, type).title);
}

} // namespace reports
