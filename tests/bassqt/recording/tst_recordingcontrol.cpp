// Recording what a station of the loopback ICY server plays: raw copies split
// at each new title or kept in one file, compared byte for byte with the
// audio the server sent; a disk that fills up during a recording.
#include "audiofixtures.h"
#include "fakeicyserver.h"
#include "recordingtesthelpers.h"

#include <QTemporaryDir>

#include <csignal>
#include "requirements.h"

using EngineTest::EventLog;
using EngineTest::waitFor;
using RecordingTest::RecordingStream;
using TestSupport::FakeIcyServer;

class TestRecordingControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void rawCopySplitByTitle();
    void oneFileForTheWholeRecording();
    void codecChangeStartsAFileNamedAfterIt_data();
    void codecChangeStartsAFileNamedAfterIt();
    void fullDiskStopsWithWriteError();
    void stopWithoutRecording();

private:
    FakeIcyServer::Stream station(int seconds) const;
    QByteArray m_mp3;
    FakeIcyServer m_server;
};

void TestRecordingControl::initTestCase()
{
    qRegisterMetaType<BASS::BassQt *>("BassQt*");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    // A file that grows past the size limit fails its write instead of
    // ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    QString error;
    QVERIFY2(BASS::CBass::InitBass(-1, &error, 5, true, 1000), qPrintable(error));
    QFile f(AudioFixtures::sine(QStringLiteral("mp3"), 17.0));
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_mp3 = f.readAll();
    QVERIFY(m_mp3.size() > 16 * 16000);
    QVERIFY(m_server.listen());
}

void TestRecordingControl::init()
{
    BASS_SetConfig(BASS_CONFIG_NET_BUFFER, 1000);
}

FakeIcyServer::Stream TestRecordingControl::station(int seconds) const
{
    FakeIcyServer::Stream s;
    s.audio = m_mp3.left(seconds * 16000);
    s.metaint = 8192;
    s.headers = {{"icy-name", "Loopback FM"}, {"icy-br", "128"}};
    s.bytesPerSecond = 24000;
    s.burstBytes = 16000;
    return s;
}

void TestRecordingControl::rawCopySplitByTitle()
{
    // Seventeen seconds of audio in eight and a half: the titles after the
    // first split come 2.8 s apart, past the least time between two splits
    // (2 s).
    FakeIcyServer::Stream s = station(17);
    s.bytesPerSecond = 32000;
    s.titles = {{0, FakeIcyServer::streamTitle("Ann - Go")},
                {73728, FakeIcyServer::streamTitle("Bob - Hi")},
                {163840, FakeIcyServer::streamTitle("Cid - Yo")},
                {253952, FakeIcyServer::streamTitle("Dee - Ok")}};
    m_server.stream("/split", s);
    QTemporaryDir dir;
    // A file of the third title is there already: its recording gets " (1)"
    // before the extension.
    QFile taken(dir.filePath(QStringLiteral("Cid - Yo.mp3")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("keep");
    taken.close();

    RecordingStream stream;
    EventLog log(&stream);
    QVERIFY(RecordingTest::connectStream(stream, m_server.url(QStringLiteral("/split"))));
    QVERIFY(waitFor([&] { return stream.GetCurrentSong().artist() == QLatin1String("Ann"); }, 5000));
    QVERIFY(stream.IsRecordingOk()); // the bytes so far wait in the pre-record buffer
    QVERIFY(stream.StartRecordingWithSplitting(dir.path(), 0));
    QVERIFY(stream.IsRecording());
    QCOMPARE(stream.GetRecordingFileName(), QStringLiteral("Ann - Go.mp3"));
    QCOMPARE(stream.GetRecordingPath(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("Ann - Go.mp3"))));

    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_END) == 1; }, 20000));
    QVERIFY(m_server.finished("/split"));
    stream.StopRecording();
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_RECORDING_STOPPED) == 1; }, 2000));
    QVERIFY(!stream.IsRecording());
    QCOMPARE(log.count(BASS::WM_BASS_WRITE_ERROR), 0);

    const QByteArray served = m_server.servedAudio("/split");
    const QList<qint64> at = m_server.metaOffsets("/split");
    QCOMPARE(served, s.audio);
    QCOMPARE(at, (QList<qint64>{8192, 73728, 163840, 253952}));
    QCOMPARE(RecordingTest::filesIn(dir.path()),
             (QStringList{"Ann - Go.mp3", "Bob - Hi.mp3", "Cid - Yo (1).mp3", "Cid - Yo.mp3", "Dee - Ok.mp3"}));
    QCOMPARE(RecordingTest::readAll(dir.filePath(QStringLiteral("Cid - Yo.mp3"))), QByteArray("keep"));

    // The first file: the part of the first title that had arrived, up to
    // the second title; then every title exactly, up to the stream's end.
    const QByteArray first = RecordingTest::readAll(dir.filePath(QStringLiteral("Ann - Go.mp3")));
    QVERIFY(first.size() > 16000);
    QVERIFY(served.left(int(at[1])).endsWith(first));
    QCOMPARE(RecordingTest::readAll(dir.filePath(QStringLiteral("Bob - Hi.mp3"))), served.mid(int(at[1]), int(at[2] - at[1])));
    QCOMPARE(RecordingTest::readAll(dir.filePath(QStringLiteral("Cid - Yo (1).mp3"))),
             served.mid(int(at[2]), int(at[3] - at[2])));
    QCOMPARE(RecordingTest::readAll(dir.filePath(QStringLiteral("Dee - Ok.mp3"))), served.mid(int(at[3])));
    // Split files count on: the byte counter covers the whole recording.
    QCOMPARE(stream.GetRecordedBytes(), quint64(served.size() - (at[1] - first.size())));
    stream.Stop(0);
}

