// The list query client against the loopback Last.fm route and the fake
// music services: the exact addresses its queries send, the readers of the
// replies, one reply per request and kind, the audio-file search with its
// signed requests and account retries, and the album page.
#include "streams/lastfmtracks.h"
#include "tracks/tracksdlg.h"

#include "fakemainwindow.h"
#include "fakemusicservices.h"
#include "fakestationservice.h"
#include "settingsfixture.h"
#include "trackinfo.h"
#include "webserviceconfig.h"

#include "jsonvariant.h"
#include "messageboxes.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeMusicServices;
using TestSupport::FakeStationService;
using Reply = TestSupport::FakeHttpServer::Reply;

namespace {

// The Last.fm addresses expected below are built from this same constant that Environment puts in
// the global configuration, so one change here moves both sides of the comparison.
const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");

// Each test makes its own Environment on the stack before it makes a client. The constructor
// starts two loopback servers and points the global configuration, the settings and the stored
// accounts at them. The destructor puts the global configuration back, so no test sees the
// addresses of the one before.
class Environment
{
public:
    // The copy is taken in the initialiser list, before the body changes the global configuration.
    // Taken any later, it would save the test addresses and the destructor would restore those.
    Environment() : m_saved(BASS::WebServiceConfig::global())
    {
        // A constructor can't end a test by itself, so a server that doesn't listen is only noted
        // here. The lines below run even then, which is why a test that sends requests checks ok
        // before anything else.
        ok = service.listen() && music.listen();
        service.applyTo(BASS::WebServiceConfig::global());
        // Set after applyTo(), so this key stands whatever applyTo() wrote to the configuration.
        BASS::WebServiceConfig::global().lastFmApiKey = kKey;
        music.applyTo(fx.settings());
        // Stored before a test makes its client. The search tests count on the three accounts in
        // this text, and one of them empties the store again before its client exists.
        LastFMTracks::storeAudioSearchAccounts(FakeMusicServices::accountsText());
    }
    // The body runs before the members are destroyed, so the global configuration stops naming the
    // servers while they still exist.
    ~Environment() { BASS::WebServiceConfig::global() = m_saved; }

    void answer(const char *method, const QByteArray &body) { answer(method, FakeStationService::xmlReply(body)); }
    // The reply is tied to the Last.fm method name, not to the whole address. A test can therefore
    // set replies for several queries in advance, and each request picks its own by its method.
    void answer(const char *method, const Reply &reply)
    {
        service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod(QString::fromLatin1(method)),
                       reply);
    }
    // The path and query of the last request to the Last.fm route.
    QString lastTarget() const
    {
        const auto requests = service.requests();
        // With no request yet the result is an empty string, so a comparison fails with a readable
        // difference instead of last() being called on an empty list.
        return requests.isEmpty() ? QString() : QString::fromUtf8(requests.last().target);
    }

    SettingsFixture fx;
    FakeStationService service;
    FakeMusicServices music;
    TestSupport::FakeMainWindow window;
    bool ok = false;

private:
    // Declared last, so the fixture, the servers and the window are already constructed when the
    // copy is made.
    BASS::WebServiceConfig m_saved;
};

// The protected readers, reached as a subclass reaches them.
class Client : public LastFMTracks
{
public:
    using LastFMTracks::parseTrackFiles;
    using LastFMTracks::parseTracks;
};

// Flattens the client's track list to "artist - name" strings in the order appendTracks() gives
// them, so one QCOMPARE checks the number, the order, the artists and the titles together.
QStringList names(LastFMTracks &client)
{
    QStringList out;
    QList<QSharedPointer<LastFMTracks::Track>> tracks;
    client.appendTracks(tracks);
    for (const auto &track : tracks)
        out << track->artist.name + QStringLiteral(" - ") + track->name;
    return out;
}

} // namespace

// Qt Test runs each private slot as a test of its own. The last argument of a query says whether
// it returns at once: with false the call comes back after the reply was handled, so results are
// checked on the next line, and with true the client is still busy on return. The numbers the
// signals carry are query kinds; the tests see 1 for an artist's top tracks, 2 for the file search
// and 7 for a tag's top artists.
class tst_LastFMTracks : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this slot with the test by the "_data" ending, so the two must be renamed
    // together.
    void queriesSendEncodedAddresses_data();
    void queriesSendEncodedAddresses();
    void emptyTextsSendNothing();
    void waitingTopTracksReturnsWithTheListAndBothSignals();
    void artistFilterAdmitsWholeNamesOfItsOwnQuery();
    void albumInfoAndAlbums();
    void cutAndFailedRepliesSaySo();
    void artistRadioKeepsReplyOrder();
    void abortedReplyIsNotReadUnderTheNextKind();
    void positionsAndConversions();
    void fileSearchSignsWhatItSends();
    void fileSearchReaderAndChoice();
    void emptyFileAnswerTriesTheNextAccount();
    void fileSearchWithoutAnAccountSaysSo();
    void albumPage();
};

