/*
 * Exercises the favourites and history station stores against real database files, mostly by
 * saving presets through the store, loading them back into a Loaded list and comparing. Where the
 * store must be checked from outside, or rows are needed that it would refuse to write, raw SQL
 * goes to the same file through DatabaseSandbox. Each test opens its own sandbox before it creates
 * a store, so the sandbox outlives the store. The executable has a second role: started with a
 * writer argument it becomes the child process that the kill test terminates in the middle of its
 * saves.
 */
#include "databasesandbox.h"

#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/stationhistorydatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {
// An empty bitrate text is a case of its own: it stands for an unknown bitrate, and the round trip
// expects it to come back empty, not as a number.
PresetStream makeStream(const QString &url, int type, const QString &bitrate = QString(), bool current = false)
{
    PresetStream stream;
    stream.setUrl(url);
    stream.setStreamType(type);
    stream.setBitrateText(bitrate);
    stream.setCurrent(current);
    return stream;
}

// Without addresses the station gets one stream whose URL is built from the name, so different
// names give different streams. Tests that need two stations to share a stream pass the same URL
// explicitly.
Preset makeStation(const QString &name, const QStringList &urls = {})
{
    Preset preset;
    preset.setStationName(name);
    const QStringList list = urls.isEmpty() ? QStringList{"http://radio.example/" + name} : urls;
    for (const QString &url : list)
        preset.addStream(makeStream(url, 1, "128"), false);
    // Runs after the name and streams are set, so tests can use stationId() and streamId() at
    // once. A test that wants a fixed station id sets it afterwards and overrides this one.
    preset.ensureIds();
    return preset;
}

// Loads everything and takes ownership of the presets.
struct Loaded
{
    // The select methods of the stores fill this list with raw pointers, and the destructor
    // deletes them. A Loaded must therefore not be copied, as both copies would delete the same
    // presets, and pointers from find() end with it.
    QList<Preset *> list;
    ~Loaded() { qDeleteAll(list); }
    Preset *find(const QString &id) const
    {
        for (Preset *p : list)
            if (p->stationId() == id)
                return p;
        return nullptr;
    }
    QStringList names() const
    {
        QStringList out;
        for (Preset *p : list)
            out << p->stationName();
        return out;
    }
};

// Any kind other than "history" gives the favourites store, so a misspelt kind in a data row would
// quietly test favourites twice.
std::unique_ptr<StationsDatabase> makeStore(const QString &kind)
{
    if (kind == "history")
        return std::make_unique<StationHistoryDatabase>();
    return std::make_unique<StationFavoritesDatabase>();
}

// Reads the file by its path instead of asking the store, so a check does not depend on the
// store's own readers. It serves for any single integer, play counts included, not only for
// count(*). A result that is no number reads as 0.
int rowCount(StationsDatabase &db, const QString &sql)
{
    return DatabaseSandbox::sql(db.path(), sql).toInt();
}

// The station the kill test rewrites over and over: every generation has new
// stream addresses and its number in the name and in every stream.
Preset generation(int n, int streams)
{
    // The id is the same in every generation, so each save replaces the one station instead of
    // adding another.
    Preset preset;
    preset.setStationId("KILL");
    preset.setStationName(QString("gen %1").arg(n));
    for (int i = 0; i < streams; ++i) {
        PresetStream stream = makeStream(QString("http://kill.example/%1/%2").arg(n).arg(i), 1, "64", i == 0);
        // Ties each stream to its generation. If a save were cut in half, some streams would carry
        // a tag that differs from the station name, which is what the kill test compares.
        stream.setCustomTag(QString("gen %1").arg(n));
        preset.addStream(stream, false);
    }
    return preset;
}

// Writer and checking parent share this number, so a stream count other than 300 after a kill
// means a partly written save. More rows per save also make it likelier that a kill lands inside
// one.
constexpr int kKillStreams = 300;

// The child of the kill test: saves generation after generation until killed.
int runWriter(const QString &file)
{
    StationFavoritesDatabase db;
    db.setPath(file);
    QElapsedTimer timer;
    timer.start();
    // The time limit ends the child by itself after about 20 seconds, should the parent fail
    // before it can kill it.
    for (int n = 1; timer.elapsed() < 20000; ++n) {
        Preset preset = generation(n, kKillStreams);
        // A save that fails on the first generation ends the child before it prints anything, so
        // the parent's wait for output fails instead of the test going on without a writer.
        if (!db.saveStation(preset, 1))
            return 3;
        // Reported once, after generation 1 is stored, so the parent starts its random delay only
        // when saving is really under way. The flush is needed because stdout to a pipe is
        // normally buffered and the word would otherwise stay in the child.
        if (n == 1) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
    return 0;
}
}

