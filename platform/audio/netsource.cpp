#include "audio/netsource.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include "audio/icyparser.h"
#include "audio/threadname.h"

namespace ondaudio {

namespace {

constexpr size_t kMinBuffer = 16 * 1024;
constexpr size_t kMaxBlockBuffer = 32u << 20;
// Without BASS_STREAM_BLOCK the buffer holds this many seconds of the
// stream beyond NET_BUFFER: a server that sends faster than the decoder
// reads is simply read less often.
constexpr DWORD kStreamAheadMs = 3000;
constexpr size_t kMaxMetaBlocks = 32;
// How long the download thread lets data gather once the buffer is well filled.
constexpr int kGatherMs = 100;
constexpr int kDefaultBitrate = 128000;

int headerBitrate(const HttpResponse &response)
{
    for (const char *name : {"icy-br", "ice-br"}) {
        std::string v = response.header(name);
        if (v.empty())
            continue;
        long kbps = std::strtol(v.c_str(), nullptr, 10);
        if (kbps > 0 && kbps < 10000)
            return int(kbps * 1000);
    }
    return 0;
}

} // namespace

std::string contentType(const HttpResponse &response)
{
    std::string t = response.header("Content-Type");
    return trimBlanks(lowerAscii(t.substr(0, t.find(';'))));
}

// What the source and its download thread share. The thread keeps it alive
// by itself, so a source freed from a callback on that thread is safe.
struct NetCore
{
    std::unique_ptr<HttpReader> reader;
    NetSourceOptions options;
    HttpResponse response;
    std::string headerTag;     // HTTP or ICY block
    int metaint = 0;
    int64_t contentLength = -1;

    mutable std::mutex lock;
    std::condition_variable dataReady;
    std::condition_variable spaceReady;
    std::unique_ptr<uint8_t[]> ring; // capacity bytes, never cleared: only written bytes are read
    size_t head = 0;           // first buffered byte
    size_t count = 0;          // buffered bytes
    size_t capacity = 0;       // the ring's size
    size_t limit = 0;          // the most the buffer holds (at most capacity)
    uint64_t downloaded = 0;   // audio bytes received
    uint64_t consumed = 0;     // audio bytes read by the decoder
    bool ended = false;        // the download is over
    bool interrupted = false;  // reads return at once
    bool closing = false;      // no callback may start any more
    bool attached = false;
    int error = BASS_OK;
    SourceEventFn events;
    std::vector<std::unique_ptr<std::string>> metas; // latest last; pointers stay valid a while
    std::thread thread;
    std::thread::id threadId;

    bool fixedBuffer() const { return (options.flags & BASS_STREAM_BLOCK) != 0; }

    // The buffer's size for a bitrate (bit/s; 0: not known yet).
    size_t bufferSize(int bitrate) const
    {
        const size_t held = NetSource::blockBufferSize(bitrate, options.netBufferMs);
        if (fixedBuffer())
            return held;
        return held + NetSource::blockBufferSize(bitrate, kStreamAheadMs);
    }

    // Another limit, the ring made to fit it with the buffered bytes kept
    // (under the lock; once, when the stream's bitrate becomes known). Bytes
    // beyond a lower limit stay until the decoder has read them.
    void setLimit(size_t size)
    {
        limit = size;
        const size_t ringSize = std::max(size, count);
        if (ringSize != capacity) {
            std::unique_ptr<uint8_t[]> next(new uint8_t[ringSize]);
            copyOut(next.get(), count);
            ring.swap(next);
            head = 0;
            capacity = ringSize;
        }
        spaceReady.notify_all();
    }

    // The room the download thread waits for before it adds more: a full
    // buffer is refilled in slices, not after every read of the decoder.
    size_t refillRoom() const { return std::min<size_t>(limit / 4, 16384); }

    // Copies the first n buffered bytes out, in at most two pieces.
    void copyOut(uint8_t *to, size_t n) const
    {
        const size_t first = std::min(n, capacity - head);
        std::memcpy(to, ring.get() + head, first);
        std::memcpy(to + first, ring.get(), n - first);
    }

    // Appends n bytes behind the buffered ones, in at most two pieces.
    void copyIn(const uint8_t *from, size_t n)
    {
        const size_t tail = (head + count) % capacity;
        const size_t first = std::min(n, capacity - tail);
        std::memcpy(ring.get() + tail, from, first);
        std::memcpy(ring.get(), from + first, n - first);
    }

