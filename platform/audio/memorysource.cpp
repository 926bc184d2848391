/*
 * Serves byte ranges of the caller's memory by plain copying; pos and size must stay within
 * m_size.
 */
#include "audio/memorysource.h"

#include <cstring>

namespace ondaudio {

MemorySource::MemorySource(const uint8_t *data, QWORD length)
    : m_data(data)
{
    m_size = int64_t(length);
}

int MemorySource::readAt(int64_t pos, uint8_t *buffer, int size)
{
    std::memcpy(buffer, m_data + pos, size_t(size));
    return size;
}

} // namespace ondaudio
