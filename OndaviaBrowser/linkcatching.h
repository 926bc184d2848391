#pragma once
// Which links of a directory page go to the main program. The rules look at
// the parsed address, in this order:
//   1. a "javascript:Play..." link (any case)              -> TuneIn look-up
//   2. http(s) on the TuneIn directory's host or a sub-domain with a path
//      "/radio...-s<digits>" (a station page)               -> TuneIn look-up
//   3. the scheme octoshape                                 -> not playable:
//      the main program plays no Octoshape stream, and the user is told
//   4. the schemes mms and mmsh, the Shoutcast tune-in host, or a path
//      (never the query) ending in .mp3 .ogg .aac .wma .asx .m3u .pls (any
//      case)                                                -> a stream
//   everything else browses.

#include <QString>
#include <QUrl>

namespace LinkCatching {

enum class Action { Browse, TuneIn, Stream, Unplayable };

struct Hosts
{
    QString tuneInDirectory; // host name, empty: no TuneIn station pages
    QString shoutcastTuneIn; // host name, empty: no Shoutcast rule
    static Hosts fromSettings();
};

Action classify(const QUrl &url, const Hosts &hosts);
// Whether host is domain itself or one of its sub-domains (any case).
bool isOnDomain(const QString &host, const QString &domain);

} // namespace LinkCatching
