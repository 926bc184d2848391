#pragma once

#include <QThread>

#include <atomic>

namespace BASS {

class BassQt;

// Runs a stream's connection on a thread of its own, so the interface keeps
// working: the station's current stream URL, or the stream's playlist URLs
// in turn. signal_Finished is emitted on the thread that owns this object
// (the GUI thread) once run has returned.
class QtBassConnectThread : public QThread
{
    Q_OBJECT

public:
    QtBassConnectThread(BassQt *stream, QObject *parent = nullptr);
    ~QtBassConnectThread() override;

    void setBackwards(bool backwards) { m_backwards = backwards; }
    bool isStopRequested() const { return m_stopRequested.load(); }
    // Asks a running connection to end at its next cancel test.
    void cancel();

Q_SIGNALS:
    void signal_Finished(BassQt *stream);

public Q_SLOTS:
    void slot_Finished();

protected:
    void run() override;

private:
    BassQt *m_stream;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_backwards{false};
};

} // namespace BASS
