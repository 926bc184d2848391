// The lists the station service client reads from outside services: the
// configured Last.fm user's playlists, the tracks of one playlist, the top
// tracks, top artists and top tags of Last.fm, and the Live365 directory's
// stations and the playlist of one Live365 station. Each handler is called
// once per token by the reply loop; a record is emptied when its element
// starts, so a field that an entry leaves out reads its default, never the
// previous entry's value, and it is reported when its element ends.
#include "lumetraapi.h"

#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "stringhash.h"
#include "webserviceconfig.h"

#include <QUrl>

#include <limits>

namespace {

// Text that is not a whole decimal number, or does not fit an int, counts as 0, so a broken value
// reads like a missing one: " 128 " gives 128, "128k" and "" give 0.
int wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The text is read at 64 bits and checked against the largest value of Number before it is
// narrowed. For quint32 the text "4294967297" gives 0; without the check the cast would wrap it to
// 1.
template<typename Number>
Number unsignedValue(const QString &text)
{
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok);
    if (!ok || value > qulonglong(std::numeric_limits<Number>::max()))
        return 0;
    return Number(value);
}

// The Live365 site's address without its final "/".
QString live365Site()
{
    QString base = BASS::WebServiceConfig::global().live365Url.trimmed();
    // A loop, because the configured address may end with several slashes. The paths added to it
    // begin with "/", so "host//" has to become "host"; an empty address ends the loop at once.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// The edges of one record element: at its start the record is emptied
// (start()), at its end it is reported (end()).
template<typename Start, typename End>
void recordEdges(BASS::BaseRadioXmlParser &parser, QLatin1String element, Start start, End end)
{
    // The reply loop calls onEndElement() before it dispatches an end token, so by then the record
    // element has been left and its name has to come from closedName() instead of currentName().
    if (parser.isStartElement() && parser.currentName() == element)
        start();
    else if (parser.isEndElement() && parser.closedName() == element)
        end();
}

} // namespace

// ---- elements with attributes -----------------------------------------------

void LumetraAPI::noteImageSize(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    // The size is an attribute of the start tag and is out of reach once the reader moves on, so
    // it is kept in m_imageSize until the image's text arrives. Text is handed on when the reader
    // already stands on the tag after it, hence the test of m_atText. An image without a size
    // stores an empty string.
    if (!m_atText && parser.isStartElement() && parser.currentName() == QLatin1String("image"))
        m_imageSize = parser.reader()->attributes().value(QLatin1String("size")).toString();
}

// ---- Last.fm -------------------------------------------------------------------

void LumetraAPI::parseLastFmPlaylists(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    if (m_atText) {
        if (parser.parentName() != QLatin1String("playlist"))
            return;
        // The reply loop drops blank text, so an empty element leaves the default in place just as
        // a missing one does. A playlist counts as streamable for any text other than "0".
        const QString &name = parser.currentName();
        if (name == QLatin1String("title"))
            m_lastFmEntry.title = m_text;
        else if (name == QLatin1String("streamable"))
            m_lastFmEntry.streamable = m_text.trimmed() != QLatin1String("0");
        else if (name == QLatin1String("description"))
            m_lastFmEntry.description = m_text;
        else if (name == QLatin1String("duration"))
            m_lastFmEntry.duration = unsignedValue<quint64>(m_text);
        else if (name == QLatin1String("size"))
            m_lastFmEntry.size = unsignedValue<quint32>(m_text);
        else if (name == QLatin1String("id"))
            m_lastFmEntry.id = m_text.trimmed();
        // Text must not reach recordEdges(): the reader already stands on the tag that ended it,
        // and that tag is dispatched on its own right afterwards.
        return;
    }
    // create() builds a list entry of its own from m_lastFmEntry, so the next playlist can clear
    // and reuse that one record. The playlists are gathered in m_lastFmLists instead of being
    // signalled one at a time.
    recordEdges(
        parser, QLatin1String("playlist"), [this] { m_lastFmEntry.clear(); },
        [this] { m_lastFmLists.append(LastFMPlaylistPtr::create(m_lastFmEntry)); });
}

