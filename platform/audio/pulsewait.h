#ifndef ONDAUDIO_PULSEWAIT_H
#define ONDAUDIO_PULSEWAIT_H

#include <algorithm>
#include <chrono>

#include <pulse/mainloop.h>

namespace ondaudio {

// One round of a PulseAudio main loop that sleeps until the server's next
// message or the deadline, whichever comes first, so that a wait for the
// server ends the moment it answers. False when the loop failed or quit.
inline bool iteratePulseUntil(pa_mainloop *loop, std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    const long long left = duration_cast<microseconds>(deadline - steady_clock::now()).count();
    const int timeout = int(std::clamp<long long>(left, 0, 60 * 1000 * 1000));
    if (pa_mainloop_prepare(loop, timeout) < 0 || pa_mainloop_poll(loop) < 0)
        return false;
    return pa_mainloop_dispatch(loop) >= 0;
}

} // namespace ondaudio

#endif
