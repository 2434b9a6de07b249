/*
 * Runs the article import from the command line: loads the import settings, runs ArticleImport on
 * the file, then prints its summary and returns 0 when it stored, or writes the reason to err and
 * returns 1.
 */
#include "ImportCommand.h"

#include "ArticleImport.h"

int importarDesdeLinea(const QSqlDatabase &db, const QString &file, const QString &settingsFile,
                       QTextStream &out, QTextStream &err)
{
    ImportSettings settings;
    QString error;
    if (!settings.load(settingsFile, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    const ImportResult r = ArticleImport(db, settings).run(file);
    if (!r.stored) {
        err << r.error << Qt::endl;
        return 1;
    }
    out << r.summary() << Qt::endl;
    if (!r.logPath.isEmpty() && r.rejected > 0)
        out << QStringLiteral("Errores en %1").arg(r.logPath) << Qt::endl;
    return 0;
}
