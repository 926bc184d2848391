/*
 * Tells whether a reply is a playlist and takes the stream URLs out of it. One function judges by
 * content type and URL, another by the first bytes of the body, and a single line parser reads
 * both PLS and M3U, so it is not told the kind. They share no state and do not call each other;
 * combining them is up to the caller.
 */
#include "audio/playlistreply.h"

#include "audio/httpreader.h"

namespace ondaudio {

namespace {

bool endsWith(const std::string &s, const std::string &tail)
{
    // Without the size test the subtraction would wrap for a short s and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

PlaylistKind playlistKind(const std::string &contentType, const std::string &url)
{
    const std::string type = lowerAscii(contentType);
    if (type == "audio/x-scpls" || type == "application/pls+xml")
        return PlaylistKind::Pls;
    if (type == "audio/x-mpegurl" || type == "audio/mpegurl" || type == "application/x-mpegurl")
        return PlaylistKind::M3u;
    if (type.rfind("audio/", 0) == 0 || type == "application/ogg")
        return PlaylistKind::None; // a sound type wins over the name
    // The query goes first, so "/Live.PLS?id=1" still counts as .pls.
    std::string path = lowerAscii(url.substr(0, url.find('?')));
    if (endsWith(path, ".pls"))
        return PlaylistKind::Pls;
    if (endsWith(path, ".m3u"))
        return PlaylistKind::M3u;
    return PlaylistKind::None;
}

bool looksLikePlaylist(const std::string &body)
{
    // Text only: an audio stream under a playlist name has control bytes.
    size_t probe = std::min<size_t>(body.size(), 4096);
    for (size_t i = 0; i < probe; ++i) {
        unsigned char c = static_cast<unsigned char>(body[i]);
        // Tab to carriage return pass, and so does everything from 0x20 up, including the bytes of
        // UTF-8 titles.
        if (c < 0x09 || (c > 0x0d && c < 0x20))
            return false;
    }
    return !trimBlanks(body).empty();
}

std::vector<std::string> playlistEntries(const std::string &body, const std::string &base)
{
    std::vector<std::string> out;
    HttpUrl baseUrl;
    const bool haveBase = HttpUrl::parse(base, baseUrl);
    size_t at = 0;
    while (at < body.size()) {
        size_t nl = body.find('\n', at);
        std::string line = trimBlanks(body.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        at = nl == std::string::npos ? body.size() : nl + 1;
        if (line.empty() || line[0] == '#' || line[0] == '[')
            continue;
        std::string l = lowerAscii(line);
        if (l.rfind("file", 0) == 0) {
            size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            line = trimBlanks(line.substr(eq + 1));
        } else if (line.find('=') != std::string::npos && line.find("://") == std::string::npos) {
            continue; // Title1=, Length1=, NumberOfEntries=, Version=
        }
        HttpUrl url;
        // A line that does not parse but contains "://" is dropped, not resolved against base.
        if (HttpUrl::parse(line, url) || (haveBase && line.find("://") == std::string::npos && baseUrl.resolve(line, url)))
            out.push_back(url.text());
    }
    return out;
}

} // namespace ondaudio
