/*
 * Runs CoverArt against a fake local HTTP server and checks what it emits, what it requests and
 * what it stores. A typical test registers canned replies, attaches a signal spy, starts a lookup,
 * waits for a number of COVER_ART_END events and then compares the event order, the recorded
 * requests and the album records. The server and the global WebServiceConfig are shared by the
 * tests, so both are reset before each one and the original configuration is put back at the end.
 * Address building, name normalising and text tables are checked by direct calls without any
 * request.
 */
#include "fixturefile.h"
#include "coverart.h"
#include "fakehttpserver.h"
#include "webserviceconfig.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using BASS::CoverArt;
using TestSupport::FakeHttpServer;

namespace {

// Loads a fixture and puts the server's address in place of @BASE@, so that links inside the reply
// lead back to the fake server. A file that can't be opened gives an empty array rather than a
// failure here; the test then fails later, at its first check of the parsed content.
QByteArray fixture(const QString &name, const QString &base)
{
    QFile file(testsSourceDir() + QStringLiteral("/bassqt/web/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray data = file.readAll();
    data.replace("@BASE@", base.toUtf8());
    return data;
}

// Encodes a 4x4 picture of one colour. PNG is lossless, so a test can serve different colours from
// different addresses and tell from pixel (0, 0) exactly which download ended up in the record.
QByteArray pngBytes(QColor colour = Qt::red)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The default source 10 is the one that yields the /2.0/ track.getinfo address; tests for other
// services pass their own number.
CDownloadInfo song(const QString &artist, const QString &title, int source = 10)
{
    CDownloadInfo info;
    info.setArtist(artist);
    info.setTitle(title);
    info.source = source;
    return info;
}

// Reduces the recorded emissions to their first argument, in order of arrival. Comparing the whole
// list therefore catches missing, extra and reordered events alike.
QList<int> events(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}

// Waits until `count` COVER_ART_END events have arrived.
bool waitForEnds(const QSignalSpy &spy, int count, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // The spy is held by reference and keeps growing during the wait, so the events are counted
    // afresh on each pass. Having more ends than asked for also counts as success, and ends that
    // already arrived return at once.
    while (timer.elapsed() < timeoutMs) {
        if (events(spy).count(CoverArt::COVER_ART_END) >= count)
            return true;
        // qWait runs the event loop; without it neither the server nor the client could make
        // progress, since a plain sleep would block the thread that delivers their events.
        QTest::qWait(10);
    }
    return false;
}

} // namespace

// Each slot builds its own CoverArt, so records and open downloads don't carry over between tests.
// The slots named with _data supply the rows for the slot of the same name without that ending.
class TestCoverArt : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and kept for the whole run; its routes and request log are
    // cleared in init.
    FakeHttpServer server;
    // Copy of the global configuration as it was before the first test changed it.
    BASS::WebServiceConfig saved;

    QString base() const { return server.baseUrl(); }

private Q_SLOTS:
    // Listening has to come first, because init builds the service addresses from base(). The
    // configuration is copied here, before init overwrites it for the first time.
    void initTestCase()
    {
        QVERIFY(server.listen());
        saved = BASS::WebServiceConfig::global();
    }

    // Qt Test calls this before each test and also before each data row, so request counts start
    // at zero for every row and a route from one row can't answer the next.
    void init()
    {
        server.clearRoutes();
        server.clearRequests();
        BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
        // Assigning a default object first drops whatever a previous test altered, such as the
        // store template that searchWithoutAddressEndsAtOnce clears.
        config = BASS::WebServiceConfig();
        config.lastFmApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
        config.lastFmServiceUrl = base();
        config.lastFmWebUrl = base();
        config.imageSearchUrl = base();
        config.lyricsSiteUrl = base();
        // Not served by the fake server: the address is expected as a link inside the text shown
        // when no artist page is found, and is matched there as a string.
        config.webSearchUrl = QStringLiteral("http://search.example/search");
        // For the store sources {1} receives the artist, {2} the title and {3} a country code.
        // Source 3 with "A & B" and "C" gives /store?a=A%20%26%20B&t=C&c=DE.
        config.storeCoverArtTemplate = base() + QStringLiteral("/store?a={1}&t={2}&c={3}");
    }

    void cleanupTestCase() { BASS::WebServiceConfig::global() = saved; }

    void directPictureSkipsTheSearch_data()
    {
        QTest::addColumn<bool>("decodable");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("picture") << true
                                 << QList<int>{CoverArt::COVER_ART_FILE_START, CoverArt::COVER_ART_FILE_END,
                                               CoverArt::COVER_ART_END};
        QTest::newRow("not a picture") << false
                                       << QList<int>{CoverArt::COVER_ART_FILE_START, CoverArt::COVER_ART_NOT_FOUND,
                                                     CoverArt::COVER_ART_END};
    }

    // A song that brings its own image address is fetched straight away: COVER_ART_START is absent
    // from the expected events and the server sees one request. The record exists with the song's
    // album name even when the picture can't be decoded; hasImage() is what tells the two outcomes
    // apart.
    void directPictureSkipsTheSearch()
    {
        QFETCH(bool, decodable);
        QFETCH(QList<int>, expected);
        // Both rows are sent as image/png with status 200, so the outcome depends on whether the
        // bytes decode, not on what the headers claim.
        server.route("GET", "/cover.png",
                     FakeHttpServer::Reply::text(200, decodable ? pngBytes() : QByteArray("<html>no</html>"),
                                                 "image/png"));
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        CDownloadInfo info = song("Night Owls", "Harbour City");
        info.setImageUrl(base() + "/cover.png");
        info.setAlbum("Lanterns");
        art.StartCoverArt(info);
        QVERIFY(waitForEnds(spy, 1));
        QCOMPARE(events(spy), expected);
        QVERIFY(art.albumInfo());
        QCOMPARE(art.albumInfo()->album(), QStringLiteral("Lanterns"));
        QCOMPARE(art.albumInfo()->hasImage(), decodable);
        QCOMPARE(server.requestCount(), 1);
        // Reaching the last event isn't enough: the HTTP record and the file download must be
        // released too, after failure as well as success.
        QCOMPARE(art.http()->recordCount(), 0);
        QCOMPARE(art.openFileDownloads(), 0);
    }

    // Follows the full two-step path: the search reply is parsed into a record, then its largest
    // picture is downloaded. Each step closes with its own COVER_ART_END, hence the wait for two.
    void lastFmSearchFetchesTheLargestPicture()
    {
        server.route("GET", "/2.0/", FakeHttpServer::Reply::text(200, fixture("lastfm_trackinfo.xml", base()),
                                                                 "text/xml; charset=utf-8"));
        server.route("GET", "/img/xl.png", FakeHttpServer::Reply::text(200, pngBytes(Qt::blue), "image/png"));
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        QSignalSpy status(&art, &CoverArt::sig_statusChanged);
        art.StartCoverArt(song("Night Owls", "Harbour City (Live)"));
        QVERIFY(waitForEnds(spy, 2));
        // COVER_ART_FILE_START stands before the first COVER_ART_END because the picture download
        // is begun while the search reply is still being handled.
        QCOMPARE(events(spy), (QList<int>{CoverArt::COVER_ART_START, CoverArt::COVER_ART_FILE_START,
                                          CoverArt::COVER_ART_END, CoverArt::COVER_ART_FILE_END,
                                          CoverArt::COVER_ART_END}));
        QCOMPARE(status.count(), 2); // searching, then again when the reply is read
        // The "(Live)" tail is dropped from the title before it is sent, and spaces become %20.
        // The comparison uses the raw target, so parameter order and encoding count as well.
        QCOMPARE(server.requests().at(0).target,
                 QByteArray("/2.0/?method=track.getinfo&api_key=0123456789abcdef0123456789abcdef"
                            "&artist=Night%20Owls&track=Harbour%20City"));
        QCOMPARE(server.requests().at(1).path, QByteArray("/img/xl.png"));
        const auto album = art.albumInfo();
        QVERIFY(album);
        // The record takes its names from the reply, not from the song: "Night Owls" was asked for
        // and "The Night Owls" is stored, so a leading article doesn't stop the artist from
        // matching.
        QCOMPARE(album->artist(), QStringLiteral("The Night Owls"));
        QCOMPARE(album->album(), QStringLiteral("Lanterns & Tides"));
        QCOMPARE(album->detailPage(), QStringLiteral("5d2c1e44-91aa-4b7e-9c39-1f0f2b8d7a61"));
        QCOMPARE(album->smallImageUrl(), base() + "/img/s.png");
        QCOMPARE(album->mediumImageUrl(), base() + "/img/m.png");
        QVERIFY(album->hasImage());
        QCOMPARE(album->picture().toImage().pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(art.openDownloads() + art.openFileDownloads(), 0);
    }

    // Serves the same reply as the successful search but asks for a different artist. The record
    // must stay without an image address, and since no picture download follows there is one end
    // instead of two.
    void lastFmAlbumOfAnotherArtistIsRejected()
    {
        server.route("GET", "/2.0/", FakeHttpServer::Reply::text(200, fixture("lastfm_trackinfo.xml", base())));
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        art.StartCoverArt(song("Somebody Else", "Harbour City"));
        QVERIFY(waitForEnds(spy, 1));
        QCOMPARE(events(spy), (QList<int>{CoverArt::COVER_ART_START, CoverArt::COVER_ART_NOT_FOUND,
                                          CoverArt::COVER_ART_END}));
        QCOMPARE(art.albumPool().at(0)->bestImageUrl(), QString());
    }

    // With an empty template, source 1 has no address to request. The lookup still reports a start
    // and an end, so a caller waiting for the end isn't left hanging, but it doesn't report
    // COVER_ART_NOT_FOUND.
    void searchWithoutAddressEndsAtOnce()
    {
        BASS::WebServiceConfig::global().storeCoverArtTemplate.clear();
        CoverArt art;
        // The spies must be attached before StartCoverArt, because in this case the events are
        // emitted inside the call itself.
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        QSignalSpy status(&art, &CoverArt::sig_statusChanged);
        art.StartCoverArt(song("Night Owls", "Harbour City", 1));
        // Checked without waiting first: both events must already be there when StartCoverArt
        // returns.
        QCOMPARE(events(spy), (QList<int>{CoverArt::COVER_ART_START, CoverArt::COVER_ART_END}));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toInt(), int(CoverArt::STATUS_SEARCHING));
        // A song with its own picture looked up after it fetches that
        // picture: the only request.
        server.route("GET", "/marker.png", FakeHttpServer::Reply::text(200, pngBytes(), "image/png"));
        CDownloadInfo marker = song("Other Band", "Marker");
        marker.setImageUrl(base() + "/marker.png");
        art.StartCoverArt(marker);
        // The spy still holds the end of the empty search, so the marker's end is the second. Once
        // it is in, a request wrongly sent by the first lookup would show up in the total.
        QVERIFY(waitForEnds(spy, 2));
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.requestCount("/marker.png"), 1);
    }

