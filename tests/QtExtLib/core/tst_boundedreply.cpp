// The bounded road every reply from outside takes: a reply that never ends,
// a gzip bomb, a 200 MB body (announced or not), a server that goes quiet
// and a picture that lies about its size each end with a notice that says
// which bound they met, and the most bytes any reply held at once (the
// road's own counter) never passes the cap. A playlist's reply is cut at its
// cap and read as far as that; a real picture and a compressed page pass.
#include "boundedreply.h"
#include "fakehttpserver.h"
#include "qhttpext.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

using QT_EXT::BoundedReply;
using QT_EXT::QHttpExt;
using QT_EXT::ReplyBounds;
using TestSupport::FakeHttpServer;

namespace {

constexpr qint64 Cap = 1024 * 1024;

struct Outcome
{
    bool finished = false;
    bool error = false;
    QString errorText;
    QByteArray data;
};

// One GET through a client with the given bounds, to its end.
Outcome fetch(const QUrl &url, const ReplyBounds &bounds)
{
    QHttpExt client;
    client.setRawOnly(true);
    client.setReplyBounds(bounds);
    Outcome outcome;
    QObject::connect(&client, &QHttpExt::sig_Finished, [&outcome](const QHttpExt::httpInfo *info) {
        if (!info)
            return;
        outcome.finished = true;
        outcome.error = info->error;
        outcome.errorText = info->errorText;
        outcome.data = info->data;
    });
    if (client.get(url.toString()) == 0)
        return outcome;
    QTest::qWaitFor([&outcome] { return outcome.finished; }, 60000);
    return outcome;
}

ReplyBounds testBounds(bool pictures = false)
{
    ReplyBounds bounds;
    bounds.maxBodyBytes = Cap;
    bounds.idleTimeoutMs = 300;
    bounds.totalTimeoutMs = 30000;
    bounds.checkPictures = pictures;
    return bounds;
}

FakeHttpServer::Reply endless()
{
    FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(200, QByteArray(64 * 1024, 'x'), "audio/x-mpegurl");
    reply.repeat = 0;
    return reply;
}

} // namespace

class TestBoundedReply : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hostileReplies_data();
    void hostileReplies();
    void playlistCutAtItsCap_data();
    void playlistCutAtItsCap();
    void soundRepliesPass();

private:
    FakeHttpServer m_server;
};

void TestBoundedReply::init()
{
    if (m_server.port() == 0)
        QVERIFY(m_server.listen());
    BoundedReply::resetCounters();
}

void TestBoundedReply::hostileReplies_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<FakeHttpServer::Reply>("reply");
    QTest::addColumn<bool>("pictures");
    QTest::addColumn<QString>("notice");

    QTest::newRow("a reply that never ends") << QByteArray("/endless") << endless() << false
                                             << QStringLiteral("larger than 1 MB");
    QTest::newRow("a gzip bomb (2 GiB inflated)")
        << QByteArray("/bomb") << FakeHttpServer::Reply::gzipBomb("<html>", qint64(2) << 30, "text/html") << false
        << QStringLiteral("larger than 1 MB");
    QTest::newRow("200 MB announced") << QByteArray("/big") << FakeHttpServer::Reply::oversized(200 << 20, true)
                                      << false << QStringLiteral("larger than 1 MB: it was not read");
    QTest::newRow("200 MB, no length") << QByteArray("/big-quiet")
                                       << FakeHttpServer::Reply::oversized(200 << 20, false) << false
                                       << QStringLiteral("larger than 1 MB");
    FakeHttpServer::Reply quiet = FakeHttpServer::Reply::text(200, "#EXTM3U\n", "audio/x-mpegurl");
    quiet.hangAfterHead = true;
    QTest::newRow("a server that goes quiet") << QByteArray("/quiet") << quiet << false
                                              << QStringLiteral("sent nothing for 0.3 s");
    QTest::newRow("a JPEG claiming 20000 x 20000")
        << QByteArray("/liar.jpg") << FakeHttpServer::Reply::jpegClaiming(20000, 20000) << true
        << QStringLiteral("claims 20000 x 20000 pixels");
    QTest::newRow("a PNG of 30000 x 30000") << QByteArray("/huge.png") << FakeHttpServer::Reply::hugePng(30000, 30000)
                                            << true << QStringLiteral("claims 30000 x 30000 pixels");
}

