// bench_audio_net [seconds-of-the-32-stream-run] [rounds]
//
// Internet streams over loopback, served by the tests' ICY server in a
// child process (so its CPU is not counted as ours):
// 1. ICY framing throughput (IcyFramer alone, metaint 16000, a title in
//    every block).
// 2. The download side's bytes/s: our HTTP reader and NetSource reading a
//    looping ICY stream flat out, DOWNLOADPROC counting the audio bytes.
// 3. A 600 s 128 kbit/s music-like MP3 stream, sent as fast as it is read,
//    played on the untimed no-sound device against
//    `ffmpeg -i http://... -f null -` on the same stream. Both sides are child
//    processes measured by the kernel, start-up included (the layer side is
//    this program run again with "--play URL"); they alternate over the
//    rounds (9 by default) and every round's ratio, their minimum and median
//    (goal: median at most 1.10) and the ratio of the summed costs are
//    printed.
// 4. Time from the creator call to the first decoded sample.
// 5. 32 real-time loopback streams at once on 2 cores (real-time no-sound
//    device): stalls, underruns, CPU.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/bass.h"
#include "../benchfigures.h"
#include "benchrounds.h"
#include "benchserver.h"
#include "audio/httpreader.h"
#include "audio/icyparser.h"
#include "audio/netsource.h"
#include "fakeicyserver.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Runs a program (no shell); its CPU seconds, or -1 when it failed.
double runProgram(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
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

QByteArray readFile(const std::string &path)
{
    QByteArray out;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        out.append(buf, int(n));
    std::fclose(f);
    return out;
}

bool makeMp3(const std::string &path, int secs)
{
    return runProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                       "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(secs)
                           + ",aformat=channel_layouts=stereo",
                       "-c:a", "libmp3lame", "-b:a", "128k", path})
        >= 0;
}

// The server child: serves the routes until the parent goes (its pipe closes).
quint16 startServer(const QByteArray &mp3, const QByteArray &music, pid_t *child)
{
    return BenchServer::startIcyChild(
        [&](TestSupport::FakeIcyServer &server) {
            auto stream = [&](const QByteArray &audio, bool loop, double bps, int burst) {
                TestSupport::FakeIcyServer::Stream s;
                s.audio = audio;
                s.loop = loop;
                s.metaint = 16000;
                s.bytesPerSecond = bps;
                s.burstBytes = burst;
                // As Icecast answers: ffmpeg then takes the end of the connection as the end of the stream.
                s.statusLine = "HTTP/1.0 200 OK";
                s.headers = {{"Content-Type", "audio/mpeg"}, {"Connection", "close"}, {"icy-name", "Bench FM"}, {"icy-br", "128"}};
                for (int i = 0; i < 400; ++i)
                    s.titles.append({qint64(i) * 16000, TestSupport::FakeIcyServer::streamTitle("Title " + QByteArray::number(i))});
                return s;
            };
            // Ten minutes of music-like audio, sent as fast as it is read.
            server.stream("/flat.mp3", stream(music, false, 0, 0));
            server.stream("/loop.mp3", stream(mp3, true, 0, 0));
            server.stream("/live.mp3", stream(mp3, true, 16000, 64000));
        },
        child);
}

std::string url(quint16 port, const char *path)
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

void benchFramer()
{
    const int metaint = 16000;
    QByteArray body;
    for (int i = 0; i < 2000; ++i) {
        body += QByteArray(metaint, char(i));
        QByteArray t = TestSupport::FakeIcyServer::streamTitle("Artist " + QByteArray::number(i) + " - Title");
        int n = (t.size() + 15) / 16;
        body += char(n) + t + QByteArray(n * 16 - t.size(), '\0');
    }
    double best = 1e9;
    uint64_t audio = 0, blocks = 0;
    std::vector<uint8_t> sink(1 << 20);
    for (int round = 0; round < 5; ++round) {
        audio = blocks = 0;
        // The audio is copied out, as the download buffer does.
        ondaudio::IcyFramer framer(
            metaint,
            [&](const uint8_t *d, size_t n) {
                std::memcpy(sink.data() + (audio % (sink.size() - n + 1)), d, n);
                audio += n;
            },
            [&](const std::string &) { ++blocks; });
        auto t = Clock::now();
        for (int i = 0; i < body.size(); i += 4096)
            framer.feed(reinterpret_cast<const uint8_t *>(body.constData()) + i, size_t(std::min(4096, body.size() - i)));
        best = std::min(best, seconds(t));
    }
    std::printf("1. IcyFramer: %.1f MB framed in 4096-byte pieces, %llu blocks, audio copied out: %.0f MB/s "
                "(best of 5; check %u)\n",
                body.size() / 1e6, static_cast<unsigned long long>(blocks), body.size() / 1e6 / best, unsigned(sink[17]));
}

