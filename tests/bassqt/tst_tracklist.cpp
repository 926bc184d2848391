/*
 * Checks that track lists are saved to and loaded from XML without loss, and what happens when a
 * file is damaged, missing or cannot be written. goldenRecords() and the golden file describe the
 * same three records, so a change to one needs the same change in the other. The slots share one
 * temporary folder and therefore use different file names. Around each test init() sends error
 * messages to m_reported and cleanup() removes that handler again, so a test can count the
 * messages it caused.
 */
#include "fixturefile.h"
#include "messageboxes.h"
#include "tracklist.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace BASS;

namespace {

QString goldenPath()
{
    return testsSourceDir() + QStringLiteral("/bassqt/data/tracks_golden.xml");
}

// A file that cannot be opened reads as empty. Two unreadable files would thus compare as equal,
// so a test that relies on the golden file should first make sure it is not empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A partial write counts as a failure too; the file is closed when the object goes out of
    // scope.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QSharedPointer<TrackInfo> record(const QString &trackID, const QString &artist, const QString &title)
{
    auto track = QSharedPointer<TrackInfo>::create();
    track->setTrackID(trackID);
    track->setArtist(artist);
    track->setTitle(title);
    return track;
}

// The records of the golden file, built in code.
TrackList goldenRecords()
{
    auto first = record(QStringLiteral("1A2B"), QStringLiteral("Кино"), QStringLiteral("Группа крови"));
    first->setUniqueID(QStringLiteral("5F3E2A10"));
    // The ampersand checks escaping in an address.
    first->setUrl(QStringLiteral("http://radio.example/stream?id=1&fmt=mp3"));
    first->setStation(QStringLiteral("Radio Ξ"));
    first->setGenre(QStringLiteral("Rock"));
    first->setDateTime(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
    first->setPreview(QStringLiteral("http://img.example/cover.jpg"));
    first->setDuration(QStringLiteral("287"));
    first->setWishList(true);

    // No artist: such records must survive a save.
    auto second = record(QStringLiteral("2C"), QString(), QStringLiteral("Untitled jingle"));
    second->setStation(QStringLiteral("Jingles & More"));
    second->setChecked(true); // not part of the file
    // Not stored either: readsTheGoldenFile() expects both flags to come back false.
    second->setPlayed(true);

    auto third = record(QStringLiteral("3D"), QStringLiteral("Band"), QStringLiteral("Clip (Live)"));
    third->setUniqueID(QStringLiteral("ABC"));
    third->setFile(QStringLiteral("/home/u/Videos/clip.mp4"));
    third->setDateTime(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
    third->setVideo(true);
    third->setVideoID(QStringLiteral("dQw4"));
    return { first, second, third };
}

// Gives the exact bytes writeTracks() produces, with no file or error reporting involved.
QByteArray written(const TrackList &tracks)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeTracks(&buffer, tracks);
    return buffer.data();
}

} // namespace

class TestTrackList : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QStringList m_reported;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void init()
    {
        // Runs before each data row as well, so the messages of one row do not count for the next.
        m_reported.clear();
        // The handler captures this object, so it must not stay installed after the test;
        // cleanup() sees to that.
        setTrackListErrorHandler([this](const QString &message) { m_reported << message; });
    }

    void cleanup()
    {
        setTrackListErrorHandler(nullptr);
    }

    void writesTheGoldenFile()
    {
        const QByteArray golden = readAll(goldenPath());
        QVERIFY(!golden.isEmpty());
        // The comparison is byte for byte: element order, escaping, line breaks and the final
        // newline are all part of the format.
        QCOMPARE(written(goldenRecords()), golden);
    }

    void readsTheGoldenFile()
    {
        TrackList tracks;
        QVERIFY(loadTracks(goldenPath(), tracks));
        QVERIFY(m_reported.isEmpty());
        const TrackList expected = goldenRecords();
        // A wrong size ends the test here, so the loop below cannot index past the expected list.
        QCOMPARE(tracks.size(), expected.size());
        for (int i = 0; i < tracks.size(); ++i) {
            const TrackInfo &got = *tracks.at(i);
            const TrackInfo &want = *expected.at(i);
            QCOMPARE(got.trackID(), want.trackID());
            QCOMPARE(got.storedUniqueID(), want.storedUniqueID());
            QCOMPARE(got.artist(), want.artist());
            QCOMPARE(got.title(), want.title());
            QCOMPARE(got.url(), want.url());
            QCOMPARE(got.station(), want.station());
            QCOMPARE(got.file(), want.file());
            QCOMPARE(got.dateTime(), want.dateTime());
            QCOMPARE(got.duration(), want.duration());
            QCOMPARE(got.isWishList(), want.isWishList());
            QCOMPARE(got.isVideo(), want.isVideo());
            QCOMPARE(got.videoID(), want.videoID());
            // The second golden record has both flags set in code, so these checks fail if either
            // is ever written to the file.
            QVERIFY(!got.isChecked() && !got.isPlayed());
            QVERIFY(!got.parent());
        }
    }

