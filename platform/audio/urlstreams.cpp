// The URL creators' network side: http(s) through our own reader (with
// playlist following when NET_PLAYLIST is 2), mms and the other streaming
// protocols through FFmpeg's own.
#include <algorithm>
#include <chrono>
#include <cctype>

#include "audio/createcancel.h"
#include "audio/demuxerurlsource.h"
#include "audio/ffmpegurlsource.h"
#include "audio/layerconfig.h"
#include "audio/netsource.h"
#include "audio/playlistreply.h"
#include "audio/streamfactory.h"

namespace ondaudio {

namespace {

constexpr size_t kMaxPlaylistBytes = 256 * 1024;
// Entries past the sixteenth are dropped before the first one is tried, which bounds the work one
// playlist can cause.
constexpr int kMaxPlaylistEntries = 16;

// The steady clock is used because deadlines are compared with it: a change of the system time
// must not shorten or extend them.
int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string schemeOf(const std::string &url)
{
    std::string s = url.substr(0, url.find("://"));
    for (auto &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Replies that are text, not sound: a web page, an error text, JSON.
bool isTextReply(const std::string &type)
{
    return type.rfind("text/", 0) == 0 || type == "application/json" || type == "application/xml"
        || type == "application/xhtml+xml";
}

// Opens one http(s) address. When followPlaylists is set, it calls itself with the flag off for
// the entries of a playlist until one opens or time runs out. out is set on success alone; on
// failure it stays as it was.
int openHttp(const UrlRequest &request, const std::string &url, int64_t deadline, bool followPlaylists,
             std::unique_ptr<ByteSource> &out, ErrorDetail &failure)
{
    failure = ErrorDetail();
    const LayerConfig &config = LayerConfig::instance();
    // Rounds down to whole milliseconds, so less than 1 ms left counts as a timeout and no
    // connection is tried.
    int leftMs = int((deadline - nowNs()) / 1000000);
    if (leftMs <= 0)
        return BASS_ERROR_TIMEOUT;
    HttpOptions options;
    options.userAgent = config.text(BASS_CONFIG_NET_AGENT);
    options.proxy = config.text(BASS_CONFIG_NET_PROXY);
    options.timeoutMs = leftMs;
    options.offset = request.offset;
    // Declared before the watch below and so destroyed after it, since the watch's callback keeps
    // the raw pointer. Moving the unique_ptr into the source later leaves the reader at the same
    // address.
    auto reader = std::make_unique<HttpReader>();
    // A cancel of the connect ends the reader's waits (its poll wakes).
    CancelWatch watch([raw = reader.get()] { raw->cancel(); });
    int r = reader->open(url, options);
    if (r != BASS_OK) {
        failure = reader->failure();
        return r;
    }
    const HttpResponse &response = reader->response();
    const std::string type = contentType(response);
    const PlaylistKind playlist = playlistKind(type, response.url);
    if (playlist != PlaylistKind::None) {
        if (!followPlaylists)
            return BASS_ERROR_FILEFORM;
        std::string body;
        // The time left is worked out anew because open has already used part of it.
        r = reader->readAll(body, kMaxPlaylistBytes, int((deadline - nowNs()) / 1000000));
        if (r != BASS_OK)
            return r;
        if (looksLikePlaylist(body)) {
            std::vector<std::string> entries = playlistEntries(body, response.url);
            if (entries.size() > size_t(kMaxPlaylistEntries))
                entries.resize(kMaxPlaylistEntries);
            // This is the result when the playlist yields no entries.
            int last = BASS_ERROR_FILEFORM;
            for (const auto &entry : entries) {
                // One level only: a playlist naming playlists is not followed further.
                last = openHttp(request, entry, deadline, false, out, failure);
                // The entries share one deadline, so a timeout ends the search. After another
                // error the next entry is tried, and the last error is the one returned.
                if (last == BASS_OK || last == BASS_ERROR_TIMEOUT)
                    return last;
            }
            return last;
        }
        return BASS_ERROR_FILEFORM;
    }
    if (isTextReply(type))
        return BASS_ERROR_FILEFORM;

    NetSourceOptions opts;
    opts.url = response.url;
    opts.flags = request.flags;
    opts.proc = request.proc;
    opts.user = request.user;
    // This timeout has a floor of 1000 ms while the creation deadline does not: a setting of 200
    // gives 1000 here and a deadline 200 ms after the start.
    opts.timeoutMs = int(std::max<DWORD>(config.netTimeoutMs.load(), 1000));
    opts.creationDeadlineNs = deadline;
    opts.netBufferMs = std::max<DWORD>(config.netBufferMs.load(), 1);
    out = std::make_unique<NetSource>(std::move(reader), opts);
    return BASS_OK;
}

} // namespace

int openNetworkSource(const UrlRequest &request, std::unique_ptr<ByteSource> &out, ErrorDetail &failure)
{
    failure = ErrorDetail();
    const LayerConfig &config = LayerConfig::instance();
    const DWORD timeoutMs = std::max<DWORD>(config.netTimeoutMs.load(), 1);
    // Widened to 64 bits before the multiplication: 5000 ms is 5,000,000,000 ns, more than 32 bits
    // hold.
    const int64_t deadline = nowNs() + int64_t(timeoutMs) * 1000000;
    const std::string scheme = schemeOf(request.url);
    if (scheme == "http" || scheme == "https")
        return openHttp(request, request.url, deadline, config.netPlaylist.load() == 2, out, failure);
    if (FfmpegUrlSource::handles(scheme))
        return FfmpegUrlSource::open(request, deadline, out);
    if (DemuxerUrlSource::handles(scheme)) {
        // Only the WMA creator takes rtsp (the engine's routing): the others
        // refuse at once, without a connection.
        if (request.kind != CreatorKind::Wma && request.kind != CreatorKind::Any)
            return BASS_ERROR_FILEFORM;
        out = std::make_unique<DemuxerUrlSource>(request.url, deadline, config.text(BASS_CONFIG_NET_AGENT),
                                                 int(std::max<DWORD>(config.netTimeoutMs.load(), 1000)));
        return BASS_OK;
    }
    return BASS_ERROR_FILEOPEN;
}

} // namespace ondaudio
