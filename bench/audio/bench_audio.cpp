// bench_audio [seconds-of-the-32-stream-run]
//
// 1. Decodes and plays a 60 s MP3 and OGG on the untimed no-sound device
//    and compares the CPU time with `ffmpeg -i FILE -f null -`.
// 2. Plays 32 streams at once on the real-time no-sound device (30 s by
//    default) and reports the CPU it takes and the underruns.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "audio/bass.h"
#include "../benchfigures.h"

namespace {

bool makeFixture(const QString &path, const QStringList &codec, int seconds)
{
    QStringList args{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                     QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1,aformat=channel_layouts=stereo")
                         .arg(seconds)};
    args << codec << path;
    return QProcess::execute("ffmpeg", args) == 0;
}

// CPU seconds of `ffmpeg -i file -f null -` (its own and its children's).
double ffmpegCpu(const QString &file)
{
    QByteArray path = file.toLocal8Bit();
    pid_t pid = fork();
    if (pid == 0) {
        execlp("ffmpeg", "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", path.constData(), "-f",
               "null", "-", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    return BenchFigures::cpuSeconds(u);
}

std::atomic<int> g_ended{0};

void onEnd(HSYNC, DWORD, DWORD, void *)
{
    g_ended.fetch_add(1);
}

double layerCpu(const QString &file, double *audioSeconds)
{
    std::u16string name(reinterpret_cast<const char16_t *>(file.utf16()), size_t(file.size()));
    g_ended = 0;
    double before = BenchFigures::processCpuSeconds();
    HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE);
    if (!h) {
        std::fprintf(stderr, "cannot open %s: %d\n", qPrintable(file), BASS_ErrorGetCode());
        return -1;
    }
    *audioSeconds = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, BASS_POS_BYTE));
    BASS_ChannelSetSync(h, BASS_SYNC_END, 0, onEnd, nullptr);
    BASS_ChannelPlay(h, FALSE);
    while (g_ended.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    BASS_StreamFree(h);
    return BenchFigures::processCpuSeconds() - before;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int manySeconds = argc > 1 ? atoi(argv[1]) : 30;
    QTemporaryDir dir;
    const QString mp3 = dir.filePath("bench.mp3");
    const QString ogg = dir.filePath("bench.ogg");
    const QString tiny = dir.filePath("tiny.mp3");
    if (!makeFixture(mp3, {"-c:a", "libmp3lame", "-b:a", "128k"}, 60)
        || !makeFixture(ogg, {"-c:a", "libvorbis", "-q:a", "4"}, 60)
        || !makeFixture(tiny, {"-c:a", "libmp3lame", "-b:a", "128k"}, 1)) {
        std::fprintf(stderr, "ffmpeg could not make the fixtures\n");
        return 1;
    }

    std::printf("1. Decode and play at full speed (untimed no-sound device), CPU per second of audio\n");
    BASS_SetConfig(BASS_CONFIG_NOSOUND_UNTIMED, 1);
    if (!BASS_Init(0, 44100, 0, nullptr, nullptr)) {
        std::fprintf(stderr, "BASS_Init failed: %d\n", BASS_ErrorGetCode());
        return 1;
    }
    // ffmpeg's own start-up (codec and filter registration), from a 1 s file.
    double startup = 1e9;
    for (int i = 0; i < 3; ++i)
        startup = std::min(startup, ffmpegCpu(tiny));
    std::printf("   ffmpeg start-up: %.3f s CPU; \"net\" below leaves it out\n", startup);
    for (const QString &file : {mp3, ogg}) {
        double audio = 0;
        // Best of three for both, to keep the noise of a shared machine out.
        double ours = 1e9, theirs = 1e9;
        for (int i = 0; i < 3; ++i) {
            ours = std::min(ours, layerCpu(file, &audio));
            theirs = std::min(theirs, ffmpegCpu(file));
        }
        double net = std::max(1e-6, theirs - startup);
        std::printf("   %-4s %5.1f s audio: layer %.3f s CPU (%.2f ms/s), ffmpeg %.3f s CPU (%.2f ms/s), "
                    "ratio %.2f, net ratio %.2f\n",
                    qPrintable(QFileInfo(file).suffix()), audio, ours, ours * 1000 / audio, theirs,
                    theirs * 1000 / audio, ours / theirs, ours / net);
    }
    BASS_Free();

    std::printf("2. 32 streams at once on the real-time no-sound device for %d s\n", manySeconds);
    BASS_SetConfig(BASS_CONFIG_NOSOUND_UNTIMED, 0);
    if (!BASS_Init(0, 44100, 0, nullptr, nullptr)) {
        std::fprintf(stderr, "BASS_Init failed: %d\n", BASS_ErrorGetCode());
        return 1;
    }
    std::vector<HSTREAM> streams;
    for (int i = 0; i < 32; ++i) {
        const QString &file = i % 2 ? ogg : mp3;
        std::u16string name(reinterpret_cast<const char16_t *>(file.utf16()), size_t(file.size()));
        HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE);
        if (!h) {
            std::fprintf(stderr, "stream %d: error %d\n", i, BASS_ErrorGetCode());
            return 1;
        }
        BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 1.0f / 32);
        streams.push_back(h);
    }
    BASS_SetConfig(BASS_CONFIG_UNDERRUNS, 0);
    double before = BenchFigures::processCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    for (HSTREAM h : streams)
        BASS_ChannelPlay(h, FALSE);
    std::this_thread::sleep_for(std::chrono::seconds(manySeconds));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = BenchFigures::processCpuSeconds() - before;
    int playing = 0;
    for (HSTREAM h : streams)
        playing += BASS_ChannelIsActive(h) == BASS_ACTIVE_PLAYING;
    std::printf("   %d of 32 still playing, underruns %u, CPU %.2f s in %.1f s (%.1f %% of one core)\n", playing,
                BASS_GetConfig(BASS_CONFIG_UNDERRUNS), cpu, wall, cpu * 100 / wall);
    for (HSTREAM h : streams)
        BASS_StreamFree(h);
    BASS_Free();
    return 0;
}
