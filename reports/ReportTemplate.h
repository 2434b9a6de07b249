#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// A banded report layout, kept as readable JSON. All positions and sizes are millimetres;
// an object's position is relative to the top-left corner of its band's printable strip.
// The layout knows nothing about where its data comes from: bands and fields name datasets.
namespace reports {

enum class BandType {
    ReportTitle,   // top of the first page
    PageHeader,    // top of every page
    MasterData,    // once per row of its dataset
    GroupHeader,   // before each run of detail rows sharing the value of `condition`
    DetailData,    // once per row of its dataset, inside each master row
    GroupFooter,   // after each such run
    ReportSummary, // after the last row; several print one after another
    PageFooter,    // bottom of every page
};

enum class ObjectKind {
    Text,      // literal text with [DATASET.FIELD] or [SUM(DATASET.FIELD)] references
    DataField, // the value of one field
    Rectangle, // frame and/or shading, optionally rounded
    Line,      // from the rectangle's top-left to its bottom-right corner
    Picture,   // an image file, scaled into the rectangle keeping its proportions
    QrCode,    // the value of one field as a QR code, square, at the rectangle's top left
};

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    int pixelSize = 12; // pixels of 1/96 inch, as screen designers measure them
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontSpec &) const = default;
};

struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;
    QString text;    // Text
    QString dataset; // DataField, QrCode
    QString field;   // DataField, QrCode
    QString picture; // Picture: a file name, relative ones in the data folder
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    QColor fill;           // invalid: not shaded
    double frameWidth = 0; // 0: no frame
    double cornerRadius = 0;
    // "DATASET.FIELD": the object prints only when that field has a value; "!DATASET.FIELD" only
    // when it has none. Empty: always. Lets one design serve documents with and without a part.
    QString printIf;

    bool isTextual() const { return kind == ObjectKind::Text || kind == ObjectKind::DataField; }
    // The text as shown in a designer: a data field shows as its reference.
    QString displayText() const;

    bool operator==(const ReportObject &) const = default;
};

struct Band
{
    BandType type = BandType::DetailData;
    double height = 10;
    QString dataset;   // MasterData, DetailData; a ReportSummary prints once per row of its own
    QString condition; // GroupHeader: "DATASET.FIELD" whose change starts a new group
    QString printIf;   // ReportSummary: as an object's; a summary left out takes no room
    QList<ReportObject> objects;

    bool operator==(const Band &) const = default;
};

struct ReportTemplate
{
    QString name;
    QSizeF paper{210, 297}; // portrait width and height
    bool landscape = false;
    QMarginsF margins{3, 10, 3, 10};
    QList<Band> bands; // in the order the designer shows them

    QSizeF pageSize() const { return landscape ? paper.transposed() : paper; }
    double printableWidth() const { return pageSize().width() - margins.left() - margins.right(); }
    double printableHeight() const
    {
        return pageSize().height() - margins.top() - margins.bottom();
    }
    // The first band of that type, or null.
    const Band *band(BandType type) const;

    QByteArray toJson() const;
    // Null with a Spanish reason in *error when the text is not a valid template.
    static std::optional<ReportTemplate> fromJson(const QByteArray &json, QString *error);
    // Reads a file or a Qt resource; null with a Spanish reason when it cannot.
    static std::optional<ReportTemplate> load(const QString &path, QString *error);
    // Writes the file whole or leaves the old one; false with a Spanish reason.
    bool save(const QString &path, QString *error) const;

    bool operator==(const ReportTemplate &) const = default;
};

QString bandTypeName(BandType type);
// The band's caption in the designer, in Spanish.
QString bandTitle(BandType type);

} // namespace reports