// Qt Test finds the private slots by name and runs them in the order declared; a slot ending in
// _data supplies the rows for the test of the same name. As Q_OBJECT stands in a .cpp file, the
// generated .moc has to be included at the end.
class TestStationsDatabase : public QObject
{
    Q_OBJECT

private slots:
    void roundTripEveryColumn_data();
    void roundTripEveryColumn();
    void currentStreamFallback_data();
    void currentStreamFallback();
    void manyStationsEachGetTheirOwnStreams();
    void saveModes();
    void refusesEmptyStations();
    void sharedStreamIdsStayWithTheirStation();
    void updateStationAddsStreams();
    void historyNewestFirstAndLimited();
    void historyClearBacksUpFirst();
    void historyClearStopsWhenBackupFails();
    void favouriteLists();
    void importChoosesReaderByColumns();
    void renameFolderMatchesExactly();
    void singleValues();
    void killDuringWriteLeavesWholeState();
};

void TestStationsDatabase::roundTripEveryColumn_data()
{
    QTest::addColumn<QString>("store");
    QTest::newRow("favourites") << "favourites";
    QTest::newRow("history") << "history";
}

// Runs once for each kind of store, since both must keep the same columns. Fields get values that
// differ from an empty preset wherever possible, so a column that is not written or not read shows
// up as a difference.
void TestStationsDatabase::roundTripEveryColumn()
{
    QFETCH(QString, store);
    DatabaseSandbox box;
    auto db = makeStore(store);

    Preset preset;
    preset.setStationId("ST1");
    // Both kinds of quotes, a semicolon and an SQL comment mark: the name comes back unchanged
    // only if it is stored as data and never becomes part of the statement. The row count at the
    // end confirms that the table is still there.
    preset.setStationName("O'Brien \"FM\"; drop table Stations;--");
    preset.setGenre("Rock, Pop");
    preset.setCountry("Germany");
    preset.setCountryState("Bavaria");
    preset.setLogo("file:///home/me/logo's.png");
    preset.setFavorite(true);
    // Whole seconds only, so the comparison after loading does not depend on milliseconds being
    // stored.
    preset.setDateAdded(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    preset.setPlayed(7);
    preset.setLastPlayed(QDateTime(QDate(2021, 6, 7), QTime(8, 9, 10)));
    preset.setComment("Best station 'ever' — ünïcødé ✓");
    preset.setToolbar("Main");
    preset.setVolume(70);
    preset.setEqualizer("Rock");
    preset.setDynamicBoost(true);
    preset.setFolder("My \"Folder\"");
    preset.setUserTags("mine");
    preset.setRecordingFormat("mp3");
    preset.setRecordingFolder("/music/rec");
    preset.setRecordingDateFormat("yyyy");
    preset.setRadiotimeId("s123");
    preset.setExternal(true);
    preset.setWebsite("http://station.example/?a=1&b='2'");
    preset.setCity("München");
    preset.setTags("live, talk");

    PresetStream first = makeStream("http://station.example/high", 1, "128");
    first.setListenUrl("http://station.example/listen");
    first.setMetadata(true);
    // A custom tag may be JSON or plain text. This one is JSON, and the checks at the end expect
    // its metadata tag and user-defined flag to be readable from the loaded stream; the second
    // stream's plain text must survive unchanged too.
    first.setCustomTag(R"({"CustomMetaDataTag":"StreamTitle","UserDefinedStream":true,"UserDefinedTags":"x"})");
    // The current stream is deliberately not the first and not the MP3 one, so it can only be
    // restored from its saved flag. The fallback would pick the other stream.
    PresetStream second = makeStream("http://station.example/aac", 3, QString(), true);
    second.setUseLastUrl(true);
    second.setCustomTag("plain tag");
    preset.addStream(first, false);
    preset.addStream(second, false);

    QVERIFY(db->saveStation(preset, 1));
    Loaded loaded;
    db->selectAll(loaded.list);
    QCOMPARE(loaded.list.size(), 1);
    const Preset &back = *loaded.list.first();

    QCOMPARE(back.stationId(), preset.stationId());
    QCOMPARE(back.stationName(), preset.stationName());
    QCOMPARE(back.genre(), preset.genre());
    QCOMPARE(back.country(), preset.country());
    QCOMPARE(back.countryState(), preset.countryState());
    // The stored logo is a file URL, while logoPath(false) gives it without the scheme and its
    // slashes, so the expected text is written out instead of taken from the original preset.
    QCOMPARE(back.logoPath(false), QString("home/me/logo's.png"));
    QCOMPARE(back.isFavorite(), true);
    QCOMPARE(back.dateAdded(), preset.dateAdded());
    QCOMPARE(back.played(), 7);
    QCOMPARE(back.lastPlayed(), preset.lastPlayed());
    QCOMPARE(back.optionsToText(), preset.optionsToText());
    QCOMPARE(back.comment(), preset.comment());
    QCOMPARE(back.folder(), preset.folder());
    QCOMPARE(back.volume(), 70);
    QCOMPARE(back.isExternal(), true);
    QCOMPARE(back.website(), preset.website());
    QCOMPARE(back.city(), preset.city());
    QCOMPARE(back.tags(), preset.tags());

    QCOMPARE(back.streamCount(), 2);
    // Compared by position, so loading must also keep the order in which the streams were added.
    for (int i = 0; i < 2; ++i)
        QVERIFY2(*back.streams().at(i) == *preset.streams().at(i), qPrintable(QString::number(i)));
    QCOMPARE(back.currentStream()->url(), QString("http://station.example/aac"));
    QCOMPARE(back.streams().at(1)->bitrate(), QString()); // an unknown bitrate stays unknown
    QCOMPARE(back.streams().at(0)->customMetaDataTag(), QString("StreamTitle"));
    QVERIFY(back.streams().at(0)->isUserDefined());

    // The table itself survived the name.
    QCOMPARE(rowCount(*db, "select count(*) from Stations"), 1);
}

// Each row lists the stream types, their current flags and the index of the stream that must be
// chosen; type 1 is MP3. For types 4, 1, 1 without a flag the result is index 1, the first MP3. An
// expected -1 means that there is no current stream.
void TestStationsDatabase::currentStreamFallback_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<int>>("flags");
    QTest::addColumn<int>("expected");
    QTest::newRow("no flag: first MP3") << QList<int>{4, 1, 1} << QList<int>{0, 0, 0} << 1;
    QTest::newRow("no flag, no MP3: first") << QList<int>{4, 3} << QList<int>{0, 0} << 0;
    QTest::newRow("first flagged wins") << QList<int>{4, 3, 1} << QList<int>{0, 1, 1} << 1;
    QTest::newRow("flag over MP3") << QList<int>{1, 6} << QList<int>{0, 1} << 1;
    QTest::newRow("no streams") << QList<int>{} << QList<int>{} << -1;
}

