/*
 * Checks the fake HTTP server from two sides: through QNetworkAccessManager for what a Qt client
 * makes of a reply, and through plain sockets for the exact bytes on the wire. Each test starts a
 * server of its own, registers routes, sends requests and compares the answers with what the
 * server recorded. Except in the own-thread test, client and server share one thread, so waiting
 * must keep the event loop running or neither side moves.
 */
#include "fakehttpserver.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QtTest>
#include "requirements.h"

using TestSupport::FakeHttpServer;

class TestFakeHttpServer : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests, and so is its cache of open connections; the TLS test has to clear it
    // between two requests.
    QNetworkAccessManager m_nam;

    // Runs the request to its end and returns the reply (owned by the caller).
    QNetworkReply *run(QNetworkRequest request, const QByteArray &verb = "GET",
                       const QByteArray &body = QByteArray())
    {
        QNetworkReply *reply = m_nam.sendCustomRequest(request, verb, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Waiting for a signal that has already been emitted would use up the full 10 seconds.
        // After a timeout the reply is returned unfinished, and the caller's checks have to catch
        // that.
        if (!reply->isFinished())
            finished.wait(10000);
        return reply;
    }

    QNetworkReply *get(const QUrl &url)
    {
        QNetworkRequest request(url);
        // Follows redirects unless they lead from https to http. run() by itself leaves the policy
        // as the request has it.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        return run(request);
    }

    // Sends raw bytes on a fresh socket and reads until the server hangs up.
    static QByteArray rawExchange(quint16 port, const QByteArray &bytes, int timeoutMs = 5000)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        // The socket is not connected yet; Qt buffers the bytes and sends them once it is.
        socket.write(bytes);
        QByteArray got;
        QElapsedTimer t;
        t.start();
        // The server runs on this thread: keep its event loop turning.
        do {
            // The loop ends when the socket is unconnected, so a request should make the server
            // close, by "Connection: close" or HTTP/1.0. Otherwise the call lasts for timeoutMs
            // and returns what has arrived by then.
            QTest::qWait(5);
            got += socket.readAll();
        } while (socket.state() != QAbstractSocket::UnconnectedState && t.elapsed() < timeoutMs);
        got += socket.readAll();
        return got;
    }

