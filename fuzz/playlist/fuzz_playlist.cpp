// Feeds arbitrary bytes to one playlist parser (chosen at build time) and
// checks what it hands on: only stream URLs, each once, within the caps.
#include "playlistparser.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using BASS::PlaylistParser;

namespace {

// A cap of 0 means no limit on the count; the other two checks still apply.
void checkUrls(const QStringList &urls, int cap)
{
    if (cap > 0 && urls.size() > cap)
        abort();
    for (int i = 0; i < urls.size(); ++i) {
        if (!PlaylistParser::IsStreamURL(urls.at(i)))
            abort();
        // Searching from i + 1 is enough, since earlier entries were already compared with this
        // one: for a, b, a the pass at 0 finds index 2 and aborts.
        if (urls.indexOf(urls.at(i), i + 1) >= 0)
            abort();
    }
}

void run(const QString &text)
{
    QStringList urls;
#if defined(FUZZ_PLAYLIST_PLS)
    PlaylistParser::ParsePLS(text, urls);
    checkUrls(urls, PlaylistParser::MaxPlsEntries);
#elif defined(FUZZ_PLAYLIST_M3U)
    PlaylistParser::ParseM3U(text, urls);
    checkUrls(urls, 0);
#elif defined(FUZZ_PLAYLIST_ASX)
    PlaylistParser::ParseASX(text, urls);
    checkUrls(urls, PlaylistParser::MaxAsxUrls);
#elif defined(FUZZ_PLAYLIST_SMIL)
    PlaylistParser::ParseSMIL(text, urls);
    checkUrls(urls, 1);
#elif defined(FUZZ_PLAYLIST_URL)
    // The results are dropped, so here only a crash or a sanitizer report can fail the run.
    PlaylistParser::IsPlaylistURL(text);
    PlaylistParser::IsStreamURL(text);
    PlaylistParser::ParseStationID(text);
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    run(QString::fromUtf8(bytes));
    // UTF-8 decoding turns malformed bytes into U+FFFD, while Latin-1 keeps each byte as its own
    // character: a lone 0xE9 reaches the parser as U+00E9 only here.
    run(QString::fromLatin1(bytes));
    return 0;
}