void TestStationsDatabase::currentStreamFallback()
{
    QFETCH(QList<int>, types);
    QFETCH(QList<int>, flags);
    QFETCH(int, expected);
    DatabaseSandbox box;
    StationFavoritesDatabase db;

    Preset preset;
    preset.setStationId("CUR");
    preset.setStationName("Current");
    // A station without streams is refused by saveStation, so this one is saved with a placeholder
    // whose row is then deleted. That is how the case with no streams gets a station row at all.
    preset.addStream(makeStream("http://placeholder.example/", 1), false);
    QVERIFY(db.saveStation(preset, 1));
    DatabaseSandbox::sql(db.path(), "delete from Streams");
    for (int i = 0; i < types.size(); ++i) {
        // Values go in by column position, so their order must match the table: the type is fifth
        // and the current flag eighth. Writing rows directly allows states such as two flagged
        // streams in one station.
        DatabaseSandbox::sql(db.path(), QString("insert into Streams values('http://s.example/%1','',128,0,%2,'CUR','ID%1',%3,0,'')")
                                            .arg(i).arg(types.at(i)).arg(flags.at(i)));
    }

    Loaded loaded;
    db.selectAll(loaded.list);
    QCOMPARE(loaded.list.size(), 1);
    const Preset &back = *loaded.list.first();
    QCOMPARE(back.streamCount(), types.size());
    if (expected < 0) {
        QVERIFY(back.currentStream().isNull());
        return;
    }
    QCOMPARE(back.currentStream()->streamId(), QString("ID%1").arg(expected));
    // Exactly one stream may be current after loading, whatever the rows said. In the row with
    // flags 0, 1, 1 the third stream has to lose its flag, and in the rows without flags the
    // chosen stream has to gain one.
    int flagged = 0;
    for (const PresetStreamPtr &stream : back.streams())
        flagged += stream->isCurrent() ? 1 : 0;
    QCOMPARE(flagged, 1);
}

