// What the station service client reads from the Last.fm and Live365
// lists: the user's playlists (and the stations made of them), the track and
// artist lists, the top tags, a Live365 station's playlist and the Live365
// directory's stations. Each reply comes from the loopback fake service
// through the client's own requests.
#include "stationservicetesthelpers.h"

#include "settings/ccountriesfile.h"
#include "song.h"
#include "station.h"

#include <QSignalSpy>
#include <QtTest>

using StationServiceTest::Environment;
using TestSupport::FakeStationService;

Q_DECLARE_METATYPE(BASS::Song)

namespace {

// A song as "artist|title|album|image".
QString songText(const BASS::Song &song)
{
    return QStringList{song.artist(), song.title(), song.album(), song.imageUrl()}.join(QLatin1Char('|'));
}

// Runs a request and waits for its end; the songs it reported.
QStringList songsOf(LumetraAPI &api, const std::function<int()> &request)
{
    QStringList songs;
    // The context object of the connection. It is destroyed when the function returns, which
    // disconnects the lambda before its reference to the local list goes stale.
    QObject guard;
    QObject::connect(&api, &LumetraAPI::signal_trackFound, &guard,
                     [&songs](const BASS::Song &song) { songs << songText(song); });
    QSignalSpy finished(&api, &BASS::BaseRadioAPI::signal_requestFinished);
    const int id = request();
    if (id == 0 || !QTest::qWaitFor([&] {
            // Looks through the ends seen so far, not just the latest, and compares the first
            // argument with the id. An end signalled before the wait began is found too, and one
            // of another request does not count.
            for (const QList<QVariant> &args : finished) {
                if (args.value(0).toInt() == id)
                    return true;
            }
            return false;
        }, 10000))
        songs << QStringLiteral("<no answer>");
    return songs;
}

FakeStationService::LastFmImage image(const QString &size, const QString &url)
{
    return FakeStationService::LastFmImage{size, url};
}

} // namespace

// Each test function, and each row of songLists(), builds its own Environment with a fake service
// and a client. The pattern is the same throughout: set the reply, connect to the client's
// signals, send the request, wait for its end, then compare what was reported.
class TestStationServiceLastFmLists : public QObject
{
    Q_OBJECT

private slots:
    void playlistsAndTheirStations();
    void songLists_data();
    void songLists();
    void topTags();
    void live365Stations();
};

