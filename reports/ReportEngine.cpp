/*
 * Lays a template out into prepared pages and offers helpers to page lists, share prepared reports
 * page by page and join them. Layouter::run walks the master rows, the detail rows inside each
 * (opening and closing groups when the group key changes) and then the summaries, calling place to
 * stack bands and start a new page when one would cross the page footer. put resolves every
 * object's text when it is placed, reading the current row of the Rows cursors that run moves, so
 * a cursor must be set before place is called. ListPaging repeats the same fit rule to count list
 * pages without laying rows out.
 */
#include "ReportEngine.h"

#include "Templates.h"

#include <QRegularExpression>

#include <memory>

namespace reports {

namespace {

// Sums the values of one field over rows [first, last]; money, quantities and whole numbers add
// exactly, anything else gives null.
FieldValue sumOf(const DataSet &set, const QString &field, int first, int last)
{
    // Starts null so the first non-null value sets the type. Nulls are skipped; mixed types (money
    // then a quantity) or a type that cannot add, such as text, give null, and so does an empty
    // range such as first 3, last 2.
    FieldValue total;
    for (int row = first; row <= last; ++row) {
        const FieldValue v = set.value(row, field);
        if (std::holds_alternative<std::monostate>(v))
            continue;
        if (std::holds_alternative<std::monostate>(total)) {
            total = v;
            continue;
        }
        if (auto *m = std::get_if<Money>(&total); m && std::holds_alternative<Money>(v))
            *m += std::get<Money>(v);
        else if (auto *q = std::get_if<Quantity>(&total); q && std::holds_alternative<Quantity>(v))
            *q += std::get<Quantity>(v);
        else if (auto *n = std::get_if<qint64>(&total); n && std::holds_alternative<qint64>(v))
            *n += std::get<qint64>(v);
        else
            return {};
    }
    return total;
}

// The references to layout, data and locale must outlive the object; m_pages is never cleared, so
// a second run would append to the first's pages.
class Layouter
{
public:
    Layouter(const ReportTemplate &layout, const ReportData &data, const QLocale &locale,
             bool title = true, bool summary = true)
        : m_layout(layout)
        , m_data(data)
        , m_locale(locale)
        , m_title(title)
        , m_summary(summary)
    {
    }

    QList<PreparedPage> run();

private:
    // A cursor over one dataset: current is the row fields read (-1 before any move, read as row
    // 0), and first..last is the inclusive range a SUM adds, narrowed to a group while its footer
    // is placed.
    struct Rows
    {
        const DataSet *set = nullptr;
        int current = -1;
        int first = 0; // the rows a SUM covers
        int last = -1;
    };

    int bandIndex(BandType type) const;
    void startPage(bool first);
    void finishPage();
    void place(int band);
    void put(int band, double top);
    QString resolve(const QString &text) const;
    // Whether an object with that printIf prints on the current row.
    bool printed(const QString &condition) const;
    FieldValue fieldValue(const QString &dataset, const QString &field) const;
    const Rows *rowsOf(const QString &dataset) const;

