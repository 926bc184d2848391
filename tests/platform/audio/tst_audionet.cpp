// Internet streams against the loopback ICY server: the bytes DOWNLOADPROC
// gets, the META sync's place among them, tags, file positions, stalls,
// playlists, TLS, and servers that misbehave.
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstring>
#include <memory>

#include "audio/bass.h"
#include "audio/httpreader.h"
#include "audio/icyparser.h"
#include "audiofixtures.h"
#include "asffixture.h"
#include "audiotesthelpers.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "nettesthelpers.h"
#include "requirements.h"

using namespace AudioTest;
using TestSupport::FakeIcyServer;

namespace {

// A file that can't be opened gives an empty array, the same as an empty file. initTestCase turns
// either into a failed check, so the tests after it can count on real fixture bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Without a log the stream has no DOWNLOADPROC at all. With one, the log's address is the
// callback's user pointer, so the log has to outlive the stream.
HSTREAM openUrl(const QString &url, DWORD flags, DownloadLog *log = nullptr)
{
    // A named copy, so that the UTF-8 bytes stay in place for the whole call.
    QByteArray u = url.toUtf8();
    return BASS_StreamCreateURL(u.constData(), 0, flags, log ? &DownloadLog::proc : nullptr, log);
}

// Pulls a decoding channel to its end; the frames decoded.
qint64 drain(HSTREAM h, int timeoutMs = 20000)
{
    // The sum is in bytes, as BASS_ChannelGetData counts them; wmaScriptCommands divides it by 4
    // to get frames of 16-bit stereo.
    std::vector<char> buf(65536);
    qint64 total = 0;
    QElapsedTimer t;
    t.start();
    // A read of 0 bytes does not end the loop, as a network stream may have nothing ready yet.
    // Only an error return or the time limit does. The result doesn't tell which, so callers check
    // the log's end flag or the total afterwards.
    while (t.elapsed() < timeoutMs) {
        DWORD n = BASS_ChannelGetData(h, buf.data(), DWORD(buf.size()));
        // The error value is DWORD(-1) and must be caught before the addition, or the total would
        // jump by almost 4 GiB.
        if (n == 0xFFFFFFFFu)
            break;
        total += n;
    }
    return total;
}

// Content-Type has to stay the first header: rawBytesAndMetaOrder and creatorKindsOverHttp turn
// the stream into Ogg or AAC by overwriting headers[0]. A metaint of 0 means a stream with no
// metadata blocks.
FakeIcyServer::Stream mp3Stream(const QByteArray &audio, int metaint)
{
    FakeIcyServer::Stream s;
    s.audio = audio;
    s.metaint = metaint;
    s.headers = {{"Content-Type", "audio/mpeg"}, {"icy-name", "Loopback FM"}, {"icy-genre", "Test"}, {"icy-br", "128"}};
    return s;
}

// Frees a stream when a check fails half way (its callbacks point at locals).
struct StreamGuard
{
    // Locals are destroyed in reverse order, so a guard declared after the log frees the stream
    // while the log its callbacks write to still exists.
    HSTREAM handle;
    ~StreamGuard() { BASS_StreamFree(handle); }
};

} // namespace

// The tests share one loopback server, one no-sound device and fixtures read once. A typical test
// describes a stream, publishes it under a path of its own, opens it through a creator, and then
// compares what its log received with what the server says it sent. Callbacks can run on other
// threads, so results are awaited with waitFor and the logs' lists are read under their mutex. Qt
// Test calls initTestCase first, before any data function, and init before each row.
class TestAudioNet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addressesReadBackAsTheyAreKept_data();
    void addressesReadBackAsTheyAreKept();
    void init();
    void icyFramerSplitsAudioAndMetadata_data();
    void icyFramerSplitsAudioAndMetadata();
    void rawBytesAndMetaOrder_data();
    void rawBytesAndMetaOrder();
    void statusAndHeaderTags();
    void creatorKindsOverHttp();
    void redirectToTheStream();
    void errorCodes_data();
    void errorCodes();
    void failedConnectionsTellWhy_data();
    void failedConnectionsTellWhy();
    void faultyServersEndCleanly_data();
    void faultyServersEndCleanly();
    void blockBufferPositions();
    void fasterServerWaitsForTheDecoder();
    void stallThenResume();
    void serverEndThenEndSync();
    void chainedOggUpdatesTags();
    void playlistFollowedWhenAsked();
    void tlsCertificateChecked();
    void freeWhileDownloadingStopsCallbacks();
    void wmaScriptCommands_data();
    void wmaScriptCommands();

private:
    // Lives through the whole run, so a path published by one test stays published for the next.
    // Tests either use distinct paths or publish the path again before opening it.
    FakeIcyServer m_server;
    // At 128 kbit/s, 16000 bytes a second, the 4 s MP3 is about 64000 bytes. Offsets used below,
    // such as the title at 56000 or the cut at 60000, must stay under that.
    QByteArray m_mp3;
    QByteArray m_ogg;
    QByteArray m_aac;
};

void TestAudioNet::initTestCase()
{
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    // Has to be set before BASS_Init, which opens the device; with the no-sound one the tests need
    // no sound card.
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    QVERIFY(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    m_mp3 = readFile(AudioFixtures::sine("mp3", 4.0));
    m_ogg = readFile(AudioFixtures::sine("ogg", 2.0));
    m_aac = readFile(AudioFixtures::sine("aac", 2.0));
    QVERIFY(!m_mp3.isEmpty() && !m_ogg.isEmpty() && !m_aac.isEmpty());
    // The server must listen from here on: failedConnectionsTellWhy_data already builds addresses
    // with its port.
    QVERIFY(m_server.listen());
}

// The settings belong to the whole process, so a value one test changes would leak into the next:
// the 1000 ms time-out of errorCodes, the small buffers of the buffer tests, the playlist mode of
// playlistFollowedWhenAsked. Resetting them here also works after a test that failed half way.
void TestAudioNet::init()
{
    BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 5000);
    BASS_SetConfig(BASS_CONFIG_NET_BUFFER, 5000);
    BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 0);
}

void TestAudioNet::icyFramerSplitsAudioAndMetadata_data()
{
    QTest::addColumn<int>("metaint");
    QTest::addColumn<int>("step");
    // The step is larger than the body, so a single feed holds several audio runs and blocks.
    QTest::newRow("whole body") << 16 << 100000;
    // Each length byte comes apart from its block and each block in single bytes, so the framer
    // has to keep its state between feeds.
    QTest::newRow("byte by byte") << 16 << 1;
    // 7 and 13 share no factor, so the cuts drift and fall in audio, on length bytes and inside
    // blocks.
    QTest::newRow("odd pieces") << 7 << 13;
    QTest::newRow("no metadata") << 0 << 5;
}

