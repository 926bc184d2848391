#pragma once

#include "stream.h"

#include <QString>

// One open stream of the main program: the engine's stream object with what
// the main window keeps about it (display state, status text, connection
// serial, schedule limits).
//
// The connection serial grows every time the stream object is reset or starts
// a new connection, so that work noticed for one connection (a posted event)
// can tell that the object has moved on to another one.
//
// The play state shown for the stream is the engine stream's
// (GetPlayState/SetPlayState).
class AppStream : public BASS::Stream
{
    Q_OBJECT

public:
    AppStream();
    ~AppStream() override;

    quint64 connectionSerial() const { return m_serial; }
    // A new connection begins on this object.
    void beginConnection() { ++m_serial; }

    void Reset() override;

    // Open: the engine holds a stream handle. Busy: a connection or download
    // is under way.
    virtual bool isOpen() const { return GetStreamHandle() != 0; }
    virtual bool isBusy() const { return m_connecting || IsBusy(); }
    virtual bool isRecording() const { return false; }
    virtual bool isLastFM() const { return m_lastFM; }
    virtual bool isTrackList() const { return m_trackList; }
    virtual bool isFileStream() const { return IsLocalFile(); }

    void setConnecting(bool on) { m_connecting = on; }
    void setLastFM(bool on) { m_lastFM = on; }
    void setTrackList(bool on) { m_trackList = on; }

    QString stationID() const { return GetStation().stationID(); }
    QString currentUrl() const { return GetStation().currentStream().url(); }

    // Ends a connection attempt, waiting up to the given time for it.
    virtual void stopConnecting(int waitMs);
    // Stops playing and recording; with fade the sound slides out first.
    virtual void stop(bool fade);
    // The once-a-second update of the display timer.
    virtual void tick() {}

    // The status text of the stream; the main window shows it on its status
    // line at once (GUI thread only).
    QString statusText() const { return m_statusText; }
    void setStatusText(const QString &text);

    int recordingSplitMode() const { return GetSplitMode(); }
    void setRecordingSplitMode(int mode) { SetSplitMode(mode); }
    int splitSeconds() const { return m_splitSeconds; }
    void setSplitSeconds(int seconds) { m_splitSeconds = seconds; }
    // A playing-time limit in minutes; with stop set the stream stops there.
    void setScheduledStop(int minutes, bool stop)
    {
        m_scheduledMinutes = minutes;
        m_stopAtLimit = stop;
    }
    int scheduledMinutes() const { return m_scheduledMinutes; }
    bool stopsAtLimit() const { return m_stopAtLimit; }
    // Set once the main window has connected the stream's signals.
    bool isAttached() const { return m_attached; }
    void setAttached() { m_attached = true; }
    int endAction() const { return m_endAction; }
    void setEndAction(int action) { m_endAction = action; }

private:
    quint64 m_serial = 1;
    QString m_statusText;
    bool m_connecting = false;
    bool m_lastFM = false;
    bool m_trackList = false;
    int m_splitSeconds = 0;
    int m_scheduledMinutes = 0;
    bool m_stopAtLimit = false;
    int m_endAction = 0;
    bool m_attached = false;
};
