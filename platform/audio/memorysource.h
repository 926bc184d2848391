// A block of memory the caller keeps alive as a byte source
// (BASS_StreamCreateFile with mem = TRUE).
#pragma once

#include "audio/seekablesource.h"

namespace ondaudio {

class MemorySource : public SeekableSource
{
public:
    MemorySource(const uint8_t *data, QWORD length);
    std::string name() const override { return "memory"; }

protected:
    int readAt(int64_t pos, uint8_t *buffer, int size) override;

private:
    const uint8_t *m_data;
};

} // namespace ondaudio