void TestStationServiceLastFmLists::playlistsAndTheirStations()
{
    Environment env;
    QVERIFY(env.ok());
    FakeStationService::LastFmPlaylist road{QStringLiteral("2614993"), QStringLiteral("Road songs"),
                                            QStringLiteral("For the car")};
    road.size = QStringLiteral("12");
    road.duration = QStringLiteral("3000");
    FakeStationService::LastFmPlaylist locked{QStringLiteral("77"), QStringLiteral("Locked"), QString()};
    locked.streamable = QStringLiteral("0");
    // No "size", no "streamable": the defaults, not the list before.
    FakeStationService::LastFmPlaylist bare{QStringLiteral("78"), QStringLiteral("Bare"), QString()};
    bare.size.clear();
    bare.streamable.clear();
    env.service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("user.getplaylists"),
                       FakeStationService::xmlReply(FakeStationService::lastFmPlaylistsXml({road, locked, bare})));

    LumetraAPI &api = env.api();
    QList<QPair<QString, qintptr>> stations;
    connect(&api, &BASS::BaseRadioAPI::signal_stationFound, this, [&stations](const BASS::Station *station) {
        stations << qMakePair(station->name(), station->userData());
    });
    // Made before the request so that its end cannot be missed; the wait below then compares the
    // id.
    QSignalSpy finished(&api, &BASS::BaseRadioAPI::signal_requestFinished);
    const int id = api.requestLastFmUserLists();
    QVERIFY(id != 0);
    QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty() && finished.first().value(0).toInt() == id; }, 10000));

    const QList<LumetraAPI::LastFMPlaylistPtr> &lists = api.lastFmLists();
    // Three lists come from the reply. The client puts two of its own in front, seen below as "Top
    // Artists" and "Top Tracks", so the reply's entries are at 2, 3 and 4.
    QCOMPARE(lists.size(), 5);
    const LumetraAPI::LastFMPlaylist &first = *lists.at(2);
    QCOMPARE(first.id, QStringLiteral("2614993"));
    QCOMPARE(first.title, QStringLiteral("Road songs"));
    QCOMPARE(first.description, QStringLiteral("For the car"));
    QCOMPARE(first.size, quint32(12));
    QCOMPARE(first.duration, quint64(3000));
    QVERIFY(first.streamable);
    // "Locked" is marked as not streamable but stays in the list, and it gets a station below like
    // the others.
    QVERIFY(!lists.at(3)->streamable);
    QCOMPARE(lists.at(4)->size, quint32(0));
    QVERIFY(lists.at(4)->streamable);
    QCOMPARE(lists.at(4)->description, QString());

    // The user's four stations, then one station per list, each holding its
    // list entry.
    const QString user = QStringLiteral("lastfm://user/lfuser/");
    QStringList names;
    for (const auto &station : stations)
        names << station.first;
    // Nine names in a fixed order: four stations of the user, then five lists. The size of 12
    // appears in the name as "(12 tracks)", while "Bare" with its size of 0 gets no such addition.
    // Comparing the whole list first also makes the indexes used below valid.
    QCOMPARE(names, (QStringList{user + "personal", user + "neighbours", user + "recommended", user + "library/loved",
                                 user + "playlist/Top Artists", user + "playlist/Top Tracks",
                                 user + "playlist/Road songs (12 tracks)", user + "playlist/Locked",
                                 user + "playlist/Bare"}));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(stations.at(i).second, qintptr(0));
    // Station 4 + i belongs to list i, so "Road songs" is station 6 and list 2. The user data is
    // the plain address of the list entry; it does not keep the entry alive, so it is of use only
    // while the client still holds that list.
    for (int i = 0; i < lists.size(); ++i)
        QCOMPARE(stations.at(4 + i).second, qintptr(lists.at(i).data()));
}