// Over a thousand stations, 0 to 3 streams each: every station loads its
// own streams and no other's, with the current stream chosen as for one
// station (the first flagged, else the first MP3, else the first), in the
// whole list, in a short one and in a long part of it.
void TestStationsDatabase::manyStationsEachGetTheirOwnStreams()
{
    DatabaseSandbox box;
    StationFavoritesDatabase db;
    // The raw inserts below need the file and its tables in place, which this one save ensures.
    // The seed is then deleted so that it does not disturb the counts.
    Preset seed = makeStation("seed");
    QVERIFY(db.saveStation(seed, 1));
    DatabaseSandbox::sql(db.path(), "delete from Streams");
    DatabaseSandbox::sql(db.path(), "delete from Stations");
    // Not a multiple of 4, so the last group of stations is incomplete, and large enough that the
    // station keys do not fit into one statement.
    constexpr int kCount = 1203;
    // Stored in reverse, so the table's order is not the stations' keys'.
    DatabaseSandbox::sql(db.path(), QString("insert into Stations (StationID, StationName, PlayCount) "
                                            "with recursive n(i) as (select %1 union all select i - 1 from n where i > 0) "
                                            "select 'S' || i, 'Station ' || i, i from n")
                                        .arg(kCount - 1));
    // Station i has i % 4 streams; stream 1 is the MP3 one; stations with
    // i % 3 == 0 flag their last stream current.
    DatabaseSandbox::sql(db.path(),
                         QString("insert into Streams "
                                 "with recursive n(i) as (select %1 union all select i - 1 from n where i > 0), "
                                 "k(j) as (values (0), (1), (2)) "
                                 "select 'http://s' || i || '.example/' || j, '', 128, 0, case when j = 1 then 1 else 4 end, "
                                 "'S' || i, 'ID' || i || '_' || j, case when i % 3 = 0 and j = i % 4 - 1 then 1 else 0 end, 0, '' "
                                 "from n, k where j < i % 4 order by i, j")
                             .arg(kCount - 1));
    // Four stations in a row have 0 + 1 + 2 + 3 = 6 streams. 1203 / 4 gives 300 full groups with
    // 1800 streams, and the last three stations, 1200 to 1202, add 0 + 1 + 2 = 3, so 1803 in all.
    QCOMPARE(rowCount(db, "select count(*) from Streams"), (kCount / 4) * 6 + 3);

    // Works out everything expected from the number in the station id, so it can check any station
    // in any list. A failing QCOMPARE returns only from the lambda, which is why the callers ask
    // currentTestFailed() after each call and stop there.
    auto check = [](const Preset &station) {
        const int i = station.stationId().mid(1).toInt();
        const int streams = i % 4;
        QCOMPARE(station.streamCount(), streams);
        QStringList urls, expectedUrls;
        for (const PresetStreamPtr &stream : station.streams())
            urls << stream->url();
        for (int j = 0; j < streams; ++j)
            expectedUrls << QString("http://s%1.example/%2").arg(i).arg(j);
        // Only the set of streams matters here, not their order. The expected list is built in
        // ascending order already.
        urls.sort();
        QCOMPARE(urls, expectedUrls);
        if (streams == 0) {
            QVERIFY(station.currentStream().isNull());
            return;
        }
        // Station 3 has three streams and flags the last, so 2. Station 7 has three and no flag,
        // so the MP3 at 1. Station 5 has a single stream that is neither flagged nor MP3, so 0.
        const int current = i % 3 == 0 ? streams - 1 : (streams > 1 ? 1 : 0);
        QCOMPARE(station.currentStream()->streamId(), QString("ID%1_%2").arg(i).arg(current));
    };
    {
        Loaded loaded;
        db.selectAll(loaded.list);
        QCOMPARE(loaded.list.size(), kCount);
        for (const Preset *station : qAsConst(loaded.list)) {
            check(*station);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable("station " + station->stationId()));
        }
    }
    // A short list, and one longer than a statement's keys that is still
    // not the whole table: the other stations' rows go to nobody.
    for (const int count : {20, 700}) {
        Loaded most;
        db.selectMostPlayed(most.list, count);
        QCOMPARE(most.list.size(), count);
        for (const Preset *station : qAsConst(most.list)) {
            // The play count of a station equals its number, so the most played ones are those
            // with the highest numbers: for 20 they begin at 1183, for 700 at 503.
            QVERIFY(station->stationId().mid(1).toInt() >= kCount - count);
            check(*station);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable("station " + station->stationId()));
        }
    }
}

// The second argument of saveStation selects what is written. The same changed preset goes through
// several modes in turn, so each step relies on the state that the one before it left behind.
void TestStationsDatabase::saveModes()
{
    DatabaseSandbox box;
    StationFavoritesDatabase db;
    Preset preset = makeStation("One", {"http://a.example/1"});
    preset.setPlayed(5);
    QVERIFY(db.saveStation(preset, 1));
    const QString id = preset.stationId();

    // Mode 2: only the streams change.
    Preset changed = preset;
    // The new name and play count are there to be ignored by mode 2: after that save the row must
    // still say "One", although the stream has been exchanged.
    changed.setStationName("Two");
    changed.setPlayed(99);
    // Saving replaces the stored set of streams. With the old stream gone from the preset, exactly
    // one row may remain, the new address.
    changed.streams().clear();
    changed.addStream(makeStream("http://a.example/2", 1), true);
    QVERIFY(db.saveStation(changed, 2));
    {
        Loaded loaded;
        db.selectAll(loaded.list);
        QCOMPARE(loaded.names(), QStringList{"One"});
        QCOMPARE(loaded.list.first()->streamCount(), 1);
        QCOMPARE(loaded.list.first()->currentUrl(), QString("http://a.example/2"));
    }

    // Mode 1: the row too, but never the play count.
    QVERIFY(db.saveStation(changed, 1));
    {
        Loaded loaded;
        db.selectAll(loaded.list);
        QCOMPARE(loaded.names(), QStringList{"Two"});
        // The preset says 99, but the 5 from the first insert stays. Play counts of an existing
        // row change through countPlay, incrementPlayCount and setPlayCount, as singleValues
        // shows.
        QCOMPARE(loaded.list.first()->played(), 5);
    }

    // Any other mode inserts straight away: a second row for the id is refused.
    QVERIFY(!db.saveStation(changed, 7));
    QCOMPARE(rowCount(db, "select count(*) from Stations"), 1);
    // The refused insert must not touch the streams either: neither a second copy nor a loss of
    // the one already stored.
    QCOMPARE(rowCount(db, "select count(*) from Streams"), 1);
    Preset fresh = makeStation("Three");
    QVERIFY(db.saveStation(fresh, 7));
    QCOMPARE(rowCount(db, "select count(*) from Stations"), 2);
}

