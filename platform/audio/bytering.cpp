/*
 * Passes bytes from a producer to a consumer through a circular buffer, described by the read
 * index and the count of bytes held; the write position is derived from the two. The producer
 * either copies in with push or fills the room given by reserve and then calls commit, while the
 * consumer copies out with pop or reads in place with peekAfter and then calls consume. One mutex
 * guards the indexes and flags, and both sides sleep on the same condition variable. reset must
 * come first, as it provides the memory.
 */
#include "audio/bytering.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace ondaudio {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kHugeFrom = size_t(1) << 20;
} // namespace

RingMemory::~RingMemory()
{
    std::free(m_bytes);
}

void RingMemory::assign(size_t n)
{
    // The fields are cleared along with the free, so if the allocation below throws, the object is
    // empty and the destructor frees nothing twice.
    std::free(m_bytes);
    m_bytes = nullptr;
    m_size = 0;
    if (n == 0)
        return;
    void *p = nullptr;
    if (n >= kHugeFrom) {
        // The rest of the last huge page is room too: it costs nothing more,
        // and a queue of whole huge pages holds whole blocks of a megabyte.
        const size_t rounded = (n + kHugePage - 1) / kHugePage * kHugePage;
        // aligned_alloc wants a size that is a multiple of the alignment, which the rounding
        // ensures: 3 MiB becomes 4 MiB.
        p = std::aligned_alloc(kHugePage, rounded);
        if (p) {
            madvise(p, rounded, MADV_HUGEPAGE); // only a wish
            n = rounded;
        }
    }
    if (!p)
        p = std::malloc(n);
    if (!p)
        throw std::bad_alloc();
    // This first touch of the pages comes after madvise, so that they can already be faulted in as
    // huge pages.
    std::memset(p, 0, n);
    m_bytes = static_cast<uint8_t *>(p);
    m_size = n;
}

void ByteRing::reset(size_t capacity)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Frees the old block, so pointers obtained from reserve or peekAfter are invalid from here
    // on.
    m_data.assign(capacity);
    m_head = m_used = 0;
    m_closed = false;
}

size_t ByteRing::available() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_used;
}

bool ByteRing::push(const void *data, size_t length, std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (length > m_data.size())
        return false;
    waitForRoom(lock, length, wait);
    if (m_closed || m_data.size() - m_used < length)
        return false;
    const auto *in = static_cast<const uint8_t *>(data);
    // With capacity 10, head 7 and 2 bytes used, a push of 4 starts at index 9: 1 byte goes there
    // and 3 wrap to index 0.
    size_t tail = (m_head + m_used) % m_data.size();
    size_t first = std::min(length, m_data.size() - tail);
    std::memcpy(&m_data[tail], in, first);
    std::memcpy(&m_data[0], in + first, length - first);
    m_used += length;
    const bool wake = m_used >= m_readerWants;
    lock.unlock();
    if (wake)
        m_changed.notify_all();
    return true;
}

bool ByteRing::reserve(size_t length, uint8_t **first, size_t *firstLength, uint8_t **second,
                       std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (length > m_data.size())
        return false;
    waitForRoom(lock, length, wait);
    if (m_closed || m_data.size() - m_used < length)
        return false;
    // This position holds after the lock is released: consuming moves the head forward by as much
    // as it lowers the used count.
    const size_t tail = (m_head + m_used) % m_data.size();
    *first = &m_data[tail];
    *firstLength = std::min(length, m_data.size() - tail);
    *second = &m_data[0];
    return true;
}

void ByteRing::commit(size_t length)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_used += std::min(length, m_data.size() - m_used);
    const bool wake = m_used >= m_readerWants;
    lock.unlock();
    if (wake)
        m_changed.notify_all();
}

void ByteRing::waitForRoom(std::unique_lock<std::mutex> &lock, size_t length, std::chrono::milliseconds wait)
{
    if (wait.count() <= 0 || m_closed || m_data.size() - m_used >= length)
        return;
    // A reader gathering a block takes what there is now: no more comes
    // until it makes room.
    m_writerWaiting = true;
    m_changed.notify_all();
    // The wait may also end by timeout or close, so callers check the room again.
    m_changed.wait_for(lock, wait, [&] { return m_closed || m_data.size() - m_used >= length; });
    m_writerWaiting = false;
}

void ByteRing::waitForBytes(std::unique_lock<std::mutex> &lock, std::chrono::milliseconds wait, size_t gather,
                            size_t skip)
{
    if (wait.count() <= 0)
        return;
    // Bytes already handed on (skip) do not count towards the gathering.
    m_readerWants = std::max<size_t>(1, std::min(skip + std::min(gather, m_data.size() / 2), m_data.size()));
    const size_t wants = m_readerWants;
    m_changed.wait_for(lock, wait, [&] { return m_used >= wants || m_closed || (m_writerWaiting && m_used > skip); });
    m_readerWants = 1;
}

size_t ByteRing::peekAfter(size_t skip, const uint8_t **data, size_t max, std::chrono::milliseconds wait,
                           size_t gather)
{
    std::unique_lock<std::mutex> lock(m_lock);
    waitForBytes(lock, wait, gather, skip);
    if (m_data.empty() || skip >= m_used) {
        *data = nullptr;
        return 0;
    }
    const size_t from = (m_head + skip) % m_data.size();
    *data = &m_data[from];
    // With capacity 10, head 7, 6 bytes used and skip 1, this yields at most the 2 bytes at index
    // 8; a call with skip 3 then gets the 3 at index 0.
    return std::min({max, m_used - skip, m_data.size() - from});
}

void ByteRing::consume(size_t length)
{
    std::unique_lock<std::mutex> lock(m_lock);
    length = std::min(length, m_used);
    if (length == 0)
        return;
    m_head = (m_head + length) % m_data.size();
    m_used -= length;
    lock.unlock();
    m_changed.notify_all();
}

size_t ByteRing::pop(void *out, size_t max, std::chrono::milliseconds wait, size_t gather)
{
    std::unique_lock<std::mutex> lock(m_lock);
    waitForBytes(lock, wait, gather);
    // Bytes left at close are still delivered; 0 can mean a timeout as well as a closed, drained
    // queue.
    size_t n = std::min(max, m_used);
    if (n == 0)
        return 0;
    auto *o = static_cast<uint8_t *>(out);
    size_t first = std::min(n, m_data.size() - m_head);
    std::memcpy(o, &m_data[m_head], first);
    std::memcpy(o + first, &m_data[0], n - first);
    m_head = (m_head + n) % m_data.size();
    m_used -= n;
    lock.unlock();
    m_changed.notify_all();
    return n;
}

void ByteRing::close()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_closed = true;
    }
    m_changed.notify_all();
}

bool ByteRing::closed() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_closed;
}

} // namespace ondaudio
