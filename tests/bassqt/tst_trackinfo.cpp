/*
 * Exercises one track record as a value: splitting a name into artist and title, deriving ids by
 * hashing, clearing, copying with a shared cover, and the trip through XML. Each test builds its
 * own records, so the slots depend on no order and share nothing. The XML tests write a record
 * into a byte array with writeXml(), move a reader onto the start element and let readXml() fill a
 * second record, which is compared with the first.
 */
#include "stringhash.h"
#include "trackinfo.h"

#include <QBuffer>
#include <QImage>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

using BASS::TrackInfo;

class TestTrackInfo : public QObject
{
    Q_OBJECT

private slots:
    void setName_data()
    {
        // The last column holds the text that setName() is expected to hash; the test turns it
        // into an id itself, so a row needs no precomputed number.
        QTest::addColumn<QString>("oldTitle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hashed");
        QTest::newRow("artist and title") << "" << "Artist - Title" << false << "Artist" << "Title" << "artist - title";
        // With no title the separator is left out of the hashed text as well.
        QTest::newRow("artist only") << "" << "Only Artist" << false << "Only Artist" << "" << "only artist";
        // A text without a title part does not erase the title already there, and that old title
        // enters the hash: "only artist - old".
        QTest::newRow("artist only keeps title") << "Old" << "Only Artist" << false << "Only Artist" << "Old" << "only artist - old";
        // Parts after the second are lost from the record and from the hash, so "A - B - C" gets
        // the same id as "A - B".
        QTest::newRow("third part dropped") << "" << "A - B - C" << false << "A" << "B" << "a - b";
        // The suffix gives a clip another id than the audio track of the same name.
        QTest::newRow("video") << "" << "Band - Clip" << true << "Band" << "Clip" << "band - clip_video";
        // Empty text gets no suffix although the flag is set; its id comes from hashing an empty
        // string.
        QTest::newRow("empty") << "" << "" << true << "" << "" << "";
        // Lower-casing has to work beyond Latin letters, or the same name in another case would
        // get another id.
        QTest::newRow("non-Latin") << "" << "Кино - Звезда" << false << "Кино" << "Звезда" << "кино - звезда";
    }