// A station needs an id, a name and at least one stream before it is saved. Each preset here lacks
// exactly one of them, and the empty table at the end shows that a refusal writes nothing.
void TestStationsDatabase::refusesEmptyStations()
{
    DatabaseSandbox box;
    StationFavoritesDatabase db;
    Preset noStream;
    noStream.setStationId("X");
    noStream.setStationName("No stream");
    Preset noName = makeStation("");
    Preset noId = makeStation("No id");
    noId.clearStationId();
    QVERIFY(!db.saveStation(noStream, 1));
    QVERIFY(!db.saveStation(noName, 1));
    QVERIFY(!db.saveStation(noId, 1));
    QVERIFY(!db.updateStation(noStream));
    QVERIFY(!db.removeStation(noId));
    QCOMPARE(rowCount(db, "select count(*) from Stations"), 0);
}

// Two stations may hold the same stream, and then its stream id is the same in both. Rows must
// therefore be matched by station id and stream id together; matching by stream id alone would let
// changes to one station damage the other.
void TestStationsDatabase::sharedStreamIdsStayWithTheirStation()
{
    DatabaseSandbox box;
    StationFavoritesDatabase db;
    const QString shared = "http://shared.example/stream";
    Preset a = makeStation("A", {shared, "http://a.example/other"});
    a.setStationId("AAA");
    Preset b = makeStation("B", {shared});
    b.setStationId("BBB");
    // The precondition of the whole test: the same address gives the same stream id. If that
    // stopped being true, the checks below would pass without testing anything.
    QCOMPARE(a.streams().first()->streamId(), b.streams().first()->streamId());
    QVERIFY(db.saveStation(a, 1));
    QVERIFY(db.saveStation(b, 1));

    // With the shared stream dropped from A, saving has to delete A's row for it and leave B's row
    // with the same stream id.
    a.streams().removeFirst();
    QVERIFY(db.saveStation(a, 1));
    QVERIFY(db.updateStation(a));
    {
        Loaded loaded;
        db.selectAll(loaded.list);
        QCOMPARE(loaded.find("BBB")->streamCount(), 1);
        QCOMPARE(loaded.find("BBB")->currentUrl(), shared);
        QCOMPARE(loaded.find("AAA")->streamCount(), 1);
    }

    QVERIFY(db.removeStation(a));
    // The second removal finds no row and must report that by returning false.
    QVERIFY(!db.removeStation(a));
    QCOMPARE(rowCount(db, "select count(*) from Streams where StationID='AAA'"), 0);
    QCOMPARE(rowCount(db, "select count(*) from Streams where StationID='BBB'"), 1);
    QVERIFY(db.stationExists("BBB"));
    QVERIFY(!db.stationExists("AAA"));
    QVERIFY(db.streamExists("BBB", *b.streams().first()));
    QVERIFY(!db.streamExists("AAA", *b.streams().first()));
}

void TestStationsDatabase::updateStationAddsStreams()
{
    DatabaseSandbox box;
    StationFavoritesDatabase db;
    Preset preset = makeStation("Up", {"http://up.example/1"});
    QVERIFY(db.saveStation(preset, 1));
    preset.setGenre("Jazz");
    // The stored stream keeps its identity and only its bitrate changes from 128 to 256, so the
    // update must alter its row, while the stream added next needs a new one.
    preset.streams().first()->setBitrate(256);
    preset.addStream(makeStream("http://up.example/2", 4, "96"), false);
    // The new stream is added; its update result is not counted.
    QVERIFY(db.updateStation(preset));
    Loaded loaded;
    db.selectAll(loaded.list);
    QCOMPARE(loaded.list.first()->genre(), QString("Jazz"));
    QCOMPARE(loaded.list.first()->streamCount(), 2);
    QCOMPARE(loaded.list.first()->streams().first()->bitrateValue(), 256);

    // A station without a row is not stored by an update: no stream row
    // appears for it, and the update reports that nothing was written.
    Preset stranger = makeStation("Stranger", {"http://stranger.example/1"});
    QVERIFY(!db.updateStation(stranger));
    QCOMPARE(rowCount(db, "select count(*) from Stations"), 1);
    QCOMPARE(rowCount(db, "select count(*) from Streams"), 2);
}