    // Audio bytes of the stream, in order (download thread). DOWNLOADPROC
    // (a raw recording) gets them where the framer found them in the
    // network buffer; the decoder's buffer takes the one copy.
    void audio(const uint8_t *data, size_t size)
    {
        {
            std::lock_guard<std::mutex> g(lock);
            if (closing)
                return;
        }
        if (options.proc)
            options.proc(data, DWORD(size), options.user);
        while (size > 0) {
            std::unique_lock<std::mutex> g(lock);
            spaceReady.wait(g, [&] {
                return closing || (count < limit && limit - count >= std::min(size, refillRoom()));
            });
            if (closing)
                return;
            const size_t n = std::min(limit - count, size);
            copyIn(data, n);
            count += n;
            downloaded += n;
            data += n;
            size -= n;
            dataReady.notify_all();
        }
    }

    // A metadata block (download thread): the META tag, then the syncs.
    void meta(const std::string &block)
    {
        // The tag is a C string: it ends at the first NUL of the block.
        std::string text = block.substr(0, block.find('\0'));
        SourceEventFn fire;
        {
            std::lock_guard<std::mutex> g(lock);
            if (closing || (!metas.empty() && *metas.back() == text))
                return; // servers repeat the block; only a new one counts
            metas.push_back(std::make_unique<std::string>(text));
            if (metas.size() > kMaxMetaBlocks)
                metas.erase(metas.begin());
            fire = events;
        }
        if (fire)
            fire(BASS_SYNC_META, 0);
    }

    void run()
    {
        threadId = std::this_thread::get_id();
        if ((options.flags & BASS_STREAM_STATUS) && options.proc) {
            bool go;
            {
                std::lock_guard<std::mutex> g(lock);
                go = !closing;
            }
            if (go)
                options.proc(headerTag.data(), 0, options.user);
        }
        IcyFramer framer(
            metaint, [this](const uint8_t *d, size_t n) { audio(d, n); },
            [this](const std::string &block) { meta(block); });
        std::vector<uint8_t> buf(16384);
        int result = BASS_OK;
        for (;;) {
            {
                std::lock_guard<std::mutex> g(lock);
                if (closing)
                    break;
            }
            int n = reader->read(buf.data(), int(buf.size()), std::max(1000, options.timeoutMs));
            if (n < 0)
                result = -n;
            if (n <= 0)
                break;
            framer.feed(buf.data(), size_t(n));
            if (size_t(n) < buf.size()) {
                // The socket is drained. While the buffer holds a good part
                // of its size for the decoder, let more arrive before the
                // next read: a server sending in small pieces then costs a
                // few wake-ups a second, not one per piece. A decoder that
                // drains the buffer ends the wait.
                std::unique_lock<std::mutex> g(lock);
                spaceReady.wait_for(g, std::chrono::milliseconds(kGatherMs),
                                    [&] { return closing || count < limit / 5; });
            }
        }
        bool notify;
        {
            std::lock_guard<std::mutex> g(lock);
            ended = true;
            if (error == BASS_OK && result != BASS_OK && !closing)
                error = result;
            notify = !closing;
            dataReady.notify_all();
        }
        if (notify && options.proc)
            options.proc(nullptr, 0, options.user);
    }
};

size_t NetSource::blockBufferSize(int bitrate, DWORD netBufferMs)
{
    if (bitrate <= 0)
        bitrate = kDefaultBitrate;
    uint64_t bytes = uint64_t(bitrate) / 8 * netBufferMs / 1000;
    return size_t(std::min<uint64_t>(std::max<uint64_t>(bytes, kMinBuffer), kMaxBlockBuffer));
}

NetSource::NetSource(std::unique_ptr<HttpReader> reader, const NetSourceOptions &options)
    : m_core(std::make_shared<NetCore>())
{
    NetCore &c = *m_core;
    c.options = options;
    c.response = reader->response();
    c.reader = std::move(reader);
    c.headerTag = c.response.tagBlock();
    for (const char *name : {"icy-metaint", "ice-metaint"}) {
        std::string v = c.response.header(name);
        if (!v.empty()) {
            long m = std::strtol(v.c_str(), nullptr, 10);
            if (m > 0 && m <= IcyFramer::kMaxMetaint)
                c.metaint = int(m);
            break;
        }
    }
    std::string len = c.response.header("Content-Length");
    if (!len.empty())
        c.contentLength = std::strtoll(len.c_str(), nullptr, 10);
    c.capacity = c.limit = c.bufferSize(headerBitrate(c.response));
    c.ring.reset(new uint8_t[c.capacity]);
    std::shared_ptr<NetCore> core = m_core;
    c.thread = std::thread([core] {
        nameThisThread("ond-net");
        core->run();
    });
}

NetSource::~NetSource()
{
    close();
}

int NetSource::read(uint8_t *buffer, int size)
{
    NetCore &c = *m_core;
    std::unique_lock<std::mutex> g(c.lock);
    auto ready = [&] { return c.count > 0 || c.ended || c.interrupted; };
    if (!c.attached) {
        // Still being created: the creation time-out bounds every wait.
        auto deadline = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(c.options.creationDeadlineNs));
        if (!c.dataReady.wait_until(g, deadline, ready)) {
            c.error = BASS_ERROR_TIMEOUT;
            return AVERROR(ETIMEDOUT);
        }
    } else {
        c.dataReady.wait(g, ready);
    }
    if (c.interrupted)
        return AVERROR_EXIT;
    if (c.count == 0)
        return AVERROR_EOF;
    size_t n = std::min(size_t(size), c.count);
    c.copyOut(buffer, n);
    c.head = (c.head + n) % c.capacity;
    c.count -= n;
    c.consumed += n;
    if (c.count < c.limit && c.limit - c.count >= c.refillRoom())
        c.spaceReady.notify_all();
    return int(n);
}

