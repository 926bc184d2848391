// Internet streams from a real Icecast server on loopback, fed by our own
// source client: the listener headers, the META sync after an admin title
// update (MP3 with ICY framing; Ogg with a new chain), the raw bytes
// DOWNLOADPROC delivers, and the end of the download when the source goes.
#include <QFile>
#include <QTest>

#include "audio/bass.h"
#include "audiofixtures.h"
#include "audiotesthelpers.h"
#include "icecastserver.h"
#include "nettesthelpers.h"
#include "requirements.h"

using namespace AudioTest;
using TestSupport::IcecastServer;
using TestSupport::IcecastSource;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

HSTREAM openUrl(const QString &url, DWORD flags, DownloadLog *log)
{
    const QByteArray u = url.toUtf8();
    return BASS_StreamCreateURL(u.constData(), 0, flags, &DownloadLog::proc, log);
}

bool hasLine(const QList<QByteArray> &lines, const QByteArray &line)
{
    for (const QByteArray &l : lines)
        if (l.toLower() == line.toLower())
            return true;
    return false;
}

struct StreamGuard
{
    HSTREAM handle;
    ~StreamGuard() { BASS_StreamFree(handle); }
};

const IcecastSource::HeaderList kStationHeaders = {
    {"Ice-Name", "Loopback FM"}, {"Ice-Genre", "Test"}, {"Ice-Bitrate", "128"}, {"Ice-Description", "Ondavia tests"}};

} // namespace

class TestAudioIcecast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mp3MountHeadersMetaAndRawBytes();
    void oggMountNewChainOnTitleUpdate();
    void missingMount();

private:
    IcecastServer m_server;
    QByteArray m_mp3;
    QByteArray m_ogg;
};

void TestAudioIcecast::initTestCase()
{
    if (!IcecastServer::available())
        ONDAVIA_MISSING("icecast2 is not installed");
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    QVERIFY(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 5000);
    m_mp3 = readFile(AudioFixtures::sine("mp3", 10.0));
    m_ogg = readFile(AudioFixtures::sine("ogg", 12.0));
    QVERIFY(!m_mp3.isEmpty() && !m_ogg.isEmpty());
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void TestAudioIcecast::cleanupTestCase()
{
    m_server.stop();
}

void TestAudioIcecast::mp3MountHeadersMetaAndRawBytes()
{
    IcecastSource source;
    IcecastSource::Options o;
    o.contentType = "audio/mpeg";
    o.data = m_mp3;
    o.loop = true;
    o.bytesPerSecond = 32000; // twice real time
    o.burstBytes = 32000;
    o.headers = kStationHeaders;
    QVERIFY2(source.start(m_server, "/live.mp3", o), qPrintable(source.errorText()));
    QVERIFY(source.waitForBytes(40000));

    DownloadLog log;
    HSTREAM h = openUrl(m_server.url("/live.mp3"), BASS_STREAM_BLOCK | BASS_STREAM_STATUS, &log);
    QVERIFY2(h, qPrintable(QString::number(BASS_ErrorGetCode()) + " " + m_server.errorLog()));
    StreamGuard guard{h};
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_META, 0, &DownloadLog::metaSync, &log));
    SyncCounter endSync;
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_END, 0, &SyncCounter::proc, &endSync));
    QVERIFY(BASS_ChannelPlay(h, FALSE));

    // Icecast answers "HTTP/1.0 200 OK" with the station's icy-* headers.
    const QList<QByteArray> lines = tagLines(BASS_ChannelGetTags(h, BASS_TAG_HTTP));
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), QByteArray("HTTP/1.0 200 OK"));
    QVERIFY2(hasLine(lines, "icy-name:Loopback FM") && hasLine(lines, "icy-genre:Test") && hasLine(lines, "icy-br:128"),
             lines.join('|').constData());
    QVERIFY(hasLine(lines, "Content-Type: audio/mpeg"));
    int metaint = 0;
    for (const QByteArray &l : lines)
        if (l.toLower().startsWith("icy-metaint:"))
            metaint = l.mid(12).trimmed().toInt();
    QVERIFY(metaint > 0);
    BASS_CHANNELINFO info;
    QVERIFY(BASS_ChannelGetInfo(h, &info));
    QCOMPARE(info.ctype, DWORD(BASS_CTYPE_STREAM_MP3));

    // A new title through the admin request: META fires with it.
    const QByteArray title = "Loop Artist - Fresh \xc3\xa9 Title";
    QVERIFY(m_server.updateMetadata("/live.mp3", title));
    const QByteArray expected = "StreamTitle='" + title + "';";
    QVERIFY2(waitFor([&] {
        QMutexLocker g(&log.mutex);
        return log.metaTags.contains(expected);
    }, 8000), qPrintable(QString::number(log.metaTags.size())));
    QCOMPARE(QByteArray(BASS_ChannelGetTags(h, BASS_TAG_META)), expected);
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PLAYING));
    QVERIFY(BASS_ChannelGetPosition(h, BASS_POS_BYTE) > 0);

    // Each META came exactly at a block boundary of the audio DOWNLOADPROC got.
    {
        QMutexLocker g(&log.mutex);
        QVERIFY(log.statusFirst);
        for (qint64 at : log.metaAt)
            QCOMPARE(at % metaint, qint64(0));
    }
    // The raw bytes are a run of what the source sent: no metadata byte in them.
    const QByteArray got = log.bytes();
    QVERIFY(got.size() > metaint);
    const QByteArray sent = source.sent();
    QVERIFY2(sent.indexOf(got) >= 0, qPrintable(QStringLiteral("%1 bytes not found in %2").arg(got.size()).arg(sent.size())));

    // The source leaves: the download ends (DOWNLOADPROC(null, 0)), then END.
    source.stop();
    QVERIFY(waitFor([&] { return log.ended.load(); }, 8000));
    QVERIFY(waitFor([&] { return endSync.calls.load() == 1; }, 8000));
    QCOMPARE(log.endCalls, 1);
}

