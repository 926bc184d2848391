// Re-encoded recordings: each format's encoder started by the engine, the
// files decoded again with the ffmpeg program to the duration that played;
// splitting an encoded recording at new titles; encoder failures.
#include "audiofixtures.h"
#include "encodercommand.h"
#include "fakeicyserver.h"
#include "recordingtesthelpers.h"

#include <QTemporaryDir>

#include <csignal>
#include "requirements.h"

using EngineTest::EventLog;
using EngineTest::waitFor;
using RecordingTest::RecordingStream;
using TestSupport::FakeIcyServer;

namespace {

class MissingEncoderStream : public RecordingStream
{
public:
    QString GetEncoderExe(int format) override
    {
        return format == 4 ? QStringLiteral("ondavia-no-such-encoder") : RecordingStream::GetEncoderExe(format);
    }
};

} // namespace

// An "encoder" that ends at once.
class EndingEncoderStream : public RecordingStream
{
public:
    QString GetEncoderExe(int format) override
    {
        return format == 6 ? QStringLiteral("true") : RecordingStream::GetEncoderExe(format);
    }
};

class TestRecordingEncoders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void encodedFileDuration_data();
    void encodedFileDuration();
    void encodedSplitLosesNoAudio();
    void encoderOutputWriteFailure();
    void startFailures();
    void encoderProgramEnds();
    void inputRecordingToWma();

private:
    // Records the local file from its start to its end; the recording's path.
    QString recordWholeFile(RecordingStream &stream, const QString &source, const QString &folder, int format);
    QString m_wav;
};

void TestRecordingEncoders::initTestCase()
{
    qRegisterMetaType<BASS::BassQt *>("BassQt*");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures and to decode");
    for (const char *program : {"lame", "oggenc", "flac"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            ONDAVIA_MISSING("the encoder programs lame, oggenc and flac are needed");
    }
    std::signal(SIGXFSZ, SIG_IGN);
    QString error;
    QVERIFY2(BASS::CBass::InitBass(-1, &error, 5, true, 1000), qPrintable(error));
    m_wav = AudioFixtures::sine(QStringLiteral("wav"), 2.0);
    QVERIFY(!m_wav.isEmpty());
}

QString TestRecordingEncoders::recordWholeFile(RecordingStream &stream, const QString &source, const QString &folder,
                                               int format)
{
    if (!stream.OpenFile(source, 0, false)) {
        qWarning() << "cannot open" << source;
        return QString();
    }
    if (!stream.StartRecordingWithoutSplitting(folder, format)) {
        qWarning() << "cannot start recording" << format;
        return QString();
    }
    const QString path = stream.GetRecordingPath();
    // Opened without connecting: no syncs, so the end is the channel stopping.
    if (!stream.Play(0) || !waitFor([&] { return stream.GetActiveState() == BASS_ACTIVE_STOPPED; }, 15000)) {
        qWarning() << "no end of" << source;
        return QString();
    }
    stream.StopRecording();
    stream.Stop(0);
    return path;
}

void TestRecordingEncoders::encodedFileDuration_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("commandLine"); // the options after the program

    QTest::newRow("mp3") << "wav" << 1 << ".mp3" << "--cbr -b128 -r -s 44.1  -";
    QTest::newRow("wma") << "wav" << 2 << ".wma" << "--vbr -q90 -s44100 -c2";
    QTest::newRow("aac+") << "wav" << 3 << ".aac" << " - - --silent --rawpcm 44100 2 16";
    QTest::newRow("ogg") << "wav" << 4 << ".ogg" << "-B16 -C2 -R44100 -q5 - -r";
    QTest::newRow("flac") << "wav" << 6 << ".flac"
                          << "-c --force-raw-format --endian=little --sample-rate=44100 --channels=2 --bps=16 "
                             "--sign=signed -";
    QTest::newRow("aac") << "wav" << 8 << ".aac" << "-b64 -P -X -R44100 -C2 - -";
    // Local OGG, FLAC and WMA files have no stream bytes to copy: format 0
    // re-encodes them into their own format.
    QTest::newRow("raw of a local ogg") << "ogg" << 0 << ".ogg" << "-B16 -C2 -R44100 -q5 - -r";
    QTest::newRow("raw of a local flac") << "flac" << 0 << ".flac" << "";
    QTest::newRow("raw of a local wma") << "wma" << 0 << ".wma" << "";
    // Nor do other local files: they are encoded as what their names say.
    QTest::newRow("mp3 of a local mp3") << "mp3" << 1 << ".mp3" << "--cbr -b128 -r -s 44.1  -";
    QTest::newRow("raw of a local wav") << "wav" << 0 << ".mp3" << "--cbr -b128 -r -s 44.1  -";
    QTest::newRow("raw of a local aac") << "aac" << 0 << ".aac" << "-b64 -P -X -R44100 -C2 - -";
}