    void secondLookupOfAnOpenSearchIsIgnored()
    {
        server.route("GET", "/2.0/", [](const FakeHttpServer::Request &) {
            FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(200, "<lfm status=\"ok\"></lfm>");
            // Keeps the first search open while the second call is made. An immediate reply would
            // not test the duplicate check reliably.
            reply.firstByteDelayMs = 200;
            return reply;
        });
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        art.StartCoverArt(song("Night Owls", "Harbour City"));
        art.StartCoverArt(song("Night Owls", "Harbour City"));
        // One start event and one open download after two identical calls show that the second
        // neither announced itself nor sent a request.
        QCOMPARE(events(spy), QList<int>{CoverArt::COVER_ART_START});
        QCOMPARE(art.openDownloads(), 1);
        QVERIFY(waitForEnds(spy, 1));
    }

    // Stopping an open search must finish the normal event sequence, with COVER_ART_NOT_FOUND
    // followed by COVER_ART_END, and must leave no HTTP record behind.
    void stopDuringSearchReportsNotFound()
    {
        server.silent("/2.0/");
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        art.StartCoverArt(song("Night Owls", "Harbour City"));
        // Makes sure the request has reached the server before Stop is called; otherwise the test
        // could stop a lookup that was not yet under way.
        QVERIFY(server.waitForRequests(1));
        art.Stop();
        QVERIFY(waitForEnds(spy, 1));
        QCOMPARE(events(spy), (QList<int>{CoverArt::COVER_ART_START, CoverArt::COVER_ART_NOT_FOUND,
                                          CoverArt::COVER_ART_END}));
        QCOMPARE(art.http()->recordCount(), 0);
    }

