#pragma once

#include "Backup.h"

#include <QObject>
#include <QSqlDatabase>

class IniFile;
class Tdm;

// Backups of the database in use and their restore, each run on a worker thread through the
// engine's backup service, so the counter stays usable meanwhile. A backup goes into the
// "Copias" folder of the data folder with the date and time in its name; only the newest
// kGuardar are kept. A restore never touches the database in use: it makes a new file beside it,
// opens it and counts its documents, and only usar() then puts it in place of the old one.
class Copias : public QObject
{
    Q_OBJECT

public:
    static constexpr int kGuardar = 30;

    explicit Copias(Tdm &dm, QObject *parent = nullptr);
    ~Copias() override;

    bool ocupado() const { return m_worker != nullptr; }
    // Starts a backup; copiaTerminada when it ends. Does nothing while another job runs.
    void copiar();
    // Starts the restore of a backup file; restauracionTerminada when it ends.
    void restaurar(const QString &copia);
    // Makes the restored database the one in use: the data module opens it and the settings file
    // names it for the next start. Throws DbError, leaving the old one in use, when it fails.
    void usar(const QString &database, IniFile &ini);

    // The settings of the connection in use (its database, user and password).
    static DatabaseSettings settingsOf(const QSqlDatabase &db);

signals:
    // tablas of total tables done; linea is the service's last report line.
    void progreso(int tablas, int total, const QString &linea);
    // error is empty when the copy was written to path.
    void copiaTerminada(const QString &path, const QString &error);
    // error is empty when database was restored and holds documentos documents.
    void restauracionTerminada(const QString &database, int documentos, const QString &error);

private:
    template <class Job>
    void run(Job job);
    // The tables of the database in use, or -1 with the reason when it does not answer.
    int tablesToDo(QString *error) const;
    backup::Progress progressOf(int total);

    Tdm &m_dm;
    QThread *m_worker = nullptr;
};
