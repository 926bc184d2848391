#include "appstream.h"

#include "core/eventstream.h"
#include "core/mainwindowpointer.h"

#include <QCoreApplication>

AppStream::AppStream() = default;

AppStream::~AppStream() = default;

void AppStream::Reset()
{
    ++m_serial;
    m_connecting = false;
    m_lastFM = false;
    m_trackList = false;
    m_splitSeconds = 0;
    m_scheduledMinutes = 0;
    m_stopAtLimit = false;
    m_endAction = 0;
    BASS::Stream::Reset();
}

void AppStream::stopConnecting(int waitMs)
{
    Q_UNUSED(waitMs);
    CancelConnect();
    m_connecting = false;
}

void AppStream::stop(bool fade)
{
    Q_UNUSED(fade);
    stopConnecting(2000);
    AbortDownloads();
    FreeStream();
    SetPlayState(PlayStateStopped);
}

void AppStream::setStatusText(const QString &text)
{
    m_statusText = text;
    if (QObject *window = mainWindowObject()) {
        // Sent at once; no nested event processing inside the stream's own
        // call, which could run handlers that reset this very stream.
        EventStatusMess event(this, text);
        QCoreApplication::sendEvent(window, &event);
    }
}
