/*
 * Drives the Last.fm client and the artist info fetcher against a fake HTTP server and checks both
 * what they send and what they make of the answer. Before a test runs, the global web service
 * config is reset and pointed at that server. The test then sets the routes it needs, calls the
 * client and reads the recorded requests back. Dialog texts and browser addresses go into lists of
 * the client subclass, so they can be compared like other results. Scrobbles and artist info
 * finish later, so those tests wait on a pending count or a signal before they look at the
 * outcome.
 */
#include "artistinfo.h"
#include "fakehttpserver.h"
#include "lastfm.h"
#include "webserviceconfig.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using BASS::LastFM;
using TestSupport::FakeHttpServer;

namespace {

// The client without its boxes and browser, and with its modal dialogs
// run hidden.
class QuietLastFM : public LastFM
{
public:
    using LastFM::LastFM;
    // The reply given to a yes/no question; false plays a user who declines.
    bool answer = true;
    QStringList shown;
    // Entries have the form "title|text", so one comparison covers both halves and section('|', 0,
    // 0) gets the title back.
    QStringList reports;
    QStringList opened;
    int questions = 0;

protected:
    bool askQuestion(QWidget *, const QString &) override
    {
        ++questions;
        return answer;
    }
    void showInformation(QWidget *, const QString &text) override { shown << text; }
    void showReport(QWidget *, QSystemTrayIcon *, const QString &title, const QString &text) override
    {
        reports << title + QLatin1Char('|') + text;
    }
    void openBrowser(const QString &url) override { opened << url; }
    // Only the first flag is overridden, with false whatever the caller passed. The rest goes to
    // the base class unchanged, so the real request is still built and sent.
    QString callSync(QWidget *parent, const Fields &fields, bool, bool withAgent, bool *accepted) override
    {
        return LastFM::callSync(parent, fields, false, withAgent, accepted);
    }
};

// Reads a form body as a query string and decodes it fully: "artist=Rock%20%26%20Roll" gives "Rock
// & Roll" under "artist". Signatures can then be recomputed from plain values. A name sent twice
// keeps its last value.
QMap<QString, QString> formOf(const FakeHttpServer::Request &request)
{
    QMap<QString, QString> out;
    const auto items = QUrlQuery(QString::fromUtf8(request.body)).queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        out.insert(item.first, item.second);
    return out;
}

// The second track has no image on purpose, so that radioTune() can check the empty preview.
const char *kXspf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
"<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n"
"<title>Night Owls Radio</title>\n"
"<trackList>\n"
"<track><location>http://play.example/1.mp3</location><title>Harbour City</title><creator>The Night Owls</creator>\n"
"<image>http://img.example/1.jpg</image><duration>242000</duration></track>\n"
"<track><location>http://play.example/2.mp3</location><title>Tide</title><creator>Lanterns</creator>\n"
"<duration>180000</duration></track>\n"
"</trackList>\n"
"</playlist>";

} // namespace

