#include "audio/bytering.h"

#include <algorithm>
#include <cstring>

namespace ondaudio {

void ByteRing::reset(size_t capacity)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_data.assign(capacity, 0);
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
    if (wait.count() > 0)
        m_changed.wait_for(lock, wait, [&] { return m_closed || m_data.size() - m_used >= length; });
    if (m_closed || m_data.size() - m_used < length)
        return false;
    const auto *in = static_cast<const uint8_t *>(data);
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

void ByteRing::waitForBytes(std::unique_lock<std::mutex> &lock, std::chrono::milliseconds wait, size_t gather,
                            size_t skip)
{
    if (wait.count() <= 0)
        return;
    // Bytes already handed on (skip) do not count towards the gathering.
    m_readerWants = std::max<size_t>(1, std::min(skip + std::min(gather, m_data.size() / 2), m_data.size()));
    const size_t wants = m_readerWants;
    m_changed.wait_for(lock, wait, [&] { return m_used >= wants || m_closed; });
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
