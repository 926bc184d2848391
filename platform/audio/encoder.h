// An encoder on a channel (BASS_Encode_Start): a tap on the channel's
// played (or decoded) samples that queues them, converted, for a thread of
// its own, which feeds the encoding and hands its output to ENCODEPROC.
// The mixing side never waits: when the queue is full the block is dropped
// and counted. A decoding channel's caller, who sets the pace, waits instead.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/bass.h"
#include "audio/bytering.h"
#include "audio/handletable.h"
#include "audio/sampletap.h"

namespace ondaudio {

class Channel;

// The sample format an encoder is fed with.
struct EncoderInput
{
    int rate = 44100;
    int chans = 2;
    int bytesPerSample = 2;  // 1, 2, 3 or 4
    bool isFloat = false;    // 4-byte samples are float (else signed 32-bit)
    bool wavHeader = true;

    // From the encoder flags and the channel's flags: the FP_* flags convert
    // float channels; other channels give their own resolution.
    static EncoderInput from(DWORD encodeFlags, DWORD channelFlags, int rate, int chans);
    int frameBytes() const { return bytesPerSample * chans; }
    // A WAV header for a stream of unknown length.
    std::vector<uint8_t> wavHeaderBytes() const;
};

class Encoder : public HandleObject, public SampleTap, public std::enable_shared_from_this<Encoder>
{
public:
    Encoder(const std::shared_ptr<Channel> &channel, DWORD flags, ENCODEPROC *proc, void *user);
    ~Encoder() override;

    HandleKind kind() const override { return HandleKind::Encoder; }

    // Starts the work once the handle is known; returns 0 or an error code.
    virtual int start() = 0;
    // The encoding still runs (the program has not ended, nothing failed).
    bool isActive() const { return m_running.load(); }
    DWORD channelHandle() const { return m_channelHandle; }
    // Ends the input, waits for the last output and the end of the work.
    // Called from the encoder's own thread (from ENCODEPROC) it does not
    // wait; no ENCODEPROC call follows its return either way.
    void stop();

    // SampleTap
    void write(const float *samples, int frames, int chans, int rate) override;
    void channelFreed() override;
    std::shared_ptr<SampleTap> keepAlive() override { return weak_from_this().lock(); }

    // BASS_Encode_GetCount: bytes taken in, handed out, queued, dropped.
    QWORD count(DWORD which) const;
    // How long a decoding channel's caller waits for an encoder that takes
    // nothing before the encoder counts as stopped.
    static void setStallTimeoutMs(int ms);
    // Seconds of samples the queue holds (8 unless set; for tests).
    static void setQueueSeconds(int seconds);

protected:
    // The format write() queues; set by the subclass before start() returns.
    void setInput(const EncoderInput &input);
    // Runs the thread of the encoder; run() does the work and returns when
    // the encoding has ended.
    void launch();
    virtual void run() = 0;
    // Hands output to ENCODEPROC (dropped once stop() has returned).
    void deliver(const void *data, size_t length);
    // The input has ended (stop or channel freed) and everything queued
    // has been taken.
    bool inputDone() const { return m_inputEnded.load() && m_ring.available() == 0; }
    bool onOwnThread() const { return std::this_thread::get_id() == m_threadId.load(); }

    const DWORD m_flags;
    ENCODEPROC *const m_proc;
    void *const m_user;
    DWORD m_channelHandle = 0;
    EncoderInput m_input;
    ByteRing m_ring;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_inputEnded{false};
    std::atomic<bool> m_abandoned{false}; // stopped from its own thread: finish quietly

private:
    void detach();

    void storeInto(const float *samples, size_t count, uint8_t *first, size_t firstLength, uint8_t *second);

    std::weak_ptr<Channel> m_channel;
    bool m_waitForRoom = false; // decoding channels
    std::mutex m_deliverLock;   // stop() waits for a delivery in progress
    bool m_silenced = false;
    // stop() runs from BASS_Encode_Stop and from the channel's free (the
    // sync thread for an auto-free stream that ended): one joins at a time.
    std::mutex m_stopLock;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
    std::atomic<unsigned long long> m_dropped{0};
    std::atomic<unsigned long long> m_taken{0};
    std::atomic<unsigned long long> m_delivered{0};
    std::atomic<bool> m_attached{true};
};

} // namespace ondaudio
