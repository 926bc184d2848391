// bench_audio [seconds-of-the-32-stream-run] [rounds]
//
// 1. Decodes and plays a 600 s music-like MP3 and OGG file on the untimed
//    no-sound device and compares the CPU time with
//    `ffmpeg -i FILE -f null -`. Both sides run as child processes measured
//    by the kernel, start-up included: the layer side is this program run
//    again with "--play FILE". A and B alternate over the rounds (11 by
//    default, the count whose median holds from run to run); every round's
//    ratio, their minimum and median (goal: median at most 1.05) and the
//    ratio of the summed costs are printed.
// 2. Plays 32 streams at once on the real-time no-sound device (30 s by
//    default) and reports the CPU it takes and the underruns.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "audio/bass.h"
#include "../benchfigures.h"
#include "benchrounds.h"

namespace {

std::atomic<int> g_ended{0};

void onEnd(HSYNC, DWORD, DWORD, void *)
{
    g_ended.fetch_add(1);
}

// The layer side of a comparison, in a child process of its own: plays the
// file (or URL) to its end on the untimed no-sound device. Exit status 0 when
// it played.
int playToEnd(const char *source)
{
    BASS_SetConfig(BASS_CONFIG_NOSOUND_UNTIMED, 1);
    if (!BASS_Init(0, 44100, 0, nullptr, nullptr))
        return 2;
    HSTREAM h = 0;
    if (std::strncmp(source, "http://", 7) == 0) {
        h = BASS_StreamCreateURL(source, 0, 0, nullptr, nullptr);
    } else {
        const QString file = QString::fromLocal8Bit(source);
        std::u16string name(reinterpret_cast<const char16_t *>(file.utf16()), size_t(file.size()));
        h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE);
    }
    if (!h)
        return 3;
    BASS_ChannelSetSync(h, BASS_SYNC_END, 0, onEnd, nullptr);
    BASS_ChannelPlay(h, FALSE);
    while (g_ended.load() == 0 && BASS_ChannelIsActive(h) != BASS_ACTIVE_STOPPED)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    BASS_StreamFree(h);
    BASS_Free();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--play") == 0)
        return playToEnd(argv[2]);
    QCoreApplication app(argc, argv);
    int manySeconds = argc > 1 ? atoi(argv[1]) : 30;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 11;
    QTemporaryDir dir;
    const QString mp3 = dir.filePath("bench.mp3");
    const QString ogg = dir.filePath("bench.ogg");
    if (!BenchRounds::makeMusicLike(mp3.toStdString(), 600, {"-c:a", "libmp3lame", "-b:a", "128k"})
        || !BenchRounds::makeMusicLike(ogg.toStdString(), 600, {"-c:a", "libvorbis", "-q:a", "4"})) {
        std::fprintf(stderr, "ffmpeg could not make the fixtures\n");
        return 1;
    }

    std::printf("1. 600 s of music-like audio from a file, decoded and played as fast as it goes; both sides\n"
                "   are child processes, CPU with start-up; %d rounds, %d cores\n",
                rounds, int(sysconf(_SC_NPROCESSORS_ONLN)));
    const std::string self = BenchRounds::selfExe();
    for (const QString &file : {mp3, ogg}) {
        const std::string path = file.toStdString();
        double oursSum = 0, theirsSum = 0;
        const BenchRounds::Ratios r = BenchRounds::alternate(
            rounds,
            [&] {
                const double cpu = BenchRounds::childCpu({self, "--play", path});
                oursSum += std::max(0.0, cpu);
                return cpu;
            },
            [&] {
                const double cpu
                    = BenchRounds::childCpu({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", path,
                                             "-f", "null", "-"});
                theirsSum += std::max(0.0, cpu);
                return cpu;
            });
        std::printf("   %-4s layer %.3f s CPU a round, ffmpeg %.3f s (means)\n", qPrintable(QFileInfo(file).suffix()),
                    oursSum / rounds, theirsSum / rounds);
        BenchRounds::report(qPrintable(QStringLiteral("%1 file: layer / ffmpeg -f null").arg(QFileInfo(file).suffix())),
                            r, 1.05);
    }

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
