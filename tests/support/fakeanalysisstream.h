#pragma once

// A stream whose analysis data comes from tables the test sets: the FFT
// magnitudes that ChannelGetData hands out for BASS_DATA_FFT2048 and the
// channel level word behind GetLevels (left in the low 16 bits, right in the
// high ones; 32768 is full scale). "Playing" and the stream handle are set
// by the test too. Header-only: include it from suites that link OndaviaCore.

#include "fakeappstream.h"

#include <audio/bass.h>

#include <QVector>

#include <algorithm>
#include <cstring>

class FakeAnalysisStream : public FakeAppStream
{
public:
    explicit FakeAnalysisStream(int number = 0) : FakeAppStream(number) {}

    // The magnitudes of the FFT bins (missing bins read 0).
    QVector<float> fft;
    quint16 leftLevel = 0;
    quint16 rightLevel = 0;
    bool playing = false;
    DWORD handle = 0;

    int fftReads = 0;
    DWORD lastRequest = 0;

    void setAllBins(float magnitude) { fft = QVector<float>(1024, magnitude); }

    DWORD ChannelGetData(void *buffer, DWORD length) override
    {
        lastRequest = length;
        if (length != BASS_DATA_FFT2048)
            return FakeAppStream::ChannelGetData(buffer, length);
        ++fftReads;
        float *out = static_cast<float *>(buffer);
        std::memset(out, 0, 1024 * sizeof(float));
        std::copy_n(fft.constData(), std::min(1024, int(fft.size())), out);
        return 1024 * sizeof(float);
    }
    DWORD ChannelGetLevel() override { return DWORD(leftLevel) | (DWORD(rightLevel) << 16); }
    bool IsPlaying() override { return playing; }
    DWORD GetStreamHandle() const override { return handle; }
    bool isOpen() const override { return handle != 0; }
};

// A registry whose streams are analysis doubles.
class FakeAnalysisStreamManager : public StreamManager
{
public:
    FakeAnalysisStream *fake(int index) const
    {
        return static_cast<FakeAnalysisStream *>(streams().at(index).data());
    }

protected:
    AppStream *newStream() override { return new FakeAnalysisStream(count() + 1); }
};
