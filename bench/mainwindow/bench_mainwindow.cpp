// bench_mainwindow [seconds-per-run] [meters|hidden|paced] [rounds] [paced-seconds]
//
// Every run is a child process of its own (this program run again with
// "--side ..."), so nothing one run leaves (a window's threads, its caches)
// weighs on the next, and both sides of a pair are measured the same way.
// The stream server is the tests' ICY server in a child process, so its CPU
// is not counted; it sends 600 s of music-like audio (128 kbps MP3) in a
// loop, with a new title every 10 s. The no-sound device runs in real time.
//
// 1. The main window with 1, 8 and 32 real-time loopback streams playing,
//    each recorded raw into one file, against the same number of bare
//    streams of the audio layer (created and played directly): CPU per
//    stream of the child over the same seconds, so the cost the window, the
//    engine objects and the recordings add shows.
// 2. One stream, each child measuring its own CPU over the same seconds from
//    45 s after the stream plays, alternating over the rounds (default 5),
//    the per-round ratios, their minimum and median and the ratio of the
//    summed costs printed:
//   - a hidden window (meters on) against the bare audio layer playing the
//     same stream, opened and played as the program plays it; then what a
//     thread costs that only wakes once a second, and what a Qt event loop
//     costs that only runs a one-second timer (the floors of the window's
//     one-second tick here), and the summed ratio less that Qt loop's floor
//     (goal: at most 1.05);
//   - a shown window with the meters on against off (goal: at most 1.15);
//   - the stream paced in real time, the window shown, played as a user
//     plays it, against `ffmpeg -f null` and `mpv --no-video --ao=null`
//     without mpv's configuration and its built-in scripts (with
//     BENCH_MPV_USER set, mpv as it runs for a user, scripts and all)
//     reading the same stream: all three as child processes from
//     their exec on, over the same 40 s, their CPU as the kernel counts it
//     (goal against mpv: at most 1.00); then the window and ffmpeg again,
//     each child's CPU over the same 40 s from 45 s after its exec, once
//     both have settled (goal: at most 1.5);
//   - a shown window with the meters on against the bare audio layer
//     (goal: at most 1.5).
// With "meters" only part 2 runs, with "hidden" only its first pair, with
// "shown" only the shown window's pairs, with "paced" only the paced pairs,
// with "streams" only part 1.
// With BENCH_NOTITLES set, the one-stream runs play the same stream without
// its titles (what the titles cost shows against a run without it). With
// BENCH_LOUD set, the audio is 21 dB louder (peaks near -2 dB, as a
// station's music), so the level meters have levels to show.
// With BENCH_TIMERS set, the one-stream window runs (hidden and shown)
// also print what timer events and posted events the GUI thread still gets.
#include "../benchfigures.h"
#include "benchrounds.h"
#include "benchserver.h"
#include "streams/appstream.h"
#include "fakeicyserver.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "networkaccess.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"

#include <audio/bass.h>
#include <audio/effectpresets.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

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
            s.titles.clear();
            server.stream("/n0", s);
        },
        child);
}

QString url(quint16 port, int i)
{
    if (i == 0 && qEnvironmentVariableIsSet("BENCH_NOTITLES"))
        return QStringLiteral("http://127.0.0.1:%1/n0").arg(port);
    return QStringLiteral("http://127.0.0.1:%1/s%2").arg(port).arg(i);
}

// Runs the event loop for ms as the program's own loop runs (QTest::qWait
// would wake the GUI thread every 10 ms).
void runLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU seconds of this process over the given wall time, the event loop running.
double cpuOver(int secs, double *wall)
{
    const double before = BenchFigures::processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    runLoop(secs * 1000);
    *wall = clock.elapsed() / 1000.0;
    return BenchFigures::processCpuSeconds() - before;
}

