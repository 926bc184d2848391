// A local file (or a part of it: offset and length) as a byte source.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

#include "audio/bytesource.h"

namespace ondaudio {

class FileSource : public ByteSource
{
public:
    ~FileSource() override;

    // Returns BASS_OK or the error code (2 when the file cannot be opened).
    int open(const std::string &path, QWORD offset, QWORD length);

    int read(uint8_t *buffer, int size) override;
    int64_t seek(int64_t offset, int whence) override;
    bool seekable() const override { return true; }
    QWORD filePosition(DWORD mode) const override;
    std::string name() const override { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
    int64_t m_start = 0;   // first byte of the part in the file
    int64_t m_size = 0;    // bytes of the part
    std::atomic<int64_t> m_pos{0}; // read position within the part
};

} // namespace ondaudio
