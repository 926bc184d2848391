/*
 * Keeps a station record consistent across copying, clearing and text conversion. The streams in
 * the list are heap copies owned by the record, while the current stream is a value of its own, so
 * a change to one does not reach the other. Both constructors go through clear(), which gives the
 * plain numbers and flags their first values. A comment is stored raw; splitComment() cuts off the
 * login and refills the cached user name and password when comment(), userName() or password()
 * asks.
 */
#include "station.h"

#include "jsonvariant.h"

#include "channelflags.h"
#include "recordtext.h"

namespace BASS {

namespace {

const QString kDefaultDateFormat = QStringLiteral("ddd d MMM yyyy hh:mm");
const QString kDayFormat = QStringLiteral("ddd d MMM yyyy");
const QLatin1String kUserKey("Username=");
const QLatin1String kPasswordKey("Password=");

// The text after key up to the next '|' (or the end); empty when key is absent.
QString loginField(const QString &comment, QLatin1String key)
{
    // The search is case-sensitive and takes the first match. In "Jazz|Username=bob|Password=x|"
    // the key is at 5, the value starts at 5 + 9 = 14 and the next '|' is at 17, which gives
    // "bob".
    const int at = comment.indexOf(key);
    if (at < 0)
        return QString();
    const int from = at + key.size();
    const int end = comment.indexOf(QLatin1Char('|'), from);
    return end < 0 ? comment.mid(from) : comment.mid(from, end - from);
}

} // namespace

Station::Station()
    : m_dateFormat(kDefaultDateFormat)
{
    clear();
}

Station::Station(const Station &other)
    : QObject(nullptr)
    , m_dateFormat(kDefaultDateFormat)
{
    // operator= leaves the members-only mark alone, so without this call the new object would hold
    // an undefined value there.
    clear();
    *this = other;
}

Station &Station::operator=(const Station &other)
{
    // Without this test a self-assignment would delete the streams before copying them.
    if (&other == this)
        return *this;
    deleteStreams();
    m_currentStream = other.m_currentStream;
    // Each record deletes its own entries, so sharing the pointers would free them twice.
    for (const StationStream *stream : other.m_streams)
        m_streams.append(new StationStream(*stream));
    m_name = other.m_name;
    m_website = other.m_website;
    m_network = other.m_network;
    m_text1 = other.m_text1;
    m_country = other.m_country;
    m_comment = other.m_comment;
    m_genre = other.m_genre;
    m_tags = other.m_tags;
    m_customTag = other.m_customTag;
    m_editAction = other.m_editAction;
    m_logoUrl = other.m_logoUrl;
    m_countryState = other.m_countryState;
    m_city = other.m_city;
    m_location = other.m_location;
    m_silent = other.m_silent;
    m_dateAdded = other.m_dateAdded;
    m_lastPlayed = other.m_lastPlayed;
    m_channelFlags = other.m_channelFlags;
    m_userData = other.m_userData;
    m_number = other.m_number;
    m_wordPair = other.m_wordPair;
    m_playCount = other.m_playCount;
    m_stateFlags = other.m_stateFlags;
    m_onOffValue = other.m_onOffValue;
    m_favorite = other.m_favorite;
    m_preset = other.m_preset;
    m_openAsWebsite = other.m_openAsWebsite;
    m_stationID = other.m_stationID;
    m_broadcaster = other.m_broadcaster;
    m_song.copy(other.m_song);
    m_metadata = other.m_metadata;
    m_comparison = other.m_comparison;
    m_seconds = other.m_seconds;
    m_recordingFormat = other.m_recordingFormat;
    m_recordingDateFormat = other.m_recordingDateFormat;
    m_recordingFolder = other.m_recordingFolder;
    m_userName = other.m_userName;
    m_password = other.m_password;
    m_flag = other.m_flag;
    m_startLastUrl = other.m_startLastUrl;
    m_external = other.m_external;
    // The date format and the members-only mark stay the target's own.
    return *this;
}

Station::~Station()
{
    deleteStreams();
}

namespace {

// Makes the text empty (and not null) as a cleared station holds it; one
// that already is stays as it is, so clearing a clear station costs little.
inline void emptyText(QString &text, const QString &empty)
{
    // isEmpty() is also true for a null text, so the null test is what turns a fresh QString into
    // an empty one.
    if (!text.isEmpty() || text.isNull())
        text = empty;
}

} // namespace

void Station::deleteStreams()
{
    // qDeleteAll frees the objects but leaves their pointers in the list, so the list must be
    // emptied right after.
    qDeleteAll(m_streams);
    m_streams.clear();
}

void Station::clear()
{
    m_currentStream.clear();
    deleteStreams();
    const QString empty = QLatin1String("");
    emptyText(m_name, empty);
    emptyText(m_website, empty);
    emptyText(m_network, empty);
    emptyText(m_text1, empty);
    emptyText(m_country, empty);
    emptyText(m_comment, empty);
    emptyText(m_genre, empty);
    emptyText(m_tags, empty);
    emptyText(m_customTag, empty);
    emptyText(m_editAction, empty);
    emptyText(m_logoUrl, empty);
    emptyText(m_countryState, empty);
    emptyText(m_city, empty);
    emptyText(m_location, empty);
    m_silent = 0;
    m_dateAdded = QDateTime();
    m_lastPlayed = QDateTime();
    m_channelFlags = 0;
    m_userData = 0;
    m_number = 0;
    m_wordPair = 0;
    m_playCount = 0;
    m_stateFlags = 0;
    m_onOffValue = 0;
    m_favorite = 0;
    m_preset = 0;
    m_openAsWebsite = 0;
    emptyText(m_stationID, empty);
    emptyText(m_broadcaster, empty);
    m_song.clear();
    m_metadata = 0;
    // 5 has no case in comparisonText() and so reads as ">=".
    m_comparison = 5;
    m_seconds = 0;
    m_recordingFormat = QString();
    m_recordingDateFormat = QString();
    m_recordingFolder = QString();
    emptyText(m_userName, empty);
    emptyText(m_password, empty);
    m_flag = false;
    m_startLastUrl = false;
    m_membersOnly = false;
    m_external = false;
}

QString Station::comment() const
{
    // A comment with a '|' also refreshes the cached login here, although the method is const.
    return splitComment();
}

QString Station::numberText() const
{
    return m_number == 0 ? QString() : QString::number(m_number);
}

QString Station::playCountText() const
{
    return QString::number(m_playCount);
}

bool Station::isRealMediaUrl(const QString &url) const
{
    if (url.isEmpty())
        return false;
    if (url.contains(QLatin1String("rtsp://"), Qt::CaseInsensitive))
        return true;
    const int dot = url.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringRef extension = url.midRef(dot + 1);
    return extension == QLatin1String("ram") || extension == QLatin1String("rm")
        || extension == QLatin1String("smil");
}

// The first difference wins, and the order of the tests is not the order of the codes: when
// country and text1 both differ the result is 6, not 5. A null other gives -1, the same as no
// difference.
int Station::compare(const Station *other) const
{
    if (!other)
        return -1;
    if (m_website != other->m_website)
        return 2;
    if (m_genre != other->m_genre)
        return 3;
    if (m_name != other->m_name)
        return 4;
    if (m_country != other->m_country)
        return 6;
    if (m_text1 != other->m_text1)
        return 5;
    if (m_network != other->m_network)
        return 7;
    // comment() drops the login section, so two records that differ only in their user name or
    // password compare as equal here.
    if (comment() != other->comment())
        return 8;
    return -1;
}

void Station::addStream(const StationStream &stream, bool makeCurrent)
{
    m_streams.append(new StationStream(stream));
    if (makeCurrent)
        m_currentStream = stream;
}

void Station::clearStreams()
{
    // The current stream is kept, so currentUrl() still answers after this.
    deleteStreams();
}

void Station::updateStream(const StationStream &stream)
{
    // qAsConst keeps the loop from detaching the list. Only the first entry with the same URL is
    // replaced; an unknown URL changes nothing, and the current stream is not touched.
    for (StationStream *entry : qAsConst(m_streams)) {
        if (entry->url() == stream.url()) {
            *entry = stream;
            return;
        }
    }
}

bool Station::hasStreamUrl(const QString &url) const
{
    for (const StationStream *entry : m_streams) {
        if (entry->url() == url)
            return true;
    }
    return false;
}

bool Station::isEmpty() const
{
    return m_stationID.isEmpty() && m_currentStream.url().isEmpty();
}

bool Station::hasNoStationID() const
{
    return m_stationID.isEmpty() || m_stationID == QLatin1String("0");
}

bool Station::isUserStation() const
{
    // The list decides here, so a record that has only a current stream is no user station.
    return hasNoStationID() && !m_streams.isEmpty();
}

bool Station::isComplete() const
{
    return !m_stationID.isEmpty() && !m_name.isEmpty() && !m_currentStream.url().isEmpty();
}

bool Station::isSameStation(const Station &other) const
{
    // A record without an ID never matches, so two stations without one are not taken for the
    // same.
    if ((isEmpty() && other.isEmpty()) || m_stationID.isEmpty())
        return false;
    return m_stationID == other.m_stationID;
}

bool Station::firstStreamHasOption4() const
{
    return !m_streams.isEmpty() && m_streams.first()->option() == 4;
}

QString Station::name(bool forMenu) const
{
    if (!forMenu)
        return m_name;
    QString text = m_name;
    // Qt menus read a single '&' as a shortcut mark, so "R&B" has to become "R&&B" to show
    // correctly.
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

const QString &Station::customTag() const
{
    return m_currentStream.customTag().isEmpty() ? m_customTag : m_currentStream.customTag();
}

QString Station::customMetaDataTag() const
{
    const QString &tag = customTag();
    if (!tag.trimmed().startsWith(QLatin1Char('{')))
        return tag;
    bool ok = false;
    const QVariant options = QT_EXT::parseJson(tag, &ok);
    // A text that begins like an object but does not parse as one is still used as a plain
    // pattern.
    if (!ok || options.type() != QVariant::Map)
        return tag;
    return options.toMap().value(QStringLiteral("CustomMetaDataTag")).toString();
}

void Station::setComment(const QString &comment)
{
    // Always take the new text; the login is taken from it again on demand.
    m_comment = comment;
    // userName() and password() rescan only while their field is empty, so a login left here would
    // outlive the comment it came from.
    m_userName = QLatin1String("");
    m_password = QLatin1String("");
}

QString Station::splitComment() const
{
    if (m_comment.isEmpty())
        return QString();
    // A login is recognised only in text that has a '|' somewhere. Text without one is returned
    // whole, and the cached fields stay as they are.
    if (!m_comment.contains(QLatin1Char('|')))
        return m_comment;
    m_userName = loginField(m_comment, kUserKey);
    m_password = loginField(m_comment, kPasswordKey);
    // The login section starts at whichever key comes first, so a password
    // without a user name is cut off too.
    int cut = m_comment.indexOf(kUserKey);
    const int passwordAt = m_comment.indexOf(kPasswordKey);
    if (passwordAt >= 0 && (cut < 0 || passwordAt < cut))
        cut = passwordAt;
    // For "Jazz|Username=u|Password=p|" the cut is at 5, so the result is "Jazz|": the bar before
    // the login stays. Everything from the first key on is dropped, other text included.
    return cut < 0 ? m_comment : m_comment.left(cut);
}

const QString &Station::userName() const
{
    if (m_userName.isEmpty())
        splitComment();
    return m_userName;
}

const QString &Station::password() const
{
    if (m_password.isEmpty())
        splitComment();
    return m_password;
}

bool Station::isInsertAction() const
{
    // An empty action counts as insert, so a cleared record already answers true.
    return m_editAction.isEmpty() || m_editAction.compare(QLatin1String("insert"), Qt::CaseInsensitive) == 0;
}

bool Station::isDeleteAction() const
{
    return m_editAction.compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
}

bool Station::isModifyAction() const
{
    return m_editAction.compare(QLatin1String("modify"), Qt::CaseInsensitive) == 0;
}

QString Station::dateAddedText(bool storeForm) const
{
    if (!m_dateAdded.isValid())
        return QString();
    // The display form is fixed to the day; setDateFormat() has no effect on it.
    return storeForm ? storeDateText(m_dateAdded) : m_dateAdded.toString(kDayFormat);
}

void Station::setDateAddedText(const QString &text, bool storeForm)
{
    parseDate(m_dateAdded, text, storeForm);
}

QString Station::lastPlayedText(bool storeForm) const
{
    return formatDate(m_lastPlayed, storeForm);
}

QString Station::lastPlayedDayText(bool storeForm) const
{
    if (!m_lastPlayed.isValid())
        return QString();
    return storeForm ? storeDateText(m_lastPlayed) : m_lastPlayed.toString(kDayFormat);
}

QString Station::formatDate(const QDateTime &date, bool storeForm) const
{
    if (!date.isValid())
        return QString();
    return storeForm ? storeDateText(date) : date.toString(m_dateFormat);
}

void Station::parseDate(QDateTime &target, const QString &text, bool storeForm)
{
    target = storeForm ? parseStoreDate(text) : parseTextDate(text);
}

QString Station::channelFlagsText() const
{
    // The qualified name is needed: unqualified, the member would hide the free function of the
    // same name.
    return BASS::channelFlagsText(static_cast<quint32>(m_channelFlags));
}

void Station::setLowWord(int value)
{
    // The low half is cleared before the new bits go in. The mask keeps 16 bits of the value, so
    // -1 is stored as 0xFFFF and lowWord() returns 65535.
    m_wordPair = (m_wordPair & 0xFFFF0000u) | (quint32(value) & 0xFFFFu);
}

void Station::setHighWord(int value)
{
    // With 0x00000005 stored, setting 2 gives 0x00020005; the low half is kept.
    m_wordPair = (m_wordPair & 0x0000FFFFu) | ((quint32(value) & 0xFFFFu) << 16);
}

void Station::setPlaying(bool on)
{
    // Only the one bit changes, so a record can be playing and recording at once: 2 | 4 = 6.
    if (on)
        m_stateFlags |= StatePlaying;
    else
        m_stateFlags &= ~StatePlaying;
}

void Station::setRecording(bool on)
{
    if (on)
        m_stateFlags |= StateRecording;
    else
        m_stateFlags &= ~StateRecording;
}

QString Station::stateText() const
{
    // Playing is tested first, so a station that plays and records reads as "Playing".
    if (isPlaying())
        return QStringLiteral("Playing");
    if (isRecording())
        return QStringLiteral("Recording");
    return QStringLiteral("Stopped");
}

QString Station::comparisonText() const
{
    switch (m_comparison) {
    case 1: return QStringLiteral("=");
    case 2: return QStringLiteral("<");
    case 3: return QStringLiteral(">");
    case 4: return QStringLiteral("<=");
    default: return QStringLiteral(">=");
    }
}

QString Station::secondsText() const
{
    return clockText(m_seconds);
}

QString Station::streamTypeName(int code, const QString &defaultText)
{
    switch (code) {
    case StreamTypeMP3: return QStringLiteral("MP3");
    case StreamTypeWMA: return QStringLiteral("WMA");
    case StreamTypeAAC: return QStringLiteral("AAC");
    case StreamTypeOGG: return QStringLiteral("OGG");
    case StreamTypeRealPlayer: return QStringLiteral("RealPlayer");
    case StreamTypeFLAC: return QStringLiteral("FLAC");
    case StreamTypeMP3Pro: return QStringLiteral("MP3 Pro");
    case StreamTypeMP4: return QStringLiteral("MP4");
    case StreamTypeWebsite: return QStringLiteral("Website");
    default: return defaultText.isEmpty() ? QStringLiteral("Unknown") : defaultText;
    }
}

int Station::streamTypeFromName(const QString &name)
{
    struct Entry { const char *name; int code; };
    static const Entry table[] = {
        { "MP3 Pro", StreamTypeMP3Pro }, { "MP3", StreamTypeMP3 },
        { "FLAC", StreamTypeFLAC }, { "OGG", StreamTypeOGG },
        { "AAC", StreamTypeAAC }, { "WMA", StreamTypeWMA },
        { "Windows", StreamTypeWMA }, { "RealPlayer", StreamTypeRealPlayer },
        { "MP4", StreamTypeMP4 }, { "Website", StreamTypeWebsite },
    };
    // The first name found inside the text wins, so "MP3 Pro" has to stand before "MP3": in the
    // other order "MP3 Pro" would give 1 instead of 7.
    for (const Entry &entry : table) {
        if (name.contains(QLatin1String(entry.name), Qt::CaseInsensitive))
            return entry.code;
    }
    return StreamTypeNone;
}

QString Station::playerName(int code)
{
    switch (code) {
    case 1: return QStringLiteral("Windows Player");
    case 2: return QStringLiteral("Real Player");
    case 3: return QStringLiteral("Flash Player");
    default: return QString();
    }
}

bool Station::isPlaylistUrl(const QString &url)
{
    for (const char *extension : { ".m3u", ".asx", ".wpl", ".pls" }) {
        // The extension may stand anywhere, so a query behind it does not matter: "list.PLS?id=1"
        // is a playlist.
        if (url.contains(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int Station::stateFlagsFromText(const QString &text)
{
    // The reverse of stateText(): "Stopped", like any other text, gives 0, which means neither bit
    // is set.
    if (text.compare(QLatin1String("Playing"), Qt::CaseInsensitive) == 0)
        return StatePlaying;
    if (text.compare(QLatin1String("Recording"), Qt::CaseInsensitive) == 0)
        return StateRecording;
    return 0;
}

bool Station::isOfflineText(const QString &text)
{
    return text == QLatin1String("Offline");
}

} // namespace BASS
