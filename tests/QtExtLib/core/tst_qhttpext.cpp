/*
 * Qt Test cases that run QHttpExt against a local FakeHttpServer, made anew for each test function
 * and table row. A test sets routes, sends a request and lets the event loop run until a Recorder
 * has seen the finished signal. The Recorder copies each record during the signal, because the
 * client empties it right afterwards. Checks then look at both ends: the copies, and the request
 * as the server received it. User agent, CA certificates and the sign-in hook are static in the
 * client class, so cleanup or a guard inside the test has to reset them.
 */
#include "qhttpext.h"

#include "fakehttpserver.h"
#include "messageboxes.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include "requirements.h"

using QT_EXT::QHttpExt;
using TestSupport::FakeHttpServer;

namespace {

// What a receiver copies out of a record during the finished signal.
struct Finished
{
    // Stays true in a default-made value, which is how byId reports that no record matched.
    bool null = true;
    int id = 0;
    bool error = false;
    QString url, text, errorText, redirectUrl;
    QByteArray data;
    // Notes just whether the record had a file. The pointer itself is not kept, as it belongs to a
    // record that is emptied after the signal.
    bool hasFile = false;
};

// Collects finished requests in order of arrival. It is built after the client and before the
// request, so that no signal is missed.
class Recorder : public QObject
{
public:
    explicit Recorder(QHttpExt &client)
    {
        // Passing this as context ends the connection when the Recorder is destroyed, so a client
        // that lives longer cannot call into a dead object.
        connect(&client, &QHttpExt::sig_Finished, this, [this](const QHttpExt::httpInfo *info) {
            Finished f;
            // A signal without a record is still appended, with null left true, so it counts in
            // wait() and a test can see it.
            if (info) {
                f.null = false;
                f.id = info->id;
                f.error = info->error;
                f.url = info->url;
                f.text = info->text;
                f.errorText = info->errorText;
                f.redirectUrl = info->redirectUrl;
                f.data = info->data;
                f.hasFile = info->file != nullptr;
            }
            finished.append(f);
        });
        connect(&client, &QHttpExt::signal_Finished, this,
                [this](const QT_EXT::QHttpExt::httpInfo *) { ++secondSignal; });
    }
    // Waits for a total since construction, not for further records, which is why successive
    // requests in a test use 1, 2, 3. qWait keeps processing events, without which no reply could
    // be handled. It returns false if ms pass first.
    bool wait(int count, int ms = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (finished.size() < count && timer.elapsed() < ms)
            QTest::qWait(10);
        return finished.size() >= count;
    }
    // Finds a record by the id that get, post or download returned. Tests with several requests
    // under way need this, because finishing order need not be sending order.
    Finished byId(int id) const
    {
        for (const Finished &f : finished) {
            if (f.id == id)
                return f;
        }
        return Finished();
    }
    QList<Finished> finished;
    // Counts signal_Finished, the second signal the client emits beside sig_Finished.
    int secondSignal = 0;
};

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file is
// not mistaken for an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// The QFile closes on return, so the bytes are on disk before a test starts a download to the same
// path. A failed open marks the test as failed but returns from this helper alone.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Serves body honouring "Range: bytes=N-" with a 206 answer.
FakeHttpServer::Reply rangedReply(const FakeHttpServer::Request &r, const QByteArray &body)
{
    const QByteArray range = r.header("Range");
    if (range.startsWith("bytes=")) {
        // For "bytes=8-" the dash is at index 7, so one character is taken from index 6 and the
        // offset is 8. With a body of 20 bytes the answer carries the last 12 and the header
        // "bytes 8-19/20".
        const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
        FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(206, body.mid(from), "application/octet-stream");
        reply.header("Content-Range", QByteArray("bytes ") + QByteArray::number(from) + "-"
                                          + QByteArray::number(body.size() - 1) + "/"
                                          + QByteArray::number(body.size()));
        return reply;
    }
    return FakeHttpServer::Reply::text(200, body, "application/octet-stream");
}

} // namespace

