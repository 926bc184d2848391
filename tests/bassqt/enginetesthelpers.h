// The engine stream the connection suites drive, and a recorder of its
// events as they reach the GUI thread.
#pragma once

#include "bassqt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace EngineTest {

// A stream with a plain "artist - title" metadata split.
class TestStream : public BASS::BassQt
{
public:
    // The lock pairs with the one in logs(), so lines may be added from one thread while another
    // reads them.
    void AddLog(const QString &text) override
    {
        QMutexLocker lock(&m_logMutex);
        m_logs.append(text);
    }
    QStringList logs() const
    {
        QMutexLocker lock(&m_logMutex);
        return m_logs;
    }
    // Counts over the copy that logs() returns, so the mutex is not held during the scan; an empty
    // prefix counts every line.
    int logCount(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : logs())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // Returns true only when the song was replaced; a title without the separator, or one naming
    // the current song, leaves it untouched.
    bool ProcessMetaData(const BASS::CMetaData &metaData) override
    {
        const QString title = metaData.title();
        const int dash = title.indexOf(QLatin1String(" - "));
        if (title.trimmed().isEmpty() || dash < 0)
            return false;
        // The split is at the first separator, whose three characters are skipped: "A - B - C"
        // gives artist "A" and song "B - C".
        const QString artist = title.left(dash).trimmed(), song = title.mid(dash + 3).trimmed();
        BASS::Song &current = EngineSongLocked();
        if (current.artist() == artist && current.title() == song)
            return false;
        current.clear();
        current.setArtist(artist);
        current.setTitle(song);
        return true;
    }

private:
    mutable QMutex m_logMutex;
    QStringList m_logs;
};

struct Event
{
    uint code;
    uint parameter;
    // Also false when the signal carried a stream other than the watched one.
    bool onGuiThread;
};

class EventLog : public QObject
{
public:
    explicit EventLog(BASS::BassQt *stream)
    {
        // With this as the context object, a signal emitted on another thread is queued to the
        // log's own thread, so events needs no lock but fills only while that thread processes
        // events.
        connect(stream, &BASS::BassQt::sig_bassEvent, this, [this, stream](BASS::BassQt *s, uint code, uint p) {
            events.append({code, p, QThread::currentThread() == QCoreApplication::instance()->thread() && s == stream});
        });
    }
    QList<Event> events;

    int count(uint code) const
    {
        int n = 0;
        for (const Event &e : events)
            n += e.code == code ? 1 : 0;
        return n;
    }
    // Passing the previous hit plus one as from checks the order of events; -1 means no match.
    int indexOf(uint code, uint parameter, int from = 0) const
    {
        for (int i = from; i < events.size(); ++i) {
            if (events.at(i).code == code && events.at(i).parameter == parameter)
                return i;
        }
        return -1;
    }
    QList<uint> parameters(uint code) const
    {
        QList<uint> out;
        for (const Event &e : events) {
            if (e.code == code)
                out.append(e.parameter);
        }
        return out;
    }
    // An empty log passes too, so check separately that events arrived.
    bool allOnGuiThread() const
    {
        for (const Event &e : events) {
            if (!e.onGuiThread)
                return false;
        }
        return true;
    }
};

// Processes events until the condition holds or the time is over.
template <typename F>
bool waitFor(F condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Delivers the queued signals that conditions often depend on; without it they would never
        // arrive during the wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace EngineTest
