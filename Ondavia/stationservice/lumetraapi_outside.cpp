// What the station service client asks of Last.fm, Live365 and TuneIn: the
// typed requests of the configured Last.fm user and of the Live365
// directory, the Last.fm stations the client makes itself, the reader of a
// Live365 directory page, and the TuneIn search and tune requests.
#include "lumetraapi.h"

#include "environment.h"
#include "inputdialogs.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "settings/appsettings.h"
#include "stringhash.h"
#include "stringhelpers.h"
#include "webserviceconfig.h"

#include <QUrl>

namespace {

bool ctrlHeld()
{
    // Asks for the keys at the moment of the call, so two calls in one method can give different
    // answers.
    return (QT_EXT::keyboardModifiers() & Qt::ControlModifier) != 0;
}

} // namespace

// ---- addresses ------------------------------------------------------------------

QString LumetraAPI::lastFmAddress()
{
    // An unset service address gives an empty string, not a lone "/2.0/", so callers can test
    // isEmpty().
    const QString base = BASS::WebServiceConfig::base(BASS::WebServiceConfig::global().lastFmServiceUrl);
    return base.isEmpty() ? QString() : base + QStringLiteral("/2.0/");
}

QString LumetraAPI::live365Base() const
{
    return QT_EXT::serviceFolder(BASS::WebServiceConfig::global().live365Url);
}

QString LumetraAPI::live365Access() const
{
    return AppSettings::instance().GetLive365VIPMember() ? QStringLiteral("ALL") : QStringLiteral("PUBLIC");
}

QString LumetraAPI::lastFmUser() const
{
    // The settings hand out both parts of the login together; the password is read only to be
    // dropped. An empty result is treated by the callers as no user configured.
    QString user;
    QString password;
    AppSettings::instance().GetLastFMLogin(user, password);
    return user;
}

bool LumetraAPI::ensureLive365Session()
{
    AppSettings &settings = AppSettings::instance();
    // The ID is taken from the settings on first use; holding Ctrl reads it again even if one is
    // already held.
    if (m_live365SessionId.isEmpty() || ctrlHeld())
        m_live365SessionId = settings.GetLive365SessionID();
    // Holding Ctrl also brings up the question when an ID is known, so the user can replace it.
    // Cancelling or entering only blanks keeps the old one, and the method then still returns
    // true.
    if (m_live365SessionId.isEmpty() || ctrlHeld()) {
        bool ok = false;
        const QString answer = QT_EXT::inputText(QT_EXT::mainWidget(), QStringLiteral("Live365"), tr("Session ID:"),
                                                 QString(), &ok);
        if (ok && !answer.trimmed().isEmpty()) {
            m_live365SessionId = answer.trimmed();
            settings.SetLive365SessionID(m_live365SessionId);
        }
    }
    return !m_live365SessionId.isEmpty();
}

// ---- Last.fm ----------------------------------------------------------------------

int LumetraAPI::requestLastFmUserLists()
{
    // Without a user only the top tags are requested, through addLastFmUserStations(), and 1 is
    // returned whatever that request gave. With a user the two fixed top lists go in first and the
    // result is that of the playlist request.
    m_lastFmLists.clear();
    if (lastFmUser().isEmpty()) {
        addLastFmUserStations();
        return 1;
    }
    addLastFmTopLists();
    return requestLastFmPlaylists();
}

int LumetraAPI::requestLastFmPlaylists()
{
    return requestCustom(1001);
}

int LumetraAPI::requestLastFmPlaylist(const QString &playlistId)
{
    // The ID is stored and the old tracks are dropped before the request goes out, so the reply
    // does not mix with the tracks of the list before.
    m_lastFmPlaylistId = playlistId;
    lastFmTrackHolder().clear();
    return requestCustom(1002);
}

int LumetraAPI::requestLastFmPlaylistTracks(const QString &playlistId)
{
    return requestLastFmPlaylist(playlistId);
}

int LumetraAPI::requestLastFmTopTracks()
{
    // Playlist tracks, top tracks and top artists share this one holder: each of these requests
    // discards the results of the last.
    lastFmTrackHolder().clear();
    return requestCustom(1009);
}

int LumetraAPI::requestLastFmTopArtists()
{
    lastFmTrackHolder().clear();
    return requestCustom(1010);
}

int LumetraAPI::requestLastFmTopTags()
{
    lastFmTagHolder().clear();
    return requestCustom(1011);
}

void LumetraAPI::addLastFmTopLists()
{
    // The titles are translated and vary with the language, the ids do not: tell the two entries
    // apart by id.
    LastFMPlaylistPtr artists(new LastFMPlaylist);
    artists->title = tr("Top Artists");
    artists->id = QStringLiteral("TopArtist");
    m_lastFmLists.append(artists);
    LastFMPlaylistPtr tracks(new LastFMPlaylist);
    tracks->title = tr("Top Tracks");
    tracks->id = QStringLiteral("TopTracks");
    m_lastFmLists.append(tracks);
}