void TestRecordingEncoders::encodedFileDuration()
{
    QFETCH(QString, source);
    QFETCH(int, format);
    QFETCH(QString, extension);
    QFETCH(QString, commandLine);
    const QString input = source == QLatin1String("wav") ? m_wav : AudioFixtures::sine(source, 2.0);
    QVERIFY(!input.isEmpty());
    QTemporaryDir dir;
    RecordingStream stream;
    // The settings' default option texts.
    stream.SetEncoderOptions(1, QStringLiteral("--cbr -b128"));
    stream.SetEncoderOptions(2, QStringLiteral("--vbr -q5"));
    stream.SetEncoderOptions(3, QStringLiteral("--cbr"));
    stream.SetEncoderOptions(4, QStringLiteral("-q5"));
    const QString path = recordWholeFile(stream, input, dir.path(), format);
    QVERIFY2(!path.isEmpty(), qPrintable(stream.errors().join('\n')));
    QVERIFY(stream.errors().isEmpty());
    QVERIFY(path.endsWith(extension));
    // No station name and no tags: the station part of the name says so.
    QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("Unknown Station - ")), qPrintable(path));
    QCOMPARE(RecordingTest::filesIn(dir.path()).size(), 1);
    if (!commandLine.isEmpty()) {
        const QString line = stream.GetEncoderCommandLine();
        QVERIFY2(line.endsWith(commandLine), qPrintable(line));
        if (format != 2) {
            static const QMap<QString, int> formatOf{{".mp3", 1}, {".aac", 8}, {".ogg", 4}, {".flac", 6}};
            const QString program = BASS::EncoderCommand::programName(format == 0 ? formatOf.value(extension) : format);
            QVERIFY2(BASS::EncoderCommand::splitArguments(line).first().endsWith(program), qPrintable(line));
        }
    }
    const double seconds = RecordingTest::decodedSeconds(path);
    QVERIFY2(qAbs(seconds - 2.0) <= 0.1, qPrintable(QStringLiteral("%1 s in %2").arg(seconds).arg(path)));
}

