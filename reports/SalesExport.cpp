/*
 * Writes a sales listing as an xlsx workbook with libxlsxwriter in constant-memory mode, its rows
 * taken from the listing or from a feed. SalesExportJob reads the rows on a pool thread with its
 * own connection. It passes them in chunks through a ChunkQueue to a writer thread of its own,
 * whose feed drains the queue into exportSalesXlsx. Each progress step stores done and returns
 * false once cancelled, ending the write; the writer then stops the queue so the reader's next put
 * fails.
 */
#include "SalesExport.h"

#include "DbError.h"
#include "SalesCounter.h"
#include "XlsxBook.h"

#include <QMutex>
#include <QSqlError>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace reports {

namespace {

using namespace xlsx;

QString writeBook(const SalesListing &listing, const QByteArray &file,
                  const ExportProgress &progress, const SalesFeed &feed)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go out as they are written
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    if (!book)
        return QStringLiteral("No se pudo crear la planilla.");
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Ventas");
    const Formats f = makeFormats(book);
    const QList<SalesHeading> headings = salesHeadings(listing.request.selection);
    // Index of the last column: ten headings give 9, and every column loop runs up to it
    // inclusive.
    const lxw_col_t last = lxw_col_t(headings.size() - 1);

    // Rows 0 and 1 hold the shop name, the title, the printing date in the last column and the
    // subtitle; row 2 stays empty, row 3 has the headings and lines start at row 4.
    const FieldValue shop = listing.company.value(0, QStringLiteral("NOMBRE"));
    writeValue(sheet, 0, 0, shop, f);
    worksheet_write_string(sheet, 0, 2, "VENTAS", f.title);
    lxw_datetime printed = toLxw(listing.printed);
    worksheet_write_datetime(sheet, 0, last, &printed, f.date);
    worksheet_write_string(sheet, 1, 0, listing.subtitle.toUtf8().constData(), f.bold);
    for (lxw_col_t c = 0; c <= last; ++c) {
        worksheet_write_string(sheet, 3, c, headings[c].heading.toUtf8().constData(), f.heading);
        const bool wide = headings[c].column == ColDescripcion;
        worksheet_set_column(sheet, c, c, wide ? 40 : 14, nullptr);
    }

    // With a feed the listing holds no rows of its own, so the count comes from lineCount.
    const qint64 total = feed ? listing.lineCount : listing.lines.rows.size();
    lxw_row_t row = 4;
    qint64 done = 0;
    bool cancelled = false;
    auto write = [&](const SalesRows &rows) {
        for (const QList<FieldValue> &line : rows) {
            for (lxw_col_t c = 0; c <= last; ++c)
                writeValue(sheet, row, c, line[headings[c].column], f);
            ++row;
            // Progress is asked after the 1st, 2001st and 4001st rows with done 0, 2000 and 4000;
            // a false answer makes write return false, which stops the feed.
            if (progress && done % 2000 == 0 && !progress(done, total)) {
                cancelled = true;
                return false;
            }
            ++done;
        }
        return true;
    };
    try {
        if (feed)
            feed(write);
        else
            write(listing.lines.rows);
    } catch (const DbError &e) {
        // The book is closed so the library releases it, and the read failure is returned in place
        // of closeBook's text.
        workbook_close(book);
        return QStringLiteral("No se pudo leer el informe.\n%1").arg(e.fullText());
    }
    if (cancelled) {
        workbook_close(book);
        return QStringLiteral("Exportación cancelada.");
    }
    // In every list salesHeadings returns, SUBTOTAL is the seventh heading, so the label lands in
    // column 5 and the total in 6.
    lxw_col_t amountCol = 0;
    for (lxw_col_t c = 0; c <= last; ++c) {
        if (headings[c].column == ColSubtotal)
            amountCol = c;
    }
    worksheet_write_string(sheet, row, amountCol - 1, "TOTAL General", f.bold);
    worksheet_write_number(sheet, row, amountCol, listing.total.toDouble(), f.total);
    if (progress)
        progress(total, total);

    return closeBook(book);
}

} // namespace

QString exportSalesXlsx(const SalesListing &listing, const QString &path,
                        const ExportProgress &progress, const SalesFeed &feed)
{
    return writeWhole(
        path, [&](const QByteArray &file) { return writeBook(listing, file, progress, feed); });
}