// The bare streams are opened as the program opens a network stream
// (blocks of the download, its status, float samples) and play through the
// dynamic boost the program puts on every stream it connects while that
// setting is on (as it is by default), so a pair differs only in what the
// window adds.
constexpr DWORD ProgramUrlFlags = BASS_STREAM_BLOCK | BASS_STREAM_STATUS | BASS_SAMPLE_FLOAT;

HSTREAM openBare(const QByteArray &address)
{
    const HSTREAM h = BASS_StreamCreateURL(address.constData(), 0, ProgramUrlFlags, nullptr, nullptr);
    if (h && AppSettings::instance().GetAutoVolume()) {
        const HFX boost = BASS_ChannelSetFX(h, BASS_FX_BFX_DAMP, 0);
        if (!boost || !BASS_FXSetParameters(boost, &ondaudio::kDynamicAmpDefault))
            std::fprintf(stderr, "the bare stream's dynamic boost could not be set\n");
    }
    return h;
}

double bare(quint16 port, int count, int secs)
{
    QList<HSTREAM> streams;
    for (int i = 1; i <= count; ++i) {
        const QByteArray address = url(port, i).toUtf8();
        const HSTREAM h = openBare(address);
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

// Counts the timer events of the GUI thread by who gets them (a QTimer by
// its parent's class and name) and the events posted to it (calls and
// events from other threads, by type and receiver), to show what still
// wakes a hidden window.
class TimerCounter : public QObject
{
public:
    QMap<QString, int> counts;
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            QString who = QString::fromLatin1(receiver->metaObject()->className());
            if (!receiver->objectName().isEmpty())
                who += QLatin1Char(' ') + receiver->objectName();
            if (QObject *parent = receiver->parent())
                who += QStringLiteral(" in ") + QString::fromLatin1(parent->metaObject()->className()) + QLatin1Char(' ')
                       + parent->objectName();
            ++counts[who];
        } else if (event->type() == QEvent::MetaCall || event->type() >= QEvent::User) {
            // A call or an event another thread posted: a wake-up of its own.
            ++counts[QStringLiteral("event %1 to %2")
                         .arg(int(event->type()))
                         .arg(QString::fromLatin1(receiver->metaObject()->className()))];
        }
        return false;
    }
    void print(double secs) const
    {
        QList<QPair<int, QString>> sorted;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            sorted << qMakePair(it.value(), it.key());
        std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        int total = 0;
        for (const auto &row : sorted)
            total += row.first;
        std::printf("      %6.2f events/s  in all\n", total / secs);
        for (int i = 0; i < sorted.size() && i < 12; ++i)
            std::printf("      %6.2f events/s  %s\n", sorted.at(i).first / secs, qPrintable(sorted.at(i).second));
    }
};

// CPU seconds of this process's threads so far, by "name tid".
QMap<QString, double> threadCpu()
{
    QMap<QString, double> out;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(task)); // run time in ns first
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        out[QString::fromUtf8(comm.readAll().trimmed()) + QLatin1Char(' ') + task] =
            stat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return out;
}

// With BENCH_TIMERS set: what each thread (by name) spent since before.
void printThreadCpu(const QMap<QString, double> &before, const QMap<QString, double> &after, double secs)
{
    if (!qEnvironmentVariableIsSet("BENCH_TIMERS"))
        return;
    QMap<QString, double> byName; // threads that ended meanwhile are not counted
    for (auto it = after.begin(); it != after.end(); ++it)
        byName[it.key().section(QLatin1Char(' '), 0, -2)] += it.value() - before.value(it.key());
    for (auto it = byName.begin(); it != byName.end(); ++it)
        if (it.value() > 0)
            std::printf("      %6.3f %% of a core  thread %s\n", it.value() * 100 / secs, qPrintable(it.key()));
}

