#include "audio/filesource.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

namespace ondaudio {

FileSource::~FileSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileSource::open(const std::string &path, QWORD offset, QWORD length)
{
    m_path = path;
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return BASS_ERROR_FILEOPEN;
    struct stat st {};
    if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return BASS_ERROR_FILEOPEN;
    int64_t fileSize = st.st_size;
    if (offset > QWORD(fileSize))
        return BASS_ERROR_FILEFORM;
    m_start = int64_t(offset);
    m_size = fileSize - m_start;
    if (length != 0 && QWORD(m_size) > length)
        m_size = int64_t(length);
    m_pos = 0;
    return BASS_OK;
}

int FileSource::read(uint8_t *buffer, int size)
{
    int64_t pos = m_pos;
    int64_t left = m_size - pos;
    if (left <= 0)
        return AVERROR_EOF;
    if (size > left)
        size = int(left);
    ssize_t n;
    do {
        n = ::pread(m_fd, buffer, size_t(size), m_start + pos);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return AVERROR(EIO);
    if (n == 0)
        return AVERROR_EOF; // the file became shorter while playing
    m_pos = pos + n;
    return int(n);
}

int64_t FileSource::seek(int64_t offset, int whence)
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

QWORD FileSource::filePosition(DWORD mode) const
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