// Each row names a query and the complete address it must send. The comparison is on the whole
// text, so the order of the parameters counts as well as their values.
void tst_LastFMTracks::queriesSendEncodedAddresses_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    const QString k = kKey;
    // The text "A & B é" shows the encoding: a space becomes %20, "&" becomes %26, and é goes as
    // its two UTF-8 bytes, %C3%A9. A bare "&" would end the artist parameter after "A ".
    QTest::newRow("artist top tracks") << "artist.gettoptracks"
        << "/lastfm/2.0/?method=artist.gettoptracks&artist=A%20%26%20B%20%C3%A9&limit=100&api_key=" + k;
    QTest::newRow("similar") << "artist.getsimilar"
        << "/lastfm/2.0/?method=artist.getsimilar&artist=A%20%26%20B%20%C3%A9&limit=100&api_key=" + k;
    // Here the limit comes after the key, unlike in the other rows that have a limit.
    QTest::newRow("top albums") << "artist.gettopalbums"
        << "/lastfm/2.0/?method=artist.gettopalbums&artist=A%20%26%20B%20%C3%A9&api_key=" + k + "&limit=15";
    QTest::newRow("tag artists") << "tag.gettopartists"
        << "/lastfm/2.0/?method=tag.gettopartists&tag=A%20%26%20B%20%C3%A9&limit=50&api_key=" + k;
    QTest::newRow("tag tracks") << "tag.gettoptracks"
        << "/lastfm/2.0/?method=tag.gettoptracks&tag=A%20%26%20B%20%C3%A9&limit=100&api_key=" + k;
    // The "/mbid" ending only tells this row from the next one in the test. Both send the method
    // album.getinfo and differ in the parameters that follow the key.
    QTest::newRow("album by id") << "album.getinfo/mbid"
        << "/lastfm/2.0/?method=album.getinfo&api_key=" + k + "&mbid=A%20%26%20B%20%C3%A9";
    // The album "Best % Of" adds the percent sign, which must go out as %25 or it would read as
    // the start of an escape.
    QTest::newRow("album by names") << "album.getinfo"
        << "/lastfm/2.0/?method=album.getinfo&api_key=" + k + "&artist=A%20%26%20B%20%C3%A9&album=Best%20%25%20Of";
    // This row and the next go to the music server, not to the Last.fm route. The one text is sent
    // twice, as description and as style.
    QTest::newRow("description") << "description"
        << "/api/v4/playlist/static?api_key=QM6UPSUIRT5BNPQVE&description=A%20%26%20B%20%C3%A9&style=A%20%26%20B%20%C3%A9"
           "&format=xml&results=100&type=artist-description";
    QTest::newRow("artist radio") << "radio"
        << "/api/v4/playlist/static?api_key=QM6UPSUIRT5BNPQVE&artist=A%20%26%20B%20%C3%A9&format=xml&results=100"
           "&type=artist-radio";
}

// Turns the row's query name into the matching client call, then compares the address that arrived
// at the server. No reply is set up, since only the request matters here.
void tst_LastFMTracks::queriesSendEncodedAddresses()
{
    QFETCH(QString, query);
    QFETCH(QString, expected);
    Environment env;
    QVERIFY(env.ok);
    // A message box raised by the unprepared replies would get Ok from here instead of waiting for
    // a user.
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    LastFMTracks client;
    // The é is written as its UTF-8 bytes, so the text doesn't depend on how the compiler reads
    // the source file.
    const QString text = QString::fromUtf8("A & B \xc3\xa9");
    if (query == QLatin1String("artist.gettoptracks"))
        client.getArtistTopTracks(text, false);
    else if (query == QLatin1String("artist.getsimilar"))
        client.getSimilarArtists(text, false);
    else if (query == QLatin1String("artist.gettopalbums"))
        client.getArtistTopAlbums(text, false);
    else if (query == QLatin1String("tag.gettopartists"))
        client.getTagTopArtists(text, false);
    else if (query == QLatin1String("tag.gettoptracks"))
        client.getTagTopTracks(text, false);
    else if (query == QLatin1String("album.getinfo/mbid"))
        client.getAlbumInfoByMbid(text, false);
    else if (query == QLatin1String("album.getinfo"))
        client.getAlbumInfo(text, QStringLiteral("Best % Of"), false);
    else if (query == QLatin1String("description"))
        client.getDescriptionPlaylist(text, false);
    else
        client.getArtistRadioPlaylist(text, false);
    const auto lastFm = env.service.requests();
    const auto recommendation = env.music.requestsTo("/api/v4/playlist/static");
    // The start of the expected address decides which server to ask: "/api/" rows are looked up in
    // the music server, "/lastfm/" rows in the Last.fm route. Either way a request that never came
    // gives an empty string.
    const QString sent = expected.startsWith(QLatin1String("/api/"))
        ? (recommendation.isEmpty() ? QString() : QString::fromUtf8(recommendation.last().target))
        : env.lastTarget();
    QCOMPARE(sent, expected);
}

