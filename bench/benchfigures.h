#pragma once

// The figures the benchmarks print: CPU time of the measuring thread (other
// work on the machine does not count) or of the process and the children it
// waited for, the median of repeated timings, and the resident memory of the
// process with its peak. A benchmark includes it
// as "../benchfigures.h".

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace BenchFigures {

// CPU time of the calling thread, in nanoseconds.
inline qint64 threadCpuNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// User and system time of a resource record, in seconds.
inline double cpuSeconds(const rusage &u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU time of this process so far, in seconds.
inline double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return cpuSeconds(u);
}

class CpuTimer
{
public:
    void start() { m_start = threadCpuNanos(); }
    qint64 nsecsElapsed() const { return threadCpuNanos() - m_start; }

private:
    qint64 m_start = 0;
};

// The middle value of the timings (0 for none).
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A size line of /proc/self/status ("VmRSS:", "VmHWM:") in bytes, or -1.
inline qint64 statusBytes(const char *key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name(key);
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// The resident set now, in kilobytes (0 when it cannot be read).
inline long residentKb()
{
    const qint64 bytes = statusBytes("VmRSS:");
    return bytes < 0 ? 0 : long(bytes / 1024);
}

// The peak of the resident set since the last reset, in bytes; the reset
// starts a new peak from the memory in use.
inline qint64 peakResidentBytes()
{
    return statusBytes("VmHWM:");
}

inline void resetPeakResident()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

} // namespace BenchFigures
