/*
 * Runs AppDatabase against a real SQLite file and checks its wish lists, its downloads and its
 * error reporting. Each test first makes a DatabaseSandbox, which supplies the settings store and
 * template databases, and then the database, so the database is also destroyed before the sandbox.
 * Records go in through the class and come back through its loaders, while DatabaseSandbox::sql
 * looks at the file directly where the class's own answer would not be proof enough.
 */
#include "databasesandbox.h"

#include "settings/video.h"
#include "settings/appdatabase.h"
#include "trackinfo.h"

#include <QtTest>

namespace {
// Most fields are built from the id, so each has its own value and a column stored or read in the
// wrong place shows up in the comparisons.
BASS::TrackInfo makeTrack(const QString &id, const QString &artist, const QString &title)
{
    BASS::TrackInfo track;
    track.setTrackID(id);
    track.setArtist(artist);
    track.setTitle(title);
    track.setStation("Station " + id);
    track.setUrl("http://tracks.example/" + id);
    track.setFile("/music/" + id + ".mp3");
    track.setGenre("Genre " + id);
    track.setPreview("http://tracks.example/" + id + ".jpg");
    return track;
}

Video makeVideo(const QString &id, int status, const QString &title = QString())
{
    DownloadVideo record;
    record.videoId = id;
    record.title = title.isEmpty() ? "Title " + id : title;
    record.thumbnailUrl = "http://thumbs.example/" + id;
    record.url = "http://videos.example/watch?v=" + id;
    record.status = status;
    record.file = "/videos/" + id + ".mp4";
    return Video(record);
}
}

class TestAppDatabase : public QObject
{
    Q_OBJECT

private slots:
    void wishListTracks();
    void trackWithoutArtistIsNotStored();
    void laterRowWithSameIdWins();
    void wishListVideos();
    void downloads();
    void failedWritesLeaveTheError();
    void unknownTableDoesNothing();
};

void TestAppDatabase::wishListTracks()
{
    DatabaseSandbox box;
    AppDatabase db;
    // The quotes check that values reach the table as data and come back unchanged.
    const BASS::TrackInfo full = makeTrack("T1", "Artist 'One'", "Song \"A\"");
    const BASS::TrackInfo artistOnly = makeTrack("T2", "Solo", QString());
    QVERIFY(db.addWishListTrack(full));
    QVERIFY(db.addWishListTrack(artistOnly));
    QVERIFY(!db.hasLastError());
    QVERIFY(db.isWishListTrack(full));
    QVERIFY(db.isWishListTrack(artistOnly));
    // Without a title the stored track name is the artist alone. Loading must still give an empty
    // title, not the artist again, which the check on T2 below covers.
    QCOMPARE(DatabaseSandbox::sql(db.path(), "select TrackName from WishListTracks where TrackID='T2'").toString(),
             QString("Solo"));

    AppDatabase::TrackHash tracks;
    db.loadWishListTracks(tracks);
    QCOMPARE(tracks.size(), 2);
    const BASS::TrackInfo &back = *tracks.value("T1");
    QCOMPARE(back.artist(), full.artist());
    QCOMPARE(back.title(), full.title());
    QCOMPARE(back.station(), full.station());
    QCOMPARE(back.url(), full.url());
    QCOMPARE(back.file(), full.file());
    QCOMPARE(back.genre(), full.genre());
    QCOMPARE(back.preview(), full.preview());
    QCOMPARE(tracks.value("T2")->title(), QString());

    QVERIFY(db.removeWishListTrack(full));
    QVERIFY(!db.isWishListTrack(full));
    // The result tells whether a row was removed, so the second call gives false without being an
    // error.
    QVERIFY(!db.removeWishListTrack(full));
    QVERIFY(!db.hasLastError()); // matched nothing, but nothing failed
}

void TestAppDatabase::trackWithoutArtistIsNotStored()
{
    DatabaseSandbox box;
    AppDatabase db;
    // A marker for the check below: a track without an artist is turned away before the last error
    // is cleared, so the older text survives.
    db.setLastError("from before");
    QVERIFY(!db.addWishListTrack(makeTrack("T3", QString(), "Title")));
    QCOMPARE(db.lastError(), QString("from before"));
    QCOMPARE(DatabaseSandbox::sql(db.path(), "select count(*) from WishListTracks").toInt(), 0);
}

void TestAppDatabase::laterRowWithSameIdWins()
{
    DatabaseSandbox box;
    AppDatabase db;
    QVERIFY(db.addWishListTrack(makeTrack("SAME", "First", "One")));
    QVERIFY(db.addWishListTrack(makeTrack("SAME", "Second", "Two")));
    AppDatabase::TrackHash tracks;
    tracks.insert("OTHER", QSharedPointer<BASS::TrackInfo>(new BASS::TrackInfo));
    // The loader adds to what the hash holds. The hash is keyed by track id, so both adds of SAME
    // end as one entry, which with OTHER makes two.
    db.loadWishListTracks(tracks);
    QCOMPARE(tracks.size(), 2); // not emptied first
    QCOMPARE(tracks.value("SAME")->artist(), QString("Second"));
}

