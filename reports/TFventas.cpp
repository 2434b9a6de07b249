/*
 * Runs the daily sales report window: four radio choices (date, operator, category, document
 * letter) decide which control feeds a SalesRequest, and SalesReport opens a listing from it. A
 * listing that is already counted goes straight to the preview. Otherwise the preview starts with
 * the pages its first rows fill, while a SalesCounter counts in the background; a 50 ms timer
 * polls it and hands the full page source to the preview once the count arrives. The preview's
 * export command writes the listing to a spreadsheet under a progress dialog that polls the export
 * job the same way.
 */
#include "TFventas.h"

#include "DbError.h"
#include "DocumentKinds.h"
#include "Layouts.h"
#include "Messages.h"
#include "RadioGroup.h"
#include "ReportPreview.h"
#include "SalesChart.h"
#include "SalesExport.h"
#include "SalesPages.h"
#include "ShopLocale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace reports {

namespace {

QDateEdit *dateEdit(const QString &name, QWidget *parent)
{
    // Each date box starts on today's date, so an untouched box asks for today's sales.
    auto *edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(shoplocale::kDateFormat);
    return edit;
}

QComboBox *typedList(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    // Editable so the user can type a name, but NoInsert keeps typed text out of the list that
    // refill replaces.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// Fills a list anew and shows its last entry.
void refill(QComboBox *box, const QStringList &names)
{
    box->clear();
    box->addItems(names);
    // An empty list gives index -1, which leaves the box with no current item and empty text.
    box->setCurrentIndex(int(names.size()) - 1);
}

} // namespace

TFventas::TFventas(QSqlDatabase db, QWidget *parent)
    : QDialog(parent)
    , m_report(std::move(db))
{
    setObjectName(QStringLiteral("Fventas"));
    setWindowTitle(QStringLiteral("Informe de ventas diarias"));

    Ropciones = new RadioGroup(QStringLiteral("Seleccione una opción:"),
                               {QStringLiteral("&Fecha"), QStringLiteral("&Vendedor"),
                                QStringLiteral("&Rubro"), QStringLiteral("&Tipo Documento")},
                               1, this);
    Ropciones->setObjectName(QStringLiteral("Ropciones"));
    // Only the radio's state is set here; RopcionesClick runs on clicks, not on this call.
    Ropciones->setItemIndex(0);
    connect(Ropciones, &RadioGroup::itemClicked, this, &TFventas::RopcionesClick);

    FECH = dateEdit(QStringLiteral("FECH"), this);
    vendedor = typedList(QStringLiteral("vendedor"), this);
    rubro = typedList(QStringLiteral("rubro"), this);
    letradoc = typedList(QStringLiteral("letradoc"), this);
    QFont large = letradoc->font();
    large.setPixelSize(19);
    large.setBold(true);
    letradoc->setFont(large);
    letradoc->addItems(SalesReport::letters());
    // The letter list comes from SalesReport, and the default letter is chosen by its text, so it
    // must be one of those letters to show.
    letradoc->setCurrentText(documentKindTable::defaultLetter());

    periodo = new QCheckBox(QStringLiteral("&Período"), this);
    periodo->setObjectName(QStringLiteral("periodo"));
    desde = dateEdit(QStringLiteral("desde"), this);
    hasta = dateEdit(QStringLiteral("hasta"), this);
    const auto enablePeriod = [this](bool on) {
        desde->setEnabled(on);
        hasta->setEnabled(on);
    };
    // The range boxes start disabled and then follow the checkbox through the toggled connection.
    enablePeriod(false);
    connect(periodo, &QCheckBox::toggled, this, enablePeriod);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Ingrese la fecha"), FECH);
    const std::pair<QString, QComboBox *> lists[] = {
        {QStringLiteral("Vendedor/Operador"), vendedor},
        {QStringLiteral("Rubro"), rubro},
        {QStringLiteral("Letra del documento"), letradoc},
    };
    for (const auto &[caption, box] : lists) {
        form->addRow(caption, box);
        // Each combo box gets its row's caption through nameTextBox as well as through the form
        // label.
        nameTextBox(box, caption);
    }
    auto *period = new QHBoxLayout;
    period->addWidget(periodo);
    addLabelled(period, QStringLiteral("Desde"), desde);
    addLabelled(period, QStringLiteral("Hasta"), hasta);
    form->addRow(period);

    BTN_mostrar_informe = namedButton(QStringLiteral("&Mostrar Informe"), "BTN_mostrar_informe",
                                      this);
    BTN_mostrar_informe->setDefault(true);
    SpeedButton1 = namedButton(QStringLiteral("&Salir"), "SpeedButton1", this);
    connect(BTN_mostrar_informe, &QPushButton::clicked, this, &TFventas::BTN_mostrar_informeClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::close);

    auto *top = new QHBoxLayout;
    top->addWidget(Ropciones);
    top->addLayout(form, 1);
    QHBoxLayout *buttons = buttonRow({BTN_mostrar_informe, SpeedButton1});
    grafico = new SalesChartView(this);
    grafico->setObjectName(QStringLiteral("grafico"));
    // The chart stays hidden until a listing with a summary is shown.
    grafico->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(grafico, 1);
}

void TFventas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every showing, so lists reopened later reflect operators and categories added in
    // between.
    FormShow();
}