    // Two lookups overlap: the first song's search is answered after 150 ms, by which time the
    // second song has become the current one. The old reply must still give its end event but must
    // not touch the records.
    void lateReplyOfAnEarlierSongFillsNothing()
    {
        server.route("GET", "/2.0/", [this](const FakeHttpServer::Request &) {
            FakeHttpServer::Reply reply =
                FakeHttpServer::Reply::text(200, fixture("lastfm_trackinfo.xml", base()));
            reply.firstByteDelayMs = 150;
            return reply;
        });
        server.route("GET", "/now.png", FakeHttpServer::Reply::text(200, pngBytes(Qt::green), "image/png"));
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        art.StartCoverArt(song("Night Owls", "Harbour City"));
        CDownloadInfo now = song("Other Band", "Now Playing");
        now.setImageUrl(base() + "/now.png");
        art.StartCoverArt(now);
        QVERIFY(waitForEnds(spy, 2));
        // Both ends are in, the old reply's too: the picture of the current
        // song stays; the old reply filled no record.
        QVERIFY(art.albumInfo());
        // Green is served at /now.png alone, so this pixel proves that the picture belongs to the
        // current song.
        QCOMPARE(art.albumInfo()->picture().toImage().pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(art.albumPool().at(1)->bestImageUrl(), QString());
        QCOMPARE(events(spy).count(CoverArt::COVER_ART_NOT_FOUND), 0);
        // It asked for no picture either: a later song's own picture is
        // fetched, and the old one's never was.
        server.route("GET", "/marker.png", FakeHttpServer::Reply::text(200, pngBytes(Qt::red), "image/png"));
        CDownloadInfo marker = song("Third Band", "Marker");
        marker.setImageUrl(base() + "/marker.png");
        art.StartCoverArt(marker);
        QVERIFY(waitForEnds(spy, 3));
        QCOMPARE(server.requestCount("/marker.png"), 1);
        QCOMPARE(server.requestCount("/img/xl.png"), 0);
    }

    // Each row lists source, artist, title and the expected address without its host part. Sources
    // 8 and 9 share the image search and differ by &imgsz=small. An empty expectation means that
    // the source gives no address.
    void searchAddresses_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected"); // after the service address
        // Both bracketed tails go, so "Song (Live) [2009]" becomes "Song". Artist and title are
        // joined by "+-+", while spaces inside a name are written as %20.
        QTest::newRow("bracket tails") << 9 << "Band" << "Song (Live) [2009]"
                                       << "/ajax/services/search/images?v=1.0&q=Band+-+Song&start=1&filter=0&rsz=8";
        QTest::newRow("square tail") << 8 << "Band" << "Song [Live]"
                                     << "/ajax/services/search/images?v=1.0&q=Band+-+Song&start=1&filter=0&rsz=8"
                                        "&imgsz=small";
        // A bracket at the start is part of the title, so cutting at the first bracket would be
        // wrong: it would leave nothing of "(Intro) Song".
        QTest::newRow("leading bracket kept")
            << 9 << "Band" << "(Intro) Song"
            << "/ajax/services/search/images?v=1.0&q=Band+-+%28Intro%29%20Song&start=1&filter=0&rsz=8";
        // A backtick is turned into an apostrophe before encoding, which is why %27 is expected
        // rather than %60.
        QTest::newRow("apostrophes") << 9 << "Rock N` Rollers" << "Harbour City"
                                     << "/ajax/services/search/images?v=1.0&q=Rock%20N%27%20Rollers+-+Harbour%20City"
                                        "&start=1&filter=0&rsz=8";
        QTest::newRow("slash") << 9 << "A/B" << "Back in Town"
                               << "/ajax/services/search/images?v=1.0&q=A%2FB+-+Back%20in%20Town&start=1&filter=0"
                                  "&rsz=8";
        // Letters outside ASCII are percent-encoded as UTF-8, two bytes each here: ó becomes
        // %C3%B3 and í becomes %C3%AD.
        QTest::newRow("lastfm") << 10 << "Sigur Rós" << "Hoppípolla"
                                << "/2.0/?method=track.getinfo&api_key=0123456789abcdef0123456789abcdef"
                                   "&artist=Sigur%20R%C3%B3s&track=Hopp%C3%ADpolla";
        QTest::newRow("store") << 3 << "A & B" << "C" << "/store?a=A%20%26%20B&t=C&c=DE";
        QTest::newRow("no source") << 7 << "A" << "B" << QString();
        QTest::newRow("unknown source") << 12 << "A" << "B" << QString();
    }

