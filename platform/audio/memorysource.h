// A block of memory the caller keeps alive as a byte source
// (BASS_StreamCreateFile with mem = TRUE).
#pragma once

#include <atomic>

#include "audio/bytesource.h"

namespace ondaudio {

class MemorySource : public ByteSource
{
public:
    MemorySource(const uint8_t *data, QWORD length);

    int read(uint8_t *buffer, int size) override;
    int64_t seek(int64_t offset, int whence) override;
    bool seekable() const override { return true; }
    QWORD filePosition(DWORD mode) const override;
    std::string name() const override { return "memory"; }

private:
    const uint8_t *m_data;
    int64_t m_size;
    std::atomic<int64_t> m_pos{0};
};

} // namespace ondaudio
