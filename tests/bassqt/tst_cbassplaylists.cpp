// Big playlists a station address may give: an .m3u of 100,000 entries is
// read up to its first 64 (each once) in every form the parser knows, and
// the engine's walk through a list of dead entries ends at a stop without
// trying the entries after it, while the window reads what kind of stream
// it is.
#include "enginetesthelpers.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "hangwatch.h"
#include "playlistparser.h"
#include "threads.h"

#include <QSignalSpy>
#include <QtTest>

using BASS::PlaylistParser;
using EngineTest::TestStream;
using EngineTest::waitFor;
using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;

class TestCBassPlaylists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bigM3uIsCapped_data();
    void bigM3uIsCapped();
    void stopEndsTheWalkThroughTheList();

private:
    FakeIcyServer m_server;
};

void TestCBassPlaylists::initTestCase()
{
    qRegisterMetaType<BASS::BassQt *>("BassQt*");
    QString error;
    QVERIFY2(BASS::CBass::InitBass(-1, &error, 5, true, 1000), qPrintable(error));
    QVERIFY(m_server.listen());
}

void TestCBassPlaylists::bigM3uIsCapped_data()
{
    const int entries = 100000;
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("#EXTINF lines") << QString::fromLatin1(FakeHttpServer::m3uPlaylist(entries, "http://h.example/e"))
                                   << "http://h.example/e1" << "http://h.example/e64";
    QString plain;
    QString quoted = QStringLiteral("[");
    for (int n = 1; n <= entries; ++n) {
        plain += QStringLiteral("http://h.example/p%1\r\n").arg(n);
        quoted += QStringLiteral("{\"file\": \"http://h.example/q%1\"},").arg(n);
    }
    QTest::newRow("plain lines") << plain << "http://h.example/p1" << "http://h.example/p64";
    QTest::newRow("\"file\" keys") << quoted << "http://h.example/q1" << "http://h.example/q64";
    // The same entry 100,000 times, then others: taken once.
    QString repeated = QStringLiteral("#EXTM3U\n");
    for (int n = 1; n <= entries; ++n)
        repeated += QStringLiteral("http://h.example/same\n");
    for (int n = 1; n <= 100; ++n)
        repeated += QStringLiteral("http://h.example/other%1\n").arg(n);
    QTest::newRow("one entry again and again") << repeated << "http://h.example/same" << "http://h.example/other63";
}

void TestCBassPlaylists::bigM3uIsCapped()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QStringList urls;
    {
        TestSupport::HangWatch watch(30000, "reading an .m3u of 100,000 entries");
        PlaylistParser::ParseM3U(text, urls);
    }
    QCOMPARE(urls.size(), 64);
    QCOMPARE(urls.first(), first);
    QCOMPARE(urls.last(), last);
    QCOMPARE(QSet<QString>(urls.begin(), urls.end()).size(), urls.size());
}

void TestCBassPlaylists::stopEndsTheWalkThroughTheList()
{
    // Sixty-four entries that all answer 404, each on its own path, so the
    // server tells which were tried.
    QStringList urls;
    for (int n = 0; n < 64; ++n)
        urls << m_server.url(QStringLiteral("/dead/%1").arg(n));
    TestStream stream;
    stream.SetConnectAttempts(1);
    stream.SetPlaylistURLs(urls);
    BASS::QtBassConnectThread thread(&stream);
    QSignalSpy finished(&thread, &BASS::QtBassConnectThread::signal_Finished);
    thread.start();
    // While the entries are tried, the window asks what kind of stream this
    // is (a file or not), as its volume and stream list do.
    int fileAnswers = 0;
    QVERIFY(waitFor(
        [&] {
            fileAnswers += stream.IsLocalFile() ? 1 : 0;
            return m_server.connections("/dead/3") > 0;
        },
        20000));
    thread.cancel();
    QVERIFY(waitFor([&] { return finished.count() == 1; }, 5000));
    thread.wait();
    QCOMPARE(fileAnswers, 0);

    // The entry being tried when the stop came is the last one tried.
    int tried = 0;
    for (int n = 0; n < 64; ++n)
        tried += m_server.connections(QByteArray("/dead/") + QByteArray::number(n)) > 0 ? 1 : 0;
    QVERIFY2(tried <= 5, qPrintable(QStringLiteral("%1 of the 64 entries tried").arg(tried)));
    QVERIFY(!stream.GetStreamHandle());
}

QTEST_GUILESS_MAIN(TestCBassPlaylists)
#include "tst_cbassplaylists.moc"
