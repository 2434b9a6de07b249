/*
 * Turns SIGTERM, SIGINT and SIGHUP into an orderly quit: the signals are kept blocked, a signalfd
 * makes their arrival readable, and a QSocketNotifier hands that to the event loop, where a flag
 * is set, visible dialogs are rejected and the application quits.
 */
#include "QuitOnSignal.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Written only by the notifier's slot on the event loop; read by terminationRequested().
bool g_requested = false;

sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void blockTerminationSignals()
{
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void quitOnTerminationSignals()
{
    const sigset_t set = terminationSignals();
    const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0)
        return;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [fd] {
        signalfd_siginfo info;
        // Reads every queued signal record, so the non-blocking descriptor stops being readable
        // and the notifier does not fire again for signals already handled.
        while (::read(fd, &info, sizeof info) == ssize_t(sizeof info)) {}
        g_requested = true;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
                dialog->reject();
        }
        QApplication::quit();
    });
}

bool terminationRequested()
{
    return g_requested;
}