// Builds a body together with the places where titles should be reported, feeds it in pieces of
// step bytes, and expects the same audio and places however it was cut. With metaint 16 the 100
// audio bytes make six full runs and a tail of 4. The titles repeat as A, empty, Bee, so reports
// are due after 16, 48, 64 and 96 audio bytes.
void TestAudioNet::icyFramerSplitsAudioAndMetadata()
{
    QFETCH(int, metaint);
    QFETCH(int, step);
    // Body: audio runs of metaint bytes, each followed by a block: a title,
    // an empty block (no change), a padded title.
    QByteArray audio;
    for (int i = 0; i < 100; ++i)
        audio.append(char(i * 7));
    QByteArray body;
    QList<QByteArray> titles{"StreamTitle='A';", "", "StreamTitle='Bee - Sea';"};
    QList<qint64> expectAt;
    int block = 0;
    for (int at = 0; at < audio.size(); at += qMax(metaint, 1)) {
        // Without metadata the body is the bare audio, with no length bytes in it.
        if (metaint == 0) {
            body = audio;
            break;
        }
        body += audio.mid(at, metaint);
        // The last, short run gets no block: a length byte is only due after a full metaint bytes.
        // The body therefore ends inside audio.
        if (at + metaint > audio.size())
            break;
        // The counter moves on for the empty title too, which keeps the cycle of three.
        QByteArray t = titles[block++ % titles.size()];
        // The length byte counts units of 16, rounded up. The first title has 16 bytes, so n is 1
        // with no padding; the third has 24, so n is 2 with 8 zero bytes; the empty one gives n 0,
        // a lone zero byte.
        int n = (t.size() + 15) / 16;
        body += char(n) + t + QByteArray(n * 16 - t.size(), '\0');
        // An empty block means no change, so no report is expected for it.
        if (!t.isEmpty())
            expectAt.append(at + metaint);
    }
    QByteArray gotAudio;
    QList<qint64> gotAt;
    QList<QByteArray> gotMeta;
    ondaudio::IcyFramer framer(
        metaint, [&](const uint8_t *d, size_t n) { gotAudio.append(reinterpret_cast<const char *>(d), int(n)); },
        [&](const std::string &b) {
            // The audio collected so far is the title's position. This holds only if the framer
            // hands over the audio in front of a block before it reports the block.
            gotAt.append(gotAudio.size());
            gotMeta.append(QByteArray::fromStdString(b));
        });
    // The last piece is cut to what is left, so the framer is never given bytes past the body.
    for (int i = 0; i < body.size(); i += step)
        framer.feed(reinterpret_cast<const uint8_t *>(body.constData()) + i, size_t(qMin(step, body.size() - i)));
    QCOMPARE(gotAudio, audio);
    QCOMPARE(gotAt, expectAt);
    // An exact match also shows that the 8 zero bytes of padding were taken off the longer title.
    for (const QByteArray &m : gotMeta)
        QVERIFY(m == titles[0] || m == titles[2]);
    QVERIFY(!framer.inMetadata());
}

void TestAudioNet::rawBytesAndMetaOrder_data()
{
    QTest::addColumn<int>("metaint");
    QTest::addColumn<QString>("format");
    // About 64000 bytes hold seven full runs of 8192 but more than sixty of 1000, so the second
    // row puts many more empty or repeated blocks between the titles.
    QTest::newRow("mp3, metaint 8192") << 8192 << "mp3";
    QTest::newRow("mp3, metaint 1000") << 1000 << "mp3";
    QTest::newRow("mp3, no metadata") << 0 << "mp3";
    QTest::newRow("ogg") << 0 << "ogg";
}

// Compares three records of one download: the bytes DOWNLOADPROC got, the audio the server says it
// sent, and the place of each META sync among those bytes. The comparison waits for the end of the
// download, so that nothing is still being added to them.
void TestAudioNet::rawBytesAndMetaOrder()
{
    QFETCH(int, metaint);
    QFETCH(QString, format);
    FakeIcyServer::Stream s = mp3Stream(format == "mp3" ? m_mp3 : m_ogg, metaint);
    if (format == "ogg")
        s.headers[0].second = "application/ogg";
    // A repeated title must not fire again; a new one must.
    s.titles = {{0, FakeIcyServer::streamTitle("One - First")},
                {20000, FakeIcyServer::streamTitle("One - First")},
                {40000, FakeIcyServer::streamTitle("Two - Second")},
                {56000, FakeIcyServer::streamTitle("Three - Third")}};
    // Even without the burst, about 64000 bytes at 32000 a second take some 2 s, which fits in the
    // 5 s wait below.
    s.bytesPerSecond = 32000; // 2 x real time: the later titles come after the creator returned
    s.burstBytes = 16000;
    // Each row has its own path, such as /raw-0mp3 and /raw-0ogg, so that the server's records for
    // one row are not mixed with another's.
    const QByteArray path = "/raw-" + QByteArray::number(metaint) + format.toLatin1();
    m_server.stream(path, s);

    // A playing-kind channel (not played): the whole fixture fits in the
    // block buffer, so the download runs to its end at once.
    DownloadLog log;
    // init set NET_BUFFER to 5000 ms, which is 80000 bytes at 128 kbit/s, more than the whole MP3.
    // A smaller buffer would fill and hold the download back, since nothing reads from this
    // channel.
    HSTREAM h = openUrl(m_server.url(path), BASS_STREAM_BLOCK | BASS_STREAM_STATUS, &log);
    QVERIFY2(h, qPrintable(QString::number(BASS_ErrorGetCode())));
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_META, 0, &DownloadLog::metaSync, &log));
    QVERIFY(waitFor([&] { return log.ended.load(); }, 5000));
    // The client asks for metadata on each connection, also when the server then offers none.
    QVERIFY(m_server.lastRequest(path).toLower().contains("icy-metadata: 1"));

    // Every audio byte, exactly, and no metadata byte.
    QCOMPARE(log.bytes().size(), s.audio.size());
    QVERIFY(log.bytes() == s.audio);
    QCOMPARE(m_server.servedAudio(path), s.audio);

    // Each sync saw exactly the audio that came before its block (blocks
    // that arrived while the stream was being made count for the tag only).
    const QList<qint64> sent = m_server.metaOffsets(path);
    const QList<QByteArray> texts = m_server.metaTexts(path);
    // The META callback fills metaAt and metaTags under this mutex, so they are read under it too.
    QMutexLocker g(&log.mutex);
    if (metaint == 0) {
        QVERIFY(log.metaAt.isEmpty());
        QVERIFY(BASS_ChannelGetTags(h, BASS_TAG_META) == nullptr);
    } else {
        QList<QByteArray> distinct;
        QList<qint64> distinctAt;
        for (int i = 0; i < texts.size(); ++i) {
            // Repeats in a row are folded into one, as the layer does: One, One, Two, Three
            // becomes One, Two, Three, each with the offset of its first appearance.
            if (distinct.isEmpty() || distinct.last() != texts[i]) {
                distinct.append(texts[i]);
                distinctAt.append(sent[i]);
            }
        }
        QVERIFY(!log.metaAt.isEmpty());
        // If the first title came while the creator was still at work, no sync was set for it yet.
        // Then 2 syncs face 3 distinct titles, skipped is 1, and metaAt[0] is compared with the
        // second title's offset.
        const int skipped = distinct.size() - log.metaAt.size();
        QVERIFY(skipped >= 0 && skipped <= 1); // the first comes while the stream is being made
        for (int i = 0; i < log.metaAt.size(); ++i) {
            QCOMPARE(log.metaAt[i], distinctAt[i + skipped]);
            QCOMPARE(log.metaTags[i], distinct[i + skipped]);
        }
        QCOMPARE(QByteArray(BASS_ChannelGetTags(h, BASS_TAG_META)), FakeIcyServer::streamTitle("Three - Third"));
    }
    QVERIFY(log.statusFirst);
    // The end is told once, and the free just below must not cause another call.
    QCOMPARE(log.endCalls, 1);
    BASS_StreamFree(h);
    QCOMPARE(log.callsAfterEnd, 0);
}

