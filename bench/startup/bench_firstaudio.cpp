// bench_firstaudio [rounds]
//
// From the exec of the program with "/play" to its first audio, against
// mpv started on the same loopback stream to its first audio.
//
// Both play to a private PulseAudio daemon with one null sink; a recorder
// (parec) reads the sink's monitor all the time, and "first audio" is the
// moment the first block of sound (a sample beyond +-2 of 32767: the idle
// sink gives exact zeros) arrives there after the exec. Both sides are heard the same way, so the
// recorder's own latency is in both figures alike. The stream is a looping
// music-like MP3 from the tests' ICY server in a child process, sent as a
// real server sends: a 4 s burst, then at the bitrate.
//
// The program starts in a data folder of its own: the station is a
// favourite and the last one played, so "/play" starts it. It runs
// offscreen; between the runs each side is ended and the sink is silent
// again. One run of each comes first as a warm-up (files in the cache for
// both), then the rounds (default 5) alternate which side goes first. The
// program waits 1 s after its window is up before it starts its sound
// system and the station (its own start-up delay): the unadjusted ratio
// program / mpv is printed first, then the one the goal is set on,
// (program - 1 s) / mpv <= 1. Without mpv the program's figure is printed alone.
// BENCH_OUTPUT=1 lets the children's error output through; BENCH_WRAP (see
// below) runs the program under a profiler.
#include "benchrounds.h"
#include "benchserver.h"
#include "fakeicyserver.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "pulseserver.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/stationhistorydatabase.h"
#include "settingsfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kStartDelaySecs = 1.0; // the program's own wait before its sound system
// Of 32767: anything beyond is sound. Low, because the program slides a
// stream in from silence over its first seconds, as it is meant to; the
// idle sink's monitor gives exact zeros.
constexpr int kLoud = 2;

// Reads the sink's monitor through parec and notes when sound arrives.
class MonitorEar
{
public:
    ~MonitorEar() { stop(); }

    bool start(const QString &source)
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        const QByteArray device = source.toLocal8Bit();
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execlp("parec", "parec", "-d", device.constData(), "--format=s16le", "--rate=44100", "--channels=2",
                   "--latency-msec=10", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(out[1]);
        m_fd = out[0];
        m_thread = std::thread([this] { listen(); });
        return m_pid > 0;
    }

    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
        }
    }

    // From now on the next sound counts.
    void arm()
    {
        m_firstLoud = 0;
        m_armed = true;
    }

    // Seconds from `from` to the first sound after arm(), or -1 when none
    // came within the time-out.
    double waitForSound(Clock::time_point from, double timeoutSecs)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(int(timeoutSecs * 1000));
        while (m_firstLoud.load() == 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const long long at = m_firstLoud.load();
        m_armed = false;
        if (at == 0)
            return -1;
        return (at - from.time_since_epoch().count()) / 1e9;
    }

    // Waits until the monitor has been silent for the given time.
    bool waitForSilence(int quietMs, int timeoutMs)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < until) {
            const long long last = m_lastLoud.load();
            const long long blocks = m_blocks.load();
            if (blocks > 0 && Clock::now().time_since_epoch().count() - last > quietMs * 1000000LL)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    bool hearing() const { return m_blocks.load() > 0; }

private:
    void listen()
    {
        static_assert(std::is_same<Clock::duration, std::chrono::nanoseconds>::value, "nanosecond clock");
        int16_t block[1024];
        for (;;) {
            const ssize_t n = read(m_fd, block, sizeof(block));
            if (n <= 0)
                return;
            const long long now = Clock::now().time_since_epoch().count();
            bool loud = false;
            for (ssize_t i = 0; i < n / 2 && !loud; ++i)
                loud = block[i] > kLoud || block[i] < -kLoud;
            ++m_blocks;
            if (loud) {
                m_lastLoud = now;
                long long none = 0;
                if (m_armed.load())
                    m_firstLoud.compare_exchange_strong(none, now);
            }
        }
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_armed{false};
    std::atomic<long long> m_firstLoud{0};
    std::atomic<long long> m_lastLoud{0};
    std::atomic<long long> m_blocks{0};
};

// Starts a program, waits for its first sound, ends it and waits until the
// sink is silent again: the seconds from the exec to the sound, or -1.
double timeToSound(MonitorEar &ear, const std::vector<std::string> &args, const char *label)
{
    if (!ear.waitForSilence(300, 10000)) {
        std::printf("  %s: the sink did not fall silent before the start\n", label);
        return -1;
    }
    ear.arm();
    const Clock::time_point started = Clock::now();
    const pid_t pid = BenchRounds::spawn(args, !std::getenv("BENCH_OUTPUT"));
    const double secs = pid > 0 ? ear.waitForSound(started, 30) : -1;
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 1000 && !ended; ++i) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    std::printf("  %-8s %s\n", label, secs > 0 ? qPrintable(QStringLiteral("%1 s").arg(secs, 0, 'f', 3)) : "no sound");
    std::fflush(stdout);
    return secs;
}