// The one-stream runs measure the program playing on: they start once the
// window's own start-up (its panels' delayed set-up, the first volume save,
// the web pages' first timers, and the script engine's first collection of
// what the pages' loading left, which comes about 30 s after the window
// opens and not again while nothing runs in the pages) is behind it, as
// long after the stream plays for the bare layer. The start-up has a row of
// its own (bench_firstaudio).
constexpr int SettleMs = 45000;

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
    runLoop(SettleMs);
    // The count is taken only when asked for: a filter of every event
    // costs the window what the bare layer never pays.
    TimerCounter timers;
    const bool countTimers = qEnvironmentVariableIsSet("BENCH_TIMERS");
    if (countTimers)
        qApp->installEventFilter(&timers);
    const QMap<QString, double> threadsBefore = threadCpu();
    double wall = 0;
    const double cpu = cpuOver(secs, &wall);
    const QMap<QString, double> threadsAfter = threadCpu();
    if (countTimers)
        qApp->removeEventFilter(&timers);
    const bool playing = stream && stream->IsPlaying();
    int leftLevel = 0;
    int rightLevel = 0;
    if (stream)
        stream->GetLevels(leftLevel, rightLevel);
    std::printf("  meters %-3s %-6s window: %s%s, levels %d/%d, quick timer %s, CPU %.2f s in %.1f s = %.2f %% of a core\n",
                meters ? "on" : "off", shown ? "shown" : "hidden", playing ? "playing" : "NOT PLAYING",
                window.isVisible() && !window.isMinimized() ? "" : " (not in sight)", leftLevel, rightLevel,
                window.quickTimer()->isActive() ? "running" : "stopped", cpu, wall, cpu * 100 / wall);
    if (countTimers) {
        timers.print(wall);
        printThreadCpu(threadsBefore, threadsAfter, wall);
    }
    if (stream)
        window.stopStream(stream, false, false);
    QTest::qWait(500);
    g_mainWindow = nullptr;
    return cpu * 100 / wall;
}

// The bare layer playing the same stream, measured as meterRun measures.
double bareOne(quint16 port, int secs)
{
    const QByteArray address = url(port, 0).toUtf8();
    const HSTREAM h = openBare(address);
    if (!h)
        return -1;
    BASS_ChannelPlay(h, FALSE);
    runLoop(SettleMs);
    const QMap<QString, double> threadsBefore = threadCpu();
    double wall = 0;
    const double cpu = cpuOver(secs, &wall);
    const QMap<QString, double> threadsAfter = threadCpu();
    const bool playing = BASS_ChannelIsActive(h) == BASS_ACTIVE_PLAYING;
    BASS_StreamFree(h);
    std::printf("  bare layer:                  %s, CPU %.2f s in %.1f s = %.2f %% of a core\n",
                playing ? "playing" : "NOT PLAYING", cpu, wall, cpu * 100 / wall);
    printThreadCpu(threadsBefore, threadsAfter, wall);
    QTest::qWait(500);
    return playing ? cpu * 100 / wall : -1;
}

// A shown window playing the stream until the process is ended: the child
// of the paced row, measured from its exec as ffmpeg and mpv are.
int pacedWindow(quint16 port, SettingsFixture &settings)
{
    settings.settings().SetShowSpectrumBars(true);
    Vantrelo window;
    g_mainWindow = &window;
    window.resize(900, 640);
    window.show();
    Preset preset;
    preset.setStationId(QStringLiteral("P1"));
    preset.setStationName(QStringLiteral("Paced FM"));
    PresetStream entry;
    entry.setUrl(url(port, 0));
    preset.addStream(entry, true);
    window.connectPreset(preset, true, true);
    return qApp->exec();
}

// A program reading the same stream for the given seconds; its CPU, or -1
// when it is not installed.
double pacedProgram(const std::vector<std::string> &args, int secs, const char *label)
{
    const pid_t pid = BenchRounds::spawn(args);
    if (pid <= 0)
        return -1;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    rusage u{};
    while (clock.elapsed() < secs * 1000) {
        QTest::qWait(200);
        if (wait4(pid, &status, WNOHANG, &u) == pid) // ended early: not installed, or the stream failed
            return WIFEXITED(status) && WEXITSTATUS(status) == 127 ? -1 : BenchFigures::cpuSeconds(u);
    }
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &u);
    const double cpu = BenchFigures::cpuSeconds(u);
    std::printf("  paced, %-21s CPU %.3f s over %d s\n", label, cpu, secs);
    return cpu;
}