// An empty text must stop a query before it starts: no Started signal and no request.
void tst_LastFMTracks::emptyTextsSendNothing()
{
    Environment env;
    QVERIFY(env.ok);
    LastFMTracks client;
    QSignalSpy started(&client, &LastFMTracks::signal_Started);
    client.getArtistTopTracks(QString(), false);
    client.getTagTopArtists(QString(), false);
    client.getAlbumInfoByMbid(QString(), false);
    // An album without its name sends nothing, even with an artist.
    client.getAlbumInfo(QStringLiteral("Lanterns"), QString(), false);
    client.getArtistRadioPlaylist(QString(), false);
    client.searchTrackFiles(QString(), false);
    // The count covers all six calls, also those that would go to the music server, because
    // Started is emitted even before a file search sends its request.
    QCOMPARE(started.count(), 0);
    QVERIFY(env.service.requests().isEmpty());
}

void tst_LastFMTracks::waitingTopTracksReturnsWithTheListAndBothSignals()
{
    Environment env;
    QVERIFY(env.ok);
    // Two entries of rank 2: the later replaces the earlier.
    QByteArray body = FakeMusicServices::artistTopTracksXml(QStringLiteral("Lanterns"),
                                                           {QStringLiteral("Tide"), QStringLiteral("Dusk"),
                                                            QStringLiteral("Harbour")});
    // The ranks become 1, 2, 2. Tracks are kept under their rank, so Harbour takes the place of
    // Dusk and two tracks are left.
    body.replace("<track rank=\"3\">", "<track rank=\"2\">");
    env.answer("artist.gettoptracks", body);
    LastFMTracks client;
    // Both signals are written to one list, which shows their order as well as their number.
    QList<QPair<QString, int>> seen;
    connect(&client, &LastFMTracks::signal_Started, this, [&](int kind) { seen << qMakePair(QStringLiteral("started"), kind); });
    connect(&client, &LastFMTracks::signal_Ready, this, [&](int kind) {
        // The track count is read inside the handler, so "ready 2" proves that the list was
        // already filled when Ready was emitted.
        seen << qMakePair(QStringLiteral("ready %1").arg(client.trackCount()), kind);
    });
    client.getArtistTopTracks(QStringLiteral("Lanterns"), false);
    QCOMPARE(seen, (QList<QPair<QString, int>>{{"started", 1}, {"ready 2", 1}}));
    QCOMPARE(names(client), (QStringList{"Lanterns - Tide", "Lanterns - Harbour"}));
    // The keys are the ranks from the reply, starting at 1, while trackAt() below takes a position
    // starting at 0.
    QCOMPARE(client.trackKeys(), (QList<int>{1, 2}));
    QVERIFY(!client.isBusy());
    const LastFMTracks::Track *first = client.trackAt(0);
    QVERIFY(first);
    QCOMPARE(first->playcount, 1200);
    QCOMPARE(first->listeners, 300);
    QCOMPARE(first->artist.mbid, QStringLiteral("artist-mbid"));
    QCOMPARE(first->imageLarge, QStringLiteral("http://img/l.png"));
}

void tst_LastFMTracks::artistFilterAdmitsWholeNamesOfItsOwnQuery()
{
    Environment env;
    QVERIFY(env.ok);
    using Song = FakeMusicServices::Song;
    // Each entry is a title followed by an artist. The four artists are the exact name, a longer
    // name, the name in other case and a part of the name.
    const QList<Song> mixed{{"One", "Big Band"}, {"Two", "Big Band Orchestra"}, {"Three", "big band"},
                            {"Four", "Band"}};
    // Both methods get the same songs, so a difference between the two results comes from the
    // client's filter alone.
    env.answer("artist.gettoptracks", FakeMusicServices::tagTopTracksXml(mixed));
    env.answer("tag.gettoptracks", FakeMusicServices::tagTopTracksXml(mixed));
    LastFMTracks client;
    client.getArtistTopTracks(QStringLiteral("Big Band"), false);
    // The whole name, case ignored: not the longer name, not a part of it.
    QCOMPARE(names(client), (QStringList{"Big Band - One", "big band - Three"}));
    // A tag's tracks are everybody's, right after an artist query too.
    client.getTagTopTracks(QStringLiteral("swing"), false);
    QCOMPARE(names(client).size(), 4);
    // The tag query clears the filter the artist query had set; left in place, it would have cut
    // the four tracks to two.
    QVERIFY(client.artistFilter().isEmpty());
}

