// Generated test signals as WAV files, and level measurements of float
// sample blocks, for the effect and encoder suites.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "audio/bass.h"
#include "audiofixtures.h"
#include "audiotesthelpers.h"

namespace SignalTest {

// One stretch of a test signal: a sine of this frequency and peak amplitude.
struct Tone
{
    double seconds;
    double frequency;
    double amplitude;
};

// Interleaved float samples of the tones one after the other, the same in
// every channel.
inline std::vector<float> tones(const std::vector<Tone> &parts, int rate = 44100, int chans = 2)
{
    std::vector<float> out;
    double phase = 0;
    for (const Tone &t : parts) {
        const long frames = std::lround(t.seconds * rate);
        for (long f = 0; f < frames; ++f) {
            const float v = float(t.amplitude * std::sin(phase));
            phase += 2.0 * M_PI * t.frequency / rate;
            for (int c = 0; c < chans; ++c)
                out.push_back(v);
        }
    }
    return out;
}

// A 32-bit float WAV file of the samples.
inline QByteArray floatWav(const std::vector<float> &samples, int rate, int chans)
{
    QByteArray b;
    auto u32 = [&b](quint32 v) {
        v = qToLittleEndian(v);
        b.append(reinterpret_cast<const char *>(&v), 4);
    };
    auto u16 = [&b](quint16 v) {
        v = qToLittleEndian(v);
        b.append(reinterpret_cast<const char *>(&v), 2);
    };
    const quint32 data = quint32(samples.size() * 4);
    b.append("RIFF");
    u32(36 + data);
    b.append("WAVEfmt ");
    u32(16);
    u16(3);
    u16(quint16(chans));
    u32(quint32(rate));
    u32(quint32(rate * chans * 4));
    u16(quint16(chans * 4));
    u16(32);
    b.append("data");
    u32(data);
    b.append(reinterpret_cast<const char *>(samples.data()), int(data));
    return b;
}

inline QString writeSignal(const QString &name, const std::vector<Tone> &parts, int rate = 44100, int chans = 2)
{
    return AudioFixtures::writeFile(name, floatWav(tones(parts, rate, chans), rate, chans));
}

// Opens a file as a float decoding channel.
inline HSTREAM openDecoding(const QString &path, DWORD extra = 0)
{
    std::u16string name = AudioTest::wide(path);
    return BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0,
                                 BASS_UNICODE | BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | extra);
}

// Pulls the whole decoded signal (interleaved float).
inline std::vector<float> pullAll(HSTREAM h, size_t limitFrames = 44100 * 600)
{
    std::vector<float> out;
    std::vector<float> block(4096);
    while (out.size() < limitFrames * 2) {
        DWORD got = BASS_ChannelGetData(h, block.data(), DWORD(block.size() * sizeof(float)) | BASS_DATA_FLOAT);
        if (got == 0xFFFFFFFFu || got == 0)
            break;
        out.insert(out.end(), block.begin(), block.begin() + got / sizeof(float));
    }
    return out;
}

// RMS of one channel over [from, to) seconds.
inline double rms(const std::vector<float> &s, int chans, int rate, double from, double to, int chan = 0)
{
    size_t a = size_t(from * rate), b = std::min(s.size() / size_t(chans), size_t(to * rate));
    double sum = 0;
    for (size_t f = a; f < b; ++f)
        sum += double(s[f * size_t(chans) + size_t(chan)]) * s[f * size_t(chans) + size_t(chan)];
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

inline double peak(const std::vector<float> &s, int chans, int rate, double from, double to, int chan = 0)
{
    size_t a = size_t(from * rate), b = std::min(s.size() / size_t(chans), size_t(to * rate));
    double p = 0;
    for (size_t f = a; f < b; ++f)
        p = std::max(p, double(std::fabs(s[f * size_t(chans) + size_t(chan)])));
    return p;
}

inline double dB(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// Power of one frequency in one channel (Goertzel), over [from, to) seconds.
inline double toneLevel(const std::vector<float> &s, int chans, int rate, double freq, double from, double to)
{
    size_t a = size_t(from * rate), b = std::min(s.size() / size_t(chans), size_t(to * rate));
    const double k = 2.0 * std::cos(2.0 * M_PI * freq / rate);
    double s1 = 0, s2 = 0;
    for (size_t f = a; f < b; ++f) {
        const double v = s[f * size_t(chans)] + k * s1 - s2;
        s2 = s1;
        s1 = v;
    }
    const double n = double(b - a);
    return n > 0 ? 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / n : 0.0;
}

// Collects the float blocks a DSP sees (after the effects of higher priority).
struct DspCapture
{
    std::mutex lock;
    std::vector<float> samples;
    static void dsp(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<DspCapture *>(user);
        const auto *s = static_cast<const float *>(buffer);
        std::lock_guard<std::mutex> l(self->lock);
        self->samples.insert(self->samples.end(), s, s + length / sizeof(float));
    }
    size_t size()
    {
        std::lock_guard<std::mutex> l(lock);
        return samples.size();
    }
    std::vector<float> take()
    {
        std::lock_guard<std::mutex> l(lock);
        return samples;
    }
};

} // namespace SignalTest