// A row gives the request, the service's reply and the songs expected from it. The track values
// start with title and artist, whereas the expected texts start with the artist: "Tide",
// "Lanterns" becomes "Lanterns|Tide".
void TestStationServiceLastFmLists::songLists_data()
{
    QTest::addColumn<int>("kind");   // 1002 playlist, 1009 top tracks, 1010 top artists, 1006 Live365
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("songs");

    using T = FakeStationService::LastFmTrack;
    QTest::newRow("playlist tracks, a missing album reads empty")
        << 1002
        << FakeStationService::lastFmPlaylistFetchXml(
               {T{"Tide", "Lanterns", "Shore", "http://img/1.jpg", {}, {}}, T{"Dusk", "Lanterns", "", "", {}, {}}})
        << QStringList{"Lanterns|Tide|Shore|http://img/1.jpg", "Lanterns|Dusk||"};
    // The small image is listed between two others, so taking the first or the last would give
    // another address. The second track has one image without a size, and that one is not used:
    // its image stays empty.
    QTest::newRow("top tracks take the small image")
        << 1009
        << FakeStationService::lastFmTopTracksXml(
               {T{"Tide", "Lanterns", "", "",
                  {image("medium", "http://img/m.jpg"), image("small", "http://img/s.jpg"),
                   image("large", "http://img/l.jpg")},
                  {}},
                T{"Ember", "Coal", "", "", {image(QString(), "http://img/nosize.jpg")}, {}}})
        << QStringList{"Lanterns|Tide||http://img/s.jpg", "Coal|Ember||"};
    // An artist entry becomes a song without a title or an album, hence the three bars in a row.
    QTest::newRow("top artists take the small image")
        << 1010
        << FakeStationService::lastFmTopArtistsXml(
               {FakeStationService::LastFmArtist{"Lanterns",
                                                 {image("small", "http://img/a-s.jpg"),
                                                  image("extralarge", "http://img/a-xl.jpg")}},
                FakeStationService::LastFmArtist{"Coal", {}}})
        << QStringList{"Lanterns|||http://img/a-s.jpg", "Coal|||"};
    // Four entries, two of which give a song. The first is dropped for its title "NONE", the
    // second for "ID/PSA" in the artist. "Tide" has no album and must not take the "X" of the
    // first entry. The last entry has artist and title in the other order, so the reader may not
    // depend on the order of the elements.
    const QByteArray live365 =
        "<?xml version=\"1.0\"?><Playlist>"
        "<PlaylistEntry><Title>NONE</Title><Artist>Jingle</Artist><Album>X</Album></PlaylistEntry>"
        "<PlaylistEntry><Title>Station break</Title><Artist>KXYZ ID/PSA</Artist></PlaylistEntry>"
        "<PlaylistEntry><Title>Tide</Title><Artist>Lanterns</Artist></PlaylistEntry>"
        "<PlaylistEntry><Artist>Coal</Artist><Title>Ember</Title><visualURL>http://img/e.jpg</visualURL>"
        "</PlaylistEntry>"
        "</Playlist>";
    QTest::newRow("Live365: NONE and ID/PSA are left out, nothing carries over")
        << 1006 << live365 << QStringList{"Lanterns|Tide||", "Coal|Ember||http://img/e.jpg"};
}

void TestStationServiceLastFmLists::songLists()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, songs);
    Environment env;
    QVERIFY(env.ok());
    // Live365 playlists are asked for at another address of the fake service than the Last.fm
    // lists, so the reply has to be placed there.
    if (kind == 1006)
        env.service.answer(FakeStationService::Live365Playlist, FakeStationService::xmlReply(reply));
    else
        env.service.answer(FakeStationService::LastFm, FakeStationService::xmlReply(reply));
    LumetraAPI &api = env.api();
    const QStringList got = songsOf(api, [&]() {
        switch (kind) {
        case 1002: return api.requestLastFmPlaylist(QStringLiteral("2614993"));
        case 1009: return api.requestLastFmTopTracks();
        case 1010: return api.requestLastFmTopArtists();
        default: return api.requestLive365Playlist(QStringLiteral("lanternfm"));
        }
    });
    QCOMPARE(got, songs);
    // The reply above was set without a condition, so it would answer a wrong request as well.
    // Checking what was sent closes that gap.
    const FakeStationService::ServiceRequest sent = env.service.lastRequest();
    switch (kind) {
    case 1002:
        QCOMPARE(sent.field("method"), QStringLiteral("playlist.fetch"));
        // The caller passes the bare id "2614993"; the client turns it into this playlist address.
        QCOMPARE(sent.field("playlistURL"), QStringLiteral("lastfm://playlist/2614993"));
        break;
    case 1009: QCOMPARE(sent.field("method"), QStringLiteral("user.gettoptracks")); break;
    case 1010: QCOMPARE(sent.field("method"), QStringLiteral("user.gettopartists")); break;
    default: QCOMPARE(sent.field("handle"), QStringLiteral("lanternfm")); break;
    }
}