void LumetraAPI::parseLastFmPlaylistTracks(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    // The holder has to be the same object from token to token, because title, artist and picture
    // arrive in separate calls and are reported together at the end tag.
    BASS::Song &song = lastFmTrackHolder();
    if (m_atText) {
        if (parser.parentName() != QLatin1String("track"))
            return;
        const QString &name = parser.currentName();
        if (name == QLatin1String("title"))
            song.setTitle(m_text);
        else if (name == QLatin1String("creator"))
            song.setArtist(m_text);
        else if (name == QLatin1String("album"))
            song.setAlbum(m_text);
        else if (name == QLatin1String("image"))
            song.setImageUrl(m_text.trimmed());
        return;
    }
    recordEdges(parser, QLatin1String("track"), [&song] { song.clear(); }, [this, &song] {
        // The signal gets a copy, since the holder is cleared when the next track starts.
        Q_EMIT signal_trackFound(BASS::Song(song));
    });
}

void LumetraAPI::parseLastFmTracks(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    BASS::Song &song = lastFmTrackHolder();
    // Must run before the text branch: it stores the size at the image's start tag, and the branch
    // tests it when the address arrives in a later call.
    noteImageSize(request);
    if (m_atText) {
        const QString &parent = parser.parentName();
        const QString &name = parser.currentName();
        // A track and its artist both have a "name" child, so the parent decides: track/name is
        // the title, track/artist/name the artist. Of several "image" elements the one marked
        // "small" is taken.
        if (parent == QLatin1String("track")) {
            if (name == QLatin1String("name"))
                song.setTitle(m_text);
            else if (name == QLatin1String("image") && m_imageSize == QLatin1String("small"))
                song.setImageUrl(m_text.trimmed());
        } else if (parent == QLatin1String("artist") && name == QLatin1String("name")) {
            song.setArtist(m_text);
        }
        return;
    }
    recordEdges(parser, QLatin1String("track"), [&song] { song.clear(); }, [this, &song] {
        Q_EMIT signal_trackFound(BASS::Song(song));
    });
}

void LumetraAPI::parseLastFmArtists(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    // An artist is reported as a song with an artist and a picture but no title set, through the
    // same signal as the tracks.
    BASS::Song &song = lastFmTrackHolder();
    noteImageSize(request);
    if (m_atText) {
        if (parser.parentName() != QLatin1String("artist"))
            return;
        const QString &name = parser.currentName();
        if (name == QLatin1String("name"))
            song.setArtist(m_text);
        else if (name == QLatin1String("image") && m_imageSize == QLatin1String("small"))
            song.setImageUrl(m_text.trimmed());
        return;
    }
    recordEdges(parser, QLatin1String("artist"), [&song] { song.clear(); }, [this, &song] {
        Q_EMIT signal_trackFound(BASS::Song(song));
    });
}

void LumetraAPI::parseLastFmTags(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    LastFMTag &tag = lastFmTagHolder();
    if (m_atText) {
        if (parser.parentName() != QLatin1String("tag"))
            return;
        // The address is stored decoded: "rock%20and%20roll" becomes "rock and roll". A count that
        // is not a number becomes 0.
        const QString &name = parser.currentName();
        if (name == QLatin1String("name"))
            tag.name = m_text;
        else if (name == QLatin1String("count"))
            tag.count = wholeNumber(m_text);
        else if (name == QLatin1String("url"))
            tag.url = QUrl::fromPercentEncoding(m_text.trimmed().toUtf8());
        return;
    }
    recordEdges(
        parser, QLatin1String("tag"), [&tag] { tag.clear(); }, [this, &tag] { Q_EMIT signal_lastFMTagFound(tag); });
}

// ---- Live365 -------------------------------------------------------------------

void LumetraAPI::parseLive365Playlist(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    BASS::Song &song = live365TrackHolder();
    if (m_atText) {
        if (parser.parentName() != QLatin1String("PlaylistEntry"))
            return;
        const QString &name = parser.currentName();
        if (name == QLatin1String("Title")) {
            // A title of exactly "NONE" is not stored. The title then stays empty, and the entry
            // is dropped at its end tag.
            if (m_text != QLatin1String("NONE"))
                song.setTitle(m_text);
        } else if (name == QLatin1String("Artist")) {
            // "ID/PSA" anywhere in the artist marks an entry that is not reported as a song;
            // leaving the artist empty is what drops it at the end tag.
            if (!m_text.contains(QLatin1String("ID/PSA")))
                song.setArtist(m_text);
        } else if (name == QLatin1String("Album")) {
            song.setAlbum(m_text);
        } else if (name == QLatin1String("visualURL")) {
            song.setImageUrl(m_text.trimmed());
        }
        return;
    }
    recordEdges(parser, QLatin1String("PlaylistEntry"), [&song] { song.clear(); }, [this, &song] {
        if (!song.artist().isEmpty() && !song.title().isEmpty())
            Q_EMIT signal_trackFound(BASS::Song(song));
    });
}