class TestLastFM : public QObject
{
    Q_OBJECT

private:
    // One server serves the whole run, so init() must clear its routes and requests; otherwise the
    // request counts would include those of earlier tests.
    FakeHttpServer server;
    BASS::WebServiceConfig saved;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.listen());
        // A copy by value, taken before init() first overwrites the global config, so
        // cleanupTestCase() can put the original back.
        saved = BASS::WebServiceConfig::global();
    }

    void init()
    {
        server.clearRoutes();
        server.clearRequests();
        BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
        // The reference is to the global object itself. Assigning a default one first undoes what
        // an earlier test changed, such as the service URL in deadServerIsNoSuccess().
        config = BASS::WebServiceConfig();
        config.lastFmApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
        config.lastFmSecret = QStringLiteral("b421b956802cd3c383aed21ef09b9610");
        config.lastFmServiceUrl = server.baseUrl();
        config.lastFmWebUrl = QStringLiteral("http://web.example");
    }

    void cleanupTestCase() { BASS::WebServiceConfig::global() = saved; }

    // Pins the signature to a fixed digest, so a change in the order, the secret or the hashing
    // shows. The accented letters in both values make it depend on the text encoding too.
    void signatureKnownVector()
    {
        LastFM lastfm;
        QCOMPARE(lastfm.apiKey(), QStringLiteral("0123456789abcdef0123456789abcdef"));
        lastfm.setSessionKey(QStringLiteral("d580d57f32848f5dcf574d1ce18d78b2"));
        LastFM::Fields fields;
        fields.insert(QStringLiteral("artist"), QStringLiteral("Sigur Rós"));
        fields.insert(QStringLiteral("track"), QStringLiteral("Hoppípolla"));
        const LastFM::Fields signedFields = lastfm.signedFields(QStringLiteral("track.love"), fields, true);
        QCOMPARE(signedFields.value(QStringLiteral("api_sig")), QStringLiteral("b89293ba495884dc707b2f1dc56f1a01"));
        // The session key was never put into the fields here, so signedFields() has to add it from
        // the client.
        QCOMPARE(signedFields.value(QStringLiteral("sk")), QStringLiteral("d580d57f32848f5dcf574d1ce18d78b2"));
        QVERIFY(!signedFields.contains(QStringLiteral("format")));
    }

    // The text is name and value joined without separators, sorted by name, with the secret last.
    // The sort is by character code: "ChosenByUser" comes before "api_key" because capitals
    // precede small letters. A sort that ignores case would put it after "artist" and give another
    // signature.
    void signatureOrder()
    {
        LastFM::Fields fields;
        fields.insert(QStringLiteral("track"), QStringLiteral("T"));
        fields.insert(QStringLiteral("sk"), QStringLiteral("S"));
        fields.insert(QStringLiteral("playlistID"), QStringLiteral("P"));
        fields.insert(QStringLiteral("method"), QStringLiteral("playlist.addTrack"));
        fields.insert(QStringLiteral("artist"), QStringLiteral("A"));
        fields.insert(QStringLiteral("api_key"), QStringLiteral("K"));
        fields.insert(QStringLiteral("ChosenByUser"), QStringLiteral("1"));
        QCOMPARE(LastFM::signatureText(fields, QStringLiteral("secret")),
                 QStringLiteral("ChosenByUser1api_keyKartistAmethodplaylist.addTrackplaylistIDPskStrackTsecret"));
    }

    void loveTrack_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << QByteArray("<?xml version=\"1.0\"?><lfm status=\"ok\"></lfm>") << true;
        // This reply also arrives with HTTP status 200, so the result has to come from the status
        // in the body.
        QTest::newRow("failed") << QByteArray("<lfm status=\"failed\"><error code=\"9\">Invalid session key</error></lfm>")
                                << false;
    }

    void loveTrack()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        server.route("POST", "/2.0", FakeHttpServer::Reply::text(200, reply, "text/xml"));
        QuietLastFM lastfm;
        QVERIFY(!lastfm.loveTrack(nullptr, QStringLiteral("A"), QStringLiteral("T"), nullptr)); // no session
        // Without a session key the call must give up before it sends anything.
        QCOMPARE(server.requestCount(), 0);
        lastfm.setSessionKey(QStringLiteral("sess"));
        QCOMPARE(lastfm.loveTrack(nullptr, QStringLiteral("Rock & Roll"), QStringLiteral("Sound of Rain"), nullptr), ok);
        QCOMPARE(server.requestCount(), 1);
        const auto form = formOf(server.lastRequest());
        QCOMPARE(form.value("method"), QStringLiteral("track.love"));
        QCOMPARE(form.value("artist"), QStringLiteral("Rock & Roll"));
        QCOMPARE(form.value("sk"), QStringLiteral("sess"));
        // The form still contains api_sig, so the two can only match if signature() leaves that
        // field out of the signed text.
        QCOMPARE(form.value("api_sig"), LastFM::signature(form, QStringLiteral("b421b956802cd3c383aed21ef09b9610")));
        // Checked on the raw body: an unescaped & would end the artist field after "Rock " and
        // start another one.
        QVERIFY(server.lastRequest().body.contains("artist=Rock%20%26%20Roll"));
        QCOMPARE(server.lastRequest().header("User-Agent"), LastFM::clientAgent());
        // One report for two calls: the one refused for want of a session must not report
        // anything.
        QCOMPARE(lastfm.reports.size(), 1);
        // On failure the report carries the server's reply unchanged in place of the track and
        // "Succeeded".
        QCOMPARE(lastfm.reports.at(0), ok ? QStringLiteral("Love Track|Rock & Roll - Sound of Rain\nSucceeded")
                                          : QStringLiteral("Love Track|") + QString::fromUtf8(reply));
    }

    void deadServerIsNoSuccess()
    {
        // Nothing is expected to listen on port 1, so the call fails at the connection and there
        // is no reply whose status could be read.
        BASS::WebServiceConfig::global().lastFmServiceUrl = QStringLiteral("http://127.0.0.1:1");
        QuietLastFM lastfm;
        lastfm.setSessionKey(QStringLiteral("sess"));
        QVERIFY(!lastfm.loveTrack(nullptr, QStringLiteral("A"), QStringLiteral("T"), nullptr));
    }

    void addToPlaylistNeedsArtistAndTitle()
    {
        server.route("POST", "/2.0", FakeHttpServer::Reply::text(200, "<lfm status=\"ok\"/>"));
        QuietLastFM lastfm;
        lastfm.setSessionKey(QStringLiteral("sess"));
        // The route would answer "ok", so the refusal has to come from the client, which finds no
        // artist and title to split.
        QVERIFY(!lastfm.addTrackToPlaylist(nullptr, QStringLiteral("77"), QStringLiteral("No separator"), nullptr));
        QCOMPARE(server.requestCount(), 0);
        // The text is split at the separator and the outer blanks are dropped: " Band - Song "
        // must give "Band" and "Song".
        QVERIFY(lastfm.addTrackToPlaylist(nullptr, QStringLiteral("77"), QStringLiteral(" Band - Song "), nullptr));
        const auto form = formOf(server.lastRequest());
        QCOMPARE(form.value("playlistID"), QStringLiteral("77"));
        QCOMPARE(form.value("artist"), QStringLiteral("Band"));
        QCOMPARE(form.value("track"), QStringLiteral("Song"));
        QCOMPARE(lastfm.reports.at(0).section('|', 0, 0), QStringLiteral("Add to playlist"));
    }

    void scrobbleFilters_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("sent");
        QTest::newRow("plain") << "Band" << "Song" << true;
        QTest::newRow("underscore") << "Band" << "Song_1" << false;
        QTest::newRow("braces") << "{Band}" << "Song" << false;
        QTest::newRow("address as artist") << "http://radio.example" << "Song" << false;
        QTest::newRow("www in title") << "Band" << "www.radio.example" << false;
        // The www rule is one-sided: such a title is dropped, while such an artist is still sent.
        QTest::newRow("www in artist") << "www.band.example" << "Song" << true;
        QTest::newRow("empty title") << "Band" << "" << false;
    }

    void scrobbleFilters()
    {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(bool, sent);
        server.route("POST", "/2.0", FakeHttpServer::Reply::text(200, "<lfm status=\"ok\"/>"));
        QuietLastFM lastfm;
        lastfm.setSessionKey(QStringLiteral("sess"));
        lastfm.scrobble(artist, title, true);
        // Read before the event loop runs again, so an accepted scrobble still counts as pending,
        // while a filtered one was never counted.
        QCOMPARE(lastfm.pendingCount(), sent ? 1 : 0);
        if (!sent) {
            // A plain song scrobbled after it goes out, the only request.
            lastfm.scrobble(QStringLiteral("Band"), QStringLiteral("Marker"), true);
            // That nothing was sent cannot be waited for. The marker gives the wait an end, and a
            // total of one request then shows that the filtered song stayed behind.
            QVERIFY(server.waitForRequests(1));
            QTRY_COMPARE(lastfm.pendingCount(), 0);
            QCOMPARE(server.requestCount(), 1);
            QCOMPARE(formOf(server.lastRequest()).value("track"), QStringLiteral("Marker"));
            return;
        }
        // The count falls to 0 when the request is finished, so the request and lastError() are
        // only looked at after this.
        QTRY_COMPARE(lastfm.pendingCount(), 0);
        const auto form = formOf(server.lastRequest());
        QCOMPARE(form.value("method"), QStringLiteral("track.scrobble"));
        QCOMPARE(form.value("ChosenByUser"), QStringLiteral("1"));
        // In seconds, with a minute's leeway for a slow run. A missing timestamp converts to 0 and
        // fails as well.
        QVERIFY(qAbs(form.value("timestamp").toLongLong() - QDateTime::currentSecsSinceEpoch()) < 60);
        QVERIFY(lastfm.lastError().isEmpty());
    }

    void failedScrobbleSetsTheLastError()
    {
        server.route("POST", "/2.0", FakeHttpServer::Reply::text(503, "busy"));
        QuietLastFM lastfm;
        lastfm.setSessionKey(QStringLiteral("sess"));
        lastfm.scrobble(QStringLiteral("Band"), QStringLiteral("Song"), false);
        // A failed request must leave the pending count too, or this wait would time out before
        // the error is checked.
        QTRY_COMPARE(lastfm.pendingCount(), 0);
        QVERIFY(!lastfm.lastError().isEmpty());
    }

    void radioTune()
    {
        // Tuning and fetching the playlist use the same path, so the route tells them apart by the
        // method in the body.
        server.route("POST", "/2.0", [](const FakeHttpServer::Request &r) {
            if (r.body.contains("method=radio.getPlaylist"))
                return FakeHttpServer::Reply::text(200, kXspf, "application/xspf+xml");
            return FakeHttpServer::Reply::text(200, "<lfm status=\"ok\"><station/></lfm>");
        });
        QuietLastFM lastfm;
        QVERIFY(!lastfm.tuneGlobalTag(nullptr, QStringLiteral("jazz"))); // no session key
        lastfm.setSessionKey(QStringLiteral("sess"));
        QVERIFY(!lastfm.tuneGlobalTag(nullptr, QString()));
        QCOMPARE(server.requestCount(), 0);
        QVERIFY(lastfm.tuneSimilarArtists(nullptr, QStringLiteral("The Night Owls")));
        // One request tunes to the station and a second one fetches its playlist; the refused
        // calls above added none.
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(formOf(server.requests().at(0)).value("station"),
                 QStringLiteral("lastfm://artist/The Night Owls/similarartists"));
        QCOMPARE(lastfm.tracks().size(), 2);
        const auto first = lastfm.tracks().at(0);
        QCOMPARE(first->artist(), QStringLiteral("The Night Owls"));
        QCOMPARE(first->title(), QStringLiteral("Harbour City"));
        QCOMPARE(first->url(), QStringLiteral("http://play.example/1.mp3"));
        QCOMPARE(first->preview(), QStringLiteral("http://img.example/1.jpg"));
        // The duration is passed on as the text in the playlist, not converted to seconds or
        // minutes.
        QCOMPARE(first->duration(), QStringLiteral("242000"));
        QCOMPARE(lastfm.tracks().at(1)->preview(), QString());
    }

    void radioPlaylistWithoutTracks()
    {
        server.route("POST", "/2.0", FakeHttpServer::Reply::text(200, "<lfm status=\"failed\">No tracks</lfm>"));
        QuietLastFM lastfm;
        lastfm.setSessionKey(QStringLiteral("sess"));
        QVERIFY(!lastfm.radioTune(nullptr, QStringLiteral("lastfm://globaltags/jazz")));
        QVERIFY(lastfm.tracks().isEmpty());
        // The raw reply is shown to the user, and just once for the whole attempt.
        QCOMPARE(lastfm.shown, QStringList{"<lfm status=\"failed\">No tracks</lfm>"});
    }

    void userPlaylists()
    {
        server.route("POST", "/2.0", FakeHttpServer::Reply::text(200, "<lfm status=\"ok\"><playlists user=\"ana\">\n"
"<playlist><id>2614993</id><title>Night drive</title><description>Slow &amp; late</description><date>2008</date></playlist>\n"
"<playlist><id>2614994</id><title>Morning</title><description/></playlist></playlists></lfm>"));
        QuietLastFM lastfm;
        LastFM::PlaylistList list;
        // An empty user name is refused before a request is made.
        QVERIFY(!lastfm.getUserPlaylists(nullptr, QString(), list));
        QCOMPARE(server.requestCount(), 0);
        QVERIFY(lastfm.getUserPlaylists(nullptr, QStringLiteral("ana"), list));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0)->id, QStringLiteral("2614993"));
        // The entity in the reply is decoded: "Slow &amp; late" becomes "Slow & late".
        QCOMPARE(list.at(0)->description, QStringLiteral("Slow & late"));
        QCOMPARE(list.at(1)->title, QStringLiteral("Morning"));
        const auto form = formOf(server.lastRequest());
        QCOMPARE(form.value("method"), QStringLiteral("user.getPlaylists"));
        // No session key was set, and an empty sk field must not be sent in its place.
        QVERIFY(!form.contains("sk"));
    }

    // Follows the whole exchange: the user agrees, a token is fetched, the browser opens the grant
    // page for it, and the token is traded for a session key.
    void authorize()
    {
        server.route("POST", "/2.0", [](const FakeHttpServer::Request &r) {
            if (r.body.contains("method=auth.gettoken"))
                return FakeHttpServer::Reply::text(200, "<lfm status=\"ok\"><token>tok123</token></lfm>");
            return FakeHttpServer::Reply::text(
                200, "<lfm status=\"ok\"><session><name>ana</name><key>sk-42</key></session></lfm>");
        });
        QuietLastFM lastfm;
        QString key;
        lastfm.answer = false;
        QVERIFY(!lastfm.authorize(nullptr, key));
        // Declining ends it before a token is asked for.
        QCOMPARE(server.requestCount(), 0);
        lastfm.answer = true;
        QVERIFY(lastfm.authorize(nullptr, key));
        QCOMPARE(key, QStringLiteral("sk-42"));
        QCOMPARE(lastfm.sessionKey(), key);
        // The page address is built on lastFmWebUrl, not on the service URL, and carries the token
        // from the first reply.
        QCOMPARE(lastfm.opened,
                 QStringList{"http://web.example/api/auth/?api_key=0123456789abcdef0123456789abcdef&token=tok123"});
        QCOMPARE(formOf(server.lastRequest()).value("token"), QStringLiteral("tok123"));
        QCOMPARE(lastfm.shown.last(), QStringLiteral("Access has been granted."));
    }

    void authorizeWithoutToken()
    {
        server.route("POST", "/2.0", FakeHttpServer::Reply::text(200, "<lfm status=\"failed\"/>"));
        QuietLastFM lastfm;
        QString key = QStringLiteral("old");
        QVERIFY(!lastfm.authorize(nullptr, key));
        // The caller's key is passed by reference and must survive a failed attempt.
        QCOMPARE(key, QStringLiteral("old"));
        // Only the token request went out; without a token no session may be asked for.
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(lastfm.shown, QStringList{"No token found"});
    }

    void artistInfo()
    {
        // Inside CDATA the XML reader leaves "&amp;" as it is, so the summary needs a decoding of
        // its own to read "Simon & Garfunkel", while its <b> tags stay.
        server.route("GET", "/2.0/", FakeHttpServer::Reply::text(200, "<lfm status=\"ok\"><artist><name>Simon &amp; Garfunkel</name>\n"
"<bio><summary><![CDATA[Simon &amp; Garfunkel were a <b>duo</b>.]]></summary>\n"
"<content><![CDATA[The long story.]]></content></bio></artist></lfm>"));
        QT_EXT::ArtistInfo info;
        QSignalSpy ready(&info, &QT_EXT::ArtistInfo::signal_infoReady);
        info.requestInfo(QStringLiteral("Simon & Garfunkel"));
        // The repeated request for the same artist must add neither a second download nor a second
        // signal.
        info.requestInfo(QStringLiteral("Simon & Garfunkel"));
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(server.requestCount(), 1);
        // Compared undecoded, so the order of the parameters and the escaping of the blanks and
        // the & are fixed as well.
        QCOMPARE(server.lastRequest().query,
                 QByteArray("method=artist.getinfo&api_key=0123456789abcdef0123456789abcdef&artist=Simon%20%26%20Garfunkel"));
        QCOMPARE(info.summary(), QStringLiteral("Simon & Garfunkel were a <b>duo</b>."));
        QCOMPARE(info.content(), QStringLiteral("The long story."));
        // With true the artist is fetched again, although the info is already there.
        info.requestInfo(QStringLiteral("Simon & Garfunkel"), true);
        QTRY_COMPARE(ready.count(), 2);
        QCOMPARE(server.requestCount(), 2);
    }

    void markersHiddenInsideMarkersAreRemoved()
    {
        // Taking "]]>" out of "<![]]>CDATA[" leaves a marker behind.
        server.route("GET", "/2.0/", FakeHttpServer::Reply::text(200, "<lfm status=\"ok\"><artist><bio>"
"<summary>a&lt;![]]&gt;CDATA[b</summary><content>c]]]]&gt;&gt;d</content></bio></artist></lfm>"));
        QT_EXT::ArtistInfo info;
        QSignalSpy ready(&info, &QT_EXT::ArtistInfo::signal_infoReady);
        info.requestInfo(QStringLiteral("Hidden"));
        QTRY_COMPARE(ready.count(), 1);
        // Decoded, the summary is "a<![]]>CDATA[b". Without "]]>" it reads "a<![CDATA[b", and only
        // removing that new marker too gives "ab".
        QCOMPARE(info.summary(), QStringLiteral("ab"));
        // Here "c]]]]>>d" first becomes "c]]>d", so a single pass would leave a marker; removal
        // has to go on until none is left.
        QCOMPARE(info.content(), QStringLiteral("cd"));
    }

    void artistInfoFailure()
    {
        server.route("GET", "/2.0/", FakeHttpServer::Reply::text(500, "down"));
        QT_EXT::ArtistInfo info;
        QSignalSpy ready(&info, &QT_EXT::ArtistInfo::signal_infoReady);
        info.requestInfo(QStringLiteral("Band"));
        // The signal comes on failure too, so whoever waits for it is not left waiting and has to
        // look at errorText() to tell the cases apart.
        QTRY_COMPARE(ready.count(), 1);
        QVERIFY(!info.errorText().isEmpty());
        // The body of the error reply, "down", must not turn up as artist text.
        QVERIFY(info.summary().isEmpty());
        QVERIFY(info.content().isEmpty());
    }
};

QTEST_MAIN(TestLastFM)
#include "tst_lastfm.moc"
