// Cancelling the network waits of stream creations. A caller names the
// creations it starts on a thread with a key (BASS_NetCancelScope); a cancel
// of that key (BASS_NetCancel) from any thread wakes each wait they are in
// at once (the reader's poll, the probe's read, FFmpeg's open) and makes the
// next creation under the key fail at once, until the key is cleared.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace ondaudio {

class CreateCancel
{
public:
    // The token of the calling thread's scope; null outside one.
    static std::shared_ptr<CreateCancel> current();
    static void bindThread(const void *key);
    // Cancels (true) or clears (false) the key's creations.
    static void setCancelled(const void *key, bool cancelled);

    bool cancelled() const;

    // Registers what ends one wait; removed again before the waited-on
    // object goes. Returns its id.
    int addWaker(std::function<void()> wake);
    void removeWaker(int id);

private:
    static std::shared_ptr<CreateCancel> forKey(const void *key, bool make);

    mutable std::mutex m_lock;
    bool m_cancelled = false;
    int m_nextId = 0;
    std::map<int, std::function<void()>> m_wakers;
};

// Keeps a waker registered with the calling thread's token (if any) for
// the lifetime of the watch. wake() runs at once when the token is already
// cancelled.
class CancelWatch
{
public:
    explicit CancelWatch(std::function<void()> wake);
    ~CancelWatch();
    CancelWatch(const CancelWatch &) = delete;
    CancelWatch &operator=(const CancelWatch &) = delete;

    bool cancelled() const { return m_token && m_token->cancelled(); }

private:
    std::shared_ptr<CreateCancel> m_token;
    int m_id = -1;
};

} // namespace ondaudio