int64_t NetSource::seek(int64_t, int whence)
{
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE)
        return m_core->contentLength >= 0 ? m_core->contentLength : AVERROR(ENOSYS);
    return AVERROR(ESPIPE);
}

QWORD NetSource::filePosition(DWORD mode) const
{
    const NetCore &c = *m_core;
    std::lock_guard<std::mutex> g(c.lock);
    switch (mode) {
    case BASS_FILEPOS_CURRENT: return c.consumed;
    case BASS_FILEPOS_DOWNLOAD: return c.downloaded;
    case BASS_FILEPOS_END:
        if (c.fixedBuffer())
            return c.limit;
        return c.contentLength >= 0 ? QWORD(c.contentLength) : c.downloaded;
    case BASS_FILEPOS_START: return 0;
    case BASS_FILEPOS_CONNECTED: return c.ended ? 0 : 1;
    case BASS_FILEPOS_BUFFER: return c.count;
    default: return ~QWORD(0);
    }
}

std::string NetSource::name() const
{
    // The path's extension helps the probe; the query does not.
    const std::string &url = m_core->response.url;
    return url.substr(0, url.find('?'));
}

std::string NetSource::formatHint() const
{
    return std::string(); // servers often mislabel their streams: let the probe decide
}

const char *NetSource::tags(DWORD type) const
{
    const NetCore &c = *m_core;
    switch (type) {
    case BASS_TAG_HTTP: return c.response.icy ? nullptr : c.headerTag.data();
    case BASS_TAG_ICY: return c.response.icy ? c.headerTag.data() : nullptr;
    case BASS_TAG_META: {
        // A station may send a new block after every byte, faster than a
        // reader gets through the one it was handed: each reading thread gets
        // a copy of its own, valid until that thread reads a META tag again.
        thread_local std::string latest;
        std::lock_guard<std::mutex> g(c.lock);
        if (c.metas.empty())
            return nullptr;
        latest = *c.metas.back();
        return latest.c_str();
    }
    default: return nullptr;
    }
}

void NetSource::interrupt()
{
    NetCore &c = *m_core;
    std::lock_guard<std::mutex> g(c.lock);
    c.interrupted = true;
    c.dataReady.notify_all();
}

void NetSource::close()
{
    NetCore &c = *m_core;
    {
        std::lock_guard<std::mutex> g(c.lock);
        c.closing = true;
        c.interrupted = true;
        c.events = nullptr;
        c.dataReady.notify_all();
        c.spaceReady.notify_all();
    }
    c.reader->cancel();
    if (!c.thread.joinable())
        return;
    // From a callback on the download thread itself: it ends on its own
    // (it holds the core) and calls nothing more.
    if (c.thread.get_id() == std::this_thread::get_id())
        c.thread.detach();
    else
        c.thread.join();
}

void NetSource::attach(int bitrate, SourceEventFn events)
{
    NetCore &c = *m_core;
    std::lock_guard<std::mutex> g(c.lock);
    c.attached = true;
    if (!c.closing)
        c.events = std::move(events);
    if (bitrate > 0 && headerBitrate(c.response) == 0) {
        // Sized for the bitrate the decoder found; never below what it holds.
        const size_t size = c.bufferSize(bitrate);
        if (size != c.limit)
            c.setLimit(size);
    }
}

int NetSource::errorCode() const
{
    std::lock_guard<std::mutex> g(m_core->lock);
    return m_core->error;
}

} // namespace ondaudio