// The run time so far of each thread of a child, in seconds, by thread id.
QMap<QString, double> childThreadSeconds(pid_t pid)
{
    QMap<QString, double> out;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat")); // run time in ns first
        if (stat.open(QIODevice::ReadOnly))
            out[task] = stat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return out;
}

// Waits the given seconds while the child runs; false when it ended.
bool childRunsFor(pid_t pid, int secs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < secs * 1000) {
        QTest::qWait(200);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
    }
    return true;
}

// A program reading the same stream, its CPU over the given seconds from
// settleSecs after its exec (every thread's run time between the two
// readings; a thread started meanwhile counts whole), or -1 when it is not
// installed or ended early.
double settledProgram(const std::vector<std::string> &args, int settleSecs, int secs, const char *label)
{
    const pid_t pid = BenchRounds::spawn(args);
    if (pid <= 0)
        return -1;
    double cpu = -1;
    if (childRunsFor(pid, settleSecs)) {
        const QMap<QString, double> before = childThreadSeconds(pid);
        if (childRunsFor(pid, secs)) {
            const QMap<QString, double> after = childThreadSeconds(pid);
            cpu = 0;
            for (auto it = after.begin(); it != after.end(); ++it)
                cpu += it.value() - before.value(it.key());
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (cpu >= 0)
        std::printf("  settled, %-20s CPU %.3f s over %d s from %d s on\n", label, cpu, secs, settleSecs);
    return cpu;
}

// The calling thread's run time so far, in seconds.
double threadRunSeconds()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat")); // run time in ns first
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(0).toDouble() / 1e9;
}

// What one thread costs that does nothing but wake once a second (the
// window's one-second tick is such a wake): the floor of the hidden
// window's cost above the bare layer on this machine, in percent of a core.
double oneWakeASecond(int secs)
{
    double cpu = 0;
    std::thread([&] {
        const double before = threadRunSeconds();
        for (int i = 0; i < secs; ++i)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        cpu = threadRunSeconds() - before;
    }).join();
    return cpu * 100 / secs;
}

// What a Qt event loop costs that does nothing but run a one-second timer
// (the window's tick runs in such a loop): its own thread, in percent of a
// core.
double oneQtTimerASecond(int secs)
{
    double cpu = 0;
    QThread thread;
    QTimer *timer = nullptr;
    int ticks = 0;
    double first = 0;
    QObject::connect(&thread, &QThread::started, [&] {
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [&] {
            // Counted from the first tick on, so the loop's own start is left out.
            if (++ticks == 1)
                first = threadRunSeconds();
            if (ticks == secs + 1) {
                cpu = threadRunSeconds() - first;
                timer->stop();
                QThread::currentThread()->quit();
            }
        });
        timer->start(1000);
    });
    QObject::connect(&thread, &QThread::finished, [&] { delete timer; });
    thread.start();
    thread.wait();
    return cpu * 100 / secs;
}

// ---- the parent: every run a child of its own ----------------------------------

// A fresh home for one child: settings and the program's databases.
class ChildHome
{
public:
    ChildHome()
    {
        const QString templates = m_dir.filePath(QStringLiteral("usr/lib/ondavia/Database"));
        QDir().mkpath(templates);
        for (const char *name : {"stationfavorites", "stationhistory", "Application"})
            QFile::copy(QStringLiteral(ONDAVIA_DATABASE_TEMPLATE_DIR "/") + name + ".sqlite",
                        templates + QLatin1Char('/') + name + ".sqlite");
    }
    std::string root() const { return m_dir.path().toStdString(); }
    std::string resultFile() const { return m_dir.filePath(QStringLiteral("result")).toStdString(); }

private:
    QTemporaryDir m_dir;
};

