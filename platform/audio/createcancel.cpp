/*
 * Keeps a process-wide map from keys to cancel tokens, and a per-thread key that picks the token
 * for creations on that thread. Cancelling marks the token and calls its wakers; a CancelWatch
 * registers its waker with the token and takes it off when destroyed. The map has one lock and
 * each token its own; the map's is released before a token's is taken.
 */
#include "audio/createcancel.h"

#include "audio/bass.h"

namespace ondaudio {

namespace {

std::mutex &registryLock()
{
    static std::mutex lock;
    return lock;
}

std::map<const void *, std::shared_ptr<CreateCancel>> &registry()
{
    static std::map<const void *, std::shared_ptr<CreateCancel>> tokens;
    return tokens;
}

thread_local const void *t_scope = nullptr;

} // namespace

std::shared_ptr<CreateCancel> CreateCancel::forKey(const void *key, bool make)
{
    if (!key)
        return nullptr;
    std::lock_guard<std::mutex> g(registryLock());
    auto &tokens = registry();
    auto found = tokens.find(key);
    if (found != tokens.end())
        return found->second;
    if (!make)
        return nullptr;
    auto token = std::make_shared<CreateCancel>();
    tokens.emplace(key, token);
    return token;
}

std::shared_ptr<CreateCancel> CreateCancel::current()
{
    return forKey(t_scope, true);
}

void CreateCancel::bindThread(const void *key)
{
    t_scope = key;
}

void CreateCancel::setCancelled(const void *key, bool cancelled)
{
    if (!cancelled) {
        // A cleared key is forgotten: a creation still running under it
        // keeps its token, the next one gets a fresh one.
        std::shared_ptr<CreateCancel> token;
        {
            std::lock_guard<std::mutex> g(registryLock());
            auto found = registry().find(key);
            if (found == registry().end())
                return;
            // The local token outlives the lock's scope, so if it is the last owner, the token is
            // destroyed after the map is unlocked.
            token = found->second;
            registry().erase(found);
        }
        return;
    }
    // The token is made if need be, so a cancel that comes before the creation is still found by
    // it.
    std::shared_ptr<CreateCancel> token = forKey(key, true);
    // The wakers run with this non-recursive lock held, so a waker must not call back into the
    // same token.
    std::lock_guard<std::mutex> g(token->m_lock);
    token->m_cancelled = true;
    // Under the lock: a waker is never called after its removal returned.
    for (auto &entry : token->m_wakers)
        entry.second();
}

bool CreateCancel::cancelled() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_cancelled;
}

int CreateCancel::addWaker(std::function<void()> wake)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Too late to wait: the waker runs now and is not stored, and -1 tells CancelWatch that there
    // is nothing to remove.
    if (m_cancelled) {
        wake();
        return -1;
    }
    const int id = m_nextId++;
    m_wakers.emplace(id, std::move(wake));
    return id;
}

void CreateCancel::removeWaker(int id)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_wakers.erase(id);
}

CancelWatch::CancelWatch(std::function<void()> wake)
    : m_token(CreateCancel::current())
{
    if (m_token)
        m_id = m_token->addWaker(std::move(wake));
}

CancelWatch::~CancelWatch()
{
    if (m_token && m_id >= 0)
        m_token->removeWaker(m_id);
}

} // namespace ondaudio

using ondaudio::CreateCancel;

BOOL BASS_NetCancelScope(const void *key)
{
    CreateCancel::bindThread(key);
    return TRUE;
}

BOOL BASS_NetCancel(const void *key, BOOL cancel)
{
    if (!key)
        return FALSE;
    CreateCancel::setCancelled(key, cancel != FALSE);
    return TRUE;
}
