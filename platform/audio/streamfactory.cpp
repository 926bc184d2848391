/*
 * Builds a playable or decoding stream from a file, a memory block or a URL. The file and URL
 * creators work out what the argument names, open a matching byte source and hand it to
 * createStream, which probes it with a decoder, makes the channel and connects the source's events
 * to its syncs. Each failure sets the thread's error and returns 0. A cancelled connect is
 * reported as a time-out, whether it is noticed before the connection or during the probe.
 */
#include "audio/streamfactory.h"

#include <cctype>

#include "audio/channel.h"
#include "audio/createcancel.h"
#include "audio/devicemanager.h"
#include "audio/errorstate.h"
#include "audio/filesource.h"
#include "audio/memorysource.h"
#include "audio/syncdispatcher.h"

namespace ondaudio {

// The lead byte tells the length and each further byte carries six bits: 0x20ac becomes e2 82 ac.
// The value is not checked, so the caller must pass at most 0x10ffff and no surrogate.
void appendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xc0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xe0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(char(0x80 | (cp & 0x3f)));
    } else {
        out.push_back(char(0xf0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3f)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(char(0x80 | (cp & 0x3f)));
    }
}


// Null gives an empty string. Without BASS_UNICODE the bytes are taken as they are, with no check
// that they are UTF-8.
std::string nameFromArgument(const void *name, DWORD flags)
{
    if (!name)
        return std::string();
    if (!(flags & BASS_UNICODE))
        return std::string(static_cast<const char *>(name));
    std::string out;
    const auto *p = static_cast<const char16_t *>(name);
    for (; *p; ++p) {
        uint32_t c = *p;
        // Looking at p[1] stays inside the string: *p is not zero, so p[1] is at worst the
        // terminator, which fails the test.
        if (c >= 0xd800 && c < 0xdc00 && p[1] >= 0xdc00 && p[1] < 0xe000) {
            // For example d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600.
            c = 0x10000 + ((c - 0xd800) << 10) + (uint32_t(p[1]) - 0xdc00);
            ++p;
        } else if (c >= 0xd800 && c < 0xe000) {
            c = 0xfffd; // a lone surrogate
        }
        appendUtf8(out, c);
    }
    return out;
}

// Only letters may stand before the first "://", so a scheme with a digit or a plus sign counts as
// a file name.
bool looksLikeUrl(const std::string &name)
{
    size_t colon = name.find("://");
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalpha(static_cast<unsigned char>(name[i])))
            return false;
    std::string scheme = name.substr(0, colon);
    for (auto &c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme != "file";
}

HSTREAM createStream(std::unique_ptr<ByteSource> source, CreatorKind kind, DWORD flags)
{
    Device *device = DeviceManager::instance().current();
    // A decoding channel needs no output device; any other does.
    if (!(flags & BASS_STREAM_DECODE) && !device)
        return fail(BASS_ERROR_INIT, HSTREAM(0));
    auto decoder = std::make_unique<Decoder>();
    // The probe waits for the source's bytes: a cancel of the connect wakes it.
    ByteSource *probed = source.get();
    // The raw pointer was taken first because the next line moves the source into the decoder.
    CancelWatch watch([probed] { probed->interrupt(); });
    int r = decoder->open(std::move(source), kind, (flags & BASS_SAMPLE_MONO) != 0);
    // Tested before the result of open: an interrupted probe would otherwise report a misleading
    // decoder error, and a stream opened despite the cancel is dropped too.
    if (watch.cancelled())
        return fail(BASS_ERROR_TIMEOUT, HSTREAM(0));
    if (r != BASS_OK) {
        // The source's own error says more than the decoder's, which only saw the data end or
        // fail.
        if (decoder->source() && decoder->source()->errorCode() != BASS_OK)
            r = decoder->source()->errorCode();
        return fail(r, HSTREAM(0));
    }
    // Read now, since the decoder is moved into the channel next.
    const int bitrate = decoder->format().bitrate;
    auto channel = Channel::create(std::move(decoder), flags, device);
    // A live source fires its syncs itself, in stream order (META), on its
    // own thread. A decoding channel's reader holds the channel while it
    // waits for data, so there the syncs go through the sync thread.
    std::weak_ptr<Channel> weak = channel;
    const bool decode = (flags & BASS_STREAM_DECODE) != 0;
    const HSTREAM handle = channel->handle();
    // The callback holds the channel weakly: the channel owns the source through its decoder, so a
    // strong reference kept there would form a cycle.
    channel->decoder()->source()->attach(bitrate, [weak, decode, handle](DWORD type, DWORD data) {
        if (decode) {
            SyncDispatcher::instance().postTask(handle, [weak, type, data] {
                if (auto ch = weak.lock())
                    ch->fireSync(type, data, true);
            });
        } else if (auto ch = weak.lock()) {
            ch->fireSync(type, data, true);
        }
    });
    setError(BASS_OK);
    return channel->handle();
}

HSTREAM createFileStream(CreatorKind kind, BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags)
{
    if (!file)
        return fail(BASS_ERROR_FILEOPEN, HSTREAM(0));
    if (mem) {
        // The size of a memory block cannot be found out, so 0 cannot stand for "to the end".
        if (length == 0)
            return fail(BASS_ERROR_ILLPARAM, HSTREAM(0));
        auto src = std::make_unique<MemorySource>(static_cast<const uint8_t *>(file) + offset, length);
        return createStream(std::move(src), kind, flags);
    }
    std::string name = nameFromArgument(file, flags);
    if (looksLikeUrl(name)) {
        if (const auto cancel = CreateCancel::current(); cancel && cancel->cancelled())
            return fail(BASS_ERROR_TIMEOUT, HSTREAM(0));
        UrlRequest req;
        req.url = name;
        req.offset = DWORD(offset);
        req.flags = flags;
        req.kind = kind;
        std::unique_ptr<ByteSource> src;
        ErrorDetail failure;
        int r = openNetworkSource(req, src, failure);
        if (r != BASS_OK) {
            setError(r, failure);
            return HSTREAM(0);
        }
        return createStream(std::move(src), kind, flags);
    }
    if (name.rfind("file://", 0) == 0)
        name = name.substr(7);
    auto src = std::make_unique<FileSource>();
    int r = src->open(name, offset, length);
    if (r != BASS_OK)
        return fail(r, HSTREAM(0));
    return createStream(std::move(src), kind, flags);
}

HSTREAM createUrlStream(CreatorKind kind, const char *url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user)
{
    if (!url)
        return fail(BASS_ERROR_ILLPARAM, HSTREAM(0));
    UrlRequest req;
    req.url = nameFromArgument(url, flags);
    req.offset = offset;
    req.flags = flags;
    req.proc = proc;
    req.user = user;
    req.kind = kind;
    // Passes the caller's url, not req.url: createFileStream converts the name by the same flags,
    // and text already turned into UTF-8 must not be read as UTF-16. The download callback has no
    // part in this path.
    if (!looksLikeUrl(req.url))
        return createFileStream(kind, FALSE, url, offset, 0, flags);
    // The connect this creation belongs to was cancelled before it began.
    if (const auto cancel = CreateCancel::current(); cancel && cancel->cancelled())
        return fail(BASS_ERROR_TIMEOUT, HSTREAM(0));
    std::unique_ptr<ByteSource> src;
    ErrorDetail failure;
    int r = openNetworkSource(req, src, failure);
    if (r != BASS_OK) {
        setError(r, failure);
        return HSTREAM(0);
    }
    return createStream(std::move(src), kind, flags);
}

} // namespace ondaudio