void TFventas::FormShow()
{
    try {
        // Each name list is read before its box is cleared. If reading categories throws, the
        // operators are already refilled and the categories keep their old entries.
        refill(vendedor, m_report.operatorNames());
        refill(rubro, m_report.categoryNames());
    } catch (const DbError &e) {
        QMessageBox::warning(this, appTitle(),
                             QStringLiteral("No se pudieron leer los operadores y los rubros.\n%1")
                                 .arg(e.fullText()));
    }
}

void TFventas::RopcionesClick(int index)
{
    // Exactly one of the four controls is enabled, the one matching the clicked item's index.
    FECH->setEnabled(index == 0);
    vendedor->setEnabled(index == 1);
    rubro->setEnabled(index == 2);
    letradoc->setEnabled(index == 3);
}

SalesRequest TFventas::request() const
{
    SalesRequest r;
    // The cast requires the radio items' order to match SalesSelection's values; a negative index
    // becomes 0.
    r.selection = SalesSelection(qMax(0, Ropciones->itemIndex()));
    r.date = FECH->date();
    switch (r.selection) {
    case SalesSelection::Operator:
        r.text = vendedor->currentText();
        break;
    case SalesSelection::Category:
        r.text = rubro->currentText();
        break;
    case SalesSelection::Letter:
        r.text = letradoc->currentText();
        break;
    case SalesSelection::Date:
        break;
    }
    // The range is always copied, even when the box is unchecked; r.period says whether it
    // applies.
    r.period = periodo->isChecked();
    r.from = desde->date();
    r.to = hasta->date();
    return r;
}

void TFventas::BTN_mostrar_informeClick()
{
    QString problem;
    try {
        // A null listing with no exception means SalesReport refused the request and put its
        // reason in problem.
        m_listing = m_report.open(request(), &problem, QDate::currentDate(), SalesCounting::Later);
    } catch (const DbError &e) {
        // Cleared so lastListing never reports a listing from an earlier click after a read
        // failed.
        m_listing.reset();
        QMessageBox::critical(this, appTitle(),
                              QStringLiteral("No se pudo leer el informe.\n%1").arg(e.fullText()));
        return;
    }
    if (!m_listing) {
        QMessageBox::warning(this, appTitle(), problem);
        return;
    }
    // The chart follows the listing: it is shown for one with a summary and hidden otherwise, so
    // it never shows an earlier day.
    if (m_listing->summary)
        grafico->showDay(*m_listing->summary);
    else
        grafico->hide();
    showPreview();
}

