// bench_audioencode
//
// On a 60 s MP3, pulled through a decoding channel as fast as it decodes
// (the file-conversion path; a playing stream runs the same chain):
// 1. decoding plus an MP3 encoder program (lame -V 4) against
//    `ffmpeg -i FILE -c:a libmp3lame -q:a 4 -f mp3 -`, CPU as a ratio;
// 2. decoding plus a raw copy of the samples to a program (cat) against
//    decoding alone (the goal: under 5% more in this process).
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "audio/bass.h"
#include "../benchfigures.h"

namespace {

double cpu(int who)
{
    rusage u{};
    getrusage(who, &u);
    return BenchFigures::cpuSeconds(u);
}

double ffmpegCpu(const QString &file)
{
    QByteArray path = file.toLocal8Bit();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execlp("ffmpeg", "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", path.constData(), "-c:a",
               "libmp3lame", "-q:a", "4", "-f", "mp3", "-", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    return BenchFigures::cpuSeconds(u);
}

unsigned long long g_bytes = 0;
void countOutput(HENCODE, DWORD, const void *, DWORD length, void *)
{
    g_bytes += length;
}

// CPU of this process and its children for one pass with the encoder
// command (none: decoding alone).
double layerCpu(const QString &file, const char *command, double *self)
{
    std::u16string name(reinterpret_cast<const char16_t *>(file.utf16()), size_t(file.size()));
    const double before = cpu(RUSAGE_SELF), childrenBefore = cpu(RUSAGE_CHILDREN);
    HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE | BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    if (!h)
        return -1;
    HENCODE enc = 0;
    if (command)
        enc = BASS_Encode_Start(h, command, BASS_ENCODE_FP_16BIT | BASS_ENCODE_NOHEAD, countOutput, nullptr);
    std::vector<float> block(8192);
    for (;;) {
        DWORD got = BASS_ChannelGetData(h, block.data(), DWORD(block.size() * 4) | BASS_DATA_FLOAT);
        if (got == 0 || got == 0xFFFFFFFFu)
            break;
    }
    if (enc)
        BASS_Encode_Stop(enc);
    BASS_StreamFree(h);
    *self = cpu(RUSAGE_SELF) - before;
    return *self + cpu(RUSAGE_CHILDREN) - childrenBefore;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString mp3 = dir.filePath("bench.mp3");
    QStringList args{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=44100:duration=60,aformat=channel_layouts=stereo",
                     "-c:a", "libmp3lame", "-b:a", "128k", mp3};
    if (QProcess::execute("ffmpeg", args) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the fixture\n");
        return 1;
    }
    BASS_Init(0, 44100, 0, nullptr, nullptr);
    double plainSelf = 1e9, lameAll = 1e9, copySelf = 1e9, theirs = 1e9, self = 0;
    for (int i = 0; i < 3; ++i) {
        layerCpu(mp3, nullptr, &self);
        plainSelf = std::min(plainSelf, self);
        lameAll = std::min(lameAll, layerCpu(mp3, "lame -V 4 -r -s 44.1 -", &self));
        layerCpu(mp3, "cat", &self);
        copySelf = std::min(copySelf, self);
        theirs = std::min(theirs, ffmpegCpu(mp3));
    }
    std::printf("60 s of MP3 audio, best of three\n");
    std::printf("1. decode + lame through the layer: %.3f s CPU; ffmpeg decode + libmp3lame: %.3f s; ratio %.2f\n",
                lameAll, theirs, lameAll / theirs);
    std::printf("2. decode alone: %.3f s CPU; decode + raw copy to a program: %.3f s (this process); +%.1f%%\n",
                plainSelf, copySelf, (copySelf / plainSelf - 1.0) * 100.0);
    BASS_Free();
    return 0;
}
