// Video records: the duration text, thumbnail bytes and copies, the Atom
// feed reader, the video list file (round trip, older files) and the video
// JSON.
#include "fixturefile.h"
#include "settings/video.h"

#include "core/jsonvariant.h"
#include "core/messageboxes.h"

#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>
#include <QtTest>

namespace {

QString fixturePath(const QString &name)
{
    return testsSourceDir() + QStringLiteral("/Ondavia/services/fixtures/") + name;
}

// The caller owns the returned video; the tests here free them with qDeleteAll. These are the five
// fields that a line of the list file stores, given in their order on the line.
Video *makeVideo(const QString &id, const QString &url, const QString &thumbnail, const QString &title,
                 const QString &duration)
{
    auto *video = new Video;
    video->record().videoId = id;
    video->record().url = url;
    video->record().thumbnailUrl = thumbnail;
    video->record().title = title;
    video->record().duration = duration;
    return video;
}

// The order matches the parameters of makeVideo, so a saved and a loaded video can be compared in
// one step, and a mismatch in any of the five fields fails the test.
QStringList fieldsOf(const Video *video)
{
    return {video->videoId(), video->url(), video->thumbnailUrl(), video->title(), video->duration()};
}

} // namespace

// Qt Test runs each private slot as a test of its own, in the order declared. The exception is
// durationText_data, which runs first to supply the rows for durationText.
class TestVideo : public QObject
{
    Q_OBJECT

private slots:
    void durationText_data();
    void durationText();
    void thumbnailBytesFollowTheirRecord();
    void feedGivesOneVideoPerEntry();
    void feedThatIsNoFeedGivesNothing();
    void listFileRoundTrip();
    void olderListFileReadsAsItStands();
    void unreadableListFileIsReported();
    void jsonOfVideos();
    void videoFromJson();
};

void TestVideo::durationText_data()
{
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("text");
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5. With an hour present, every part has two digits.
    QTest::newRow("hours") << "3725" << "01:02:05";
    // Below an hour the hour part is dropped and the minutes are padded to two places with a
    // blank, not a zero: 185 is 3 * 60 + 5, giving " 3:05".
    QTest::newRow("minutes blank-padded") << "185" << " 3:05";
    QTest::newRow("zero") << "0" << " 0:00";
    QTest::newRow("empty") << "" << "";
    // Text that is no number counts as 0 seconds, whereas an empty duration gives empty text. A
    // caller can thus still tell "unknown" from zero.
    QTest::newRow("no number") << "x" << " 0:00";
    QTest::newRow("ten minutes") << "600" << "10:00";
}

void TestVideo::durationText()
{
    QFETCH(QString, duration);
    QFETCH(QString, text);
    DownloadVideo record;
    record.duration = duration;
    QCOMPARE(record.durationText(), text);
}

void TestVideo::thumbnailBytesFollowTheirRecord()
{
    QPixmap red(8, 8);
    red.fill(Qt::red);
    Video video;
    QVERIFY(video.hasNoThumbnail());
    // The odd 3 x 3 size is a marker: with no bytes stored, loadThumbnail must leave the pixmap it
    // was given as it is.
    QPixmap untouched(3, 3);
    video.loadThumbnail(untouched);
    QCOMPARE(untouched.size(), QSize(3, 3));

    video.storeThumbnail(red);
    QVERIFY(!video.hasNoThumbnail());
    QVERIFY(video.record().thumbnailData->startsWith("\xFF\xD8")); // JPG
    QPixmap loaded;
    video.loadThumbnail(loaded);
    // JPEG is lossy, so the size is compared; the red itself may come back slightly changed.
    QCOMPARE(loaded.size(), QSize(8, 8));

    // A copy owns bytes of its own.
    Video copy(video);
    QVERIFY(!copy.hasNoThumbnail());
    // Different addresses show that the bytes were duplicated. A shared pointer to the same bytes
    // would give the same address here.
    QVERIFY(copy.record().thumbnailData.get() != video.record().thumbnailData.get());
    // A record without bytes assigned over one with bytes keeps them.
    DownloadVideo bare;
    bare.videoId = QStringLiteral("new");
    // The id changes while the picture stays, so after this call the record named "new" still
    // carries the bytes of the red pixmap. Code that reuses a video for another record has to
    // reckon with that.
    video.setVideo(bare);
    QCOMPARE(video.videoId(), QStringLiteral("new"));
    QVERIFY(!video.hasNoThumbnail());
    // A copy-constructed record of one without bytes has none.
    DownloadVideo fresh(bare);
    QVERIFY(!fresh.thumbnailData);
}