private slots:
    void routesAndRecording()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        QVERIFY(server.port() > 0);
        server.route("GET", "/a", FakeHttpServer::Reply::text(200, "hello").header("X-Test", "1"));
        // A route with a query is matched before the bare path: x=2 gets this reply with 201,
        // while x=1 falls back to "/a" and gets "hello".
        server.route("GET", "/a?x=2", FakeHttpServer::Reply::text(201, "x two"));

        QNetworkRequest request(server.url("/a?x=1&y=%20z"));
        request.setRawHeader("X-Client", "abc");
        std::unique_ptr<QNetworkReply> reply(run(request));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("hello"));
        QCOMPARE(reply->rawHeader("X-Test"), QByteArray("1"));

        const FakeHttpServer::Request r = server.lastRequest();
        // Request line and query are recorded as sent, with %20 still encoded; only urlQuery()
        // with FullyDecoded turns it into a space.
        QCOMPARE(r.requestLine, QByteArray("GET /a?x=1&y=%20z HTTP/1.1"));
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QByteArray("/a"));
        QCOMPARE(r.query, QByteArray("x=1&y=%20z"));
        QCOMPARE(r.urlQuery().queryItemValue("y", QUrl::FullyDecoded), QString(" z"));
        // The client sent "X-Client", so this lookup has to ignore case, while rawHeaders keeps
        // the original spelling.
        QCOMPARE(r.header("x-client"), QByteArray("abc"));
        QVERIFY(r.rawHeaders.contains("X-Client: abc\r\n"));

        reply.reset(run(QNetworkRequest(server.url("/a?x=2"))));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        QCOMPARE(reply->readAll(), QByteArray("x two"));

        reply.reset(run(QNetworkRequest(server.url("/nothing"))));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        // Counted by path without the query, so x=1 and x=2 add up to 2 and "/nothing" is left
        // out.
        QCOMPARE(server.requestCount("/a"), 2);
        // Keep-alive: all three went over one connection.
        QCOMPARE(server.connectionCount(), 1);
    }

    void handlerSeesPostBody()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The handler builds its reply from the request, so method and body must be complete
        // before it is called.
        server.route("POST", "/echo", [](const FakeHttpServer::Request &r) {
            return FakeHttpServer::Reply::text(200, r.method + ":" + r.body);
        });
        QNetworkRequest request(server.url("/echo"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        std::unique_ptr<QNetworkReply> reply(run(request, "POST", "a=1&b=2"));
        QCOMPARE(reply->readAll(), QByteArray("POST:a=1&b=2"));
        QCOMPARE(server.lastRequest().body, QByteArray("a=1&b=2"));
        QCOMPARE(server.lastRequest().header("Content-Length"), QByteArray("7"));

        // A GET to the POST route is not found.
        reply.reset(run(QNetworkRequest(server.url("/echo"))));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);

        // A chunked request body arrives de-chunked.
        const QByteArray raw = rawExchange(server.port(),
            "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
            "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
        // The chunks of 3 and 2 bytes reach the handler as "abcde", without their size lines.
        QVERIFY(raw.endsWith("POST:abcde"));
    }

    void delaysAndChunks()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(200, "0123456789");
        reply.firstByteDelayMs = 150;
        // Ten bytes in threes make four chunks (3, 3, 3, 1) with three pauses between them.
        reply.chunkSize = 3;
        reply.chunkDelayMs = 40;
        reply.chunked = true;
        server.route("GET", "/slow", reply);

        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QNetworkReply> r(get(server.url("/slow")));
        QCOMPARE(r->error(), QNetworkReply::NoError);
        QCOMPARE(r->readAll(), QByteArray("0123456789"));
        // 150 ms before the first byte plus 3 pauses of 40 ms is 270; 20 ms are allowed for timer
        // inaccuracy, so at least 250 must pass.
        QVERIFY2(timer.elapsed() >= 150 + 3 * 40 - 20, qPrintable(QString::number(timer.elapsed())));

        const QByteArray raw = rawExchange(server.port(), "GET /slow HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QVERIFY(raw.contains("Transfer-Encoding: chunked\r\n"));
        // A chunked reply carries its own end, the zero-size chunk, and must not announce a length
        // as well.
        QVERIFY(!raw.contains("Content-Length"));
        QVERIFY(raw.endsWith("\r\n\r\n3\r\n012\r\n3\r\n345\r\n3\r\n678\r\n1\r\n9\r\n0\r\n\r\n"));
    }

    void redirects()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.route("GET", "/target", FakeHttpServer::Reply::text(200, "arrived"));
        server.redirect("/relative", "/target");
        // Two hops with different forms of Location: an absolute URL with status 301, then a bare
        // path that the client resolves against the current URL.
        server.redirect("/absolute", server.url("/relative").toEncoded(), 301);
        server.redirect("/loop1", "/loop2");
        server.redirect("/loop2", "/loop1");

        std::unique_ptr<QNetworkReply> r(get(server.url("/absolute")));
        QCOMPARE(r->readAll(), QByteArray("arrived"));
        // The reply carries the URL of the last hop, not the one first asked for.
        QCOMPARE(r->url(), server.url("/target"));
        QVERIFY(server.requestCount("/relative") >= 1);

        r.reset(get(server.url("/loop1")));
        // The two routes point at each other, so only the client's redirect limit ends this
        // request.
        QCOMPARE(r->error(), QNetworkReply::TooManyRedirectsError);

        // On the wire: an HTTP/1.0 request is answered and the connection closed.
        const QByteArray raw = rawExchange(server.port(), "GET /relative HTTP/1.0\r\n\r\n");
        // The whole answer is compared: 302 is the status when redirect() is given none, and
        // Location holds the path just as it was registered.
        QCOMPARE(raw, QByteArray("HTTP/1.1 302 Found\r\nLocation: /target\r\nContent-Length: 0\r\n"
                                 "Connection: close\r\n\r\n"));
    }

    void closedMidBody()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(200, QByteArray(1000, 'x'));
        reply.chunkSize = 100;
        // The cut falls inside the third chunk: 100 + 100 + 50 bytes.
        reply.closeAfterBodyBytes = 250;
        server.route("GET", "/cut", reply);
        std::unique_ptr<QNetworkReply> r(get(server.url("/cut")));
        QCOMPARE(r->error(), QNetworkReply::RemoteHostClosedError);

        const QByteArray raw = rawExchange(server.port(), "GET /cut HTTP/1.1\r\nHost: x\r\n\r\n");
        // The header still promises all 1000 bytes; that is how a client can tell that the body
        // was cut short.
        QVERIFY(raw.contains("Content-Length: 1000\r\n"));
        // The 4 skips the blank line that ends the headers, leaving only the body bytes to count.
        QCOMPARE(raw.size() - (raw.indexOf("\r\n\r\n") + 4), 250);
    }

    void silentEndpoint()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.silent("/hang");
        QNetworkRequest request(server.url("/hang"));
        // Nothing is ever answered, so the client's own timeout has to end the request; Qt reports
        // it as a cancelled operation.
        request.setTransferTimeout(300);
        std::unique_ptr<QNetworkReply> r(run(request));
        QCOMPARE(r->error(), QNetworkReply::OperationCanceledError);
        // The request was received and recorded although it got no reply.
        QCOMPARE(server.requestCount("/hang"), 1);
    }

    void endlessStreamWithOwnStatusLine()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        FakeHttpServer::Reply reply;
        reply.statusLine = "ICY 200 OK";
        reply.header("icy-name", "Test radio");
        reply.body = QByteArray(4096, 'a');
        // Zero means repeat without end. The 300000 bytes awaited below are more than 73 copies of
        // the 4096-byte body.
        reply.repeat = 0;
        server.route("GET", "/stream", reply);

        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        socket.write("GET /stream HTTP/1.0\r\nIcy-MetaData: 1\r\n\r\n");
        QByteArray got;
        QElapsedTimer t;
        t.start();
        // rawExchange() does not fit here, as it reads until the server hangs up; this loop stops
        // once enough has arrived, or after 5 seconds.
        while (got.size() < 300000 && t.elapsed() < 5000) {
            QTest::qWait(5);
            got += socket.readAll();
        }
        // The custom status line replaces the HTTP one, and the body follows the single header
        // directly, with no length or other header added.
        QVERIFY(got.startsWith("ICY 200 OK\r\nicy-name: Test radio\r\n\r\naaaa"));
        QVERIFY(!got.contains("Content-Length"));
        QVERIFY(got.size() >= 300000);
        QCOMPARE(server.lastRequest().header("Icy-MetaData"), QByteArray("1"));
    }

    void ownThreadServesBlockingClient()
    {
        FakeHttpServer server;
        // Set before listen(), so that the server already listens in its own thread.
        server.setOwnThread(true);
        QVERIFY(server.listen());
        FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(200, "threaded");
        reply.firstByteDelayMs = 50;
        server.route("GET", "/t", reply);
        // No event loop runs here while the client waits.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(2000));
        socket.write("GET /t HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QByteArray got;
        // These calls block without running this thread's event loop, so even the 50 ms delay must
        // be timed in the server's thread. The loop ends when the server closes the connection or
        // 2 seconds pass without data.
        while (socket.waitForReadyRead(2000))
            got += socket.readAll();
        QVERIFY(got.endsWith("\r\n\r\nthreaded"));
        QCOMPARE(server.requestCount("/t"), 1);
    }

    void tlsRefusedUnlessTrusted()
    {
        if (!QSslSocket::supportsSsl())
            ONDAVIA_MISSING("no TLS support in this Qt");
        FakeHttpServer server;
        QVERIFY(server.listenTls());
        QVERIFY(server.baseUrl().startsWith("https://127.0.0.1:"));
        QVERIFY(!FakeHttpServer::certificate().isNull());
        QVERIFY(QFile::exists(FakeHttpServer::certificateFile()));
        server.route("GET", "/secure", FakeHttpServer::Reply::text(200, "secret"));

        std::unique_ptr<QNetworkReply> r(get(server.url("/secure")));
        // The default configuration does not know the server's certificate, so the handshake fails
        // and no HTTP request reaches the server: the count stays 0.
        QCOMPARE(r->error(), QNetworkReply::SslHandshakeFailedError);
        QCOMPARE(server.requestCount(), 0);

        QNetworkRequest request(server.url("/secure"));
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // Replaces the list of accepted authorities, for this request only, with the server's own
        // certificate.
        config.setCaCertificates({FakeHttpServer::certificate()});
        request.setSslConfiguration(config);
        // Drops what the manager kept from the failed attempt, so the next request makes a new
        // connection with the new configuration.
        m_nam.clearConnectionCache();
        r.reset(run(request));
        QCOMPARE(r->error(), QNetworkReply::NoError);
        QCOMPARE(r->readAll(), QByteArray("secret"));
        QCOMPARE(server.lastRequest().requestLine, QByteArray("GET /secure HTTP/1.1"));
    }
};

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestFakeHttpServer)
#include "tst_fakehttpserver.moc"
