/*
 * Keeps the data of one track record and handles its copying, ids, cover art and XML form. setName
 * splits a display name and, when no track id is stored, hashes one from that name, whereas
 * createUniqueID takes its id from the clock. writeXml and readXml are counterparts and have to
 * agree on element names; both pass texts through xmlText. The id generator's static state is
 * guarded by a mutex, but the fields of a record are not, so sharing a record between threads
 * needs a lock outside.
 */
#include "trackinfo.h"
#include "logcategories.h"

#include "recordtext.h"
#include "stringhash.h"
#include "tracklist.h"
#include "outsidepictures.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace BASS {

namespace {

// The stored spelling of the flags. readXml compares exactly, so "Yes" or an empty element reads
// as false.
const QString kYes = QStringLiteral("yes");
const QString kNo = QStringLiteral("no");

// The hash of the current time in the text date form. A second id within
// the same second salts the text with a serial number, so ids stay unique
// while keeping the stored form (hexadecimal of the string hash).
QString nextUniqueID()
{
    // These statics are shared by all records; the lock below is held until the id is entered in
    // the set, so two threads cannot take the same one.
    static QMutex mutex;
    static QString second;
    static QSet<QString> issued;
    static quint32 serial = 0;

    QMutexLocker lock(&mutex);
    const QString stamp = textDateText(QDateTime::currentDateTime());
    // Issued ids are kept only while the stamp stays the same, which keeps the set small.
    if (stamp != second) {
        second = stamp;
        issued.clear();
    }
    QString id = hashHex(stamp);
    // The first call in a second hashes the stamp alone; with serial at 0, the next two hash the
    // stamp with "#1" and "#2" added. The loop runs again if a salted hash was itself already
    // issued.
    while (issued.contains(id))
        id = hashHex(stamp + QLatin1Char('#') + QString::number(++serial));
    issued.insert(id);
    return id;
}

// The text without the characters XML 1.0 cannot carry (control characters
// other than tab and line breaks, U+FFFE, U+FFFF, unpaired surrogates): the
// stream writer would otherwise leave a document that no reader accepts.
QString xmlText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A complete pair is copied whole and i steps over its low half. Without this branch the
        // surrogate test below would drop both halves of every character above U+FFFF.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            clean += c;
            clean += text.at(++i);
            continue;
        }
        const ushort u = c.unicode();
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD))
            continue;
        clean += c;
    }
    return clean;
}

} // namespace

TrackInfo::TrackInfo(QObject *parent)
    : QObject(parent)
{
    clear();
    qCDebug(lcEngine, "TrackInfo::TrackInfo");
}

// QObject cannot be copied, so the new record starts without parent or signal connections, and
// whoever creates it must see to its lifetime.
TrackInfo::TrackInfo(const TrackInfo &other)
    : QObject(nullptr)
{
    clear();
    copyFrom(other);
}

TrackInfo &TrackInfo::operator=(const TrackInfo &other)
{
    if (&other != this)
        copyFrom(other);
    return *this;
}

TrackInfo::~TrackInfo()
{
    qCDebug(lcEngine, "TrackInfo::~TrackInfo");
}

// Lists the fields by hand: a new member has to be added here, or copies and assignments lose it.
void TrackInfo::copyFrom(const TrackInfo &other)
{
    // Copies the pointer, not the bytes, so both records now use one buffer.
    m_coverArt = other.m_coverArt;
    m_trackID = other.m_trackID;
    m_uniqueID = other.m_uniqueID;
    m_artist = other.m_artist;
    m_title = other.m_title;
    m_station = other.m_station;
    m_url = other.m_url;
    m_file = other.m_file;
    m_genre = other.m_genre;
    m_preview = other.m_preview;
    m_videoID = other.m_videoID;
    m_dateTime = other.m_dateTime;
    m_duration = other.m_duration;
    m_wishList = other.m_wishList;
    m_video = other.m_video;
    m_checked = other.m_checked;
    m_played = other.m_played;
}

