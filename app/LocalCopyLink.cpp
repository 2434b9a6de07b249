/*
 * Owns the background refresh of the local copy. start creates one LocalRefresh, and only for a
 * database that is not embedded; it relays that object's refreshed and progress signals after
 * storing their figures. stop, which the destructor also runs, destroys it.
 */
#include "LocalCopyLink.h"

#include "LocalCopy.h"
#include "LocalRefresh.h"

LocalCopyLink::LocalCopyLink(QObject *parent)
    : QObject(parent)
{
}

LocalCopyLink::~LocalCopyLink()
{
    stop();
}

QString LocalCopyLink::file()
{
    return LocalCopy::file();
}

void LocalCopyLink::start(const DatabaseSettings &settings)
{
    if (settings.isEmbedded() || m_refresh)
        return;
    m_refresh = std::make_unique<LocalRefresh>(settings);
    connect(m_refresh.get(), &LocalRefresh::refreshed, this, [this](qint64 rows, qint64 last) {
        m_lastChange = last;
        emit refreshed(rows, last);
    });
    connect(m_refresh.get(), &LocalRefresh::progress, this, [this](qint64 rows) {
        m_rowsCopied = rows;
        emit progress(rows);
    });
}

void LocalCopyLink::stop()
{
    m_refresh.reset();
}
