#include "audio/memorysource.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

namespace ondaudio {

MemorySource::MemorySource(const uint8_t *data, QWORD length)
    : m_data(data)
    , m_size(int64_t(length))
{
}

int MemorySource::read(uint8_t *buffer, int size)
{
    int64_t pos = m_pos;
    int64_t left = m_size - pos;
    if (left <= 0)
        return AVERROR_EOF;
    if (size > left)
        size = int(left);
    std::memcpy(buffer, m_data + pos, size_t(size));
    m_pos = pos + size;
    return size;
}

int64_t MemorySource::seek(int64_t offset, int whence)
{
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return m_size;
    int64_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = m_pos + offset; break;
    case SEEK_END: target = m_size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0)
        return AVERROR(EINVAL);
    m_pos = target;
    return target;
}

QWORD MemorySource::filePosition(DWORD mode) const
{
    switch (mode) {
    case BASS_FILEPOS_CURRENT: return QWORD(m_pos.load());
    case BASS_FILEPOS_DOWNLOAD:
    case BASS_FILEPOS_END: return QWORD(m_size);
    case BASS_FILEPOS_START: return 0;
    case BASS_FILEPOS_BUFFER: return QWORD(m_size - m_pos.load());
    case BASS_FILEPOS_CONNECTED: return 1;
    default: return ~QWORD(0);
    }
}

} // namespace ondaudio