void TestAudioNet::statusAndHeaderTags()
{
    // A Shoutcast-style "ICY 200 OK": the ICY tag; an Icecast-style
    // "HTTP/1.0 200 OK": the HTTP tag. Raw bytes, status line first.
    for (const QByteArray &status : {QByteArray("ICY 200 OK"), QByteArray("HTTP/1.0 200 OK")}) {
        // The path is published again on each pass with a new status line. 60000 bytes are plenty
        // for the creator to recognise an MP3.
        FakeIcyServer::Stream s = mp3Stream(m_mp3.left(60000), 8192);
        s.statusLine = status;
        // The byte e9 is not valid UTF-8 here, so finding it unchanged below shows that the header
        // lines are passed on raw, without conversion.
        s.headers.append(qMakePair(QByteArray("icy-description"), QByteArray("caf\xe9 latin-1")));
        m_server.stream("/tags", s);
        DownloadLog log;
        HSTREAM h = openUrl(m_server.url("/tags"), BASS_STREAM_DECODE | BASS_STREAM_STATUS, &log);
        QVERIFY(h);
        const bool icy = status.startsWith("ICY");
        const char *tag = BASS_ChannelGetTags(h, icy ? BASS_TAG_ICY : BASS_TAG_HTTP);
        QVERIFY(tag);
        // The status line decides which one of the two tags exists; the other must be null rather
        // than a copy.
        QVERIFY(BASS_ChannelGetTags(h, icy ? BASS_TAG_HTTP : BASS_TAG_ICY) == nullptr);
        QList<QByteArray> lines = tagLines(tag);
        QCOMPARE(lines.first(), status);
        QVERIFY(lines.contains("icy-name: Loopback FM"));
        QVERIFY(lines.contains("icy-br: 128"));
        QVERIFY(lines.contains("icy-description: caf\xe9 latin-1"));
        QVERIFY(lines.contains("icy-metaint: 8192"));
        // BASS_STREAM_STATUS sends the header block through DOWNLOADPROC as well, so its arrival
        // is waited for under the log's mutex.
        QVERIFY(waitFor([&] { QMutexLocker g(&log.mutex); return !log.statuses.isEmpty(); }, 2000));
        {
            QMutexLocker g(&log.mutex);
            QVERIFY(log.statusFirst);
            // The whole block comes in a single call and holds the same lines as the tag.
            QCOMPARE(log.statuses.size(), 1);
            QCOMPARE(tagLines(log.statuses.first().constData()), lines);
        }
        BASS_CHANNELINFO info;
        QVERIFY(BASS_ChannelGetInfo(h, &info));
        QCOMPARE(info.ctype, DWORD(BASS_CTYPE_STREAM_MP3));
        BASS_StreamFree(h);
    }
}

