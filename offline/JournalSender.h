#pragma once

#include "DatabaseSettings.h"

#include <QObject>
#include <QSqlDatabase>
#include <QThread>

#include <functional>

namespace journal {

// The register whose journal is sent, as its settings and the server know it. Its sales reach
// the server under this name, numbered in this series and with this point of sale on their rows
// for the tax authority, whatever the local copy says: a damaged copy cannot store a sale as
// another register's nor push another register's series on.
struct RegisterIdentity
{
    QString caja;
    int serie = 0;
    int puntoDeVenta = 0;
};

// Sends the local journal to the server, the oldest sale first, each as it was made: its lines,
// payments, change, row for the tax authority, customer, operator, date and time, number and
// token; the register's name, series and point of sale are caja's (a number outside its series is
// left to the server, which gives the next of the series). A sale leaves the journal only after the server's commit of it is confirmed (a few at a
// time); a send stopped between the two finds the sale on the server by its token and only takes
// it out of the journal. The stock moves on the server as each sale arrives. alEnviar is told how
// many are left after each few. Returns how many were sent; throws DbError when the server fails (what was
// sent stays sent, the rest waits for the next call).
int enviar(const QSqlDatabase &servidor, const QSqlDatabase &local, const RegisterIdentity &caja,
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

    JournalSender(DatabaseSettings servidor, DatabaseSettings local, journal::RegisterIdentity caja,
                  QObject *parent = nullptr);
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
    journal::RegisterIdentity m_caja;
    QThread m_thread;
};