void tst_LastFMTracks::albumInfoAndAlbums()
{
    Environment env;
    QVERIFY(env.ok);
    env.answer("album.getinfo", FakeMusicServices::albumInfoXml(QStringLiteral("Lanterns"), QStringLiteral("Shore"),
                                                               {QStringLiteral("Tide"), QStringLiteral("Dusk"),
                                                                QStringLiteral("Foam")}));
    QList<FakeMusicServices::Album> albums;
    for (int i = 1; i <= 3; ++i)
        albums.append({QStringLiteral("Album %1").arg(i), QStringLiteral("Lanterns"), QStringLiteral("al-%1").arg(i),
                       QStringLiteral("http://img/%1.png").arg(i)});
    env.answer("artist.gettopalbums", FakeMusicServices::topAlbumsXml(albums));
    // The reply holds no tracks. This query is there only to leave "Somebody" behind as the artist
    // filter.
    env.answer("artist.gettoptracks", FakeMusicServices::artistTopTracksXml(QStringLiteral("Somebody"), {}));
    LastFMTracks client;
    // Filtered by another artist before: an album's tracks are all taken.
    client.getArtistTopTracks(QStringLiteral("Somebody"), false);
    client.getAlbumInfo(QStringLiteral("Lanterns"), QStringLiteral("Shore"), false);
    QCOMPARE(names(client), (QStringList{"Lanterns - Tide", "Lanterns - Dusk", "Lanterns - Foam"}));
    QCOMPARE(client.albumArtist(), QStringLiteral("Lanterns"));
    // The tag's name after the tracks is the last name outside an entry.
    QCOMPARE(client.albumTitle(), QStringLiteral("rock"));

    client.getArtistTopAlbums(QStringLiteral("Lanterns"), false);
    QCOMPARE(client.albums().size(), 3);
    QCOMPARE(client.albums().at(0)->name, QStringLiteral("Album 1"));
    QCOMPARE(client.albums().at(2)->name, QStringLiteral("Album 3"));
    QCOMPARE(client.albums().at(1)->mbid, QStringLiteral("al-2"));
    QCOMPARE(client.albums().at(1)->artist, QStringLiteral("Lanterns"));
    QCOMPARE(client.albums().at(1)->imageLarge, QStringLiteral("http://img/2.png"));
    // The fake server's small image address is the large one with an "s" at the end, so a mix-up
    // of the two sizes would show.
    QCOMPARE(client.albums().at(1)->imageSmall, QStringLiteral("http://img/2.pngs"));
    // clear() keeps the albums and the filter.
    client.clear();
    QVERIFY(client.tracksEmpty());
    QCOMPARE(client.albums().size(), 3);
    // The filter still comes from the first query: neither the album query nor the top albums
    // query has touched it.
    QCOMPARE(client.artistFilter(), QStringLiteral("Somebody"));
}

// Three kinds of broken reply: XML cut inside the second track, XML cut near its start, and a
// server error. Ready comes for all three, Failed only for the first and the last.
void tst_LastFMTracks::cutAndFailedRepliesSaySo()
{
    Environment env;
    QVERIFY(env.ok);
    const QByteArray whole = FakeMusicServices::artistTopTracksXml(QStringLiteral("Lanterns"),
                                                                  {QStringLiteral("Tide"), QStringLiteral("Dusk")});
    // The opening tag searched for is 16 characters long, so 20 keeps it and four characters more.
    // The cut falls inside the second track, after the first one is complete.
    const int cut = whole.indexOf("<track rank=\"2\">") + 20;
    env.answer("artist.gettoptracks", FakeStationService::xmlReply(whole.left(cut)));
    env.answer("artist.getsimilar", FakeStationService::xmlReply(
                                        FakeMusicServices::similarArtistsXml(QStringLiteral("Lanterns"), {"A", "B"}).left(60)));
    env.answer("tag.gettopartists", Reply::text(500, "down"));
    // Said to the owner, never in a box.
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    LastFMTracks client;
    QSignalSpy ready(&client, &LastFMTracks::signal_Ready);
    QSignalSpy failed(&client, &LastFMTracks::signal_Failed);
    client.getArtistTopTracks(QStringLiteral("Lanterns"), false);
    // What came before the cut stays, and the reader says why it stopped,
    // naming the address.
    QCOMPARE(names(client), QStringList{"Lanterns - Tide"});
    QCOMPARE(failed.count(), 1);
    QVERIFY2(client.failureText().contains(QLatin1String("could not be read"))
                 && client.failureText().contains(QLatin1String("LastFMServiceUrl")),
             qPrintable(client.failureText()));
    // The second argument of signal_Failed is the same text that failureText() returns afterwards.
    QCOMPARE(failed.last().at(1).toString(), client.failureText());
    client.getSimilarArtists(QStringLiteral("Lanterns"), false);
    // The cut list of similar artists raises no failure of its own, and the text of the earlier
    // failure is gone, so failureText() speaks for the latest query only.
    QCOMPARE(failed.count(), 1);
    QVERIFY(client.failureText().isEmpty());
    // A failed request is told as an address that did not answer, not as
    // bad XML.
    client.getTagTopArtists(QStringLiteral("rock"), false);
    QCOMPARE(failed.count(), 2);
    QVERIFY2(client.failureText().contains(QLatin1String("could not be reached"))
                 && client.failureText().contains(QLatin1String("LastFMServiceUrl")),
             qPrintable(client.failureText()));
    // Ready follows a failed query too, so an owner waiting for Ready is not left waiting.
    QCOMPARE(ready.count(), 3);
    QCOMPARE(boxes.count(), 0);
}