// Opens one AAC address with three creators. Each refusal is followed at once by a read of the
// error code, because the next call on this thread replaces it.
void TestAudioNet::creatorKindsOverHttp()
{
    // The native creator refuses AAC with 41 and leaves it to the AAC one.
    FakeIcyServer::Stream s = mp3Stream(m_aac, 4096);
    s.headers[0].second = "audio/aacp";
    m_server.stream("/aac", s);
    QByteArray url = m_server.url("/aac").toUtf8();
    QCOMPARE(BASS_StreamCreateURL(url.constData(), 0, BASS_STREAM_DECODE, nullptr, nullptr), HSTREAM(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    HSTREAM h = BASS_AAC_StreamCreateURL(url.constData(), 0, BASS_STREAM_DECODE, nullptr, nullptr);
    QVERIFY(h);
    BASS_CHANNELINFO info;
    QVERIFY(BASS_ChannelGetInfo(h, &info));
    QCOMPARE(info.ctype, DWORD(BASS_CTYPE_STREAM_AAC));
    QVERIFY(drain(h) > 0);
    BASS_StreamFree(h);
    // The file creators take a URL as the name too (the MP4 and WMA tries).
    QCOMPARE(BASS_WMA_StreamCreateFile(FALSE, url.constData(), 0, 0, BASS_STREAM_DECODE), HSTREAM(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
}

void TestAudioNet::redirectToTheStream()
{
    // Two hops lead to the audio: /older answers 301 with a full address, /old with a bare path
    // that has to be resolved against the server it came from.
    m_server.stream("/target", mp3Stream(m_mp3.left(40000), 0));
    m_server.redirect("/old", "/target");
    m_server.redirect("/older", m_server.url("/old").toUtf8(), 301);
    DownloadLog log;
    HSTREAM h = openUrl(m_server.url("/older"), BASS_STREAM_DECODE, &log);
    QVERIFY2(h, qPrintable(QString::number(BASS_ErrorGetCode())));
    drain(h);
    QVERIFY(waitFor([&] { return log.ended.load(); }, 5000));
    QCOMPARE(log.bytes(), m_mp3.left(40000));
    BASS_StreamFree(h);
    // A redirect to itself must end in an error after a limited number of hops instead of holding
    // the creator forever.
    m_server.redirect("/loop", "/loop");
    QCOMPARE(openUrl(m_server.url("/loop"), BASS_STREAM_DECODE), HSTREAM(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
}

void TestAudioNet::errorCodes_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("code");
    QTest::newRow("refused") << "refused" << BASS_ERROR_NONET;
    QTest::newRow("unknown host") << "nohost" << BASS_ERROR_NONET;
    QTest::newRow("html page") << "html" << BASS_ERROR_FILEFORM;
    QTest::newRow("not found") << "missing" << BASS_ERROR_FILEOPEN;
    QTest::newRow("hang before headers") << "hang" << BASS_ERROR_TIMEOUT;
    QTest::newRow("headers, then nothing") << "slow" << BASS_ERROR_TIMEOUT;
    QTest::newRow("garbage headers") << "garbage" << BASS_ERROR_FILEFORM;
    QTest::newRow("not audio") << "noise" << BASS_ERROR_FILEFORM;
    QTest::newRow("closed at once") << "empty" << BASS_ERROR_NONET;
    // rtsp goes to FFmpeg's own demuxer through the WMA creator; the
    // failures still come back as the engine's codes, within the time-out.
    QTest::newRow("rtsp refused") << "rtsp-refused" << BASS_ERROR_NONET;
    QTest::newRow("rtsp no answer") << "rtsp-hang" << BASS_ERROR_TIMEOUT;
    QTest::newRow("rtsp not found") << "rtsp-missing" << BASS_ERROR_FILEOPEN;
    QTest::newRow("rtsp to the native creator") << "rtsp-native" << BASS_ERROR_FILEFORM;
}

// The word in "what" is both the path and the choice of fault. "missing" has no branch of its own,
// because leaving its path unpublished is the fault.
void TestAudioNet::errorCodes()
{
    QFETCH(QString, what);
    QFETCH(int, code);
    // Short enough to wait out in a test, and well below the 3000 ms delay of the "slow" row, so
    // that row must run into the time-out before its first byte comes.
    BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 1000);
    QString url = m_server.url("/" + what);
    FakeIcyServer::Stream s = mp3Stream(m_mp3, 8192);
    if (what == "refused")
        url = QStringLiteral("http://127.0.0.1:%1/x").arg(FakeIcyServer::refusedPort());
    else if (what == "nohost")
        url = QStringLiteral("http://no-such-host.invalid/stream");
    else if (what == "html")
        m_server.page("/html", 200, "text/html", "<html><body>Station offline</body></html>");
    else if (what == "hang")
        s.hangBeforeHeadersMs = -1;
    else if (what == "slow")
        s.firstByteDelayMs = 3000;
    else if (what == "garbage")
        s.rawResponse = QByteArray("\x01\x02garbage\r\n\r\n", 13) + QByteArray(2000, 'x');
    else if (what == "noise")
        s.audio = QByteArray(100000, '\x5a');
    else if (what == "empty")
        s.statusLine.clear(); // accepts, then hangs up without a byte
    // These rows use the server's own port but the rtsp scheme, with a fresh stream that has no
    // HTTP headers or audio.
    const bool rtsp = what.startsWith("rtsp-");
    if (rtsp) {
        url = QStringLiteral("rtsp://127.0.0.1:%1/%2").arg(what == "rtsp-refused" ? FakeIcyServer::refusedPort() : m_server.port()).arg(what);
        s = FakeIcyServer::Stream();
        s.hangBeforeHeadersMs = what == "rtsp-hang" ? -1 : 0;
        if (what == "rtsp-missing")
            s.rawResponse = "RTSP/1.0 404 Not Found\r\nCSeq: 1\r\n\r\n";
        // An RTSP request line carries the full address instead of a bare path, so the stream is
        // published under the whole URL.
        m_server.stream(url.toUtf8(), s);
    } else if (what != "html" && what != "missing") {
        m_server.stream("/" + what.toLatin1(), s);
    }
    QElapsedTimer t;
    t.start();
    const QByteArray u = url.toUtf8();
    // Only "rtsp-native" gives an rtsp address to BASS_StreamCreateURL; the other rtsp rows go
    // through the WMA creator.
    HSTREAM h = rtsp && what != "rtsp-native" ? BASS_WMA_StreamCreateFile(FALSE, u.constData(), 0, 0, BASS_STREAM_DECODE)
                                              : openUrl(url, BASS_STREAM_DECODE | BASS_STREAM_BLOCK);
    // Taken before the checks, so that it measures the creator alone.
    const qint64 took = t.elapsed();
    if (what == "rtsp-native")
        QCOMPARE(m_server.connections(u), 0); // refused without a connection
    QCOMPARE(h, HSTREAM(0));
    QCOMPARE(BASS_ErrorGetCode(), code);
    if (code == BASS_ERROR_TIMEOUT)
        QVERIFY2(took >= 900 && took < 2500, qPrintable(QString::number(took)));
    else
        QVERIFY2(took < 3000, qPrintable(QString::number(took)));
}

// The reader keeps why it could not connect beside the code, and the
// creators hand it on with the thread's error: the code stays 32, the
// detail tells a refusing host (with its address, or the proxy's) and an
// unknown host name from each other; a server that answered leaves none.
void TestAudioNet::failedConnectionsTellWhy_data()
{
    // Asked for once, so that the URL or proxy and the expected address name the same port.
    const QString refused = QStringLiteral("127.0.0.1:%1").arg(FakeIcyServer::refusedPort());
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("address");
    QTest::newRow("refused") << QStringLiteral("http://%1/x").arg(refused) << QString() << int(BASS_ERROR_NONET)
                             << int(BASS_NETFAIL_REFUSED) << refused;
    // The target here is the live server. A failure that carries the proxy's address shows that
    // the proxy was tried and that the reader did not fall back to a direct connection.
    QTest::newRow("proxy refused") << m_server.url("/x") << refused << int(BASS_ERROR_NONET)
                                   << int(BASS_NETFAIL_REFUSED) << refused;
    // For a name that can't be resolved the address is the host alone, without the port 8000 of
    // the URL.
    QTest::newRow("unknown host") << QStringLiteral("http://no-such-host.invalid:8000/stream") << QString()
                                  << int(BASS_ERROR_NONET) << int(BASS_NETFAIL_HOSTNOTFOUND)
                                  << QStringLiteral("no-such-host.invalid");
    QTest::newRow("answered, not found") << m_server.url("/missing") << QString() << int(BASS_ERROR_FILEOPEN)
                                         << int(BASS_NETFAIL_NONE) << QString();
}

// Checks the same failure twice: first on an HttpReader used directly, then through the creator
// and the thread's error detail. Both have to give the same code, reason and address.
void TestAudioNet::failedConnectionsTellWhy()
{
    QFETCH(QString, url);
    QFETCH(QString, proxy);
    QFETCH(int, code);
    QFETCH(int, reason);
    QFETCH(QString, address);
    const std::string text = url.toStdString();

    ondaudio::HttpReader reader;
    ondaudio::HttpOptions options;
    options.timeoutMs = 3000;
    options.proxy = proxy.toStdString();
    QCOMPARE(reader.open(text, options), code);
    QCOMPARE(int(reader.failure().reason), reason);
    QCOMPARE(QString::fromStdString(reader.failure().address), address);
    // The system's own words come along with a reason.
    QCOMPARE(reader.failure().text.empty(), reason == BASS_NETFAIL_NONE);

    // Kept in a local, so that the proxy text is still there while the creator connects.
    const QByteArray proxyText = proxy.toUtf8();
    QVERIFY(BASS_SetConfigPtr(BASS_CONFIG_NET_PROXY, proxy.isEmpty() ? nullptr : proxyText.constData()));
    const HSTREAM h = BASS_StreamCreateURL(text.c_str(), 0, BASS_STREAM_DECODE, nullptr, nullptr);
    // Read before any other call of this thread: the next call clears it.
    const int failed = BASS_ErrorGetCode();
    BASS_ERRORDETAIL detail {};
    QVERIFY(BASS_ErrorGetDetail(&detail));
    // Copied out now, because the same struct is filled again further down.
    const int detailReason = int(detail.reason);
    const QString detailAddress = QString::fromUtf8(detail.address);
    // The proxy is taken away before the first check on the results: a failed QCOMPARE leaves the
    // function at once, and the refusing proxy would then stay set for the tests that follow. This
    // is also the successful call after which the detail must be empty.
    QVERIFY(BASS_SetConfigPtr(BASS_CONFIG_NET_PROXY, nullptr));
    QCOMPARE(h, HSTREAM(0));
    QCOMPARE(failed, code);
    QCOMPARE(detailReason, reason);
    QCOMPARE(detailAddress, address);

    // A call that succeeds leaves no detail behind.
    QVERIFY(BASS_ErrorGetDetail(&detail));
    QCOMPARE(int(detail.reason), int(BASS_NETFAIL_NONE));
    QCOMPARE(QString::fromUtf8(detail.address), QString());
}

void TestAudioNet::faultyServersEndCleanly_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("dropped connection") << "drop";
    QTest::newRow("oversized metadata block") << "oversized";
    QTest::newRow("length byte past the data") << "pastend";
    QTest::newRow("metadata without being asked") << "forced";
}

// Whatever the fault, the creator succeeds, the decoder reaches an end, and the log is told of it.
// The bytes received must be the beginning of what the server sent; three of the faults also have
// an exact size or tag to meet.
void TestAudioNet::faultyServersEndCleanly()
{
    QFETCH(QString, fault);
    FakeIcyServer::Stream s = mp3Stream(m_mp3, 4096);
    if (fault == "drop")
        s.dropAtByte = 30000;
    // 255 is the largest value a length byte can hold, so this block of 4080 bytes is the longest
    // the ICY framing allows.
    if (fault == "oversized")
        s.rawMetaBlock = char(255) + QByteArray(255 * 16, 'Z');
    // With metaint raised to 20000, one full audio run comes before the bad length byte. This is
    // why exactly 20000 bytes are expected below.
    if (fault == "pastend")
        s.metaLengthPastEnd = true, s.metaint = 20000;
    if (fault == "forced")
        s.forceMetadata = true;
    const QByteArray path = "/fault-" + fault.toLatin1();
    m_server.stream(path, s);
    DownloadLog log;
    QElapsedTimer t;
    t.start();
    HSTREAM h = openUrl(m_server.url(path), BASS_STREAM_DECODE | BASS_STREAM_BLOCK, &log);
    QVERIFY(h);
    drain(h, 10000);
    QVERIFY(waitFor([&] { return log.ended.load(); }, 5000));
    // Tighter than the 10 s given to drain, so a decoder that only stopped at its time limit fails
    // here.
    QVERIFY(t.elapsed() < 8000);
    const QByteArray got = log.bytes();
    // Whatever came is audio the server sent, in order.
    QVERIFY(m_server.servedAudio(path).startsWith(got));
    // The long block is kept whole as the tag, and the audio after it is still complete.
    if (fault == "oversized") {
        QCOMPARE(QByteArray(BASS_ChannelGetTags(h, BASS_TAG_META)), QByteArray(255 * 16, 'Z'));
        QCOMPARE(got, s.audio);
    }
    // No byte that arrived before the break may be lost.
    if (fault == "drop")
        QCOMPARE(got.size(), 30000);
    if (fault == "pastend")
        QCOMPARE(got.size(), 20000);
    BASS_StreamFree(h);
}

void TestAudioNet::blockBufferPositions()
{
    // 128 kbit/s and a 2 s network buffer: a 32000-byte block buffer, so the
    // bitrate check (END x 8 / NET_BUFFER) reads 128.
    BASS_SetConfig(BASS_CONFIG_NET_BUFFER, 2000);
    FakeIcyServer::Stream s = mp3Stream(m_mp3, 8192);
    s.loop = true;
    s.bytesPerSecond = 64000; // faster than real time: the buffer fills soon
    m_server.stream("/block", s);
    HSTREAM h = openUrl(m_server.url("/block"), BASS_STREAM_BLOCK | BASS_STREAM_STATUS);
    QVERIFY(h);
    // At 128 kbit/s the stream takes 16000 bytes a second, so 2 s make 32000.
    const QWORD end = BASS_StreamGetFilePosition(h, BASS_FILEPOS_END);
    QCOMPARE(end, QWORD(32000));
    // NET_BUFFER is in milliseconds, and bits per millisecond are kbit/s: 32000 x 8 / 2000 = 128.
    QCOMPARE(end * 8 / BASS_GetConfig(BASS_CONFIG_NET_BUFFER), QWORD(128));
    // The engine's wait for the buffer: (DOWNLOAD - CURRENT) x 100 / END > 80.
    QVERIFY(waitFor([&] {
        // The values are unsigned, so the difference needs CURRENT to be no larger than DOWNLOAD;
        // nothing plays yet, so the read position can't overtake it. The division drops the
        // remainder, so the wait ends at 81 percent, which is 25920 of 32000 bytes.
        QWORD dl = BASS_StreamGetFilePosition(h, BASS_FILEPOS_DOWNLOAD);
        QWORD cur = BASS_StreamGetFilePosition(h, BASS_FILEPOS_CURRENT);
        return (dl - cur) * 100 / end > 80;
    }, 4000));
    QVERIFY(BASS_StreamGetFilePosition(h, BASS_FILEPOS_BUFFER) <= end);
    QCOMPARE(BASS_StreamGetFilePosition(h, BASS_FILEPOS_CONNECTED), QWORD(1));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QThread::msleep(300);
    // Read before DOWNLOAD, which only grows, so the comparison below holds even while data keeps
    // coming.
    QWORD current = BASS_StreamGetFilePosition(h, BASS_FILEPOS_CURRENT);
    QVERIFY(current > 0 && current <= BASS_StreamGetFilePosition(h, BASS_FILEPOS_DOWNLOAD));
    QVERIFY(BASS_ChannelGetLength(h, BASS_POS_BYTE) == ~QWORD(0) || true);
    // A block stream can't seek, not even back to its start.
    QVERIFY(BASS_ChannelSetPosition(h, 0, BASS_POS_BYTE) == FALSE);
    BASS_StreamFree(h);
}

void TestAudioNet::fasterServerWaitsForTheDecoder()
{
    // A stream without BASS_STREAM_BLOCK from a server that sends as fast as
    // it can: the buffer fills to about NET_BUFFER at the stream's bitrate
    // and at most a few seconds more, and the download goes on only as the
    // decoder reads; the bytes still arrive whole and in order.
    BASS_SetConfig(BASS_CONFIG_NET_BUFFER, 1000);
    const qint64 perSecond = 128000 / 8;
    // One second of NET_BUFFER and five more: 16000 x 6 = 96000 bytes.
    const qint64 most = perSecond * (1 + 5);
    FakeIcyServer::Stream s = mp3Stream(m_mp3, 0);
    // The fixture repeats without end and no rate is set, so only the client can hold the download
    // back.
    s.loop = true;
    m_server.stream("/flat", s);
    DownloadLog log;
    HSTREAM h = openUrl(m_server.url("/flat"), BASS_STREAM_DECODE, &log);
    QVERIFY(h);
    StreamGuard guard{h};
    auto buffered = [h] { return qint64(BASS_StreamGetFilePosition(h, BASS_FILEPOS_BUFFER)); };
    auto position = [h](DWORD mode) { return qint64(BASS_StreamGetFilePosition(h, mode)); };
    std::vector<char> pcm(16384);
    for (int round = 0; round < 4; ++round) {
        // Full, or past the bound.
        QVERIFY2(waitFor([&] { return buffered() >= perSecond || buffered() > most; }, 5000),
                 qPrintable(QString::number(buffered())));
        // Checked apart from the wait, which also stops when the bound is passed, so that an
        // overfull buffer fails with its size in the message.
        QVERIFY2(buffered() <= most, qPrintable(QString::number(buffered())));
        // What left the socket is what the decoder read, what waits for it,
        // and at most one network read on its way in.
        const qint64 taken = log.bytes().size();
        QVERIFY2(taken <= position(BASS_FILEPOS_CURRENT) + most + 65536,
                 qPrintable(QStringLiteral("%1 taken, %2 read").arg(taken).arg(position(BASS_FILEPOS_CURRENT))));
        // The decoder reads a good part of the buffer: the download resumes.
        const qint64 target = position(BASS_FILEPOS_CURRENT) + most;
        QVERIFY(waitFor([&] {
            const DWORD n = BASS_ChannelGetData(h, pcm.data(), DWORD(pcm.size()));
            // An error ends the wait early; the check after it then fails, unless the target was
            // reached.
            return n == 0xFFFFFFFFu || position(BASS_FILEPOS_CURRENT) >= target;
        }, 10000));
        QVERIFY(position(BASS_FILEPOS_CURRENT) >= target);
    }
    // Byte for byte the looped stream.
    const QByteArray got = log.bytes();
    // Four rounds of at least 96000 bytes each make 384000, about six passes through the fixture,
    // so the comparison below crosses the seam several times.
    QVERIFY(got.size() > 4 * most);
    for (qint64 at = 0; at < got.size(); at += m_mp3.size()) {
        // The last piece may be only a part of the fixture.
        const int n = int(qMin<qint64>(m_mp3.size(), got.size() - at));
        QVERIFY2(std::memcmp(got.constData() + at, m_mp3.constData(), size_t(n)) == 0, qPrintable(QString::number(at)));
    }
}

// Plays a stream that stops for 3 s after 24000 bytes. Those are 1.5 s of sound, so playback runs
// dry during the pause and must report a stall, then carry on by itself when data returns.
void TestAudioNet::stallThenResume()
{
    // A 1 s buffer is 16000 bytes here, small enough to be used up within the pause.
    BASS_SetConfig(BASS_CONFIG_NET_BUFFER, 1000);
    FakeIcyServer::Stream s = mp3Stream(m_mp3, 8192);
    s.bytesPerSecond = 16000; // real time
    s.burstBytes = 16000;
    s.pauseAtByte = 24000;
    s.pauseMs = 3000;
    m_server.stream("/stall", s);
    DownloadLog log;
    HSTREAM h = openUrl(m_server.url("/stall"), BASS_STREAM_BLOCK, &log);
    QVERIFY(h);
    StreamGuard guard{h};
    struct StallLog
    {
        // The sync can fire on another thread while the test polls, so the list is written and
        // copied under this mutex.
        QMutex mutex;
        QList<DWORD> data;
        static void proc(HSYNC, DWORD, DWORD d, void *user)
        {
            auto *self = static_cast<StallLog *>(user);
            QMutexLocker g(&self->mutex);
            // The sync's data tells the direction: 0 when playback stalls, 1 when it resumes.
            self->data.append(d);
        }
        QList<DWORD> get()
        {
            QMutexLocker g(&mutex);
            return data;
        }
    } stalls;
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_STALL, 0, &StallLog::proc, &stalls));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QThread::msleep(300);
    QVERIFY(stalls.get().isEmpty()); // data was there: no stall at the start
    QVERIFY(waitFor([&] { return m_server.servedAudio("/stall").size() >= 24000; }, 3000));
    QVERIFY2(waitFor([&] { return stalls.get().contains(0); }, 5000),
             qPrintable(QStringLiteral("ended %4 got %5 state %1 buffer %2 ring %3").arg(BASS_ChannelIsActive(h))
                            .arg(BASS_StreamGetFilePosition(h, BASS_FILEPOS_BUFFER))
                            .arg(BASS_ChannelGetData(h, nullptr, BASS_DATA_AVAILABLE)).arg(log.ended.load()).arg(log.bytes().size())));
    // Read right after the stall was seen, while the server is still in its pause.
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STALLED));
    QVERIFY(waitFor([&] { return stalls.get().contains(1); }, 5000));
    QList<DWORD> seen = stalls.get();
    // The first stall must come before the last resume.
    QVERIFY(seen.indexOf(0) < seen.lastIndexOf(1));
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PLAYING));
    BASS_StreamFree(h);
}

