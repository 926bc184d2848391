// The most recent frames a channel played, for levels and FFT. Written by
// one thread (the mixer or the decoding caller), read by any; the samples
// are relaxed atomics, so a reader may see a mix of two periods but never
// blocks the writer.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace ondaudio {

class LevelHistory
{
public:
    static constexpr size_t kFrames = 16384;

    explicit LevelHistory(int chans);
    void push(const float *samples, size_t frames, float gain);
    // Copies the newest frames (oldest first); missing ones are zero.
    void latest(float *out, size_t frames) const;
    // Peak of the newest frames, per channel (at most 2 reported).
    void peak(size_t frames, float *left, float *right) const;
    void clear();
    int chans() const { return m_chans; }

private:
    const int m_chans;
    std::unique_ptr<std::atomic<float>[]> m_data;
    std::atomic<size_t> m_written{0};
};

} // namespace ondaudio
