// Shared helpers of the benchmarks: A against B in alternating rounds with
// the minimum and median of the per-round ratios, CPU seconds of a child
// program measured by the kernel (wait4), resident and peak memory, and the
// music-like audio fixture (noise mixed with tones) made by ffmpeg.
//
// A ratio compares like with like: both sides are measured the same way,
// either both as whole child processes (start-up included) or both over the
// same stretch of a process that already runs.
#pragma once

#include "benchfigures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace BenchRounds {

struct Ratios
{
    std::vector<double> perRound;
    // The costs of both sides summed over the rounds kept (by alternate):
    // the ratio of the sums weighs every round by its cost, so one round's
    // spread on either side moves it less than it moves the median.
    double sumA = 0;
    double sumB = 0;
    double summed() const { return sumB > 0 ? sumA / sumB : 0; }
    double min() const { return perRound.empty() ? 0 : *std::min_element(perRound.begin(), perRound.end()); }
    double median() const
    {
        if (perRound.empty())
            return 0;
        std::vector<double> v = perRound;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
};

// Runs a and b in turn (a first in even rounds, b first in odd ones, so
// neither always comes after the other), each returning its cost; the
// ratio a / b of each round is kept. A round where either side failed
// (a cost <= 0) is left out.
inline Ratios alternate(int rounds, const std::function<double()> &a, const std::function<double()> &b)
{
    Ratios r;
    for (int round = 0; round < rounds; ++round) {
        double costA, costB;
        if (round % 2 == 0) {
            costA = a();
            costB = b();
        } else {
            costB = b();
            costA = a();
        }
        if (costA > 0 && costB > 0) {
            r.perRound.push_back(costA / costB);
            r.sumA += costA;
            r.sumB += costB;
        }
        std::fflush(stdout);
    }
    return r;
}

// The per-round ratios as they came, on one line.
inline void printRounds(const Ratios &r)
{
    std::printf("    per round:");
    for (double v : r.perRound)
        std::printf(" %.3f", v);
    std::printf("\n");
}

// "label: per-round ratio min 1.02, median 1.05 over 5 rounds (goal: median
// at most 1.10) met", the per-round ratios and the ratio of the summed costs.
inline bool report(const char *label, const Ratios &r, double goal)
{
    const bool met = !r.perRound.empty() && r.median() <= goal;
    std::printf("  %s: per-round ratio min %.3f, median %.3f over %zu rounds (goal: median at most %.2f) %s\n",
                label, r.min(), r.median(), r.perRound.size(), goal, met ? "met" : "MISSED");
    printRounds(r);
    if (r.sumB > 0)
        std::printf("    summed over the rounds: %.3f\n", r.summed());
    std::fflush(stdout);
    return met;
}

inline void reportNoGoal(const char *label, const Ratios &r)
{
    std::printf("  %s: per-round ratio min %.3f, median %.3f over %zu rounds\n", label, r.min(), r.median(),
                r.perRound.size());
    printRounds(r);
    if (r.sumB > 0)
        std::printf("    summed over the rounds: %.3f\n", r.summed());
    std::fflush(stdout);
}

// A figure against a fixed budget (a 60 Hz frame, a timer's tick): each
// round's cost over the budget, summed as the costs are.
inline Ratios againstBudget(int rounds, const std::function<double()> &cost, double budget)
{
    return alternate(rounds, cost, [budget] { return budget; });
}

// Costs already timed, each against the same budget.
inline Ratios fromCosts(const std::vector<double> &costs, double budget)
{
    Ratios r;
    for (double c : costs) {
        if (c <= 0 || budget <= 0)
            continue;
        r.perRound.push_back(c / budget);
        r.sumA += c;
        r.sumB += budget;
    }
    return r;
}

// A figure whose goal is a lower bound (a cache that must carry the work):
// "met" when the median is at least the goal.
inline bool reportAtLeast(const char *label, const Ratios &r, double goal)
{
    const bool met = !r.perRound.empty() && r.median() >= goal;
    std::printf("  %s: per-round ratio min %.3f, median %.3f over %zu rounds (goal: median at least %.2f) %s\n",
                label, r.min(), r.median(), r.perRound.size(), goal, met ? "met" : "MISSED");
    printRounds(r);
    if (r.sumB > 0)
        std::printf("    summed over the rounds: %.3f\n", r.summed());
    std::fflush(stdout);
    return met;
}

// Starts a program (no shell) with its standard input and output on
// /dev/null (standard error too when quiet; its output stays the
// benchmark's own with keepOutput). Returns its pid, or -1.
inline pid_t spawn(std::vector<std::string> args, bool quiet = true, bool keepOutput = false)
{
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        if (!keepOutput)
            dup2(null, 1);
        if (quiet)
            dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for a spawned program: its CPU seconds (its own and its
// children's), or -1 when it could not run or failed.
inline double waitCpu(pid_t pid, bool acceptSignal = false)
{
    if (pid <= 0)
        return -1;
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid)
        return -1;
    const bool ok = (WIFEXITED(status) && WEXITSTATUS(status) != 127) || (acceptSignal && WIFSIGNALED(status));
    return ok ? BenchFigures::cpuSeconds(u) : -1;
}

// Runs a program to its end: its CPU seconds, or -1.
inline double childCpu(const std::vector<std::string> &args, bool quiet = true)
{
    return waitCpu(spawn(args, quiet));
}

// This benchmark's own program file, for running one side of a comparison
// as a child process of its own.
inline std::string selfExe()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return {};
    path[n] = '\0';
    return path;
}

inline long peakResidentKb()
{
    const qint64 bytes = BenchFigures::peakResidentBytes();
    return bytes < 0 ? 0 : long(bytes / 1024);
}

// Makes a music-like stereo 44.1 kHz file of the given length: pink noise
// mixed with a chord of tones that come and go, encoded with the given
// ffmpeg codec arguments (for instance {"-c:a", "libmp3lame", "-b:a", "128k"}).
// Its peaks are near -23 dB; gainDb raises them (21 brings them near -2 dB,
// as loud as a station's music).
inline bool makeMusicLike(const std::string &path, int seconds, const std::vector<std::string> &codec,
                          int gainDb = 0)
{
    const std::string d = std::to_string(seconds);
    const std::string graph = "anoisesrc=d=" + d + ":c=pink:r=44100:a=0.15[n];"
                              "sine=f=220:d=" + d + ":r=44100[a];"
                              "sine=f=277:d=" + d + ":r=44100,tremolo=f=0.5:d=0.9[b];"
                              "sine=f=330:d=" + d + ":r=44100,tremolo=f=0.3:d=0.7[c];"
                              "sine=f=440:d=" + d + ":r=44100,tremolo=f=2:d=0.5[e];"
                              "[n][a][b][c][e]amix=inputs=5,aformat=channel_layouts=stereo"
                              + (gainDb != 0 ? ",volume=" + std::to_string(gainDb) + "dB" : std::string());
    std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                  "-filter_complex", graph};
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(path);
    return childCpu(args, false) >= 0;
}

} // namespace BenchRounds
