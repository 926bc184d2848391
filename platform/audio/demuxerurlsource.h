// A URL that FFmpeg's demuxer opens itself (rtsp, where the demuxer runs
// the session and the transport). There is no byte stream to hand out, so
// DOWNLOADPROC gets no bytes; the decoder opens name() by the deadline.
#pragma once

#include "audio/bytesource.h"

namespace ondaudio {

class DemuxerUrlSource : public ByteSource
{
public:
    static bool handles(const std::string &scheme) { return scheme == "rtsp" || scheme == "rtsps"; }

    DemuxerUrlSource(std::string url, int64_t deadlineNs, std::string userAgent, int timeoutMs);

    int read(uint8_t *buffer, int size) override;
    int64_t seek(int64_t offset, int whence) override;
    bool seekable() const override { return false; }
    QWORD filePosition(DWORD mode) const override;
    std::string name() const override { return m_url; }
    bool isLive() const override { return true; }
    bool demuxerOpensUrl() const override { return true; }
    int64_t openDeadlineNs() const override { return m_deadlineNs; }
    std::vector<std::pair<std::string, std::string>> demuxerOptions() const override;

private:
    std::string m_url;
    int64_t m_deadlineNs;
    std::string m_userAgent;
    int m_timeoutMs;
};

} // namespace ondaudio
