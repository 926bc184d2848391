/*
 * Keeps one constant table of the service settings, each entry joining a settings key to its
 * wording, its kind, its heading and a pair of functions that read and write it through
 * AppSettings. The text functions look a key up with find() and build their sentence from the
 * entry, giving an empty string for a key that is not listed. Values are not copied into the table
 * but read at each call, so a changed setting shows at once. invalidReason() works the other way
 * round, judging a typed value by the entry's kind before it is stored.
 */
#include "settings/serviceaddresses.h"

#include "core/mainwindowapi.h"
#include "settings/appsettings.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace ServiceAddresses {

namespace {

// The context name has to match the one in the QT_TRANSLATE_NOOP marks, or the lookup finds
// nothing and gives back the English text.
QString tr(const char *text)
{
    return QCoreApplication::translate("ServiceAddresses", text);
}

// The headings stay untranslated here, as plain pointers to literals. The table is built once, so
// a text translated at that point would keep the language of that moment; it is translated where
// it is shown instead.
const char *const Directories = QT_TRANSLATE_NOOP("ServiceAddresses", "Station directories");
const char *const MakersSite = QT_TRANSLATE_NOOP("ServiceAddresses", "The station site and sharing");
const char *const Backups = QT_TRANSLATE_NOOP("ServiceAddresses", "Backups and bookmarks");
const char *const Music = QT_TRANSLATE_NOOP("ServiceAddresses", "Last.fm and music");
const char *const Videos = QT_TRANSLATE_NOOP("ServiceAddresses", "Videos and lyrics");
const char *const Search = QT_TRANSLATE_NOOP("ServiceAddresses", "Search, store and pictures");
const char *const Weather = QT_TRANSLATE_NOOP("ServiceAddresses", "Weather, time and places");
const char *const Broadcasters = QT_TRANSLATE_NOOP("ServiceAddresses", "Broadcasters' sites");

// A plain key of the settings tables, read and written through its
// accessors.
#define ONDAVIA_SERVICE_KEY(Key, What, Consequence, EntryKind, Group)                                \
    Entry                                                                                            \
    {                                                                                                \
        QStringLiteral(#Key), What, Consequence, Kind::EntryKind, Group,                             \
            [] { return AppSettings::instance().Get##Key(); },                                       \
            [](const QString &value) { AppSettings::instance().Set##Key(value); }                    \
    }
// Yields the literal itself, so an entry holds the English source text and tr() is applied only
// when a sentence is built.
#define WHAT(text) QT_TRANSLATE_NOOP("ServiceAddresses", text)

// The order of the rows is the order callers see, and the rows of one heading stand together. The
// macro derives three things from its first argument: Live365Url gives the stored key "Live365Url"
// and the accessors GetLive365Url() and SetLive365Url(), so renaming it also changes the key that
// is looked up. WebServerUrl is written out by hand because its accessors are called on the class,
// not on the instance. A null consequence leaves that part out of the message. The lambdas run
// only when read or write is called, so building the table does not touch AppSettings.
QList<Entry> makeEntries()
{
    return {
        // ---- the station directories
        ONDAVIA_SERVICE_KEY(StationServiceUrl, WHAT("station service address"), nullptr, Address, Directories),
        ONDAVIA_SERVICE_KEY(StationReportUrl, WHAT("station report address"), nullptr, Address, Directories),
        ONDAVIA_SERVICE_KEY(ShoutcastApiUrl, WHAT("Shoutcast directory address"), nullptr, Address, Directories),
        ONDAVIA_SERVICE_KEY(ShoutcastWebUrl, WHAT("Shoutcast web address"), WHAT("its stations cannot be played"),
                            Address, Directories),
        ONDAVIA_SERVICE_KEY(ShoutcastProxyUrl, WHAT("Shoutcast name search address"), nullptr, Address, Directories),
        ONDAVIA_SERVICE_KEY(ShoutcastDevKey, WHAT("Shoutcast developer key"), nullptr, Secret, Directories),
        ONDAVIA_SERVICE_KEY(TuneInSearchUrl, WHAT("TuneIn search address"), nullptr, Address, Directories),
        ONDAVIA_SERVICE_KEY(TuneInTuneUrl, WHAT("TuneIn tune address"), nullptr, Address, Directories),
        ONDAVIA_SERVICE_KEY(TuneInDirectoryUrl, WHAT("TuneIn directory address"), nullptr, Address, Directories),
        ONDAVIA_SERVICE_KEY(Live365Url, WHAT("Live365 address"), nullptr, Address, Directories),
        ONDAVIA_SERVICE_KEY(BBCPodcastsUrl, WHAT("BBC podcasts address"), nullptr, Address, Directories),
        // ---- the makers' station site
        Entry{QStringLiteral("WebServerUrl"), WHAT("web server address"), nullptr, Kind::Address, MakersSite,
              [] { return AppSettings::GetWebServerUrl(); },
              [](const QString &value) { AppSettings::SetWebServerUrl(value); }},
        ONDAVIA_SERVICE_KEY(StationSiteUrl, WHAT("station site address"),
                            WHAT("no station report or suggestion is sent"), Address, MakersSite),
        ONDAVIA_SERVICE_KEY(StationSharePageUrl, WHAT("sharing page address"), nullptr, Address, MakersSite),
        ONDAVIA_SERVICE_KEY(StationLikePageUrl, WHAT("like page address"), nullptr, Address, MakersSite),
        ONDAVIA_SERVICE_KEY(FacebookShareUrl, WHAT("Facebook share address"), nullptr, Address, MakersSite),
        ONDAVIA_SERVICE_KEY(TwitterShareUrl, WHAT("Twitter share address"), nullptr, Address, MakersSite),
        ONDAVIA_SERVICE_KEY(SupportMailAddress, WHAT("support mail address"), nullptr, Mail, MakersSite),
        // ---- backups and bookmarks
        ONDAVIA_SERVICE_KEY(BackupUploadUrl, WHAT("online backup address"), WHAT("backups stay on this computer"),
                            Address, Backups),
        ONDAVIA_SERVICE_KEY(BackupDownloadUrl, WHAT("online backup download address"),
                            WHAT("an online backup cannot be fetched back"), Address, Backups),
        ONDAVIA_SERVICE_KEY(BookmarksServiceUrl, WHAT("bookmarks service address"),
                            WHAT("bookmarks stay on this computer"), Address, Backups),
        // ---- Last.fm and the music lists
        ONDAVIA_SERVICE_KEY(LastFMServiceUrl, WHAT("Last.fm service address"), nullptr, Address, Music),
        ONDAVIA_SERVICE_KEY(LastFMWebUrl, WHAT("Last.fm web address"), nullptr, Address, Music),
        ONDAVIA_SERVICE_KEY(LastFMRadioUrl, WHAT("Last.fm radio address"),
                            WHAT("Last.fm stations cannot be played"), Address, Music),
        ONDAVIA_SERVICE_KEY(AudioscrobblerUrl, WHAT("Audioscrobbler address"), WHAT("no track is scrobbled"),
                            Address, Music),
        ONDAVIA_SERVICE_KEY(RecommendationServiceUrl, WHAT("music recommendation address"),
                            WHAT("no artist radio and no artist suggestions"), Address, Music),
        ONDAVIA_SERVICE_KEY(AudioSearchUrl, WHAT("audio file search address"), WHAT("no track file is found"),
                            Address, Music),
        ONDAVIA_SERVICE_KEY(CoverServerUrl, WHAT("cover server address"),
                            WHAT("no album and no track list is found"), Address, Music),
        ONDAVIA_SERVICE_KEY(PlaylistSharingDomain, WHAT("playlist sharing domain"), nullptr, Domain, Music),
        ONDAVIA_SERVICE_KEY(TrackLookupHost, WHAT("track look-up host"), WHAT("dropped track links are not looked up"),
                            HostPort, Music),
        // ---- videos and lyrics
        ONDAVIA_SERVICE_KEY(VideoSiteUrl, WHAT("video site address"), WHAT("its pages cannot be shown"), Address,
                            Videos),
        ONDAVIA_SERVICE_KEY(VideoFeedUrl, WHAT("video feed address"), WHAT("no video is found for a track"), Address,
                            Videos),
        ONDAVIA_SERVICE_KEY(VideoThumbnailUrl, WHAT("video picture address"), nullptr, Address, Videos),
        ONDAVIA_SERVICE_KEY(LyricsWikiUrl, WHAT("lyrics wiki address"), WHAT("no lyrics are looked up"), Address,
                            Videos),
        ONDAVIA_SERVICE_KEY(LyricsSiteUrl, WHAT("lyrics site address"), nullptr, Address, Videos),
        ONDAVIA_SERVICE_KEY(TranslateUrl, WHAT("translation address"), nullptr, Address, Videos),
        // ---- search, store and pictures
        ONDAVIA_SERVICE_KEY(WebSearchUrl, WHAT("web search address"), nullptr, Address, Search),
        ONDAVIA_SERVICE_KEY(WebSearchApiUrl, WHAT("web search script address"), nullptr, Address, Search),
        ONDAVIA_SERVICE_KEY(WebSearchApiKey, WHAT("web search key"), nullptr, Secret, Search),
        ONDAVIA_SERVICE_KEY(ImageSearchUrl, WHAT("image search address"), nullptr, Address, Search),
        ONDAVIA_SERVICE_KEY(StoreSearchUrl, WHAT("music store search address"), nullptr, Template, Search),
        ONDAVIA_SERVICE_KEY(CoverArtStoreUrl, WHAT("music store cover address"), nullptr, Template, Search),
        ONDAVIA_SERVICE_KEY(LocationSearchUrl, WHAT("place search address"), nullptr, Address, Search),
        ONDAVIA_SERVICE_KEY(EncyclopediaDomain, WHAT("encyclopedia domain"), nullptr, Domain, Search),
        ONDAVIA_SERVICE_KEY(EncyclopediaApiUrl, WHAT("encyclopedia address"), nullptr, Address, Search),
        // ---- weather, time and places
        ONDAVIA_SERVICE_KEY(WeatherServiceUrl, WHAT("weather service address"), WHAT("no weather is shown"), Address,
                            Weather),
        ONDAVIA_SERVICE_KEY(GeocodingUrl, WHAT("geocoding address"), nullptr, Address, Weather),
        ONDAVIA_SERVICE_KEY(MapServiceUrl, WHAT("map service address"), nullptr, Address, Weather),
        ONDAVIA_SERVICE_KEY(WorldTimeUrl, WHAT("world time address"), WHAT("no station time is shown"), Address,
                            Weather),
        ONDAVIA_SERVICE_KEY(IpLookupUrl, WHAT("IP address look-up address"), nullptr, Address, Weather),
        ONDAVIA_SERVICE_KEY(IpLocationUrl, WHAT("IP location address"), nullptr, Address, Weather),
        ONDAVIA_SERVICE_KEY(IpLocationKey, WHAT("IP location key"), nullptr, Secret, Weather),
        // ---- the broadcasters' sites that tell what plays
        ONDAVIA_SERVICE_KEY(WebNowPlayingLbcDomain, WHAT("LBC site domain"), nullptr, Domain, Broadcasters),
        ONDAVIA_SERVICE_KEY(WebNowPlayingLbcBase, WHAT("LBC picture address"), nullptr, Address, Broadcasters),
        ONDAVIA_SERVICE_KEY(WebNowPlayingBbcDomain, WHAT("BBC site domain"), nullptr, Domain, Broadcasters),
    };
}

#undef WHAT
#undef ONDAVIA_SERVICE_KEY

// "The ... (Key) is not set: what it costs. "; empty for a key that is not
// listed.
QString notSetText(const QString &key)
{
    const Entry *entry = find(key);
    if (!entry)
        return QString();
    // The value itself is not looked at, so the caller must already know that it is empty.
    // Live365Url, without a consequence, gives "The Live365 address (Live365Url) is not set. ";
    // the closing blank lets callers append their own sentence.
    QString text = tr("The %1 (%2) is not set").arg(tr(entry->what), entry->key);
    if (entry->consequence)
        text += QStringLiteral(": ") + tr(entry->consequence);
    return text + QStringLiteral(". ");
}

// A host name, with a port when `port` allows one: letters, digits, dots and
// hyphens.
bool isHostName(const QString &text, bool port)
{
    // The first and last characters must be a letter or digit, and the optional group lets a
    // single character pass: "a" and "a-b.org" match, "-a" and "a." do not. Slashes and colons are
    // outside the set, so a scheme or a path fails.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    // Here the port is required, not optional: "example.org:8080" matches, "example.org" does not.
    static const QRegularExpression hostPort(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?:[0-9]{1,5}$"));
    return (port ? hostPort : host).match(text).hasMatch();
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

// Built on the first call and constant from then on, so the pointers find() hands out stay valid
// until the program's static objects are destroyed.
const QList<Entry> &entries()
{
    static const QList<Entry> list = makeEntries();
    return list;
}

// Compares exactly, upper and lower case included, and walks the list from the start. Callers must
// test for null before using the entry.
const Entry *find(const QString &key)
{
    for (const Entry &entry : entries()) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

// Starts in lower case, to be put inside a sentence. An unlisted key gives an empty string.
QString describe(const QString &key)
{
    const Entry *entry = find(key);
    return entry ? tr("the %1 (%2)").arg(tr(entry->what), entry->key) : QString();
}

QStringList unsetKeys(const QStringList &keys)
{
    QStringList unset;
    for (const QString &key : keys) {
        const Entry *entry = find(key);
        // A value of blanks alone counts as empty. Keys that are not listed are passed over in
        // silence, and a key given twice is returned twice if it is unset.
        if (entry && entry->read().trimmed().isEmpty())
            unset << key;
    }
    return unset;
}

// The variant for a text that can be clicked; noticeText() differs only in its last sentence.
// Neither checks whether the key really lacks a value.
QString missingText(const QString &key)
{
    const QString text = notSetText(key);
    return text.isEmpty() ? text : text + tr("Click to set it.");
}

QString noticeText(const QString &key)
{
    const QString text = notSetText(key);
    return text.isEmpty() ? text : text + tr("Set it on the Services page of Configure > Settings.");
}

// Chooses between two messages: a request that failed because no address is set is told as a
// missing address, without the error text, and only a set address is reported as unreachable.
QString unreachableText(const QString &key, const QString &error)
{
    const Entry *entry = find(key);
    if (!entry)
        return QString();
    const QString value = entry->read().trimmed();
    if (value.isEmpty())
        return noticeText(key);
    // The three-argument arg() fills all the markers in one pass. An address may hold a sequence
    // such as "%20", which a chain of single arg() calls could take for a marker and replace.
    QString text = tr("The %1 (%2: %3) could not be reached").arg(tr(entry->what), entry->key, value);
    const QString reason = error.trimmed();
    // The reason is appended by + for the same cause: its own percent signs stay as they are.
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    // Keeps the sentence to one full stop. The error "Timed out." already ends in one and gets no
    // second, "Host not found" gets one, and without a reason the stop follows the closing
    // bracket.
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text + QLatin1Char(' ') + tr("Change it on the Services page of Configure > Settings.");
}

// Judges the trimmed text but does not change the value, so blanks around it are accepted here and
// remain the caller's to remove. The result is a finished, translated sentence for the user.
QString invalidReason(const Entry &entry, const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return QString();
    const QString what = tr(entry.what);
    // Runs before the checks by kind, so it holds for all of them. isSpace() also covers tabs,
    // line breaks and no-break spaces, which slip in easily with pasted text.
    for (const QChar c : text) {
        if (c.isSpace())
            return tr("The %1 (%2) must not contain spaces: \"%3\".").arg(what, entry.key, text);
    }
    switch (entry.kind) {
    // A key has no form that could be checked, so the test for blanks above is the only one it
    // gets.
    case Kind::Secret:
        return QString();
    case Kind::Domain:
        if (isHostName(text, false))
            return QString();
        return tr("The %1 (%2) is not a host name: \"%3\". It names a host alone, without http:// or a path.")
            .arg(what, entry.key, text);
    case Kind::HostPort:
        if (isHostName(text, true))
            return QString();
        return tr("The %1 (%2) is not a host and port: \"%3\". It names a host and its port, as in "
                  "\"example.org:8080\".")
            .arg(what, entry.key, text);
    case Kind::Mail: {
        const int at = text.indexOf(QLatin1Char('@'));
        if (at > 0 && at == text.lastIndexOf(QLatin1Char('@')) && isHostName(text.mid(at + 1), false))
            return QString();
        return tr("The %1 (%2) is not a mail address: \"%3\".").arg(what, entry.key, text);
    }
    case Kind::Template: {
        // The place-holders stand for text that is put in before use.
        QString filled = text;
        filled.replace(QRegularExpression(QStringLiteral("\\{[0-9]\\}")), QStringLiteral("x"));
        if (isWebAddress(filled))
            return QString();
        break;
    }
    case Kind::Address:
        if (isWebAddress(text))
            return QString();
        break;
    }
    // Reached by Template and Address alone, through their break; the other kinds return inside
    // the switch. The message quotes the text as typed, not the filled-in copy. A new Kind without
    // a case of its own would end here too and be refused as a web address.
    return tr("The %1 (%2) is not a web address: \"%3\". It must begin with http:// or https:// and name a host.")
        .arg(what, entry.key, text);
}

// The key is passed on as it is, without a check that it is listed or that its value is empty.
void reportMissing(const QString &key)
{
    if (MainWindowApi *window = mainWindowApi())
        window->showMissingServiceAddress(key);
}

} // namespace ServiceAddresses