void tst_LastFMTracks::artistRadioKeepsReplyOrder()
{
    Environment env;
    QVERIFY(env.ok);
    QList<FakeMusicServices::Song> songs;
    // Odd songs are by the queried artist and even ones by others. All 100 must stay, which shows
    // that a radio list is not filtered by artist.
    for (int i = 0; i < 100; ++i)
        songs.append({QStringLiteral("Song %1").arg(i), i % 2 ? QStringLiteral("Lanterns") : QStringLiteral("Other %1").arg(i)});
    env.music.setArtistRadio(songs);
    LastFMTracks client;
    client.getArtistRadioPlaylist(QStringLiteral("Lanterns"), false);
    QCOMPARE(client.trackCount(), 100);
    // These tracks have no rank, as the -1 below shows, so they are keyed by their position in the
    // reply, 0 to 99.
    QCOMPARE(client.trackKeys().first(), 0);
    QCOMPARE(client.trackKeys().last(), 99);
    const LastFMTracks::Track *song = client.trackAt(42);
    QVERIFY(song);
    QCOMPARE(song->name, QStringLiteral("Song 42"));
    QCOMPARE(song->artist.name, QStringLiteral("Other 42"));
    // The fake server numbers its songs from 1, so the song at position 42 carries SO43.
    QCOMPARE(song->url, QStringLiteral("SO43"));
    QCOMPARE(song->rank, -1);
}

void tst_LastFMTracks::abortedReplyIsNotReadUnderTheNextKind()
{
    Environment env;
    QVERIFY(env.ok);
    QList<FakeMusicServices::Album> albums{{"Shore", "Lanterns", "al-1", "http://img/1.png"}};
    // The reply is held back 400 ms, so the request is still open when it is aborted.
    env.service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("artist.gettopalbums"),
                       FakeStationService::delayed(FakeStationService::xmlReply(FakeMusicServices::topAlbumsXml(albums)), 400));
    env.answer("artist.gettoptracks", FakeMusicServices::artistTopTracksXml(QStringLiteral("Lanterns"), {"Tide"}));
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    LastFMTracks client;
    QList<int> ready;
    connect(&client, &LastFMTracks::signal_Ready, this, [&](int kind) { ready << kind; });
    // Sent without waiting; a waiting call would return only after the reply, with nothing left to
    // abort.
    client.getArtistTopAlbums(QStringLiteral("Lanterns"), true);
    QVERIFY(client.isBusy());
    client.abort();
    QVERIFY(!client.isBusy());
    client.getArtistTopTracks(QStringLiteral("Lanterns"), false);
    // The next request's reply is read under its kind; the aborted one is
    // neither read nor reported, also when it arrives later.
    QCOMPARE(ready, QList<int>{1});
    // The marker: a reply held back longer than the aborted one.
    env.service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("tag.gettopartists"),
                       FakeStationService::delayed(FakeStationService::xmlReply(
                                                       FakeMusicServices::tagTopArtistsXml({"Lanterns"})), 800));
    // This call waits about 800 ms for its reply. The aborted reply was due at 400 ms, so a client
    // still listening for it would have taken it by the time this returns.
    client.getTagTopArtists(QStringLiteral("rock"), false);
    // Kinds 1 and 7 and nothing between them: the aborted album query never reports Ready.
    QCOMPARE(ready, (QList<int>{1, 7}));
    QCOMPARE(client.topArtists(), QStringList{"Lanterns"});
    // The tag's artists go to a list of their own, so the tracks of the query before are still
    // there.
    QCOMPARE(names(client), QStringList{"Lanterns - Tide"});
    QVERIFY(client.albums().isEmpty());
    QCOMPARE(boxes.count(), 0);
}

