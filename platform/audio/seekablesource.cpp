/*
 * Keeps one read position over a part of known size and answers reads and seeks the way
 * libavformat's custom I/O expects. A read is cut to the bytes left, done by the subclass through
 * readAt, and moves the position by what really came. Seeks only set the position, so a bad target
 * shows at the next read.
 */
#include "audio/seekablesource.h"

#include <cstdio>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

namespace ondaudio {

int SeekableSource::read(uint8_t *buffer, int size)
{
    int64_t pos = m_pos;
    int64_t left = m_size - pos;
    if (left <= 0)
        return AVERROR_EOF;
    if (size > left)
        size = int(left);
    int n = readAt(pos, buffer, size);
    if (n < 0)
        return n;
    if (n == 0)
        return AVERROR_EOF; // a file that became shorter while playing
    m_pos = pos + n;
    return n;
}

int64_t SeekableSource::seek(int64_t offset, int whence)
{
    // The force flag is or-ed into whence and would keep the comparisons below from matching.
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
    // A target past the end is accepted; read then returns end of file.
    m_pos = target;
    return target;
}

QWORD SeekableSource::filePosition(DWORD mode) const
{
    switch (mode) {
    case BASS_FILEPOS_CURRENT: return QWORD(m_pos.load());
    case BASS_FILEPOS_DOWNLOAD:
    case BASS_FILEPOS_END: return QWORD(m_size);
    case BASS_FILEPOS_START: return QWORD(m_start);
    case BASS_FILEPOS_BUFFER: return QWORD(m_size - m_pos.load());
    case BASS_FILEPOS_CONNECTED: return 1;
    default: return ~QWORD(0);
    }
}

} // namespace ondaudio