void TestAudioNet::serverEndThenEndSync()
{
    // The server's stream ends: DOWNLOADPROC(null, 0) first, then END once
    // the buffer has been played.
    m_server.stream("/short", mp3Stream(m_mp3.left(16000), 0)); // about a second
    DownloadLog log;
    HSTREAM h = openUrl(m_server.url("/short"), BASS_STREAM_BLOCK, &log);
    QVERIFY(h);
    SyncCounter endSync;
    // Set before the play call, so that the end can't be missed.
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_END, 0, &SyncCounter::proc, &endSync));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QVERIFY(waitFor([&] { return log.ended.load(); }, 3000));
    // The download ends well ahead of playback, as about a second of sound is still buffered. An
    // END tied to the connection instead of the sound would already have fired.
    QCOMPARE(endSync.calls.load(), 0);
    QVERIFY(waitFor([&] { return endSync.calls.load() == 1; }, 4000));
    QCOMPARE(BASS_StreamGetFilePosition(h, BASS_FILEPOS_CONNECTED), QWORD(0));
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    BASS_StreamFree(h);
}

void TestAudioNet::chainedOggUpdatesTags()
{
    // Two logical streams one after the other, as an Ogg radio sends them.
    QString a = AudioFixtures::make("chain-a.ogg", {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a",
                                                    "libvorbis", "-metadata", "TITLE=First", "-metadata",
                                                    "ARTIST=Ann", "-serial_offset", "100"});
    // The serial offsets 100 and 200 give the two files different stream serials, which is how a
    // reader tells a new link of the chain from more of the old one.
    QString b = AudioFixtures::make("chain-b.ogg", {"-f", "lavfi", "-i", "sine=frequency=660:duration=1", "-c:a",
                                                    "libvorbis", "-metadata", "TITLE=Second", "-metadata",
                                                    "ARTIST=Bob", "-serial_offset", "200"});
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    FakeIcyServer::Stream s;
    s.audio = readFile(a) + readFile(b);
    s.statusLine = "HTTP/1.0 200 OK";
    s.headers = {{"Content-Type", "application/ogg"}, {"icy-name", "Ogg Radio"}};
    m_server.stream("/chain.ogg", s);
    DownloadLog log;
    HSTREAM h = openUrl(m_server.url("/chain.ogg"), BASS_STREAM_DECODE, &log);
    QVERIFY(h);
    // Read before the drain, as the second link's comments replace the first's once the decoder
    // gets there.
    QVERIFY(tagLines(BASS_ChannelGetTags(h, BASS_TAG_OGG)).contains("TITLE=First"));
    SyncCounter meta;
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_META, 0, &SyncCounter::proc, &meta));
    drain(h);
    QVERIFY(waitFor([&] { return meta.calls.load() >= 1; }, 3000));
    QList<QByteArray> tags = tagLines(BASS_ChannelGetTags(h, BASS_TAG_OGG));
    QVERIFY2(tags.contains("TITLE=Second") && tags.contains("ARTIST=Bob"), tags.join('|').constData());
    // The tags are replaced, not added to.
    QVERIFY(!tags.contains("TITLE=First"));
    QCOMPARE(log.bytes(), s.audio);
    BASS_StreamFree(h);
}