class TestQHttpExt : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // A new server starts without routes and with a request count of zero, which the tests
        // that compare requestCount or wait for a given number of requests rely on.
        server.reset(new FakeHttpServer);
        QVERIFY(server->listen());
    }
    void cleanup()
    {
        // Both settings are static and would reach the next test: a certificate left here would
        // make the refused TLS handshake succeed.
        QHttpExt::caCertificates().clear();
        QHttpExt::setGlobalUserAgent(QString());
        // The clients are locals of the test functions and are already destroyed here, so none is
        // left talking to the server.
        server.reset();
    }

    void staticHelpers()
    {
        QCOMPARE(QHttpExt::urlHash(QString()), 0);
        QCOMPARE(QHttpExt::urlHash(QStringLiteral("ab")), 3331);
        // encodeParam escapes the ampersand and the question mark but leaves a percent sign and a
        // space alone. encodeForm goes further and turns those into %25 and %20.
        QCOMPARE(QHttpExt::encodeParam(QStringLiteral("a&b?c%d e")), QStringLiteral("a%26b%3Fc%d e"));
        QCOMPARE(QHttpExt::networkErrorText(203),
                 QStringLiteral("The remote content was not found at the server (similar to HTTP error 404)"));
        // A code without an entry gives empty text instead of a generic phrase.
        QVERIFY(QHttpExt::networkErrorText(1000).isEmpty());
    }

    void formEncoding_data()
    {
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty values left out") << QStringList{"a", "1", "b", "", "c", "x y"} << QByteArray("a=1&c=x%20y");
        // The separator depends on the pair's place in the map, not on what has been written. The
        // first pair gets none, and each later pair that is kept gets one, so leaving out a leaves
        // &b=2.
        QTest::newRow("first value empty: leading ampersand") << QStringList{"a", "", "b", "2"} << QByteArray("&b=2");
        QTest::newRow("several empty between") << QStringList{"a", "1", "b", "", "c", "", "d", "2"}
                                               << QByteArray("a=1&d=2");
        QTest::newRow("reserved characters") << QStringList{"q", "a&b=c?d+e/f#g%"}
                                             << QByteArray("q=a%26b%3Dc%3Fd%2Be%2Ff%23g%25");
        // The two bytes are UTF-8 for one letter. The value is percent-encoded byte by byte,
        // giving %C3%A4, while the underscore in the key stays as it is.
        QTest::newRow("keys as they stand, utf-8 values") << QStringList{"station_name", "\xc3\xa4"}
                                                          << QByteArray("station_name=%C3%A4");
    }
    void formEncoding()
    {
        QFETCH(QStringList, pairs);
        QFETCH(QByteArray, body);
        QMap<QString, QString> fields;
        // The list alternates key and value, and a key without a value at the end would be
        // skipped. The QMap sorts by key, so the expected bodies are in key order, whatever order
        // the row uses.
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            fields.insert(pairs.at(i), pairs.at(i + 1));
        QCOMPARE(QHttpExt::encodeForm(fields), body);
    }

    void invalidUrl()
    {
        QHttpExt client;
        QSignalSpy started(&client, &QHttpExt::sig_Started);
        // An id of 0 means nothing was sent. The reason is in errorString, and no started signal
        // is emitted.
        QCOMPARE(client.get(QString()), 0);
        QCOMPARE(client.errorString(), QStringLiteral("Invalid URL: "));
        QCOMPARE(client.post(QStringLiteral("http://[bad"), QByteArray("x=1")), 0);
        QCOMPARE(started.count(), 0);
        // The refused body must not turn the next GET into a POST.
        server->route("*", "/a", FakeHttpServer::Reply::text(200, "ok"));
        Recorder rec(client);
        client.get(server->url("/a").toString());
        QVERIFY(rec.wait(1));
        QCOMPARE(server->lastRequest().method, QByteArray("GET"));
    }

    void getSendsHeadersAndReportsBody()
    {
        server->route("GET", "/page", FakeHttpServer::Reply::text(200, "h\xc3\xa9llo"));
        QHttpExt client;
        Recorder rec(client);
        QSignalSpy started(&client, &QHttpExt::sig_Started);
        QSignalSpy started2(&client, &QHttpExt::signal_Started);
        const int id = client.get(server->url("/page").toString());
        QVERIFY(id != 0);
        QVERIFY(client.isBusy());
        // Checked without waiting: both started signals are emitted inside get() itself, before it
        // returns the id.
        QCOMPARE(started.count(), 1);
        QCOMPARE(started2.count(), 1);
        QVERIFY(rec.wait(1));
        QVERIFY(!client.isBusy());
        const Finished f = rec.finished.first();
        QCOMPARE(f.id, id);
        QVERIFY(!f.error);
        QCOMPARE(f.text, QString::fromUtf8("h\xc3\xa9llo"));
        QCOMPARE(f.data, QByteArray("h\xc3\xa9llo"));
        QCOMPARE(rec.secondSignal, 1);

        const FakeHttpServer::Request r = server->lastRequest();
        QCOMPARE(r.header("User-Agent"), QHttpExt::defaultUserAgent().toLatin1());
        QCOMPARE(r.header("Cache-Control"), QByteArray("no-cache"));
        QVERIFY(!r.hasHeader("Range"));
        QVERIFY(!r.hasHeader("Accept-Charset"));

        // Three levels are tried in turn: the built-in user agent, then the global one, then the
        // client's own, which wins while the global one is still set.
        QHttpExt::setGlobalUserAgent(QStringLiteral("Global/1"));
        client.setBrowserHeaders(true);
        client.get(server->url("/page").toString());
        QVERIFY(rec.wait(2));
        QCOMPARE(server->lastRequest().header("User-Agent"), QByteArray("Global/1"));
        QCOMPARE(server->lastRequest().header("Accept-Charset"), QByteArray("ISO-8859-1,utf-8;q=0.7,*;q=0.7"));
        client.setUserAgent(QStringLiteral("Own/2"));
        client.get(server->url("/page").toString());
        QVERIFY(rec.wait(3));
        QCOMPARE(server->lastRequest().header("User-Agent"), QByteArray("Own/2"));
    }

    void rawOnlyKeepsDataOnly()
    {
        server->route("GET", "/raw", FakeHttpServer::Reply::text(200, "bytes"));
        QHttpExt client;
        client.setRawOnly(true);
        Recorder rec(client);
        client.get(server->url("/raw").toString());
        QVERIFY(rec.wait(1));
        // The body is kept as bytes and the text stays empty, whereas an ordinary request fills
        // both.
        QCOMPARE(rec.finished.first().data, QByteArray("bytes"));
        QVERIFY(rec.finished.first().text.isEmpty());
    }

    void recordLifeCycle()
    {
        server->route("GET", "/a", FakeHttpServer::Reply::text(200, "A"));
        server->route("GET", "/b", FakeHttpServer::Reply::text(200, "B"));
        QHttpExt client;
        // Keeps the pointer beyond the signal on purpose, to look at the record afterwards. That
        // works because the client holds a finished record until a later request has finished.
        // After B it must not be read.
        const QHttpExt::httpInfo *recordA = nullptr;
        // Starts at -1 so that a lambda that never ran is not mistaken for a count.
        int recordsDuringB = -1;
        connect(&client, &QHttpExt::sig_Finished, this, [&](const QHttpExt::httpInfo *info) {
            QVERIFY(info);
            if (info->text == QLatin1String("A"))
                recordA = info;
            else
                recordsDuringB = client.recordCount();
        });
        // Created after the lambda is connected. Qt calls slots in order of connection, so the
        // lambda has done its work by the time the spy's wait ends.
        QSignalSpy spy(&client, &QHttpExt::sig_Finished);
        const int idA = client.get(server->url("/a").toString());
        QVERIFY(spy.wait());
        QVERIFY(recordA);
        // After its signal the record is emptied, marked done, and still held.
        QCOMPARE(client.recordCount(), 1);
        QVERIFY(recordA->done);
        QCOMPARE(recordA->id, 0);
        QVERIFY(recordA->text.isEmpty());
        QVERIFY(!recordA->reply);

        const int idB = client.get(server->url("/b").toString());
        QVERIFY(idB != idA);
        QVERIFY(spy.wait());
        // A is deleted only after B's signals; B stays, emptied.
        QCOMPARE(recordsDuringB, 2);
        QCOMPARE(client.recordCount(), 1);
    }

    void sameUrlGetsDistinctIdsAndAnswers()
    {
        // The call number decides the answer, and the first answer is held back 300 ms so that the
        // second request can overtake it. The results are therefore looked up by id and not by
        // position.
        int calls = 0;
        server->route("GET", "/same", [&calls](const FakeHttpServer::Request &) {
            ++calls;
            FakeHttpServer::Reply r = FakeHttpServer::Reply::text(200, calls == 1 ? "first" : "second");
            if (calls == 1)
                r.firstByteDelayMs = 300;
            return r;
        });
        QHttpExt client;
        Recorder rec(client);
        const QString url = server->url("/same").toString();
        const int id1 = client.get(url);
        // The first request has to reach the server before the second is sent, or the server could
        // number them the other way round and the texts would be swapped.
        QVERIFY(server->waitForRequests(1));
        const int id2 = client.get(url);
        QVERIFY(id1 != 0 && id2 != 0 && id1 != id2);
        QVERIFY(rec.wait(2));
        QCOMPARE(rec.byId(id1).text, QStringLiteral("first"));
        QCOMPARE(rec.byId(id2).text, QStringLiteral("second"));
    }

    void postFieldsAndBytes()
    {
        server->route("POST", "/form", [](const FakeHttpServer::Request &r) {
            return FakeHttpServer::Reply::text(200, r.body);
        });
        // Shares its path with the POST route, so the answer shows which method the client chose.
        server->route("GET", "/form", FakeHttpServer::Reply::text(200, "was get"));
        QHttpExt client;
        Recorder rec(client);
        QMap<QString, QString> fields{{"a", "1"}, {"b", ""}, {"c", "x y&z"}};
        client.post(server->url("/form").toString(), fields);
        QVERIFY(rec.wait(1));
        FakeHttpServer::Request r = server->lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        // b has an empty value and is left out. What remains is 15 bytes long, and Content-Length
        // has to name the encoded length, not that of the plain values.
        QCOMPARE(r.body, QByteArray("a=1&c=x%20y%26z"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded;charset=UTF-8"));
        QCOMPARE(r.header("Content-Length"), QByteArray::number(r.body.size()));

        client.post(server->url("/form").toString(), QByteArray("raw\x01bytes"));
        QVERIFY(rec.wait(2));
        QCOMPARE(server->lastRequest().body, QByteArray("raw\x01bytes"));

        // No fields at all: a GET.
        client.post(server->url("/form").toString(), QMap<QString, QString>());
        QVERIFY(rec.wait(3));
        QCOMPARE(server->lastRequest().method, QByteArray("GET"));
        QCOMPARE(rec.finished.last().text, QStringLiteral("was get"));
    }

    void getWithParams_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("target");
        // The joining character depends on the URL: a question mark if there is no query, an
        // ampersand after x=1, and nothing more if the URL already ends in a question mark.
        QTest::newRow("reserved characters") << "/s" << "q" << "a&b?c=d#e" << QByteArray("/s?q=a%26b%3Fc%3Dd%23e");
        QTest::newRow("existing query") << "/s?x=1" << "q" << "2" << QByteArray("/s?x=1&q=2");
        QTest::newRow("trailing question mark") << "/s?" << "q" << "a b" << QByteArray("/s?q=a%20b");
        // A bare plus in a query is commonly read as a space, so it has to travel as %2B.
        QTest::newRow("utf-8") << "/s" << "q" << QString::fromUtf8("\xc3\xa4+") << QByteArray("/s?q=%C3%A4%2B");
    }
    void getWithParams()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, target);
        server->route("GET", "/s", FakeHttpServer::Reply::text(200, "ok"));
        QHttpExt client;
        Recorder rec(client);
        QVERIFY(client.getWithParams(server->baseUrl() + path, {{key, value}}) != 0);
        QVERIFY(rec.wait(1));
        QCOMPARE(server->lastRequest().target, target);
        // The line above checks the raw bytes. This one decodes them as a server would and expects
        // the original value.
        QCOMPARE(server->lastRequest().urlQuery().queryItemValue(key, QUrl::FullyDecoded), value);
    }

    void encodedUrlIsSentAsIs()
    {
        server->route("GET", "/a%20b", FakeHttpServer::Reply::text(200, "ok"));
        QHttpExt client;
        Recorder rec(client);
        client.get(server->baseUrl() + "/a%20b");
        QVERIFY(rec.wait(1));
        // A URL that is already encoded must not be encoded again, which would turn %20 into %2520
        // and miss the route.
        QCOMPARE(server->lastRequest().target, QByteArray("/a%20b"));
        QVERIFY(!rec.finished.first().error);
    }

    void redirects_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("relative");
        QTest::newRow("301 absolute") << 301 << false;
        QTest::newRow("302 relative") << 302 << true;
        QTest::newRow("303 relative") << 303 << true;
        QTest::newRow("307 absolute") << 307 << false;
        QTest::newRow("308 relative") << 308 << true;
    }
    void redirects()
    {
        QFETCH(int, status);
        QFETCH(bool, relative);
        // Relative targets are resolved against the URL that sent them. From /start, hop means
        // /hop, which leads to /dir/hop, and ../final from there means /final: four requests. The
        // absolute rows go from /start straight to /dir/hop and then to /final: three.
        server->redirect("/start", relative ? "hop" : server->url("/dir/hop").toEncoded(), status);
        server->redirect("/hop", "/dir/hop", status);
        server->redirect("/dir/hop", relative ? "../final" : server->url("/final").toEncoded(), status);
        server->route("GET", "/final", FakeHttpServer::Reply::text(200, "landed"));
        QHttpExt client;
        Recorder rec(client);
        QSignalSpy started(&client, &QHttpExt::sig_Started);
        int init = 0;
        connect(&client, &QHttpExt::sig_Initializing, this, [&init](QNetworkRequest &) { ++init; });
        const int id = client.get(server->url("/start").toString());
        QVERIFY(rec.wait(1));
        const Finished f = rec.finished.first();
        // The whole chain counts as one request to the receiver: one finished signal under the id
        // get() returned, with the final address as its URL.
        QCOMPARE(rec.finished.size(), 1);
        QCOMPARE(f.id, id);
        QVERIFY2(!f.error, qPrintable(f.errorText));
        QCOMPARE(f.text, QStringLiteral("landed"));
        QCOMPARE(f.url, server->url("/final").toString());
        QCOMPARE(f.redirectUrl, server->url("/final").toString());
        QCOMPARE(started.count(), 1);
        // sig_Initializing comes once per hop, so a receiver can adjust each network request,
        // while sig_Started comes once for the chain.
        QCOMPARE(init, server->requestCount());
    }

    void redirectPostKeepsOrDropsBody()
    {
        // By the HTTP rules 307 repeats the method and body, while 303 asks for the new address
        // with GET and no body. The echo route answers with both parts, so either slip would show
        // in the text.
        server->redirect("/p307", "/echo", 307);
        server->redirect("/p303", "/echo", 303);
        server->route("*", "/echo", [](const FakeHttpServer::Request &r) {
            return FakeHttpServer::Reply::text(200, r.method + ":" + r.body);
        });
        QHttpExt client;
        Recorder rec(client);
        client.post(server->url("/p307").toString(), QByteArray("k=v"));
        QVERIFY(rec.wait(1));
        QCOMPARE(rec.finished.last().text, QStringLiteral("POST:k=v"));
        client.post(server->url("/p303").toString(), QByteArray("k=v"));
        QVERIFY(rec.wait(2));
        QCOMPARE(rec.finished.last().text, QStringLiteral("GET:"));
    }

    // What a request carries stays on https and with its host: a POST that
    // an https service redirects to plain http, or with 307 to another host,
    // fails with the client's refusal and reaches no one; one that stays on
    // its host keeps its body.
    void redirectKeepsWhatTheRequestCarries_data()
    {
        QTest::addColumn<bool>("fromTls");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("otherHost");
        QTest::addColumn<bool>("refused");
        QTest::newRow("https POST 307 to http") << true << 307 << false << true;
        QTest::newRow("https POST 308 to http") << true << 308 << false << true;
        QTest::newRow("https POST 302 to http") << true << 302 << false << true;
        QTest::newRow("http POST 307 to another host") << false << 307 << true << true;
        QTest::newRow("http POST 307 on its host") << false << 307 << false << false;
    }
    void redirectKeepsWhatTheRequestCarries()
    {
        QFETCH(bool, fromTls);
        QFETCH(int, status);
        QFETCH(bool, otherHost);
        QFETCH(bool, refused);
        // The receiving end records every request that reaches it.
        FakeHttpServer plain;
        QVERIFY(plain.listen());
        // Both /collect routes write here, so an empty list proves that neither receiver was
        // contacted, which the client's own error could not show.
        QByteArrayList reached;
        plain.route("*", "/collect", [&reached](const FakeHttpServer::Request &r) {
            reached << r.method + ":" + r.body;
            return FakeHttpServer::Reply::text(200, r.method + ":" + r.body);
        });
        FakeHttpServer tls;
        FakeHttpServer *start = server.data();
        if (fromTls) {
            QString why;
            if (!FakeHttpServer::ensureCertificate(&why))
                ONDAVIA_MISSING((why).toLocal8Bit());
            QVERIFY(tls.listenTls());
            // With the certificate accepted the handshake succeeds, so an error in these rows
            // comes from the redirect and not from the connection.
            QHttpExt::addCaCertificate(FakeHttpServer::certificate());
            start = &tls;
        }
        // Three targets: plain http for the TLS rows, the same listener under the name localhost
        // for the other-host row, and the starting server itself for the row that is allowed.
        QUrl target = plain.url("/collect");
        if (otherHost)
            target.setHost(QStringLiteral("localhost"));
        else if (!fromTls)
            target = server->url("/collect");
        server->route("*", "/collect", [&reached](const FakeHttpServer::Request &r) {
            reached << r.method + ":" + r.body;
            return FakeHttpServer::Reply::text(200, r.method + ":" + r.body);
        });
        start->redirect("/remove", target.toEncoded(), status);

        QHttpExt client;
        Recorder rec(client);
        client.post(start->url("/remove").toString(), QByteArray("password=secret"));
        QVERIFY(rec.wait(1));
        const auto &f = rec.finished.last();
        if (refused) {
            QVERIFY(f.error);
            // The refusal names the target in encoded form, so the same encoding is needed here to
            // match it.
            QCOMPARE(f.errorText, QStringLiteral("Refused redirect to %1").arg(target.toString(QUrl::FullyEncoded)));
            QVERIFY(reached.isEmpty());
        } else {
            QVERIFY2(!f.error, qPrintable(f.errorText));
            QCOMPARE(f.text, QStringLiteral("POST:password=secret"));
            QCOMPARE(reached, QByteArrayList{"POST:password=secret"});
        }
    }

    void redirectLoopsFail_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("to itself") << QByteArray("/self");
        QTest::newRow("two-step loop") << QByteArray("/ping");
        QTest::newRow("too many") << QByteArray("/chain0");
        QTest::newRow("to a local file") << QByteArray("/local");
    }
    void redirectLoopsFail()
    {
        QFETCH(QByteArray, start);
        server->redirect("/self", "/self");
        server->redirect("/ping", "/pong");
        server->redirect("/pong", "/ping");
        // Twenty hops in a row, far beyond the limit set below, so the chain is given up long
        // before its end.
        for (int i = 0; i < 20; ++i)
            server->redirect("/chain" + QByteArray::number(i), "/chain" + QByteArray::number(i + 1));
        server->redirect("/local", "file:///etc/hostname");
        QHttpExt client;
        client.setMaxRedirects(5);
        Recorder rec(client);
        client.get(server->url(QString::fromLatin1(start)).toString());
        QVERIFY(rec.wait(1));
        QVERIFY(rec.finished.first().error);
        QVERIFY(!rec.finished.first().errorText.isEmpty());
        // Five redirects allow at most six requests: the first and one for each hop. The local
        // file target is never a request to the server at all.
        QVERIFY(server->requestCount() <= 6);
    }

    void httpErrorTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("404") << 404 << QHttpExt::networkErrorText(QNetworkReply::ContentNotFoundError);
        QTest::newRow("401") << 401 << QHttpExt::networkErrorText(QNetworkReply::AuthenticationRequiredError);
        // An empty expectation means that any non-empty text passes, since the wording comes from
        // Qt and may differ between releases.
        QTest::newRow("500 falls back to Qt's text") << 500 << QString();
    }
    void httpErrorTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, expected);
        FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(status, "error page");
        // The challenge header names the Basic scheme, which is what leads Qt to ask for
        // credentials and so brings up the prompt counted below.
        if (status == 401)
            reply.header("WWW-Authenticate", "Basic realm=\"x\"");
        server->route("GET", "/err", reply);
        // The user cancels the sign-in prompt a 401 brings up.
        int prompts = 0;
        const QHttpExt::AuthPromptHook previous = QHttpExt::setAuthPromptHook(
            [&prompts](const QHttpExt::AuthPrompt &, QString &, QString &) { ++prompts; return false; });
        // Puts the old hook back on each way out, including the early return of a failed check.
        // That matters beyond this test: the hook is static and refers to the local counter, which
        // must not be used once it is gone.
        struct Restore { QHttpExt::AuthPromptHook hook; ~Restore() { QHttpExt::setAuthPromptHook(hook); } } restore{previous};
        QHttpExt client;
        Recorder rec(client);
        client.get(server->url("/err").toString());
        QVERIFY(rec.wait(1));
        const Finished f = rec.finished.first();
        QVERIFY(f.error);
        // The server's error page is not passed on as data, so a receiver cannot take it for
        // content.
        QVERIFY(f.data.isEmpty());
        if (expected.isEmpty())
            QVERIFY(!f.errorText.isEmpty());
        else
            QCOMPARE(f.errorText, expected);
        QCOMPARE(client.errorString(), f.errorText);
        QCOMPARE(prompts, status == 401 ? 1 : 0);
    }

    void presetCredentialsAnswerBasicAuth()
    {
        server->route("GET", "/auth", [](const FakeHttpServer::Request &r) {
            if (r.header("Authorization") == "Basic " + QByteArray("user:pw").toBase64())
                return FakeHttpServer::Reply::text(200, "welcome");
            return FakeHttpServer::Reply::text(401, "no").header("WWW-Authenticate", "Basic realm=\"r\"");
        });
        QHttpExt client;
        // Credentials set beforehand answer the server's challenge, so the request succeeds
        // without anyone typing them.
        client.setCredentials(QStringLiteral("user"), QStringLiteral("pw"));
        Recorder rec(client);
        client.get(server->url("/auth").toString());
        QVERIFY(rec.wait(1));
        QCOMPARE(rec.finished.first().text, QStringLiteral("welcome"));
    }

    // Without a hook the sign-in dialog asks: OK sends what was typed,
    // Cancel ends the request with the server's refusal.
    void signInDialogButtons_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void signInDialogButtons()
    {
        QFETCH(bool, ok);
        server->route("GET", "/signin", [](const FakeHttpServer::Request &r) {
            if (r.header("Authorization") == "Basic " + QByteArray("user:pw").toBase64())
                return FakeHttpServer::Reply::text(200, "welcome");
            return FakeHttpServer::Reply::text(401, "no").header("WWW-Authenticate", "Basic realm=\"r\"");
        });
        // An empty hook lets the real dialog appear. The guard in the next line restores whatever
        // hook was installed before.
        const QHttpExt::AuthPromptHook previous = QHttpExt::setAuthPromptHook(QHttpExt::AuthPromptHook());
        struct Restore { QHttpExt::AuthPromptHook hook; ~Restore() { QHttpExt::setAuthPromptHook(hook); } } restore{previous};
        int shown = 0;
        QTimer answer;
        // The dialog blocks in its own event loop, so the answer has to come from a timer. At
        // interval 0 it fires whenever the loop is idle and does nothing until a modal dialog is
        // there.
        answer.setInterval(0);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++shown;
            // The three widgets are found by object name, so renaming userEdit, passwordEdit or
            // buttonBox in the dialog makes findChild return null here.
            dialog->findChild<QLineEdit *>(QStringLiteral("userEdit"))->setText(QStringLiteral("user"));
            dialog->findChild<QLineEdit *>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("pw"));
            auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        answer.start();
        QHttpExt client;
        Recorder rec(client);
        client.get(server->url("/signin").toString());
        QVERIFY(rec.wait(1));
        answer.stop();
        // One dialog per request: after OK the typed values are accepted without a second prompt,
        // and after Cancel the client does not ask again.
        QCOMPARE(shown, 1);
        const Finished f = rec.finished.first();
        QCOMPARE(f.error, !ok);
        if (ok)
            QCOMPARE(f.text, QStringLiteral("welcome"));
        else
            QCOMPARE(f.errorText, QHttpExt::networkErrorText(QNetworkReply::AuthenticationRequiredError));
    }

    void tlsRefusedThenAcceptedWithCa()
    {
        FakeHttpServer tls;
        QString why;
        if (!FakeHttpServer::ensureCertificate(&why))
            ONDAVIA_MISSING((why).toLocal8Bit());
        QVERIFY(tls.listenTls());
        tls.route("GET", "/secure", FakeHttpServer::Reply::text(200, "secret"));
        QHttpExt client;
        Recorder rec(client);
        // No CA known to this client has vouched for the server's certificate yet, so the
        // handshake has to fail and the request ends with an error instead of the page.
        client.get(tls.url("/secure").toString());
        QVERIFY(rec.wait(1));
        QVERIFY(rec.finished.first().error);
        QCOMPARE(rec.finished.first().errorText,
                 QHttpExt::networkErrorText(QNetworkReply::SslHandshakeFailedError));

        QHttpExt::addCaCertificate(FakeHttpServer::certificate());
        // A second client is made after the certificate was added. The first one keeps its
        // Recorder with the failed request and plays no further part.
        QHttpExt trusting;
        Recorder rec2(trusting);
        trusting.get(tls.url("/secure").toString());
        QVERIFY(rec2.wait(1));
        QVERIFY2(!rec2.finished.first().error, qPrintable(rec2.finished.first().errorText));
        QCOMPARE(rec2.finished.first().text, QStringLiteral("secret"));
    }

    void abortAllReportsCancel()
    {
        server->silent("/hang");
        QHttpExt client;
        Recorder rec(client);
        const int id = client.get(server->url("/hang").toString());
        // The request must be under way before it is aborted, so that a running transfer is
        // cancelled and not one still being prepared.
        QVERIFY(server->waitForRequests(1));
        // Returns how many requests were aborted. Each still ends in a finished signal with the
        // cancel error, so receivers waiting for an id are not left hanging.
        QCOMPARE(client.abortAll(), 1);
        QVERIFY(rec.wait(1));
        QCOMPARE(rec.finished.first().id, id);
        QVERIFY(rec.finished.first().error);
        QCOMPARE(rec.finished.first().errorText, QHttpExt::networkErrorText(QNetworkReply::OperationCanceledError));
        QVERIFY(!client.isBusy());
    }

    void releasedRecordIsNotReported()
    {
        server->route("GET", "/slow", [](const FakeHttpServer::Request &) {
            FakeHttpServer::Reply r = FakeHttpServer::Reply::text(200, "late");
            r.firstByteDelayMs = 200;
            return r;
        });
        QHttpExt client;
        Recorder rec(client);
        server->route("GET", "/slower", [](const FakeHttpServer::Request &) {
            FakeHttpServer::Reply r = FakeHttpServer::Reply::text(200, "later");
            r.firstByteDelayMs = 300;
            return r;
        });
        const int id = client.get(server->url("/slow").toString());
        client.releaseRequest(id);
        // Releasing takes effect at once: the record is gone and the client is idle, although the
        // server has not answered yet.
        QCOMPARE(client.recordCount(), 0);
        QVERIFY(!client.isBusy());
        // A request sent after it, answered after it, is reported; by then the
        // released one would have been too.
        const int next = client.get(server->url("/slower").toString());
        QTRY_VERIFY_WITH_TIMEOUT(!rec.byId(next).null, 10000);
        QCOMPARE(rec.byId(next).text, QStringLiteral("later"));
        // Any record that carries the released id fails here, whether it arrived before or after
        // the later answer.
        for (const Finished &f : qAsConst(rec.finished))
            QVERIFY(f.null || f.id == next);
    }

    void downloadFresh()
    {
        server->route("GET", "/file", FakeHttpServer::Reply::text(200, QByteArray(5000, 'x'), "application/octet-stream"));
        QTemporaryDir dir;
        const QString path = dir.filePath("f.bin");
        QHttpExt client;
        Recorder rec(client);
        QSignalSpy progress(&client, &QHttpExt::sig_ReadProgress);
        // A resume offset of a missing file downloads everything.
        QVERIFY(client.download(server->url("/file").toString(), path, false, false, 100) != 0);
        QVERIFY(rec.wait(1));
        QVERIFY(!rec.finished.first().error);
        QVERIFY(rec.finished.first().hasFile);
        // The body goes to the file alone, so a large download is not also handed over in memory.
        QVERIFY(rec.finished.first().data.isEmpty());
        QVERIFY(!server->lastRequest().hasHeader("Range"));
        QCOMPARE(readFile(path), QByteArray(5000, 'x'));
        QVERIFY(progress.count() >= 1);
    }

    void downloadAsksBeforeOverwrite()
    {
        server->route("GET", "/file", FakeHttpServer::Reply::text(200, "new"));
        QTemporaryDir dir;
        const QString path = dir.filePath("f.txt");
        writeFile(path, "old");
        QT_EXT::ScopedMessageBoxAnswers boxes;
        QHttpExt client;
        Recorder rec(client);
        boxes.answer(QT_EXT::MsgCancel);
        // Cancel makes download() return 0 like any other refusal, and the old content is
        // untouched, so the file may not be opened for writing before the question is answered.
        QCOMPARE(client.download(server->url("/file").toString(), path), 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().buttons, QT_EXT::MsgOk | QT_EXT::MsgCancel);
        // With Cancel as the default button, an answer given without choosing keeps the existing
        // file.
        QCOMPARE(boxes.last().defaultButton, int(QT_EXT::MsgCancel));
        QVERIFY(boxes.last().text.contains(path));
        QCOMPARE(readFile(path), QByteArray("old"));

        boxes.answer(QT_EXT::MsgOk);
        QVERIFY(client.download(server->url("/file").toString(), path) != 0);
        QVERIFY(rec.wait(1));
        QCOMPARE(readFile(path), QByteArray("new"));

        // overwrite = true does not ask.
        QVERIFY(client.download(server->url("/file").toString(), path, false, true) != 0);
        QCOMPARE(boxes.count(), 2);
        QVERIFY(rec.wait(2));
    }

    void showErrorsUsesCriticalBox()
    {
        server->route("GET", "/err", FakeHttpServer::Reply::text(404, "x"));
        server->silent("/hang");
        QT_EXT::ScopedMessageBoxAnswers boxes;
        QHttpExt client;
        Recorder rec(client);
        // The second argument turns on error boxes. For an address that cannot be parsed the box
        // is shown inside get() itself, so it is counted without waiting.
        QCOMPARE(client.get(QStringLiteral("http://[bad"), true), 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Critical);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Invalid URL: ")));

        client.get(server->url("/err").toString(), true);
        QVERIFY(rec.wait(1));
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, QHttpExt::networkErrorText(QNetworkReply::ContentNotFoundError));

        client.get(server->url("/hang").toString(), true);
        // Two and not three: the invalid address never reached the server, so /err was its first
        // request and /hang is its second.
        QVERIFY(server->waitForRequests(2));
        client.abortAll();
        QVERIFY(rec.wait(2));
        QVERIFY(rec.finished.last().error);
        QCOMPARE(boxes.count(), 3);
        QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Critical);
        QCOMPARE(boxes.last().text, QHttpExt::networkErrorText(QNetworkReply::OperationCanceledError));

        // Without showErrors nothing is shown.
        client.get(server->url("/err").toString(), false);
        QVERIFY(rec.wait(3));
        QCOMPARE(boxes.count(), 3);
    }

    void downloadResume_data()
    {
        QTest::addColumn<bool>("honourRange");
        QTest::newRow("206 appends") << true;
        QTest::newRow("200 replaces") << false;
    }
    void downloadResume()
    {
        QFETCH(bool, honourRange);
        const QByteArray body = "0123456789abcdefghij";
        server->route("GET", "/file", [=](const FakeHttpServer::Request &r) {
            return honourRange ? rangedReply(r, body)
                               : FakeHttpServer::Reply::text(200, body, "application/octet-stream");
        });
        QTemporaryDir dir;
        const QString path = dir.filePath("part.bin");
        // The file holds exactly as many bytes as the resume offset passed below. The 206 answer
        // then adds bytes 8 to 19 behind them.
        writeFile(path, body.left(8));
        QHttpExt client;
        Recorder rec(client);
        QVERIFY(client.download(server->url("/file").toString(), path, false, false, 8) != 0);
        QVERIFY(rec.wait(1));
        QVERIFY(!rec.finished.first().error);
        QCOMPARE(server->lastRequest().header("Range"), QByteArray("bytes=8-"));
        // Both rows end with the same 20 bytes. A server that ignores the range sends the whole
        // body with 200, and appending that would leave 28 bytes, so the client has to start the
        // file over.
        QCOMPARE(readFile(path), body);
    }

    void failedDownloads_data()
    {
        QTest::addColumn<bool>("resume");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fresh, 404: file removed") << false << false;
        QTest::newRow("fresh, cut: file removed") << false << true;
        QTest::newRow("resume, 404: partial kept") << true << false;
        QTest::newRow("resume, cut: partial kept and grown") << true << true;
    }
    void failedDownloads()
    {
        QFETCH(bool, resume);
        QFETCH(bool, cut);
        const QByteArray body(4000, 'b');
        if (cut) {
            server->route("GET", "/file", [=](const FakeHttpServer::Request &r) {
                FakeHttpServer::Reply reply = rangedReply(r, body);
                // The connection closes after 1000 body bytes although more were due, which the
                // client has to report as an error and not as a short but complete file.
                reply.closeAfterBodyBytes = 1000;
                return reply;
            });
        } else {
            server->route("GET", "/file", FakeHttpServer::Reply::text(404, "gone"));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("f.bin");
        if (resume)
            writeFile(path, QByteArray(10, 'b'));
        QHttpExt client;
        Recorder rec(client);
        // Overwrite is true in all rows, yet the resumed rows keep their partial file: a resume
        // offset continues a file even if it may be overwritten.
        QVERIFY(client.download(server->url("/file").toString(), path, false, true, resume ? 10 : 0) != 0);
        QVERIFY(rec.wait(1));
        QVERIFY(rec.finished.first().error);
        if (!resume) {
            // A fresh download that fails leaves nothing behind, so an incomplete file cannot be
            // taken for a finished one.
            QVERIFY(!QFile::exists(path));
        } else {
            const QByteArray kept = readFile(path);
            QVERIFY(kept.startsWith(QByteArray(10, 'b')));
            // No error page ever lands in the file.
            QCOMPARE(kept, QByteArray(kept.size(), 'b'));
            if (cut)
                QCOMPARE(kept.size(), 1010);
        }
    }

    void downloadRedirectKeepsRange()
    {
        const QByteArray body = "abcdefghijklmnopqrstuvwxyz";
        server->redirect("/moved", "/file");
        server->route("GET", "/file", [=](const FakeHttpServer::Request &r) { return rangedReply(r, body); });
        QTemporaryDir dir;
        const QString path = dir.filePath("f.bin");
        writeFile(path, body.left(5));
        QHttpExt client;
        Recorder rec(client);
        // The range has to be asked of the new address as well: the 21 letters after the first
        // five are then appended, making 26.
        client.download(server->url("/moved").toString(), path, false, false, 5);
        QVERIFY(rec.wait(1));
        QVERIFY(!rec.finished.first().error);
        QCOMPARE(readFile(path), body);
    }

    void downloadUnwritablePath()
    {
        QHttpExt client;
        // Overwriting is allowed, so no question comes up, and the failure to open the file ends
        // the call before anything is sent.
        QCOMPARE(client.download(server->url("/x").toString(), "/nonexistent-dir/sub/f.bin", false, true), 0);
        QVERIFY(!client.errorString().isEmpty());
        QCOMPARE(client.download(QString(), "/tmp/x"), 0);
        QCOMPARE(client.download(server->url("/x").toString(), QString()), 0);
    }

    void getSync()
    {
        // The length is given because the text holds a zero byte: 4 + 1 + 4 = 9. The synchronous
        // text ends at that zero, so body alone is expected.
        server->route("GET", "/sync", FakeHttpServer::Reply::text(200, QByteArray("body\0tail", 9)));
        server->redirect("/sync302", "/sync", 302);
        server->redirect("/syncloop", "/syncloop", 301);
        server->silent("/synchang");
        QHttpExt client;
        QString out;
        // getSync returns when the transfer is over, so no Recorder is needed. The second argument
        // receives the page on success and the error text on failure.
        QVERIFY(client.getSync(server->url("/sync").toString(), out));
        QCOMPARE(out, QStringLiteral("body"));
        QCOMPARE(server->lastRequest().header("User-Agent"), QHttpExt::defaultUserAgent().toLatin1());
        QVERIFY(client.getSync(server->url("/sync302").toString(), out));
        QCOMPARE(out, QStringLiteral("body"));
        QVERIFY(!client.getSync(server->url("/syncloop").toString(), out));
        QVERIFY(!client.getSync(server->url("/missing").toString(), out));
        QCOMPARE(out, QHttpExt::networkErrorText(QNetworkReply::ContentNotFoundError));

        // The silent route never answers, so the timeout alone ends the call. It is reported as a
        // timeout and not as a cancelled request, and the bound of 3000 ms leaves ample room above
        // 300.
        client.setSyncTimeout(300);
        QElapsedTimer t;
        t.start();
        QVERIFY(!client.getSync(server->url("/synchang").toString(), out));
        QCOMPARE(out, QHttpExt::networkErrorText(QNetworkReply::TimeoutError));
        QVERIFY(t.elapsed() < 3000);
    }

    void clientDestroyedWhileRunning()
    {
        server->silent("/hang");
        // Made on the heap so that it can be deleted while its request is running. The Recorder
        // outlives it here, unlike in the other tests, and would still receive a signal sent
        // during destruction.
        auto *client = new QHttpExt;
        Recorder rec(*client);
        client->get(server->url("/hang").toString());
        QVERIFY(server->waitForRequests(1));
        delete client;
        // A client that is gone reports nothing any more: only its
        // destruction could have.
        QVERIFY(rec.finished.isEmpty());
    }

private:
    // Replaced by init and released by cleanup, so a test must not keep a pointer to it beyond its
    // own run.
    QScopedPointer<FakeHttpServer> server;
};

// A full QApplication is created, since the sign-in dialog is a real widget.
QTEST_MAIN(TestQHttpExt)
#include "tst_qhttpext.moc"