void TestBoundedReply::hostileReplies()
{
    QFETCH(QByteArray, path);
    QFETCH(FakeHttpServer::Reply, reply);
    QFETCH(bool, pictures);
    QFETCH(QString, notice);
    m_server.route("GET", path, reply);

    const Outcome outcome = fetch(m_server.url(QString::fromLatin1(path)), testBounds(pictures));
    QVERIFY(outcome.finished);
    QVERIFY(outcome.error);
    QVERIFY2(outcome.errorText.contains(notice), qPrintable(outcome.errorText));
    QVERIFY(outcome.errorText.contains(QStringLiteral("127.0.0.1")));
    QVERIFY(outcome.data.isEmpty());
    const QT_EXT::ReplyRoadCounters counters = BoundedReply::counters();
    QCOMPARE(counters.boundsMet, 1);
    QVERIFY2(counters.largestHeldBytes <= Cap, qPrintable(QString::number(counters.largestHeldBytes)));
}

void TestBoundedReply::playlistCutAtItsCap_data()
{
    QTest::addColumn<FakeHttpServer::Reply>("reply");
    QTest::newRow("a playlist that never ends") << endless();
    QTest::newRow("a gzip-bomb playlist")
        << FakeHttpServer::Reply::gzipBomb("#EXTM3U\nhttp://127.0.0.1:9/one\n", qint64(2) << 30, "audio/x-mpegurl");
    QTest::newRow("a 200 MB playlist") << FakeHttpServer::Reply::oversized(200 << 20, true);
}

void TestBoundedReply::playlistCutAtItsCap()
{
    QFETCH(FakeHttpServer::Reply, reply);
    m_server.route("GET", "/list.m3u", reply);
    const ReplyBounds bounds = ReplyBounds::playlists();

    const Outcome outcome = fetch(m_server.url(QStringLiteral("/list.m3u")), bounds);
    QVERIFY(outcome.finished);
    QVERIFY2(!outcome.error, qPrintable(outcome.errorText));
    // The head, up to the cap and not a byte more.
    QCOMPARE(qint64(outcome.data.size()), bounds.maxBodyBytes);
    QCOMPARE(BoundedReply::counters().boundsMet, 1);
    QVERIFY(BoundedReply::counters().largestHeldBytes <= bounds.maxBodyBytes);
}

void TestBoundedReply::soundRepliesPass()
{
    // A real logo, checked and handed on whole; a compressed page, inflated.
    const FakeHttpServer::Reply logo = FakeHttpServer::Reply::png(120, 80);
    const QByteArray png = logo.body;
    m_server.route("GET", "/logo.png", logo);
    m_server.route("GET", "/page", FakeHttpServer::Reply::gzipBomb("<html>", 200000, "text/html"));
    // An XML document is no picture, though an image reader may take it for
    // a vector one.
    const QByteArray feed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Casts</title>"
                            "</channel></rss>";
    m_server.route("GET", "/feed.xml", FakeHttpServer::Reply::text(200, feed, "text/xml"));

    const Outcome picture = fetch(m_server.url(QStringLiteral("/logo.png")), ReplyBounds::logos());
    QVERIFY2(!picture.error, qPrintable(picture.errorText));
    QCOMPARE(picture.data, png);

    const Outcome xml = fetch(m_server.url(QStringLiteral("/feed.xml")), ReplyBounds::pages());
    QVERIFY2(!xml.error, qPrintable(xml.errorText));
    QCOMPARE(xml.data, feed);

    const Outcome page = fetch(m_server.url(QStringLiteral("/page")), testBounds());
    QVERIFY2(!page.error, qPrintable(page.errorText));
    QCOMPARE(page.data.size(), 200000);
    QVERIFY(page.data.startsWith("<html>"));
    QCOMPARE(BoundedReply::counters().boundsMet, 0);
}

QTEST_MAIN(TestBoundedReply)
#include "tst_boundedreply.moc"
