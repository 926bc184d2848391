// The thread that calls syncs (outside every lock of the layer) and frees
// auto-free streams that ended in the mixer.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "audio/bass.h"

namespace ondaudio {

class SyncDispatcher
{
public:
    static SyncDispatcher &instance();
    ~SyncDispatcher();

    // Queues a sync call. The queue is bounded; a full queue drops the call.
    void post(SYNCPROC *proc, HSYNC sync, DWORD channel, DWORD data, void *user);
    // Queues work to run on the dispatcher thread (frees of auto-free streams).
    void postTask(DWORD channel, std::function<void()> task);
    // Drops every queued call of the channel and, unless called on the
    // dispatcher thread, waits until a running call of it has returned.
    void forget(DWORD channel, bool wait = true);
    // Drops one sync's queued calls and waits for a running one.
    void forgetSync(DWORD channel, HSYNC sync, bool wait = true);
    bool onDispatcherThread() const;
    // Waits until everything queued so far has run (tests).
    void drain();

private:
    SyncDispatcher();
    void run();

    struct Item
    {
        SYNCPROC *proc;
        HSYNC sync;
        DWORD channel;
        DWORD data;
        void *user;
        std::function<void()> task;
    };

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Item> m_queue;
    DWORD m_runningChannel = 0;
    HSYNC m_runningSync = 0;
    uint64_t m_posted = 0;
    uint64_t m_finished = 0;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace ondaudio
