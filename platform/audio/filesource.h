// A local file (or a part of it: offset and length) as a byte source.
#pragma once

#include <string>

#include "audio/seekablesource.h"

namespace ondaudio {

class FileSource : public SeekableSource
{
public:
    ~FileSource() override;

    // Returns BASS_OK or the error code (2 when the file cannot be opened).
    int open(const std::string &path, QWORD offset, QWORD length);
    std::string name() const override { return m_path; }

protected:
    int readAt(int64_t pos, uint8_t *buffer, int size) override;

private:
    std::string m_path;
    int m_fd = -1;
};

} // namespace ondaudio