void TrackInfo::clear()
{
    // Gives up this record's hold only; copies that share the buffer keep their picture.
    m_coverArt.reset();
    m_wishList = false;
    m_video = false;
    m_checked = false;
    m_played = false;
    m_artist.clear();
    m_title.clear();
    m_url.clear();
    m_file.clear();
    m_preview.clear();
    m_genre.clear();
    m_station.clear();
}

void TrackInfo::createUniqueID()
{
    m_uniqueID = nextUniqueID();
}

QString TrackInfo::timeText() const
{
    // An invalid date gives an empty text.
    return m_dateTime.toString(QStringLiteral("hh:mm"));
}

int TrackInfo::durationValue() const
{
    return m_duration.toInt(); // 0 when it is no number
}

void TrackInfo::artistTitle(QString &artist, QString &title) const
{
    artist = m_artist;
    title = m_title;
}

void TrackInfo::setName(const QString &text, bool isVideo)
{
    // "A - B - C" gives artist "A" and title "B". Empty parts are kept so that " - B" still puts
    // "B" in the title and not in the artist.
    const QStringList parts = text.split(QStringLiteral(" - "), Qt::KeepEmptyParts);
    if (parts.size() < 2) {
        m_artist = text;
    } else {
        m_artist = parts.at(0);
        m_title = parts.at(1);
    }
    // A stored id wins over the new name, so renaming a record does not change the key it is known
    // by.
    if (!m_trackID.isEmpty())
        return;
    QString key = name(false);
    if (!key.isEmpty() && isVideo) {
        // The suffix keeps a video and an audio track of the same name apart.
        key += QLatin1String("_video");
        m_video = true;
    }
    // Lower case makes the id independent of spelling: "A - B" and "a - B" both hash "a - b", or
    // "a - b_video" for a video.
    m_trackID = hashHex(key.toLower());
}

QString TrackInfo::name(bool cutAtParenthesis) const
{
    QString text = m_artist;
    if (!m_title.isEmpty())
        text += QLatin1String(" - ") + m_title;
    if (cutAtParenthesis) {
        const int bracket = text.indexOf(QLatin1Char('('));
        // "A - B (Live)" has its bracket at 6 and becomes "A - B". A name that starts with the
        // bracket stays whole, as cutting at 0 would leave nothing.
        if (bracket > 0)
            text = text.left(bracket).trimmed();
    }
    return text;
}

bool TrackInfo::isSameTrack(const TrackInfo &other) const
{
    // Exact and case-sensitive; the ids take no part.
    return m_artist == other.m_artist && m_title == other.m_title && m_station == other.m_station;
}

bool TrackInfo::operator<(const TrackInfo &other) const
{
    // Orders by artist alone, so two titles of one artist count as equal and only a stable sort
    // keeps their order.
    return m_artist.compare(other.m_artist, Qt::CaseInsensitive) < 0;
}

bool TrackInfo::isCoverArtEmpty() const
{
    return !m_coverArt || m_coverArt->isEmpty();
}

void TrackInfo::setCoverArt(const QImage &picture)
{
    // An existing buffer is reused, so the new picture also shows in the copies that share it.
    // Calling clearCoverArt first gives this record a buffer of its own.
    if (!m_coverArt)
        m_coverArt = QSharedPointer<QByteArray>::create();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null picture writes nothing, which leaves empty bytes that isCoverArtEmpty reports as no
    // cover.
    picture.save(&buffer, "JPG");
    *m_coverArt = bytes;
}

void TrackInfo::setCoverArt(const QPixmap &picture)
{
    setCoverArt(picture.toImage());
}

void TrackInfo::coverArt(QImage &picture) const
{
    if (!m_coverArt)
        return;
    // Without cover art, or when the bytes do not decode, the caller's picture stays as it was, so
    // a placeholder can be set beforehand.
    const QImage loaded = QT_EXT::readOutsidePicture(*m_coverArt);
    if (!loaded.isNull())
        picture = loaded;
}

