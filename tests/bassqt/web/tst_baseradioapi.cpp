/*
 * Runs a small directory client, TestClient, against a local HTTP server and checks how
 * BaseRadioAPI starts, reports, stops and forgets its requests. A search goes from searchUrl()
 * over one of two transports, the plain HTTP road or Qt's network manager, into the XML parser,
 * which calls parseStations() as elements arrive; signal spies then count the reports. Other tests
 * feed BaseRadioXmlRequest or the parser directly, without a server, or check the cache files,
 * request bytes and base64 text. The transport, form host and user agent are static settings
 * shared by all clients, so init() puts them back before each test.
 */
#include "fixturefile.h"
#include "baseradioapi.h"
#include "fakehttpserver.h"

#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtTest>
#include "requirements.h"

using BASS::BaseRadioAPI;
using BASS::BaseRadioXmlRequest;
using TestSupport::FakeHttpServer;

namespace {

// A file that cannot be opened gives an empty array, so the problem shows up in the comparisons of
// the calling test and not here.
QByteArray fixture(const QString &name)
{
    QFile file(testsSourceDir() + QStringLiteral("/bassqt/web/fixtures/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A directory client of the tests: stations from <station><name>.
class TestClient : public BaseRadioAPI
{
public:
    // While this is empty, searchUrl() gives an empty URL and a search does not start; the tests
    // with a server set it to the server's address first.
    QString base;
    QString stationsPath = QStringLiteral("/stations.xml");
    QString cacheFolder;
    QStringList names;
    QStringList genres;
    // An element "name" is noted as "<name" and "/name". Comparing two such lists shows whether
    // two parses took the same steps, not just whether they found the same names.
    QStringList tokens; // start and end elements as the handler saw them

    QString searchUrl(const QString &text, int) override
    {
        return base.isEmpty() ? QString() : base + stationsPath + QStringLiteral("?q=") + text;
    }
    // An empty URL, so that requestGenres() has nothing to start and gives 0.
    QString genresUrl() override { return QString(); }
    QString versionUrl() override { return base + QStringLiteral("/version"); }
    QString addFavoriteUrl(const QString &id) override { return base + QStringLiteral("/fav?id=") + id; }
    // Tests that use the cache point cacheFolder at a temporary directory first; with an empty
    // folder the path would begin at the root.
    QString cacheName(const QString &name) override { return cacheFolder + QLatin1Char('/') + name; }

    void parseStations(BaseRadioXmlRequest *request) override
    {
        BASS::BaseRadioXmlParser &p = request->parser();
        if (p.isStartElement()) {
            tokens << QLatin1Char('<') + p.currentName();
            if (p.currentName() == QLatin1String("name")) {
                names << p.readElementText();
                // readElementText() reads on through the closing tag, so that end does not reach
                // the isEndElement() branch below. It is noted by hand to keep starts and ends
                // paired.
                tokens << QStringLiteral("/name");
            } else if (p.currentName() == QLatin1String("genre")) {
                genres << p.readElementText();
                tokens << QStringLiteral("/genre");
            }
        } else if (p.isEndElement()) {
            tokens << QLatin1Char('/') + p.closedName();
            if (p.closedName() == QLatin1String("station")) {
                // value() gives an empty string for index -1, so a station that closes before a
                // name has been read does not index outside the list.
                station().setName(names.value(names.size() - 1));
                // A station is reported at its closing tag, when its name is known. A reply that
                // breaks off inside a station therefore leaves a name in the list without a
                // report.
                emitStationFound();
            }
        }
    }
    void parseVersion(BaseRadioXmlRequest *) override {}
};

// Starts a later search of `client` on a page of its own and waits until it is
// reported finished: a second report of a request before it is in by then.
// Gives the later search's id, 0 when it was not reported.
int finishLaterSearch(TestClient &client, FakeHttpServer &server, const QSignalSpy &finished)
{
    server.route("GET", "/later.xml", FakeHttpServer::Reply::text(200, "<stations/>", "text/xml"));
    // The path stays changed after the helper returns, so further searches of this client go to
    // the later page as well.
    client.stationsPath = QStringLiteral("/later.xml");
    // Counted before the search starts, so that a report made while it is starting is not missed.
    // The wait below ends at the first new report, whichever request it belongs to; callers
    // compare the ids to find out.
    const int before = finished.count();
    const int id = client.search(QStringLiteral("later"), 0);
    if (id <= 0 || !QTest::qWaitFor([&] { return finished.count() > before; }, 5000))
        return 0;
    return id;
}

} // namespace

// One server serves all tests of the class. Qt Test calls initTestCase() once at the beginning and
// init() before each test function and each of its data rows.
class TestBaseRadioApi : public QObject
{
    Q_OBJECT

private:
    FakeHttpServer server;

private Q_SLOTS:
    void initTestCase() { QVERIFY(server.listen()); }

    // Routes and recorded requests would otherwise carry over, and a test that counts requests
    // would count those of the test before it.
    void init()
    {
        server.clearRoutes();
        server.clearRequests();
        BaseRadioAPI::setUseNetworkManager(false);
        BaseRadioAPI::setFormRequestHost(QString());
        // setUserAgent turns the network manager on; undo it afterwards.
        BaseRadioAPI::setUserAgent(QString());
        BaseRadioAPI::setUseNetworkManager(false);
    }

    // Both transports, each with the reply in one piece and in small pieces. Pieces of 7 or 5
    // bytes cut through tags and through multi-byte characters.
    void requestLifeCycle_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("whileReceiving");
        QTest::addColumn<int>("chunk");
        QTest::newRow("http road") << false << false << 0;
        QTest::newRow("http road, pieces of 7 bytes") << false << false << 7;
        QTest::newRow("network road") << true << false << 0;
        QTest::newRow("network road, parsed while receiving, pieces") << true << true << 5;
    }

    // Follows two equal searches from start to finish and then a third one, which shows when the
    // client lets go of finished requests.
    void requestLifeCycle()
    {
        QFETCH(bool, network);
        QFETCH(bool, whileReceiving);
        QFETCH(int, chunk);
        FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(200, fixture("stations.xml"), "text/xml");
        reply.chunkSize = chunk;
        // A pause goes with the small pieces, so that they have a chance to arrive separately
        // instead of in one read.
        reply.chunkDelayMs = chunk ? 1 : 0;
        server.route("GET", "/stations.xml", reply);
        BaseRadioAPI::setUseNetworkManager(network);
        TestClient client;
        client.base = server.baseUrl();
        client.setParseWhileReceiving(whileReceiving);
        QSignalSpy started(&client, &BaseRadioAPI::signal_requestStarted);
        QSignalSpy finished(&client, &BaseRadioAPI::signal_requestFinished);
        QSignalSpy found(&client, &BaseRadioAPI::signal_stationFound);
        const int first = client.search(QStringLiteral("jazz"), 0);
        const int second = client.search(QStringLiteral("jazz"), 0);
        QVERIFY(first > 0);
        QVERIFY(second > 0);
        QVERIFY(first != second); // one URL, two requests, two ids
        // Nothing can have finished yet, because the event loop has not run since the searches
        // began.
        QVERIFY(client.isBusy());
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(started.count(), 2);
        // The page lists three stations and is read by two searches. stationCount() adds up over
        // requests too and is not set back when one ends.
        QCOMPARE(found.count(), 6);
        QCOMPARE(client.stationCount(), 6);
        // The two replies may arrive interleaved.
        QStringList names = client.names;
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Nordlicht FM – Live"), QStringLiteral("Nordlicht FM – Live"),
                                     "Ondas del Mar", "Ondas del Mar", "Radio Zürich", "Radio Zürich"}));
        QCOMPARE(client.genres.at(0), QStringLiteral("Jazz & Blues"));
        // Either search may finish first, so the ids are compared as sets, without an order.
        QSet<int> ids{finished.at(0).at(0).toInt(), finished.at(1).at(0).toInt()};
        QCOMPARE(ids, (QSet<int>{first, second}));
        // The second argument of signal_requestFinished tells whether the request failed.
        QVERIFY(!finished.at(0).at(1).toBool());
        QVERIFY(!client.isBusy());
        // A finished request can still be looked up by its id until another one starts.
        QVERIFY(client.findRequest(first));
        // The next start drops the finished requests.
        const int third = client.search(QStringLiteral("x"), 0);
        QVERIFY(!client.findRequest(first));
        QVERIFY(client.findRequest(third));
        // Each request is reported finished once: the third one's report is
        // the next.
        QTRY_VERIFY(finished.count() >= 3);
        QCOMPARE(finished.count(), 3);
        QCOMPARE(finished.at(2).at(0).toInt(), third);
        client.reset();
        QCOMPARE(client.stationCount(), 0);
    }

    // Ids must differ from one another and leave out three values: 0, which search() gives when
    // nothing was started, the id kept for cached replies, and one reserved by the caller.
    void idsNeverTakeTheReservedOnes()
    {
        server.route("GET", "/stations.xml", FakeHttpServer::Reply::text(200, "<stations/>"));
        TestClient client;
        client.base = server.baseUrl();
        client.reserveRequestId(3);
        QSet<int> ids;
        for (int i = 0; i < 120; ++i)
            ids.insert(client.search(QString::number(i), 0));
        // The set drops duplicates, so a repeated id would leave fewer than 120 entries.
        QCOMPARE(ids.size(), 120);
        QVERIFY(!ids.contains(0));
        QVERIFY(!ids.contains(BaseRadioAPI::CachedReplyId));
        QVERIFY(!ids.contains(3));
        // The event loop has not run, so the requests are still open here and are ended before the
        // client goes away.
        client.stopAllRequests();
    }

    // An empty URL and an unusable one both give 0, but an empty one is passed over silently while
    // the other is reported as an error. Neither counts as a started request.
    void nothingStartsWithoutAUsableUrl()
    {
        TestClient client;
        QSignalSpy errors(&client, &BaseRadioAPI::signal_errorMess);
        QSignalSpy started(&client, &BaseRadioAPI::signal_requestStarted);
        QCOMPARE(client.search(QStringLiteral("x"), 0), 0); // no base: empty URL
        QCOMPARE(client.requestGenres(false), 0);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(client.requestStations(QStringLiteral("not a url")), 0);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Invalid URL specified"));
        // No request was created for the bad URL, so the message carries a null pointer; slots of
        // this signal have to expect that.
        QVERIFY(errors.at(0).at(1).value<const BaseRadioXmlRequest *>() == nullptr);
        QCOMPARE(started.count(), 0);
    }

    void stopReportsFinishedOnce_data()
    {
        QTest::addColumn<bool>("network");
        QTest::newRow("http road") << false;
        QTest::newRow("network road") << true;
    }

    void stopReportsFinishedOnce()
    {
        QFETCH(bool, network);
        // The server takes the request and does not answer, which keeps it running until the test
        // stops it.
        server.silent("/stations.xml");
        BaseRadioAPI::setUseNetworkManager(network);
        TestClient client;
        client.base = server.baseUrl();
        QSignalSpy finished(&client, &BaseRadioAPI::signal_requestFinished);
        const int id = client.search(QStringLiteral("x"), 0);
        // Waits until the request has reached the server, so that the stop meets a transfer under
        // way and not one still to be sent.
        QVERIFY(server.waitForRequests(1));
        client.stopRequest(id);
        // Compared without waiting: the finished signal comes from inside stopRequest(), before it
        // returns.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), id);
        // A stop asked for by the caller is not reported as a failure.
        QVERIFY(!finished.at(0).at(1).toBool());

        // A later search's report is the next one.
        const int later = finishLaterSearch(client, server, finished);
        QVERIFY(later > 0);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1).at(0).toInt(), later);
        QVERIFY(!client.isBusy());
    }

    void rejectedStatusReportsOnce_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<int>("status");
        QTest::newRow("http 404") << false << 404;
        QTest::newRow("http 301 body unread") << false << 301;
        QTest::newRow("network 404") << true << 404;
    }

    // The body is a good station list on purpose. That no names turn up proves that the status
    // alone decides and the body is not parsed.
    void rejectedStatusReportsOnce()
    {
        QFETCH(bool, network);
        QFETCH(int, status);
        FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(status, fixture("stations.xml"), "text/xml");
        if (status == 301)
            reply.header("Location", "/elsewhere");
        server.route("GET", "/stations.xml", reply);
        // The redirect's target answers 404. Had the HTTP road followed the redirect, the message
        // would read "Not Found" instead of "Moved Permanently".
        server.route("GET", "/elsewhere", FakeHttpServer::Reply::text(404, "gone"));
        BaseRadioAPI::setUseNetworkManager(network);
        TestClient client;
        client.base = server.baseUrl();
        QSignalSpy finished(&client, &BaseRadioAPI::signal_requestFinished);
        QSignalSpy errors(&client, &BaseRadioAPI::signal_errorMess);
        const int id = client.search(QStringLiteral("x"), 0);
        QTRY_COMPARE(finished.count(), 1);
        // A later search's report is the next one.
        const int later = finishLaterSearch(client, server, finished);
        QVERIFY(later > 0);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1).at(0).toInt(), later);
        QCOMPARE(finished.at(0).at(0).toInt(), id);
        QVERIFY(finished.at(0).at(1).toBool());
        QVERIFY(client.names.isEmpty());
        // The wording of the message is checked for the HTTP road only; for the network road the
        // test asks for the failure flag and the single report.
        if (!network) {
            QCOMPARE(errors.count(), 1);
            const QString text = errors.at(0).at(0).toString();
            QVERIFY(text.startsWith(QStringLiteral("Error returned<br>Reason: <b>")));
            QVERIFY(text.contains(status == 404 ? QStringLiteral("<b>Not Found</b>")
                                                : QStringLiteral("<b>Moved Permanently</b>")));
        }
    }

    // The closing tag </wrong> matches no open element. What was read before it stays: the name A
    // is delivered, then the request ends with an error.
    void malformedReplyEndsTheRequest()
    {
        server.route("GET", "/stations.xml",
                     FakeHttpServer::Reply::text(200, "<stations><station><name>A</name></wrong></stations>"));
        TestClient client;
        client.base = server.baseUrl();
        QSignalSpy finished(&client, &BaseRadioAPI::signal_requestFinished);
        QSignalSpy errors(&client, &BaseRadioAPI::signal_errorMess);
        const int id = client.search(QStringLiteral("x"), 0);
        // Fetched now because the later search drops finished requests from the client, after
        // which findRequest() would no longer give this one.
        const auto request = client.findRequest(id);
        QTRY_COMPARE(errors.count(), 1);
        // A later search's report is the next one.
        const int later = finishLaterSearch(client, server, finished);
        QVERIFY(later > 0);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1).at(0).toInt(), later);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), id);
        QVERIFY(finished.at(0).at(1).toBool());
        QVERIFY(errors.at(0).at(0).toString().startsWith(
            QStringLiteral("The data returned from the server was not in the correct format.<br><b>")));
        QCOMPARE(request->resultCode(), 2);
        // The request's own id is back to 0 by now, so the id to compare comes from the signal's
        // argument.
        QCOMPARE(request->id(), 0);
        QVERIFY(request->isFinished());
        QCOMPARE(client.names, QStringList{"A"});
    }

    // Feeds the same list once whole and once in three pieces, without a server, and expects the
    // same tokens and names from both.
    void splitRepliesParseTheSame()
    {
        const QByteArray whole = fixture("stations.xml");
        TestClient reference;
        BaseRadioXmlRequest one(&reference);
        one.prepare(BaseRadioAPI::KindStations, true);
        one.appendData(whole);

        // Cut inside a tag name and inside the two bytes of "ü".
        const int inTag = whole.indexOf("<station id") + 4;
        // "ü" is the bytes C3 BC in UTF-8. Adding 1 leaves C3 at the end of the second piece and
        // BC at the start of the third, so the decoder has to keep half a character between calls.
        const int inChar = whole.indexOf("\xc3\xbc") + 1;
        TestClient split;
        BaseRadioXmlRequest pieces(&split);
        pieces.prepare(BaseRadioAPI::KindStations, true);
        pieces.appendData(whole.left(inTag));
        pieces.appendData(whole.mid(inTag, inChar - inTag));
        pieces.appendData(whole.mid(inChar));
        QCOMPARE(split.tokens, reference.tokens);
        QCOMPARE(split.names, reference.names);
        QCOMPARE(split.names.at(0), QStringLiteral("Radio Zürich"));
        // The kept text is compared as well, since a piece decoded on its own would leave
        // replacement characters in it.
        QCOMPARE(pieces.data(), QString::fromUtf8(whole));
    }

    // A list of several megabytes is read as it comes: every station is
    // found, the whole size counted, only the reply's head kept as text,
    // cut before a character, never inside one.
    void longListIsReadNotKept()
    {
        QByteArray reply = "<stations>";
        int count = 0;
        // Three times the 1 MiB that is kept as text, so the limit is passed long before the list
        // ends and parsing has to go on without the kept text.
        while (reply.size() < 3 * 1024 * 1024) {
            reply += "<station><name>Radio Z\xc3\xbcrich " + QByteArray::number(count++) + "</name></station>";
        }
        reply += "</stations>";
        TestClient client;
        BaseRadioXmlRequest request(&client);
        request.prepare(BaseRadioAPI::KindStations, true);
        // With a five-digit number a station takes 51 bytes, and 7001 is 137 times 51 plus 14.
        // Each cut thus falls 14 bytes further along in a station and in time hits tags, text and
        // the middle of "ü". The last piece is shorter, as mid() stops at the end.
        for (int at = 0; at < reply.size(); at += 7001)
            request.appendData(reply.mid(at, 7001));
        request.flushData();
        QCOMPARE(client.names.size(), count);
        QCOMPARE(client.names.last(), QStringLiteral("Radio Zürich %1").arg(count - 1));
        QCOMPARE(request.receivedBytes(), qint64(reply.size()));
        const QByteArray kept = request.data().toUtf8();
        QVERIFY(kept.size() <= 1024 * 1024);
        // A UTF-8 character has at most 4 bytes, so leaving out one that does not fit costs 3
        // bytes at the most.
        QVERIFY(kept.size() > 1024 * 1024 - 4);
        QVERIFY(reply.startsWith(kept));
        QVERIFY(!request.data().contains(QChar::ReplacementCharacter));
    }

    // A status of "error" without a code counts as 1, a numeric code is taken as it is, and a code
    // that is no number counts as 0, as does a reply without either field.
    void statusEnvelope_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("status error") << "<r><status>error</status><message>Not allowed &amp; logged.</message></r>"
                                      << 1 << "Not allowed & logged.";
        QTest::newRow("code 2") << "<r><code>2</code><message>Bad</message></r>" << 2 << "Bad";
        QTest::newRow("letters") << "<r><code>two</code></r>" << 0 << "";
        QTest::newRow("none") << "<r/>" << 0 << "";
        QTest::newRow("status ok") << "<r><status>ok</status></r>" << 0 << "";
    }

    void statusEnvelope()
    {
        QFETCH(QString, reply);
        QFETCH(int, code);
        QFETCH(QString, message);
        TestClient client;
        BaseRadioXmlRequest request(&client);
        request.setData(reply);
        // Only code 2 makes an error reply. The row with "status error" has code 1 and a message,
        // yet isErrorReply() is false for it.
        QCOMPARE(client.isErrorReply(&request), code == 2);
        QCOMPARE(request.resultCode(), code);
        QCOMPARE(request.errorMessage(), message);
    }

    // The XML reader decodes a reply's text once; nothing decodes it again.
    void entitiesAreDecodedOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("amp") << "Rock &amp; Roll" << "Rock & Roll";
        QTest::newRow("lt") << "a &lt; b" << "a < b";
        // The text decodes to "&lt;b&gt;" and has to stay that way; a second decoding would turn
        // it into a real tag, <b>.
        QTest::newRow("a tag written as text") << "&amp;lt;b&amp;gt;" << "&lt;b&gt;";
        QTest::newRow("double amp") << "&amp;amp;" << "&amp;";
    }

    void entitiesAreDecodedOnce()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // arg() replaces both places of %1, so one text is checked as an attribute value and as
        // element text.
        QXmlStreamReader reader(QStringLiteral("<a name=\"%1\"><b>%1</b></a>").arg(text));
        // The parser works on the reader it is given and shares its position, so the test can move
        // the reader itself and ask the parser afterwards.
        BASS::BaseRadioXmlParser parser(&reader);
        reader.readNextStartElement();
        QCOMPARE(parser.attribute(QStringLiteral("name")), expected);
        reader.readNextStartElement();
        QCOMPARE(parser.readElementText(), expected);
    }

    // Both hooks are called after every token, so each must ignore the tokens that are not its
    // own. By the start of c, a and b have been opened and b closed again, which leaves a and c on
    // the stack.
    void trackerNames()
    {
        QXmlStreamReader reader(QStringLiteral("<a><b>text</b><c/></a>"));
        BASS::BaseRadioXmlParser parser(&reader);
        while (!parser.atEnd()) {
            parser.readNext();
            parser.onStartElement();
            parser.onEndElement();
            // Stops at the start of c, before its end tag would take it off the stack.
            if (parser.isStartElement() && parser.currentName() == QLatin1String("c"))
                break;
        }
        QCOMPARE(parser.currentName(), QStringLiteral("c"));
        QCOMPARE(parser.parentName(), QStringLiteral("a"));
        QCOMPARE(parser.closedName(), QStringLiteral("b"));
        QCOMPARE(parser.elementStack(), (QStringList{"a", "c"}));
    }

    // writeCache() is given genres.xml but stores genres.dat, while readCache() is asked for the
    // .dat name directly.
    void cacheRoundTrip()
    {
        QTemporaryDir dir;
        TestClient client;
        client.cacheFolder = dir.path();
        const QString text = QStringLiteral("<genres><g>Música – 日本</g></genres>");
        client.writeCache(text, QStringLiteral("genres.xml"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("genres.dat"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("genres.xml"))));
        QString back = QStringLiteral("unchanged");
        QVERIFY(client.readCache(back, QStringLiteral("genres.dat")));
        QCOMPARE(back, text);
        // The stored form: a QDataStream byte array of qCompress'ed UTF-8.
        QFile file(dir.filePath(QStringLiteral("genres.dat")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        QByteArray stored;
        in >> stored;
        QCOMPARE(qUncompress(stored), text.toUtf8());

        // Set again to show that a failed read leaves the caller's text as it was.
        back = QStringLiteral("unchanged");
        QVERIFY(!client.readCache(back, QStringLiteral("missing.dat")));
        QCOMPARE(back, QStringLiteral("unchanged"));
    }

    void damagedCacheReadsAsNone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        // QDataStream writes a byte array as a four-byte length and then the data. This one
        // announces 16 bytes and has 2.
        QTest::newRow("short length") << QByteArray("\x00\x00\x00\x10\x01\x02", 6);
        // Here the length fits, 8 bytes for "garbage!", so reading the array succeeds and the
        // damage shows only when it is decompressed. The size 12 is passed because the text begins
        // with zero bytes.
        QTest::newRow("garbage") << QByteArray("\x00\x00\x00\x08garbage!", 12);
        QByteArray truncated;
        QDataStream out(&truncated, QIODevice::WriteOnly);
        out << qCompress(QByteArray("a fairly long text that compresses").repeated(20));
        // The announced length stays the same while the last nine bytes are gone.
        QTest::newRow("truncated") << truncated.left(truncated.size() - 9);
        // A valid zlib stream whose header announces 1.25 GiB.
        QByteArray compressed = qCompress(QByteArray("short"));
        // qCompress() puts the uncompressed size in front as four bytes, highest first, so 00 00
        // 00 05 for "short" becomes 50 00 00 05.
        compressed[0] = char(0x50);
        QByteArray huge;
        QDataStream hugeOut(&huge, QIODevice::WriteOnly);
        hugeOut << compressed;
        QTest::newRow("huge declared length") << huge;
    }

    void damagedCacheReadsAsNone()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("c.dat")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        TestClient client;
        client.cacheFolder = dir.path();
        QString text = QStringLiteral("kept");
        QVERIFY(!client.readCache(text, QStringLiteral("c.dat")));
        QCOMPARE(text, QStringLiteral("kept"));
    }

    // The exact bytes of both kinds of request. A plain one names the full URL in its first line,
    // or just "/" when the URL has no path. A form one names only the path and carries the query
    // as its body.
    void plainAndFormRequestLines_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("formHost");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain, blank in query")
            << "http://dir.example/list.php?genre=Rock Pop&x=(a)!" << "" << ""
            << QByteArray("GET http://dir.example/list.php?genre=Rock%20Pop&x=(a)! HTTP/1.1\r\n"
                          "Host: dir.example\r\nConnection: close\r\n\r\n");
        QTest::newRow("plain, no path") << "http://dir.example" << "" << ""
                                        << QByteArray("GET / HTTP/1.1\r\nHost: dir.example\r\nConnection: close\r\n\r\n");
        // Text that is already encoded must not be encoded again: %20 stays %20 and does not
        // become %2520. A port given in the URL is repeated in the Host line.
        QTest::newRow("plain, encoded text unchanged")
            << "http://dir.example:8080/a%20b?q=c%20d" << "" << ""
            << QByteArray("GET http://dir.example:8080/a%20b?q=c%20d HTTP/1.1\r\nHost: dir.example:8080\r\n"
                          "Connection: close\r\n\r\n");
        QTest::newRow("form, empty item dropped, blank encoded")
            << "http://www.makers.example/station.aspx?a=1&b=&c=x y" << "" << "makers.example"
            << QByteArray("GET /station.aspx HTTP/1.1\r\nHost: www.makers.example\r\nAccept: */*\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "User-Agent: Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.8.0.7) "
                          "Gecko/20060909 Firefox/1.5.0.7\r\n"
                          "Content-Length: 11\r\nConnection: close\r\n\r\na=1&c=x%20y");
        // An already encoded query is passed on unchanged, so the empty d= stays here and the
        // length is 11 plus 3, 14.
        QTest::newRow("form, encoded query is the body")
            << "http://www.makers.example/station.aspx?a=1&c=x%20y&d=" << "Ondavia/1.0" << "makers.example"
            << QByteArray("GET /station.aspx HTTP/1.1\r\nHost: www.makers.example\r\nAccept: */*\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: Ondavia/1.0\r\n"
                          "Content-Length: 14\r\nConnection: close\r\n\r\na=1&c=x%20y&d=");
    }

    void plainAndFormRequestLines()
    {
        QFETCH(QString, url);
        QFETCH(QString, agent);
        QFETCH(QString, formHost);
        QFETCH(QByteArray, bytes);
        const auto request = BaseRadioAPI::buildHttpRequest(url, agent, formHost);
        QCOMPARE(BASS::HttpWire::requestBytes(request), bytes);
    }

    // The form host is given without a port although the server's address has one. The ?q=Rock
    // that searchUrl() appends must arrive as the body and be gone from the request line.
    void formRequestGoesOverTheWire()
    {
        server.route("GET", "/station.aspx", FakeHttpServer::Reply::text(200, "<stations/>"));
        BaseRadioAPI::setFormRequestHost(QStringLiteral("127.0.0.1"));
        TestClient client;
        client.base = server.baseUrl();
        client.stationsPath = QStringLiteral("/station.aspx");
        QSignalSpy finished(&client, &BaseRadioAPI::signal_requestFinished);
        client.search(QStringLiteral("Rock"), 0);
        QTRY_COMPARE(finished.count(), 1);
        const FakeHttpServer::Request r = server.lastRequest();
        QCOMPARE(r.requestLine, QByteArray("GET /station.aspx HTTP/1.1"));
        QCOMPARE(r.body, QByteArray("q=Rock"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }

    void untrustedCertificateFails()
    {
        if (!QSslSocket::supportsSsl())
            ONDAVIA_MISSING("no TLS");
        FakeHttpServer tls;
        if (!tls.listenTls())
            ONDAVIA_MISSING("no certificate for the TLS server");
        tls.route("GET", "/stations.xml", FakeHttpServer::Reply::text(200, fixture("stations.xml")));
        // Both transports have to refuse the server's certificate: the request ends as failed and
        // no station of the reply gets through to the client.
        for (bool network : {false, true}) {
            BaseRadioAPI::setUseNetworkManager(network);
            TestClient client;
            client.base = tls.baseUrl();
            QSignalSpy finished(&client, &BaseRadioAPI::signal_requestFinished);
            client.search(QStringLiteral("x"), 0);
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
            QVERIFY(finished.at(0).at(1).toBool());
            QVERIFY(client.names.isEmpty());
        }
    }

    // These calls return when the transfer is over, so the outcome is read straight from the
    // client without a spy or a wait.
    void blockingRequests()
    {
        server.route("GET", "/fav", FakeHttpServer::Reply::text(200, "<r><status>error</status>"
                                                                     "<message>Already a favourite</message></r>"));
        TestClient client;
        client.base = server.baseUrl();
        // True although the reply says "error": the transfer itself worked. The refusal is found
        // in the message and in result code 1.
        QVERIFY(client.addFavorite(QStringLiteral("s1")));
        QCOMPARE(client.errorMessage(), QStringLiteral("Already a favourite"));
        QCOMPARE(client.resultCode(), 1);
        QCOMPARE(client.requestKind(), int(BaseRadioAPI::KindAddFavorite));

        // A failed transfer is a failure, not an empty success.
        QVERIFY(!client.getVersion());
        QVERIFY(client.versionInfo().blocking);
        QVERIFY(!client.errorMessage().isEmpty());
        // The same request without blocking must clear the flag that getVersion() left set.
        client.requestVersion();
        QVERIFY(!client.versionInfo().blocking);
    }

    void base64_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three") << QByteArray("Man") << "TWFu";
        QTest::newRow("two") << QByteArray("Ma") << "TWE=";
        QTest::newRow("one") << QByteArray("M") << "TQ==";
        QTest::newRow("none") << QByteArray() << "";
        // The length is given because the last byte is zero. FF FE 00 splits into the six-bit
        // values 63, 63, 56 and 0, which are "//4A", without padding.
        QTest::newRow("high bytes") << QByteArray("\xff\xfe\x00", 3) << "//4A";
    }

    void base64()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(BASS::base64Encode(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size()),
                 expected);
        // 57 bytes are 19 groups of three and give 19 times 4, or 76 characters. The result must
        // be one unbroken line, as toBase64() makes it.
        const QByteArray line(57, 'x');
        const QString encoded =
            BASS::base64Encode(reinterpret_cast<const unsigned char *>(line.constData()), line.size());
        QCOMPARE(encoded.size(), 76);
        QCOMPARE(encoded, QString::fromLatin1(line.toBase64()));
    }

    // The account is static, so what is set here is seen by all clients and outlives the test;
    // init() does not set it back.
    void programWideUser()
    {
        UserInfo user;
        user.userId = QStringLiteral("42");
        user.userName = QStringLiteral("ana");
        BaseRadioAPI::setUserAccount(user);
        UserInfo copy;
        BaseRadioAPI::copyUserAccount(copy);
        QCOMPARE(copy.userName, QStringLiteral("ana"));
        QCOMPARE(BaseRadioAPI::userAccount().userId, QStringLiteral("42"));
        QCOMPARE(BASS::windowsVersionName(), QStringLiteral("Windows "));
    }
};

QTEST_MAIN(TestBaseRadioApi)
#include "tst_baseradioapi.moc"