void LumetraAPI::addLastFmUserStations()
{
    const QString user = lastFmUser();
    if (!user.isEmpty()) {
        const QStringList templates{
            QStringLiteral("lastfm://user/%USERNAME%/personal"),
            QStringLiteral("lastfm://user/%USERNAME%/neighbours"),
            QStringLiteral("lastfm://user/%USERNAME%/recommended"),
            QStringLiteral("lastfm://user/%USERNAME%/library/loved"),
        };
        for (QString url : templates) {
            url.replace(QLatin1String("%USERNAME%"), user);
            lastFmStation(url, true);
        }
    }
    // Runs with or without a user, as the top tags do not depend on the templates above.
    requestLastFmTopTags();
}

void LumetraAPI::addLastFmPlaylists()
{
    const QString user = lastFmUser();
    for (const LastFMPlaylistPtr &entry : qAsConst(m_lastFmLists)) {
        QString url = QStringLiteral("lastfm://user/%USERNAME%/playlist/%PLAYLIST%");
        url.replace(QLatin1String("%PLAYLIST%"), entry->title);
        url.replace(QLatin1String("%USERNAME%"), user);
        if (entry->size != 0)
            url += QStringLiteral(" (%1 tracks)").arg(entry->size);
        // Not handed on yet: the genre and the user data below must be in the record before
        // emitPreset().
        lastFmStation(url, false);
        // The user data set next is a bare address that does not keep the entry alive. It is valid
        // only while the entry exists, and requestLastFmUserLists() clears the list holding it.
        station().setGenre(QStringLiteral("Playlist"));
        // The station keeps its list entry: the Last.fm tree opens it.
        station().setUserData(qintptr(entry.data()));
        emitPreset();
    }
}

void LumetraAPI::lastFmStation(const QString &url, bool handOn)
{
    BASS::Station &record = station();
    // station() is the one record shared with the list readers, so whatever was in it is cleared
    // first.
    record.clear();
    record.setStationID(makeIdFromUrl(QStringLiteral("LastFM_") + url));
    record.setExternal(true);
    record.setName(url);
    record.setLogoUrl(QStringLiteral(":/Vantrelo/Resources/lastfm_logo.jpg"));
    record.setCountry(QStringLiteral("UK"));
    record.setLocation(record.country());
    record.setMetadata(true);
    BASS::StationStream stream;
    stream.setStreamType(1);
    stream.setBitrate(128);
    stream.setMetadata(true);
    stream.setUrl(url);
    stream.setListenUrl(url);
    // Made once the URL is set, and before the stream is added to the record below.
    stream.makeStreamID();
    record.addStream(stream, true);
    if (handOn)
        emitPreset();
}

// ---- Live365 ------------------------------------------------------------------------

int LumetraAPI::requestLive365Playlist(const QString &handle)
{
    m_live365PlaylistHandle = handle;
    // The address is put together only while there is no track holder. Afterwards it is reused as
    // it stands, so a changed VIP setting or service address does not reach it; the handle above
    // is stored on every call.
    if (!m_live365Track) {
        live365TrackHolder();
        const QString base = live365Base();
        if (!base.isEmpty()) {
            // Ends in "handle=", or in "handle=afl:" for VIP members, ready for the handle to be
            // appended.
            m_live365PlaylistBase = base + QStringLiteral("pls/front?handler=playlist&cmd=view&viewType=xml&handle=");
            if (AppSettings::instance().GetLive365VIPMember())
                m_live365PlaylistBase += QStringLiteral("afl:");
        }
    }
    return requestCustom(1006);
}

int LumetraAPI::requestLive365Directory(const QString &text, int by)
{
    m_live365DirectoryText = text;
    // 1 and 3 lead to the same request and 2 to another. Any other value sends nothing and returns
    // 0, though the text has been stored by then.
    switch (by) {
    case 1:
    case 3:
        return requestCustom(1005);
    case 2:
        return requestCustom(1004);
    default:
        return 0;
    }
}