    void setName()
    {
        QFETCH(QString, oldTitle);
        QFETCH(QString, text);
        QFETCH(bool, isVideo);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, hashed);
        TrackInfo track;
        // Must come before setName(), which may keep this title and hash it.
        track.setTitle(oldTitle);
        track.setName(text, isVideo);
        QCOMPARE(track.artist(), artist);
        QCOMPARE(track.title(), title);
        // The id is upper-case hexadecimal without leading zeros, so its length varies.
        QCOMPARE(track.trackID(), QString::number(hashString(hashed), 16).toUpper());
        // An empty name leaves the record an audio one, whatever flag was passed.
        QCOMPARE(track.isVideo(), isVideo && !text.isEmpty());
    }

    void setNameKeepsExistingId()
    {
        TrackInfo track;
        // A record that already has an id keeps it. The video flag is then ignored too, which the
        // check on isVideo() shows, while artist and title are still taken from the text.
        track.setTrackID(QStringLiteral("ABC"));
        track.setName(QStringLiteral("Band - Clip"), true);
        QCOMPARE(track.trackID(), QStringLiteral("ABC"));
        QVERIFY(!track.isVideo());
        QCOMPARE(track.artist(), QStringLiteral("Band"));
        // The empty text hashes to the single digit 0.
        TrackInfo empty;
        empty.setName(QString());
        QCOMPARE(empty.trackID(), QStringLiteral("0"));
    }

    void name_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("cut");
        // The cut starts at the opening bracket and takes the space before it along, so no blank
        // is left at the end.
        QTest::newRow("live") << "Band" << "Song (Live)" << "Band - Song (Live)" << "Band - Song";
        // A bracket at the very start is not cut, since nothing would remain of the name.
        QTest::newRow("bracket first") << "(Intro)" << "" << "(Intro)" << "(Intro)";
        QTest::newRow("no title") << "Band" << "" << "Band" << "Band";
        // A missing artist keeps the separator, giving " - Song", whereas a missing title drops
        // it, as in the row above.
        QTest::newRow("no artist") << "" << "Song" << " - Song" << " - Song";
    }

    void name()
    {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, plain);
        QFETCH(QString, cut);
        TrackInfo track;
        track.setArtist(artist);
        track.setTitle(title);
        QCOMPARE(track.name(), plain);
        QCOMPARE(track.name(true), cut);
    }

    void uniqueIdFallsBackToTrackId()
    {
        TrackInfo a, b;
        a.setTrackID(QStringLiteral("A1"));
        b.setTrackID(QStringLiteral("B2"));
        QCOMPARE(a.uniqueID(), QStringLiteral("A1"));
        QCOMPARE(b.uniqueID(), QStringLiteral("B2"));
        a.setUniqueID(QStringLiteral("U"));
        QCOMPARE(a.uniqueID(), QStringLiteral("U"));
    }

    void createUniqueIdNeverRepeats()
    {
        // Many ids within the same second or two: all distinct, all in the
        // stored form (upper-case hexadecimal of a 32-bit hash).
        QSet<QString> ids;
        // A 32-bit number needs at most eight hexadecimal digits, and fewer when its leading
        // digits are zero, hence 1 to 8.
        const QRegularExpression form(QStringLiteral("^[0-9A-F]{1,8}$"));
        // The loop ends far too soon for the clock alone to tell the ids apart; they must also
        // differ between separate records made in the same instant.
        for (int i = 0; i < 500; ++i) {
            TrackInfo track;
            track.createUniqueID();
            QVERIFY2(form.match(track.uniqueID()).hasMatch(), qPrintable(track.uniqueID()));
            ids.insert(track.uniqueID());
        }
        // The set drops duplicates, so one repeated id would leave 499.
        QCOMPARE(ids.size(), 500);
    }

    void clearKeepsIdsAndDate()
    {
        TrackInfo track;
        track.setTrackID(QStringLiteral("T"));
        track.setUniqueID(QStringLiteral("U"));
        track.setVideoID(QStringLiteral("V"));
        track.setDuration(QStringLiteral("240"));
        track.setCurrentDateTime();
        track.setArtist(QStringLiteral("A"));
        track.setStation(QStringLiteral("S"));
        track.setWishList(true);
        track.setPlayed(true);
        track.setCoverArt(QImage(2, 2, QImage::Format_RGB32));
        // Splits the fields in two groups: both ids, the video id, the duration and the date
        // survive, while artist, station, the two flags and the cover are reset. A new field has
        // to be put in one of them.
        track.clear();
        QCOMPARE(track.trackID(), QStringLiteral("T"));
        QCOMPARE(track.storedUniqueID(), QStringLiteral("U"));
        QCOMPARE(track.videoID(), QStringLiteral("V"));
        QCOMPARE(track.durationValue(), 240);
        QVERIFY(track.dateTime().isValid());
        QVERIFY(track.isArtistEmpty());
        QVERIFY(track.station().isEmpty());
        QVERIFY(!track.isWishList() && !track.isPlayed());
        QVERIFY(track.isCoverArtEmpty());
    }

    void copiesShareCoverArt()
    {
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        QImage blue(4, 4, QImage::Format_RGB32);
        blue.fill(Qt::blue);

        TrackInfo first;
        first.setArtist(QStringLiteral("A"));
        first.setChecked(true);
        first.setCoverArt(red);
        TrackInfo second;
        // Assignment onto an existing record must share the cover just as the copy constructor
        // does for the third record below.
        second = first;
        QCOMPARE(second.artist(), QStringLiteral("A"));
        QVERIFY(second.isChecked());
        // Writes into the buffer both records hold instead of giving the second a new one, so the
        // first, never touched, has to show blue.
        second.setCoverArt(blue);
        QImage seen;
        first.coverArt(seen);
        QVERIFY(!seen.isNull());
        const QColor pixel = seen.pixelColor(1, 1);
        // Loose bounds instead of an exact colour leave room for a small change in storage.
        QVERIFY2(pixel.blue() > 200 && pixel.red() < 60, qPrintable(pixel.name()));

        TrackInfo third(first);
        // Equal addresses prove that the copy constructor duplicated no picture data.
        QCOMPARE(third.coverArtData().data(), first.coverArtData().data());
        // Clearing lets go of this record's share and does not empty the buffer: setting a cover
        // reaches the other holders, clearing one does not.
        third.clearCoverArt();
        QVERIFY(!first.isCoverArtEmpty());
    }

    void coverArtWithoutBufferLeavesPicture()
    {
        TrackInfo track;
        QImage picture(3, 3, QImage::Format_RGB32);
        picture.fill(Qt::green);
        // QImage shares its pixels until one side is changed, so this copy keeps the old picture
        // if coverArt() should draw into the other.
        const QImage before = picture;
        track.coverArt(picture);
        QCOMPARE(picture, before);
        QVERIFY(track.isCoverArtEmpty());
    }

    void smallOperations()
    {
        TrackInfo a, b;
        a.setArtist(QStringLiteral("abba"));
        b.setArtist(QStringLiteral("Beatles"));
        // By character code "B" (0x42) comes before "a" (0x61), so this holds only if the order
        // does not go by raw codes.
        QVERIFY(a < b);
        QVERIFY(!(b < a));
        a.setTitle(QStringLiteral("t"));
        b = a;
        QVERIFY(a.isSameTrack(b));
        // A different station is enough to make two otherwise equal records different tracks.
        b.setStation(QStringLiteral("other"));
        QVERIFY(!a.isSameTrack(b));
        a.setDuration(QStringLiteral("abc"));
        // Text that is no number counts as zero.
        QCOMPARE(a.durationValue(), 0);
        a.setDateTime(QDateTime(QDate(2020, 1, 1), QTime(9, 5, 7)));
        // Hours and minutes are padded to two digits and the seconds are left out: 9:05:07 gives
        // "09:05".
        QCOMPARE(a.timeText(), QStringLiteral("09:05"));
        QString artist, title;
        a.artistTitle(artist, title);
        QCOMPARE(artist, QStringLiteral("abba"));
        QCOMPARE(title, QStringLiteral("t"));
    }

    void elementRoundTrip()
    {
        TrackInfo track;
        track.setUniqueID(QStringLiteral("U1"));
        track.setTrackID(QStringLiteral("T1"));
        // The ampersand and the angle brackets must be escaped on writing and come back as they
        // were.
        track.setArtist(QStringLiteral("Ärzte & <Freunde>"));
        track.setTitle(QStringLiteral("日本語"));
        track.setUrl(QStringLiteral("http://x/?a=1&b=2"));
        track.setStation(QStringLiteral("Station"));
        track.setFile(QStringLiteral("/music/a.mp3"));
        track.setGenre(QStringLiteral("Pop"));
        track.setDateTime(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
        track.setPreview(QStringLiteral("http://img"));
        track.setDuration(QStringLiteral("215000"));
        track.setWishList(true);
        track.setVideo(true);
        track.setVideoID(QStringLiteral("vid"));

        QByteArray bytes;
        QXmlStreamWriter writer(&bytes);
        track.writeXml(writer);
        QXmlStreamReader reader(bytes);
        // readXml() expects the reader to stand on the record's start element already.
        QVERIFY(reader.readNextStartElement());
        TrackInfo back;
        back.readXml(reader);
        // The reader is left on the record's closing tag, so a caller can go on to the next
        // record.
        QVERIFY(reader.isEndElement());
        QCOMPARE(back.storedUniqueID(), track.storedUniqueID());
        QCOMPARE(back.trackID(), track.trackID());
        QCOMPARE(back.artist(), track.artist());
        QCOMPARE(back.title(), track.title());
        QCOMPARE(back.url(), track.url());
        QCOMPARE(back.station(), track.station());
        QCOMPARE(back.file(), track.file());
        QCOMPARE(back.genre(), track.genre());
        QCOMPARE(back.dateTime(), track.dateTime());
        QCOMPARE(back.preview(), track.preview());
        QCOMPARE(back.duration(), track.duration());
        QVERIFY(back.isWishList());
        QVERIFY(back.isVideo());
        QCOMPARE(back.videoID(), track.videoID());
    }

    void unwritableCharactersAreDropped()
    {
        TrackInfo track;
        // U+0001, the lone surrogate and U+FFFE are not allowed in XML 1.0 and must go. The tab
        // and the emoji are allowed, and the emoji is itself a surrogate pair, so the filter has
        // to look at pairs and not at single units.
        track.setArtist(QStringLiteral("A") + QChar(0x01) + QStringLiteral("B") + QChar(0xD800)
                        + QChar(0xFFFE) + QStringLiteral("C\t😀"));
        QByteArray bytes;
        QXmlStreamWriter writer(&bytes);
        writer.writeStartDocument();
        track.writeXml(writer);
        writer.writeEndDocument();
        QVERIFY(!writer.hasError());
        QXmlStreamReader reader(bytes);
        QVERIFY(reader.readNextStartElement());
        TrackInfo back;
        back.readXml(reader);
        // One forbidden character left in the file would make the reader stop with an error here.
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(back.artist(), QStringLiteral("ABC\t😀"));
    }

    // A list file in an encoding whose decoding yields characters XML cannot
    // carry (UTF-7 "+2DQ-" is a lone surrogate): the record holds what its
    // file will hold, so it reads back the same after it is saved.
    void readTextIsWhatIsWritten()
    {
        const QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>"
                                "<tracks><track><trackArtist>Salt+2DQ-Road</trackArtist>"
                                "<trackURL>http://127.0.+2DQ-0.1/live</trackURL></track></tracks>";
        QXmlStreamReader reader(file);
        QVERIFY(reader.readNextStartElement());
        // The first call lands on the root, this one on the record inside it.
        QVERIFY(reader.readNextStartElement());
        TrackInfo track;
        track.readXml(reader);
        // Just the start is checked, since the rest depends on how the decoder renders the lone
        // surrogate.
        QVERIFY(track.artist().startsWith(QLatin1String("Salt")));
        QByteArray bytes;
        QXmlStreamWriter writer(&bytes);
        writer.writeStartDocument();
        track.writeXml(writer);
        writer.writeEndDocument();
        QXmlStreamReader again(bytes);
        // One step is enough this time, because the record was written as the root element.
        QVERIFY(again.readNextStartElement());
        TrackInfo back;
        back.readXml(again);
        // Compared with the record in memory, not with a fixed text: what was read first must
        // already be what a save can hold.
        QCOMPARE(back.artist(), track.artist());
        QCOMPARE(back.url(), track.url());
    }
};

QTEST_MAIN(TestTrackInfo)
#include "tst_trackinfo.moc"
