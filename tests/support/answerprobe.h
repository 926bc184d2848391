#pragma once
// AnswerProbe: whether the GUI thread keeps answering while something runs.
// From a thread of its own it posts an event to the GUI thread every 10 ms
// and keeps the longest wait for an answer (an answer still outstanding
// counts as it waits); the resident memory of the process is sampled with
// each answer, and the kernel's peak is read too, so a peak between two
// answers is not missed.
//
//   TestSupport::AnswerProbe probe(&window);      // the peak starts over here
//   ... the hostile case ...
//   probe.stop();
//   QVERIFY(probe.longestWaitMs() < 100);
//   QVERIFY(probe.mostMemory() - probe.memoryAtStart() < 200 * 1024 * 1024);

#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>

namespace TestSupport {

// A "Vm...:" line of /proc/self/status, in bytes.
inline qint64 procStatusBytes(const char *key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name(key);
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// The resident memory of this process, in bytes.
inline qint64 residentBytes()
{
    return procStatusBytes("VmRSS:");
}

// The highest resident memory since the last resetPeakResident().
inline qint64 peakResidentBytes()
{
    return procStatusBytes("VmHWM:");
}

inline void resetPeakResident()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

class AnswerProbe
{
public:
    explicit AnswerProbe(QObject *gui)
    {
        // The answers run on the GUI object's thread, against an object of
        // the probe's own: one still queued when the probe goes is dropped
        // with it.
        m_answerer.moveToThread(gui->thread());
        resetPeakResident();
        m_atStart = residentBytes();
        m_clock.start();
        m_thread = std::thread([this] { run(); });
    }
    ~AnswerProbe() { stop(); }
    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
        m_memory = qMax(m_memory.load(), peakResidentBytes());
    }
    qint64 longestWaitMs() const { return m_longest; }
    qint64 mostMemory() const { return qMax(m_memory.load(), peakResidentBytes()); }
    qint64 memoryAtStart() const { return m_atStart; }
    int answers() const { return m_answers; }

private:
    void run()
    {
        while (m_running) {
            if (!m_pending.exchange(true)) {
                const qint64 asked = m_clock.elapsed();
                m_asked = asked;
                QMetaObject::invokeMethod(
                    &m_answerer,
                    [this, asked] {
                        m_longest = qMax<qint64>(m_longest, m_clock.elapsed() - asked);
                        m_memory = qMax(m_memory.load(), residentBytes());
                        ++m_answers;
                        m_pending = false;
                    },
                    Qt::QueuedConnection);
            } else {
                m_longest = qMax<qint64>(m_longest, m_clock.elapsed() - m_asked);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // A class of its own: its event() reaches QObject::event through the
    // suites' code, where a ThreadSanitizer build sees the queued answer's
    // hand-over (a plain QObject's goes inside the Qt library).
    class Answerer : public QObject
    {
    protected:
        bool event(QEvent *event) override { return QObject::event(event); }
    };
    Answerer m_answerer;
    QElapsedTimer m_clock;
    std::thread m_thread;
    qint64 m_atStart = 0;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_pending{false};
    std::atomic<qint64> m_asked{0};
    std::atomic<qint64> m_longest{0};
    std::atomic<qint64> m_memory{0};
    std::atomic<int> m_answers{0};
};

} // namespace TestSupport
