// bench_recording [rounds]
//
// What a recording costs while a station plays: a 600 s 128 kbit/s MP3
// station with a new title every minute, served over loopback by the tests'
// ICY server in a child process (its CPU is not ours), played by the engine
// on the untimed no-sound device (as fast as it decodes):
//   a. playing alone;
//   b. playing with a raw copy split at every title (one file per title);
// CPU per second of audio for both and their ratio (goal: at most 1.05),
// with `ffmpeg -i URL -c copy` on the same stream printed beside it. Both
// sides are measured the same way in this process (the stream's connection
// to its end); a and b alternate over the rounds (default 5) and the minimum
// and median of the per-round ratios are printed. The audio is music-like
// (noise mixed with tones).
#include "audio/bass.h"
#include "bassqt.h"
#include "../benchfigures.h"
#include "benchrounds.h"
#include "benchserver.h"
#include "fakeicyserver.h"
#include "threads.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int AudioSeconds = 600;
constexpr int TitleEveryBytes = 16000 * 60;

// Runs a program (no shell); its CPU seconds, or -1 when it failed.
double runProgram(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    return WIFEXITED(status) && WEXITSTATUS(status) != 127 ? BenchFigures::cpuSeconds(u) : -1;
}

// The engine's stream; titles "Artist - Title" become its current song.
class BenchStream : public BASS::BassQt
{
public:
    void AddLog(const QString &) override {}
    void ShowError(const QString &text, bool) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool ProcessMetaData(const BASS::CMetaData &metaData) override
    {
        const QString title = metaData.title();
        const int dash = title.indexOf(QLatin1String(" - "));
        if (dash < 0)
            return false;
        const QString artist = title.left(dash).trimmed(), song = title.mid(dash + 3).trimmed();
        BASS::Song &current = EngineSongLocked();
        if (current.artist() == artist && current.title() == song)
            return false;
        current.clear();
        current.setArtist(artist);
        current.setTitle(song);
        return true;
    }
};

template <typename F>
bool waitFor(F condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

struct Run
{
    double cpu = -1;
    double audio = 0;
    int files = 0;
};

Run playOnce(const QString &url, const QString &folder)
{
    Run run;
    const double before = BenchFigures::processCpuSeconds();
    BenchStream stream;
    stream.SetConnectAttempts(1);
    stream.GetStation().currentStream().setUrl(url);
    {
        BASS::QtBassConnectThread thread(&stream);
        bool finished = false;
        QObject::connect(&thread, &BASS::QtBassConnectThread::signal_Finished, [&finished] { finished = true; });
        thread.start();
        const bool done = waitFor([&] { return finished; }, 20000);
        if (!done)
            thread.cancel();
        thread.wait();
        if (!done || !stream.GetStreamHandle())
            return run;
    }
    if (!folder.isEmpty() && !stream.StartRecordingWithSplitting(folder, 0))
        return run;
    const HSTREAM handle = stream.GetStreamHandle();
    // The played seconds, read while the channel is there.
    waitFor(
        [&] {
            const QWORD position = BASS_ChannelGetPosition(handle, BASS_POS_BYTE);
            if (position != QWORD(-1))
                run.audio = std::max(run.audio, BASS_ChannelBytes2Seconds(handle, position));
            return BASS_ChannelIsActive(handle) == BASS_ACTIVE_STOPPED;
        },
        600000);
    if (!folder.isEmpty()) {
        stream.StopRecording();
        run.files = QDir(folder).entryList(QDir::Files).size();
    }
    stream.Stop(0);
    run.cpu = BenchFigures::processCpuSeconds() - before;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    // The engine's debug lines would cost CPU of their own.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("bench.mp3"));
    if (!BenchRounds::makeMusicLike(mp3.toStdString(), AudioSeconds, {"-c:a", "libmp3lame", "-b:a", "128k"})) {
        std::fprintf(stderr, "ffmpeg could not make the station's audio\n");
        return 1;
    }
    QFile file(mp3);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray audio = file.readAll();
    file.close();

    pid_t child = 0;
    const quint16 port = BenchServer::startIcyChild(
        [&audio](TestSupport::FakeIcyServer &server) {
            TestSupport::FakeIcyServer::Stream s;
            s.audio = audio;
            s.loop = false;
            s.metaint = 16000;
            s.bytesPerSecond = 0; // as fast as the player takes it
            s.statusLine = "HTTP/1.0 200 OK";
            s.headers = {{"Content-Type", "audio/mpeg"}, {"Connection", "close"}, {"icy-name", "Bench FM"},
                         {"icy-br", "128"}};
            for (int i = 0; i * qint64(TitleEveryBytes) < audio.size(); ++i)
                s.titles.append({qint64(i) * TitleEveryBytes,
                                 TestSupport::FakeIcyServer::streamTitle("Artist " + QByteArray::number(i) + " - Title")});
            server.stream("/bench.mp3", s);
        },
        &child);
    if (!port) {
        std::fprintf(stderr, "the stream server did not start\n");
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/bench.mp3").arg(port);

    BASS_SetConfig(BASS_CONFIG_NOSOUND_UNTIMED, 1);
    QString error;
    if (!BASS::CBass::InitBass(-1, &error, 5, true, 1000)) {
        std::fprintf(stderr, "the engine did not start: %s\n", qPrintable(error));
        return 1;
    }

    // Per audio second, so a run that ended a little early still compares.
    Run alone, recording;
    bool failed = false;
    const BenchRounds::Ratios r = BenchRounds::alternate(
        runs,
        [&] {
            QTemporaryDir out;
            const Run b = playOnce(url, out.path());
            failed = failed || b.cpu < 0;
            if (b.cpu >= 0)
                recording = b;
            return b.cpu < 0 ? -1 : b.cpu / std::max(1.0, b.audio);
        },
        [&] {
            const Run a = playOnce(url, QString());
            failed = failed || a.cpu < 0;
            if (a.cpu >= 0)
                alone = a;
            return a.cpu < 0 ? -1 : a.cpu / std::max(1.0, a.audio);
        });
    if (failed)
        std::fprintf(stderr, "a run did not play\n");
    double ffmpeg = 1e9;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir out;
        ffmpeg = std::min(ffmpeg, runProgram({"ffmpeg", "-hide_banner", "-loglevel", "fatal", "-nostdin", "-y", "-i",
                                              url.toStdString(), "-c", "copy", "-f", "mp3",
                                              out.filePath(QStringLiteral("copy.mp3")).toStdString()}));
    }

    const double perAlone = alone.cpu * 1000 / std::max(1.0, alone.audio);
    const double perRecording = recording.cpu * 1000 / std::max(1.0, recording.audio);
    std::printf("128 kbit/s MP3 station over loopback, %.0f s of audio, a title a minute, %d rounds, %d cores:\n",
                alone.audio, runs, int(sysconf(_SC_NPROCESSORS_ONLN)));
    std::printf("  last playing alone:                    %.3f s CPU (%.3f ms per audio second)\n", alone.cpu,
                perAlone);
    std::printf("  last playing + raw copy split by title: %.3f s CPU (%.3f ms per audio second), %d files\n",
                recording.cpu, perRecording, recording.files);
    BenchRounds::report("raw recording while playing / playing alone", r, 1.05);
    if (ffmpeg < 1e9 && ffmpeg >= 0)
        std::printf("  beside it: ffmpeg -i URL -c copy: %.3f s CPU (%.3f ms per audio second)\n", ffmpeg,
                    ffmpeg * 1000 / std::max(1.0, alone.audio));
    else
        std::printf("  beside it: ffmpeg -i URL -c copy did not run\n");
    BASS_Free();
    return 0;
}
