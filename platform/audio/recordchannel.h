// An input-recording channel (BASS_RecordStart): a thread reads the capture
// device in periods and hands each to RECORDPROC in the asked format.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "audio/bass.h"
#include "audio/handletable.h"
#include "audio/inputsource.h"
#include "audio/levelhistory.h"

namespace ondaudio {

class RecordChannel : public HandleObject, public std::enable_shared_from_this<RecordChannel>
{
public:
    RecordChannel(std::unique_ptr<InputSource> source, int rate, int chans, DWORD flags, RECORDPROC *proc,
                  void *user);
    ~RecordChannel() override;
    HandleKind kind() const override { return HandleKind::Record; }

    // Opens the device and starts the thread; 0 or a layer error code.
    int start(const std::string &device);
    // No RECORDPROC call runs after it returns (unless called from one).
    void stop();
    bool play();
    bool pause();
    DWORD state() const { return m_state.load(); }
    void info(BASS_CHANNELINFO *info) const;
    DWORD level() const;

private:
    void run();

    std::unique_ptr<InputSource> m_source;
    const int m_rate;
    const int m_chans;
    const DWORD m_flags;
    RECORDPROC *const m_proc;
    void *const m_user;
    int m_bytesPerSample = 2;
    int m_periodFrames = 4410;
    std::atomic<DWORD> m_state{BASS_ACTIVE_STOPPED};
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
    LevelHistory m_history;
};

// The capture devices and the state of the one initialised
// (BASS_RecordInit ... BASS_RecordFree).
class RecordInput
{
public:
    static RecordInput &instance();

    bool deviceInfo(DWORD index, BASS_DEVICEINFO *info);
    int init(int device);
    int free();
    // The initialised device, or -1.
    long current() const { return m_initialised.load(); }
    int info(BASS_RECORDINFO *info);
    const char *inputName(int input);
    int setInput(int input, DWORD flags, float volume);
    DWORD getInput(int input, float *volume, int *error);
    HRECORD start(DWORD freq, DWORD chans, DWORD flags, RECORDPROC *proc, void *user, int *error);

    // Applied to every period: the input switched off (silence) or its volume.
    float gain() const { return m_off.load() ? 0.0f : m_volume.load(); }

private:
    RecordInput() = default;
    void refreshLocked();
    const char *keep(const std::string &text);

    mutable std::mutex m_lock;
    std::vector<InputDeviceDesc> m_list;
    std::deque<std::string> m_strings; // texts handed out stay valid
    std::atomic<long> m_initialised{-1};
    std::atomic<bool> m_off{false};
    std::atomic<float> m_volume{1.0f};
};

// The record channel of a handle, or null (no error set).
std::shared_ptr<RecordChannel> findRecordChannel(DWORD handle);

} // namespace ondaudio