    void roundTripsGiveTheSameFile()
    {
        const QByteArray golden = readAll(goldenPath());

        TrackList list;
        QVERIFY(loadTracks(goldenPath(), list));
        QVERIFY(saveTracks(path(QStringLiteral("list.xml")), list));
        QCOMPARE(readAll(path(QStringLiteral("list.xml"))), golden);

        // A QHash has no order of its own, yet the saved file must match the golden one, so the
        // save has to sort. The golden ids 1A2B, 2C and 3D already ascend, which lets an order by
        // id give the same file.
        TrackHash hash;
        QVERIFY(loadTracks(goldenPath(), hash));
        QCOMPARE(hash.size(), 3);
        QVERIFY(saveTracks(path(QStringLiteral("hash.xml")), hash));
        QCOMPARE(readAll(path(QStringLiteral("hash.xml"))), golden);

        TrackMap map;
        QVERIFY(loadTracks(goldenPath(), map));
        QVERIFY(saveTracks(path(QStringLiteral("map.xml")), map));
        QCOMPARE(readAll(path(QStringLiteral("map.xml"))), golden);

        // The bookmark names of the same functions.
        TrackHash bookmarks;
        // Reads the file the map was just saved to, so this step has to stay after that save.
        QVERIFY(TrackInfo::loadList(path(QStringLiteral("map.xml")), bookmarks));
        QVERIFY(TrackInfo::saveList(path(QStringLiteral("bookmarks_audio.xml")), list));
        QCOMPARE(readAll(path(QStringLiteral("bookmarks_audio.xml"))), golden);
        QVERIFY(m_reported.isEmpty());
    }