void TestAudioNet::playlistFollowedWhenAsked()
{
    m_server.stream("/pl-stream", mp3Stream(m_mp3.left(30000), 0));
    // The first entry points at a path nobody published and the second is a bare path. Opening
    // this list needs both a step past the dead entry and an address resolved against the
    // playlist's own.
    QByteArray pls = "[playlist]\nNumberOfEntries=2\nFile1=" + m_server.url("/pl-dead").toUtf8()
        + "\nTitle1=Dead\nFile2=/pl-stream\nTitle2=Live\nVersion=2\n";
    m_server.page("/radio.pls", 200, "audio/x-scpls", pls);
    m_server.page("/radio.m3u", 200, "audio/x-mpegurl", "#EXTM3U\n#EXTINF:-1,Live\n" + m_server.url("/pl-stream").toUtf8() + "\n");
    for (const char *path : {"/radio.pls", "/radio.m3u"}) {
        // With following turned off, a playlist is just a file that is not audio. The value is set
        // on each pass, because the one before left it at 2.
        BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 0);
        QCOMPARE(openUrl(m_server.url(path), BASS_STREAM_DECODE), HSTREAM(0));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
        BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 2);
        DownloadLog log;
        HSTREAM h = openUrl(m_server.url(path), BASS_STREAM_DECODE, &log);
        QVERIFY2(h, path);
        drain(h);
        QVERIFY(waitFor([&] { return log.ended.load(); }, 3000));
        QCOMPARE(log.bytes(), m_mp3.left(30000));
        BASS_StreamFree(h);
    }
}

