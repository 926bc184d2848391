// Tags of local audio files read back into songs: whatever the recording tag
// writer puts into a file of each format, the reader finds again; MP3 files
// with only an end tag, Windows Media attributes, and the write queue.
#include "audiofixtures.h"
#include "core/recordingtags.h"
#include "requirements.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"
#include "song.h"
#include "streams/mediatags.h"
#include "streams/windowsmedialibrary.h"

#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/asftag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <thread>

namespace {

// Goes through UTF-8 in both directions: TagLib is told to decode the bytes as UTF-8, so
// characters outside ASCII survive. The text is passed as a C string, so it would end at an
// embedded zero character.
TagLib::String tagText(const QString &text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

// Encodes a small picture in memory. Width and height differ, so a reader that swapped them would
// fail the 32 by 24 size checks.
QByteArray redJpeg()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Gives the four bytes with the lowest first, whatever the byte order of the machine: 128000 is
// 0x0001F400 and comes out as 00 F4 01 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The eight-byte counterpart of le32, for the QWORD row of the value texts.
QByteArray le64(quint64 v)
{
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Builds a string value as Windows Media stores it: UTF-16, low byte first, closed by a zero
// character. "Jazz" takes 4 * 2 + 2 = 10 bytes, and 12 with the byte order mark in front.
QByteArray utf16(const QString &text, bool mark)
{
    QByteArray b;
    if (mark)
        b.append("\xFF\xFE", 2);
    for (const QChar c : text) {
        // 'J' is 0x004A and becomes 4A 00.
        b.append(char(c.unicode() & 0xff));
        b.append(char(c.unicode() >> 8));
    }
    // The length has to be given: read as a C string the literal is empty, and no terminator would
    // be appended.
    b.append("\0\0", 2);
    return b;
}

// Records the order in which queued songs are written.
class OrderedTags : public CMediaTags
{
public:
    QStringList sent;
    // Takes the place of the real writing step that sendQueuedTags runs for a queued song. It
    // reports success without touching a file, so the songs of the queue test need no path.
    bool sendTags(const BASS::Song &song) override
    {
        sent << song.title();
        return true;
    }
};

} // namespace

// Qt Test runs initTestCase once and then the private slots in the order they are declared; a slot
// ending in _data supplies the rows for the slot named without it. The fixtures are made once for
// the class, so files and settings left by one test are still there for the next.
class TestMediaTags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writtenTagsReadBack_data();
    void writtenTagsReadBack();
    void mp3WithOnlyAnEndTag_data();
    void mp3WithOnlyAnEndTag();
    void formatByNameWhenTheBytesSayNothing();
    void emptyLyricsKeepTheSongsLyrics();
    void windowsMediaAttributes();
    void windowsMediaValueTexts_data();
    void windowsMediaValueTexts();
    void windowsMediaNumbers();
    void queueWritesOldestFirstOnlyWhenTagsAreSaved();
    void queuedSongIsWrittenIntoItsFile();

private:
    QString copyOf(const QString &format, const QString &name);

    // Holds the working copies from copyOf and is removed with the test object.
    QTemporaryDir m_dir;
    // One fixture serves the whole run, so a changed setting stays changed. The queue tests
    // therefore set SaveAudioTags themselves instead of relying on what an earlier test left.
    std::unique_ptr<SettingsFixture> m_settings;
};

// A failed check in here makes Qt Test skip the test functions, so none of them runs without its
// folder.
void TestMediaTags::initTestCase()
{
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_dir.isValid());
    m_settings = std::make_unique<SettingsFixture>();
}

// The tests write tags into their files, so each gets a copy of the generated tone and the source
// keeps its content for later callers. An empty result means that the tone could not be made or
// not be copied.
QString TestMediaTags::copyOf(const QString &format, const QString &name)
{
    const QString source = AudioFixtures::sine(format, 3.0);
    if (source.isEmpty())
        return QString();
    const QString path = m_dir.filePath(name);
    // QFile::copy refuses to overwrite. Without the removal the second row of mp3WithOnlyAnEndTag,
    // which uses the name endtag.mp3 again, would get an empty path.
    QFile::remove(path);
    return QFile::copy(source, path) ? path : QString();
}

