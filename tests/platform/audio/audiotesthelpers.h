// Small helpers shared by the audio layer suites.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

#include "audio/bass.h"

namespace AudioTest {

// UTF-16 copy of a path for the BASS_UNICODE creators.
inline std::u16string wide(const QString &path)
{
    return std::u16string(reinterpret_cast<const char16_t *>(path.utf16()), size_t(path.size()));
}

// Waits (without an event loop) until pred holds or ms pass.
inline bool waitFor(const std::function<bool()> &pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// Counts calls of a sync.
struct SyncCounter
{
    std::atomic<int> calls{0};
    std::atomic<DWORD> lastData{0xFFFFFFFFu};
    static void proc(HSYNC, DWORD, DWORD data, void *user)
    {
        auto *self = static_cast<SyncCounter *>(user);
        self->lastData = data;
        self->calls.fetch_add(1);
    }
};

// Index of the largest magnitude of an FFT result.
inline int peakBin(const float *mags, int count)
{
    int best = 1;
    for (int i = 1; i < count; ++i)
        if (mags[i] > mags[best])
            best = i;
    return best;
}

inline double binFrequency(int bin, int fftSize, int rate)
{
    return double(bin) * rate / fftSize;
}

inline int leftLevel(DWORD level)
{
    return int(level & 0xffff);
}

inline int rightLevel(DWORD level)
{
    return int(level >> 16);
}

} // namespace AudioTest