// The history comes back by last played time, newest first, and is cut to the configured maximum.
void TestStationsDatabase::historyNewestFirstAndLimited()
{
    DatabaseSandbox box;
    StationHistoryDatabase history;
    const QDateTime start(QDate(2024, 3, 1), QTime(12, 0));
    for (int i = 1; i <= 60; ++i) {
        Preset preset = makeStation(QString("S%1").arg(i));
        // Each station is played a little over a minute after the one before, so the order by time
        // is unambiguous and S60 is the newest.
        preset.setLastPlayed(start.addSecs(i * 61));
        QVERIFY(history.saveStation(preset, 1));
    }
    {
        Loaded loaded;
        history.selectAll(loaded.list);
        // The limit in force here is 50, so out of 60 stations S60 down to S11 remain and the ten
        // oldest are left out.
        QCOMPARE(loaded.list.size(), 50);
        QCOMPARE(loaded.list.first()->stationName(), QString("S60"));
        QCOMPARE(loaded.list.last()->stationName(), QString("S11"));
    }
    // Zero means no limit. All 60 come back, which also shows that the limit applies to reading:
    // the older rows were still stored.
    AppSettings::instance().SetMaxStationHistory(0);
    Loaded all;
    history.selectAll(all.list);
    QCOMPARE(all.list.size(), 60);
}

void TestStationsDatabase::historyClearBacksUpFirst()
{
    DatabaseSandbox box;
    StationHistoryDatabase history;
    Preset preset = makeStation("Played");
    QVERIFY(history.saveStation(preset, 1));
    const QString file = history.path();
    QVERIFY(history.clear());

    // The backup stands next to the database with a numbered suffix before the extension. The path
    // is copied first because replace() changes the string it is called on.
    const QString copy = QString(file).replace(".sqlite", "_bak1.sqlite");
    QCOMPARE(DatabaseSandbox::sql(copy, "select StationName from Stations").toString(), QString("Played"));
    QCOMPARE(rowCount(history, "select count(*) from Stations"), 0);
    QCOMPARE(rowCount(history, "select count(*) from Streams"), 0);
    // Clearing an empty history still succeeds and still makes a backup. It takes the next number,
    // so the first copy with the real content is not overwritten.
    QVERIFY(history.clear());
    QVERIFY(QFileInfo::exists(QString(file).replace(".sqlite", "_bak2.sqlite")));
}

// Deleting is allowed only once a backup exists. Both ways of deleting many stations, clearing the
// history and removing local favourites, must give up and report failure when the copy cannot be
// made.
void TestStationsDatabase::historyClearStopsWhenBackupFails()
{
    DatabaseSandbox box;
    StationHistoryDatabase history;
    StationFavoritesDatabase favourites;
    Preset preset = makeStation("Kept");
    QVERIFY(history.saveStation(preset, 1));
    QVERIFY(favourites.saveStation(preset, 1));
    // A folder where the backup's temporary copy must go makes the copy fail.
    for (StationsDatabase *db : {static_cast<StationsDatabase *>(&history), static_cast<StationsDatabase *>(&favourites)})
        QDir().mkpath(QString(db->path()).replace(".sqlite", "_bak1.sqlite.part"));

    QVERIFY(!history.clear());
    QVERIFY(!favourites.deleteLocalStations());
    QCOMPARE(rowCount(history, "select count(*) from Stations"), 1);
    QCOMPARE(rowCount(favourites, "select count(*) from Stations"), 1);
}

void TestStationsDatabase::favouriteLists()
{
    DatabaseSandbox box;
    StationFavoritesDatabase db;
    for (int i = 1; i <= 30; ++i) {
        Preset preset = makeStation(QString("F%1").arg(i));
        // As 3 and 31 have no common factor, i * 3 % 31 gives each value from 1 to 30 exactly
        // once, in mixed order: 3 for F1, 30 for F10, 2 for F11. Ties are thus impossible and the
        // insertion order does not give the result away.
        preset.setPlayed(i * 3 % 31);
        preset.setExternal(i % 3 == 0);
        QVERIFY(db.saveStation(preset, 1));
    }
    Loaded top;
    db.selectMostPlayed(top.list, 20);
    QCOMPARE(top.list.size(), 20);
    for (int i = 1; i < top.list.size(); ++i)
        QVERIFY(top.list.at(i - 1)->played() >= top.list.at(i)->played());
    QCOMPARE(top.list.first()->played(), 30);

    Loaded local, external, all;
    // With true only the user's own stations are returned, with false all of them. Every third of
    // the 30 is external, which makes 20 local and 10 external.
    db.selectLocal(local.list, true);
    db.selectExternal(external.list);
    db.selectLocal(all.list, false);
    QCOMPARE(local.list.size(), 20);
    QCOMPARE(external.list.size(), 10);
    QCOMPARE(all.list.size(), 30);
    for (Preset *p : external.list)
        QVERIFY(p->isExternal());

    // Removing the user's own stations takes their streams and leaves the rest.
    QVERIFY(db.deleteLocalStations());
    QCOMPARE(rowCount(db, "select count(*) from Stations"), 10);
    QCOMPARE(rowCount(db, "select count(*) from Streams"), 10);
    QVERIFY(QFileInfo::exists(QString(db.path()).replace(".sqlite", "_bak1.sqlite")));
}