void TestRecordingEncoders::encodedSplitLosesNoAudio()
{
    const QString fixture = AudioFixtures::sine(QStringLiteral("mp3"), 16.0);
    QFile f(fixture);
    QVERIFY(f.open(QIODevice::ReadOnly));
    FakeIcyServer server;
    QVERIFY(server.listen());
    FakeIcyServer::Stream s;
    s.audio = f.readAll();
    s.metaint = 8192;
    s.headers = {{"icy-name", "Loopback FM"}, {"icy-br", "128"}};
    // Sixteen seconds of audio in five and a half.
    s.bytesPerSecond = 48000;
    s.burstBytes = 16000;
    // Two splits, each to a new encoder: at the first title after the start
    // and three seconds later. The title half a second after the first split
    // comes too soon after it and goes on in that file.
    s.titles = {{0, FakeIcyServer::streamTitle("Artist 0 - Title")},
                {6 * 8192, FakeIcyServer::streamTitle("Artist 1 - Title")},
                {9 * 8192, FakeIcyServer::streamTitle("Artist 2 - Title")},
                {24 * 8192, FakeIcyServer::streamTitle("Artist 3 - Title")}};
    const QStringList expected{"Artist 0 - Title.flac", "Artist 1 - Title.flac", "Artist 3 - Title.flac"};
    server.stream("/live", s);
    QTemporaryDir dir;

    RecordingStream stream;
    EventLog log(&stream);
    QVERIFY(RecordingTest::connectStream(stream, server.url(QStringLiteral("/live"))));
    QVERIFY(waitFor([&] { return stream.GetCurrentSong().artist() == QLatin1String("Artist 0"); }, 5000));
    // The stream goes on while the recording starts: the first recorded
    // block lies between the positions read before and after the start.
    const quint64 from = BASS_ChannelGetPosition(stream.GetStreamHandle(), BASS_POS_BYTE);
    QVERIFY(stream.StartRecordingWithSplitting(dir.path(), 6));
    const quint64 started = BASS_ChannelGetPosition(stream.GetStreamHandle(), BASS_POS_BYTE);
    const double before = BASS_ChannelBytes2Seconds(stream.GetStreamHandle(), from);
    const double after = BASS_ChannelBytes2Seconds(stream.GetStreamHandle(), started);
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_END) == 1; }, 20000));
    // The stream plays to its end and is freed with it (and its encoder).
    const double total = RecordingTest::decodedSeconds(fixture);
    const double played = total - before;
    const double playedSinceStart = total - after;
    stream.StopRecording();
    stream.Stop(0);
    QVERIFY(stream.errors().isEmpty());

    QCOMPARE(RecordingTest::filesIn(dir.path()), expected);
    double recorded = 0;
    for (const QString &name : RecordingTest::filesIn(dir.path())) {
        // Every file is a complete FLAC stream.
        const double seconds = RecordingTest::decodedSeconds(dir.filePath(name));
        QVERIFY2(seconds >= 0 || RecordingTest::readAll(dir.filePath(name)).startsWith("fLaC"), qPrintable(name));
        recorded += qMax(0.0, seconds);
    }
    // Each split hands the audio from one encoder to the next without a gap.
    // (A block mixed while both encoders take the audio may go into both files.)
    QVERIFY2(recorded >= playedSinceStart - 0.03 && recorded <= played + 0.2,
             qPrintable(QStringLiteral("%1 s recorded, %2 to %3 s played")
                            .arg(recorded)
                            .arg(playedSinceStart)
                            .arg(played)));
}

void TestRecordingEncoders::encoderOutputWriteFailure()
{
    const QString input = AudioFixtures::sine(QStringLiteral("wav"), 5.0);
    QVERIFY(!input.isEmpty());
    QTemporaryDir dir;
    RecordingStream stream;
    EventLog log(&stream);
    stream.SetEncoderOptions(1, QStringLiteral("--cbr -b128"));
    QVERIFY(stream.OpenFile(input, 0, false));
    const int limit = 20000;
    QString path;
    {
        RecordingTest::FileSizeLimit full(limit);
        QVERIFY(full.ok());
        QVERIFY(stream.StartRecordingWithoutSplitting(dir.path(), 1));
        path = stream.GetRecordingPath();
        QVERIFY(stream.Play(0));
        QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_RECORDING_STOPPED) == 1; }, 10000));
    }
    QVERIFY(waitFor([&] { return !stream.errors().isEmpty(); }, 2000));
    QVERIFY2(stream.errors().first().contains(QStringLiteral("Unable to write to disk")),
             qPrintable(stream.errors().first()));
    QVERIFY(!stream.IsRecording());
    QVERIFY(stream.IsPlaying());
    stream.Stop(0);
    QCOMPARE(QFileInfo(path).size(), qint64(limit));
    // The encoder was closed and what it wrote plays.
    QVERIFY(RecordingTest::decodedSeconds(path) > 0.8);
}