std::atomic<uint64_t> g_downloaded{0};

void countBytes(const void *buffer, DWORD length, void *)
{
    if (buffer && length > 0)
        g_downloaded += length;
}

void benchDownload(quint16 port)
{
    const uint64_t want = 512ull << 20;
    auto reader = std::make_unique<ondaudio::HttpReader>();
    ondaudio::HttpOptions ho;
    if (reader->open(url(port, "/loop.mp3"), ho) != BASS_OK) {
        std::printf("2. download: cannot open the stream\n");
        return;
    }
    ondaudio::NetSourceOptions no;
    no.url = url(port, "/loop.mp3");
    no.proc = &countBytes;
    g_downloaded = 0;
    double cpu0 = BenchFigures::processCpuSeconds();
    auto t = Clock::now();
    ondaudio::NetSource source(std::move(reader), no);
    source.attach(128000, [](DWORD, DWORD) {});
    std::vector<uint8_t> buf(65536);
    uint64_t got = 0;
    while (got < want) {
        int n = source.read(buf.data(), int(buf.size()));
        if (n <= 0)
            break;
        got += uint64_t(n);
    }
    double wall = seconds(t);
    double cpu = BenchFigures::processCpuSeconds() - cpu0;
    source.close();
    std::printf("2. NetSource over loopback: %.0f MB of audio (metaint 16000) in %.2f s: %.0f MB/s, "
                "DOWNLOADPROC %.0f MB; our CPU %.2f s (%.2f ms per MB)\n",
                got / 1e6, wall, got / 1e6 / wall, g_downloaded.load() / 1e6, cpu, cpu * 1000 / (got / 1e6));
}

std::atomic<int> g_ended{0};
void onEnd(HSYNC, DWORD, DWORD, void *)
{
    g_ended.fetch_add(1);
}

// The layer side in a child process of its own: plays the URL to its end on
// the untimed no-sound device.
int playToEnd(const char *address)
{
    BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 5000);
    BASS_SetConfig(BASS_CONFIG_NOSOUND_UNTIMED, 1);
    if (!BASS_Init(0, 44100, 0, nullptr, nullptr))
        return 2;
    HSTREAM h = BASS_StreamCreateURL(address, 0, 0, nullptr, nullptr);
    if (!h)
        return 3;
    BASS_ChannelSetSync(h, BASS_SYNC_END, 0, onEnd, nullptr);
    BASS_ChannelPlay(h, FALSE);
    while (g_ended.load() == 0 && BASS_ChannelIsActive(h) != BASS_ACTIVE_STOPPED)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double audio = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, BASS_POS_BYTE));
    BASS_StreamFree(h);
    BASS_Free();
    return audio > 590 ? 0 : 4;
}

void benchCpu(quint16 port, int rounds)
{
    const std::string self = BenchRounds::selfExe();
    const std::string address = url(port, "/flat.mp3");
    double oursSum = 0, theirsSum = 0;
    const BenchRounds::Ratios r = BenchRounds::alternate(
        rounds,
        [&] {
            const double cpu = BenchRounds::childCpu({self, "--play", address});
            oursSum += std::max(0.0, cpu);
            return cpu;
        },
        [&] {
            // ffmpeg takes the end of a stream without a length for an error: quiet.
            const double cpu = BenchRounds::childCpu(
                {"ffmpeg", "-hide_banner", "-loglevel", "fatal", "-nostdin", "-i", address, "-f", "null", "-"});
            theirsSum += std::max(0.0, cpu);
            return cpu;
        });
    std::printf("3. 600 s 128 kbit/s music-like MP3 over loopback as fast as read, child processes with start-up:\n"
                "   layer %.3f s CPU a round, ffmpeg %.3f s (means over %d rounds, %d cores)\n",
                oursSum / rounds, theirsSum / rounds, rounds, int(sysconf(_SC_NPROCESSORS_ONLN)));
    BenchRounds::report("loopback ICY stream: layer / ffmpeg -f null", r, 1.10);
}

