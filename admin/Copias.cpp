/*
 * Runs backups and restores of the database in use, one job at a time on a worker thread. copiar()
 * and restaurar() first count the user tables, so progress can report tables done out of that
 * total, and compute names and paths on the calling thread; run() then starts the worker. Each job
 * returns a closure that is called on this object's thread after the worker ends, to emit the end
 * signal. m_worker being set is what ocupado() reports, and the destructor waits for it.
 */
#include "Copias.h"

#include "Backup.h"
#include "DatabaseSettings.h"
#include "DbError.h"
#include "IniFile.h"
#include "Sql.h"
#include "Tdm.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace {

int tableCount(const QSqlDatabase &db)
{
    // Counts user tables only: system relations and views are left out.
    return sql::inTransaction(db, [&] {
        return sql::firstValue(
                   db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                                      "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"))
            .toInt();
    });
}

// Gives each check connection a new name; atomic because it is read on worker threads.
std::atomic<int> g_checks{0};

// Opens a restored database on a connection of its own and counts its documents.
int documentsIn(const DatabaseSettings &settings)
{
    Tdm check(QStringLiteral("tarvo-restaurada-%1").arg(g_checks++));
    check.open(settings);
    return sql::inTransaction(check.DB, [&] {
        return sql::firstValue(check.DB, QStringLiteral("SELECT COUNT(*) FROM DOCUMENTOS")).toInt();
    });
}

} // namespace

Copias::Copias(Tdm &dm, QObject *parent)
    : QObject(parent)
    , m_dm(dm)
{
}

Copias::~Copias()
{
    // A running job captures this, so the object must outlive it.
    if (m_worker)
        m_worker->wait();
}

DatabaseSettings Copias::settingsOf(const QSqlDatabase &db)
{
    DatabaseSettings s;
    s.database = db.databaseName();
    s.user = db.userName();
    s.password = db.password();
    return s;
}

template <class Job>
void Copias::run(Job job)
{
    // The job returns what to tell the windows; that is told on their thread once the worker
    // has ended, so a listener may start the next job at once.
    auto report = std::make_shared<std::function<void()>>();
    // report is shared so the worker can set it and the finished handler can call it; finished
    // comes after the job has returned.
    m_worker = QThread::create([job = std::move(job), report]() mutable { *report = job(); });
    connect(m_worker, &QThread::finished, this, [this, report] {
        // m_worker is cleared before the report runs, so ocupado() is already false for its
        // listeners.
        m_worker->deleteLater();
        m_worker = nullptr;
        (*report)();
    });
    m_worker->start();
}

int Copias::tablesToDo(QString *error) const
{
    try {
        // A database error becomes -1 with its text, so callers need no try.
        return tableCount(m_dm.DB);
    } catch (const DbError &e) {
        *error = e.fullText();
        return -1;
    }
}

backup::Progress Copias::progressOf(int total)
{
    // Runs on the worker: counts the tables done and tells the windows' thread.
    return [this, total, done = 0](const QString &line) mutable {
        done += backup::finishesTable(line) ? 1 : 0;
        // The lambda runs on the worker, so the signal is sent to this object's thread with copies
        // of the values.
        QMetaObject::invokeMethod(this,
                                  [this, done, total, line] { emit progreso(done, total, line); });
    };
}

void Copias::copiar()
{
    if (ocupado())
        return;
    QString failed;
    const int total = tablesToDo(&failed);
    // A job is not started when the tables could not be counted; the end signal carries the
    // reason.
    if (total < 0)
        return emit copiaTerminada({}, failed);
    const DatabaseSettings settings = settingsOf(m_dm.DB);
    const QString folder = backup::folder();
    const QString target = QDir(folder).filePath(backup::fileName(
        backup::pathOf(settings), QDateTime::currentDateTime(), QStringLiteral(".fbk")));
    run([this, settings, target, folder, progress = progressOf(total)] {
        QString error;
        try {
            backup::write(settings, target, progress);
            // Old copies are pruned only after write() returned without throwing.
            backup::prune(folder, kGuardar);
        } catch (const DbError &e) {
            error = e.fullText();
        }
        return std::function<void()>([this, target, error] { emit copiaTerminada(target, error); });
    });
}

void Copias::restaurar(const QString &copia)
{
    if (ocupado())
        return;
    QString failed;
    const int total = tablesToDo(&failed);
    if (total < 0)
        return emit restauracionTerminada({}, 0, failed);
    const DatabaseSettings settings = settingsOf(m_dm.DB);
    // Beside the database in use, under a new name: the one in use is never overwritten.
    // Two restores within one second would get one name, and the engine refuses an existing
    // file: the second gets "-2" after the time.
    const QDir folder = QFileInfo(backup::pathOf(settings)).dir();
    const QString name = backup::fileName(QStringLiteral("DATOS-restaurada"),
                                          QDateTime::currentDateTime(), QString());
    QString path = folder.filePath(name + QStringLiteral(".GDB"));
    // If DATOS-restaurada-… .GDB exists, "-2" is tried, then "-3", until a free name is found.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1-%2.GDB").arg(name).arg(n));
    DatabaseSettings restored = settings;
    restored.database = backup::onSameEngine(settings, path);
    run([this, settings, restored, copia, path, progress = progressOf(total)] {
        int documentos = 0;
        QString error;
        try {
            backup::restore(settings, copia, path, progress);
            // Counting the documents opens the new file, so a restore that cannot be opened ends
            // with an error; documentos stays 0 on any error.
            documentos = documentsIn(restored);
        } catch (const DbError &e) {
            error = e.fullText();
        }
        return std::function<void()>([this, restored, documentos, error] {
            emit restauracionTerminada(restored.database, documentos, error);
        });
    });
}

void Copias::usar(const QString &database, IniFile &ini)
{
    DatabaseSettings settings = settingsOf(m_dm.DB);
    settings.database = database;
    // The settings file is written only after the switch returned; if saving it fails, the new
    // database stays in use and the message says so.
    m_dm.switchTo(settings);
    QString error;
    if (!ini.setValue(DatabaseSettings::kDatabase.section, DatabaseSettings::kDatabase.key,
                      database)
        || !ini.save(&error))
        throw DbError(
            QStringLiteral(
                "Se usa la base de datos %1, pero no se pudo anotar en %2 (%3): al volver "
                "a abrir el programa se abrirá la anterior.")
                .arg(database, ini.path(), error));
}
