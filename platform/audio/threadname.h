// Names the calling thread, as tools (top -H, perf, /proc) show it.
#pragma once

#include <pthread.h>

namespace ondaudio {

// At most 15 characters are kept.
inline void nameThisThread(const char *name)
{
    pthread_setname_np(pthread_self(), name);
}

} // namespace ondaudio
