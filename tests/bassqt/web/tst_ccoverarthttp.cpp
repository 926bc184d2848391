/*
 * Sends real downloads of CCoverArtHttp to a local server and checks what is sent, which redirects
 * are followed and how each download is reported. A test sets the server's routes, calls
 * Download() and waits until a Collector has noted the finished signal, because results arrive
 * through the event loop. To show that a download is reported once, several tests start another
 * one afterwards and expect its report to be the next in the list. The server is shared, so init()
 * clears its routes and request log before each test.
 */
#include "ccoverarthttp.h"
#include "fakehttpserver.h"
#include "httpwire.h"

#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QtTest>
#include "requirements.h"

using BASS::CCoverArtHttp;
using BASS::HttpWire;
using TestSupport::FakeHttpServer;

namespace {

// Holds copies of the reported values, so a test can still read them after Remove() has dropped
// the record in CCoverArtHttp.
struct Finished
{
    int id = 0;
    bool error = false;
    QString text;
    int redirects = 0;
};

class Collector : public QObject
{
public:
    // Passing this as the context ends the connection together with the collector. The tests
    // create it after the CCoverArtHttp object, so it is destroyed first.
    explicit Collector(CCoverArtHttp *http)
    {
        connect(http, &CCoverArtHttp::sig_Finished, this, [this](const CCoverArtHttp::httpInfo *info) {
            list.append({info->id, info->error, info->text, info->redirects});
        });
    }
    // In the order of the reports, which the tests rely on when they look for the next one at
    // index 1.
    QList<Finished> list;
};

} // namespace

class TestCoverArtHttp : public QObject
{
    Q_OBJECT

private:
    FakeHttpServer server;

private Q_SLOTS:
    void initTestCase() { QVERIFY(server.listen()); }

    void init()
    {
        server.clearRoutes();
        server.clearRequests();
    }

    // The address is already encoded and must arrive unchanged: %27 is not turned into an
    // apostrophe, nor + into a blank. The headers are compared as one text, so their order counts
    // as well.
    void requestIsSentByteForByte()
    {
        server.route("GET", "/a%20b/c", FakeHttpServer::Reply::text(200, "ok"));
        CCoverArtHttp http;
        Collector done(&http);
        const int id = http.Download(server.baseUrl() + "/a%20b/c?q=Rock%20N%27+-+City&x=1", false);
        QVERIFY(id > 0);
        QTRY_COMPARE(done.list.size(), 1);
        const FakeHttpServer::Request r = server.lastRequest();
        QCOMPARE(r.requestLine, QByteArray("GET /a%20b/c?q=Rock%20N%27+-+City&x=1 HTTP/1.1"));
        // The Host line includes the port, which the server picks when it starts and which is
        // therefore not known beforehand.
        const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
        QCOMPARE(r.rawHeaders,
                 "Host: " + host + "\r\n"
                 "User-Agent: Mozilla/5.0 (Windows; U; Windows NT 6.0; en-US; rv:1.9.2.3) Gecko/20100401 "
                 "Firefox/3.6.3\r\n"
                 "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n"
                 "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                 "Connection: close\r\n");
        QCOMPARE(done.list.at(0).id, id);
        QCOMPARE(done.list.at(0).text, QStringLiteral("ok"));
        QVERIFY(!done.list.at(0).error);
    }

    // Addresses as a user may type them, with blanks or letters outside ASCII, are encoded in the
    // tolerant rows, while parts already encoded are left alone. "ü" becomes %C3%BC, its two UTF-8
    // bytes.
    void targets_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("tolerant");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("typed blank") << "/x y/Lyrics.html" << true << QByteArray("/x%20y/Lyrics.html");
        QTest::newRow("typed non-ascii") << "/ünder" << true << QByteArray("/%C3%BCnder");
        QTest::newRow("encoded query kept") << "/s?q=a%20b" << true << QByteArray("/s?q=a%20b");
        // With a second question mark the whole query is left out and just the path remains.
        QTest::newRow("two question marks") << "/s?a=1?b=2" << false << QByteArray("/s");
        QTest::newRow("no path") << "" << false << QByteArray("/");
        QTest::newRow("blank in query") << "/s?q=a b" << true << QByteArray("/s?q=a%20b");
    }

    void targets()
    {
        QFETCH(QString, address);
        QFETCH(bool, tolerant);
        QFETCH(QByteArray, target);
        const HttpWire::Request request = CCoverArtHttp::buildRequest("http://example.org" + address, tolerant);
        QCOMPARE(request.target, target);
        QCOMPARE(request.host, QStringLiteral("example.org"));
        // Port 0 means that the address named none.
        QCOMPARE(request.port, quint16(0));
        QVERIFY(!request.secure);
    }