namespace {

// Chunks of rows handed from the thread that reads them to the one that writes them, so the
// next read overlaps the writing of the last; at most two wait in memory.
class ChunkQueue
{
public:
    // False once the writer has stopped taking.
    bool put(const SalesRows &rows)
    {
        std::unique_lock lock(m_mutex);
        // The reader waits while two chunks are queued, unless the writer stopped, so a stopped
        // writer never leaves it blocked.
        m_changed.wait(lock, [&] { return m_chunks.size() < 2 || m_stopped; });
        if (m_stopped)
            return false;
        m_chunks.push_back(rows);
        m_changed.notify_all();
        return true;
    }
    // No more chunks: all read, or the read failed with failure.
    void end(std::exception_ptr failure = {})
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_failure = failure;
        m_changed.notify_all();
    }
    // The next chunk; nothing once all are taken. Throws what the read failed with.
    std::optional<SalesRows> take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_chunks.empty() || m_ended; });
        // Chunks already queued are handed out before a failure is rethrown, so the rows read
        // before it are still written.
        if (!m_chunks.empty()) {
            SalesRows rows = std::move(m_chunks.front());
            m_chunks.pop_front();
            m_changed.notify_all();
            return rows;
        }
        // The failure surfaces on the writer thread inside the feed, where writeBook catches it
        // when it is a DbError.
        if (m_failure)
            std::rethrow_exception(m_failure);
        return std::nullopt;
    }
    void stop()
    {
        const std::lock_guard lock(m_mutex);
        // From here on every put returns false at once, including one already waiting for room.
        m_stopped = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<SalesRows> m_chunks;
    bool m_ended = false;
    bool m_stopped = false;
    std::exception_ptr m_failure;
};

} // namespace

struct SalesExportJob::State : Work
{
    // Atomics, so the caller can poll progress without the mutex.
    std::atomic<qint64> done = 0;
    std::atomic<qint64> total = 0;
};

SalesExportJob::SalesExportJob(std::shared_ptr<State> state)
    : BackgroundWork(state)
    , m_state(std::move(state))
{
}

SalesExportJob::SalesExportJob(const QSqlDatabase &source, const SalesListing &listing,
                               const QString &path)
    : SalesExportJob(std::make_shared<State>())
{
    auto header = std::make_shared<SalesListing>(listing);
    header->lines.rows.clear();
    // total is set before the worker starts, so total() is right at once while done counts up from
    // zero.
    m_state->total = header->lineCount;
    runOnOwnConnection(
        source, QStringLiteral("tarvo-exporta"), [state = m_state, header, path](QSqlDatabase &db) {
            QString error;
            if (!db.open()) {
                error = DbError(QStringLiteral("No se pudo abrir la base de datos para exportar el "
                                               "informe."),
                                db.lastError())
                            .fullText();
            } else {
                // Read here, written on a thread of the job's own, which the reads must not wait
                // for (a second thread of the pool might never come).
                ChunkQueue chunks;
                // The writer captures the locals error and chunks by reference; the join below,
                // before they are destroyed, keeps that valid.
                std::thread writer([&] {
                    // Stores each reported count and returns false once cancelled, which ends the
                    // write.
                    const auto step = [&](qint64 done, qint64) {
                        state->done = done;
                        return !state->cancelled;
                    };
                    error = exportSalesXlsx(*header, path, step, [&](const auto &sink) {
                        // take gives nothing once the reader has ended cleanly, which ends the
                        // feed; a false from sink ends it early.
                        while (const auto rows = chunks.take()) {
                            if (!sink(*rows))
                                return;
                        }
                    });
                    // Stopping after the export, whatever its outcome, frees a reader blocked on a
                    // full queue.
                    chunks.stop();
                });
                try {
                    // The callback returns put's answer, false once the writer has stopped.
                    SalesReport(db).forEachChunk(
                        *header, [&](const SalesRows &rows) { return chunks.put(rows); });
                    chunks.end();
                } catch (...) {
                    // Any failure is handed to the writer, which rethrows it from take; without
                    // end the writer would wait forever.
                    chunks.end(std::current_exception());
                }
                // error is read only after the join, since the writer thread assigns it.
                writer.join();
            }
            const QMutexLocker lock(&state->mutex);
            // Unlike the counter, this keeps error even after a cancel.
            state->error = error;
            state->finished = true;
        });
}

qint64 SalesExportJob::done() const
{
    return m_state->done;
}

qint64 SalesExportJob::total() const
{
    return m_state->total;
}

QString suggestedExportName(const SalesListing &listing)
{
    const SalesRequest &r = listing.request;
    // Only a date selection without a period names a single day; every other case uses the
    // printing day.
    const QDate day = r.selection == SalesSelection::Date && !r.period ? r.date : listing.printed;
    return QStringLiteral("ventas-%1.xlsx").arg(day.toString(Qt::ISODate));
}

} // namespace reports