// Splits a location at its commas. "Austin, TX, United States" gives the country "United States"
// and the state "TX" as written. Of two parts the second is looked up as a state of the default
// country and otherwise taken as the country. One part, or more than three, leaves both results
// empty.
void LumetraAPI::live365Location(const QString &text, QString &country, QString &state) const
{
    country.clear();
    state.clear();
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        country = text;
    } else if (parts.size() == 3) {
        country = parts.at(2).trimmed();
        state = parts.at(1).trimmed();
    } else if (parts.size() == 2) {
        const QString part = parts.at(1).trimmed();
        // A state of the default country by its name or its code ("TX").
        const NS_COUNTRIES::CountryApp *home =
            AppSettings::instance().GetCountriesFile().findCountry(m_live365DefaultCountry);
        // An unknown default country leaves both maps null, and the part is then taken as a
        // country.
        const NS_COUNTRIES::StateMap *byName = home ? home->statesByName() : nullptr;
        const NS_COUNTRIES::StateMap *byCode = home ? home->statesByCode() : nullptr;
        // Whether the part matches by name or by code, the state's full name is stored, so
        // "Austin, Texas" and "Austin, TX" end up with the same state.
        if (byName && byName->contains(part)) {
            state = byName->value(part).name;
            country = m_live365DefaultCountry;
        } else if (byCode && byCode->contains(part)) {
            state = byCode->value(part).name;
            country = m_live365DefaultCountry;
        } else {
            country = part;
        }
    }
    if (country == QLatin1String("United Kingdom"))
        country = QStringLiteral("UK");
}

void LumetraAPI::parseLive365Stations(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    BASS::Station &record = station();
    if (m_atText) {
        if (parser.parentName() != QLatin1String("LIVE365_STATION"))
            return;
        // Logo and metadata flag are constants, so setting them again with each text of the record
        // changes nothing.
        record.setLogoUrl(QStringLiteral(":/Vantrelo/Resources/live365.gif"));
        record.setMetadata(1);
        BASS::StationStream &stream = record.currentStream();
        const QString &name = parser.currentName();
        if (name == QLatin1String("STATION_TITLE")) {
            record.setName(m_text);
        } else if (name == QLatin1String("STATION_GENRE")) {
            record.setGenre(m_text);
        } else if (name == QLatin1String("STATION_LOCATION")) {
            record.setLocation(m_text);
            QString country;
            QString state;
            live365Location(m_text, country, state);
            record.setCountry(country);
            record.setCountryState(state);
        } else if (name == QLatin1String("STATION_BROADCASTER")) {
            // Page, stream address and station ID are all built from the broadcaster's handle: "my
            // station" gives ".../stations/my%20station" and "...play.pls?stationid=my%20station".
            // The addresses are set before makeStreamID(), which takes no argument and works on
            // the stream as it stands.
            const QString handle = m_text.trimmed();
            const QString site = live365Site();
            const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(handle));
            record.setBroadcaster(handle);
            record.setWebsite(site + QStringLiteral("/stations/") + encoded);
            const QString url = site + QStringLiteral("/cgi-bin/play.pls?stationid=") + encoded;
            stream.setUrl(url);
            stream.setListenUrl(url);
            stream.makeStreamID();
            record.setStationID(makeIdFromUrl(url));
        } else if (name == QLatin1String("STATION_DESCRIPTION")) {
            record.setComment(m_text);
        } else if (name == QLatin1String("STATION_CODEC")) {
            // The whole codec name is compared, without regard to case, so "mp3PRO" cannot be
            // taken for "mp3" whichever is tested first. Other names give type 0.
            const QString codec = m_text.trimmed();
            if (codec.compare(QLatin1String("mp3PRO"), Qt::CaseInsensitive) == 0)
                stream.setStreamType(7);
            else if (codec.compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0)
                stream.setStreamType(1);
            else
                stream.setStreamType(0);
        } else if (name == QLatin1String("STATION_CONNECTION")) {
            stream.setBitrate(wholeNumber(m_text));
        } else if (name == QLatin1String("STATION_STATUS")) {
            record.setMembersOnly(m_text.trimmed() == QLatin1String("PM_ONLY"));
        }
        return;
    }
    recordEdges(parser, QLatin1String("LIVE365_STATION"), [this] { startStationRecord(); }, [this, &record] {
        // The one stream of the station is its current stream.
        const BASS::StationStream stream = record.currentStream();
        // The stream is copied out before the list is cleared, then added back as its sole entry.
        // emitPreset() comes last, when the record is complete.
        record.clearStreams();
        record.addStream(stream, true);
        emitPreset();
    });
}
