// The audio layer's playlist reader over any bytes. The input is cut at its
// first two NUL bytes into a content type, a base address and the body.
// Checks: every entry is an absolute http(s) address that reads back as
// itself, the entries are no more than the body's lines, and the kind and
// text tests hold for anything.
#include "../fuzzstart.h"
#include "audio/httpreader.h"
#include "audio/playlistreply.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    const size_t first = input.find('\0');
    const size_t second = first == std::string::npos ? std::string::npos : input.find('\0', first + 1);
    std::string type, base, body;
    if (second == std::string::npos) {
        body = input;
        base = "http://127.0.0.1:8000/lists/station.pls";
    } else {
        type = input.substr(0, first);
        base = input.substr(first + 1, second - first - 1);
        body = input.substr(second + 1);
    }
    const ondaudio::PlaylistKind kind = ondaudio::playlistKind(type, base);
    check(kind == ondaudio::PlaylistKind::None || kind == ondaudio::PlaylistKind::Pls
          || kind == ondaudio::PlaylistKind::M3u);
    (void)ondaudio::looksLikePlaylist(body);

    const std::vector<std::string> entries = ondaudio::playlistEntries(body, base);
    check(entries.size() <= size_t(std::count(body.begin(), body.end(), '\n')) + 1);
    for (const std::string &entry : entries) {
        ondaudio::HttpUrl url;
        const bool parsed = ondaudio::HttpUrl::parse(entry, url);
        if (!parsed || url.text() != entry) {
            std::fprintf(stderr, "entry \"%s\" reads back as \"%s\"\n", entry.c_str(),
                         parsed ? url.text().c_str() : "(nothing)");
            std::abort();
        }
        check(url.scheme == "http" || url.scheme == "https");
    }
    return 0;
}