void TestStationServiceLastFmLists::topTags()
{
    Environment env;
    QVERIFY(env.ok());
    // The counts are a number, an empty text and a word. As the number comes first, a count
    // carried over would appear as 1200 in the second tag.
    env.service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("tag.gettoptags"),
                       FakeStationService::xmlReply(FakeStationService::lastFmTopTagsXml(
                           {{"hip hop", "1200", "http://www.last.fm/tag/hip%20hop"},
                            {"new", "", "http://www.last.fm/tag/new"},
                            {"odd", "many", "http://www.last.fm/tag/caf%C3%A9"}})));
    LumetraAPI &api = env.api();
    QList<LumetraAPI::LastFMTag> tags;
    connect(&api, &LumetraAPI::signal_lastFMTagFound, this, [&tags](LumetraAPI::LastFMTag tag) { tags << tag; });
    QSignalSpy finished(&api, &BASS::BaseRadioAPI::signal_requestFinished);
    QVERIFY(api.requestLastFmTopTags() != 0);
    // One request is running on this client, so the first end is its own and the id need not be
    // compared.
    QVERIFY(finished.wait(10000));
    QCOMPARE(tags.size(), 3);
    QCOMPARE(tags.at(0).name, QStringLiteral("hip hop"));
    QCOMPARE(tags.at(0).count, 1200);
    // The tag address arrives percent-encoded and is reported decoded: "%20" becomes a blank here,
    // and "%C3%A9" becomes one accented letter in the third tag.
    QCOMPARE(tags.at(0).url, QStringLiteral("http://www.last.fm/tag/hip hop"));
    // A missing or unreadable count is 0, never the count before.
    QCOMPARE(tags.at(1).count, 0);
    QCOMPARE(tags.at(2).count, 0);
    QCOMPARE(tags.at(2).url, QStringLiteral("http://www.last.fm/tag/caf\u00e9"));
}

