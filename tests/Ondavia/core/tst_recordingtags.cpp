// Tags of finished recordings: what TagLib reads back, and the audio bytes
// of an MP3 recording left exactly as recorded.
#include "audiofixtures.h"
#include "core/recordingtags.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include "requirements.h"

namespace {

// With true, toCString gives UTF-8; otherwise characters beyond Latin-1 would be lost. The buffer
// belongs to the TagLib string, so it is copied into a QString at once.
QString fromTag(const TagLib::String &text)
{
    return QString::fromUtf8(text.toCString(true));
}

// The bytes after an ID3v2 tag at the front (the tag's size is stored in
// four seven-bit bytes).
QByteArray withoutId3v2(const QByteArray &file)
{
    // The header of the tag takes ten bytes. Anything shorter, or without the mark, counts as
    // untagged and comes back whole.
    if (!file.startsWith("ID3") || file.size() < 10)
        return file;
    // The mask also turns a negative char into 0 to 127. Size bytes 0, 0, 2, 1 give 2 * 128 + 1 =
    // 257; the ten header bytes are not part of that size, so the audio begins at 267.
    const int size = (file.at(6) & 0x7f) << 21 | (file.at(7) & 0x7f) << 14 | (file.at(8) & 0x7f) << 7
        | (file.at(9) & 0x7f);
    return file.mid(10 + size);
}

} // namespace

class TestRecordingTags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mp3GetsTagsAndKeepsItsAudio();
    void otherFormatsGetTheirTags_data();
    void otherFormatsGetTheirTags();
    void untaggableFileStaysAsItIs();

private:
    // Shared by all slots and deleted with the test object, so files of one test or row are still
    // there in the next.
    QTemporaryDir m_dir;
};

void TestRecordingTags::initTestCase()
{
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
}

void TestRecordingTags::mp3GetsTagsAndKeepsItsAudio()
{
    const QString path = m_dir.filePath(QStringLiteral("Alpha - First Song.mp3"));
    QVERIFY(QFile::copy(AudioFixtures::sine(QStringLiteral("mp3"), 2.0), path));
    QFile source(path);
    QVERIFY(source.open(QIODevice::ReadOnly));
    // The fixture may carry a tag of its own from the encoder, so that is cut off here as well,
    // and both sides of the final comparison start at the audio.
    const QByteArray audio = withoutId3v2(source.readAll());
    source.close();

    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    RecordingTags tags;
    tags.artist = QStringLiteral("Alpha");
    // The dash lies outside Latin-1, so the title survives only if the tag is written in a Unicode
    // encoding.
    tags.title = QStringLiteral("First Song – ünïcode");
    tags.album = QStringLiteral("Album");
    tags.comment = QStringLiteral("Loopback FM");
    // The buffer writes straight into tags.coverJpeg, so the field holds the finished JPEG after
    // save().
    QBuffer buffer(&tags.coverJpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "JPG"));
    QVERIFY(tags.writeTo(path));
    // Again: one tag, not two.
    QVERIFY(tags.writeTo(path));

    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    QVERIFY(file.isValid());
    QVERIFY(file.hasID3v2Tag());
    // An ID3v1 tag sits at the end of the file, where withoutId3v2() would leave it among the
    // audio bytes.
    QVERIFY(!file.hasID3v1Tag());
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag();
    QCOMPARE(fromTag(tag->artist()), tags.artist);
    QCOMPARE(fromTag(tag->title()), tags.title);
    QCOMPARE(fromTag(tag->album()), tags.album);
    QCOMPARE(fromTag(tag->comment()), tags.comment);
    const TagLib::ID3v2::FrameList pictures = tag->frameList("APIC");
    // A second picture here would mean that the second writeTo() added its cover beside the first.
    // The count also makes front() below valid.
    QCOMPARE(int(pictures.size()), 1);
    auto *picture = static_cast<TagLib::ID3v2::AttachedPictureFrame *>(pictures.front());
    // Compares the encoded bytes, so the cover has to be stored as given and not encoded again.
    QCOMPARE(QByteArray(picture->picture().data(), int(picture->picture().size())), tags.coverJpeg);

    QFile tagged(path);
    QVERIFY(tagged.open(QIODevice::ReadOnly));
    QCOMPARE(withoutId3v2(tagged.readAll()), audio);
}

void TestRecordingTags::otherFormatsGetTheirTags_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::newRow("ogg") << "ogg" << "ogg";
    QTest::newRow("flac") << "flac" << "flac";
    QTest::newRow("m4a") << "m4a" << "m4a";
    QTest::newRow("wma") << "wma" << "wma";
}

void TestRecordingTags::otherFormatsGetTheirTags()
{
    QFETCH(QString, format);
    QFETCH(QString, extension);
    const QString fixture = AudioFixtures::sine(format, 1.0);
    // Tested per row, since an ffmpeg build can lack the encoder of one format and have the
    // others.
    if (fixture.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program (with this format's encoder) is needed for the fixture");
    const QString path = m_dir.filePath(QStringLiteral("track.") + extension);
    // QFile::copy does not overwrite, so a file left under this name would make it fail.
    QFile::remove(path);
    QVERIFY(QFile::copy(fixture, path));
    // The copy takes over the fixture's permissions. From a read-only fixture it could not be
    // tagged without the owner's write permission.
    QFile(path).setPermissions(QFile(path).permissions() | QFileDevice::WriteOwner);
    RecordingTags tags;
    tags.artist = QStringLiteral("Beta");
    tags.title = QStringLiteral("Second Song");
    QVERIFY(tags.writeTo(path));
    // FileRef picks the class that fits the file's format, so the same checks serve all four rows.
    TagLib::FileRef file(QFile::encodeName(path).constData());
    QVERIFY(!file.isNull());
    QCOMPARE(fromTag(file.tag()->artist()), tags.artist);
    QCOMPARE(fromTag(file.tag()->title()), tags.title);
}

void TestRecordingTags::untaggableFileStaysAsItIs()
{
    const QString path = m_dir.filePath(QStringLiteral("raw.aac"));
    QFile::remove(path);
    QVERIFY(QFile::copy(AudioFixtures::sine(QStringLiteral("aac"), 1.0), path));
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    RecordingTags tags;
    tags.artist = QStringLiteral("Gamma");
    // What writeTo() returns is left open here; the test settles that the file's bytes stay the
    // same.
    tags.writeTo(path);
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
}

QTEST_MAIN(TestRecordingTags)
#include "tst_recordingtags.moc"