    void emptyArtistsAreKept()
    {
        // The second record has neither artist nor title; its id alone must be enough to keep it.
        TrackList tracks { record(QStringLiteral("1"), QString(), QStringLiteral("a")),
                           record(QStringLiteral("2"), QString(), QString()) };
        QVERIFY(saveTracks(path(QStringLiteral("empty-artists.xml")), tracks));
        TrackList back;
        QVERIFY(loadTracks(path(QStringLiteral("empty-artists.xml")), back));
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0)->title(), QStringLiteral("a"));

        // An empty list still gives a complete document with a root element, and reading that back
        // counts as success.
        QCOMPARE(written(TrackList()),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><tracks/>\n"));
        TrackList none;
        QBuffer buffer;
        buffer.setData(written(TrackList()));
        buffer.open(QIODevice::ReadOnly);
        QVERIFY(readTracks(&buffer, none));
        QVERIFY(none.isEmpty());
    }

    void readingRules()
    {
        // Neither the root's name nor the depth of a record matters: the first one sits inside a
        // group, the other two directly under the root. Unknown elements, even nested ones, are
        // skipped without ending the record.
        const QByteArray text =
            "<?xml version=\"1.0\"?><anyroot><group>"
            "<track><trackID>X</trackID><WishList>Yes</WishList><Video>yes</Video>"
            "<trackname>ignored</trackname><trackArtist>first</trackArtist><unknown><a>b</a></unknown></track>"
            "</group><track><trackID>X</trackID><trackArtist>second</trackArtist></track>"
            "<track><trackID>Y</trackID><trackDateTime>not a date</trackDateTime></track></anyroot>";
        QBuffer buffer;
        buffer.setData(text);
        buffer.open(QIODevice::ReadOnly);
        TrackList list;
        QVERIFY(readTracks(&buffer, list));
        // A list keeps both records with the id X, in file order; a keyed collection cannot.
        QCOMPARE(list.size(), 3);
        QVERIFY(!list.at(0)->isWishList()); // "Yes" is not "yes"
        QVERIFY(list.at(0)->isVideo());
        QCOMPARE(list.at(0)->artist(), QStringLiteral("first"));
        // A date that cannot be read leaves the date invalid and costs nothing else of the record.
        QVERIFY(!list.at(2)->dateTime().isValid());
        // With a repeated id the first record is found, and the next check shows that the case of
        // the id counts.
        QCOMPARE(findTrack(list, QStringLiteral("X")), list.at(0));
        QVERIFY(!findTrack(list, QStringLiteral("x")));

        // A keyed collection keeps the later record of one id, and loading adds
        // to what the collection already holds.
        TrackHash hash;
        hash.insert(QStringLiteral("Z"), record(QStringLiteral("Z"), QStringLiteral("kept"), QString()));
        // The first read left the buffer at its end, so without going back the second would find
        // nothing.
        buffer.seek(0);
        QVERIFY(readTracks(&buffer, hash));
        // The old Z plus X and Y make three; the two X records fill one place.
        QCOMPARE(hash.size(), 3);
        QCOMPARE(hash.value(QStringLiteral("X"))->artist(), QStringLiteral("second"));
        QCOMPARE(hash.value(QStringLiteral("Z"))->artist(), QStringLiteral("kept"));
    }

    void damagedFilesKeepWhatWasRead_data()
    {
        const QByteArray golden = readAll(goldenPath());
        // 8 is the length of the closing tag, so the cut falls right behind the first record.
        const int firstEnd = golden.indexOf("</track>") + 8;
        const int secondTitle = golden.indexOf("<trackTitle>Untitled");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("firstArtist");
        QTest::newRow("cut after first record") << golden.left(firstEnd) << 1 << "Кино";
        // The opening tag takes 12 characters, so 15 cuts after "Unt". The half-read record is
        // kept and counted, which makes two.
        QTest::newRow("cut inside second record") << golden.left(secondTitle + 15) << 2 << "Кино";
        QByteArray broken = golden;
        // One letter too many in the closing tag stops the reader inside the third record, which
        // is still kept with what it had by then.
        broken.replace("<trackArtist>Band</trackArtist>", "<trackArtist>Band</trackArtistt>");
        QTest::newRow("mismatched tag in third") << broken << 3 << "Кино";
        QTest::newRow("not xml") << QByteArray("hello world") << 0 << "";
        // The length is given because the first byte is a NUL, at which the array would otherwise
        // end up empty.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe<tr\x01", 7) << 0 << "";
        QByteArray badUtf8 = golden;
        // FF and FE never occur in UTF-8. The three records are all still read, but the file is
        // reported as damaged.
        badUtf8.replace("Rock", "R\xff\xfek");
        // Bad bytes cost only their own characters.
        QTest::newRow("bad encoding") << badUtf8 << 3 << "Кино";
    }

    void damagedFilesKeepWhatWasRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, records);
        QFETCH(QString, firstArtist);
        // Each row needs its own name, because the copies of earlier rows stay in the shared
        // folder and would change the expected suffix.
        const QString file = path(QStringLiteral("damaged-%1.xml").arg(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(writeFile(file, bytes));

        TrackList tracks;
        QString error;
        // A damaged file still loads with success; the error text is what tells the caller about
        // the damage.
        QVERIFY(loadTracks(file, tracks, &error));
        QCOMPARE(tracks.size(), records);
        if (records > 0)
            QCOMPARE(tracks.first()->artist(), firstArtist);
        QVERIFY2(error.startsWith(QStringLiteral("The track list %1 is damaged (").arg(file)), qPrintable(error));
        // The handler gets the same text as the caller, and gets it once.
        QCOMPARE(m_reported, QStringList { error });

        // The damaged file is kept aside, whole, before anything overwrites it.
        QCOMPARE(readAll(file + QStringLiteral(".damaged")), bytes);
        QVERIFY(error.contains(file + QStringLiteral(".damaged")));
        // Saving what was rescued replaces the damaged file, and the copy must outlive that.
        QVERIFY(saveTracks(file, tracks));
        QCOMPARE(readAll(file + QStringLiteral(".damaged")), bytes);

        // A second damaged load of the same name does not overwrite the copy.
        QVERIFY(writeFile(file, bytes + "<"));
        TrackList again;
        QVERIFY(loadTracks(file, again));
        QCOMPARE(readAll(file + QStringLiteral(".damaged")), bytes);
        // The added "<" makes the second file differ from the first, so it is clear which content
        // each copy holds; the later one gets the suffix -2.
        QCOMPARE(readAll(file + QStringLiteral(".damaged-2")), bytes + "<");
    }

    void declaredEncodingIsHonoured()
    {
        // F6 is "ö" in ISO-8859-1 but not valid in UTF-8, so the name comes out right only if the
        // declaration is followed.
        QByteArray latin1("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tracks><track>"
                          "<trackID>1</trackID><trackArtist>Bj\xf6rk</trackArtist></track></tracks>");
        QVERIFY(writeFile(path(QStringLiteral("latin1.xml")), latin1));
        TrackList tracks;
        QString error;
        QVERIFY(loadTracks(path(QStringLiteral("latin1.xml")), tracks, &error));
        // Converting from a declared encoding is no damage and must not be reported as such.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(tracks.size(), 1);
        QCOMPARE(tracks.first()->artist(), QStringLiteral("Björk"));

        // A byte order mark in front of the XML declaration must neither hide the records nor
        // count as damage.
        QByteArray bom = "\xEF\xBB\xBF" + readAll(goldenPath());
        QVERIFY(writeFile(path(QStringLiteral("bom.xml")), bom));
        TrackList withBom;
        QVERIFY(loadTracks(path(QStringLiteral("bom.xml")), withBom, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(withBom.size(), 3);
    }

    void emptyFileIsAnEmptyList()
    {
        // Strictly this is no XML, as it has no root element, yet blank text is taken as a list
        // without records. Other text without a root, such as "hello world", is reported as
        // damaged.
        QVERIFY(writeFile(path(QStringLiteral("blank.xml")), "\n  \n"));
        TrackList tracks;
        QString error;
        QVERIFY(loadTracks(path(QStringLiteral("blank.xml")), tracks, &error));
        QVERIFY(tracks.isEmpty());
        QVERIFY(error.isEmpty());
        QVERIFY(m_reported.isEmpty());
    }

    void missingFileLoadsNothingSilently()
    {
        // One record is there beforehand to show that a failed load leaves the collection alone.
        TrackList tracks { record(QStringLiteral("1"), QStringLiteral("a"), QString()) };
        // A missing file returns false and says nothing, while a damaged one returns true and
        // reports.
        QVERIFY(!loadTracks(path(QStringLiteral("missing.xml")), tracks));
        QCOMPARE(tracks.size(), 1);
        QVERIFY(m_reported.isEmpty());
    }

    void failedSaveReportsAndTouchesNothing()
    {
        const QString file = path(QStringLiteral("no-such-folder/list.xml"));
        QString error;
        QVERIFY(!saveTracks(file, goldenRecords(), &error));
        // The message is the path, an empty line and then the reason; the size check below makes
        // sure the reason is not blank.
        QVERIFY2(error.startsWith(file + QStringLiteral("\n\n")), qPrintable(error));
        QVERIFY(error.size() > file.size() + 2);
        QCOMPARE(m_reported, QStringList { error });
        QVERIFY(!QFile::exists(file));
    }

    void errorsGoToTheErrorBoxWithoutHandler()
    {
        // Takes away the handler init() installed, so that the message goes to the error box.
        setTrackListErrorHandler(nullptr);
        // Has to exist before the save, so that the box is recorded here and the test does not
        // wait for a click.
        QT_EXT::ScopedMessageBoxAnswers boxes;
        const QString file = path(QStringLiteral("no-such-folder/list.xml"));
        QVERIFY(!saveTracks(file, goldenRecords()));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Critical);
        QVERIFY(boxes.last().text.startsWith(file + QStringLiteral("\n\n")));
    }

    void failedSaveKeepsThePreviousList()
    {
        // A file size limit makes the write fail part-way, as a full disk does.
        const QString folder = path(QStringLiteral("limited"));
        // A folder of its own lets the listing at the end show exactly what this save left behind.
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/list.xml");
        QVERIFY(saveTracks(file, goldenRecords()));
        const QByteArray before = readAll(file);

        TrackList big;
        // The artist elements alone take at least 35 bytes each, so 400 records make over 14000
        // bytes, well past the limit of 4096.
        for (int i = 0; i < 400; ++i)
            big.append(record(QString::number(i), QStringLiteral("Artist %1").arg(i), QStringLiteral("Title")));
        ::signal(SIGXFSZ, SIG_IGN);
        // By default SIGXFSZ ends the process when a write passes the limit; now that it is
        // ignored, the write returns an error that the save can handle.
        rlimit old {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // Lowers just the soft limit. The hard one stays, so the old value can be set again
        // without special rights.
        small.rlim_cur = 4096;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        // The result is stored and not checked yet, because a failing check returns at once and
        // would leave the limit in force for what follows.
        const bool saved = saveTracks(file, big, &error);
        ::setrlimit(RLIMIT_FSIZE, &old);

        QVERIFY(!saved);
        QVERIFY(error.startsWith(file + QStringLiteral("\n\n")));
        // The failed save must not have touched the old list, which it would have if it wrote
        // straight into the file.
        QCOMPARE(readAll(file), before);
        // No half-written or temporary file may be left beside the list.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("list.xml") });
        QCOMPARE(m_reported.size(), 1);
    }
};

QTEST_MAIN(TestTrackList)
#include "tst_tracklist.moc"