// Runs this program as one side ("--side KIND PORT SECS HOME [COUNT]"); its
// output comes through. The figure it wrote, or -1.
double runSide(const std::string &kind, quint16 port, int secs, int count = 1)
{
    ChildHome home;
    const std::vector<std::string> args{BenchRounds::selfExe(), "--side", kind, std::to_string(port),
                                        std::to_string(secs), home.root(), std::to_string(count)};
    std::fflush(stdout);
    const pid_t pid = BenchRounds::spawn(args, false, true);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    double figure = -1;
    if (FILE *f = std::fopen(home.resultFile().c_str(), "r")) {
        if (std::fscanf(f, "%lf", &figure) != 1)
            figure = -1;
        std::fclose(f);
    }
    return figure;
}

void manyStreams(quint16 port, int secs, int rounds)
{
    std::printf("CPU per stream, %d s per run, %d rounds, real-time no-sound device, %d cores\n", secs, rounds,
                int(sysconf(_SC_NPROCESSORS_ONLN)));
    for (int count : {1, 8, 32}) {
        const BenchRounds::Ratios r = BenchRounds::alternate(
            rounds, [&] { return runSide("window", port, secs, count); },
            [&] { return runSide("bare", port, secs, count); });
        BenchRounds::reportNoGoal(qPrintable(QStringLiteral("%1 streams: window / bare layer").arg(count)), r);
    }
}

void pacedBench(quint16 port, int rounds, int pacedSecs);

void shownBench(quint16 port, int secs, int rounds);

void meterBench(quint16 port, int secs, int rounds, int pacedSecs, bool hiddenOnly)
{
    std::printf("One stream, %d s per run from %d s after it plays, %d rounds, %d cores, load %.2f\n", secs,
                SettleMs / 1000, rounds, int(sysconf(_SC_NPROCESSORS_ONLN)), [] {
                    double load[1] = {0};
                    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
                }());
    const BenchRounds::Ratios hidden = BenchRounds::alternate(
        rounds, [&] { return runSide("hidden", port, secs); }, [&] { return runSide("bare-one", port, secs); });
    const double bareMean = hidden.perRound.empty() ? 0 : hidden.sumB / double(hidden.perRound.size());
    const double wake = oneWakeASecond(secs);
    std::printf("  one wake-up a second alone: %.4f %% of a core = %.3f of the bare layer's mean\n", wake,
                bareMean > 0 ? wake / bareMean : 0.0);
    const double qtTick = oneQtTimerASecond(secs);
    const double floor = bareMean > 0 ? qtTick / bareMean : 0.0;
    std::printf("  a Qt event loop with one timer a second alone: %.4f %% of a core = %.3f of the bare layer's mean\n",
                qtTick, floor);
    auto reportHidden = [&] {
        BenchRounds::reportNoGoal("window hidden (meters on) / bare layer", hidden);
        const double lessFloor = hidden.summed() - floor;
        std::printf("    summed less the Qt loop's floor: %.3f (goal: at most 1.05) %s\n", lessFloor,
                    !hidden.perRound.empty() && lessFloor <= 1.05 ? "met" : "MISSED");
        std::fflush(stdout);
    };
    reportHidden();
    if (hiddenOnly)
        return;
    shownBench(port, secs, rounds);
    pacedBench(port, rounds, pacedSecs);
}