    // 301, 303 and 307 are followed whatever their body holds. A 302 is followed only when its
    // body is empty; with a body, that body is the result.
    void redirects_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("followed");
        QTest::newRow("301") << 301 << QByteArray("moved") << true;
        QTest::newRow("303") << 303 << QByteArray("see other") << true;
        QTest::newRow("307") << 307 << QByteArray("temporary") << true;
        QTest::newRow("302 with body") << 302 << QByteArray("found") << false;
        QTest::newRow("302 empty") << 302 << QByteArray() << true;
    }

    void redirects()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, followed);
        FakeHttpServer::Reply moved = FakeHttpServer::Reply::text(status, body);
        // The Location is a path without a host, so it has to be completed from the address of the
        // first request.
        moved.header("Location", "/new");
        server.route("GET", "/old", moved);
        server.route("GET", "/new", FakeHttpServer::Reply::text(200, "final"));
        CCoverArtHttp http;
        Collector done(&http);
        const int id = http.Download(server.baseUrl() + "/old", false);
        QTRY_COMPARE(done.list.size(), 1);
        // One report: a download started after it is reported next, and by
        // then a redirect not followed has not gone out either.
        server.route("GET", "/after", FakeHttpServer::Reply::text(200, "after"));
        const int after = http.Download(server.baseUrl() + "/after", false);
        QTRY_COMPARE(done.list.size(), 2);
        QCOMPARE(done.list.at(1).id, after);
        QCOMPARE(done.list.at(0).id, id);
        QCOMPARE(done.list.at(0).text, followed ? QStringLiteral("final") : QString::fromUtf8(body));
        QCOMPARE(done.list.at(0).redirects, followed ? 1 : 0);
        // The server's count shows what really went out, apart from what the record says about
        // redirects.
        QCOMPARE(server.requestCount("/new"), followed ? 1 : 0);
    }

    // An empty body alone does not set off another request: with no Location to go to, the empty
    // text is the result.
    void emptyReplyWithoutLocationIsReportedEmpty()
    {
        server.route("GET", "/empty", FakeHttpServer::Reply::text(200, QByteArray()));
        CCoverArtHttp http;
        Collector done(&http);
        http.Download(server.baseUrl() + "/empty", false);
        QTRY_COMPARE(done.list.size(), 1);
        QCOMPARE(done.list.at(0).text, QString());
        QCOMPARE(server.requestCount(), 1);
    }

    // Pages /r0 to /r5 each point to the next one. Five redirects lead to /r5, whose own redirect
    // is the sixth and is not followed, so its body "hop 5" is the result and /r6 is not
    // requested.
    void fiveRedirectsAtMost()
    {
        for (int i = 0; i < 6; ++i) {
            FakeHttpServer::Reply hop = FakeHttpServer::Reply::text(301, "hop " + QByteArray::number(i));
            hop.header("Location", "/r" + QByteArray::number(i + 1));
            server.route("GET", "/r" + QByteArray::number(i), hop);
        }
        server.route("GET", "/r6", FakeHttpServer::Reply::text(200, "end"));
        CCoverArtHttp http;
        Collector done(&http);
        http.Download(server.baseUrl() + "/r0", false);
        QTRY_COMPARE_WITH_TIMEOUT(done.list.size(), 1, 5000);
        QCOMPARE(done.list.at(0).redirects, 5);
        QCOMPARE(done.list.at(0).text, QStringLiteral("hop 5"));
        QCOMPARE(server.requestCount("/r6"), 0);
    }

    void idsAreUniqueAndRecordsStayUntilRemoved()
    {
        server.route("GET", "/same", FakeHttpServer::Reply::text(200, "x"));
        CCoverArtHttp http;
        Collector done(&http);
        QSet<int> ids;
        for (int i = 0; i < 5; ++i)
            ids.insert(http.Download(server.baseUrl() + "/same", false));
        QCOMPARE(ids.size(), 5);
        QVERIFY(!ids.contains(0));
        QTRY_COMPARE(done.list.size(), 5);
        // Finished downloads keep their records until the caller removes them, so a caller that
        // never calls Remove() lets them pile up.
        QCOMPARE(http.recordCount(), 5);
        const int first = done.list.at(0).id;
        QCOMPARE(http.text(first), QStringLiteral("x"));
        QVERIFY(!http.hasError(first));
        http.Remove(first);
        QCOMPARE(http.recordCount(), 4);
        // An id without a record counts as failed and has no text.
        QVERIFY(http.hasError(first));
        QCOMPARE(http.text(first), QString());
        // An empty address starts nothing and gives 0, which is why 0 must not be a real id.
        QCOMPARE(http.Download(QString(), true), 0);
    }

    void failuresAreReportedOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("refused") << "refused";
        QTest::newRow("timeout") << "timeout";
        QTest::newRow("status") << "status";
        QTest::newRow("cut body") << "cut";
    }

    void failuresAreReportedOnce()
    {
        QFETCH(QString, kind);
        CCoverArtHttp http;
        // Short enough to keep the timeout row quick and far below the 5 seconds that the test
        // waits for a report.
        http.setTimeout(300);
        Collector done(&http);
        QString address = server.baseUrl() + "/x";
        if (kind == "refused") {
            // Listening for a moment gets a free port from the system; once it is closed again,
            // nobody answers there and the connection is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            address = QStringLiteral("http://127.0.0.1:%1/x").arg(probe.serverPort());
            probe.close();
        } else if (kind == "timeout") {
            server.silent("/x");
        } else if (kind == "status") {
            server.route("GET", "/x", FakeHttpServer::Reply::text(500, "broken"));
        } else {
            FakeHttpServer::Reply cut = FakeHttpServer::Reply::text(200, QByteArray(1000, 'a'));
            // The connection closes after 10 of 1000 bytes. Such a part of a body must end as a
            // failure.
            cut.closeAfterBodyBytes = 10;
            server.route("GET", "/x", cut);
        }
        http.Download(address, false);
        QTRY_COMPARE_WITH_TIMEOUT(done.list.size(), 1, 5000);
        QVERIFY(done.list.at(0).error);
        // A failed download has no text, not even the body "broken" of the 500 reply or the 10
        // bytes that did arrive.
        QCOMPARE(done.list.at(0).text, QString());
        QVERIFY(!http.errorString().isEmpty());
        // One report: a download started after it that runs out of time is
        // reported next, so the first one's own time has run out too.
        server.silent("/after");
        const int after = http.Download(server.baseUrl() + "/after", false);
        QTRY_COMPARE_WITH_TIMEOUT(done.list.size(), 2, 5000);
        QCOMPARE(done.list.at(1).id, after);
        QVERIFY(done.list.at(1).error);
    }

    void abortReportsTheRunningRequestAndForgetsQueuedOnes()
    {
        server.silent("/hang");
        server.route("GET", "/later", FakeHttpServer::Reply::text(200, "later"));
        CCoverArtHttp http;
        Collector done(&http);
        const int running = http.Download(server.baseUrl() + "/hang", false);
        http.Download(server.baseUrl() + "/later", false);
        // Makes sure that /hang is under way when Abort() comes, while the second download is
        // still waiting its turn.
        QVERIFY(server.waitForRequests(1));
        http.Abort();
        QTRY_COMPARE(done.list.size(), 1);
        QCOMPARE(done.list.at(0).id, running);
        QVERIFY(done.list.at(0).error);
        // The record of the running download stays, marked as failed; that of the queued one is
        // gone and no signal is sent for it.
        QCOMPARE(http.recordCount(), 1);
        // A download started after the abort goes out and is reported; the
        // forgotten one went out before it, if at all.
        server.route("GET", "/after", FakeHttpServer::Reply::text(200, "after"));
        const int after = http.Download(server.baseUrl() + "/after", false);
        QTRY_COMPARE(done.list.size(), 2);
        QCOMPARE(done.list.at(1).id, after);
        QCOMPARE(server.requestCount("/after"), 1);
        QCOMPARE(server.requestCount("/later"), 0);
    }

    void untrustedCertificateFails()
    {
        if (!QSslSocket::supportsSsl())
            ONDAVIA_MISSING("no TLS");
        FakeHttpServer tls;
        if (!tls.listenTls())
            ONDAVIA_MISSING("no certificate for the TLS server");
        tls.route("GET", "/x", FakeHttpServer::Reply::text(200, "secret"));
        CCoverArtHttp http;
        Collector done(&http);
        http.Download(tls.baseUrl() + "/x", false);
        QTRY_COMPARE_WITH_TIMEOUT(done.list.size(), 1, 5000);
        QVERIFY(done.list.at(0).error);
        QCOMPARE(done.list.at(0).text, QString());

        // The same address works once the server's own certificate is accepted as an authority,
        // which shows that the first failure came from the missing trust and not from the
        // connection.
        http.setCaCertificates({FakeHttpServer::certificate()});
        http.Download(tls.baseUrl() + "/x", false);
        QTRY_COMPARE_WITH_TIMEOUT(done.list.size(), 2, 5000);
        QVERIFY(!done.list.at(1).error);
        QCOMPARE(done.list.at(1).text, QStringLiteral("secret"));
    }
};

QTEST_MAIN(TestCoverArtHttp)
#include "tst_ccoverarthttp.moc"
