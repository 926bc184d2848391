// bench_mainwindow [seconds-per-run] [meters]
//
// The main window with 1, 8 and 32 real-time loopback streams playing, each
// recorded raw into one file, against the same number of bare streams of
// the audio layer (created and played directly): CPU per stream, so the
// cost the window, the engine objects and the recordings add shows. The
// stream server is the tests' ICY server in a child process, so its CPU is
// not counted. The no-sound device runs in real time.
//
// Then the level meters of the now-playing panel: one stream in a shown
// window with the meters on against off (goal: at most 1.15 times the CPU),
// and in a hidden window with the meters on against off (goal: at most 1.02
// times). With "meters" only this part runs.
#include "../benchfigures.h"
#include "benchserver.h"
#include "core/appstream.h"
#include "fakeicyserver.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "presets/presetstream.h"
#include "settingsfixture.h"

#include <audio/bass.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

namespace {

quint16 startServer(const QByteArray &mp3, pid_t *child)
{
    return BenchServer::startIcyChild(
        [&](TestSupport::FakeIcyServer &server) {
            TestSupport::FakeIcyServer::Stream s;
            s.audio = mp3;
            s.loop = true;
            s.metaint = 16000;
            s.bytesPerSecond = 16000;
            s.burstBytes = 64000;
            s.headers = {{"icy-name", "Bench FM"}, {"icy-br", "128"}};
            for (int i = 0; i < 40; ++i)
                s.titles.append({qint64(i) * 160000,
                                 TestSupport::FakeIcyServer::streamTitle("Artist - Title " + QByteArray::number(i))});
            for (int i = 0; i <= 32; ++i)
                server.stream("/s" + QByteArray::number(i), s);
        },
        child);
}

QString url(quint16 port, int i)
{
    return QStringLiteral("http://127.0.0.1:%1/s%2").arg(port).arg(i);
}

// CPU seconds of this process over the given wall time, the event loop running.
double cpuOver(int secs, double *wall)
{
    const double before = BenchFigures::processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(secs * 1000);
    *wall = clock.elapsed() / 1000.0;
    return BenchFigures::processCpuSeconds() - before;
}

double bare(quint16 port, int count, int secs)
{
    QList<HSTREAM> streams;
    for (int i = 1; i <= count; ++i) {
        const QByteArray address = url(port, i).toUtf8();
        const HSTREAM h = BASS_StreamCreateURL(address.constData(), 0, 0, nullptr, nullptr);
        if (h) {
            BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 1.0f / count);
            BASS_ChannelPlay(h, FALSE);
            streams << h;
        }
    }
    QTest::qWait(2000);
    double wall = 0;
    const double cpu = cpuOver(secs, &wall);
    int playing = 0;
    for (HSTREAM h : streams) {
        playing += BASS_ChannelIsActive(h) == BASS_ACTIVE_PLAYING;
        BASS_StreamFree(h);
    }
    std::printf("  bare:   %2d streams, %2d playing, CPU %.2f s in %.1f s = %.2f %% of a core per stream\n", count,
                playing, cpu, wall, cpu * 100 / wall / count);
    return cpu * 100 / wall / count;
}

double window(quint16 port, int count, int secs)
{
    Vantrelo window;
    g_mainWindow = &window;
    window.show();
    QList<AppStream *> streams;
    for (int i = 1; i <= count; ++i) {
        Preset preset;
        preset.setStationId(QStringLiteral("B%1").arg(i));
        preset.setStationName(QStringLiteral("Bench %1").arg(i));
        PresetStream stream;
        stream.setUrl(url(port, i));
        preset.addStream(stream, true);
        if (AppStream *s = window.connectPreset(preset, true, true))
            streams << s;
    }
    QTest::qWaitFor(
        [&] {
            for (AppStream *s : streams) {
                if (s->GetPlayState() != AppStream::PlayStatePlaying)
                    return false;
            }
            return true;
        },
        60000);
    int recording = 0;
    for (AppStream *s : streams)
        recording += window.startRecording(s, false, false) ? 1 : 0;
    QTest::qWait(2000);
    double wall = 0;
    const double cpu = cpuOver(secs, &wall);
    int playing = 0;
    for (AppStream *s : streams)
        playing += s->IsPlaying() ? 1 : 0;
    std::printf("  window: %2d streams, %2d playing, %2d recording raw, CPU %.2f s in %.1f s = %.2f %% of a core "
                "per stream\n",
                count, playing, recording, cpu, wall, cpu * 100 / wall / count);
    for (AppStream *s : streams)
        window.stopStream(s, false, false);
    QTest::qWait(500);
    g_mainWindow = nullptr;
    return cpu * 100 / wall / count;
}