void TestRecordingEncoders::startFailures()
{
    QTemporaryDir dir;
    MissingEncoderStream stream;
    EventLog log(&stream);
    QVERIFY(stream.OpenFile(m_wav, 0, false));
    QVERIFY(!stream.StartRecording(dir.path(), 4));
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_RECORDING_STOPPED) == 1; }, 2000));
    QCOMPARE(stream.errors().size(), 1);
    QVERIFY2(stream.errors().first().contains(QStringLiteral("Missing encoder")), qPrintable(stream.errors().first()));
    QVERIFY(stream.errors().first().contains(QStringLiteral("ondavia-no-such-encoder")));
    QVERIFY(!stream.IsRecording());

    // A format outside the table starts nothing and says nothing.
    QVERIFY(!stream.StartRecording(dir.path(), 5));
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_RECORDING_STOPPED) == 2; }, 2000));
    QCOMPARE(stream.errors().size(), 1);
    QVERIFY(RecordingTest::filesIn(dir.path()).isEmpty());

    // The engine's options hook can cancel a start.
    struct CancellingStream : RecordingStream
    {
        void OnEncoderOptions(QString &options, int) override { options.clear(); }
    } cancelling;
    QVERIFY(cancelling.OpenFile(m_wav, 0, false));
    QVERIFY(!cancelling.StartRecording(dir.path(), 1));
    QVERIFY(cancelling.errors().isEmpty());
    QVERIFY(RecordingTest::filesIn(dir.path()).isEmpty());
    stream.Stop(0);
    cancelling.Stop(0);

    // An output file that cannot be created, for an encoder and for a raw copy.
    RecordingStream nowhere;
    QVERIFY(nowhere.OpenFile(m_wav, 0, false));
    const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
    QVERIFY(!nowhere.StartRecording(missing, 6));
    QVERIFY(!nowhere.StartRecording(missing, 0));
    QVERIFY(!nowhere.IsRecording());
    QCOMPARE(nowhere.errors().size(), 2);
    for (const QString &text : nowhere.errors())
        QVERIFY2(text.contains(QStringLiteral("Unable to create output file")), qPrintable(text));
    // The texts name the command lines (the encoders write to their output).
    QVERIFY(nowhere.errors().at(0).contains(QStringLiteral("flac")));
    QVERIFY(nowhere.errors().at(1).contains(QStringLiteral("lame")));
    nowhere.Stop(0);
}

void TestRecordingEncoders::encoderProgramEnds()
{
    QTemporaryDir dir;
    EndingEncoderStream stream;
    EventLog log(&stream);
    QVERIFY(stream.OpenFile(m_wav, 0, false));
    QVERIFY(stream.StartRecording(dir.path(), 6));
    QVERIFY(stream.GetEncoderCommandLine().startsWith(QStandardPaths::findExecutable(QStringLiteral("true"))));
    // The watch notices the program has gone, says so and stops.
    QVERIFY(waitFor([&] { return stream.CheckEncoder() == 0 && !stream.IsRecording(); }, 10000));
    QVERIFY(waitFor([&] { return !stream.errors().isEmpty(); }, 2000));
    QVERIFY2(stream.errors().first().contains(QStringLiteral("Encoder has stopped working")),
             qPrintable(stream.errors().first()));
    QVERIFY(stream.errors().first().contains(stream.GetEncoderCommandLine()));
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_RECORDING_STOPPED) == 1; }, 2000));
    QCOMPARE(stream.CheckEncoder(), 0);
    stream.Stop(0);

    // Copy rules: MP3 as MP3, and stream types added to the copy list.
    QVERIFY(stream.CanCopyStream(1, 1));
    QVERIFY(!stream.CanCopyStream(1, 4));
    QVERIFY(!stream.CanCopyStream(4, 0));
    stream.AddCopyableType(4);
    QVERIFY(stream.CanCopyStream(4, 6));
    stream.RemoveCopyableType(4);
    QVERIFY(!stream.CanCopyStream(4, 6));
}

void TestRecordingEncoders::inputRecordingToWma()
{
    QTemporaryDir dir;
    RecordingStream stream;
    EventLog log(&stream);
    for (int round = 0; round < 2; ++round) {
        // Stopped and started again: the device is set up again without an error.
        const QString path = dir.filePath(QStringLiteral("input %1.wma").arg(round));
        QVERIFY(stream.StartInputRecording(44100, 2, BASS_RECORD_PAUSE | BASS_SAMPLE_FLOAT, -1));
        QVERIFY(stream.GetInputRecordHandle() != 0);
        QVERIFY(stream.IsRecording());
        QVERIFY(stream.StartWmaEncoder(path));
        QVERIFY(BASS_ChannelPlay(stream.GetInputRecordHandle(), FALSE));
        QTest::qWait(1200);
        stream.StopRecording();
        QCOMPARE(stream.GetInputRecordHandle(), DWORD(0));
        QVERIFY(!stream.IsRecording());
        const double seconds = RecordingTest::decodedSeconds(path);
        QVERIFY2(seconds > 0.8 && seconds < 2.0, qPrintable(QString::number(seconds)));
    }
    QVERIFY2(stream.errors().isEmpty(), qPrintable(stream.errors().join('\n')));
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_RECORDING_STOPPED) == 2; }, 2000));
}

QTEST_MAIN(TestRecordingEncoders)
#include "tst_recordingencoders.moc"
