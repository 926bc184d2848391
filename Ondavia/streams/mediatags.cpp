/*
 * Fills a song from the tags of its audio file, and writes the tags of queued songs back into
 * their files. readTags asks detectFormat for the format, tries that format's readers in a set
 * order and stores the kind of tag on the song. The readers open the file themselves by the song's
 * path, and setProperties turns to FFmpeg where TagLib gives no bitrate or duration. In the other
 * direction queueTags copies songs into a list guarded by m_queueLock, and sendQueuedTags takes
 * them out one by one and hands them to the virtual sendTags.
 */
#include "mediatags.h"

#include "settings/appsettings.h"
#include "core/recordingtags.h"
#include "core/mainwindowapi.h"
#include "ipcsocket.h"
#include "windowsmedialibrary.h"
#include "outsidepictures.h"

#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/xiphcomment.h>

#include "audio/audioapi.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QPixmap>

Q_LOGGING_CATEGORY(lcMediaTags, "ondavia.mediatags", QtWarningMsg)

namespace {

QString text(const TagLib::String &value)
{
    return value.isNull() ? QString() : QString::fromUtf8(value.toCString(true));
}

// The result is a temporary at the call sites, so its constData() may be used within the same
// expression but must not be kept in a pointer.
QByteArray fileName(const QString &path)
{
    return QFile::encodeName(path);
}

// Picture bytes decoded by their own format; an empty picture when they do
// not decode.
QPixmap decodePicture(const char *data, unsigned int size)
{
    // fromRawData does not copy: the caller's bytes must stay alive until the picture has been
    // decoded.
    const QImage image = QT_EXT::readOutsidePicture(QByteArray::fromRawData(data, int(size)));
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

// What FFmpeg reads of a file TagLib has no reader for (a raw ADTS AAC
// stream): bitrate, duration and the container's tags.
struct StreamFacts
{
    bool opened = false;
    int bitrate = 0;
    int duration = 0;
    QString artist, album, title, comment;
};

StreamFacts probeStream(const QString &path)
{
    const ondaudio::StreamFacts read = ondaudio::probeStreamFacts(fileName(path).constData());
    StreamFacts facts;
    facts.opened = read.opened;
    facts.bitrate = read.bitrate;
    facts.duration = read.duration;
    facts.artist = QString::fromStdString(read.artist);
    facts.album = QString::fromStdString(read.album);
    facts.title = QString::fromStdString(read.title);
    facts.comment = QString::fromStdString(read.comment);
    return facts;
}

// Bitrate (kbit/s) and whole seconds, from TagLib's reading of the audio,
// else from FFmpeg's.
void setProperties(BASS::Song &song, const TagLib::AudioProperties *properties)
{
    // Zero stands for "not known", also when TagLib has no properties at all. The two values are
    // filled in separately: with 128 kbit/s and 0 seconds from TagLib, the bitrate stays 128 and
    // the duration alone comes from FFmpeg. A clip under one second also has 0 whole seconds and
    // so is probed too.
    int bitrate = properties ? properties->bitrate() : 0;
    int duration = properties ? properties->lengthInSeconds() : 0;
    if (bitrate <= 0 || duration <= 0) {
        const StreamFacts facts = probeStream(song.filePath());
        if (bitrate <= 0)
            bitrate = facts.bitrate;
        if (duration <= 0)
            duration = facts.duration;
    }
    // Negative values, from either source, end up as 0.
    song.setBitrate(qMax(0, bitrate));
    song.setDuration(qMax(0, duration));
}

// Overwrites the four texts even when the tag lacks them, so an earlier artist or title does not
// survive. Genre and year are left to the callers, which set them when the tag has a value.
void setTextFields(BASS::Song &song, const TagLib::Tag &tag)
{
    song.setArtist(text(tag.artist()));
    song.setAlbum(text(tag.album()));
    song.setTitle(text(tag.title()));
    song.setComment(text(tag.comment()));
}

TagLib::String firstField(const TagLib::Ogg::XiphComment &comment, const char *name)
{
    // TagLib keeps Xiph field names in upper case, so the name must be passed that way. find() on
    // the const map also avoids adding an entry for a missing name.
    const TagLib::Ogg::FieldListMap &fields = comment.fieldListMap();
    const auto it = fields.find(name);
    return it == fields.end() || it->second.isEmpty() ? TagLib::String() : it->second.front();
}

// Xiph comments (OGG and FLAC): the text fields, genre and year, and with
// full the lyrics and the first picture.
void readXiph(BASS::Song &song, const TagLib::Ogg::XiphComment &comment, bool full,
              const TagLib::List<TagLib::FLAC::Picture *> &pictures)
{
    setTextFields(song, comment);
    // An absent genre, or a year of 0, leaves what the song already holds.
    if (!comment.genre().isEmpty())
        song.setGenre(text(comment.genre()));
    if (comment.year() > 0)
        song.setYear(int(comment.year()));
    if (!full)
        return;
    const QString lyrics = text(firstField(comment, "LYRICS"));
    if (!lyrics.isEmpty())
        song.setLyrics(lyrics);
    if (!pictures.isEmpty()) {
        // The byte vector is held in a local because decodePicture reads the bytes in place. A
        // first picture that does not decode is still set, as an empty pixmap.
        const TagLib::ByteVector data = pictures.front()->data();
        song.setPicture(decodePicture(data.data(), data.size()));
    }
}

const TagLib::ASF::Attribute *firstAttribute(const TagLib::ASF::Tag &tag, const char *name)
{
    // The returned pointer leads into the tag's own map, so it is good for as long as the tag and
    // its file object exist. A missing name and an empty list both give null.
    const TagLib::ASF::AttributeListMap &map = tag.attributeListMap();
    const auto it = map.find(name);
    return it == map.end() || it->second.isEmpty() ? nullptr : &it->second.front();
}

QString attributeString(const TagLib::ASF::Tag &tag, const char *name)
{
    const TagLib::ASF::Attribute *attribute = firstAttribute(tag, name);
    return attribute ? text(attribute->toString()) : QString();
}

bool hasMp4Container(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes 4 to 7 hold the box type in an MP4 file, after a four-byte size. A file too short for
    // them compares unequal and counts as not MP4.
    return file.read(8).mid(4) == "ftyp";
}

} // namespace

CMediaTags::SongTags::SongTags()
{
    qCDebug(lcMediaTags) << "SongTags";
}

CMediaTags::SongTags::~SongTags()
{
    qCDebug(lcMediaTags) << "~SongTags";
}

// Songs still in the queue are released here without being sent.
CMediaTags::~CMediaTags() = default;

// Judges the file by its first 16 bytes, or by the 16 bytes behind an ID3v2 tag, and by its ending
// when these match nothing. A file that cannot be opened is thus still judged by its name. Several
// readers call this again to choose their TagLib class.
quint16 CMediaTags::detectFormat(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray head = file.read(16);
        // An ID3v2 tag in front says nothing of the audio behind it.
        if (head.startsWith("ID3") && head.size() >= 10) {
            const auto *b = reinterpret_cast<const uchar *>(head.constData());
            // The tag size is stored in four bytes of seven bits each, without the ten-byte
            // header. Bytes 00 00 02 01 give 2 * 128 + 1 = 257, so the audio starts at offset 267.
            const qint64 size = (qint64(b[6] & 0x7f) << 21) | (qint64(b[7] & 0x7f) << 14)
                | (qint64(b[8] & 0x7f) << 7) | qint64(b[9] & 0x7f);
            // This flag bit announces a ten-byte footer, which the stored size leaves out.
            const qint64 footer = (b[5] & 0x10) ? 10 : 0;
            if (file.seek(10 + size + footer))
                head = file.read(16);
            // Nothing useful follows the tag, so the ID3 tag itself decides for MP3.
            if (head.size() < 4)
                return Mp3Format;
        }
        static const char asf[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
        // Taken again here because head may have been replaced by the bytes behind the ID3 tag.
        const auto *b = reinterpret_cast<const uchar *>(head.constData());
        if (head.startsWith("fLaC"))
            return FlacFormat;
        if (head.startsWith("OggS"))
            return OggFormat;
        // The signature has a zero byte after its first ten, so the length is given as 16; taken
        // as a C string it would end there.
        if (head.size() >= 16 && head.startsWith(QByteArray(asf, 16)))
            return WmaFormat;
        if (head.size() >= 8 && head.mid(4, 4) == "ftyp")
            return AacFormat;
        // The mask checks the sync bits and that both layer bits are zero, and ignores the version
        // and checksum bits. FF F1 matches, since F1 & F6 is F0; FF FB gives F2 and goes on to the
        // MPEG test below.
        if (head.size() >= 2 && b[0] == 0xFF && (b[1] & 0xF6) == 0xF0)
            return AacFormat; // ADTS
        // Nonzero layer bits are what separate MPEG audio from ADTS: for FF FB, FB & 06 is 02. The
        // two tests can therefore not both match.
        if (head.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0)
            return Mp3Format; // an MPEG audio frame
    }
    // Not recognised by its bytes: by its name.
    static const struct { const char *ending; Format format; } endings[] = {
        {".mp3", Mp3Format}, {".aac", AacFormat}, {".wma", WmaFormat}, {".ogg", OggFormat}, {".flac", FlacFormat},
    };
    // An ending outside this list, such as .m4a, stays unknown unless the bytes were recognised
    // above.
    for (const auto &ending : endings) {
        if (path.endsWith(QLatin1String(ending.ending), Qt::CaseInsensitive))
            return quint16(ending.format);
    }
    return UnknownFormat;
}

// The readers are virtual and are tried until one returns true; the ones tried before it may
// already have set bitrate and duration. The kind is stored even when no reader found a tag, so a
// stored kind does not prove that the file carries one.
void CMediaTags::readTags(BASS::Song &song, bool full)
{
    const QString path = song.filePath();
    int kind = 0;
    switch (detectFormat(path)) {
    case Mp3Format:
        // The tag in front, else an APE or ID3v1 tag at the end.
        if (readId3v2(song, full))
            kind = Id3v2Tag;
        else if (readApe(song, full))
            kind = ApeTag;
        else if (readId3v1(song, full))
            kind = Id3v1Tag;
        else
            kind = Id3v2Tag;
        break;
    case WmaFormat:
        readWmaAttributes(song, full);
        kind = WmaTag;
        break;
    case AacFormat:
        // AacFormat covers two layouts: MP4 files, whose tags TagLib reads, and raw ADTS streams,
        // which go through FFmpeg in readApe.
        if (hasMp4Container(path)) {
            readMp4(song, full);
            kind = Mp4Tag;
        } else {
            readApe(song, full);
            kind = ApeTag;
        }
        break;
    case OggFormat:
        readOgg(song, full);
        kind = XiphTag;
        break;
    case FlacFormat:
        // readOgg also handles FLAC and returns false for an empty Xiph comment, which gives an
        // ID3v1 tag its turn.
        if (readOgg(song, full))
            kind = XiphTag;
        else if (readId3v1(song, full))
            kind = Id3v1Tag;
        else
            kind = XiphTag;
        break;
    default:
        return;
    }
    // Replaces whatever value a reader stored, such as the 1 from readWmaAttributes.
    song.setTagsRead(kind);
}

bool CMediaTags::readId3v2(BASS::Song &song, bool full)
{
    TagLib::MPEG::File file(fileName(song.filePath()).constData());
    // The argument false keeps TagLib from creating a tag that is not there, so null means the
    // file has none.
    TagLib::ID3v2::Tag *tag = file.isValid() ? file.ID3v2Tag(false) : nullptr;
    if (!tag || tag->isEmpty()) {
        // Bitrate and duration are set even without a tag, since they do not depend on it.
        setProperties(song, file.isValid() ? file.audioProperties() : nullptr);
        return false;
    }
    const TagLib::ID3v2::FrameListMap &frames = tag->frameListMap();
    // Gives the first frame of an id as text, or an empty string when there is none. The fields
    // set from it are therefore cleared when their frame is missing.
    auto frameText = [&frames](const char *id) {
        const auto it = frames.find(id);
        return it == frames.end() || it->second.isEmpty() ? QString() : text(it->second.front()->toString());
    };
    song.setArtist(frameText("TPE1"));
    song.setAlbum(frameText("TALB"));
    song.setTitle(frameText("TIT2"));
    QString comment;
    const auto comments = frames.find("COMM");
    if (comments != frames.end() && !comments->second.isEmpty()) {
        // The map holds pointers to the base frame class. A COMM entry of another class leaves the
        // comment empty.
        if (auto *frame = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(comments->second.front()))
            comment = text(frame->text());
    }
    song.setComment(comment);
    if (!text(tag->genre()).isEmpty())
        song.setGenre(text(tag->genre()));
    if (tag->year() > 0)
        song.setYear(int(tag->year()));
    setProperties(song, file.audioProperties());
    if (full) {
        // This opens the file a second time, independently of the file object held here.
        readId3v2Picture(song);
        const auto lyrics = frames.find("USLT");
        if (lyrics != frames.end() && !lyrics->second.isEmpty()) {
            if (auto *frame = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame *>(lyrics->second.front())) {
                const QString value = text(frame->text());
                if (!value.isEmpty())
                    song.setLyrics(value);
            }
        }
    }
    return true;
}

void CMediaTags::readId3v2Picture(BASS::Song &song)
{
    // The second argument skips the reading of the audio properties, as nothing but the tag is
    // needed here.
    TagLib::MPEG::File file(fileName(song.filePath()).constData(), false);
    TagLib::ID3v2::Tag *tag = file.isValid() ? file.ID3v2Tag(false) : nullptr;
    if (!tag)
        return;
    // Copies pointers, not frames: the frames belong to the tag and go away with file. The first
    // APIC frame is taken whatever kind of picture it declares.
    const TagLib::ID3v2::FrameList pictures = tag->frameListMap()["APIC"];
    if (pictures.isEmpty())
        return;
    auto *frame = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(pictures.front());
    // Returning here keeps a picture the song already has.
    if (!frame || frame->picture().isEmpty())
        return;
    song.setPicture(decodePicture(frame->picture().data(), frame->picture().size()));
}

// Has two sources: TagLib for an APE tag in an MP3 file, FFmpeg for other formats. In the MP3 case
// a missing tag leaves the song untouched; in the other case bitrate and duration are stored even
// when false is returned for want of any text.
bool CMediaTags::readApe(BASS::Song &song, bool full)
{
    Q_UNUSED(full)
    const QString path = song.filePath();
    if (detectFormat(path) == Mp3Format) {
        TagLib::MPEG::File file(fileName(path).constData());
        TagLib::APE::Tag *tag = file.isValid() ? file.APETag(false) : nullptr;
        if (!tag || tag->isEmpty())
            return false;
        setTextFields(song, *tag);
        setProperties(song, file.audioProperties());
        return true;
    }
    // A raw AAC stream: FFmpeg reads the APE tag at its end.
    const StreamFacts facts = probeStream(path);
    if (!facts.opened)
        return false;
    song.setArtist(facts.artist);
    song.setAlbum(facts.album);
    song.setTitle(facts.title);
    song.setComment(facts.comment);
    song.setBitrate(facts.bitrate);
    song.setDuration(facts.duration);
    return !(facts.artist.isEmpty() && facts.album.isEmpty() && facts.title.isEmpty() && facts.comment.isEmpty());
}

// FLAC files and Ogg files take separate paths, as their comment and pictures sit in different
// places in TagLib.
bool CMediaTags::readOgg(BASS::Song &song, bool full)
{
    const QString path = song.filePath();
    if (detectFormat(path) == FlacFormat) {
        TagLib::FLAC::File file(fileName(path).constData());
        TagLib::Ogg::XiphComment *comment = file.isValid() ? file.xiphComment(false) : nullptr;
        if (!comment || comment->isEmpty()) {
            setProperties(song, file.isValid() ? file.audioProperties() : nullptr);
            return false;
        }
        // FLAC keeps pictures in blocks of its own, so they come from the file; for Ogg below they
        // come from the comment.
        readXiph(song, *comment, full, file.pictureList());
        setProperties(song, file.audioProperties());
        return true;
    }
    TagLib::FileRef file(fileName(path).constData());
    // FileRef picks the reader for the codec. The cast gives null when the file's tag is not a
    // Xiph comment, and then just bitrate and duration are set.
    auto *comment = file.isNull() ? nullptr : dynamic_cast<TagLib::Ogg::XiphComment *>(file.tag());
    if (!comment) {
        setProperties(song, file.isNull() ? nullptr : file.audioProperties());
        return false;
    }
    readXiph(song, *comment, full, comment->pictureList());
    setProperties(song, file.audioProperties());
    // An empty comment returns false here, though the song's texts have by then been overwritten
    // with empty ones.
    return !comment->isEmpty();
}

bool CMediaTags::readId3v1(BASS::Song &song, bool full)
{
    Q_UNUSED(full)
    const QString path = song.filePath();
    TagLib::Tag *tag = nullptr;
    // Tag and properties are owned by the file object below. Both must be used before mpeg and
    // flac are deleted.
    const TagLib::AudioProperties *properties = nullptr;
    TagLib::MPEG::File *mpeg = nullptr;
    TagLib::FLAC::File *flac = nullptr;
    // Any format other than FLAC is opened as MPEG. One of the two pointers stays null, and
    // deleting null does nothing.
    if (detectFormat(path) == FlacFormat) {
        flac = new TagLib::FLAC::File(fileName(path).constData());
        if (flac->isValid()) {
            tag = flac->ID3v1Tag(false);
            properties = flac->audioProperties();
        }
    } else {
        mpeg = new TagLib::MPEG::File(fileName(path).constData());
        if (mpeg->isValid()) {
            tag = mpeg->ID3v1Tag(false);
            properties = mpeg->audioProperties();
        }
    }
    const bool found = tag && !tag->isEmpty();
    if (found)
        setTextFields(song, *tag);
    // Runs with or without a tag; when the file is not valid, properties is null and both values
    // come from FFmpeg.
    setProperties(song, properties);
    delete mpeg;
    delete flac;
    return found;
}

bool CMediaTags::readMp4(BASS::Song &song, bool full)
{
    TagLib::MP4::File file(fileName(song.filePath()).constData());
    TagLib::MP4::Tag *tag = file.isValid() ? file.tag() : nullptr;
    if (!tag) {
        // Null makes setProperties ask FFmpeg for both values.
        setProperties(song, nullptr);
        return false;
    }
    setTextFields(song, *tag);
    if (!tag->genre().isEmpty())
        song.setGenre(text(tag->genre()));
    if (tag->year() > 0)
        song.setYear(int(tag->year()));
    setProperties(song, file.audioProperties());
    if (full) {
        // The escape \251 is a single byte, 0xA9, and belongs to the item's name. Lyrics are set
        // when the first entry is not empty.
        if (tag->contains("\251lyr")) {
            const TagLib::StringList lyrics = tag->item("\251lyr").toStringList();
            if (!lyrics.isEmpty() && !lyrics.front().isEmpty())
                song.setLyrics(text(lyrics.front()));
        }
        if (tag->contains("covr")) {
            const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
            // The byte vectors in this call are temporaries that last until the statement ends,
            // long enough for decodePicture to read them in place.
            if (!covers.isEmpty())
                song.setPicture(decodePicture(covers.front().data().data(), covers.front().data().size()));
        }
    }
    return !tag->isEmpty();
}

bool CMediaTags::readWmaAttributes(BASS::Song &song, bool full)
{
    // A fresh reader for every file: a second load would keep entries of
    // the first file.
    QtWindowsMediaLibrary library;
    // On failure the song is left as it was.
    if (!library.loadAttributes(song.filePath(), 0))
        return false;
    using L = CWindowsMediaLibrary;
    song.setHasPicture(library.hasPicture() ? 1 : 0);
    song.setAlbum(library.attribute(L::AlbumTitleKey));
    song.setArtist(library.attribute(L::AuthorKey));
    song.setTitle(library.attribute(L::TitleKey));
    song.setComment(library.attribute(L::DescriptionKey));
    song.setGenre(library.attribute(L::GenreKey));
    const QString year = library.attribute(L::YearKey);
    // Text that is not a number becomes year 0; a missing year keeps the song's own.
    if (!year.isEmpty())
        song.setYear(year.toInt());
    if (full) {
        if (song.hasPicture()) {
            const QByteArray picture = library.pictureData();
            if (!picture.isEmpty())
                song.setPicture(decodePicture(picture.constData(), uint(picture.size())));
        }
        // Set without a check, so missing lyrics clear those the song had, unlike in the ID3v2,
        // Xiph and MP4 readers.
        song.setLyrics(library.attribute(L::LyricsKey));
    }
    // Both values are converted from attribute texts by the library's helpers; FFmpeg is not asked
    // here.
    song.setBitrate(L::bitrateKbps(library.attribute(L::BitrateKey)));
    song.setDuration(int(L::durationSeconds(library.attribute(L::DurationKey))));
    song.setTagsRead(1);
    return true;
}

// Loads the attributes afresh to fetch the picture alone, and keeps the song's picture when the
// load fails or gives no bytes.
void CMediaTags::readWmaPicture(BASS::Song &song)
{
    QtWindowsMediaLibrary library;
    if (!library.loadAttributes(song.filePath(), 0))
        return;
    const QByteArray picture = library.pictureData();
    if (picture.isEmpty())
        return;
    song.setPicture(decodePicture(picture.constData(), uint(picture.size())));
}

// Takes the texts from TagLib's attribute map by their WM/ names. An attribute missing from the
// map empties the matching field, and the lyrics too when full is set.
bool CMediaTags::readWmaUserItems(BASS::Song &song, bool full)
{
    TagLib::ASF::File file(fileName(song.filePath()).constData());
    TagLib::ASF::Tag *tag = file.isValid() ? file.tag() : nullptr;
    if (!tag)
        return false;
    song.setArtist(attributeString(*tag, "WM/Author"));
    song.setAlbum(attributeString(*tag, "WM/AlbumTitle"));
    song.setTitle(attributeString(*tag, "WM/Title"));
    song.setComment(attributeString(*tag, "WM/Description"));
    setProperties(song, file.audioProperties());
    if (full)
        song.setLyrics(attributeString(*tag, "WM/Lyrics"));
    return true;
}

bool CMediaTags::readFileBytes(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An empty file gives an empty array and still returns true; when the file cannot be opened,
    // bytes keeps its old content.
    bytes = file.readAll();
    return true;
}

void CMediaTags::queueTags(const BASS::Song &song)
{
    queueTags(song, QByteArray());
}

void CMediaTags::queueTags(const BASS::Song &song, const QByteArray &coverJpeg)
{
    // Decided when the song is queued: turning the setting off later does not take songs out
    // again.
    if (!acceptsTags(song))
        return;
    auto entry = QSharedPointer<SongTags>::create();
    entry->copy(song);
    entry->coverJpeg = coverJpeg;
    // The copy is finished before the lock is taken, so other threads wait just for the append.
    QMutexLocker lock(&m_queueLock);
    m_queue.append(entry);
}

bool CMediaTags::acceptsTags(const BASS::Song &) const
{
    return AppSettings::instance().GetSaveAudioTags();
}

int CMediaTags::queuedCount() const
{
    // A song being sent has already left the list and is not counted.
    QMutexLocker lock(&m_queueLock);
    return m_queue.size();
}

void CMediaTags::sendQueuedTags()
{
    for (;;) {
        QSharedPointer<SongTags> entry;
        {
            // The lock covers just the removal. Files are written without it, so other threads can
            // go on queueing meanwhile, and what they add before the list runs empty is sent by
            // this same call.
            QMutexLocker lock(&m_queueLock);
            if (m_queue.isEmpty())
                return;
            entry = m_queue.takeFirst();
        }
        // The result is not looked at: a song whose file could not be tagged is dropped, not
        // queued again.
        if (entry)
            sendTags(*entry);
    }
}

bool CMediaTags::sendTags(const BASS::Song &song)
{
    RecordingTags tags;
    tags.artist = song.artist();
    tags.title = song.title();
    tags.album = song.album();
    tags.comment = song.comment();
    // Ready JPEG bytes win, as they need no pixmap and so work away from the GUI thread. Otherwise
    // the song's picture is encoded at quality 90, and with neither one coverJpeg stays empty.
    if (const auto *queued = dynamic_cast<const SongTags *>(&song); queued && !queued->coverJpeg.isEmpty()) {
        tags.coverJpeg = queued->coverJpeg;
    } else if (const QSharedPointer<QPixmap> picture = song.picture(); picture && !picture->isNull()) {
        // The buffer writes straight into tags.coverJpeg and is gone before writeTo uses the
        // bytes.
        QBuffer buffer(&tags.coverJpeg);
        buffer.open(QIODevice::WriteOnly);
        picture->toImage().save(&buffer, "JPEG", 90);
    }
    const bool written = tags.writeTo(song.filePath());
    // A tag editor that runs is handed the tags as well (its endpoint name
    // is the one the window's link addresses).
    if (QT_EXT::IPCSocket::isAnswering(QStringLiteral("Nimbrel"))) {
        if (MainWindowApi *window = mainWindowApi())
            window->editTags(tagsJson(song));
    }
    return written;
}

QString CMediaTags::tagsJson(const BASS::Song &song)
{
    // Written with its keys in order: Album, Artist, Comment, CoverArt,
    // File, Lyrics, SongTitle.
    QJsonObject object;
    // QJsonObject sorts its keys, so the order of these calls does not affect the text. CoverArt
    // carries the image's URL, not picture bytes.
    object.insert(QStringLiteral("Album"), song.album());
    object.insert(QStringLiteral("Artist"), song.artist());
    object.insert(QStringLiteral("Comment"), song.comment());
    object.insert(QStringLiteral("CoverArt"), song.imageUrl());
    object.insert(QStringLiteral("File"), song.filePath());
    object.insert(QStringLiteral("Lyrics"), song.lyrics());
    object.insert(QStringLiteral("SongTitle"), song.title());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
