/*
 * Runs sync callbacks and tasks one at a time, in the order queued, on a single thread. Callers
 * append under m_lock and wake the thread, which releases the lock around each call so that a
 * callback may post or forget in turn. The running channel and sync, with the posted and finished
 * counts, let other threads wait on m_done for a call to end.
 */
#include "audio/syncdispatcher.h"
#include "audio/threadname.h"

#include <algorithm>

namespace ondaudio {

namespace {
constexpr size_t kMaxQueued = 4096;
}

SyncDispatcher &SyncDispatcher::instance()
{
    // Never destroyed: the layer's threads may still run at exit.
    static SyncDispatcher *dispatcher = new SyncDispatcher;
    return *dispatcher;
}

SyncDispatcher::SyncDispatcher()
{
    m_thread = std::thread([this] {
        nameThisThread("ond-syncs");
        run();
    });
}

// Items still queued are not run: the loop checks m_quit before it takes the next one.
SyncDispatcher::~SyncDispatcher()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SyncDispatcher::post(SYNCPROC *proc, HSYNC sync, DWORD channel, DWORD data, void *user)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_queue.size() >= kMaxQueued)
            return;
        m_queue.push_back(Item{proc, sync, channel, data, user, nullptr});
        // Counted only when queued, so drain never waits for a dropped call.
        ++m_posted;
    }
    m_wake.notify_one();
}

// Has no queue limit, unlike post: a dropped sync is lost news, a dropped task is work left
// undone.
void SyncDispatcher::postTask(DWORD channel, std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.push_back(Item{nullptr, 0, channel, 0, nullptr, std::move(task)});
        ++m_posted;
    }
    m_wake.notify_one();
}

bool SyncDispatcher::onDispatcherThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void SyncDispatcher::forget(DWORD channel, bool wait)
{
    std::unique_lock<std::mutex> lock(m_lock);
    size_t before = m_queue.size();
    // Tasks of the channel stay queued; only sync calls are removed.
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [channel](const Item &i) { return i.channel == channel && !i.task; }),
                  m_queue.end());
    // Removed calls count as finished, or the count drain waits for could not be reached.
    m_finished += before - m_queue.size();
    // On the dispatcher thread the running call is the caller itself, and waiting for it would
    // never end.
    if (!wait || onDispatcherThread())
        return;
    m_done.wait(lock, [&] { return m_runningChannel != channel; });
}

void SyncDispatcher::forgetSync(DWORD channel, HSYNC sync, bool wait)
{
    std::unique_lock<std::mutex> lock(m_lock);
    size_t before = m_queue.size();
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [&](const Item &i) { return i.channel == channel && i.sync == sync && !i.task; }),
                  m_queue.end());
    m_finished += before - m_queue.size();
    if (!wait || onDispatcherThread())
        return;
    // Both must match, so another sync of the same channel does not hold up the caller.
    m_done.wait(lock, [&] { return !(m_runningChannel == channel && m_runningSync == sync); });
}

void SyncDispatcher::drain()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Fixed at the call, so items posted later do not lengthen the wait.
    uint64_t target = m_posted;
    if (onDispatcherThread())
        return;
    m_done.wait(lock, [&] { return m_finished >= target; });
}

void SyncDispatcher::run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
        if (m_quit)
            return;
        // Moved out of the queue, which other threads may change once the lock is released.
        Item item = std::move(m_queue.front());
        m_queue.pop_front();
        m_runningChannel = item.channel;
        m_runningSync = item.sync;
        lock.unlock();
        if (item.task)
            item.task();
        else if (item.proc)
            item.proc(item.sync, item.channel, item.data, item.user);
        lock.lock();
        m_runningChannel = 0;
        m_runningSync = 0;
        ++m_finished;
        m_done.notify_all();
    }
}

} // namespace ondaudio