void TestVideo::feedGivesOneVideoPerEntry()
{
    QFile file(fixturePath(QStringLiteral("videofeed.xml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    Video::SharedList videos;
    Video::readFeed(file.readAll(), videos);
    QCOMPARE(videos.size(), 2);

    // The reference points into an object held by the list, so the list must outlive it.
    const Video &first = *videos.at(0);
    QCOMPARE(first.url(), QStringLiteral("http://www.youtube.com/watch?v=abc123"));
    QCOMPARE(first.title(), QStringLiteral("First & Best"));
    QCOMPARE(first.description(), QStringLiteral("A description."));
    QCOMPARE(first.thumbnailUrl(), QStringLiteral("http://i.ytimg.com/vi/abc123/hqdefault.jpg"));
    QCOMPARE(first.duration(), QStringLiteral("215"));
    QCOMPARE(first.author(), QStringLiteral("Some Channel"));
    QCOMPARE(first.viewCount(), 12345);
    QVERIFY(first.isEmbedAllowed());
    // Both sides are compared as points in time, so the expected value is spelled out in UTC to be
    // independent of the machine's time zone.
    QCOMPARE(first.published(), QDateTime(QDate(2012, 3, 4), QTime(10, 20, 30), Qt::UTC));
    QVERIFY(!first.record().publishedText().isEmpty());
    QVERIFY(first.videoId().isEmpty()); // callers take it from the page address

    // Nothing of the first entry may carry over: the author and thumbnail stay empty and the count
    // is 0, although the first entry set all three.
    const Video &second = *videos.at(1);
    QCOMPARE(second.url(), QStringLiteral("http://www.youtube.com/watch?v=def456"));
    QCOMPARE(second.title(), QStringLiteral("Second video"));
    QVERIFY(!second.isEmbedAllowed());
    QCOMPARE(second.viewCount(), 0);
    QVERIFY(second.author().isEmpty());
    QVERIFY(second.thumbnailUrl().isEmpty());
}

void TestVideo::feedThatIsNoFeedGivesNothing()
{
    Video::SharedList videos;
    // Both calls share one list, so the single check at the end covers text that is not XML as
    // well as well-formed XML with an entry under the wrong root element.
    Video::readFeed("not xml at all", videos);
    Video::readFeed("<rss><entry><title>x</title></entry></rss>", videos);
    QVERIFY(videos.isEmpty());
}

void TestVideo::listFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bookmarks_video.txt"));
    // Each row strains the line format: a separator inside a title, line breaks inside a title,
    // text that already looks like an escape code, a record with nothing in it, and a separator
    // inside an address.
    QList<Video *> written{
        makeVideo("a1", "https://www.youtube.com/watch?v=a1", "https://i/a1.jpg", "Pipe | in the title", "10"),
        makeVideo("b2", "", "https://i/b2.jpg", "Two\nlines\r\nof title", "3725"),
        makeVideo("c3", "https://www.youtube.com/watch?v=c3", "", "100% Hits %7C %0A", ""),
        makeVideo("", "", "", "", ""),
        makeVideo("d4", "https://x/?a=1|2", "t", "Last", "1"),
    };
    QVERIFY(Video::saveList(written, path));

    // loadList fills the list with new objects that belong to this test, separate from those in
    // written.
    QList<Video *> read;
    QVERIFY(Video::loadList(read, path));
    // QCOMPARE leaves the test on failure, so the loop below can index both lists safely.
    QCOMPARE(read.size(), written.size());
    for (int i = 0; i < written.size(); ++i)
        QCOMPARE(fieldsOf(read.at(i)), fieldsOf(written.at(i)));

    // Fields without the four characters keep the plain form.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Splitting text that ends in a break yields one empty piece more: five records give six. Had
    // the two line feeds in the second title been written raw, there would be eight.
    QCOMPARE(lines.size(), written.size() + 1); // every line ends with a break
    // Five empty fields need four separators, and the record still takes up a line.
    QCOMPARE(lines.at(3), QByteArray("||||"));
    // The percent sign is itself escaped, so "%7C" is written as "%257C". Decoding once gives
    // "%7C" back; without this step the title would return with a "|" in it.
    QCOMPARE(lines.at(2), QByteArray("c3|https://www.youtube.com/watch?v=c3||100%25 Hits %257C %250A|"));
    qDeleteAll(written);
    qDeleteAll(read);
}

void TestVideo::olderListFileReadsAsItStands()
{
    QList<Video *> read;
    QVERIFY(Video::loadList(read, fixturePath(QStringLiteral("bookmarks_video_old.txt"))));
    QCOMPARE(read.size(), 5);
    QCOMPARE(fieldsOf(read.at(0)),
             (QStringList{"abc123", "http://www.youtube.com/watch?v=abc123", "http://i.ytimg.com/vi/abc123/0.jpg",
                          "100% Hits - Summer Mix", "3725"}));
    // A CR LF line, an empty second field that inherits nothing.
    QCOMPARE(fieldsOf(read.at(1)),
             (QStringList{"xyz789", "", "http://i.ytimg.com/vi/xyz789/0.jpg", "Second video", "185"}));
    QCOMPARE(fieldsOf(read.at(2)), (QStringList{"", "", "", "", ""}));
    QCOMPARE(fieldsOf(read.at(3)), (QStringList{"only_id", "", "", "", ""}));
    // "%" followed by anything but the four codes stays; pieces after the fifth are dropped.
    QCOMPARE(fieldsOf(read.at(4)),
             (QStringList{"last", "http://www.youtube.com/watch?v=last", "http://i.ytimg.com/vi/last/0.jpg",
                          "50%OFF %41", "0"}));
    qDeleteAll(read);
}

void TestVideo::unreadableListFileIsReported()
{
    QTemporaryDir dir;
    // The folder "none" is never created, so opening the file fails for writing as well as for
    // reading.
    const QString missing = dir.filePath(QStringLiteral("none/bookmarks_video.txt"));
    QList<Video *> videos{makeVideo("a", "", "", "", "")};
    // Takes the message boxes raised while it is in scope, so it has to exist before the two
    // failing calls.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    QVERIFY(!Video::loadList(videos, missing));
    QVERIFY(!Video::saveList(videos, missing));
    // A failed load keeps the entries the list already had.
    QCOMPARE(videos.size(), 1);
    QCOMPARE(boxes.count(), 2);
    QVERIFY(boxes.requests().at(0).text.startsWith(missing + QStringLiteral("\n\n")));
    qDeleteAll(videos);
}

void TestVideo::jsonOfVideos()
{
    QList<Video *> videos;
    // Ids run from 1 to 5 and durations from 10 to 50, so each entry is recognisable. The quotes
    // in the titles must survive being written as JSON and parsed again.
    for (int i = 1; i <= 5; ++i)
        videos << makeVideo(QString::number(i), QStringLiteral("u%1").arg(i), QStringLiteral("t%1").arg(i),
                            QStringLiteral("Title \"%1\"").arg(i), QString::number(i * 10));

    QString out;
    // With a limit of 2 and the last argument true, the videos are taken from the end of the list
    // backwards: 5, then 4.
    Video::toJson(videos, out, 2, true);
    const QVariantList entries = QT_EXT::parseJson(out).toMap().value(QStringLiteral("entry")).toList();
    QCOMPARE(entries.size(), 2);
    const QVariantMap fifth = entries.at(0).toMap();
    QCOMPARE(fifth.value(QStringLiteral("id")).toString(), QStringLiteral("5"));
    QCOMPARE(fifth.value(QStringLiteral("url")).toString(), QStringLiteral("u5"));
    QCOMPARE(fifth.value(QStringLiteral("thumbnail")).toString(), QStringLiteral("t5"));
    QCOMPARE(fifth.value(QStringLiteral("title")).toString(), QStringLiteral("Title \"5\""));
    QCOMPARE(fifth.value(QStringLiteral("duration")).toString(), QStringLiteral("50"));
    QCOMPARE(entries.at(1).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("4"));

    // The history: every video in list order.
    Video::SharedList history;
    // The shared pointers delete what they hold, and qDeleteAll deletes the originals, so the
    // history needs copies; sharing the raw pointers would free each video twice.
    for (Video *video : videos)
        history << QSharedPointer<Video>(new Video(*video));
    // The string still holds the two-entry text from above; reading back five entries shows that
    // it is replaced, not extended.
    Video::historyToJson(history, out);
    const QVariantList all = QT_EXT::parseJson(out).toMap().value(QStringLiteral("entry")).toList();
    QCOMPARE(all.size(), 5);
    QCOMPARE(all.first().toMap().value(QStringLiteral("id")).toString(), QStringLiteral("1"));

    // An empty list leaves the text alone.
    QString untouched = QStringLiteral("before");
    Video::historyToJson({}, untouched);
    QCOMPARE(untouched, QStringLiteral("before"));
    qDeleteAll(videos);
}

void TestVideo::videoFromJson()
{
    Video video;
    // Both fields are filled beforehand because a missing key is treated in two ways: the id is
    // emptied, the description is kept.
    video.record().videoId = QStringLiteral("old");
    video.record().description = QStringLiteral("kept");
    const QString text = QStringLiteral("{\"title\":\"Rock &amp; Roll &#39;77\",\"url\":\"https://v/1\",\"extra\":\"x\"}");
    video.fromJson(text);
    QVERIFY(video.videoId().isEmpty()); // no "id": emptied all the same
    QCOMPARE(video.title(), QStringLiteral("Rock & Roll '77"));
    QCOMPARE(video.url(), QStringLiteral("https://v/1"));
    QCOMPARE(video.description(), QStringLiteral("kept"));
    // The whole source text is kept as received, including the "extra" key and the undecoded
    // entities.
    QCOMPARE(video.file(), text);
    // Emptying the id keeps the rest of the record.
    video.record().videoId = QStringLiteral("again");
    video.clearId();
    QVERIFY(video.videoId().isEmpty());
    QCOMPARE(video.title(), QStringLiteral("Rock & Roll '77"));
    DownloadVideo record;
    record.videoId = QStringLiteral("x1");
    record.title = QStringLiteral("T");
    record.clearId();
    QVERIFY(record.videoId.isEmpty());
    QCOMPARE(record.title, QStringLiteral("T"));

    // This text has no title, so the one from the first call must remain.
    video.fromJson(QStringLiteral("{\"id\":\"v7\",\"thumbnail\":\"https://t/7.jpg\",\"duration\":\"42\"}"));
    QCOMPARE(video.videoId(), QStringLiteral("v7"));
    QCOMPARE(video.thumbnailUrl(), QStringLiteral("https://t/7.jpg"));
    QCOMPARE(video.duration(), QStringLiteral("42"));
    QCOMPARE(video.title(), QStringLiteral("Rock & Roll '77"));
}

// Pixmaps need a running GUI application, which this macro creates. The moc file is included below
// it because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestVideo)
#include "tst_video.moc"
