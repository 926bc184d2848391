// Recordings re-encoded with the options the settings store: each output
// type's file read back with ffprobe (its codec and, for constant rates,
// its bitrate within 5%), decoded again with ffmpeg to the length that
// played; local MP3 and OGG files recorded as a raw copy.
#include "audiofixtures.h"
#include "streams/appstream.h"
#include "requirements.h"
#include "settingsfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An open stream whose errors are kept rather than shown.
class EncodingStream : public AppStream
{
public:
    // The texts are kept for the failure messages, and the test expects the list to be empty at
    // the end.
    void ShowError(const QString &text, bool show) override
    {
        Q_UNUSED(show)
        errors << text;
    }
    QStringList errors;
};

// Tests the condition before the clock, so one that already holds succeeds whatever the limit.
// Between tries qWait runs the event loop for 20 ms, which lets timers and queued signals of the
// stream work; the limit can be overrun by about one such step.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The seconds of audio ffmpeg decodes from the file, -1 when it cannot.
double decodedSeconds(const QString &path)
{
    // Mono 16-bit samples at 8000 a second make 16000 bytes per second, so a four-second file
    // gives about 64000 bytes, and the size alone tells the length.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("s16le"),
                                            QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                                            QStringLiteral("8000"), QStringLiteral("-")});
    // A program that did not start, ran past 30 seconds or ended with an error all count as not
    // decodable.
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
        return -1;
    const QByteArray out = ffmpeg.readAllStandardOutput();
    return out.isEmpty() ? -1 : double(out.size()) / 16000.0;
}

} // namespace

class TestAppStreamEncoders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each data row, so no encoder option set for one row is left for the next.
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }
    void recordedAsTheSettingsSay_data();
    void recordedAsTheSettingsSay();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestAppStreamEncoders::initTestCase()
{
    if (!AudioFixtures::ffmpegAvailable() || !AudioFixtures::ffprobeAvailable())
        ONDAVIA_MISSING("the ffmpeg and ffprobe programs are needed for the fixtures and to read the files");
    for (const char *program : {"lame", "oggenc"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            ONDAVIA_MISSING("the encoder programs lame and oggenc are needed");
    }
    // Put in the environment before InitBass, so it is already there when the engine starts.
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    QString error;
    QVERIFY2(BASS::CBass::InitBass(-1, &error, 5, true, 1000), qPrintable(error));
}

void TestAppStreamEncoders::recordedAsTheSettingsSay_data()
{
    // The type picks the setter that receives the options: 1 is MP3, 2 is WMA and 4 is OGG. Type 0
    // is the raw copy and takes no options.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("kbps"); // 0: not a constant rate

    QTest::newRow("mp3 cbr 128") << 1 << "--cbr -b128" << "wav" << ".mp3" << "mp3" << 128;
    QTest::newRow("mp3 cbr 64") << 1 << "--cbr -b64" << "wav" << ".mp3" << "mp3" << 64;
    QTest::newRow("mp3 vbr 4") << 1 << "--vbr-new -V4" << "wav" << ".mp3" << "mp3" << 0;
    QTest::newRow("mp3 preset medium") << 1 << "--preset medium" << "wav" << ".mp3" << "mp3" << 0;
    QTest::newRow("ogg cbr 96") << 4 << "-b96 -m96 -M96" << "wav" << ".ogg" << "vorbis" << 96;
    QTest::newRow("ogg quality 3") << 4 << "-q3" << "wav" << ".ogg" << "vorbis" << 0;
    QTest::newRow("wma cbr 64") << 2 << "--cbr -b64" << "wav" << ".wma" << "wmav2" << 64;
    // The offered rate nearest the one asked for, not above it.
    QTest::newRow("wma cbr 100 takes 96") << 2 << "--cbr -b100" << "wav" << ".wma" << "wmav2" << 96;
    QTest::newRow("wma vbr 50") << 2 << "--vbr -q50" << "wav" << ".wma" << "wmav2" << 0;
    // A raw copy keeps the source's format, so extension and codec follow the source column.
    QTest::newRow("raw of a local mp3") << 0 << "" << "mp3" << ".mp3" << "mp3" << 0;
    QTest::newRow("raw of a local ogg") << 0 << "" << "ogg" << ".ogg" << "vorbis" << 0;
}

void TestAppStreamEncoders::recordedAsTheSettingsSay()
{
    QFETCH(int, type);
    QFETCH(QString, options);
    QFETCH(QString, source);
    QFETCH(QString, extension);
    QFETCH(int, kbps);
    const double length = 4.0;
    const QString input = AudioFixtures::sine(source, length);
    QVERIFY(!input.isEmpty());
    AppSettings &settings = m_settings->settings();
    settings.SetRecordingType(type);
    // The recording lasts just four seconds and must still be in the folder when its files are
    // counted below.
    settings.SetCleanUpSmallRecordingsSecs(0);
    switch (type) {
    case 1: settings.SetMp3Params(options); break;
    case 2: settings.SetWmaParams(options); break;
    case 4: settings.SetOggParams(options); break;
    default: break;
    }
    QTemporaryDir dir;
    QString path;
    {
        // The stream lives in its own block so that it is destroyed before the file is probed and
        // decoded. The path is declared outside because it is needed afterwards.
        EncodingStream stream;
        // As the window does when the settings change.
        stream.applyEncoderSettings();
        QVERIFY(stream.OpenFile(input, 0, false));
        // Recording starts before playback, so the beginning of the sound is in the file; a late
        // start would shorten it and fail the length check.
        QVERIFY2(stream.startRecordingIn(dir.path(), false, type), qPrintable(stream.errors.join('\n')));
        path = stream.recordingPath();
        QVERIFY(stream.Play(0));
        // Plays the four seconds to their natural end, with 20 seconds as the limit.
        QVERIFY(waitFor([&] { return stream.GetActiveState() == BASS_ACTIVE_STOPPED; }, 20000));
        stream.stopRecordingFile();
        stream.Stop(0);
        QVERIFY2(stream.errors.isEmpty(), qPrintable(stream.errors.join('\n')));
    }
    QVERIFY2(path.endsWith(extension), qPrintable(path));
    // Exactly one file may remain, so a leftover or second file beside the recording fails the
    // test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    const AudioFixtures::Probe probe = AudioFixtures::probe(path);
    // QTEST fetches the codec column of the current row itself, which is why it has no QFETCH
    // above.
    QTEST(probe.codec, "codec");
    if (kbps > 0) {
        // For 128 kbps the target is 128000 and the allowance 6400, so 121600 to 134400 bits per
        // second pass.
        const qint64 wanted = qint64(kbps) * 1000;
        QVERIFY2(qAbs(probe.bitRate - wanted) <= wanted * 5 / 100, qPrintable(QString::number(probe.bitRate)));
    }
    const double seconds = decodedSeconds(path);
    // Lengths from 3.75 to 4.25 seconds pass. The -1 of a failed decode is 5 away from 4 and fails
    // here too.
    QVERIFY2(qAbs(seconds - length) <= 0.25, qPrintable(QStringLiteral("%1 s in %2").arg(seconds).arg(path)));
}

QTEST_MAIN(TestAppStreamEncoders)
#include "tst_appstreamencoders.moc"