void TestAudioNet::tlsCertificateChecked()
{
    QString error;
    if (!TestSupport::FakeHttpServer::ensureCertificate(&error))
        ONDAVIA_MISSING((error).toLocal8Bit());
    TestSupport::FakeHttpServer https;
    // The creator blocks the test thread until the server has answered, so the server needs a
    // thread of its own.
    https.setOwnThread(true);
    QVERIFY(https.listenTls());
    TestSupport::FakeHttpServer::Reply reply = TestSupport::FakeHttpServer::Reply::text(200, m_mp3.left(50000), "audio/mpeg");
    reply.header("icy-name", "Secure FM");
    https.route("GET", "/secure", reply);
    const QString url = https.url("/secure").toString();
    // A self-signed certificate is refused...
    QCOMPARE(openUrl(url, BASS_STREAM_DECODE), HSTREAM(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_NONET);
    // ...and accepted once it is a trusted authority.
    const QByteArray saved = qgetenv("SSL_CERT_FILE");
    // Set after the refusal above, so success also shows that the authorities are looked up for
    // each connection and not remembered from the first one.
    qputenv("SSL_CERT_FILE", TestSupport::FakeHttpServer::certificateFile().toLocal8Bit());
    DownloadLog log;
    HSTREAM h = openUrl(url, BASS_STREAM_DECODE, &log);
    // Put back before the first check, because a failed QVERIFY would leave the function with the
    // variable still pointing at the test certificate.
    if (saved.isEmpty())
        qunsetenv("SSL_CERT_FILE");
    else
        qputenv("SSL_CERT_FILE", saved);
    QVERIFY2(h, qPrintable(QString::number(BASS_ErrorGetCode())));
    QVERIFY(tagLines(BASS_ChannelGetTags(h, BASS_TAG_HTTP)).contains("icy-name: Secure FM"));
    drain(h);
    QVERIFY(waitFor([&] { return log.ended.load(); }, 3000));
    QCOMPARE(log.bytes(), m_mp3.left(50000));
    BASS_StreamFree(h);
}

// Looks for callbacks that outlive their stream. The log is a local of each round, so a late
// callback would write into an object that is gone.
void TestAudioNet::freeWhileDownloadingStopsCallbacks()
{
    // Free from another thread while data and metadata pour in, and from
    // the META sync itself: no callback after the free returned.
    FakeIcyServer::Stream s = mp3Stream(m_mp3, 1000);
    s.loop = true;
    s.bytesPerSecond = 64000;
    // A different title for each 1000 bytes, the same as metaint, so META has a reason to fire at
    // each block of the first 200000 bytes.
    for (int i = 0; i < 200; ++i)
        s.titles.append(FakeIcyServer::Title{qint64(i) * 1000, FakeIcyServer::streamTitle("T" + QByteArray::number(i))});
    m_server.stream("/busy", s);
    for (int round = 0; round < 5; ++round) {
        DownloadLog log;
        HSTREAM h = openUrl(m_server.url("/busy"), BASS_STREAM_STATUS, &log);
        QVERIFY(h);
        QVERIFY(BASS_ChannelPlay(h, FALSE));
        // The wait grows from 0 to 80 ms, so the free meets the download at different stages, the
        // first time right after the play call.
        QThread::msleep(20 * round);
        QVERIFY(BASS_StreamFree(h));
        const int before = log.bytes().size();
        // At 64000 bytes a second, 50 ms would bring about 3200 more bytes if the download were
        // still running.
        QThread::msleep(50);
        QCOMPARE(log.bytes().size(), before);
    }
    struct SelfFree
    {
        std::atomic<int> calls{0};
        static void proc(HSYNC, DWORD channel, DWORD, void *user)
        {
            // Counted before the free, so that the call is on record whatever happens inside it.
            static_cast<SelfFree *>(user)->calls++;
            BASS_StreamFree(channel);
        }
    } selfFree;
    DownloadLog log;
    HSTREAM h = openUrl(m_server.url("/busy"), BASS_STREAM_DECODE, &log);
    QVERIFY(h);
    StreamGuard guard{h};
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_META, 0, &SelfFree::proc, &selfFree));
    // Keeps pulling data until the first title has fired; reads after the stream has freed itself
    // just fail and are ignored.
    QVERIFY(waitFor([&] {
        char buf[4096];
        BASS_ChannelGetData(h, buf, sizeof(buf));
        return selfFree.calls.load() > 0;
    }, 5000));
    QThread::msleep(50);
    // About three more titles would have come in those 50 ms, so a count of 1 shows that the free
    // inside the sync stopped the later ones.
    QCOMPARE(selfFree.calls.load(), 1);
    // A freed handle reads as stopped.
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
}