void TrackInfo::coverArt(QPixmap &picture) const
{
    if (!m_coverArt)
        return;
    QPixmap loaded;
    if (QT_EXT::loadOutsidePixmap(loaded, *m_coverArt))
        picture = loaded;
}

void TrackInfo::readXml(QXmlStreamReader &reader)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("track"))
            return;
        if (!reader.isStartElement())
            continue;
        // The name is copied before readElementText moves the reader on to the child's end
        // element.
        const QString element = reader.name().toString();
        // Kept as the list file can hold it, so a record reads back as it was.
        const QString text = xmlText(reader.readElementText(QXmlStreamReader::IncludeChildElements));
        // Elements not named here, such as trackName, are skipped, and a field whose element is
        // missing keeps its value; start with a fresh record.
        if (element == QLatin1String("trackUniqueID"))
            m_uniqueID = text;
        else if (element == QLatin1String("trackID"))
            m_trackID = text;
        else if (element == QLatin1String("trackArtist"))
            m_artist = text;
        else if (element == QLatin1String("trackTitle"))
            m_title = text;
        else if (element == QLatin1String("trackURL"))
            m_url = text;
        else if (element == QLatin1String("trackStation"))
            m_station = text;
        else if (element == QLatin1String("trackDateTime"))
            m_dateTime = parseTextDate(text);
        else if (element == QLatin1String("trackPreview"))
            m_preview = text;
        else if (element == QLatin1String("trackFile"))
            m_file = text;
        else if (element == QLatin1String("trackDuration"))
            m_duration = text;
        else if (element == QLatin1String("trackGenre"))
            m_genre = text;
        else if (element == QLatin1String("WishList"))
            m_wishList = text == kYes;
        else if (element == QLatin1String("Video"))
            m_video = text == kYes;
        else if (element == QLatin1String("VideoID"))
            m_videoID = text;
    }
}

void TrackInfo::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("track"));
    // Writes the stored field rather than uniqueID(), so a record without a unique id does not
    // come back with its track id in that place.
    writer.writeTextElement(QStringLiteral("trackUniqueID"), xmlText(m_uniqueID));
    writer.writeTextElement(QStringLiteral("trackID"), xmlText(m_trackID));
    // Derived from artist and title, which are stored separately below. The checked and played
    // flags and the cover art are not written.
    writer.writeTextElement(QStringLiteral("trackName"), xmlText(name(false)));
    writer.writeTextElement(QStringLiteral("trackArtist"), xmlText(m_artist));
    writer.writeTextElement(QStringLiteral("trackTitle"), xmlText(m_title));
    writer.writeTextElement(QStringLiteral("trackURL"), xmlText(m_url));
    writer.writeTextElement(QStringLiteral("trackStation"), xmlText(m_station));
    writer.writeTextElement(QStringLiteral("trackFile"), xmlText(m_file));
    writer.writeTextElement(QStringLiteral("trackGenre"), xmlText(m_genre));
    writer.writeTextElement(QStringLiteral("trackDateTime"), textDateText(m_dateTime));
    writer.writeTextElement(QStringLiteral("trackPreview"), xmlText(m_preview));
    writer.writeTextElement(QStringLiteral("trackDuration"), xmlText(m_duration));
    writer.writeTextElement(QStringLiteral("WishList"), m_wishList ? kYes : kNo);
    writer.writeTextElement(QStringLiteral("Video"), m_video ? kYes : kNo);
    writer.writeTextElement(QStringLiteral("VideoID"), xmlText(m_videoID));
    writer.writeEndElement();
}

bool TrackInfo::saveList(const QString &path, const TrackList &tracks)
{
    return saveTracks(path, tracks);
}

bool TrackInfo::loadList(const QString &path, TrackHash &tracks)
{
    return loadTracks(path, tracks);
}

} // namespace BASS