void TestRecordingControl::oneFileForTheWholeRecording()
{
    FakeIcyServer::Stream s = station(4);
    s.titles = {{0, FakeIcyServer::streamTitle("Ann - Go")}, {40000, FakeIcyServer::streamTitle("Bob - Hi")}};
    // The station names itself: that text never leaves the recording folder.
    s.headers = {{"icy-name", "../../Loopback/FM"}, {"icy-br", "128"}};
    m_server.stream("/one", s);
    QTemporaryDir dir;

    RecordingStream stream;
    EventLog log(&stream);
    QVERIFY(RecordingTest::connectStream(stream, m_server.url(QStringLiteral("/one"))));
    QVERIFY(waitFor([&] { return stream.GetCurrentSong().artist() == QLatin1String("Ann"); }, 5000));
    const QDateTime started = QDateTime::currentDateTime();
    // MP3 recorded as MP3: the stream's own bytes.
    QVERIFY(stream.StartRecordingWithoutSplitting(dir.path(), 1));
    QCOMPARE(stream.GetRecordMode(), 2);
    QVERIFY(stream.GetEncoderCommandLine().isEmpty());
    const QString name = stream.GetRecordingFileName();
    QVERIFY2(name.startsWith(QStringLiteral("-..-Loopback-FM - ")) && name.endsWith(QStringLiteral(".mp3")),
             qPrintable(name));
    QCOMPARE(QFileInfo(stream.GetRecordingPath()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QVERIFY(name.contains(QLocale().toString(started.date(), QStringLiteral("dd.MMM.yyyy"))));

    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_END) == 1; }, 20000));
    QCOMPARE(stream.GetCurrentSong().artist(), QStringLiteral("Bob"));
    stream.StopRecording();
    QCOMPARE(RecordingTest::filesIn(dir.path()), QStringList{name});
    const QByteArray served = m_server.servedAudio("/one");
    const QByteArray file = RecordingTest::readAll(dir.filePath(name));
    QVERIFY(file.size() > served.size() - m_server.metaOffsets("/one").value(1));
    QVERIFY(served.endsWith(file));
    stream.Stop(0);
}

void TestRecordingControl::codecChangeStartsAFileNamedAfterIt_data()
{
    // Recorded as it comes (format 0), and as MP3 of an MP3 stream (a copy).
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("split");
    QTest::newRow("raw, split by title") << 0 << true;
    QTest::newRow("raw, one file") << 0 << false;
    QTest::newRow("mp3 copy") << 1 << true;
}