void TestAppDatabase::wishListVideos()
{
    DatabaseSandbox box;
    AppDatabase db;
    QVERIFY(db.addWishListVideo(makeVideo("v1", 0)));
    QVERIFY(db.addWishListVideo(makeVideo("v2", 5)));
    QVERIFY(!db.addWishListVideo(makeVideo(QString(), 0)));
    QVERIFY(db.isWishListVideo("v1"));
    QVERIFY(!db.isWishListVideo("v9"));
    QVERIFY(db.setWishListVideoTitle("v1", "New 'title'"));
    // No row has this id, so nothing is changed and the result is false.
    QVERIFY(!db.setWishListVideoTitle("v9", "x"));

    AppDatabase::VideoMap videos;
    db.loadWishListVideos(videos);
    QCOMPARE(videos.keys(), (QStringList{"v1", "v2"}));
    QCOMPARE(videos.value("v1")->title(), QString("New 'title'"));
    QCOMPARE(videos.value("v2")->status(), 5);
    QCOMPARE(videos.value("v2")->file(), QString("/videos/v2.mp4"));
    QCOMPARE(videos.value("v2")->thumbnailUrl(), QString("http://thumbs.example/v2"));
    QCOMPARE(videos.value("v2")->url(), QString("http://videos.example/watch?v=v2"));

    QVERIFY(db.removeWishListVideo("v2"));
    QVERIFY(!db.isWishListVideo("v2"));

    QVERIFY(db.addWishListTrack(makeTrack("T1", "A", "B")));
    QVERIFY(db.clearWishLists());
    QCOMPARE(DatabaseSandbox::sql(db.path(), "select count(*) from WishListVideos").toInt(), 0);
    QCOMPARE(DatabaseSandbox::sql(db.path(), "select count(*) from WishListTracks").toInt(), 0);
    // Both lists are empty by now, so there is nothing to delete: false, but no error.
    QVERIFY(!db.clearWishLists());
    QVERIFY(!db.hasLastError());
}

void TestAppDatabase::downloads()
{
    DatabaseSandbox box;
    AppDatabase db;
    // The ids d0 to d6 take these statuses in order. After d0 is saved again with 2 and d4 is set
    // to 6, they stand at 2, 2, 3, 2, 6, 2, 4.
    const QList<int> statuses{1, 2, 3, 2, 1, 2, 4};
    for (int i = 0; i < statuses.size(); ++i)
        QVERIFY(db.saveDownload(makeVideo(QString("d%1").arg(i), statuses.at(i))));

    // Saving again changes only the status.
    QVERIFY(db.saveDownload(makeVideo("d0", 2, "Other title")));
    QVERIFY(db.isDownload("d0"));
    QVERIFY(db.isDownloadFinished("d0"));
    QVERIFY(!db.isDownloadFinished("d4"));
    QVERIFY(!db.isDownload("nope"));
    QVERIFY(db.setDownloadStatus("d4", 6));

    AppDatabase::VideoList list;
    // The highest statuses come first and the limit cuts the rest: 6, 4, 3, 2, 2, with d4 in
    // front.
    db.loadDownloads(list, 5);
    QCOMPARE(list.size(), 5);
    for (int i = 1; i < list.size(); ++i)
        QVERIFY(list.at(i - 1)->status() >= list.at(i)->status());
    QCOMPARE(list.first()->videoId(), QString("d4"));

    AppDatabase::VideoList all;
    // A limit of 0 means no limit, so all seven come back.
    db.loadDownloads(all, 0);
    QCOMPARE(all.size(), statuses.size());

    AppDatabase::VideoMap finished;
    db.loadDownloadsByStatus(finished, 2);
    QCOMPARE(finished.keys(), (QStringList{"d0", "d1", "d3", "d5"}));
    // The second save carried "Other title", but the row keeps the title of the first.
    QCOMPARE(finished.value("d0")->title(), QString("Title d0"));
    QCOMPARE(finished.value("d0")->file(), QString("/videos/d0.mp4"));
}

void TestAppDatabase::failedWritesLeaveTheError()
{
    DatabaseSandbox box;
    AppDatabase db;
    // Dropping the table behind the class's back makes the next statement on it fail for real.
    DatabaseSandbox::sql(db.path(), "drop table WishListTracks");
    QVERIFY(!db.addWishListTrack(makeTrack("T1", "A", "B")));
    QVERIFY(db.hasLastError());
    QVERIFY(db.lastError().contains("WishListTracks"));

    // The next operation starts with an empty last error.
    QVERIFY(db.addWishListVideo(makeVideo("v1", 0)));
    QVERIFY(!db.hasLastError());

    // A loader or test on the broken table gives nothing and leaves the container.
    AppDatabase::TrackHash tracks;
    db.loadWishListTracks(tracks);
    QVERIFY(tracks.isEmpty());
    QVERIFY(!db.isWishListTrack(makeTrack("T1", "A", "B")));
    // Failures stay in the last error for the caller to read; none of them was shown as a message.
    QVERIFY(box.messages().isEmpty());
}

void TestAppDatabase::unknownTableDoesNothing()
{
    DatabaseSandbox box;
    AppDatabase db;
    // Only table names the class knows are accepted. sqlite_master exists in every SQLite file and
    // is still refused, and so is a known name with more text after it. The count of 1 at the end
    // shows that Videos is still there and holds just the accepted row.
    QVERIFY(!db.insertVideo(makeVideo("v1", 0), "Videos; drop table Videos"));
    QVERIFY(!db.videoExists("v1", "sqlite_master"));
    QVERIFY(db.insertVideo(makeVideo("v1", 0), AppDatabase::kVideos));
    QCOMPARE(DatabaseSandbox::sql(db.path(), "select count(*) from Videos").toInt(), 1);
}

QTEST_GUILESS_MAIN(TestAppDatabase)
#include "tst_appdatabase.moc"
