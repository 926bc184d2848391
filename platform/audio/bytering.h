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

// The queue's memory. A queue of a megabyte or more lies on a 2 MiB
// boundary and is offered to the system as huge pages: the pages an encoder
// hands to its program by reference are then pinned a huge page at a time,
// not 4 KiB at a time.
class RingMemory
{
public:
    RingMemory() = default;
    RingMemory(const RingMemory &) = delete;
    RingMemory &operator=(const RingMemory &) = delete;
    ~RingMemory();

    // At least n zero bytes in place of what there was: a queue in huge
    // pages takes the whole of its last one.
    void assign(size_t n);
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    uint8_t &operator[](size_t i) { return m_bytes[i]; }
    const uint8_t &operator[](size_t i) const { return m_bytes[i]; }

private:
    uint8_t *m_bytes = nullptr;
    size_t m_size = 0;
};

class ByteRing
{
public:
    // Room for at least capacity bytes (capacity() says how many).
    void reset(size_t capacity);
    size_t capacity() const { return m_data.size(); }
    size_t available() const;

    // Appends all bytes or none. With a wait, blocks until there is room or
    // close() is called; returns false when the bytes were not taken.
    bool push(const void *data, size_t length, std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // The producer's side without a copy: room for length bytes at the
    // tail, as one run or two (the second at the start of the buffer; its
    // length 0 when one run holds it all), waiting for room as push does.
    // The bytes written there join the queue at commit(). False, and no
    // room, when length does not fit or the queue is closed. One producer:
    // the reader never touches the room before it is committed.
    bool reserve(size_t length, uint8_t **first, size_t *firstLength, uint8_t **second,
                 std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    void commit(size_t length);
    // Takes up to max bytes; waits up to wait for some to arrive, or with
    // gather for that many (at most half the capacity), so that a consumer
    // handing bytes on in large blocks is not woken by every push; a
    // producer that waits for room ends the gathering with what there is.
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
    void waitForRoom(std::unique_lock<std::mutex> &lock, size_t length, std::chrono::milliseconds wait);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    RingMemory m_data;
    size_t m_head = 0; // next byte to read
    size_t m_used = 0;
    size_t m_readerWants = 1; // what a waiting pop needs before it is woken
    bool m_writerWaiting = false; // a producer waits for room: a gathering reader takes what there is
    bool m_closed = false;
};

} // namespace ondaudio
