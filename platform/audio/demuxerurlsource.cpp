#include "audio/demuxerurlsource.h"

extern "C" {
#include <libavutil/error.h>
}

namespace ondaudio {

DemuxerUrlSource::DemuxerUrlSource(std::string url, int64_t deadlineNs, std::string userAgent, int timeoutMs)
    : m_url(std::move(url))
    , m_deadlineNs(deadlineNs)
    , m_userAgent(std::move(userAgent))
    , m_timeoutMs(timeoutMs)
{
}

int DemuxerUrlSource::read(uint8_t *, int)
{
    return AVERROR(ENOSYS);
}

int64_t DemuxerUrlSource::seek(int64_t, int)
{
    return AVERROR(ESPIPE);
}

QWORD DemuxerUrlSource::filePosition(DWORD) const
{
    return ~QWORD(0); // the decoder answers from the packets
}

std::vector<std::pair<std::string, std::string>> DemuxerUrlSource::demuxerOptions() const
{
    // The socket time-out bounds each read once playing (microseconds);
    // interleaved TCP first: radio servers behind NAT and firewalls rarely
    // get UDP through.
    std::vector<std::pair<std::string, std::string>> opts{
        {"timeout", std::to_string(int64_t(m_timeoutMs) * 1000)},
        {"rtsp_transport", "tcp"},
    };
    if (!m_userAgent.empty())
        opts.emplace_back("user_agent", m_userAgent);
    return opts;
}

} // namespace ondaudio