// The shown window's pairs: meters on / off, and meters on / the bare layer.
void shownBench(quint16 port, int secs, int rounds)
{
    std::printf("One stream, the window shown, %d s per run from %d s after it plays, %d rounds, load %.2f\n", secs,
                SettleMs / 1000, rounds, [] {
                    double load[1] = {0};
                    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
                }());
    const BenchRounds::Ratios shown = BenchRounds::alternate(
        rounds, [&] { return runSide("meters-on", port, secs); }, [&] { return runSide("meters-off", port, secs); });
    BenchRounds::report("window shown: meters on / off", shown, 1.15);
    std::fflush(stdout);
    const BenchRounds::Ratios shownBare = BenchRounds::alternate(
        rounds, [&] { return runSide("meters-on", port, secs); }, [&] { return runSide("bare-one", port, secs); });
    BenchRounds::report("window shown (meters on) / bare layer", shownBare, 1.5);
    std::fflush(stdout);
}

void pacedBench(quint16 port, int rounds, int pacedSecs)
{
    if (pacedSecs <= 0)
        return;
    std::printf("Paced stream, each side a child process from its exec on, over %d s, %d rounds, load %.2f\n",
                pacedSecs, rounds, [] {
                    double load[1] = {0};
                    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
                }());
    const std::string address = url(port, 0).toStdString();
    auto windowSide = [&] {
        ChildHome home;
        return pacedProgram({BenchRounds::selfExe(), "--side", "paced", std::to_string(port),
                             std::to_string(pacedSecs), home.root(), "1"},
                            pacedSecs, "window shown:");
    };
    const std::vector<std::string> ffmpegArgs{"ffmpeg", "-hide_banner", "-loglevel", "fatal", "-nostdin",
                                              "-i", address, "-f", "null", "-"};
    const BenchRounds::Ratios againstFfmpeg = BenchRounds::alternate(rounds, windowSide, [&] {
        return pacedProgram(ffmpegArgs, pacedSecs, "ffmpeg:");
    });
    BenchRounds::reportNoGoal("paced stream, window shown / ffmpeg -f null", againstFfmpeg);
    // The same pair once both have settled: what the window costs while it
    // plays on, against reading and decoding alone.
    const BenchRounds::Ratios settled = BenchRounds::alternate(
        rounds,
        [&] {
            ChildHome home;
            return settledProgram({BenchRounds::selfExe(), "--side", "paced", std::to_string(port),
                                   std::to_string(pacedSecs), home.root(), "1"},
                                  SettleMs / 1000, pacedSecs, "window shown:");
        },
        [&] { return settledProgram(ffmpegArgs, SettleMs / 1000, pacedSecs, "ffmpeg:"); });
    BenchRounds::report("paced stream once settled, window shown / ffmpeg -f null", settled, 1.5);
    if (QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty()) {
        std::printf("  paced stream against mpv: mpv is not installed\n");
        return;
    }
    const BenchRounds::Ratios againstMpv = BenchRounds::alternate(rounds, windowSide, [&] {
        // mpv playing and nothing else: its configuration and its built-in
        // scripts (the on-screen controller, the statistics and console
        // overlays, the web-video hook) stay off, unless BENCH_MPV_USER asks
        // for mpv as it runs for a user.
        std::vector<std::string> args{"mpv", "--no-video", "--ao=null", "--really-quiet"};
        if (!qEnvironmentVariableIsSet("BENCH_MPV_USER"))
            args.insert(args.end(), {"--no-config", "--ytdl=no", "--load-scripts=no", "--osc=no",
                                     "--load-stats-overlay=no", "--load-osd-console=no", "--load-auto-profiles=no"});
        args.push_back(address);
        return pacedProgram(args, pacedSecs, "mpv:");
    });
    BenchRounds::report("paced stream, window shown / mpv --no-video --ao=null", againstMpv, 1.00);
}

// ---- a child: one side of a pair -----------------------------------------------