// Each row names a format and the tag kind the reader must report for it. A false cover only
// leaves out the picture check; it does not demand that the picture is missing.
void TestMediaTags::writtenTagsReadBack_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("cover"); // the writer stores a cover in this format
    // The kinds are cast because QFETCH needs exactly the type declared for the column, here int.
    QTest::newRow("mp3") << "mp3" << int(CMediaTags::Id3v2Tag) << true;
    QTest::newRow("ogg") << "ogg" << int(CMediaTags::XiphTag) << false;
    QTest::newRow("flac") << "flac" << int(CMediaTags::XiphTag) << true;
    QTest::newRow("m4a") << "m4a" << int(CMediaTags::Mp4Tag) << true;
    QTest::newRow("wma") << "wma" << int(CMediaTags::WmaTag) << false;
}

// RecordingTags writes and CMediaTags reads, so the two must agree on the fields of each format.
// The file is read twice, with and without the full flag.
void TestMediaTags::writtenTagsReadBack()
{
    QFETCH(QString, format);
    QFETCH(int, kind);
    QFETCH(bool, cover);
    const QString path = copyOf(format, QStringLiteral("written.") + format);
    QVERIFY(!path.isEmpty());

    RecordingTags tags;
    // The accented letter takes two bytes in UTF-8, and the title below holds markup characters,
    // so a wrong encoding or a stray escaping step changes the compared text.
    tags.artist = QStringLiteral("Zoë Artist");
    tags.title = QStringLiteral("Title & <More>");
    tags.album = QStringLiteral("Album");
    tags.comment = QStringLiteral("Recorded from Loopback FM");
    // Set for each format, also for those whose row says that no cover is stored: writeTo must
    // succeed there all the same.
    tags.coverJpeg = redJpeg();
    QVERIFY(tags.writeTo(path));

    CMediaTags reader;
    BASS::Song song;
    song.setFilePath(path);
    reader.readTags(song, true);
    QCOMPARE(song.artist(), tags.artist);
    QCOMPARE(song.title(), tags.title);
    QCOMPARE(song.album(), tags.album);
    QCOMPARE(song.comment(), tags.comment);
    QCOMPARE(song.tagsRead(), kind);
    // The tone lasts about three seconds and the song counts whole ones, so a length just below
    // three may be reported as 2.
    QVERIFY2(song.duration() >= 2 && song.duration() <= 3, qPrintable(QString::number(song.duration())));
    QVERIFY(song.bitrate() > 0);
    if (cover) {
        QVERIFY(song.picture() && !song.picture()->isNull());
        QCOMPARE(song.picture()->size(), QSize(32, 24));
    }

    // Without the full flag the picture stays out.
    BASS::Song plain;
    plain.setFilePath(path);
    reader.readTags(plain, false);
    QCOMPARE(plain.title(), tags.title);
    // A missing picture object and an empty image both count as no picture.
    QVERIFY(!plain.picture() || plain.picture()->isNull());
}

// The TagLib type serves twice in the test: it picks the tag to fill and tells save which tag to
// keep.
void TestMediaTags::mp3WithOnlyAnEndTag_data()
{
    QTest::addColumn<int>("tagType");
    QTest::addColumn<int>("kind");
    QTest::newRow("ID3v1 only") << int(TagLib::MPEG::File::ID3v1) << int(CMediaTags::Id3v1Tag);
    QTest::newRow("APE only") << int(TagLib::MPEG::File::APE) << int(CMediaTags::ApeTag);
}