void LumetraAPI::parseLive365Page(const QString &page)
{
    // Reads the stations out of a script array in the page, one per line. Each is built in the
    // shared record and handed on; the genre is looked up in the HTML of the same page. A page
    // without the array yields nothing.
    const QString base = live365Base();
    const int arrayAt = page.indexOf(QLatin1String("var gStationIDs = new Array"));
    if (arrayAt < 0)
        return;
    const int from = arrayAt + int(qstrlen("var gStationIDs = new Array"));
    int end = page.indexOf(QLatin1String("</script>"), from);
    if (end < 0)
        end = page.size();
    const QString block = page.mid(from, end - from);
    // The first quote starts the first station's number; an array without one holds no stations.
    int pos = block.indexOf(QLatin1Char('\''));
    if (pos < 0)
        return;
    const bool vip = AppSettings::instance().GetLive365VIPMember();

    // The next item up to ",", quotes removed and trimmed; moves past the ",".
    auto item = [&block, &pos]() {
        // On "'123','Some name'," this returns 123 and leaves pos at the quote before the name.
        // Without a further comma the rest is taken and pos goes to the end, which finishes the
        // loop.
        int comma = block.indexOf(QLatin1Char(','), pos);
        if (comma < 0)
            comma = block.size();
        QString text = block.mid(pos, comma - pos);
        pos = qMin(comma + 1, int(block.size()));
        text.remove(QLatin1Char('\''));
        return text.trimmed();
    };
    auto skipPast = [&block, &pos](const QString &what) {
        // Text that is not found also moves pos to the end, so a line of another shape ends the
        // reading instead of repeating it.
        const int at = block.indexOf(what, pos);
        pos = at < 0 ? block.size() : at + what.size();
    };

    // The steps follow the field order of a line and cannot be swapped: number, name, two "."
    // marks, two more commas, then the access field. Every pass moves pos forward through item(),
    // so the loop ends.
    while (pos < block.size()) {
        BASS::Station &record = station();
        record.clear();
        const QString number = item();
        const QString name = item();
        skipPast(QStringLiteral("\".\""));
        skipPast(QStringLiteral("\".\""));
        skipPast(QStringLiteral(","));
        skipPast(QStringLiteral(","));
        while (pos < block.size() && block.at(pos) == QLatin1Char(' '))
            ++pos;
        // item() removes only single quotes, so the double quotes are part of the text compared.
        const bool membersOnly = item() == QLatin1String("\"PM_ONLY\"");
        // The remaining fields are skipped, which puts the next pass at the start of a new line.
        const int lineEnd = block.indexOf(QLatin1Char('\n'), pos);
        pos = lineEnd < 0 ? block.size() : lineEnd + 1;
        if (number.isEmpty())
            continue;

        record.setWebsite(base + QStringLiteral("stations/") + number);
        BASS::StationStream stream;
        stream.setStreamType(1);
        stream.setMetadata(true);
        stream.setUrl(base + QStringLiteral("cgi-bin/play.pls?stationid=") + number);
        stream.setListenUrl(stream.url());
        record.addStream(stream, true);
        record.setName(name);
        record.setLogoUrl(QStringLiteral(":/Vantrelo/Resources/live365.gif"));
        record.setMetadata(true);
        // Stations without a name, and members-only ones for a user who is no VIP, are not handed
        // on; clearing keeps their data out of the shared record.
        if (name.isEmpty() || (membersOnly && !vip)) {
            record.clear();
            continue;
        }
        // Searched in the whole page, since the station's row lies outside the array. For number
        // 42 the text 42"' title='Visit station page'> is found, and what stands between the
        // double quotes of the next link becomes the genre.
        const QString marker = number + QStringLiteral("\"' title='Visit station page'>");
        const int markerAt = page.indexOf(marker);
        if (markerAt >= 0) {
            const int link = page.indexOf(QLatin1String("<a href="), markerAt + marker.size());
            const int open = link < 0 ? -1 : page.indexOf(QLatin1Char('"'), link);
            const int close = open < 0 ? -1 : page.indexOf(QLatin1Char('"'), open + 1);
            // A missing link or quote leaves close at -1, the test fails and the genre stays
            // empty.
            if (close > open)
                record.setGenre(page.mid(open + 1, close - open - 1));
        }
        emitPreset();
    }
}

// ---- TuneIn -------------------------------------------------------------------------

int LumetraAPI::tuneInSearch(const Preset &preset)
{
    const QString base = BASS::WebServiceConfig::global().tuneInSearchUrl.trimmed();
    if (base.isEmpty())
        return 0;
    // Percent-encoding keeps the name in one query value: "A & B" becomes "A%20%26%20B". arg()
    // applies to the literal alone, so percent signs in the configured address are left untouched.
    const QString url = QT_EXT::serviceFolder(base) + QStringLiteral("search/?query=%1")
                                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(preset.stationName())));
    return m_http.get(url, true);
}

// ==== station schedule reader
int LumetraAPI::requestTuneInDescription(const Preset &preset)
{
    bool ok = false;
    // Only a number other than 0 counts as an ID. Otherwise 0 is returned and nothing is sent;
    // there is no fallback to a search by name.
    const qlonglong id = preset.radiotimeId().trimmed().toLongLong(&ok);
    const QString base = BASS::WebServiceConfig::global().tuneInTuneUrl.trimmed();
    if (!ok || id == 0 || base.isEmpty())
        return 0;
    return m_http.get(QT_EXT::serviceFolder(base) + QStringLiteral("2.0/json/TuneJson.aspx?StationId=%1").arg(id), false);
}
// ==== end of station schedule reader

int LumetraAPI::openTuneInStation(const Preset &preset, bool search)
{
    bool ok = false;
    const qlonglong id = preset.radiotimeId().trimmed().toLongLong(&ok);
    // Holding Ctrl passes over a usable ID and searches by station name instead. When search is
    // false, that and a missing ID both return 0 without a request.
    if (preset.radiotimeId().isEmpty() || !ok || id == 0 || ctrlHeld())
        return search ? tuneInSearch(preset) : 0;
    const QString base = BASS::WebServiceConfig::global().tuneInTuneUrl.trimmed();
    if (base.isEmpty())
        return 0;
    // The same address as in requestTuneInDescription(): a change to its form belongs in both
    // places.
    return m_http.get(QT_EXT::serviceFolder(base) + QStringLiteral("2.0/json/TuneJson.aspx?StationId=%1").arg(id), false);
}