void tst_LastFMTracks::positionsAndConversions()
{
    Environment env;
    QVERIFY(env.ok);
    env.answer("artist.gettoptracks", FakeMusicServices::artistTopTracksXml(
                                          QStringLiteral("Lanterns"), {"Tide", "Dusk", "Foam"}));
    LastFMTracks client;
    client.getArtistTopTracks(QStringLiteral("Lanterns"), false);
    // trackAt() also makes the position it returns the current one, as currentIndex() shows below.
    // The calls with -1 and 3 return null and leave it at 1.
    QVERIFY(client.trackAt(1));
    QCOMPARE(client.trackAt(-1), nullptr);
    QCOMPARE(client.trackAt(3), nullptr);
    QCOMPARE(client.currentIndex(), 1);
    // Moves from position 1 to 2, the last one. The next call finds no further track, returns null
    // and stays at 2.
    QVERIFY(client.nextTrack());
    QCOMPARE(client.nextTrack(), nullptr);
    QCOMPARE(client.currentIndex(), 2);
    // This track is not in the client's list, so setCurrentTrack() can only match it by rank. Rank
    // 77 matches nothing and the position stays at 2; rank 1 is the key of the first track and
    // moves it to 0.
    LastFMTracks::Track stranger;
    stranger.rank = 77;
    client.setCurrentTrack(&stranger);
    QCOMPARE(client.currentIndex(), 2);
    stranger.rank = 1;
    client.setCurrentTrack(&stranger);
    QCOMPARE(client.currentIndex(), 0);

    QList<QSharedPointer<BASS::TrackInfo>> list;
    client.toTrackInfoList(list);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(2)->artist(), QStringLiteral("Lanterns"));
    QCOMPARE(list.at(2)->title(), QStringLiteral("Foam"));

    // Loaded records: the start record under key 1, the others after it.
    QMap<QString, QSharedPointer<BASS::TrackInfo>> map;
    for (const char *name : {"A - one", "B - two", "C - three"}) {
        auto info = QSharedPointer<BASS::TrackInfo>::create();
        info->setName(QString::fromLatin1(name));
        // QMap sorts by key, so the records stand in the order of their track ids, which need not
        // be the order of insertion.
        map.insert(info->trackID(), info);
    }
    // Takes the second record as the start, so that loading has to move it to the front. The
    // pointer belongs to the map, which must outlive it.
    const BASS::TrackInfo *start = (map.constBegin() + 1).value().data();
    LastFMTracks loaded;
    loaded.loadTrackInfos(map, start);
    QCOMPARE(loaded.trackKeys(), (QList<int>{1, 2, 3}));
    QCOMPARE(loaded.trackAt(0)->artist.name, start->artist());
    QCOMPARE(loaded.trackAt(0)->name, start->title());
    // The map's first record follows the start record: with records 1, 2, 3 and a start at 2, the
    // loaded order is 2, 1, 3.
    QCOMPARE(loaded.trackAt(1)->artist.name, map.constBegin().value()->artist());
}

void tst_LastFMTracks::fileSearchSignsWhatItSends()
{
    Environment env;
    QVERIFY(env.ok);
    // A Cyrillic word, a space and a Latin word, so that the signed text and the sent text could
    // differ if they were encoded differently.
    const QString query = QString::fromUtf8("\xd0\x9a\xd0\xb8\xd0\xbd\xd0\xbe Cuckoo");
    env.music.setFiles({{QString::fromUtf8("\xd0\x9a\xd0\xb8\xd0\xbd\xd0\xbe"), QStringLiteral("Cuckoo"),
                         env.music.url("/audio/cuckoo.mp3"), 187}});
    LastFMTracks client;
    QList<int> started;
    connect(&client, &LastFMTracks::signal_Started, this, [&](int kind) { started << kind; });
    client.searchTrackFiles(query, false);
    // Started at its start and when the request goes.
    QCOMPARE(started, (QList<int>{2, 2}));
    // The fake server counts refused and signed searches itself, so these two lines check the
    // request from the receiver's side.
    QCOMPARE(env.music.refusedSearches(), 0);
    QCOMPARE(env.music.signedSearches(), 1);
    QVERIFY(!client.trackFilesEmpty());
    QCOMPARE(client.trackFileAt(0)->duration, 187);
    QCOMPARE(client.query(), query);
    const auto sent = env.music.requestsTo("/api.php");
    // Each Cyrillic letter goes as two UTF-8 bytes and the space as %20, not as "+".
    QVERIFY(sent.last().target.contains("&q=%D0%9A%D0%B8%D0%BD%D0%BE%20Cuckoo"));
}