void TestMediaTags::mp3WithOnlyAnEndTag()
{
    QFETCH(int, tagType);
    QFETCH(int, kind);
    const QString path = copyOf(QStringLiteral("mp3"), QStringLiteral("endtag.mp3"));
    QVERIFY(!path.isEmpty());
    {
        // The block closes the file before the reader opens the same path.
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        QVERIFY(file.isValid());
        // Passing true creates the tag if the file has none. Both branches are cast to the common
        // base because the conditional operator needs one type.
        TagLib::Tag *tag = tagType == TagLib::MPEG::File::APE ? static_cast<TagLib::Tag *>(file.APETag(true))
                                                              : static_cast<TagLib::Tag *>(file.ID3v1Tag(true));
        // An ID3v1 field holds 30 characters at most, so the texts are kept short enough to come
        // back unshortened.
        tag->setArtist("End Artist");
        tag->setTitle("End Title");
        tag->setAlbum("End Album");
        // StripOthers drops the tags that are not named in tagType, such as an ID3v2 tag at the
        // start. If one stayed, the reader could report that kind instead of the expected one.
        QVERIFY(file.save(tagType, TagLib::File::StripOthers));
    }
    CMediaTags reader;
    BASS::Song song;
    song.setFilePath(path);
    reader.readTags(song, true);
    QCOMPARE(song.artist(), QStringLiteral("End Artist"));
    QCOMPARE(song.title(), QStringLiteral("End Title"));
    QCOMPARE(song.album(), QStringLiteral("End Album"));
    QCOMPARE(song.tagsRead(), kind);
}

// Checks the order of evidence in detectFormat: content first, then the file name, then unknown.
// The 64 equal bytes match no format, and the name in capitals shows that the extension is
// compared without regard to case.
void TestMediaTags::formatByNameWhenTheBytesSayNothing()
{
    CMediaTags reader;
    const QString shouting = AudioFixtures::writeFile(QStringLiteral("NOISE.MP3"), QByteArray(64, 'x'));
    const QString text = AudioFixtures::writeFile(QStringLiteral("notes.txt"), QByteArray(64, 'x'));
    QCOMPARE(reader.detectFormat(shouting), quint16(CMediaTags::Mp3Format));
    QCOMPARE(reader.detectFormat(text), quint16(CMediaTags::UnknownFormat));
    // Bytes win over a wrong name.
    const QString flac = copyOf(QStringLiteral("flac"), QStringLiteral("really-flac.mp3"));
    QCOMPARE(reader.detectFormat(flac), quint16(CMediaTags::FlacFormat));

    // A file of no known format leaves the song as it was.
    BASS::Song song;
    song.setFilePath(text);
    song.setTitle(QStringLiteral("Before"));
    // Title and bitrate get recognisable values beforehand, so a reader that cleared or replaced
    // them would be noticed.
    song.setBitrate(99);
    reader.readTags(song, true);
    QCOMPARE(song.title(), QStringLiteral("Before"));
    QCOMPARE(song.bitrate(), 99);
    QCOMPARE(song.tagsRead(), 0);

    // A missing file neither.
    BASS::Song missing;
    missing.setFilePath(m_dir.filePath(QStringLiteral("gone.ogg")));
    reader.readTags(missing, true);
    QCOMPARE(missing.title(), QString());
}