    void searchAddresses()
    {
        QFETCH(int, source);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        CoverArt art;
        const QString address = art.GetCoverArtURL(source, artist, title);
        // The service address is added for rows that expect one; for the others the whole result
        // must be empty, not just the bare host.
        QCOMPARE(address, expected.isEmpty() ? QString() : base() + expected);
    }

    // The placeholders mean something else here than in the store template: {2} takes the joined
    // search text and {1} the title alone. "A" and "B C" thus give term=A+-+B%20C and name=B%20C.
    // Until a custom address is set, source 11 has none.
    void customAddressFillsSearchThenTitle()
    {
        CoverArt art;
        QCOMPARE(art.GetCoverArtURL(11, "A", "B"), QString());
        art.setCustomURL(base() + "/custom?term={2}&name={1}");
        QCOMPARE(art.GetCoverArtURL(11, "A", "B C"), base() + "/custom?term=A+-+B%20C&name=B%20C");
    }

    // Names come out in lower case with commas, full stops and apostrophes dropped and dashes
    // turned into spaces. A written "and" vanishes with the spaces around it, giving "saltpepper",
    // whereas "&" becomes a lasting "and"; the removal therefore must not run on the replaced
    // ampersand.
    void normalizeName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ampersand") << "The Night Owls & Friends, Inc." << "the night owls and friends inc";
        QTest::newRow("and removed") << "Salt and Pepper" << "saltpepper";
        QTest::newRow("dash and apostrophe") << "Guns-N'-Roses" << "guns n roses";
    }

    void normalizeName()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        CoverArt art;
        QCOMPARE(art.NormalizeName(text), expected);
    }

    // The second row goes beyond the pool: of twelve results ten are kept and the rest are
    // dropped.
    void imageSearchFillsThePool_data()
    {
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("filled");
        QTest::newRow("eight") << 8 << 8;
        QTest::newRow("twelve") << 12 << 10;
    }

    // One image search reply fills several records, but just the first result's picture is
    // downloaded. The two ends are those of the search and of that picture.
    void imageSearchFillsThePool()
    {
        QFETCH(int, results);
        QFETCH(int, filled);
        QStringList items;
        // Each result gets its own number in the address, g0.png, g1.png and so on, so the later
        // request check can tell which one was chosen.
        for (int i = 0; i < results; ++i)
            items << QStringLiteral("{\"GsearchResultClass\":\"GimageSearch\",\"width\":\"300\",\"unescapedUrl\":"
                                    "\"%1/img/g%2.png\",\"title\":\"t\"}")
                         .arg(base())
                         .arg(i);
        QByteArray reply = fixture("googleimages.json", base());
        reply.replace("@RESULTS@", items.join(QLatin1Char(',')).toUtf8());
        server.route("GET", "/ajax/services/search/images", FakeHttpServer::Reply::text(200, reply));
        server.route("GET", "/img/g0.png", FakeHttpServer::Reply::text(200, pngBytes(), "image/png"));
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        art.StartCoverArt(song("Night Owls", "Harbour City", 9));
        QVERIFY(waitForEnds(spy, 2));
        int count = 0;
        for (const auto &album : art.albumPool()) {
            if (album->bestImageUrl().isEmpty())
                continue;
            ++count;
            // A result carries a single address, which serves as small, medium and large alike.
            // There is no album name in it either, so the search text stands in for one.
            QCOMPARE(album->smallImageUrl(), album->largeImageUrl());
            QCOMPARE(album->mediumImageUrl(), album->largeImageUrl());
            QCOMPARE(album->album(), QStringLiteral("Night Owls - Harbour City"));
        }
        QCOMPARE(count, filled);
        // Index 9 is the last slot in use: empty with eight results, filled with twelve.
        QCOMPARE(art.albumPool().at(9)->bestImageUrl().isEmpty(), results < 10);
        QVERIFY(art.albumInfo()->hasImage());
        QCOMPARE(server.requests().at(1).path, QByteArray("/img/g0.png"));
    }

    void storeRepliesKeepTheFirstMatch_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("record0");
        QTest::addColumn<QString>("record1");
        QTest::newRow("match replaces placeholder") << "Night Owls" << "Lanterns" << QString();
        QTest::newRow("no match keeps the first") << "Nobody" << "First" << QString();
    }

    // The reply's first album is kept as a placeholder until one by the wanted artist turns up and
    // takes over record 0. "Night Owls" therefore ends with "Lanterns" and "Nobody" with "First";
    // record 1 stays empty in both rows.
    void storeRepliesKeepTheFirstMatch()
    {
        QFETCH(QString, artist);
        QFETCH(QString, record0);
        QFETCH(QString, record1);
        // No other route is set, so the checks cover the search address and the text of the
        // records, not a picture.
        server.route("GET", "/store", FakeHttpServer::Reply::text(200, fixture("store_albums.xml", base())));
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        art.StartCoverArt(song(artist, "Tide", 1));
        QVERIFY(waitForEnds(spy, 2));
        QCOMPARE(server.requests().at(0).target, QByteArray("/store?a=") + QUrl::toPercentEncoding(artist)
                                                     + "&t=Tide&c=US");
        QCOMPARE(art.albumPool().at(0)->album(), record0);
        QCOMPARE(art.albumPool().at(1)->album(), record1);
    }

    // The custom reply offers no large picture. The medium one must then be the one downloaded:
    // /img/100.jpg is the single picture route, and the record ends up with an image.
    void customReplyFillsOneRecord()
    {
        server.route("GET", "/custom", FakeHttpServer::Reply::text(200, fixture("custom_itunes.xml", base())));
        server.route("GET", "/img/100.jpg", FakeHttpServer::Reply::text(200, pngBytes(), "image/png"));
        CoverArt art;
        art.setCustomURL(base() + "/custom?term={2}");
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        art.StartCoverArt(song("The Night Owls", "Tide", 11));
        QVERIFY(waitForEnds(spy, 2));
        const auto album = art.albumPool().at(0);
        QCOMPARE(album->largeImageUrl(), QString());
        QCOMPARE(album->mediumImageUrl(), base() + "/img/100.jpg");
        QCOMPARE(album->smallImageUrl(), base() + "/img/60.jpg");
        QCOMPARE(album->album(), QStringLiteral("Lanterns & Tides"));
        QCOMPARE(album->genre(), QStringLiteral("Indie"));
        QCOMPARE(album->previewUrl(), QStringLiteral("http://store.example/preview.m4a"));
        QVERIFY(art.albumInfo()->hasImage());
    }

    // The artist name is put in lower case and percent-encoded to form the page path. The text
    // taken from the page must keep its wording, quotation marks and links but lose scripts, event
    // handlers and the page footer.
    void artistInformationIsScrapedAndSanitised()
    {
        server.route("GET", "/music/the%20night%20owls/+wiki",
                     FakeHttpServer::Reply::text(200, fixture("artist_wiki.html", base()), "text/html"));
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        QSignalSpy status(&art, &CoverArt::sig_statusChanged);
        art.GetArtistInfo(song("The Night Owls", "Harbour City"));
        art.GetArtistInfo(song("The Night Owls", "Harbour City")); // open: ignored
        QVERIFY(waitForEnds(spy, 1));
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(events(spy), (QList<int>{CoverArt::ARTIST_INFO_START, CoverArt::ARTIST_INFO_END,
                                          CoverArt::COVER_ART_END}));
        QCOMPARE(status.last().at(0).toInt(), int(CoverArt::STATUS_ARTIST_INFO_FOUND));
        const QString text = art.artistInfoText();
        QVERIFY(text.contains(QStringLiteral("formed in 2003")));
        QVERIFY(text.contains(QStringLiteral("“lantern-lit”")));
        QVERIFY(text.contains(QStringLiteral("href=\"") + base() + "/artist/Harbour+City\""));
        // Compared without regard to case, since HTML tag and attribute names may be written in
        // either.
        QVERIFY(!text.contains(QStringLiteral("script"), Qt::CaseInsensitive));
        QVERIFY(!text.contains(QStringLiteral("onclick"), Qt::CaseInsensitive));
        QVERIFY(!text.contains(QStringLiteral("footer")));
    }

    // The artist name contains markup and is needed in three forms: lower-cased and
    // percent-encoded in the request path, HTML-escaped in the message, and percent-encoded in the
    // search link. Message and link keep the capital of "Evil".
    void artistPageWithoutWikiGivesTheEscapedNotFoundText()
    {
        server.route("GET", "/music/%3Cb%3Eevil%3C%2Fb%3E/+wiki",
                     FakeHttpServer::Reply::text(200, "<html>nothing</html>", "text/html"));
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        QSignalSpy status(&art, &CoverArt::sig_statusChanged);
        art.GetArtistInfo(song("<b>Evil</b>", "x"));
        QVERIFY(waitForEnds(spy, 1));
        QCOMPARE(server.requestCount(), 1);
        const QString text = art.artistInfoText();
        QVERIFY(text.startsWith(QStringLiteral("<html><b>Nothing found about &lt;b&gt;Evil&lt;/b&gt;</b>")));
        QVERIFY(text.contains(QStringLiteral("http://search.example/search?q=%3Cb%3EEvil%3C%2Fb%3E")));
        // Looks through all the status values, not just the last, so that a brief "found" before
        // the final result would also fail.
        for (const QList<QVariant> &args : status)
            QVERIFY(args.at(0).toInt() != CoverArt::STATUS_ARTIST_INFO_FOUND);
    }

    // The first page holds nothing but a refresh to a relative address, which is resolved against
    // the server. Each page gives a COVER_ART_END, but ARTIST_INFO_END comes once, for the lookup
    // as a whole.
    void artistPageRefreshIsFollowed()
    {
        server.route("GET", "/music/band/+wiki",
                     FakeHttpServer::Reply::text(
                         200, "<html><meta http-equiv=\"refresh\" content=\"0;url=/music/band2/+wiki\"></html>"));
        server.route("GET", "/music/band2/+wiki",
                     FakeHttpServer::Reply::text(200, "<div id=\"wiki\">Second page</div>"));
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        art.GetArtistInfo(song("Band", "x"));
        QVERIFY(waitForEnds(spy, 2));
        QCOMPARE(art.artistInfoText(), QStringLiteral("Second page"));
        QCOMPARE(events(spy).count(CoverArt::ARTIST_INFO_END), 1);
    }

    // Spaces become hyphens, "&" becomes "and", and words get a capital, as in "of" to "Of". Words
    // beginning with "and" or "for" start in lower case, so "Fortune" gives "fortune". A slash is
    // encoded as %2F so that "AC/DC" remains one path segment.
    void lyricsAddresses_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("ampersand") << "Rock & Roll Station" << "The Sound of Rain"
                                   << QByteArray("/Rock-and-Roll-Station/The-Sound-Of-Rain-Lyrics.html");
        QTest::newRow("and and for") << "Andes Walkers" << "Fortune"
                                     << QByteArray("/andes-Walkers/fortune-Lyrics.html");
        QTest::newRow("slash in a word") << "AC/DC" << "T.N.T." << QByteArray("/AC%2FDC/T.N.T.-Lyrics.html");
    }

    // The route is registered for the expected path alone, so a wrongly built address finds no
    // lyrics page and fails the later checks as well.
    void lyricsAddresses()
    {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QByteArray, path);
        server.route("GET", path, FakeHttpServer::Reply::text(200, fixture("lyrics_page.html", base())));
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        QSignalSpy status(&art, &CoverArt::sig_statusChanged);
        art.DownloadLyrics(song(artist, title));
        QVERIFY(waitForEnds(spy, 1));
        QCOMPARE(server.lastRequest().path, path);
        QCOMPARE(events(spy), (QList<int>{CoverArt::LYRICS_START, CoverArt::LYRICS_END, CoverArt::COVER_ART_END}));
        QCOMPARE(status.last().at(0).toInt(), int(CoverArt::STATUS_LYRICS_FOUND));
        QVERIFY(art.lyricsText().startsWith(QStringLiteral("Under the harbour lights<br>")));
        QVERIFY(art.lyricsText().contains(QStringLiteral("ünder the moon")));
        QVERIFY(!art.lyricsText().contains(QStringLiteral("onerror")));
    }

    // The 404 reply carries a table cell of its own, so the test shows that the status code
    // decides and that text from an error page doesn't end up as lyrics.
    void failedLyricsRequestIsNotFound()
    {
        server.route("GET", "/A/B-Lyrics.html", FakeHttpServer::Reply::text(404, "<td class=\"td1\">404 page</td>"));
        CoverArt art;
        QSignalSpy spy(&art, &CoverArt::sig_coverArtProcess);
        QSignalSpy status(&art, &CoverArt::sig_statusChanged);
        art.DownloadLyrics(song("a", "b"));
        QVERIFY(waitForEnds(spy, 1));
        QCOMPARE(status.last().at(0).toInt(), int(CoverArt::STATUS_LYRICS_NOT_FOUND));
        QCOMPARE(art.lyricsText(), QString());
    }

    // Uses plain numbers on purpose of the check: it ties each value to its text, so renumbering
    // the constants would be noticed. Values without a text, such as status 7 and source name 10,
    // give an empty string.
    void statusTexts()
    {
        QCOMPARE(CoverArt::statusText(1), QStringLiteral("Searching for cover art..."));
        QCOMPARE(CoverArt::statusText(5), QStringLiteral("Lyrics Found"));
        QCOMPARE(CoverArt::statusText(7), QString());
        QCOMPARE(CoverArt::sourceName(2), QStringLiteral("uk"));
        QCOMPARE(CoverArt::sourceDisplayName(6), QStringLiteral("Canada"));
        QCOMPARE(CoverArt::sourceName(10), QString());
    }
};

// Supplies main() with the application object that the event loop needs. The .moc include after it
// is required because a class with Q_OBJECT is defined in a .cpp file, where its generated code
// must be compiled in the same unit.
QTEST_MAIN(TestCoverArt)
#include "tst_coverart.moc"