void benchFirstSample(quint16 port)
{
    BASS_SetConfig(BASS_CONFIG_NOSOUND_UNTIMED, 0);
    BASS_Init(0, 44100, 0, nullptr, nullptr);
    std::vector<double> times;
    std::vector<char> buf(4096);
    for (int i = 0; i < 20; ++i) {
        auto t = Clock::now();
        HSTREAM h = BASS_StreamCreateURL(url(port, "/live.mp3").c_str(), 0, BASS_STREAM_DECODE, nullptr, nullptr);
        if (!h)
            continue;
        DWORD n = 0;
        while ((n = BASS_ChannelGetData(h, buf.data(), DWORD(buf.size()))) == 0) {
        }
        if (n != 0xFFFFFFFFu)
            times.push_back(seconds(t) * 1000);
        BASS_StreamFree(h);
    }
    std::sort(times.begin(), times.end());
    if (times.empty()) {
        std::printf("4. first sample: no stream opened\n");
    } else {
        std::printf("4. creator call to first decoded sample (%zu runs): median %.1f ms, min %.1f, max %.1f\n",
                    times.size(), times[times.size() / 2], times.front(), times.back());
    }
    BASS_Free();
}

std::atomic<int> g_stalls{0};
void onStall(HSYNC, DWORD, DWORD data, void *)
{
    if (data == 0)
        g_stalls.fetch_add(1);
}

void benchMany(quint16 port, int secs)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    CPU_SET(1, &set);
    const bool pinned = sched_setaffinity(0, sizeof(set), &set) == 0;
    BASS_SetConfig(BASS_CONFIG_NOSOUND_UNTIMED, 0);
    BASS_Init(0, 44100, 0, nullptr, nullptr);
    std::vector<HSTREAM> streams;
    for (int i = 0; i < 32; ++i) {
        HSTREAM h = BASS_StreamCreateURL(url(port, "/live.mp3").c_str(), 0, BASS_STREAM_BLOCK | BASS_STREAM_STATUS,
                                         nullptr, nullptr);
        if (!h) {
            std::printf("5. stream %d: error %d\n", i, BASS_ErrorGetCode());
            continue;
        }
        BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 1.0f / 32);
        BASS_ChannelSetSync(h, BASS_SYNC_STALL, 0, onStall, nullptr);
        streams.push_back(h);
    }
    BASS_SetConfig(BASS_CONFIG_UNDERRUNS, 0);
    g_stalls = 0;
    double before = BenchFigures::processCpuSeconds();
    auto t = Clock::now();
    for (HSTREAM h : streams)
        BASS_ChannelPlay(h, FALSE);
    std::this_thread::sleep_for(std::chrono::seconds(secs));
    double wall = seconds(t);
    double cpu = BenchFigures::processCpuSeconds() - before;
    int playing = 0;
    for (HSTREAM h : streams)
        playing += BASS_ChannelIsActive(h) == BASS_ACTIVE_PLAYING;
    std::printf("5. %zu real-time loopback streams for %.0f s%s: %d playing at the end, %d stalls, %u underruns, "
                "CPU %.2f s (%.1f %% of one core)\n",
                streams.size(), wall, pinned ? " on 2 cores" : "", playing, g_stalls.load(),
                BASS_GetConfig(BASS_CONFIG_UNDERRUNS), cpu, cpu * 100 / wall);
    for (HSTREAM h : streams)
        BASS_StreamFree(h);
    BASS_Free();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--play") == 0)
        return playToEnd(argv[2]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const int manySeconds = argc > 1 ? std::atoi(argv[1]) : 20;
    char dirTemplate[] = "/tmp/bench-audio-net-XXXXXX";
    const char *dir = mkdtemp(dirTemplate);
    if (!dir)
        return 1;
    const std::string mp3 = std::string(dir) + "/bench.mp3";
    const std::string music = std::string(dir) + "/music.mp3";
    if (!makeMp3(mp3, 60) || !BenchRounds::makeMusicLike(music, 600, {"-c:a", "libmp3lame", "-b:a", "128k"})) {
        std::fprintf(stderr, "ffmpeg could not make the fixtures\n");
        return 1;
    }
    pid_t child = 0;
    const quint16 port = startServer(readFile(mp3), readFile(music), &child);
    unlink(mp3.c_str());
    unlink(music.c_str());
    rmdir(dir);
    if (!port) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 5000);
    benchFramer();
    benchDownload(port);
    benchCpu(port, rounds);
    benchFirstSample(port);
    benchMany(port, manySeconds);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 0;
}