// An ID3v2 lyrics frame that is present but empty must not wipe what the song already holds. This
// differs from Windows Media, where a full read without lyrics clears them, as the end of
// windowsMediaAttributes shows.
void TestMediaTags::emptyLyricsKeepTheSongsLyrics()
{
    const QString path = copyOf(QStringLiteral("mp3"), QStringLiteral("lyrics.mp3"));
    QVERIFY(!path.isEmpty());
    {
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
        tag->setTitle("Song");
        // addFrame hands the frame over to the tag, which deletes it, so it is allocated here and
        // never freed here.
        auto *lyrics = new TagLib::ID3v2::UnsynchronizedLyricsFrame;
        lyrics->setText("");
        tag->addFrame(lyrics);
        QVERIFY(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
    }
    CMediaTags reader;
    BASS::Song song;
    song.setFilePath(path);
    song.setLyrics(QStringLiteral("Earlier words"));
    reader.readTags(song, true);
    QCOMPARE(song.title(), QStringLiteral("Song"));
    QCOMPARE(song.lyrics(), QStringLiteral("Earlier words"));
}

// Follows attributes through two layers: TagLib writes them, QtWindowsMediaLibrary lists them by
// name and key, and CMediaTags turns them into song fields. Broken, pictured and bare files
// follow, each with its own copy or file.
void TestMediaTags::windowsMediaAttributes()
{
    const QString path = copyOf(QStringLiteral("wma"), QStringLiteral("attributes.wma"));
    QVERIFY(!path.isEmpty());
    // 10000 characters are 20000 bytes of UTF-16, long enough to show a cut value; the size is
    // checked in the library and the full text in the song.
    const QString lyrics = QString(10000, QLatin1Char('l'));
    {
        TagLib::ASF::File file(QFile::encodeName(path).constData());
        QVERIFY(file.isValid());
        TagLib::ASF::Tag *tag = file.tag();
        tag->setTitle("WMA Title");
        tag->setArtist("WMA Author");
        tag->setComment("WMA Description");
        tag->setAttribute("WM/AlbumTitle", TagLib::ASF::Attribute(TagLib::String("WMA Album")));
        tag->setAttribute("WM/Genre", TagLib::ASF::Attribute(TagLib::String("Jazz")));
        // The attribute exists but has no text, which is a different case from a file without a
        // year.
        tag->setAttribute("WM/Year", TagLib::ASF::Attribute(TagLib::String("")));
        tag->setAttribute("WM/Lyrics", TagLib::ASF::Attribute(tagText(lyrics)));
        // Makes Custom/00 to Custom/59. The names are padded to two digits but the values are not,
        // so Custom/05 holds "value 5".
        for (int i = 0; i < 60; ++i)
            tag->setAttribute(tagText(QStringLiteral("Custom/%1").arg(i, 2, 10, QLatin1Char('0'))),
                              TagLib::ASF::Attribute(tagText(QStringLiteral("value %1").arg(i))));
        QVERIFY(file.save());
    }

    QtWindowsMediaLibrary library;
    QVERIFY(library.loadAttributes(path, 0));
    // No cap on how many attributes, or how long a value.
    QVERIFY2(library.attributes().size() > 60, qPrintable(QString::number(library.attributes().size())));
    // Finding the last of the sixty shows that the list was not cut off on the way.
    QVERIFY(library.findAttribute(QStringLiteral("Custom/59")));
    QCOMPARE(library.findAttribute(QStringLiteral("Custom/59"))->valueText, QStringLiteral("value 59"));
    // Attribute names are matched by exact case.
    QVERIFY(!library.findAttribute(QStringLiteral("custom/59")));
    QCOMPARE(library.attribute(CWindowsMediaLibrary::LyricsKey).size(), 10000);
    // An attribute with an empty value and a key without an attribute, as on the next line, give
    // the same empty text.
    QCOMPARE(library.attribute(CWindowsMediaLibrary::YearKey), QString());
    QCOMPARE(library.attribute(42), QString());
    QVERIFY(!library.hasPicture());

    CMediaTags reader;
    BASS::Song song;
    song.setFilePath(path);
    song.setYear(1999);
    reader.readTags(song, true);
    QCOMPARE(song.title(), QStringLiteral("WMA Title"));
    QCOMPARE(song.artist(), QStringLiteral("WMA Author"));
    QCOMPARE(song.comment(), QStringLiteral("WMA Description"));
    QCOMPARE(song.album(), QStringLiteral("WMA Album"));
    QCOMPARE(song.genre(), QStringLiteral("Jazz"));
    QCOMPARE(song.lyrics(), lyrics);
    // An empty year keeps the song's year.
    QCOMPARE(song.year(), 1999);
    QCOMPARE(song.tagsRead(), int(CMediaTags::WmaTag));
    QVERIFY(song.bitrate() > 0);
    QVERIFY(song.duration() >= 2 && song.duration() <= 3);

    // A file that is no Windows Media file: the song stays, the kind is kept.
    const QString fake = AudioFixtures::writeFile(QStringLiteral("broken.wma"), QByteArray(100, 'w'));
    BASS::Song broken;
    broken.setFilePath(fake);
    broken.setTitle(QStringLiteral("Kept"));
    reader.readTags(broken, true);
    QCOMPARE(broken.title(), QStringLiteral("Kept"));
    QCOMPARE(broken.tagsRead(), int(CMediaTags::WmaTag));
    QtWindowsMediaLibrary failing;
    QVERIFY(!failing.loadAttributes(fake, 0));
    QCOMPARE(failing.failureText(), QStringLiteral("Failed to open file: %1").arg(fake));
    // Failure is a negative code, and the message carries the path that was tried.
    QVERIFY(failing.resultCode() < 0);

    // A picture attribute comes into the song with the full flag.
    const QString pictured = copyOf(QStringLiteral("wma"), QStringLiteral("pictured.wma"));
    {
        TagLib::ASF::File file(QFile::encodeName(pictured).constData());
        TagLib::ASF::Picture picture;
        picture.setMimeType("image/jpeg");
        picture.setType(TagLib::ASF::Picture::FrontCover);
        const QByteArray jpeg = redJpeg();
        // The length is passed along because JPEG data contains zero bytes and would be cut short
        // as a C string.
        picture.setPicture(TagLib::ByteVector(jpeg.constData(), uint(jpeg.size())));
        file.tag()->setAttribute("WM/Picture", TagLib::ASF::Attribute(picture));
        QVERIFY(file.save());
    }
    QtWindowsMediaLibrary withPicture;
    QVERIFY(withPicture.loadAttributes(pictured, 0));
    // The library reports the picture first; the song must then receive it decoded, with its real
    // size.
    QVERIFY(withPicture.hasPicture());
    BASS::Song pictureSong;
    pictureSong.setFilePath(pictured);
    reader.readTags(pictureSong, true);
    QVERIFY(pictureSong.hasPicture());
    QVERIFY(pictureSong.picture() && pictureSong.picture()->size() == QSize(32, 24));

    // A lyrics-less file read in full empties the song's lyrics.
    const QString bare = copyOf(QStringLiteral("wma"), QStringLiteral("bare.wma"));
    BASS::Song bareSong;
    bareSong.setFilePath(bare);
    bareSong.setLyrics(QStringLiteral("old"));
    reader.readTags(bareSong, true);
    QCOMPARE(bareSong.lyrics(), QString());
}

// Pairs raw attribute bytes with the text shown for them. Numbers appear in decimal and then in
// hex, padded to the width of the type: 8 digits for DWORD, 16 for QWORD and 4 for WORD.
void TestMediaTags::windowsMediaValueTexts_data()
{
    using L = CWindowsMediaLibrary;
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("DWORD") << int(L::DWordType) << le32(128000) << "128000, 0x0001f400";
    // 2400000000 is 0x8F0D1800, more than a signed 32-bit number can hold, so a value cut to that
    // width would show.
    QTest::newRow("QWORD") << int(L::QWordType) << le64(2400000000ull) << "2400000000, 0x000000008f0d1800";
    // The second byte is zero, so the length has to be given for both to get into the array.
    QTest::newRow("WORD") << int(L::WordType) << QByteArray("\x0c\x00", 2) << "12, 0x000c";
    QTest::newRow("BOOL 1") << int(L::BoolType) << le32(1) << "True";
    QTest::newRow("BOOL 0") << int(L::BoolType) << le32(0) << "False";
    QTest::newRow("bytes") << int(L::BinaryType) << QByteArray(37, 'b') << "[37 bytes]";
    QTest::newRow("string") << int(L::StringType) << utf16(QStringLiteral("Jazz"), false) << "Jazz";
    QTest::newRow("string with mark") << int(L::StringType) << utf16(QStringLiteral("Jazz"), true) << "Jazz";
    // No bytes at all give the marker text, while a value too short for one UTF-16 character, as
    // in the next row, gives an empty string.
    QTest::newRow("string of length 0") << int(L::StringType) << QByteArray() << "***** NULL *****";
    QTest::newRow("string under one character") << int(L::StringType) << QByteArray("J", 1) << "";
    // The mark is dropped, and the single byte after it is only half a character, so nothing is
    // left.
    QTest::newRow("mark alone") << int(L::StringType) << QByteArray("\xFF\xFE\x41", 3) << "";
    QTest::newRow("long string") << int(L::StringType) << utf16(QString(5000, QLatin1Char('s')), true)
                                 << QString(5000, QLatin1Char('s'));
    // The first three fields are stored low byte first and the last eight bytes in reading order:
    // 33 26 B2 75 becomes 75B22633, 8E 66 becomes 668E, and A6 D9 stays A6D9.
    QTest::newRow("GUID") << int(L::GuidType)
                          << QByteArray("\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16)
                          << "{75B22633-668E-11CF-A6D9-00AA0062CE6C}";
    // A GUID needs 16 bytes; with 5 the answer is a fixed word instead of a partial value.
    QTest::newRow("GUID too short") << int(L::GuidType) << QByteArray(5, 'g') << "ERROR";
    // 9 is none of the types used in the rows above, and the number itself goes into the text.
    QTest::newRow("unknown type") << 9 << QByteArray(4, 'x') << "Bad data type (9)";
}

void TestMediaTags::windowsMediaValueTexts()
{
    QFETCH(int, type);
    QFETCH(QByteArray, raw);
    QFETCH(QString, text);
    QCOMPARE(CWindowsMediaLibrary::valueText(type, raw), text);
}

// These helpers read numbers back out of the texts valueText makes. They expect the decimal number
// followed by a comma and the hex part; without that part, or with no text at all, the result is
// 0.
void TestMediaTags::windowsMediaNumbers()
{
    using L = CWindowsMediaLibrary;
    // Bits per second become kilobits by dividing by 1000, so 128000 gives 128.
    QCOMPARE(L::bitrateKbps(QStringLiteral("128000, 0x0001f400")), 128);
    QCOMPARE(L::bitrateKbps(QStringLiteral("128000")), 0);
    QCOMPARE(L::bitrateKbps(QString()), 0);
    // Windows Media counts time in units of 100 nanoseconds, ten million to a second: 2400000000 /
    // 10000000 = 240.
    QCOMPARE(L::durationSeconds(QStringLiteral("2400000000, 0x000000008f0d1800")), qint64(240));
    QCOMPARE(L::durationSeconds(QStringLiteral("2400000000")), qint64(0));

    // A picture by its attribute, or by the attached-images flag.
    L library;
    QVERIFY(!library.hasPicture());
    // The flag has to be true to count; its mere presence is not enough. Storing it again below
    // with 1 changes the answer.
    library.storeAttribute(0, 0, QStringLiteral("HasAttachedImages"), L::BoolType, 0, le32(0));
    QVERIFY(!library.hasPicture());
    library.storeAttribute(0, 0, QStringLiteral("HasAttachedImages"), L::BoolType, 0, le32(1));
    QVERIFY(library.hasPicture());
    L second;
    second.storeAttribute(0, 0, QStringLiteral("Title"), L::StringType, 0, utf16(QStringLiteral("T"), false));
    // Ten filler bytes are no image, so hasPicture goes by the attribute and does not decode its
    // content.
    second.storeAttribute(1, 0, QStringLiteral("WM/Picture"), L::BinaryType, 0, QByteArray(10, 'p'));
    QVERIFY(second.hasPicture());
    QCOMPARE(second.attributeText(L::TitleKey), QStringLiteral("T"));
}

// Uses OrderedTags, so only the queue itself is tested: when songs are accepted, in which order
// they leave, and that each leaves once.
void TestMediaTags::queueWritesOldestFirstOnlyWhenTagsAreSaved()
{
    AppSettings &settings = AppSettings::instance();
    BASS::Song song;
    settings.SetSaveAudioTags(false);
    OrderedTags off;
    song.setTitle(QStringLiteral("never"));
    // With saving switched off the song is dropped on arrival, not held back until saving is
    // switched on.
    off.queueTags(song);
    QCOMPARE(off.queuedCount(), 0);
    off.sendQueuedTags();
    QVERIFY(off.sent.isEmpty());

    settings.SetSaveAudioTags(true);
    OrderedTags on;
    for (const char *title : {"first", "second", "third"}) {
        // The same song object is changed and queued three times. The queue must keep copies, or
        // all three entries would carry the title "third".
        song.setTitle(QString::fromLatin1(title));
        on.queueTags(song);
    }
    QCOMPARE(on.queuedCount(), 3);
    on.sendQueuedTags();
    QCOMPARE(on.sent, QStringList({"first", "second", "third"}));
    QCOMPARE(on.queuedCount(), 0);
    // The queue is empty by now, so a second call must not write any song again.
    on.sendQueuedTags();
    QCOMPARE(on.sent.size(), 3);
}

// Runs the real path from queueTags through sendQueuedTags into a file and reads the result back,
// first for text and then with a cover.
void TestMediaTags::queuedSongIsWrittenIntoItsFile()
{
    // queueTags ignores songs while this setting is off.
    AppSettings::instance().SetSaveAudioTags(true);
    const QString path = copyOf(QStringLiteral("ogg"), QStringLiteral("queued.ogg"));
    QVERIFY(!path.isEmpty());
    CMediaTags tags;
    BASS::Song song;
    song.setFilePath(path);
    song.setArtist(QStringLiteral("Queued Artist"));
    song.setTitle(QStringLiteral("Queued Title"));
    tags.queueTags(song);
    tags.sendQueuedTags();

    BASS::Song back;
    back.setFilePath(path);
    tags.readTags(back, false);
    QCOMPARE(back.artist(), QStringLiteral("Queued Artist"));
    QCOMPARE(back.title(), QStringLiteral("Queued Title"));

    // Queued from another thread (a recording's track change) with the
    // cover as JPEG bytes: sent on this one, the cover goes in too.
    const QString mp3 = copyOf(QStringLiteral("mp3"), QStringLiteral("queued.mp3"));
    QVERIFY(!mp3.isEmpty());
    // 16 by 16 is the size looked for at the end, which shows that the picture in the file is the
    // one handed over as bytes.
    QImage cover(16, 16, QImage::Format_RGB32);
    cover.fill(qRgb(200, 30, 30));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(cover.save(&buffer, "JPG"));
    song.setFilePath(mp3);
    song.setTitle(QStringLiteral("From The Recorder"));
    // The lambda captures by reference, which holds because the thread is joined before any of the
    // captured objects changes or goes away.
    std::thread recorder([&] { tags.queueTags(song, jpeg); });
    recorder.join();
    // Only the new entry is counted: the earlier send took the ogg song out of the queue.
    QCOMPARE(tags.queuedCount(), 1);
    tags.sendQueuedTags();
    QCOMPARE(tags.queuedCount(), 0);
    BASS::Song tagged;
    tagged.setFilePath(mp3);
    tags.readTags(tagged, true);
    QCOMPARE(tagged.title(), QStringLiteral("From The Recorder"));
    QVERIFY(tagged.picture() && !tagged.picture()->isNull());
    QCOMPARE(tagged.picture()->size(), QSize(16, 16));
}

// Supplies main with an application object. The moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMediaTags)
#include "tst_mediatags.moc"