// An import file can have this application's table layout or that of another program. The columns
// decide which reader is used, so the test pairs a foreign layout with a neutral path and then its
// own layout with a misleading one.
void TestStationsDatabase::importChoosesReaderByColumns()
{
    DatabaseSandbox box;
    // The other program's layout, in a file whose name says nothing about it.
    const QString foreign = box.filePath("exported favourites.sqlite");
    // Neighbouring literals without a comma between them join into one string, so these are five
    // statements, run one by one: two tables, two stations and a single stream for P1.
    for (const char *sql : {
             "create table Stations (StationID, Genre, Country, CountryState, Logo, Favorite, DateAdded, PlayCount,"
             " DateLastPlayed, StationName, Comment, Rating, Website, City, Tags, FolderName)",
             "create table Streams (URL, ListenURL, Bitrate, MetaData, StreamType, StationID, StreamID, Current,"
             " LastURL, CustomTag)",
             "insert into Stations values ('P1','Jazz','France','','',1,'2019-05-06 07:08:09',4,'','Pelvora One',"
             "'just a comment',3,'','Paris','','Evening')",
             "insert into Stations values ('P2','Pop','France','','',1,'',0,'','Pelvora Two','',0,'','','',NULL)",
             "insert into Streams values ('http://p1.example/','',64,1,1,'P1','S1',1,0,'')"}) {
        DatabaseSandbox::sql(foreign, sql);
    }
    StationFavoritesDatabase import;
    import.setPath(foreign);
    QVERIFY(import.hasPelvoraLayout());
    Loaded loaded;
    import.selectImportStations(loaded.list);
    QCOMPARE(loaded.list.size(), 2);
    Preset *one = loaded.find("P1");
    QVERIFY(one);
    QVERIFY(one->isExternal()); // Rating 3
    QCOMPARE(one->folder(), QString("Evening"));
    QCOMPARE(one->comment(), QString("just a comment"));
    QCOMPARE(one->currentUrl(), QString("http://p1.example/"));
    // P2 has rating 0 and a NULL folder name, the counterpart to P1: it must come out as not
    // external and without a folder.
    QVERIFY(!loaded.find("P2")->isExternal());
    QVERIFY(!loaded.find("P2")->hasFolder());

    // Our own layout is read as it is, whatever the path says.
    QDir().mkpath(box.filePath("Pelvora"));
    const QString own = box.templateCopy("stationfavorites", "Pelvora/fav.sqlite");
    {
        // The scope destroys the writing store before another one opens the same file for the
        // import.
        StationFavoritesDatabase writer;
        writer.setPath(own);
        Preset preset = makeStation("Own");
        preset.setExternal(true);
        QVERIFY(writer.saveStation(preset, 1));
    }
    StationFavoritesDatabase ownImport;
    ownImport.setPath(own);
    QVERIFY(!ownImport.hasPelvoraLayout());
    Loaded mine;
    ownImport.selectImportStations(mine.list);
    QCOMPARE(mine.names(), QStringList{"Own"});
    // The external flag was saved in this application's own columns, so finding it again shows
    // that the file was not read through the other program's rating.
    QVERIFY(mine.list.first()->isExternal());
    QVERIFY(box.messages().isEmpty());
}

void TestStationsDatabase::renameFolderMatchesExactly()
{
    DatabaseSandbox box;
    StationFavoritesDatabase db;
    // "Rocks" and "Hard Rock" contain the folder name at their start and end, so a rename by
    // partial match would change B or C as well. Only A and E may move.
    const QList<QPair<QString, QString>> stations{
        {"A", "Rock"}, {"B", "Rocks"}, {"C", "Hard Rock"}, {"D", "Jazz"}, {"E", "Rock"}};
    for (const auto &s : stations) {
        Preset preset = makeStation(s.first);
        preset.setFolder(s.second);
        // D has the folder's name in its comment while its folder is "Jazz". It must keep that
        // folder, so the text of a comment may not count as a match.
        preset.setComment(s.first == "D" ? "Rock on" : QString());
        QVERIFY(db.saveStation(preset, 1));
    }
    QVERIFY(db.renameFolder("Rock", "Metal"));
    // No station is in that folder, so nothing is renamed and the result is false.
    QVERIFY(!db.renameFolder("Nothing", "Else"));
    Loaded loaded;
    db.selectAll(loaded.list);
    QMap<QString, QString> folders;
    for (Preset *p : loaded.list)
        folders.insert(p->stationName(), p->folder());
    QCOMPARE(folders.value("A"), QString("Metal"));
    QCOMPARE(folders.value("B"), QString("Rocks"));
    QCOMPARE(folders.value("C"), QString("Hard Rock"));
    QCOMPARE(folders.value("D"), QString("Jazz"));
    QCOMPARE(folders.value("E"), QString("Metal"));
}

