/*
 * Serves a regular file, or a window of it, through positioned reads; open fixes the window's
 * start and size, and readAt adds the start to the position it is given.
 */
#include "audio/filesource.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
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
    // An offset equal to the file size passes and gives an empty source.
    if (offset > QWORD(fileSize))
        return BASS_ERROR_FILEFORM;
    m_start = int64_t(offset);
    m_size = fileSize - m_start;
    // Length 0 means up to the end. A 100-byte file with offset 40 and length 80 gives 60.
    if (length != 0 && QWORD(m_size) > length)
        m_size = int64_t(length);
    m_pos = 0;
    return BASS_OK;
}

int FileSource::readAt(int64_t pos, uint8_t *buffer, int size)
{
    ssize_t n;
    do {
        n = ::pread(m_fd, buffer, size_t(size), m_start + pos);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? AVERROR(EIO) : int(n);
}

} // namespace ondaudio
