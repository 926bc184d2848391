// Streams over FFmpeg's own protocols (mms as mmsh or mmst, rtmp, and the
// like) as a byte source. The decoder's reads pull the bytes; each read
// also goes to DOWNLOADPROC, so raw recordings work as over HTTP.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "audio/bytesource.h"
#include "audio/streamfactory.h"

struct AVIOContext;

namespace ondaudio {

class FfmpegUrlSource : public ByteSource
{
public:
    // Schemes handed to FFmpeg.
    static bool handles(const std::string &scheme);
    // Opens request.url before the deadline (steady clock, ns).
    static int open(const UrlRequest &request, int64_t deadlineNs, std::unique_ptr<ByteSource> &out);

    ~FfmpegUrlSource() override;

    int read(uint8_t *buffer, int size) override;
    int64_t seek(int64_t offset, int whence) override;
    bool seekable() const override { return false; }
    QWORD filePosition(DWORD mode) const override;
    std::string name() const override { return m_url; }
    bool isLive() const override { return true; }
    void interrupt() override { m_abort = true; }
    void close() override;
    int errorCode() const override { return m_error; }

private:
    FfmpegUrlSource() = default;
    static int interruptCallback(void *opaque);

    std::string m_url;
    AVIOContext *m_io = nullptr;
    DOWNLOADPROC *m_proc = nullptr;
    void *m_user = nullptr;
    std::atomic<bool> m_abort{false};
    std::atomic<int64_t> m_deadlineNs{0};
    std::atomic<uint64_t> m_read{0};
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_error{0};
    std::mutex m_closeLock;
    bool m_closed = false;
};

} // namespace ondaudio
