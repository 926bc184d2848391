/*
 * Reads a network stream through FFmpeg's avio layer and passes the bytes on unchanged. Opening
 * tries one or more URLs under a shared deadline and hands over the source only on success. Reads
 * then count the bytes and copy them to the caller's download callback, with one empty call at the
 * end. An abort flag, polled by FFmpeg through the interrupt callback, breaks off blocking calls,
 * while a lock keeps the download callback from running after close.
 */
#include "audio/ffmpegurlsource.h"

#include "audio/createcancel.h"

#include <chrono>

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include "audio/layerconfig.h"

namespace ondaudio {

namespace {

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool FfmpegUrlSource::handles(const std::string &scheme)
{
    return scheme == "mms" || scheme == "mmsh" || scheme == "mmst" || scheme == "rtmp" || scheme == "rtmps"
        || scheme == "rtmpt";
}

int FfmpegUrlSource::interruptCallback(void *opaque)
{
    auto *self = static_cast<FfmpegUrlSource *>(opaque);
    if (self->m_abort)
        return 1;
    // A deadline of 0 means none, so only the abort flag can then interrupt.
    int64_t deadline = self->m_deadlineNs;
    return deadline > 0 && nowNs() > deadline ? 1 : 0;
}

int FfmpegUrlSource::open(const UrlRequest &request, int64_t deadlineNs, std::unique_ptr<ByteSource> &out)
{
    std::unique_ptr<FfmpegUrlSource> src(new FfmpegUrlSource);
    src->m_proc = request.proc;
    src->m_user = request.user;
    src->m_deadlineNs = deadlineNs;
    // A cancel of the connect makes FFmpeg's interrupt callback end the open.
    CancelWatch watch([raw = src.get()] { raw->interrupt(); });
    std::vector<std::string> candidates;
    const std::string rest = request.url.substr(request.url.find("://"));
    if (request.url.compare(0, 4, "mms:") == 0 || request.url.compare(0, 4, "MMS:") == 0) {
        candidates = {"mmsh" + rest, "mmst" + rest};
    } else {
        candidates = {request.url};
    }
    const LayerConfig &config = LayerConfig::instance();
    const std::string agent = config.text(BASS_CONFIG_NET_AGENT);
    // FFmpeg takes microseconds: 5000 ms becomes "5000000". Widening to 64 bits first keeps the
    // product from overflowing an int.
    const std::string timeoutUs = std::to_string(int64_t(config.netTimeoutMs.load()) * 1000);
    int result = BASS_ERROR_FILEOPEN;
    for (const auto &url : candidates) {
        // The callback keeps this raw pointer for the life of the connection; moving the
        // unique_ptr into out leaves the object's address unchanged.
        AVIOInterruptCB cb{&FfmpegUrlSource::interruptCallback, src.get()};
        AVDictionary *opts = nullptr;
        av_dict_set(&opts, "rw_timeout", timeoutUs.c_str(), 0);
        av_dict_set(&opts, "timeout", timeoutUs.c_str(), 0);
        if (!agent.empty())
            av_dict_set(&opts, "user_agent", agent.c_str(), 0);
        int r = avio_open2(&src->m_io, url.c_str(), AVIO_FLAG_READ, &cb, &opts);
        // avio_open2 leaves the options it did not use in the dictionary, so it is freed on
        // success and failure alike.
        av_dict_free(&opts);
        if (r >= 0) {
            src->m_url = url;
            // Left set, the connect deadline would make interruptCallback break off later reads.
            src->m_deadlineNs = 0; // from now on rw_timeout bounds each read
            out = std::move(src);
            return BASS_OK;
        }
        // The deadline covers all candidates together, so a timeout ends the loop without trying
        // the next one.
        if (nowNs() > deadlineNs || r == AVERROR(ETIMEDOUT))
            return BASS_ERROR_TIMEOUT;
        if (r == AVERROR_PROTOCOL_NOT_FOUND)
            result = BASS_ERROR_NOTAVAIL;
        else if (r == AVERROR(ECONNREFUSED) || r == AVERROR(EHOSTUNREACH) || r == AVERROR(ENETUNREACH)
                 || r == AVERROR(EIO))
            result = BASS_ERROR_NONET;
        else
            result = BASS_ERROR_FILEOPEN;
    }
    return result;
}

FfmpegUrlSource::~FfmpegUrlSource()
{
    close();
    if (m_io)
        avio_closep(&m_io);
}

int FfmpegUrlSource::read(uint8_t *buffer, int size)
{
    if (m_abort || !m_io)
        return AVERROR_EXIT;
    int n = avio_read_partial(m_io, buffer, size);
    if (n > 0) {
        m_read += uint64_t(n);
        // Held during the callback, so close() waits for a call in progress.
        std::lock_guard<std::mutex> g(m_closeLock);
        if (!m_closed && m_proc)
            m_proc(buffer, DWORD(n), m_user);
        return n;
    }
    // The exchange lets only the first failed or empty read report the end, however often the
    // reader retries.
    if (!m_ended.exchange(true)) {
        if (n == AVERROR(ETIMEDOUT))
            m_error = BASS_ERROR_TIMEOUT;
        std::lock_guard<std::mutex> g(m_closeLock);
        if (!m_closed && m_proc)
            m_proc(nullptr, 0, m_user);
    }
    // FFmpeg readers expect AVERROR_EOF at the end, not 0.
    return n == 0 ? AVERROR_EOF : n;
}

int64_t FfmpegUrlSource::seek(int64_t, int whence)
{
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE)
        return AVERROR(ENOSYS);
    return AVERROR(ESPIPE);
}

QWORD FfmpegUrlSource::filePosition(DWORD mode) const
{
    switch (mode) {
    case BASS_FILEPOS_CURRENT:
    case BASS_FILEPOS_DOWNLOAD:
    case BASS_FILEPOS_END: return m_read;
    case BASS_FILEPOS_START:
    case BASS_FILEPOS_BUFFER: return 0;
    case BASS_FILEPOS_CONNECTED: return m_ended ? 0 : 1;
    default: return ~QWORD(0);
    }
}

void FfmpegUrlSource::close()
{
    // Set before taking the lock, so a blocked read is interrupted first. The connection stays
    // open for the destructor to release.
    m_abort = true;
    std::lock_guard<std::mutex> g(m_closeLock);
    m_closed = true;
}

} // namespace ondaudio
