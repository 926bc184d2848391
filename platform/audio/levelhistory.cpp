/*
 * Keeps the newest kFrames frames in a ring, with interleaved channels. m_written is a running
 * total of frames, not a ring position; its remainder by kFrames gives the slot. push() stores the
 * samples first and then publishes the total with release order, and latest() and peak() load it
 * with acquire order, so they see at least the samples that the total covers.
 */
#include "audio/levelhistory.h"

#include <algorithm>
#include <cmath>

namespace ondaudio {

LevelHistory::LevelHistory(int chans)
    : m_chans(chans)
    , m_data(new std::atomic<float>[kFrames * size_t(chans)])
{
    clear();
}

void LevelHistory::clear()
{
    for (size_t i = 0; i < kFrames * size_t(m_chans); ++i)
        m_data[i].store(0.0f, std::memory_order_relaxed);
    m_written.store(0, std::memory_order_release);
}

void LevelHistory::push(const float *samples, size_t frames, float gain)
{
    // Relaxed order is enough here because the thread that pushes is the one that advances the
    // total.
    const size_t at = m_written.load(std::memory_order_relaxed);
    const size_t chans = size_t(m_chans);
    // Only the newest kFrames can be read back; they go in at most two runs.
    const size_t skip = frames > kFrames ? frames - kFrames : 0;
    // Of 20000 frames the first 3616 are skipped, yet the total still grows by 20000, so frame
    // numbers and slots stay in step.
    size_t done = skip;
    while (done < frames) {
        const size_t slot = (at + done) % kFrames;
        // A run stops at the end of the ring: 1000 frames at slot 16000 are stored as 384 there
        // and 616 from slot 0.
        const size_t run = std::min(frames - done, kFrames - slot);
        std::atomic<float> *to = &m_data[slot * chans];
        const float *from = samples + done * chans;
        const size_t count = run * chans;
        if (gain == 1.0f) {
            for (size_t i = 0; i < count; ++i)
                to[i].store(from[i], std::memory_order_relaxed);
        } else {
            for (size_t i = 0; i < count; ++i)
                to[i].store(from[i] * gain, std::memory_order_relaxed);
        }
        done += run;
    }
    m_written.store(at + frames, std::memory_order_release);
}

void LevelHistory::latest(float *out, size_t frames) const
{
    const size_t chans = size_t(m_chans);
    size_t end = m_written.load(std::memory_order_acquire);
    // Limited by what was written, what the ring holds and what was asked for. With 100 frames
    // written and 256 wanted, 156 zero frames come first and then the 100.
    size_t have = std::min(std::min(end, kFrames), frames);
    size_t missing = frames - have;
    std::fill(out, out + missing * chans, 0.0f);
    size_t start = end - have;
    for (size_t f = 0; f < have; ++f) {
        size_t slot = ((start + f) % kFrames) * chans;
        for (size_t c = 0; c < chans; ++c)
            out[(missing + f) * chans + c] = m_data[slot + c].load(std::memory_order_relaxed);
    }
}

void LevelHistory::peak(size_t frames, float *left, float *right) const
{
    const size_t chans = size_t(m_chans);
    size_t end = m_written.load(std::memory_order_acquire);
    size_t have = std::min(std::min(end, kFrames), frames);
    float l = 0.0f, r = 0.0f;
    // With nothing written the loop does not run and both peaks are 0.
    for (size_t f = end - have; f < end; ++f) {
        size_t slot = (f % kFrames) * chans;
        l = std::max(l, std::fabs(m_data[slot].load(std::memory_order_relaxed)));
        // Channels after the second are not measured, and a mono peak is reported on both sides.
        if (chans > 1)
            r = std::max(r, std::fabs(m_data[slot + 1].load(std::memory_order_relaxed)));
    }
    *left = l;
    *right = chans > 1 ? r : l;
}

} // namespace ondaudio