int childSide(const char *kind, quint16 port, int secs, const QString &home, int count, int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    // As the program's main starts.
    QT_EXT::NetworkAccess::stopInterfacePolling();
    // Nobody answers boxes in a benchmark: each one is refused at once.
    QT_EXT::setMessageBoxAnswerHook([](const QT_EXT::MessageBoxRequest &) { return int(QT_EXT::MsgCancel); });
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type >= QtWarningMsg && !text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    SettingsFixture settings(home);
    settings.settings().SetMultipleStreams(true);
    settings.settings().SetRecordingType(0);
    settings.settings().SetMusicRecordingsFolder(home + QStringLiteral("/Recordings"));
    settings.settings().SetCleanUpSmallRecordingsSecs(0);
    QString error;
    if (!BASS::CBass::InitBass(-1, &error, 30, true, 0)) {
        std::fprintf(stderr, "no sound device: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray which(kind);
    double figure = -1;
    if (which == "paced")
        return pacedWindow(port, settings);
    if (which == "window")
        figure = window(port, count, secs);
    else if (which == "bare")
        figure = bare(port, count, secs);
    else if (which == "hidden")
        figure = meterRun(port, true, false, secs, settings);
    else if (which == "meters-on")
        figure = meterRun(port, true, true, secs, settings);
    else if (which == "meters-off")
        figure = meterRun(port, false, true, secs, settings);
    else if (which == "bare-one")
        figure = bareOne(port, secs);
    QFile result(home + QStringLiteral("/result"));
    if (!result.open(QIODevice::WriteOnly))
        return 1;
    result.write(QByteArray::number(figure, 'f', 6));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 6 && qstrcmp(argv[1], "--side") == 0)
        return childSide(argv[2], quint16(atoi(argv[3])), atoi(argv[4]), QString::fromLocal8Bit(argv[5]),
                         atoi(argv[6]), argc, argv);
    const int secs = argc > 1 ? qMax(2, atoi(argv[1])) : 10;
    // Every child gets a home of its own, but the plugin registry of
    // GStreamer (which the web engine starts on the first script of a page)
    // is kept between the runs, as a user's cache keeps it: with a new one
    // every run, each window would scan every plugin (0.15-0.2 s of CPU)
    // that a user's start does not.
    if (!qEnvironmentVariableIsSet("GST_REGISTRY_1_0"))
        qputenv("GST_REGISTRY_1_0", QFile::encodeName(QDir::tempPath() + QStringLiteral("/ondavia-bench-gst-registry.bin")));
    QTemporaryDir dir;
    const QString mp3Path = dir.filePath(QStringLiteral("bench.mp3"));
    // The music-like audio peaks near -23 dB, where the level meters read
    // nothing at the default volume and rest; BENCH_LOUD raises it by 21 dB,
    // as loud as a station's music, so the meters move as they do for a user.
    const int gainDb = qEnvironmentVariableIsSet("BENCH_LOUD") ? 21 : 0;
    if (!BenchRounds::makeMusicLike(mp3Path.toStdString(), 600, {"-c:a", "libmp3lame", "-b:a", "128k"}, gainDb)) {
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
    QCoreApplication app(argc, argv);
    const bool hiddenOnly = argc > 2 && qstrcmp(argv[2], "hidden") == 0;
    const bool pacedOnly = argc > 2 && qstrcmp(argv[2], "paced") == 0;
    const bool shownOnly = argc > 2 && qstrcmp(argv[2], "shown") == 0;
    const bool streamsOnly = argc > 2 && qstrcmp(argv[2], "streams") == 0;
    const bool metersOnly =
        hiddenOnly || pacedOnly || shownOnly || (argc > 2 && qstrcmp(argv[2], "meters") == 0);
    const int rounds = argc > 3 ? qMax(1, atoi(argv[3])) : 5;
    const int pacedSecs = argc > 4 ? atoi(argv[4]) : 40;
    if (!metersOnly)
        manyStreams(port, secs, rounds);
    if (pacedOnly)
        pacedBench(port, rounds, pacedSecs);
    else if (shownOnly)
        shownBench(port, secs, rounds);
    else if (!streamsOnly)
        meterBench(port, secs, rounds, pacedSecs, hiddenOnly);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 0;
}
