/*
 * Holds one song's tags, playback state and picture as plain values, and a list that may own such
 * songs. The text getters derive display forms from those values on each call, mostly giving an
 * empty string for a value that is not set, while the text setters take the same forms apart
 * again. Copying goes field by field through copy(), with the picture shared between the copies.
 * In the list, the ownership flag fixed at construction decides whether removing or clearing also
 * deletes.
 */
#include "song.h"

#include "formatting.h"
#include "recordtext.h"

#include <QFileInfo>
#include <QLocale>

namespace BASS {

Song::Song()
{
    clear();
}

// A QObject cannot be copied, so the new song starts without a parent. clear() runs first because
// copy() does not carry m_tagType over, which leaves it 0 here.
Song::Song(const Song &other)
    : QObject(nullptr)
{
    clear();
    copy(other);
}

Song::~Song() = default;

namespace {

// Makes the text empty and not null, as the fields of a cleared song hold
// it; one that already is stays as it is.
void makeEmpty(QString &text)
{
    static const QString empty = QLatin1String("");
    if (!text.isEmpty() || text.isNull())
        text = empty;
}

} // namespace

// A new field needs a line here and, if copies should have it, one in copy().
void Song::clear()
{
    m_duration = 0;
    m_bitrate = 0;
    m_trackNumber = 0;
    m_number3 = -1;
    m_tagType = 0;
    m_year = 0;
    m_recordingValue = 0;
    m_lastFmTrackId = 0;
    makeEmpty(m_artist);
    makeEmpty(m_album);
    makeEmpty(m_title);
    makeEmpty(m_genre);
    makeEmpty(m_comment);
    makeEmpty(m_imageUrl);
    makeEmpty(m_filePath);
    makeEmpty(m_lyrics);
    makeEmpty(m_location);
    makeEmpty(m_trackAuth);
    makeEmpty(m_errorText);
    m_state = StateNone;
    m_date = QDateTime();
    m_hasLyrics = 0;
    m_hasPicture = 0;
    m_tagsRead = 0;
    m_picture.reset();
}

void Song::copy(const Song &other)
{
    if (&other == this)
        return;
    m_duration = other.m_duration;
    m_bitrate = other.m_bitrate;
    m_trackNumber = other.m_trackNumber;
    m_number3 = other.m_number3;
    m_year = other.m_year;
    m_recordingValue = other.m_recordingValue;
    m_lastFmTrackId = other.m_lastFmTrackId;
    m_artist = other.m_artist;
    m_album = other.m_album;
    m_title = other.m_title;
    m_genre = other.m_genre;
    m_comment = other.m_comment;
    m_imageUrl = other.m_imageUrl;
    m_filePath = other.m_filePath;
    m_lyrics = other.m_lyrics;
    m_location = other.m_location;
    m_trackAuth = other.m_trackAuth;
    m_errorText = other.m_errorText;
    m_state = other.m_state;
    m_date = other.m_date;
    m_hasLyrics = other.m_hasLyrics;
    m_hasPicture = other.m_hasPicture;
    m_tagsRead = other.m_tagsRead;
    // Both songs now point to one pixmap. setPicture() and clear() replace or drop the pointer,
    // not the pixmap, so neither changes the other song's picture.
    m_picture = other.m_picture;
}

// An exact, case-sensitive comparison; two songs with no artist and no title count as the same.
bool Song::sameTrack(const Song &other) const
{
    return m_artist == other.m_artist && m_title == other.m_title;
}

QString Song::durationText() const
{
    if (m_duration == 0)
        return QString();
    QString text;
    return QT_EXT::formatHms(m_duration, text);
}

QString Song::bitrateText() const
{
    return m_bitrate == 0 ? QString() : QString::number(m_bitrate);
}

QString Song::bitrateKbpsText() const
{
    return m_bitrate == 0 ? QString() : QStringLiteral("%1 kbps").arg(m_bitrate);
}

QString Song::trackNumberText() const
{
    return m_trackNumber > 0 ? QString::number(m_trackNumber) : QString();
}

void Song::setTrackNumberText(const QString &text)
{
    // Empty text keeps the present number, but text that is not a whole number, such as "3/12",
    // sets 0.
    if (!text.isEmpty())
        m_trackNumber = text.toInt();
}

QString Song::numberedTitle() const
{
    if (m_trackNumber != 0)
        return QStringLiteral("%1. %2").arg(m_trackNumber).arg(m_title);
    return m_title;
}

void Song::setNumber3(int value)
{
    m_number3 = value;
    // The image URL is dropped with every new value, so one that should stay has to be set after
    // this call.
    m_imageUrl = QLatin1String("");
}

QString Song::yearText() const
{
    return m_year > 0 ? QString::number(m_year) : QString();
}

void Song::setYearText(const QString &text)
{
    if (!text.isEmpty())
        m_year = text.toInt();
}

QString Song::title(bool clean) const
{
    if (!clean)
        return m_title;
    int cut = m_title.indexOf(QLatin1Char('('));
    // Zero counts as not found, so a title that opens with a bracket is not cut to nothing. "Song
    // (Live)" is cut at 5 and trimmed to "Song".
    if (cut <= 0)
        cut = m_title.indexOf(QLatin1String(" '"));
    if (cut <= 0)
        return m_title;
    return m_title.left(cut).trimmed();
}

QString Song::fileName() const
{
    return QFileInfo(m_filePath).fileName();
}

QString Song::fileSuffix() const
{
    return QFileInfo(m_filePath).suffix();
}

QString Song::artistTitle(bool forMenu) const
{
    QString text = m_title.isEmpty() ? m_artist : m_artist + QLatin1String(" - ") + m_title;
    // Menus take a single "&" as the shortcut mark and show a doubled one as "&".
    if (forMenu)
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

void Song::setArtistTitle(const QString &text)
{
    const QString separator = QStringLiteral(" - ");
    const int at = text.indexOf(separator);
    if (at < 0) {
        m_artist = text;
        m_title = QLatin1String("");
        return;
    }
    m_artist = text.left(at);
    int from = at + separator.size();
    // Repeated separators are skipped, so "A -  - B" gives the title "B". A later one stays in the
    // title: "A - B - C" gives "A" and "B - C".
    while (text.midRef(from).startsWith(separator))
        from += separator.size();
    m_title = text.mid(from);
}

void Song::parseArtistTitle(const QString &text)
{
    // Unlike setArtistTitle(), this splits at the first hyphen even without blanks around it: "X-Y
    // - Z" gives "X" and "Y - Z".
    const int at = text.indexOf(QLatin1Char('-'));
    if (at < 0) {
        m_artist = text.trimmed();
        m_title = QLatin1String("");
        return;
    }
    m_artist = text.left(at).trimmed();
    int from = at + 1;
    auto skipBlanks = [&] {
        while (from < text.size() && text.at(from) == QLatin1Char(' '))
            ++from;
    };
    skipBlanks();
    // One more hyphen is passed over, so "A -- B" and "A - - B" both give the title "B".
    if (from < text.size() && text.at(from) == QLatin1Char('-'))
        ++from;
    skipBlanks();
    m_title = text.mid(from).trimmed();
}

void Song::setLyrics(const QString &lyrics)
{
    m_lyrics = lyrics;
    // Set for an empty text too.
    m_hasLyrics = 1;
}

QString Song::lyricsHtml() const
{
    QString html = m_lyrics;
    // Lyrics with a break tag in any letter case keep their newlines as they are, since converting
    // those would double the breaks.
    if (!html.contains(QLatin1String("<br"), Qt::CaseInsensitive)) {
        // The pair goes first; replacing "\n" alone would leave a "\r" before each tag.
        html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        html.replace(QLatin1String("\n"), QLatin1String("<br>"));
    }
    html.remove(QLatin1String("<u>"));
    html.remove(QLatin1String("</u>"));
    return html;
}

QString Song::plainLyrics(bool keepLineBreaks) const
{
    QString text = m_lyrics;
    // Without line breaks the lines join with nothing between them: "one<br>two" becomes "onetwo".
    // Newline characters already in the lyrics stay either way.
    const QString lineBreak = keepLineBreaks ? QStringLiteral("\n") : QString();
    for (const char *tag : { "<br>", "<br/>", "<br />" })
        text.replace(QLatin1String(tag), lineBreak);
    for (const char *tag : { "<u>", "</u>", "<b>", "</b>" })
        text.remove(QLatin1String(tag));
    return text;
}

bool Song::isLyricsHtml() const
{
    // A rough test: any text with both signs passes, even "a > b < c".
    return m_lyrics.contains(QLatin1Char('<')) && m_lyrics.contains(QLatin1Char('>'));
}

void Song::setRecording(bool on, int value)
{
    // Switching off resets the state to StateNone whatever it was before, so a closing state has
    // to be set afterwards.
    m_state = on ? StateRecording : StateNone;
    m_recordingValue = on ? value : 0;
}

QString Song::currentStateText() const
{
    // An error shows the song's own message in place of the general text from stateText().
    if (m_state == StateError)
        return m_errorText;
    return stateText(m_state);
}

QString Song::stateText(int code)
{
    switch (code) {
    case StateError: return QStringLiteral("Bass error");
    case StateTimedOut: return QStringLiteral("Timed out");
    case StateStopped: return QStringLiteral("Stopped");
    case StateBuffering: return QStringLiteral("Buffering");
    case StatePlaying: return QStringLiteral("Playing");
    case StatePaused: return QStringLiteral("Paused");
    case StateFinished: return QStringLiteral("Finished");
    case StateRecording: return QStringLiteral("Recording");
    case StateRecorded: return QStringLiteral("Recorded");
    case StateSkipped: return QStringLiteral("Skipped");
    // Shares its text with StateFinished, so a text cannot be turned back into its code.
    case StateDone: return QStringLiteral("Finished");
    default: return QString();
    }
}

void Song::setDateNow()
{
    m_date = QDateTime::currentDateTime();
}

QString Song::dateText(bool storeForm) const
{
    if (!m_date.isValid())
        return QString();
    return storeForm ? storeDateText(m_date) : textDateText(m_date);
}

void Song::setPicture(const QPixmap &picture)
{
    m_picture = QSharedPointer<QPixmap>::create(picture);
}

Songs::Songs(int owns)
    : m_owns(owns == 1)
{
}

Songs::~Songs()
{
    clear();
}

// The caller gets the song and must delete it if the list owned it; an index out of range gives
// null.
Song *Songs::take(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void Songs::removeAt(int index)
{
    Song *song = take(index);
    // For an index out of range this deletes null, which does nothing.
    if (m_owns)
        delete song;
}

void Songs::clear()
{
    // The list is emptied before any song is deleted, so code that runs on a song's destruction
    // finds no dangling pointers in it.
    const QVector<Song *> items = std::exchange(m_items, {});
    if (m_owns)
        qDeleteAll(items);
}

} // namespace BASS
