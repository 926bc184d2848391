// A byte source with a known size and random access (local files, memory):
// the read position, seeks and file positions; subclasses read at a position.
#pragma once

#include <atomic>

#include "audio/bytesource.h"

namespace ondaudio {

class SeekableSource : public ByteSource
{
public:
    int read(uint8_t *buffer, int size) override;
    int64_t seek(int64_t offset, int whence) override;
    bool seekable() const override { return true; }
    QWORD filePosition(DWORD mode) const override;

protected:
    // Reads up to size bytes at pos (within the part); returns the count,
    // 0 when there is nothing more, or a negative AVERROR code.
    virtual int readAt(int64_t pos, uint8_t *buffer, int size) = 0;

    int64_t m_start = 0; // first byte of the part in the whole (FILEPOS_START)
    int64_t m_size = 0;  // bytes of the part
    std::atomic<int64_t> m_pos{0};
};

} // namespace ondaudio
