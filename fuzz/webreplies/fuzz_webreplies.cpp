// The small readers of web-service replies: Last.fm radio playlists and
// playlist lists, the IP-location reply, the image-search JSON with the JSON
// item walker, and the world-time page.
#include "../fuzzstart.h"
#include "googleimages.h"
#include "iplocation.h"
#include "jsonparser.h"
#include "jsonvariant.h"
#include "lastfm.h"
#include "worldtime.h"

#include <cstdint>
#include <cstdlib>

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    static BASS::LastFM *lastfm = new BASS::LastFM(QStringLiteral("k"), QStringLiteral("s"));
    lastfm->parsePlaylist(reply);
    for (const auto &track : lastfm->tracks())
        check(!track.isNull());
    BASS::LastFM::PlaylistList playlists;
    lastfm->parseUserPlaylists(reply, playlists);
    IpLocation location;
    BASS::parseIpLocation(location, reply);
    QT_EXT::GoogleImages images;
    images.parse(reply);
    QList<QT_EXT::GoogleImages::Result> results;
    images.results(results);
    check(results.size() == images.count());
    for (int i = 0; i < images.count(); ++i)
        check(images.image(i) != nullptr);
    check(images.image(images.count()) == nullptr);
    QT_EXT::JsonParser walker;
    walker.parse(QT_EXT::parseJson(reply));
    const QString time = QT_EXT::WorldTime::timeFromPage(reply);
    check(time == time.trimmed());
    return 0;
}
