// A single-producer single-consumer ring of interleaved float frames. The
// decoding worker writes, the mixer reads; neither waits for the other.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace ondaudio {

// Head and tail count frames since the last reset or clear and are not wrapped; only the slot
// index is. Their difference is the fill, so a full ring (capacity) and an empty one (0) differ
// without a spare slot. While running, only write stores the head and only read stores the tail.
class SampleRing
{
public:
    void reset(size_t frames, int chans)
    {
        m_chans = size_t(chans);
        m_capacity = frames;
        m_data.assign(frames * m_chans, 0.0f);
        m_head = 0;
        m_tail = 0;
    }
    // Empties the ring; only while neither side runs.
    void clear()
    {
        m_head = 0;
        m_tail = 0;
    }
    size_t capacity() const { return m_capacity; }
    size_t available() const { return m_head.load(std::memory_order_acquire) - m_tail.load(std::memory_order_acquire); }
    size_t space() const { return m_capacity - available(); }

    size_t write(const float *src, size_t frames)
    {
        size_t head = m_head.load(std::memory_order_relaxed);
        size_t tail = m_tail.load(std::memory_order_acquire);
        frames = std::min(frames, m_capacity - (head - tail));
        size_t done = 0;
        while (done < frames) {
            size_t at = (head + done) % m_capacity;
            // The copy splits where the storage ends: with capacity 8, head 6 and 5 frames, 2 go
            // to slots 6 and 7, then 3 to slots 0 to 2.
            size_t run = std::min(frames - done, m_capacity - at);
            std::memcpy(&m_data[at * m_chans], src + done * m_chans, run * m_chans * sizeof(float));
            done += run;
        }
        // Release after the copies: a reader that sees the new head also sees the samples.
        m_head.store(head + frames, std::memory_order_release);
        return frames;
    }

    size_t read(float *dst, size_t frames)
    {
        size_t tail = m_tail.load(std::memory_order_relaxed);
        size_t head = m_head.load(std::memory_order_acquire);
        // An underrun gives fewer frames, and the rest of dst is left untouched.
        frames = std::min(frames, head - tail);
        size_t done = 0;
        while (done < frames) {
            size_t at = (tail + done) % m_capacity;
            size_t run = std::min(frames - done, m_capacity - at);
            std::memcpy(dst + done * m_chans, &m_data[at * m_chans], run * m_chans * sizeof(float));
            done += run;
        }
        // Gives the slots back only after they are copied out, or the producer could overwrite
        // them.
        m_tail.store(tail + frames, std::memory_order_release);
        return frames;
    }

private:
    std::vector<float> m_data;
    size_t m_chans = 2;
    size_t m_capacity = 0;
    std::atomic<size_t> m_head{0};
    std::atomic<size_t> m_tail{0};
};

} // namespace ondaudio