// Feeds JSON straight to the reader through Client, without a request, and then checks how a file
// is chosen from the result.
void tst_LastFMTracks::fileSearchReaderAndChoice()
{
    Environment env;
    Client client;
    // The leading 2 in the array is no object and gives no file. Values may come as strings: "61"
    // is read as 61, while "x" is no number and gives 0. The entity in "A &amp; B" is decoded to a
    // plain "&".
    client.parseTrackFiles(QT_EXT::parseJson(QStringLiteral(
        "{\"response\":[2,{\"aid\":1,\"artist\":\"A &amp; B\",\"title\":\"x\",\"duration\":\"61\","
        "\"url\":\"http://a\",\"genre\":3},{\"artist\":\"C\",\"artist_name\":\"B\",\"duration\":\"x\","
        "\"title\":\"y\",\"url\":\"http://b\"}]}")));
    QList<const LastFMTracks::TrackFile *> files;
    client.appendTrackFiles(files);
    QCOMPARE(files.size(), 3);
    QCOMPARE(files.at(0)->artist, QStringLiteral("A & B"));
    QCOMPARE(files.at(0)->duration, 61);
    QCOMPARE(files.at(0)->url, QStringLiteral("http://a"));
    // "artist" and "artist_name" make two files; the second takes the rest.
    QCOMPARE(files.at(1)->artist, QStringLiteral("C"));
    QVERIFY(files.at(1)->title.isEmpty());
    QCOMPARE(files.at(2)->artist, QStringLiteral("B"));
    QCOMPARE(files.at(2)->title, QStringLiteral("y"));
    QCOMPARE(files.at(2)->duration, 0);
    Client choice;
    // Here the array is the root itself, without a "response" around it, and the reader accepts
    // that as well.
    choice.parseTrackFiles(QT_EXT::parseJson(QStringLiteral(
        "[{\"artist\":\"A\",\"title\":\"x\"},{\"artist\":\"B\",\"title\":\"y\"}]")));
    // The query is compared with artist and title together, ignoring case, so "b y" finds B and y.
    // With no match the first file is taken, and with no files at all the result is null.
    QCOMPARE(choice.findTrackFile(QStringLiteral("b y")), choice.trackFileAt(1));
    QCOMPARE(choice.findTrackFile(QStringLiteral("c z")), choice.trackFileAt(0));
    Client empty;
    QCOMPARE(empty.findTrackFile(QStringLiteral("b y")), nullptr);
}

void tst_LastFMTracks::emptyFileAnswerTriesTheNextAccount()
{
    Environment env;
    QVERIFY(env.ok);
    // With no files set, each search gets a valid but empty answer, which is what makes the client
    // go on to its next account.
    env.music.setFiles({});
    LastFMTracks client;
    QCOMPARE(client.apiAccounts().size(), 3);
    QList<int> ready;
    connect(&client, &LastFMTracks::signal_Ready, this, [&](int kind) { ready << kind; });
    QElapsedTimer clock;
    clock.start();
    client.searchTrackFiles(QStringLiteral("Lanterns Tide"), false);
    // The waiting call returns after the first empty answer. Ready is held back because accounts
    // remain, and the index already points to the second one.
    QVERIFY(ready.isEmpty());
    QCOMPARE(client.apiIndex(), 1);
    // The next account 2000 ms later, then the last; after it an empty Ready.
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 8000);
    // Three accounts mean two pauses, at least 4000 ms in all. The 100 ms taken off allows for
    // timers that fire a little early, and the 8000 ms limit above leaves room for slow ones.
    QVERIFY2(clock.elapsed() >= 2 * LastFMTracks::RetryDelayMs - 100,
             qPrintable(QStringLiteral("%1 ms, %2 requests").arg(clock.elapsed()).arg(env.music.requestsTo("/api.php").size())));
    QCOMPARE(ready.first(), 2);
    QVERIFY(client.trackFilesEmpty());
    const auto sent = env.music.requestsTo("/api.php");
    QCOMPARE(sent.size(), 3);
    QStringList appIds;
    for (const auto &request : sent)
        appIds << QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(QStringLiteral("api_id"));
    QStringList expected;
    for (const auto &account : client.apiAccounts())
        expected << account->appId;
    // The ids must match in order too: each account is used once, from the first to the last, with
    // no return to the first.
    QCOMPARE(appIds, expected);
    QCOMPARE(env.music.refusedSearches(), 0);
}