std::vector<double> sorted(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

void printTimes(const char *label, const std::vector<double> &times)
{
    if (times.empty()) {
        std::printf("  %s: no run heard\n", label);
        return;
    }
    const std::vector<double> s = sorted(times);
    const size_t n = s.size();
    const double median = n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    std::printf("  %s: min %.3f s, median %.3f s over %zu runs\n", label, s.front(), median, n);
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const QString program = QStringLiteral(ONDAVIA_PROGRAM_PATH);
    if (!QFileInfo::exists(program)) {
        std::fprintf(stderr, "the program is not built: %s\n", qPrintable(program));
        return 1;
    }
    if (!TestSupport::PulseServer::available() || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()) {
        std::fprintf(stderr, "the pulseaudio, pactl and parec programs are needed\n");
        return 1;
    }
    QTemporaryDir dir;
    const std::string mp3 = dir.filePath(QStringLiteral("first.mp3")).toStdString();
    if (!BenchRounds::makeMusicLike(mp3, 60, {"-c:a", "libmp3lame", "-b:a", "128k"})) {
        std::fprintf(stderr, "ffmpeg could not make the fixture\n");
        return 1;
    }
    QFile audio(QString::fromStdString(mp3));
    audio.open(QIODevice::ReadOnly);
    const QByteArray bytes = audio.readAll();
    pid_t server = 0;
    const quint16 port = BenchServer::startIcyChild(
        [&](TestSupport::FakeIcyServer &icy) {
            TestSupport::FakeIcyServer::Stream s;
            s.audio = bytes;
            s.loop = true;
            s.metaint = 16000;
            s.bytesPerSecond = 16000;
            s.burstBytes = 64000;
            s.headers = {{"icy-name", "First FM"}, {"icy-br", "128"}};
            s.titles = {{0, TestSupport::FakeIcyServer::streamTitle("Artist - First Title")}};
            icy.stream("/live", s);
        },
        &server);
    if (!port) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/live").arg(port);

    // The program's own home: the station is a favourite and the last one
    // played. The settings and databases are written before it starts.
    SettingsFixture home;
    home.installDatabaseTemplates(QStringLiteral(ONDAVIA_DATABASE_TEMPLATE_DIR));
    {
        Preset station;
        station.setStationId(QStringLiteral("FIRST1"));
        station.setStationName(QStringLiteral("First FM"));
        station.setFavorite(true);
        PresetStream stream;
        stream.setUrl(url);
        stream.setStreamType(1);
        stream.setBitrate(128);
        station.addStream(stream, true);
        station.ensureIds();
        station.setLastPlayedNow();
        if (!StationFavoritesDatabase::instance()->saveStation(station, 1)
            || !StationHistoryDatabase::instance()->saveStation(station, 0)) {
            std::fprintf(stderr, "the station could not be stored\n");
            return 1;
        }
        home.settings().SetLastPlayedStation(station.stationId());
    }
    const QString runtime = home.root() + QStringLiteral("/tmp");
    QDir().mkpath(runtime);
    qputenv("TMPDIR", QFile::encodeName(runtime));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("ONDAVIA_AUDIO_DEVICE");
    qunsetenv("ONDAVIA_AUDIO_NOSOUND");

    // Both sides play to this daemon (PULSE_SERVER names it for the children).
    TestSupport::PulseServer pulse;
    if (!pulse.start({QStringLiteral("bench")})) {
        std::fprintf(stderr, "%s\n", qPrintable(pulse.errorText()));
        return 1;
    }
    // The program's single-copy socket and lock go here too.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    MonitorEar ear;
    if (!ear.start(QStringLiteral("bench.monitor"))) {
        std::fprintf(stderr, "parec could not be started\n");
        return 1;
    }

    // BENCH_WRAP runs the program under another one (a profiler, strace),
    // given as words separated by spaces.
    std::vector<std::string> ours{program.toStdString(), "/play"};
    if (const char *wrap = std::getenv("BENCH_WRAP")) {
        std::vector<std::string> before;
        for (const QString &word : QString::fromLocal8Bit(wrap).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            before.push_back(word.toStdString());
        ours.insert(ours.begin(), before.begin(), before.end());
    }
    const bool haveMpv = !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty();
    const std::vector<std::string> mpv{"mpv", "--no-config", "--no-video", "--ao=pulse", "--really-quiet",
                                       url.toStdString()};
    std::printf("Exec to first audio on a private PulseAudio sink, %d rounds, %d cores, load %.2f\n", rounds,
                int(sysconf(_SC_NPROCESSORS_ONLN)), [] {
                    double load[1] = {0};
                    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
                }());
    std::printf(" warm-up:\n");
    timeToSound(ear, ours, "program");
    if (haveMpv)
        timeToSound(ear, mpv, "mpv");
    std::printf(" rounds:\n");

    std::vector<double> ourTimes, mpvTimes;
    auto ourRun = [&] {
        const double t = timeToSound(ear, ours, "program");
        if (t > 0)
            ourTimes.push_back(t);
        return t;
    };
    if (!haveMpv) {
        for (int i = 0; i < rounds; ++i)
            ourRun();
        printTimes("program with \"/play\"", ourTimes);
        std::printf("  mpv is not installed: no reference for the ratio (goal: program <= mpv + %.0f s)\n",
                    kStartDelaySecs);
    } else {
        BenchRounds::Ratios plain, lessDelay;
        for (int round = 0; round < rounds; ++round) {
            double a, b;
            if (round % 2 == 0) {
                a = ourRun();
                b = timeToSound(ear, mpv, "mpv");
            } else {
                b = timeToSound(ear, mpv, "mpv");
                a = ourRun();
            }
            if (b > 0)
                mpvTimes.push_back(b);
            if (a > 0 && b > 0) {
                plain.perRound.push_back(a / b);
                plain.sumA += a;
                plain.sumB += b;
                lessDelay.perRound.push_back(std::max(0.0, a - kStartDelaySecs) / b);
                lessDelay.sumA += std::max(0.0, a - kStartDelaySecs);
                lessDelay.sumB += b;
            }
        }
        printTimes("program with \"/play\"", ourTimes);
        printTimes("mpv", mpvTimes);
        // The times as they are first, then less the program's own wait.
        BenchRounds::reportNoGoal("program / mpv, unadjusted", plain);
        BenchRounds::report("(program - its 1 s start-up delay) / mpv", lessDelay, 1.0);
    }
    ear.stop();
    pulse.stop();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return 0;
}