void TestAudioIcecast::oggMountNewChainOnTitleUpdate()
{
    // Icecast gives an Ogg Vorbis mount a new comment header on a title
    // update: the layer follows the chain, the OGG tag changes, META fires.
    IcecastSource source;
    IcecastSource::Options o;
    o.contentType = "application/ogg";
    o.data = m_ogg;
    o.bytesPerSecond = 2.0 * m_ogg.size() / 12.0;
    o.burstBytes = m_ogg.size() / 6;
    o.headers = kStationHeaders;
    QVERIFY2(source.start(m_server, "/live.ogg", o), qPrintable(source.errorText()));
    QVERIFY(source.waitForBytes(o.burstBytes));

    DownloadLog log;
    HSTREAM h = openUrl(m_server.url("/live.ogg"), BASS_STREAM_DECODE | BASS_STREAM_STATUS, &log);
    QVERIFY2(h, qPrintable(QString::number(BASS_ErrorGetCode()) + " " + m_server.errorLog()));
    StreamGuard guard{h};
    BASS_CHANNELINFO info;
    QVERIFY(BASS_ChannelGetInfo(h, &info));
    QCOMPARE(info.ctype, DWORD(BASS_CTYPE_STREAM_OGG));
    QVERIFY(hasLine(tagLines(BASS_ChannelGetTags(h, BASS_TAG_OGG)), "TITLE=Sine"));
    QVERIFY(hasLine(tagLines(BASS_ChannelGetTags(h, BASS_TAG_HTTP)), "icy-name:Loopback FM"));
    SyncCounter meta;
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_META, 0, &SyncCounter::proc, &meta));
    QVERIFY(m_server.updateMetadata("/live.ogg", "Ogg Song"));
    std::vector<char> buf(16384);
    QVERIFY2(waitFor([&] {
        BASS_ChannelGetData(h, buf.data(), DWORD(buf.size()));
        return meta.calls.load() > 0;
    }, 10000), "no META sync");
    QVERIFY2(hasLine(tagLines(BASS_ChannelGetTags(h, BASS_TAG_OGG)), "title=Ogg Song"),
             tagLines(BASS_ChannelGetTags(h, BASS_TAG_OGG)).join('|').constData());

    // What DOWNLOADPROC delivered is an Ogg file of its own (a raw recording).
    source.stop();
    QVERIFY(waitFor([&] {
        BASS_ChannelGetData(h, buf.data(), DWORD(buf.size()));
        return log.ended.load();
    }, 8000));
    const QByteArray raw = log.bytes();
    QVERIFY(raw.startsWith("OggS"));
    HSTREAM file = BASS_StreamCreateFile(TRUE, raw.constData(), 0, QWORD(raw.size()), BASS_STREAM_DECODE);
    QVERIFY(file);
    qint64 decoded = 0;
    for (;;) {
        DWORD n = BASS_ChannelGetData(file, buf.data(), DWORD(buf.size()));
        if (n == 0xFFFFFFFFu || n == 0)
            break;
        decoded += n;
    }
    QVERIFY(decoded > 44100 * 2 * 4); // more than a second of sound
    BASS_StreamFree(file);
}

void TestAudioIcecast::missingMount()
{
    DownloadLog log;
    QCOMPARE(openUrl(m_server.url("/nothing-here.mp3"), BASS_STREAM_DECODE, &log), HSTREAM(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
    QCOMPARE(log.bytes().size(), 0);
}

QTEST_GUILESS_MAIN(TestAudioIcecast)
#include "tst_audioicecast.moc"