void TestRecordingControl::codecChangeStartsAFileNamedAfterIt()
{
    // A station that says MP3 and sends four seconds of MP3, then AAC: each
    // file holds one codec and is named after it.
    QFETCH(int, format);
    QFETCH(bool, split);
    QFile aacFile(AudioFixtures::sine(QStringLiteral("aac"), 4.0));
    QVERIFY(aacFile.open(QIODevice::ReadOnly));
    const QByteArray aac = aacFile.readAll();
    FakeIcyServer::Stream s = station(4);
    const int change = s.audio.size();
    s.audio += aac;
    s.titles = {{0, FakeIcyServer::streamTitle("Ann - Go")}};
    const QByteArray path = "/codec" + QByteArray::number(format) + (split ? "s" : "o");
    m_server.stream(path, s);
    QTemporaryDir dir;

    RecordingStream stream;
    EventLog log(&stream);
    QVERIFY(RecordingTest::connectStream(stream, m_server.url(QString::fromLatin1(path))));
    QVERIFY(waitFor([&] { return stream.GetCurrentSong().artist() == QLatin1String("Ann"); }, 5000));
    QVERIFY(split ? stream.StartRecordingWithSplitting(dir.path(), format)
                  : stream.StartRecordingWithoutSplitting(dir.path(), format));
    const QString first = stream.GetRecordingPath();
    QVERIFY2(first.endsWith(QLatin1String(".mp3")), qPrintable(first));
    // The AAC bytes go to a file of their own, whole.
    QVERIFY(waitFor([&] { return m_server.finished(path); }, 20000));
    const QString second = stream.GetRecordingPath();
    QVERIFY2(second.endsWith(QLatin1String(".aac")), qPrintable(second));
    QCOMPARE(stream.GetRawCodec(), int(BASS::AudioFrames::Aac));
    QCOMPARE(QFileInfo(second).completeBaseName(), QFileInfo(first).completeBaseName());
    const QByteArray served = m_server.servedAudio(path);
    QVERIFY(waitFor([&] { return RecordingTest::readAll(second).size() >= served.size() - change; }, 10000));
    stream.StopRecording();
    QCOMPARE(log.count(BASS::WM_BASS_WRITE_ERROR), 0);
    QCOMPARE(RecordingTest::filesIn(dir.path()).size(), 2);

    const QByteArray mp3Part = RecordingTest::readAll(first);
    QVERIFY(mp3Part.size() > 16000);
    QVERIFY(served.left(change).endsWith(mp3Part));
    QCOMPARE(RecordingTest::readAll(second), served.mid(change));
    // What a decoder reads in each is what its name says.
    QCOMPARE(AudioFixtures::probe(first).codec, QStringLiteral("mp3"));
    QCOMPARE(AudioFixtures::probe(second).codec, QStringLiteral("aac"));
    QVERIFY(RecordingTest::decodedSeconds(first) > 1.0);
    QVERIFY(RecordingTest::decodedSeconds(second) > 3.5);
    stream.Stop(0);
}

void TestRecordingControl::fullDiskStopsWithWriteError()
{
    FakeIcyServer::Stream s = station(8);
    s.loop = true;
    s.titles = {{0, FakeIcyServer::streamTitle("Ann - Go")}};
    m_server.stream("/full", s);
    QTemporaryDir dir;

    RecordingStream stream;
    EventLog log(&stream);
    QVERIFY(RecordingTest::connectStream(stream, m_server.url(QStringLiteral("/full"))));
    QVERIFY(waitFor([&] { return stream.GetCurrentSong().artist() == QLatin1String("Ann"); }, 5000));
    const int limit = 64000;
    {
        // The disk fills up at 64000 bytes: the write that reaches it is
        // short, the rest and the writes after it fail.
        RecordingTest::FileSizeLimit full(limit);
        QVERIFY(full.ok());
        QVERIFY(stream.StartRecordingWithSplitting(dir.path(), 0));
        QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_WRITE_ERROR) == 1; }, 15000));
        QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_RECORDING_STOPPED) == 1; }, 2000));
    }
    QVERIFY(log.indexOf(BASS::WM_BASS_WRITE_ERROR, 0) < log.indexOf(BASS::WM_BASS_RECORDING_STOPPED, 0));
    QVERIFY(!stream.IsRecording());
    QVERIFY(stream.IsPlaying()); // the station plays on
    const QString path = dir.filePath(QStringLiteral("Ann - Go.mp3"));
    const QByteArray file = RecordingTest::readAll(path);
    QCOMPARE(file.size(), limit);
    // What was written is the stream as served, and it plays.
    QVERIFY(m_server.servedAudio("/full").contains(file));
    QVERIFY(RecordingTest::decodedSeconds(path) > 3.0);

    // The next recording starts afresh (a free disk again).
    QVERIFY(stream.StartRecordingWithoutSplitting(dir.path(), 0));
    QVERIFY(waitFor([&] { return QFileInfo(stream.GetRecordingPath()).size() > limit; }, 10000));
    stream.StopRecording();
    QCOMPARE(log.count(BASS::WM_BASS_WRITE_ERROR), 1);

    // A file that cannot be created: the text names it.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
    QVERIFY(!stream.StartRecording(missing, 0));
    QVERIFY(!stream.IsRecording());
    QCOMPARE(stream.errors().size(), 1);
    QVERIFY2(stream.errors().first().contains(QStringLiteral("Unable to create output file")),
             qPrintable(stream.errors().first()));
    QVERIFY(stream.errors().first().contains(QDir::toNativeSeparators(missing)));
    stream.Stop(0);
}

void TestRecordingControl::stopWithoutRecording()
{
    RecordingStream stream;
    EventLog log(&stream);
    QVERIFY(!stream.IsRecording());
    stream.StopRecording();
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_RECORDING_STOPPED) == 1; }, 2000));
    // Nothing open: nothing to record from, and no file appears.
    QTemporaryDir dir;
    QVERIFY(!stream.StartRecording(dir.path(), 1));
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_RECORDING_STOPPED) == 2; }, 2000));
    QVERIFY(!stream.IsRecording());
}

QTEST_MAIN(TestRecordingControl)
#include "tst_recordingcontrol.moc"
