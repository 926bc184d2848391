// bench_audioencode [rounds]
//
// On a 600 s music-like MP3, pulled through a decoding channel as fast as it
// decodes (the file-conversion path; a playing stream runs the same chain):
// 1. decoding plus an MP3 encoder program fed raw 16-bit samples through
//    its pipe (lame -V 4) against the same encoder program fed by
//    `ffmpeg -i FILE -f s16le -`; both sides are child processes measured
//    by the kernel with their encoder, start-up included (the layer side is
//    this program run again with "--encode FILE COMMAND"). Goal: median
//    ratio at most 1.2.
// 2. decoding plus a raw copy of the samples to a program (cat) against
//    decoding alone: both sides child processes as in 1, measured by their
//    own CPU without the program fed (each reports its own at its end), so
//    the ratio is what feeding the pipe costs the layer (goal: 1.05).
// A and B alternate over the rounds (default 21: a round's spread on these
// machines is larger than the goal); every round's ratio, their minimum and
// median and the ratio of the summed costs are printed.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "audio/bass.h"
#include "benchrounds.h"

namespace {

// The layer side in a child of its own: decodes the file as fast as it goes,
// feeding the command (when there is one) 16-bit samples through its pipe.
int encodeFile(const char *path, const char *command)
{
    if (!BASS_Init(0, 44100, 0, nullptr, nullptr))
        return 2;
    const QString file = QString::fromLocal8Bit(path);
    std::u16string name(reinterpret_cast<const char16_t *>(file.utf16()), size_t(file.size()));
    HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE | BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    if (!h)
        return 3;
    HENCODE enc = 0;
    if (command && *command) {
        enc = BASS_Encode_Start(h, command, BASS_ENCODE_FP_16BIT | BASS_ENCODE_NOHEAD, nullptr, nullptr);
        if (!enc)
            return 4;
    }
    std::vector<float> block(8192);
    for (;;) {
        DWORD got = BASS_ChannelGetData(h, block.data(), DWORD(block.size() * 4) | BASS_DATA_FLOAT);
        if (got == 0 || got == 0xFFFFFFFFu)
            break;
    }
    if (enc)
        BASS_Encode_Stop(enc);
    BASS_StreamFree(h);
    BASS_Free();
    // The side's own CPU, for the comparison that leaves the program fed out.
    if (const char *report = std::getenv("BENCH_SELF_CPU_FILE")) {
        if (FILE *f = std::fopen(report, "w")) {
            std::fprintf(f, "%.6f\n", BenchFigures::processCpuSeconds());
            std::fclose(f);
        }
    }
    return 0;
}

// CPU of a child running this program's "--encode" side, with the program
// it feeds (a waited-for child of it); its own alone through *own.
double ourSide(const std::string &self, const std::string &file, const std::string &command, double *own)
{
    const std::string report = QDir::temp().filePath(QStringLiteral("bench-encode-%1.cpu").arg(getpid())).toStdString();
    setenv("BENCH_SELF_CPU_FILE", report.c_str(), 1);
    const pid_t pid = BenchRounds::spawn({self, "--encode", file, command});
    unsetenv("BENCH_SELF_CPU_FILE");
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    *own = -1;
    if (FILE *f = std::fopen(report.c_str(), "r")) {
        if (std::fscanf(f, "%lf", own) != 1)
            *own = -1;
        std::fclose(f);
    }
    std::remove(report.c_str());
    return BenchFigures::cpuSeconds(u);
}

// CPU of `ffmpeg -i FILE -f s16le - | lame ...`, both programs' together.
double ffmpegFedLame(const std::string &file)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t ffmpeg = fork();
    if (ffmpeg == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execlp("ffmpeg", "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", file.c_str(), "-f",
               "s16le", "-acodec", "pcm_s16le", "-", static_cast<char *>(nullptr));
        _exit(127);
    }
    const pid_t lame = fork();
    if (lame == 0) {
        dup2(fds[0], 0);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        close(fds[0]);
        close(fds[1]);
        execlp("lame", "lame", "-V", "4", "-r", "-s", "44.1", "-", "-", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[0]);
    close(fds[1]);
    const double a = BenchRounds::waitCpu(ffmpeg), b = BenchRounds::waitCpu(lame);
    return a < 0 || b < 0 ? -1 : a + b;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 3 && std::strcmp(argv[1], "--encode") == 0)
        return encodeFile(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    QTemporaryDir dir;
    const std::string mp3 = dir.filePath("bench.mp3").toStdString();
    if (!BenchRounds::makeMusicLike(mp3, 600, {"-c:a", "libmp3lame", "-b:a", "128k"})) {
        std::fprintf(stderr, "ffmpeg could not make the fixture\n");
        return 1;
    }
    const std::string self = BenchRounds::selfExe();
    std::printf("600 s of music-like MP3 audio, %d rounds, %d cores\n", rounds, int(sysconf(_SC_NPROCESSORS_ONLN)));
    double own = 0;
    const BenchRounds::Ratios lame = BenchRounds::alternate(
        rounds, [&] { return ourSide(self, mp3, "lame -V 4 -r -s 44.1 - -", &own); },
        [&] { return ffmpegFedLame(mp3); });
    BenchRounds::report("1. decode + PCM to lame through the layer / lame fed by ffmpeg", lame, 1.2);
    // For the copy, the program fed (cat) is the same on both sides: the
    // difference is what the layer spends feeding it.
    const BenchRounds::Ratios copy = BenchRounds::alternate(
        rounds,
        [&] {
            ourSide(self, mp3, "cat", &own);
            return own;
        },
        [&] {
            ourSide(self, mp3, "", &own);
            return own;
        });
    BenchRounds::report("2. decode + raw copy to a program (cat) / decode alone", copy, 1.05);
    return 0;
}