// One stream in a window whose meters are on or off, shown or hidden: CPU
// in percent of a core.
double meterRun(quint16 port, bool meters, bool shown, int secs, SettingsFixture &settings)
{
    settings.settings().SetShowSpectrumBars(meters);
    Vantrelo window;
    g_mainWindow = &window;
    window.resize(900, 640);
    window.show();
    Preset preset;
    preset.setStationId(QStringLiteral("M1"));
    preset.setStationName(QStringLiteral("Meter FM"));
    PresetStream entry;
    entry.setUrl(url(port, 0));
    preset.addStream(entry, true);
    AppStream *stream = window.connectPreset(preset, true, true);
    QTest::qWaitFor([&] { return stream && stream->GetPlayState() == AppStream::PlayStatePlaying; }, 30000);
    if (!shown)
        window.hide();
    QTest::qWait(2000);
    double wall = 0;
    const double cpu = cpuOver(secs, &wall);
    const bool playing = stream && stream->IsPlaying();
    std::printf("  meters %-3s %-6s window: %s, quick timer %s, CPU %.2f s in %.1f s = %.2f %% of a core\n",
                meters ? "on" : "off", shown ? "shown" : "hidden", playing ? "playing" : "NOT PLAYING",
                window.quickTimer()->isActive() ? "running" : "stopped", cpu, wall, cpu * 100 / wall);
    if (stream)
        window.stopStream(stream, false, false);
    QTest::qWait(500);
    g_mainWindow = nullptr;
    return cpu * 100 / wall;
}

void meterBench(quint16 port, int secs, SettingsFixture &settings)
{
    // The machine's other work shows as noise: three rounds in turn, the
    // least CPU of each kind counts.
    std::printf("Level meters, one stream, %d s per run, three rounds\n", secs);
    double off = 1e9, on = 1e9, hiddenOff = 1e9, hiddenOn = 1e9;
    for (int round = 0; round < 3; ++round) {
        off = qMin(off, meterRun(port, false, true, secs, settings));
        on = qMin(on, meterRun(port, true, true, secs, settings));
        hiddenOff = qMin(hiddenOff, meterRun(port, false, false, secs, settings));
        hiddenOn = qMin(hiddenOn, meterRun(port, true, false, secs, settings));
    }
    const double shownRatio = off > 0 ? on / off : 0.0;
    const double hiddenRatio = hiddenOff > 0 ? hiddenOn / hiddenOff : 0.0;
    std::printf("  shown:  meters on/off %.3f (goal at most 1.15) %s\n", shownRatio,
                shownRatio <= 1.15 ? "met" : "MISSED");
    std::printf("  hidden: meters on/off %.3f (goal at most 1.02) %s\n", hiddenRatio,
                hiddenRatio <= 1.02 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char *argv[])
{
    const int secs = argc > 1 ? qMax(2, atoi(argv[1])) : 10;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    // Nobody answers boxes in a benchmark: each one is refused at once.
    QT_EXT::setMessageBoxAnswerHook([](const QT_EXT::MessageBoxRequest &) { return int(QT_EXT::MsgCancel); });
    QTemporaryDir dir;
    const QString mp3Path = dir.filePath(QStringLiteral("bench.mp3"));
    if (QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=44100:duration=60,aformat=channel_layouts=stereo", "-c:a",
                           "libmp3lame", "-b:a", "128k", mp3Path})
        != 0) {
        std::fprintf(stderr, "the ffmpeg program is needed\n");
        return 1;
    }
    QFile f(mp3Path);
    f.open(QIODevice::ReadOnly);
    pid_t child = 0;
    const quint16 port = startServer(f.readAll(), &child);
    if (!port) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }

    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type >= QtWarningMsg && !text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    SettingsFixture settings;
    const QString templates = settings.programFolder() + QStringLiteral("/Database");
    QDir().mkpath(templates);
    for (const char *name : {"stationfavorites", "stationhistory", "Application"})
        QFile::copy(QStringLiteral(ONDAVIA_DATABASE_TEMPLATE_DIR "/") + name + ".sqlite",
                    templates + QLatin1Char('/') + name + ".sqlite");
    settings.settings().SetMultipleStreams(true);
    settings.settings().SetRecordingType(0);
    settings.settings().SetMusicRecordingsFolder(dir.filePath(QStringLiteral("Recordings")));
    settings.settings().SetCleanUpSmallRecordingsSecs(0);

    QString error;
    if (!BASS::CBass::InitBass(-1, &error, 30, true, 0)) {
        std::fprintf(stderr, "no sound device: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("CPU per stream, %d s per run, real-time no-sound device, %d cores\n", secs,
                int(sysconf(_SC_NPROCESSORS_ONLN)));
    const bool metersOnly = argc > 2 && qstrcmp(argv[2], "meters") == 0;
    for (int count : {1, 8, 32}) {
        if (metersOnly)
            break;
        const double b = bare(port, count, secs);
        const double w = window(port, count, secs);
        std::printf("  %2d streams: window/bare %.2f\n", count, b > 0 ? w / b : 0.0);
    }
    meterBench(port, secs, settings);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 0;
}
