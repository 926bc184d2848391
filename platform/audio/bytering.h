// A fixed-size byte queue between one producer (the mixing thread, a
// decoding caller or a DSP) and one consumer (an encoder's thread). The lock
// is held only while bytes are copied; nothing is allocated after reset().
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ondaudio {

class ByteRing
{
public:
    void reset(size_t capacity);
    size_t capacity() const { return m_data.size(); }
    size_t available() const;

    // Appends all bytes or none. With a wait, blocks until there is room or
    // close() is called; returns false when the bytes were not taken.
    bool push(const void *data, size_t length, std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // Takes up to max bytes; waits up to wait for some to arrive, or with
    // gather for that many (at most half the capacity), so that a consumer
    // handing bytes on in large blocks is not woken by every push.
    size_t pop(void *out, size_t max, std::chrono::milliseconds wait = std::chrono::milliseconds(0),
               size_t gather = 1);
    // As pop, but the bytes stay in the queue until consume() takes them: a
    // consumer writes them on from where *data points (one run, up to the
    // end of the buffer) without copying them out first. Bytes already
    // handed on but not yet consumed are skipped, and the gathering counts
    // only bytes beyond them.
    size_t peekAfter(size_t skip, const uint8_t **data, size_t max,
                     std::chrono::milliseconds wait = std::chrono::milliseconds(0), size_t gather = 1);
    void consume(size_t length);
    // No more pushes are taken; waiting producers return.
    void close();
    bool closed() const;

private:
    void waitForBytes(std::unique_lock<std::mutex> &lock, std::chrono::milliseconds wait, size_t gather,
                      size_t skip = 0);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<uint8_t> m_data;
    size_t m_head = 0; // next byte to read
    size_t m_used = 0;
    size_t m_readerWants = 1; // what a waiting pop needs before it is woken
    bool m_closed = false;
};

} // namespace ondaudio