void TestStationServiceLastFmLists::live365Stations()
{
    Environment env;
    QVERIFY(env.ok());
    // The country tables must be loaded before the request. They are what turns "TX" into "Texas"
    // and "USA", and "United Kingdom" into "UK".
    QVERIFY(NS_COUNTRIES::loadShippedTables(env.fx.settings().GetCountriesFile()));
    using F = FakeStationService::Live365Fields;
    // Each station leaves out fields that an earlier one has: "Shore Radio" has no genre, no
    // description and no status. A value kept from the station before would show up in the checks.
    const QList<F> stations{
        F{{"STATION_TITLE", "Lantern FM"}, {"STATION_GENRE", "Indie"}, {"STATION_LOCATION", "Austin, TX"},
          {"STATION_BROADCASTER", "lanternfm"}, {"STATION_BROADCASTER_URL", "http://elsewhere/"},
          {"STATION_DESCRIPTION", "Songs & more"}, {"STATION_CODEC", "mp3PRO"}, {"STATION_CONNECTION", "56"},
          {"STATION_STATUS", "PM_ONLY"}},
        F{{"STATION_TITLE", "Shore Radio"}, {"STATION_LOCATION", "Brighton, United Kingdom"},
          {"STATION_BROADCASTER", "shore radio"}, {"STATION_CODEC", "MP3"}, {"STATION_CONNECTION", "fast"}},
        F{{"STATION_TITLE", "Three"}, {"STATION_LOCATION", "Lyon, Rhone , France"}, {"STATION_CODEC", "aac"},
          {"STATION_BROADCASTER", "three"}},
        F{{"STATION_TITLE", "Lonely"}, {"STATION_LOCATION", "Somewhere"}, {"STATION_BROADCASTER", "lonely"}},
    };
    env.service.answer(FakeStationService::Live365Directory,
                       FakeStationService::xmlReply(FakeStationService::live365StationsXml(stations)));
    LumetraAPI &api = env.api();
    // Copies of the values, taken while the signal is delivered, so that no station pointer is
    // used afterwards. The numbers start at -1, a value that none of the checks expects.
    struct Seen
    {
        QString name, genre, location, country, state, website, url, id, comment, logo;
        int type = -1, bitrate = -1, streams = 0;
        bool membersOnly = false, metadata = false;
    };
    QList<Seen> seen;
    connect(&api, &BASS::BaseRadioAPI::signal_stationFound, this, [&seen](const BASS::Station *s) {
        // The values must follow the order of the members in Seen: ten texts, three numbers, two
        // flags. Two texts in the wrong order would still compile.
        seen << Seen{s->name(), s->genre(), s->location(), s->country(), s->countryState(), s->website(),
                     s->currentStream().url(), s->stationID(), s->splitComment(), s->logoUrl(),
                     s->currentStream().streamType(), s->currentStream().bitrate(), int(s->streams().size()),
                     s->isMembersOnly(), s->isMetadataOn()};
    });
    QSignalSpy finished(&api, &BASS::BaseRadioAPI::signal_requestFinished);
    QVERIFY(api.requestLive365Directory(QStringLiteral("lantern"), 3) != 0);
    QVERIFY(finished.wait(10000));
    QCOMPARE(env.service.lastRequest().field("s_stn"), QStringLiteral("lantern"));
    QCOMPARE(seen.size(), 4);

    // The base address ends with a slash, so the paths below are appended without one.
    const QString site = env.service.live365Base();
    const Seen &lantern = seen.at(0);
    QCOMPARE(lantern.name, QStringLiteral("Lantern FM"));
    QCOMPARE(lantern.genre, QStringLiteral("Indie"));
    QCOMPARE(lantern.location, QStringLiteral("Austin, TX"));
    QCOMPARE(lantern.state, QStringLiteral("Texas"));
    QCOMPARE(lantern.country, QStringLiteral("USA"));
    // The website is built from the broadcaster's handle "lanternfm"; the address the reply gives
    // in STATION_BROADCASTER_URL is not used.
    QCOMPARE(lantern.website, site + QStringLiteral("stations/lanternfm"));
    QCOMPARE(lantern.url, site + QStringLiteral("cgi-bin/play.pls?stationid=lanternfm"));
    QCOMPARE(lantern.comment, QStringLiteral("Songs & more"));
    QCOMPARE(lantern.logo, QStringLiteral(":/Vantrelo/Resources/live365.gif"));
    // The stream type follows the codec text: "mp3PRO" gives 7 here, "MP3" gives 1 and "aac" gives
    // 0.
    QCOMPARE(lantern.type, 7);
    QCOMPARE(lantern.bitrate, 56);
    QCOMPARE(lantern.streams, 1);
    // This comes from the status "PM_ONLY". The next station has no status and is open to
    // everyone.
    QVERIFY(lantern.membersOnly);
    QVERIFY(lantern.metadata);
    QVERIFY(!lantern.id.isEmpty());

    const Seen &shore = seen.at(1);
    QCOMPARE(shore.country, QStringLiteral("UK"));
    // The part before the country, "Brighton", is not taken for a state, although "Rhone" is in
    // the location with three parts below.
    QCOMPARE(shore.state, QString());
    QCOMPARE(shore.type, 1);
    // The connection "fast" is not a number, so the bitrate is 0 and not the 56 of the station
    // before.
    QCOMPARE(shore.bitrate, 0);
    QVERIFY(!shore.membersOnly);
    // The handle goes into the addresses encoded.
    QCOMPARE(shore.url, site + QStringLiteral("cgi-bin/play.pls?stationid=shore%20radio"));
    QCOMPARE(shore.genre, QString());   // nothing of the station before

    QCOMPARE(seen.at(2).country, QStringLiteral("France"));
    // "Lyon, Rhone , France" has a blank before its second comma; the state is reported without
    // it.
    QCOMPARE(seen.at(2).state, QStringLiteral("Rhone"));
    QCOMPARE(seen.at(2).type, 0);
    // A location without a comma gives neither a country nor a state, but its text is still
    // reported as the location.
    QCOMPARE(seen.at(3).country, QString());
    QCOMPARE(seen.at(3).state, QString());
    QCOMPARE(seen.at(3).location, QStringLiteral("Somewhere"));
}

QTEST_MAIN(TestStationServiceLastFmLists)
#include "tst_stationservicelastfmlists.moc"
