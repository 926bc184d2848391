/*
 * Runs one connection of a BassQt stream on its own thread and reports its end with
 * signal_Finished.
 */
#include "threads.h"
#include "logcategories.h"

#include "bassqt.h"

#include <QDebug>

namespace BASS {

QtBassConnectThread::QtBassConnectThread(BassQt *stream, QObject *parent)
    : QThread(parent), m_stream(stream)
{
    qCDebug(lcEngine, "QtBassConnectThread()");
    connect(this, &QThread::finished, this, &QtBassConnectThread::slot_Finished);
}

QtBassConnectThread::~QtBassConnectThread()
{
    qCDebug(lcEngine, "~QtBassConnectThread()");
}

void QtBassConnectThread::cancel()
{
    if (!isRunning())
        return;
    m_stopRequested.store(true);
    m_stream->CancelConnect();
}

void QtBassConnectThread::slot_Finished()
{
    Q_EMIT signal_Finished(m_stream);
}

void QtBassConnectThread::run()
{
    Q_ASSERT_X(m_stream, "QtBassConnectThread::run", "stream");
    if (!m_stream)
        return;
    // Clears what an earlier cancel left behind, so the object can be started again.
    m_stopRequested.store(false);
    m_stream->ClearConnectCancel();
    const QStringList urls = m_stream->playlistURLs();
    if (urls.isEmpty())
        m_stream->ConnectURL(m_stream->GetStation().currentStream().url(), 0);
    else
        m_stream->ConnectURLs(urls, m_backwards.load());
    // The direction holds for one run; setBackwards is needed again before the next start.
    m_backwards.store(false);
}

} // namespace BASS
