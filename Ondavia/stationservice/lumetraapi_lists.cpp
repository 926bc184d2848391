// The lists the station service sends: station lists (streams as elements
// or as attributes), the user's external stations, and the directory lists
// of genres, networks, tags and title exclusion rules. Each handler is
// called once per token by the reply loop; a record's text fields arrive
// whole, at the next element token.
#include "lumetraapi.h"

#include "core/mainwindowapi.h"
#include "settings/clangmanager.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringMatcher>

namespace {

// Most names a station list is read against differ in length from the one
// at hand: those are told apart without a call.
inline bool sameText(const QString &text, QLatin1String name)
{
    const int size = name.size();
    if (text.size() != size)
        return false;
    // Short names, compared here rather than through a call.
    const QChar *chars = text.constData();
    // Read as unsigned bytes: a Latin-1 character above 127 would otherwise turn negative and
    // match nothing.
    const char *latin = name.data();
    for (int i = 0; i < size; ++i) {
        if (chars[i].unicode() != uchar(latin[i]))
            return false;
    }
    return true;
}

// Reads a signed whole number, blanks around it allowed. Empty text, text that is no number and a
// value too large for an int all give 0, so callers cannot tell these from a real "0".
int number(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Like number(), but a minus sign makes the conversion fail and gives 0. A value that fits a uint
// but not an int, such as 2147483648, gives 0 too, so the result is never negative.
int unsignedNumber(const QString &text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok);
    return ok && value <= uint(INT_MAX) ? int(value) : 0;
}

// "128" or "128 kbit/s": the number before the first blank.
int bitrate(const QString &text)
{
    const int blank = text.indexOf(QLatin1Char(' '));
    bool ok = false;
    // For "128 kbit/s" the blank is at 3 and "128" is read; with no blank the whole text is read.
    // What is left must be a number alone: "128kbps" gives 0.
    const int value = (blank < 0 ? QStringRef(&text) : text.leftRef(blank)).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Gives the first position from at on that holds neither a space nor a tab. If only blanks follow,
// that is text.size(), from which mid() yields an empty string.
int skipBlanks(const QString &text, int at)
{
    while (at < text.size() && (text.at(at) == QLatin1Char(' ') || text.at(at) == QLatin1Char('\t')))
        ++at;
    return at;
}

// "yyyy-MM-dd": four, two and two digits. (Qt's format parser looks the
// time zone up on every call, which a list of thousands of stations feels.)
QDate isoDay(const QString &text)
{
    // The length is tested first, so the fixed positions read here and in the loop below exist.
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return QDate();
    int fields[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int f = 0; f < 3; ++f) {
        for (int i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            const QChar c = text.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QDate();
            // Builds the number digit by digit: "2019" goes 2, 20, 201, 2019.
            fields[f] = fields[f] * 10 + (c.unicode() - '0');
        }
    }
    // The digits may still name no real day: "2021-02-30" makes an invalid QDate, so callers have
    // to test isValid().
    return QDate(fields[0], fields[1], fields[2]);
}

// The start of a day in local time. Making it asks the C library for the
// time zone, which reads the zone file each time; a list of thousands of
// stations asks for the same days again and again.
QDateTime startOfLocalDay(const QDate &day)
{
    // Kept for the life of the program, keyed by Julian day number and without a lock: calls must
    // not run on two threads at once.
    static QHash<qint64, QDateTime> known;
    const auto it = known.constFind(day.toJulianDay());
    if (it != known.constEnd())
        return it.value();
    // Bounds the memory: at 8192 days, some 22 years of them, the table is emptied and fills again
    // as days are asked for.
    if (known.size() >= 8192)
        known.clear();
    const QDateTime start(day, QTime(0, 0));
    known.insert(day.toJulianDay(), start);
    return start;
}

// Month first and a twelve-hour clock, as in "3/9/2014 1:05:00 PM". The reference stays valid
// because the string is static.
const QString &externalDateFormat()
{
    static const QString format = QStringLiteral("M/d/yyyy h:mm:ss AP");
    return format;
}

} // namespace

// ---- station lists -------------------------------------------------------------

void LumetraAPI::startStationRecord()
{
    // Nothing of a station that was never reported reaches the next one.
    station().clear();
    // The mark is set by a stream type or a comment of one station; left standing, it would carry
    // over to the next one.
    m_skip = false;
}

// Handles one token: a field's text, a start element or an end element. The record is cleared when
// RadioStations opens, filled by the text tokens in between, and handed on when RadioStations
// closes.
void LumetraAPI::parseStations(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    // At a text token the parser names the field and the element around it. The parent decides
    // where the text goes, since names such as CustomTag, Metadata and OpenAsWebsite occur in both
    // stations and streams.
    if (m_atText) {
        const QString &parent = parser.parentName();
        if (sameText(parent, QLatin1String("RadioStreams")))
            streamField(parser.currentName(), m_text);
        else if (sameText(parent, QLatin1String("RadioStations")))
            stationField(parser.currentName(), m_text);
        return;
    }
    if (parser.isStartElement()) {
        const QString &name = parser.currentName();
        // Attributes are at hand with the start element, so a stream written that way is complete
        // here, before its end element arrives.
        if (sameText(name, QLatin1String("RadioStations")))
            startStationRecord();
        else if (sameText(name, QLatin1String("RadioStreams"))
                 && sameText(parser.parentName(), QLatin1String("RadioStations")))
            streamFromAttributes(parser);
        return;
    }
    if (!parser.isEndElement())
        return;
    const QString &closed = parser.closedName();
    BASS::Station &record = station();
    if (sameText(closed, QLatin1String("RadioStreams"))) {
        // A stream written as elements was filled in place in the current stream and joins the
        // list only now. One read from attributes was added at its start; the URL test keeps its
        // closing tag from adding it a second time.
        const BASS::StationStream &current = record.currentStream();
        if (!current.url().isEmpty() && !record.hasStreamUrl(current.url()))
            record.addStream(current, false);
    } else if (sameText(closed, QLatin1String("RadioStations"))) {
        // A station without a name or without a single stream is dropped silently; the next start
        // element clears what it left in the record.
        if (!record.name().isEmpty() && !record.streams().isEmpty())
            emitPreset();
    }
}

void LumetraAPI::stationField(const QString &name, const QString &text)
{
    BASS::Station &record = station();
    if (sameText(name, QLatin1String("StationID"))) {
        record.setStationID(text);
    } else if (sameText(name, QLatin1String("StationName"))) {
        record.setName(text);
    } else if (sameText(name, QLatin1String("City"))) {
        record.setCity(text);
    } else if (sameText(name, QLatin1String("Genre"))) {
        // translateGenres() changes the string it is given, so it gets a copy.
        QString genre = text;
        translateGenres(genre);
        record.setGenre(genre);
    } else if (sameText(name, QLatin1String("Tags"))) {
        record.setTags(text);
    } else if (sameText(name, QLatin1String("Country"))) {
        // Country sets the location anew and CountryState appends to it, giving the country, a
        // comma and the state. Country therefore has to arrive first: coming later, it would
        // overwrite the state in the location.
        record.setCountry(text);
        record.setLocation(CLangManager::instance().originalCountry(text));
    } else if (sameText(name, QLatin1String("CountryState"))) {
        record.setLocation(record.location() + QStringLiteral(", ") + text);
        record.setCountryState(text);
    } else if (sameText(name, QLatin1String("Website"))) {
        record.setWebsite(text);
    } else if (sameText(name, QLatin1String("OpenAsWebsite"))) {
        // Only 1 switches this on; any other number, or text that is none, gives 0.
        record.setOpenAsWebsite(number(text) == 1 ? 1 : 0);
    } else if (sameText(name, QLatin1String("CustomTag"))) {
        record.setCustomTag(text);
    } else if (sameText(name, QLatin1String("Metadata"))) {
        record.setMetadata(number(text));
    } else if (sameText(name, QLatin1String("DateAdded"))) {
        // "2015-03-07T10:20:00" is cut at the T and the time of day dropped, so the station counts
        // as added at local midnight. A date that cannot be read leaves the field as it was
        // cleared.
        const int t = text.indexOf(QLatin1Char('T'));
        const QDate date = isoDay(t > 0 ? text.left(t) : text);
        if (date.isValid())
            record.setDateAdded(startOfLocalDay(date));
    } else if (sameText(name, QLatin1String("Logo"))) {
        record.setLogoUrl(text);
    } else if (sameText(name, QLatin1String("PlayCount"))) {
        record.setPlayCount(number(text));
    } else if (sameText(name, QLatin1String("Comment"))) {
        // A comment can also set the genre, the custom tag and the skip mark. When it names
        // genres, it replaces a Genre read before it, and a Genre read after it replaces them.
        applyComment(text);
    }
}

void LumetraAPI::streamField(const QString &name, const QString &text)
{
    // Fields go straight into the current stream; parseStations() adds it to the station's list
    // when the RadioStreams element closes.
    BASS::StationStream &stream = station().currentStream();
    if (sameText(name, QLatin1String("StreamID"))) {
        stream.setStreamID(text);
    } else if (sameText(name, QLatin1String("URL"))) {
        stream.setUrl(text);
    } else if (sameText(name, QLatin1String("Bitrate"))) {
        stream.setBitrate(bitrate(text));
    } else if (sameText(name, QLatin1String("StreamType"))) {
        stream.setStreamType(unsignedNumber(text));
    } else if (sameText(name, QLatin1String("OpenAsWebsite"))) {
        // Overrides the stream type, so of StreamType and OpenAsWebsite the one that arrives last
        // counts. Text other than "1" leaves the type alone.
        if (sameText(text, QLatin1String("1")))
            stream.setStreamType(BASS::StreamTypeWebsite);
    } else if (sameText(name, QLatin1String("CustomTag"))) {
        stream.setCustomTag(text);
    } else if (sameText(name, QLatin1String("Metadata"))) {
        stream.setMetadata(sameText(text, QLatin1String("1")));
    } else if (sameText(name, QLatin1String("PlaylistOptions"))) {
        if (number(text) == 1)
            stream.setUseLastUrl(true);
    }
}

void LumetraAPI::streamFromAttributes(BASS::BaseRadioXmlParser &parser)
{
    // No URL attribute means that the stream is written as elements or is empty. It is left to
    // streamField() and the closing tag.
    const QString url = parser.attribute(QStringLiteral("URL"));
    if (url.isEmpty())
        return;
    BASS::StationStream stream;
    stream.setUrl(url);
    stream.setStreamID(parser.attribute(QStringLiteral("StreamID")));
    if (unsignedNumber(parser.attribute(QStringLiteral("PlaylistOptions"))) == 1)
        stream.setUseLastUrl(true);
    // Any number above 0 counts as true here, where the element form takes only "1".
    stream.setMetadata(unsignedNumber(parser.attribute(QStringLiteral("Metadata"))) != 0);
    stream.setBitrate(bitrate(parser.attribute(QStringLiteral("Bitrate"))));
    stream.setStreamType(unsignedNumber(parser.attribute(QStringLiteral("StreamType"))));
    stream.setCustomTag(parser.attribute(QStringLiteral("CustomTag")));
    // Without a site address the listen URL stays empty instead of becoming a bare page name.
    const QString base = siteBase();
    stream.setListenUrl(base.isEmpty() ? QString() : base + QStringLiteral("radiostations3xml.aspx?"));
    BASS::Station &record = station();
    // The first stream becomes the current one so that the station has one at all; each later MP3
    // stream takes its place. With AAC, MP3 and OGG in that order, the MP3 stream ends up current.
    const bool makeCurrent = record.streams().isEmpty() || stream.streamType() == BASS::StreamTypeMP3;
    record.addStream(stream, makeCurrent);
    // One stream of these types marks the whole station, whatever other streams it has, unless
    // m_keepAll is set.
    if ((stream.streamType() == BASS::StreamTypeMP4 || stream.streamType() == BASS::StreamTypeWebsite) && !m_keepAll)
        m_skip = true;
}

// ---- comments ------------------------------------------------------------------

void LumetraAPI::applyComment(const QString &text)
{
    // The markers are looked for in every station's comment: matchers made
    // once, not a search set up again for each.
    static const QStringMatcher toBeDeleted(QStringLiteral("To be deleted"), Qt::CaseInsensitive);
    static const QStringMatcher openUrl(QStringLiteral("Open URL"), Qt::CaseInsensitive);
    static const QStringMatcher customTagMarker(QStringLiteral("Custom Tag"), Qt::CaseInsensitive);
    static const QStringMatcher lastUrl(QStringLiteral("last URL"), Qt::CaseInsensitive);
    static const QStringMatcher genresMatcher(QStringLiteral("Genres:"), Qt::CaseInsensitive);
    static const QStringMatcher commentMatcher(QStringLiteral("Comment:"), Qt::CaseInsensitive);

    // Reads the markers in a comment. Deletion and "Open URL" set the skip mark, "Custom Tag" and
    // "last URL" set station fields, and "Genres:" splits the text into genre and comment.
    BASS::Station &record = station();
    // Every marker but the last two holds a blank, those two a colon: a text
    // without one is not searched for them.
    const bool blank = text.contains(QLatin1Char(' '));
    const bool colon = text.contains(QLatin1Char(':'));
    if (blank && (toBeDeleted.indexIn(text) >= 0 || openUrl.indexIn(text) >= 0) && !m_keepAll)
        m_skip = true;

    const QString customTag = customTagMarker.pattern();
    // For "Custom Tag: jazz" the marker is at 0, the loop moves to 10, the colon to 11 and the
    // blank to 12, leaving "jazz". A marker repeated directly behind itself is stepped over as
    // well. The tag runs to the end of the comment.
    int at = blank ? customTagMarker.indexIn(text) : -1;
    if (at >= 0) {
        while (text.midRef(at, customTag.size()).compare(customTag, Qt::CaseInsensitive) == 0)
            at += customTag.size();
        if (at < text.size() && text.at(at) == QLatin1Char(':'))
            ++at;
        record.setCustomTag(text.mid(skipBlanks(text, at)));
    }

    // A comment can only switch this on; without the marker the value is left as it is.
    if (blank && lastUrl.indexIn(text) >= 0)
        record.setStartLastUrl(true);

    // Without "Genres:" the whole text stays the comment, the markers found above included.
    QString comment = text;
    const int genres = colon ? genresMatcher.indexIn(text) : -1;
    if (genres >= 0) {
        // In "Genres: Rock, Pop Comment: Good" the genres start at 8 and the second marker is at
        // 18: the part between becomes the genre and "Good" the comment. Text before "Genres:" is
        // dropped. The search starts behind the genres marker, so an earlier "Comment:" is not
        // taken for the end.
        const int from = skipBlanks(text, genres + genresMatcher.pattern().size());
        const int marker = commentMatcher.indexIn(text, from);
        if (marker >= 0) {
            record.setGenre(text.mid(from, marker - from));
            comment = text.mid(skipBlanks(text, marker + commentMatcher.pattern().size()));
        } else {
            // Without a "Comment:" marker everything after "Genres:" is genre, and no comment
            // remains.
            record.setGenre(text.mid(from));
            comment.clear();
        }
    }
    record.setComment(comment);
}

// ---- the external station list -------------------------------------------------

void LumetraAPI::parseStationImport(BASS::BaseRadioXmlRequest *request)
{
    // Same token scheme as parseStations(), but each station is one flat element with a single
    // stream, whose fields go into the current stream. The station is handed on at its closing tag
    // without a test for name or URL.
    BASS::BaseRadioXmlParser &parser = request->parser();
    if (m_atText) {
        if (parser.parentName() == QLatin1String("station"))
            importField(parser.currentName(), m_text);
        return;
    }
    if (parser.isStartElement()) {
        if (parser.currentName() == QLatin1String("station"))
            startStationRecord();
        return;
    }
    if (parser.isEndElement() && parser.closedName() == QLatin1String("station"))
        emitPreset();
}

void LumetraAPI::importField(const QString &name, const QString &text)
{
    BASS::Station &record = station();
    BASS::StationStream &stream = record.currentStream();
    if (name == QLatin1String("COL_NAME")) {
        record.setName(text);
    } else if (name == QLatin1String("COL_ID")) {
        record.setStationID(text);
    } else if (name == QLatin1String("COL_GENRE")) {
        QString genre = text;
        translateGenres(genre);
        record.setGenre(genre);
    } else if (name == QLatin1String("COL_TAGS")) {
        record.setTags(text);
    } else if (name == QLatin1String("COL_COUNTRY")) {
        record.setCountry(text);
        // As in stationField(), the country starts the location and the state is appended, so
        // COL_COUNTRY has to come before COL_COUNTRY_STATE.
        record.setLocation(CLangManager::instance().originalCountry(record.country()));
    } else if (name == QLatin1String("COL_COUNTRY_STATE")) {
        record.setLocation(record.location() + QStringLiteral(", ") + text);
        record.setCountryState(text);
    } else if (name == QLatin1String("COL_WEBSITE")) {
        record.setWebsite(text);
    } else if (name == QLatin1String("COL_PRESET")) {
        record.setPreset(number(text));
    } else if (name == QLatin1String("COL_METADATA")) {
        record.setMetadata(number(text));
    } else if (name == QLatin1String("COL_DATE_LAST_PLAYED")) {
        QDateTime played = QDateTime::fromString(text, externalDateFormat());
        // A date such as "1/1/0001 12:00:00 AM" parses well but means no date, hence the test on
        // the year. The lookup goes by station ID, so COL_ID must have been read before this
        // field.
        if (!played.isValid() || played.date().year() <= 1) {
            // The service keeps no real date: the recent stations may.
            if (const MainWindowApi *window = mainWindowApi())
                window->recentLastPlayed(record.stationID(), played);
        }
        // Tested again because the lookup may have found nothing; the field then stays as cleared.
        if (played.isValid() && played.date().year() > 1)
            record.setLastPlayed(played);
    } else if (name == QLatin1String("COL_DATE_ADDED")) {
        const QDateTime added = QDateTime::fromString(text, externalDateFormat());
        if (added.isValid())
            record.setDateAdded(added);
    } else if (name == QLatin1String("COL_LISTEN_URL")) {
        stream.setListenUrl(text);
    } else if (name == QLatin1String("COL_URL")) {
        stream.setUrl(text);
        // makeStreamID() takes no argument and works from the stream itself, so the URL is stored
        // first.
        stream.makeStreamID();
    } else if (name == QLatin1String("COL_LOGO")) {
        record.setLogoUrl(text);
    } else if (name == QLatin1String("COL_PLAYED")) {
        record.setPlayCount(number(text));
    } else if (name == QLatin1String("COL_COMMENT")) {
        applyComment(text);
    } else if (name == QLatin1String("COL_STREAM_TYPE")) {
        stream.setStreamType(number(text));
        // Relies on the numeric order of the stream types: all above OGG mark the station, MP3Pro
        // excepted. A new type placed above OGG would be marked too.
        if (stream.streamType() > BASS::StreamTypeOGG && stream.streamType() != BASS::StreamTypeMP3Pro && !m_keepAll)
            m_skip = true;
    } else if (name == QLatin1String("COL_BITRATE")) {
        stream.setBitrate(number(text));
    }
}

// ---- genres and networks -------------------------------------------------------

void LumetraAPI::parseGenres(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    if (m_atText) {
        if (parser.parentName() == QLatin1String("RadioStations") && parser.currentName() == QLatin1String("Genre")) {
            // The name as received is stored first; translation and trimming work on a copy that
            // becomes the display name.
            m_genre.setSourceName(m_text);
            QString name = m_text;
            translateGenres(name);
            m_genre.setName(name.trimmed());
        }
        return;
    }
    // The text token came before this closing tag, so the name is already set; an empty one is not
    // reported.
    if (parser.isEndElement() && parser.closedName() == QLatin1String("Genre") && !m_genre.name().isEmpty())
        emitGenreFound();
}

void LumetraAPI::parseNetworks(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    if (m_atText) {
        if (parser.parentName() == QLatin1String("RadioStations") && parser.currentName() == QLatin1String("Network"))
            m_network.setName(m_text);
        return;
    }
    // Reported at the closing tag, with the name stored at the text token before it. Unlike
    // genres, an empty name is not held back.
    if (parser.isEndElement() && parser.closedName() == QLatin1String("Network"))
        emitNetworkFound();
}

// ---- tags ----------------------------------------------------------------------

void LumetraAPI::parseTags(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    if (m_atText) {
        if (parser.parentName() == QLatin1String("RadioStations") && parser.currentName() == QLatin1String("Tags"))
            m_tagText = m_text;
        return;
    }
    // The tags of one element arrive as a single comma-separated text, which emitTags() takes
    // apart.
    if (parser.isEndElement() && parser.closedName() == QLatin1String("Tags") && !m_tagText.isEmpty())
        emitTags();
}

void LumetraAPI::emitTags()
{
    // From "Rock, Pop,,R" the tags "Rock" and "Pop" are reported: the empty part is skipped by
    // split() and "R" is shorter than two characters. Parts with an opening bracket are left out
    // too.
    const QStringList received = m_tagText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &asReceived : received) {
        const QString tag = asReceived.trimmed();
        if (tag.size() < 2 || tag.contains(QLatin1Char('(')) || m_tagTable.contains(tag))
            continue;
        // Maps the trimmed tag to the part as received, "Pop" to " Pop". The table outlives the
        // call, so a tag seen in an earlier element is not signalled again, and its first received
        // form stays.
        m_tagTable.insert(tag, asReceived);
        Q_EMIT signal_tagFound(tag);
    }
}

// ---- title exclusion rules -----------------------------------------------------

void LumetraAPI::parseExcludeList(BASS::BaseRadioXmlRequest *request)
{
    BASS::BaseRadioXmlParser &parser = request->parser();
    if (m_atText) {
        if (parser.parentName() == QLatin1String("ExcludeList")) {
            if (parser.currentName() == QLatin1String("Text"))
                m_excludeItem.setText(m_text);
            else if (parser.currentName() == QLatin1String("Type"))
                m_excludeItem.setType(m_text);
        }
        return;
    }
    if (parser.isEndElement() && parser.closedName() == QLatin1String("ExcludeList")) {
        // The slot gets the address of a member that is emptied right after the signal. It has to
        // copy what it needs during the call; a queued slot would find empty texts.
        Q_EMIT signal_customFound(request->requestType(), &m_excludeItem);
        // Emptied so that a rule lacking its Text or Type does not take over that of the rule
        // before.
        m_excludeItem.setText(QString());
        m_excludeItem.setType(QString());
    }
}
