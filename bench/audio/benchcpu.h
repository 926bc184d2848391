// CPU time of this process and of waited-for children, for the audio benchmarks.
#pragma once

#include <sys/resource.h>

namespace BenchCpu {

inline double seconds(const rusage &u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double self()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return seconds(u);
}

} // namespace BenchCpu
