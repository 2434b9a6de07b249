#pragma once

#include "DatabaseSettings.h"

#include <QObject>
#include <QSqlDatabase>
#include <QThread>

#include <functional>

namespace journal {

// Sends the local journal to the server, the oldest sale first, each as it was made: its lines,
// payments, change, row for the tax authority, customer, operator, date and time, number and
// token. A sale leaves the journal only after the server's commit of it is confirmed (a few at a
// time); a send stopped between the two finds the sale on the server by its token and only takes
// it out of the journal. The stock moves on the server as each sale arrives. alEnviar is told how
// many are left after each few. Returns how many were sent; throws DbError when the server fails (what was
// sent stays sent, the rest waits for the next call).
int enviar(const QSqlDatabase &servidor, const QSqlDatabase &local,
           const std::function<void(int quedan)> &alEnviar = {});

} // namespace journal

// Sends the journal in the background, on a thread with attachments of its own to the server and
// to the local copy, trying every kIntervalo while the server is away. Tells the windows' thread
// how many sales are left after each one sent (enviada) and when the journal is empty (vacio).
class JournalSender : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalo = 2000; // milliseconds

    JournalSender(DatabaseSettings servidor, DatabaseSettings local, QObject *parent = nullptr);
    // Waits for a sale being sent to finish.
    ~JournalSender() override;

    void start();
    void stop();
    bool isRunning() const { return m_thread.isRunning(); }

signals:
    void enviada(int quedan);
    void vacio();

private:
    DatabaseSettings m_servidor;
    DatabaseSettings m_local;
    QThread m_thread;
};