// Covers the methods that change one value of a stored station without saving the whole preset.
// Each must leave the other values alone and return false for an unknown id instead of adding a
// row.
void TestStationsDatabase::singleValues()
{
    DatabaseSandbox box;
    StationFavoritesDatabase db;
    Preset preset = makeStation("Values");
    preset.setComment("keep me");
    preset.setFolder("Box");
    QVERIFY(db.saveStation(preset, 1));
    const QString id = preset.stationId();

    QVERIFY(db.countPlay(preset));
    QVERIFY(db.incrementPlayCount(id));
    QVERIFY(!db.incrementPlayCount("unknown"));
    // A new station starts at 0 plays, and the two successful calls bring it to 2. The call with
    // the unknown id must not count here.
    QCOMPARE(rowCount(db, "select PlayCount from Stations"), 2);
    QVERIFY(db.setPlayCount(id, 40));
    QCOMPARE(rowCount(db, "select PlayCount from Stations"), 40);

    QVERIFY(!db.setStationVolume("unknown", 10));
    QVERIFY(db.setStationVolume(id, 33));
    // setLogo receives only the station id, so the rest of the logo's address comes from this
    // setting. It has to be set before the call.
    AppSettings::SetWebServerUrl(QStringLiteral("http://127.0.0.1:9/"));
    QVERIFY(db.setLogo(id));
    Loaded loaded;
    db.selectAll(loaded.list);
    const Preset &back = *loaded.list.first();
    QCOMPARE(back.volume(), 33);
    QCOMPARE(back.comment(), QString("keep me"));
    QCOMPARE(back.folder(), QString("Box"));
    QCOMPARE(back.logoPath(false), "http://127.0.0.1:9/images/logos/" + id + ".jpg");
    QCOMPARE(rowCount(db, "select count(*) from Stations"), 1);
}

// A save must be all or nothing even if the process dies inside it. After each kill the file has
// to hold one complete generation; which one does not matter, only that name, stream count and
// stream tags agree.
void TestStationsDatabase::killDuringWriteLeavesWholeState()
{
    DatabaseSandbox box;
    const QString file = box.templateCopy("stationfavorites", "kill.sqlite");
    StationFavoritesDatabase db;
    db.setPath(file);
    Preset first = generation(0, kKillStreams);
    // Generation 0 is stored first, so a complete station exists before any child starts.
    QVERIFY(db.saveStation(first, 1));

    for (int round = 0; round < 6; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--writer", file});
        QVERIFY(child.waitForStarted(10000));
        QVERIFY(child.waitForReadyRead(20000));
        // A random delay of 10 to 249 ms makes the six kills hit different points of a save, as
        // the upper bound is exclusive.
        QTest::qWait(QRandomGenerator::global()->bounded(10, 250));
        // kill() ends the child at once, without destructors or a rollback of its own, so whatever
        // was half written must be undone by the next access to the file.
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        // A backup right after the crash (the hot journal still there) works.
        QVERIFY(!db.backup(true).isEmpty());

        // Must stay behind the backup: opening the database for this check could already roll the
        // journal back, and the backup would no longer meet the state left by the crash.
        QCOMPARE(DatabaseSandbox::sql(file, "PRAGMA integrity_check").toString(), QString("ok"));
        Loaded loaded;
        db.selectAll(loaded.list);
        QCOMPARE(loaded.list.size(), 1);
        const Preset &back = *loaded.list.first();
        const QString name = back.stationName();
        QCOMPARE(back.streamCount(), kKillStreams);
        for (const PresetStreamPtr &stream : back.streams())
            QCOMPARE(stream->customTag(), name);
        QCOMPARE(rowCount(db, "select count(*) from Streams"), kKillStreams);
    }
}

int main(int argc, char *argv[])
{
    // Created before the branch because both roles use it; the kill test also needs it for
    // applicationFilePath(), the path from which it starts this same program again.
    QCoreApplication app(argc, argv);
    // Handled before Qt Test sees the arguments, which would not know this option. Any other
    // command line goes to qExec unchanged, so the usual test options keep working. The QByteArray
    // makes the comparison one of text, not of pointers.
    if (argc == 3 && QByteArray(argv[1]) == "--writer")
        return runWriter(QString::fromLocal8Bit(argv[2]));
    TestStationsDatabase test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stationsdatabase.moc"