    const ReportTemplate &m_layout;
    const ReportData &m_data;
    const QLocale &m_locale;
    const bool m_title;
    const bool m_summary;
    QList<PreparedPage> m_pages;
    // Millimetres of the page already used from the top; place compares it with bodyBottom.
    double m_y = 0;
    // Set only by place, so a page holding just its title and header can still take one oversized
    // band.
    bool m_pageHasBody = false;
    Rows m_master;
    Rows m_detail;
    Rows m_each; // the rows of the summary band being printed once per row
};

int Layouter::bandIndex(BandType type) const
{
    for (int i = 0; i < m_layout.bands.size(); ++i) {
        if (m_layout.bands[i].type == type)
            return i;
    }
    return -1;
}

QList<PreparedPage> Layouter::run()
{
    const int master = bandIndex(BandType::MasterData);
    const int detail = bandIndex(BandType::DetailData);
    const int groupHeader = bandIndex(BandType::GroupHeader);
    const int groupFooter = bandIndex(BandType::GroupFooter);

    if (master >= 0)
        m_master.set = m_data.find(m_layout.bands[master].dataset);
    if (detail >= 0)
        m_detail.set = m_data.find(m_layout.bands[detail].dataset);
    // Without a master band the loop runs once so detail rows still print; a master band whose
    // dataset is missing gives zero rows and nothing inside the loop prints.
    const int masterRows = master < 0 ? 1 : m_master.set ? int(m_master.set->rows.size()) : 0;
    const int detailRows = m_detail.set ? int(m_detail.set->rows.size()) : 0;
    m_detail.last = detailRows - 1;
    m_master.last = masterRows - 1;
    // The condition is a set.field reference without brackets; it is wrapped in brackets and
    // resolved on each detail row to give the group key.
    const QString condition = groupHeader >= 0 ? m_layout.bands[groupHeader].condition : QString();

    startPage(true);
    for (int m = 0; m < masterRows; ++m) {
        m_master.current = m;
        if (master >= 0)
            place(master);
        QString groupKey;
        int groupStart = 0;
        // Places the footer with SUM narrowed to the group's rows and the cursor on its last row,
        // then widens the range back; e.g. rows 0-2 keyed A and 3-4 keyed B: at row 3 the footer
        // sums rows 0 to 2.
        auto closeGroup = [&](int last) {
            if (groupFooter < 0)
                return;
            m_detail.first = groupStart;
            m_detail.last = last;
            m_detail.current = last;
            place(groupFooter);
            m_detail.first = 0;
            m_detail.last = detailRows - 1;
        };
        for (int row = 0; detail >= 0 && row < detailRows; ++row) {
            m_detail.current = row;
            if (groupHeader >= 0) {
                // The key is read on the current row, so m_detail.current must already be set.
                const QString key = resolve(QLatin1Char('[') + condition + QLatin1Char(']'));
                if (row == 0 || key != groupKey) {
                    if (row > 0)
                        closeGroup(row - 1);
                    // closeGroup left the cursor on the previous row; it is put back so the header
                    // shows the new group's first row.
                    m_detail.current = row;
                    groupKey = key;
                    groupStart = row;
                    // While the header is placed, SUM covers from the group's first row to the
                    // last detail row.
                    m_detail.first = row;
                    place(groupHeader);
                    m_detail.first = 0;
                }
            }
            place(detail);
        }
        // The last group has no key change after it, so it is closed here; an empty dataset gets
        // no footer.
        if (groupHeader >= 0 && detailRows > 0)
            closeGroup(detailRows - 1);
    }
    // Summaries print in template order after all master rows; prepareListPage can turn them off.
    for (int i = 0; m_summary && i < m_layout.bands.size(); ++i) {
        const Band &band = m_layout.bands[i];
        if (band.type != BandType::ReportSummary)
            continue;
        if (band.dataset.isEmpty()) {
            if (printed(band.printIf))
                place(i);
            continue;
        }
        // A summary on a data set prints once for each of its rows, none for an empty one (the
        // payments under a ticket's total).
        m_each.set = m_data.find(band.dataset);
        m_each.last = m_each.set ? int(m_each.set->rows.size()) - 1 : -1;
        for (m_each.current = 0; m_each.current <= m_each.last; ++m_each.current) {
            if (printed(band.printIf))
                place(i);
        }
        // Resetting the cursor stops rowsOf from matching this dataset through it once the band is
        // done.
        m_each = Rows{};
    }
    // Only the last page gets its footer here; earlier ones get it in place before a new page
    // starts.
    finishPage();
    return m_pages;
}

// Title and header are placed with put, so they neither set m_pageHasBody nor trigger a page
// break.
void Layouter::startPage(bool first)
{
    m_pages.append(PreparedPage{});
    m_y = 0;
    m_pageHasBody = false;
    if (first && m_title) {
        if (const int title = bandIndex(BandType::ReportTitle); title >= 0) {
            put(title, m_y);
            m_y += m_layout.bands[title].height;
        }
    }
    if (const int header = bandIndex(BandType::PageHeader); header >= 0) {
        put(header, m_y);
        m_y += m_layout.bands[header].height;
    }
}

void Layouter::finishPage()
{
    // The footer goes at the bottom of the printable height whatever m_y has reached.
    if (const int footer = bandIndex(BandType::PageFooter); footer >= 0)
        put(footer, m_layout.printableHeight() - m_layout.bands[footer].height);
}

// Where the page footer starts: bands go above it.
double bodyBottom(const ReportTemplate &layout)
{
    // Only the first page footer band counts, as bandIndex also returns the first band of a type.
    double bottom = layout.printableHeight();
    for (const Band &band : layout.bands) {
        if (band.type == BandType::PageFooter)
            return bottom - band.height;
    }
    return bottom;
}

// Zero when the template lacks that band; e.g. without a title, firstTop equals otherTop.
double heightOf(const ReportTemplate &layout, BandType type)
{
    for (const Band &band : layout.bands) {
        if (band.type == type)
            return band.height;
    }
    return 0;
}

// Lets a band that ends exactly on the bottom still fit when adding doubles overshoots by a
// rounding error.
constexpr double kFitSlack = 1e-9;

void Layouter::place(int band)
{
    // E.g. bottom 250, m_y 240 and a band of 12: 252 passes 250, so with a body band already on
    // the page this one starts the next page.
    const double bottom = bodyBottom(m_layout);
    const double height = m_layout.bands[band].height;
    // A band taller than an empty page goes on it anyway, cut at the bottom, rather than
    // starting pages for ever.
    if (m_y + height > bottom + kFitSlack && m_pageHasBody) {
        finishPage();
        startPage(false);
    }
    put(band, m_y);
    m_y += height;
    m_pageHasBody = true;
}

void Layouter::put(int band, double top)
{
    // hidden records the index before the text is appended, so it equals the object's index while
    // each object adds one text; hidden objects still get their text resolved.
    PreparedBand prepared{band, top, {}, {}};
    const QList<ReportObject> &objects = m_layout.bands[band].objects;
    prepared.texts.reserve(objects.size());
    for (const ReportObject &obj : objects) {
        if (!printed(obj.printIf))
            prepared.hidden.append(int(prepared.texts.size()));
        switch (obj.kind) {
        case ObjectKind::Text:
            prepared.texts.append(resolve(obj.text));
            break;
        case ObjectKind::DataField:
        case ObjectKind::QrCode:
            // A QR code carries its field's formatted value as text; painting encodes that text.
            prepared.texts.append(formatValue(fieldValue(obj.dataset, obj.field), m_locale));
            break;
        case ObjectKind::Rectangle:
        case ObjectKind::Line:
        case ObjectKind::Picture:
            prepared.texts.append(QString());
            break;
        }
    }
    m_pages.last().bands.append(std::move(prepared));
}

bool Layouter::printed(const QString &condition) const
{
    if (condition.isEmpty())
        return true;
    // A condition reads [!]set.field: it holds when the field formats to a non-empty text, flipped
    // by a leading '!'; e.g. "!set.field" prints when the field is null. Without a dot after the
    // first character the field counts as empty.
    const bool negated = condition.startsWith(u'!');
    const QStringView reference = QStringView(condition).mid(negated ? 1 : 0).trimmed();
    const qsizetype dot = reference.indexOf(u'.');
    const bool hasValue = dot > 0
                          && !formatValue(fieldValue(reference.left(dot).toString(),
                                                     reference.mid(dot + 1).toString()),
                                          m_locale)
                                  .isEmpty();
    return hasValue != negated;
}

const Layouter::Rows *Layouter::rowsOf(const QString &dataset) const
{
    // Order decides which cursor wins when several walk one dataset: the summary's rows, then
    // detail, then master.
    for (const Rows *rows : {&m_each, &m_detail, &m_master}) {
        if (rows->set && rows->set->name.compare(dataset, Qt::CaseInsensitive) == 0)
            return rows;
    }
    return nullptr;
}

FieldValue Layouter::fieldValue(const QString &dataset, const QString &field) const
{
    // qMax reads a cursor not yet moved (-1) as row 0.
    if (const Rows *rows = rowsOf(dataset))
        return rows->set->value(qMax(rows->current, 0), field);
    // A dataset no data band walks (the shop's data in a header) shows its first row.
    if (const DataSet *set = m_data.find(dataset))
        return set->value(0, field);
    return {};
}

QString Layouter::resolve(const QString &text) const
{
    // Matches [set.field] or [SUM(set.field)], names starting with a letter or underscore, spaces
    // allowed inside.
    static const QRegularExpression reference(
        QStringLiteral(R"(\[(?:(SUM)\()?\s*([A-Za-z_][\w]*)\.([A-Za-z_][\w]*)\s*\)?\])"));
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString out;
    qsizetype from = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString dataset = match.captured(2);
        const QString field = match.captured(3);
        const bool isSum = !match.captured(1).isEmpty();
        out += QStringView(text).mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        // A reference whose dataset does not exist is copied unchanged.
        if (!m_data.find(dataset)) {
            out += match.captured();
            continue;
        }
        if (isSum) {
            const Rows *rows = rowsOf(dataset);
            const DataSet *set = rows ? rows->set : m_data.find(dataset);
            // Outside any cursor the sum covers every row of the dataset; inside one it covers
            // first..last, such as a group's rows in its footer.
            const int first = rows ? rows->first : 0;
            const int last = rows ? rows->last : int(set->rows.size()) - 1;
            out += formatValue(sumOf(*set, field, first, last), m_locale);
        } else {
            out += formatValue(fieldValue(dataset, field), m_locale);
        }
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace

PreparedReport prepareReport(const ReportTemplate &layout, const ReportData &data,
                             const QLocale &locale)
{
    PreparedReport report{layout, {}, {}, {}};
    // Prepared bands index into report.layout, the copy kept with the pages.
    report.pages = Layouter(report.layout, data, locale).run();
    return report;
}

// E.g. firstTop 30, ten rows of 5 and a summary of 20 against bottom 100: 30 + 50 + 20 = 100 fits.
bool ListPaging::summaryFits(int rows, bool firstPage) const
{
    // On a page without rows the summary goes whatever its height.
    return rows == 0
           || (firstPage ? firstTop : otherTop) + rows * rowHeight + summaryHeight
                  <= bottom + kFitSlack;
}

ListPaging listPaging(const ReportTemplate &layout)
{
    ListPaging p;
    p.bottom = bodyBottom(layout);
    p.otherTop = heightOf(layout, BandType::PageHeader);
    p.firstTop = p.otherTop + heightOf(layout, BandType::ReportTitle);
    p.rowHeight = heightOf(layout, BandType::DetailData);
    p.summaryHeight = heightOf(layout, BandType::ReportSummary);
    // A row taller than the room left still goes on a page of its own.
    auto rowsFrom = [&](double top) {
        // A zero or negative row height gives one row per page instead of dividing by it.
        if (p.rowHeight <= 0)
            return 1;
        // E.g. bottom 250, top 40, rows of 7: 210 / 7 = 30 rows; the slack keeps an exact fit from
        // rounding down to 29.
        return qMax(1, int((p.bottom - top + kFitSlack) / p.rowHeight));
    };
    p.firstRows = rowsFrom(p.firstTop);
    p.otherRows = rowsFrom(p.otherTop);
    return p;
}

PreparedReport prepareListPage(const ReportTemplate &layout, const ReportData &data, bool title,
                               bool summary, const QLocale &locale)
{
    PreparedReport report{layout, {}, {}, {}};
    report.pages = Layouter(report.layout, data, locale, title, summary).run();
    return report;
}

PageSource pagesOf(PreparedReport report)
{
    // The page function shares the report, so copies of the PageSource keep it alive; each call
    // builds a one-page report, and pages.value gives an empty page for an index out of range.
    auto whole = std::make_shared<const PreparedReport>(std::move(report));
    return PageSource{whole->layout, int(whole->pages.size()),
                      [whole](int page) {
                          return PreparedReport{whole->layout,
                                                {whole->pages.value(page)},
                                                whole->images,
                                                whole->subject,
                                                whole->title};
                      },
                      whole->subject, whole->title};
}

QString titleOf(const PageSource &pages)
{
    return pages.title.isEmpty() ? templateTitle(pages.paper.name) : pages.title;
}

QString subjectOf(const PageSource &pages)
{
    return pages.subject.isEmpty() ? templateTitle(pages.paper.name) : pages.subject;
}

QString subjectOf(const PreparedReport &report)
{
    return report.subject.isEmpty() ? templateTitle(report.layout.name) : report.subject;
}

void appendReport(PreparedReport &report, const PreparedReport &more)
{
    const int offset = int(report.layout.bands.size());
    report.layout.bands += more.layout.bands;
    // Each page is copied so its band indexes can be shifted by the old band count, e.g. with 5
    // bands, more's band 2 becomes 7.
    for (PreparedPage page : more.pages) {
        for (PreparedBand &band : page.bands)
            band.band += offset;
        report.pages.append(std::move(page));
    }
    // A picture name present in both takes more's image.
    report.images.insert(more.images);
}

} // namespace reports