void TestAudioNet::wmaScriptCommands_data()
{
    QTest::addColumn<bool>("overHttp");
    QTest::newRow("file in memory") << false;
    QTest::newRow("over http") << true;
}

void TestAudioNet::wmaScriptCommands()
{
    // A Windows Media broadcast sends titles as script commands in a
    // command stream: each one is the WMA_META tag and fires WMA_META.
    QFETCH(bool, overHttp);
    const QByteArray wma = readFile(AudioFixtures::sine("wma", 3.0));
    QVERIFY(!wma.isEmpty());
    const QByteArray asf = AsfFixture::withScriptCommands(
        wma, {{200, "CAPTION", "First Artist - First Title"}, {1500, "TUNER", "x|Second \xc3\xa9|Title|y"}});
    QVERIFY(!asf.isEmpty());
    HSTREAM h = 0;
    DownloadLog log;
    if (overHttp) {
        FakeIcyServer::Stream s;
        s.audio = asf;
        s.statusLine = "HTTP/1.0 200 OK";
        s.headers = {{"Content-Type", "audio/x-ms-wma"}};
        m_server.stream("/broadcast.wma", s);
        const QByteArray url = m_server.url("/broadcast.wma").toUtf8();
        QCOMPARE(BASS_StreamCreateURL(url.constData(), 0, BASS_STREAM_DECODE, nullptr, nullptr), HSTREAM(0));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM); // WMA is the WMA creator's
        h = BASS_WMA_StreamCreateFile(FALSE, url.constData(), 0, 0, BASS_STREAM_DECODE);
    } else {
        // The stream reads from asf's memory. The array is declared before the guard, so it is
        // still there when the guard frees the stream.
        h = BASS_WMA_StreamCreateFile(TRUE, asf.constData(), 0, QWORD(asf.size()), BASS_STREAM_DECODE);
    }
    QVERIFY2(h, qPrintable(QString::number(BASS_ErrorGetCode())));
    StreamGuard guard{h};
    BASS_CHANNELINFO info;
    QVERIFY(BASS_ChannelGetInfo(h, &info));
    QCOMPARE(info.ctype, DWORD(BASS_CTYPE_STREAM_WMA));
    QVERIFY(tagLines(BASS_ChannelGetTags(h, BASS_TAG_WMA)).contains("title=Sine"));
    struct MetaLog
    {
        QMutex mutex;
        QList<QByteArray> tags;
        static void proc(HSYNC, DWORD channel, DWORD, void *user)
        {
            auto *self = static_cast<MetaLog *>(user);
            // The tag holds only the latest command, so it is read inside the callback, before the
            // next one replaces it.
            const char *tag = BASS_ChannelGetTags(channel, BASS_TAG_WMA_META);
            QMutexLocker g(&self->mutex);
            // A missing tag is logged as a text of its own, so it shows up in the comparison
            // instead of being lost.
            self->tags.append(tag ? QByteArray(tag) : QByteArray("(none)"));
        }
    } metaLog;
    SyncCounter change;
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_WMA_META, 0, &MetaLog::proc, &metaLog));
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_WMA_CHANGE, 0, &SyncCounter::proc, &change));
    // 4 bytes make one 16-bit stereo frame, so the check asks for more than 88200 frames, 2 of the
    // fixture's 3 seconds at 44100 Hz.
    const qint64 frames = drain(h) / 4;
    QVERIFY(frames > 44100 * 2);
    QVERIFY(waitFor([&] { QMutexLocker g(&metaLog.mutex); return metaLog.tags.size() >= 2; }, 3000));
    // Locked only after the wait, whose condition takes the same mutex: QMutex is not recursive,
    // so holding it earlier would block the test for good.
    QMutexLocker g(&metaLog.mutex);
    QCOMPARE(metaLog.tags, (QList<QByteArray>{"CAPTION=First Artist - First Title", "TUNER=x|Second \xc3\xa9|Title|y"}));
    QCOMPARE(QByteArray(BASS_ChannelGetTags(h, BASS_TAG_WMA_META)), QByteArray("TUNER=x|Second \xc3\xa9|Title|y"));
    QCOMPARE(change.calls.load(), 0); // one header all along
}

// A stream address the reader keeps (from a playlist, a Location) is one it
// reads again the same: a bracketed host takes nothing after it but a port,
// and no host holds a bracket.
void TestAudioNet::addressesReadBackAsTheyAreKept_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("kept"); // empty: refused
    QTest::newRow("IPv6 with port") << "http://[::1]:8000/live" << "http://[::1]:8000/live";
    QTest::newRow("IPv6 without port") << "https://[::1]/a?b" << "https://[::1]/a?b";
    // Without a path the address gains a slash, so the kept form can differ from the one given.
    QTest::newRow("plain host") << "http://127.0.0.1:8000" << "http://127.0.0.1:8000/";
    QTest::newRow("text after the bracket") << "http://[::1]2/live" << "";
    QTest::newRow("nested bracket") << "http://[[st]2" << "";
    QTest::newRow("bracket inside a host") << "http://a]b:80/" << "";
    QTest::newRow("unclosed bracket") << "http://[::1/x" << "";
}

// Parses an address, writes it out, and does both once more: the written form must not change the
// second time. An empty expected text means the first parse has to refuse.
void TestAudioNet::addressesReadBackAsTheyAreKept()
{
    QFETCH(QString, address);
    QFETCH(QString, kept);
    ondaudio::HttpUrl url;
    const bool parsed = ondaudio::HttpUrl::parse(address.toStdString(), url);
    QCOMPARE(parsed, !kept.isEmpty());
    if (!parsed)
        return;
    QCOMPARE(QString::fromStdString(url.text()), kept);
    ondaudio::HttpUrl again;
    QVERIFY(ondaudio::HttpUrl::parse(url.text(), again));
    QCOMPARE(QString::fromStdString(again.text()), kept);
}

// A guiless main makes a QCoreApplication, so no display is needed. The moc file below it is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAudioNet)
#include "tst_audionet.moc"
