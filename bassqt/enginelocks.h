#pragma once
// The engine's own locks as its sources take them. Under ThreadSanitizer
// each hand-over is announced to it: a contended QMutex (and every
// QRecursiveMutex) waits inside the Qt library, where the sanitizer does
// not see it. The order in which the locks may be taken is written where
// they are declared (cbass.h).

#include <QMutex>
#include <QRecursiveMutex>
#include <QThread>

#include <atomic>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ONDAVIA_ANNOUNCE_LOCKS 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(ONDAVIA_ANNOUNCE_LOCKS)
#define ONDAVIA_ANNOUNCE_LOCKS 1
#endif

#ifdef ONDAVIA_ANNOUNCE_LOCKS
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

namespace BASS {

// Holds a mutex (a null one: nothing) for the life of the object, or, made
// with tryLock, only when it was free.
template <typename Mutex>
class EngineLock
{
public:
    explicit EngineLock(Mutex *mutex)
        : m_mutex(mutex)
    {
        if (!m_mutex)
            return;
        m_mutex->lock();
        announceAcquire();
    }
    ~EngineLock()
    {
        if (!m_mutex)
            return;
#ifdef ONDAVIA_ANNOUNCE_LOCKS
        __tsan_release(m_mutex);
#endif
        m_mutex->unlock();
    }
    // Held only when the mutex was free (ownsLock tells).
    static EngineLock tryLock(Mutex *mutex) { return EngineLock(mutex, TryTag()); }
    bool ownsLock() const { return m_mutex != nullptr; }

    EngineLock(EngineLock &&other) noexcept
        : m_mutex(other.m_mutex)
    {
        other.m_mutex = nullptr;
    }
    EngineLock(const EngineLock &) = delete;
    EngineLock &operator=(const EngineLock &) = delete;
    EngineLock &operator=(EngineLock &&) = delete;

private:
    struct TryTag
    {
    };
    EngineLock(Mutex *mutex, TryTag)
        : m_mutex(mutex && mutex->tryLock() ? mutex : nullptr)
    {
        announceAcquire();
    }
    void announceAcquire()
    {
#ifdef ONDAVIA_ANNOUNCE_LOCKS
        if (m_mutex)
            __tsan_acquire(m_mutex);
#endif
    }

    Mutex *m_mutex;
};

using MetaMutexLock = EngineLock<QMutex>;
using RecordMutexLock = EngineLock<QRecursiveMutex>;

// The engine's metadata mutex, unless the calling thread is the metadata
// handler that holds it already (what the handler calls may read the song).
class EngineSongLock : public MetaMutexLock
{
public:
    EngineSongLock(QMutex &mutex, const std::atomic<Qt::HANDLE> &owner)
        : MetaMutexLock(owner.load() == QThread::currentThreadId() ? nullptr : &mutex)
    {
    }
};

// Marks the calling thread as the holder of the metadata mutex while it lives.
class MetaOwnerMark
{
public:
    explicit MetaOwnerMark(std::atomic<Qt::HANDLE> &owner)
        : m_owner(owner)
    {
        m_owner.store(QThread::currentThreadId());
    }
    ~MetaOwnerMark() { m_owner.store(nullptr); }
    MetaOwnerMark(const MetaOwnerMark &) = delete;
    MetaOwnerMark &operator=(const MetaOwnerMark &) = delete;

private:
    std::atomic<Qt::HANDLE> &m_owner;
};

} // namespace BASS