// No account for the audio file search: nothing is sent, the failure says
// which setting holds the accounts, and the file list shows it.
void tst_LastFMTracks::fileSearchWithoutAnAccountSaysSo()
{
    Environment env;
    QVERIFY(env.ok);
    // Removes the accounts Environment stored. It has to come before the client is made, since the
    // client is expected to have none from the start.
    LastFMTracks::storeAudioSearchAccounts(QString());
    LastFMTracks client;
    QVERIFY(client.apiAccounts().isEmpty());
    QSignalSpy failed(&client, &LastFMTracks::signal_Failed);
    QSignalSpy ready(&client, &LastFMTracks::signal_Ready);
    client.searchTrackFiles(QStringLiteral("Lanterns Tide"), false);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(ready.size(), 1);
    QVERIFY2(client.failureText().contains(QStringLiteral("AudioSearchAccounts")), qPrintable(client.failureText()));
    QCOMPARE(env.music.requestsTo("/api.php").size(), 0);

    TracksDlg files(nullptr, true);
    files.fillTrackFiles(client);
    // The list is found by its object name, so renaming the widget in the dialog makes this lookup
    // return null.
    auto *list = files.findChild<QListWidget *>(QStringLiteral("lbTracks"));
    QVERIFY(list);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), client.failureText());
    // The row chooses nothing.
    emit list->itemActivated(list->item(0));
    QVERIFY(!files.chosenFile());
}

void tst_LastFMTracks::albumPage()
{
    Environment env;
    QVERIFY(env.ok);
    LastFMTracks client;
    // The client puts its content where {BODY} stands in the window's page shell. A shell this
    // small lets the empty page be compared as a whole.
    env.window.pageShell = QStringLiteral("<html>{BODY}</html>");
    QCOMPARE(client.albumsHtml(3), QStringLiteral("<html>Nothing found</html>"));
    QList<FakeMusicServices::Album> albums;
    for (int i = 1; i <= 7; ++i)
        albums.append({QStringLiteral("Album %1").arg(i), QStringLiteral("Lanterns"), QStringLiteral("al-%1").arg(i),
                       QStringLiteral("http://img/%1.png").arg(i)});
    // The second album has no id, and its names hold hyphens, quotes, angle brackets and an "&" in
    // the image address, to test the link and the HTML escaping together.
    albums[1] = {QStringLiteral("Best <of> \"Sea-side\""), QStringLiteral("The Lan-terns"), QString(),
                 QStringLiteral("http://img/x.png?a=1&b=2")};
    env.answer("artist.gettopalbums", FakeMusicServices::topAlbumsXml(albums));
    client.getArtistTopAlbums(QStringLiteral("Lanterns"), false);
    const QString page = client.albumsHtml(3);
    // The argument is the number of albums in a row: seven albums at three a row make rows of 3, 3
    // and 1.
    QCOMPARE(page.count(QStringLiteral("<tr>")), 3);
    // The piece before the first row tag is dropped, so rows.at(0) is the first row.
    const QStringList rows = page.split(QStringLiteral("<tr>")).mid(1);
    QCOMPARE(rows.at(0).count(QStringLiteral("<img ")), 3);
    QCOMPARE(rows.at(1).count(QStringLiteral("<img ")), 3);
    QCOMPARE(rows.at(2).count(QStringLiteral("<img ")), 1);
    QVERIFY(page.contains(QStringLiteral("href=\"vtr://album?al-1\"")));
    // No id: artist and name encoded, "-" inside them too, joined by "-".
    QVERIFY2(page.contains(QStringLiteral("href=\"vtr://album?The%20Lan%2Dterns-Best%20%3Cof%3E%20%22Sea%2Dside%22\"")),
             qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("src=\"http://img/x.png?a=1&amp;b=2\"")));
    QVERIFY(page.contains(QStringLiteral("<td>Best &lt;of&gt; &quot;Sea-side&quot;</td>")));
    QVERIFY(page.contains(QStringLiteral("title=\"Lanterns - Album 1 - Click for tracks\"")));
    QCOMPARE(client.albumByMbid(QStringLiteral("al-3"))->name, QStringLiteral("Album 3"));
    // An empty id is compared like any other, so it finds the one album that came without an id;
    // an unknown id gives null.
    QCOMPARE(client.albumByMbid(QString())->name, albums.at(1).name);
    QCOMPARE(client.albumByMbid(QStringLiteral("none")), nullptr);
}

// The test needs an application object for its widgets and for the event loop the waiting calls
// and timers run on. The include below brings in the moc code, because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_MAIN(tst_LastFMTracks)
#include "tst_lastfmtracks.moc"