// A counted listing shows all its pages; one not counted yet shows those its first rows fill
// while a worker counts it.
std::optional<PageSource> TFventas::firstPages(const QImage &chart, QString *error)
{
    if (m_listing->counted)
        return salesPageSource(m_report, *m_listing, chart, error);
    // A few pages' worth: one page of rows is never more than this.
    constexpr qint64 kLeadingRows = 200;
    // Only up to 200 rows are read now; the counter is started only when those pages were built,
    // so a failure leaves m_counter empty.
    auto pages = leadingPageSource(*m_listing, m_report.leadingRows(*m_listing, kLeadingRows),
                                   error);
    if (pages)
        m_counter = std::make_shared<SalesCounter>(m_report.database(), *m_listing, m_countDelay);
    return pages;
}

void TFventas::showPreview()
{
    QImage chart;
    if (m_listing->summary)
        chart = chartImage(*m_listing->summary, QSize(1100, 234));
    QString error;
    std::optional<PageSource> pages;
    try {
        pages = firstPages(chart, &error);
    } catch (const DbError &e) {
        // Database errors from the first pages join the same warning path as errors returned in
        // error.
        error = QStringLiteral("No se pudo leer el informe.\n%1").arg(e.fullText());
    }
    if (!pages) {
        QMessageBox::warning(this, appTitle(), error);
        return;
    }
    ReportPreview preview(std::move(*pages), this);
    preview.addCommand(QStringLiteral("Exportar a Excel"), QStyle::SP_DriveHDIcon,
                       [this, &preview] { exportWithDialog(m_report, *m_listing, &preview); });
    QTimer poll;
    if (m_counter) {
        preview.waitForCount();
        connect(&poll, &QTimer::timeout, &preview, [&] {
            // The pages come with the lines and total; the blocks follow for those in between.
            const auto count = m_counter->result();
            // Keeps polling while there is no count and the worker is still running; a finished
            // worker without a count falls through to countFailed.
            if (!count && !m_counter->finished())
                return;
            poll.stop();
            QString problem = m_counter->error();
            if (count) {
                // The listing learns its count before the full page source is built from it.
                setCount(*m_listing, *count);
                // The blocks callback holds its own shared copy, so the counter outlives the
                // m_counter.reset() after exec.
                const std::shared_ptr<const SalesCounter> counter = m_counter;
                if (auto all = salesPageSource(m_report, *m_listing, chart, &problem,
                                               [counter] { return counter->blocks(); }))
                    return preview.countArrived(std::move(*all));
            }
            // problem holds the counter's error, or salesPageSource's error if it was set when
            // building the full source failed.
            preview.countFailed(problem);
        });
        poll.start(50);
    }
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
    m_counter.reset(); // closing the preview cancels a count still under way
}

void exportWithDialog(const SalesReport &report, const SalesListing &listing, QWidget *parent)
{
    const QString path = askXlsxPath(suggestedExportName(listing), parent);
    // An empty path means the user cancelled the file dialog, and nothing is written.
    if (path.isEmpty())
        return;

    QProgressDialog progress(QStringLiteral("Exportando el informe…"), QStringLiteral("Cancelar"),
                             0, 100, parent);
    progress.setWindowModality(Qt::WindowModal);
    // The progress bar appears only if the export takes longer than half a second.
    progress.setMinimumDuration(500);
    SalesExportJob job(report.database(), listing, path);
    QEventLoop wait;
    QTimer poll;
    // Runs every 50 ms until the job finishes. Cancelling only asks the job to stop, and the loop
    // keeps waiting until it has finished.
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        if (job.finished())
            return wait.quit();
        if (progress.wasCanceled())
            job.cancel();
        else
            progress.setValue(job.total() > 0 ? int(job.done() * 100 / job.total()) : 0);
    });
    poll.start(50);
    wait.exec();
    progress.reset();
    // Runs after a cancel too, so the message reflects whatever the job reports.
    tellExported(job.error(), path, parent);
}

} // namespace reports
