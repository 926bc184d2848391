// The no-input capture device.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/bass.h"
#include "audio/inputsource.h"

namespace ondaudio {

namespace {

// Capture without hardware: read() sleeps until the steady clock says the frames would have been
// recorded, then fills them with silence or a sine.
class NullInput : public InputSource
{
public:
    int open(const std::string &, int rate, int chans) override
    {
        m_rate = rate;
        m_chans = chans;
        m_frames = 0;
        m_phase = 0;
        m_start = std::chrono::steady_clock::now();
        m_interrupted = false;
        const char *env = std::getenv("ONDAVIA_AUDIO_INPUT");
        m_frequency = 0;
        // "sine:440" gives 440 Hz; "sine" alone, or a number that atof() reads as zero or less,
        // keeps 1000 Hz.
        if (env && std::strncmp(env, "sine", 4) == 0) {
            m_frequency = 1000.0;
            if (env[4] == ':' && std::atof(env + 5) > 0)
                m_frequency = std::atof(env + 5);
        }
        return BASS_OK;
    }

    int read(float *out, int frames) override
    {
        // Delivered when the clock has reached the end of these frames.
        const auto due = m_start + std::chrono::microseconds((m_frames + frames) * 1000000LL / m_rate);
        // The due time counts from open(), not from the previous read, so late wake-ups do not add
        // up. At 44100 Hz, reads of 441 frames fall due at 10 ms, 20 ms and so on.
        while (std::chrono::steady_clock::now() < due) {
            if (m_interrupted)
                return 0;
            // Sleeping in slices of at most 5 ms lets a waiting read notice m_interrupted soon.
            std::this_thread::sleep_until(std::min(due, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)));
        }
        for (int f = 0; f < frames; ++f) {
            float v = 0.0f;
            if (m_frequency > 0) {
                v = float(0.5 * std::sin(m_phase));
                // The phase carries over between reads, so the sine has no jumps, and wrapping it
                // at 2 pi keeps its precision in long recordings.
                m_phase = std::fmod(m_phase + 2.0 * M_PI * m_frequency / m_rate, 2.0 * M_PI);
            }
            for (int c = 0; c < m_chans; ++c)
                out[f * m_chans + c] = v;
        }
        m_frames += frames;
        return frames;
    }

    void interrupt() override { m_interrupted = true; }
    void close() override { m_interrupted = true; }

private:
    int m_rate = 44100;
    int m_chans = 2;
    long long m_frames = 0;
    double m_phase = 0;
    double m_frequency = 0;
    std::chrono::steady_clock::time_point m_start;
    std::atomic<bool> m_interrupted{false};
};

} // namespace

std::unique_ptr<InputSource> makeNullInput()
{
    return std::make_unique<NullInput>();
}

} // namespace ondaudio
