// A stream: decoder -> (worker thread) -> ring -> mixer with the DSP chain,
// effects, taps, volume and slides, levels and syncs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/bass.h"
#include "audio/decoder.h"
#include "audio/effect.h"
#include "audio/handletable.h"
#include "audio/levelhistory.h"
#include "audio/samplering.h"
#include "audio/sampletap.h"

struct SwrContext;

namespace ondaudio {

class Device;

class Channel : public HandleObject, public std::enable_shared_from_this<Channel>
{
public:
    // Creates the channel around an opened decoder; flags as given to the
    // creator. Registers it in the handle table.
    static std::shared_ptr<Channel> create(std::unique_ptr<Decoder> decoder, DWORD flags, Device *device);
    ~Channel() override;

    HandleKind kind() const override { return HandleKind::Channel; }

    // ---- called from the API (any thread) ----
    bool isDecode() const { return (m_flags & BASS_STREAM_DECODE) != 0; }
    DWORD flags() const { return m_flags; }
    const StreamFormat &format() const { return m_format; }
    int bytesPerFrame() const { return m_bytesPerSample * m_format.chans; }
    Device *device() const { return m_device.load(); }
    Decoder *decoder() const { return m_decoder.get(); }

    DWORD activeState() const;
    int play(bool restart);   // returns a layer error code
    int pause();
    int stop();               // does not free; see API
    // Stops everything and releases the decoder; no callback runs after it.
    void shutdown();
    int moveTo(Device *device);

    int setAttribute(DWORD attrib, float value);
    int getAttribute(DWORD attrib, float *value);
    int slideAttribute(DWORD attrib, float value, DWORD ms);
    bool isSliding(DWORD attrib);

    QWORD lengthBytes() const;
    QWORD positionBytes() const;
    int setPositionBytes(QWORD pos);

    HSYNC addSync(DWORD type, QWORD param, SYNCPROC *proc, void *user);
    bool removeSync(HSYNC sync);
    HDSP addDsp(DSPPROC *proc, void *user, int priority);
    bool removeDsp(HDSP dsp);
    // Effects: the handle is made by the caller (it is a table entry).
    bool addEffect(DWORD handle, std::unique_ptr<Effect> effect, int priority);
    bool removeEffect(DWORD handle);
    bool withEffect(DWORD handle, const std::function<bool(Effect &)> &fn);
    void addTap(SampleTap *tap);
    void removeTap(SampleTap *tap);

    DWORD level();
    // BASS_ChannelGetData; returns bytes or 0xFFFFFFFF with the error set.
    DWORD getData(void *buffer, DWORD length, int *error);
    const char *tags(DWORD type) const;

    // Fires the syncs of a type (part of the layer that finds the event);
    // here: call them on this thread now, not on the sync thread.
    void fireSync(DWORD type, DWORD data, bool here = false);
    // The syncs for what the decoder saw (Decoder::takeEvents()).
    void fireDecoderEvents(unsigned events);

    // ---- called by the mixer (with its list lock held) ----
    enum class MixResult { Playing, Starved, Ended };
    MixResult mixInto(float *out, int frames, int rate, bool untimed);
    void setInMixer(bool in) { m_inMixer = in; }
    bool inMixer() const { return m_inMixer; }

private:
    Channel(std::unique_ptr<Decoder> decoder, DWORD flags, Device *device);
    void startWorker();
    void workerLoop();
    void kickWorker();
    void prefill(size_t frames);
    // The DSP chain, effects, taps, history and position for a block.
    void processBlock(float *samples, int frames, float historyGain);
    void callDsps(float *samples, int frames);
    void checkPositionSyncs(int64_t before, int64_t after);
    void signalEnd();
    float currentValue(int attrib, int64_t nowNs) const;
    bool setupOutputResampler(int rate);
    void resetPlayback(int64_t frame);
    bool seekTo(int64_t frame);
    bool mayWait() const;

    struct Slide
    {
        float from = 0, to = 0;
        int64_t startNs = 0, durationNs = 0;
        bool active = false;
    };
    struct Sync
    {
        HSYNC handle;
        DWORD type;
        QWORD param;
        SYNCPROC *proc;
        void *user;
    };
    struct ChainItem
    {
        DWORD handle;
        int priority;
        DSPPROC *proc;
        void *user;
        std::unique_ptr<Effect> effect;
    };

    const DWORD m_flags;
    std::unique_ptr<Decoder> m_decoder;
    StreamFormat m_format;
    int m_bytesPerSample = 2;
    std::atomic<Device *> m_device;

    // Locks, in the order they are taken: the mixer's list lock, m_proc,
    // m_decode. The worker takes only m_decode.
    mutable std::recursive_mutex m_proc;
    std::mutex m_decode;

    std::atomic<DWORD> m_state{BASS_ACTIVE_STOPPED};
    std::atomic<bool> m_inMixer{false};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_endFired{false};
    std::atomic<bool> m_decoderEnded{false};
    std::atomic<bool> m_freed{false};
    std::atomic<int64_t> m_position{0};   // frames through the chain
    std::atomic<int64_t> m_totalFrames{-1};
    std::atomic<int64_t> m_fifoSourceFrames{0}; // frames waiting in the output fifo, at the channel rate

    // worker
    SampleRing m_ring;
    std::thread m_worker;
    std::mutex m_workerLock;
    std::condition_variable m_workerWake;
    std::atomic<bool> m_workerQuit{false};
    std::atomic<bool> m_workerArmed{false};
    std::atomic<bool> m_kicked{false};
    std::vector<float> m_workerBuffer;

    // mixer side (under m_proc)
    std::vector<float> m_block;        // channel-rate frames being processed
    std::vector<float> m_fifo;         // device-rate stereo frames ready
    std::vector<int16_t> m_dspConvert; // for integer DSP callbacks
    size_t m_fifoFrames = 0;
    SwrContext *m_outSwr = nullptr;
    int m_outRate = 0;
    int m_outSourceRate = 0;
    bool m_outFlushed = false;
    bool m_stalled = false;

    float m_values[4] = {0, 0, 1.0f, 0}; // by attribute: -, FREQ, VOL, PAN
    Slide m_slides[4];
    std::vector<Sync> m_syncs;
    std::vector<ChainItem> m_chain;
    std::vector<SampleTap *> m_taps;
    LevelHistory m_history;
};

} // namespace ondaudio
