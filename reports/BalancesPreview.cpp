/*
 * Shows the customers' balances in a modal preview that has a command to export them to a
 * spreadsheet.
 */
#include "BalancesPreview.h"

#include "AccountReports.h"
#include "DbError.h"
#include "Messages.h"
#include "ReportPreview.h"
#include "Templates.h"

#include <QMessageBox>

namespace reports {

void showBalances(const QSqlDatabase &db, QWidget *parent)
{
    QString error;
    // The template is looked up before the database is read, so a missing layout costs no query.
    const auto layout = builtInTemplate(kBalancesTemplate, &error);
    if (!layout) {
        QMessageBox::warning(parent, appTitle(), error);
        return;
    }
    ReportData data;
    try {
        data = loadBalances(db);
    } catch (const DbError &e) {
        QMessageBox::critical(
            parent, appTitle(),
            QStringLiteral("No se pudieron leer los saldos.\n%1").arg(e.fullText()));
        return;
    }
    ReportPreview preview(prepareReport(*layout, data), parent);
    preview.setObjectName(QStringLiteral("PreviewSaldos"));
    // The command captures data and preview by reference, which holds because exec blocks until
    // the preview closes. An empty path from askXlsxPath means nothing is written.
    preview.addCommand(QStringLiteral("Exportar a Excel"), QStyle::SP_DriveHDIcon, [&] {
        const QString path = askXlsxPath(suggestedBalancesName(data), &preview);
        if (!path.isEmpty())
            tellExported(exportBalancesXlsx(data, path), path, &preview);
    });
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

} // namespace reports
