/*
 * Carries decoded audio to a device or to a caller. On a playback channel a worker thread decodes
 * into a ring; mixInto() takes blocks from it, sends them through processBlock() (DSP chain, taps,
 * history, position syncs), converts them to stereo at the device rate in a fifo and adds them to
 * the mix. A decode channel has no worker: getData() decodes on the calling thread and uses the
 * same processBlock(). m_proc guards the chain, syncs and slides, m_decode the decoder; code that
 * needs both takes m_proc first. play() arms the worker and joins the mixer, and shutdown() ends
 * the channel for good.
 */
#include "audio/channel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "audio/devicemanager.h"
#include "audio/layerconfig.h"
#include "audio/sampleconvert.h"
#include "audio/spectrum.h"
#include "audio/syncdispatcher.h"
#include "audio/threadname.h"

namespace ondaudio {

namespace {

// Also the size of m_block and m_dspConvert, so processBlock() must never get more frames than
// this; mixInto() and getData() both cut their data to it.
constexpr size_t kBlockFrames = 1024;   // channel-rate frames per processing step
constexpr size_t kFifoFrames = 32768;   // device-rate frames ready for output
constexpr size_t kWorkerChunk = 4096;   // frames per decoding step
constexpr double kLevelWindow = 0.02;   // seconds of the level peak

// Steady clock, so a change of the system time neither jumps nor freezes a running slide.
int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The object is registered before its worker starts, because events fired from the worker pass
// handle() to the callbacks. Decode channels get no worker.
std::shared_ptr<Channel> Channel::create(std::unique_ptr<Decoder> decoder, DWORD flags, Device *device)
{
    std::shared_ptr<Channel> ch(new Channel(std::move(decoder), flags, device));
    HandleTable::instance().add(ch);
    if (!ch->isDecode())
        ch->startWorker();
    return ch;
}

// m_format reads the member m_decoder, as the parameter has been moved from by then. The class
// must therefore declare m_decoder before m_format.
Channel::Channel(std::unique_ptr<Decoder> decoder, DWORD flags, Device *device)
    : m_flags(flags)
    , m_decoder(std::move(decoder))
    , m_format(m_decoder->format())
    , m_device(device)
    , m_history(m_format.chans)
{
    if (flags & BASS_SAMPLE_FLOAT)
        m_bytesPerSample = 4;
    else if (flags & BASS_SAMPLE_8BITS)
        m_bytesPerSample = 1;
    m_values[BASS_ATTRIB_FREQ] = float(m_format.freq);
    const size_t chans = size_t(m_format.chans);
    m_block.assign(kBlockFrames * chans, 0.0f);
    m_dspConvert.assign(kBlockFrames * chans, 0);
    if (!isDecode()) {
        // The ring holds twice the configured buffer but at least one second: 1500 ms gives 3 s,
        // or 132300 frames at 44100 Hz, while 200 ms still gives 1 s. The worker refills from
        // half, so about one configured buffer remains when it is woken.
        double seconds = std::max(1.0, LayerConfig::instance().bufferMs.load() / 1000.0 * 2.0);
        m_ring.reset(size_t(m_format.freq * seconds), m_format.chans);
        // Two floats per frame whatever the source's channel count: the fifo holds the stereo
        // result of the conversion.
        m_fifo.assign(kFifoFrames * 2, 0.0f);
        m_workerBuffer.assign(kWorkerChunk * chans, 0.0f);
    }
}

// The worker's lambda holds a plain this, so the thread has to be dealt with before the members
// go. After an explicit shutdown() the call here returns at once.
Channel::~Channel()
{
    shutdown();
    swr_free(&m_outSwr);
}

// ---------------------------------------------------------------- worker

void Channel::startWorker()
{
    m_worker = std::thread([this] {
        nameThisThread("ond-decode");
        workerLoop();
    });
}

// The exchange lets one kick through until the worker clears the flag, so the mixer can call this
// on each block at little cost.
void Channel::kickWorker()
{
    if (!m_kicked.exchange(true)) {
        // Taking the lock orders the flag before the worker's test: a kick
        // between its test and its wait is never lost.
        { std::lock_guard<std::mutex> lock(m_workerLock); }
        m_workerWake.notify_one();
    }
}

// Fills the ring whenever it is kicked, and also after a second without a kick, because the
// timeout runs the same decoding loop. Arming comes from play(); until then the loop body is
// skipped.
void Channel::workerLoop()
{
    for (;;) {
        {
            // The mixer kicks when the ring is down to half: the worker then
            // decodes until it is full, so it wakes a few times a second
            // instead of once per output period.
            std::unique_lock<std::mutex> lock(m_workerLock);
            m_workerWake.wait_for(lock, std::chrono::seconds(1), [this] {
                return m_workerQuit.load() || (m_kicked.load() && m_workerArmed.load() && !m_decoderEnded.load());
            });
            // Cleared before decoding starts, so a kick that arrives while the ring is being
            // filled stays set and causes another pass.
            m_kicked = false;
        }
        if (m_workerQuit)
            return;
        unsigned events = 0;
        while (!m_workerQuit && m_workerArmed && !m_decoderEnded) {
            // Taken anew for each chunk of at most 4096 frames (about 93 ms at 44100 Hz), so a
            // seek or prefill() waits for one read and not for the whole ring to fill.
            std::lock_guard<std::mutex> lock(m_decode);
            size_t space = m_ring.space();
            // The end flag is tested again under the lock, as prefill() may have reached the end
            // since the loop test. Less than 256 frames of room counts as full, which avoids a run
            // of tiny reads.
            if (m_decoderEnded || space < 256)
                break;
            size_t want = std::min(space, kWorkerChunk);
            int got = m_decoder->read(m_workerBuffer.data(), int(want));
            if (got > 0)
                m_ring.write(m_workerBuffer.data(), size_t(got));
            // A short read alone is not the end, since a network source may just have run dry; the
            // decoder must confirm it. The frames are written to the ring before the flag is set,
            // so a reader that sees the flag can also find the last frames.
            if (size_t(got) < want && m_decoder->atEnd()) {
                m_totalFrames = m_decoder->framesRead();
                m_decoderEnded = true;
            }
            events |= m_decoder->takeEvents();
            if (got <= 0)
                break;
        }
        // Fired after m_decode is released. fireSync() takes m_proc, and getData() and the seek
        // path take m_proc before m_decode; firing inside the loop would reverse that order and
        // could deadlock.
        fireDecoderEvents(events);
    }
}

// Maps the decoder's event bits to syncs. Several events of one kind gathered during a pass arrive
// as a single bit and fire once.
void Channel::fireDecoderEvents(unsigned events)
{
    if (events & Decoder::WmaChange)
        fireSync(BASS_SYNC_WMA_CHANGE, 0);
    if (events & Decoder::MetaChanged)
        fireSync(BASS_SYNC_META, 0);
    if (events & Decoder::WmaMeta)
        fireSync(BASS_SYNC_WMA_META, 0);
}

// Decodes on the caller's thread, so the ring has data before the first mix. It shares
// m_workerBuffer and the ring's write side with the worker, which is why the whole loop holds
// m_decode. It stops early at the end of the data or when a read delivers nothing.
void Channel::prefill(size_t frames)
{
    std::lock_guard<std::mutex> lock(m_decode);
    size_t want = std::min(frames, m_ring.space());
    while (want > 0 && !m_decoderEnded) {
        size_t n = std::min(want, kWorkerChunk);
        int got = m_decoder->read(m_workerBuffer.data(), int(n));
        if (got > 0)
            m_ring.write(m_workerBuffer.data(), size_t(got));
        if (size_t(got) < n && m_decoder->atEnd()) {
            m_totalFrames = m_decoder->framesRead();
            m_decoderEnded = true;
        }
        if (got <= 0)
            break;
        want -= size_t(got);
    }
}

// --------------------------------------------------------------- control

DWORD Channel::activeState() const
{
    if (m_freed)
        return BASS_ACTIVE_STOPPED;
    if (isDecode())
        return m_ended ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING;
    return m_state;
}

// Makes the channel forget what it had buffered and count from the given frame. Callers hold
// m_proc, which keeps mixInto() away from the fifo and resampler; m_decode taken here keeps the
// worker from writing while the ring is cleared.
void Channel::resetPlayback(int64_t frame)
{
    std::lock_guard<std::mutex> lock(m_decode);
    m_ring.clear();
    m_fifoFrames = 0;
    m_fifoSourceFrames = 0;
    // Closing and reopening drops the samples the resampler still holds from the old position,
    // which would otherwise be heard after the seek.
    if (m_outSwr) {
        swr_close(m_outSwr);
        swr_init(m_outSwr);
    }
    m_outFlushed = false;
    m_decoderEnded = false;
    m_ended = false;
    // Lets BASS_SYNC_END fire again when the channel is played to its end once more.
    m_endFired = false;
    m_position = frame;
    m_history.clear();
    for (auto &item : m_chain)
        if (item.effect)
            item.effect->reset();
}

// Moves the decoder first and resets the buffers only if that worked, so a failed seek leaves the
// buffered audio and the position as they were.
bool Channel::seekTo(int64_t frame)
{
    if (!m_decoder->seekable())
        return false;
    {
        // Held in a scope of its own: resetPlayback() locks the same non-recursive mutex and would
        // deadlock if it were still held.
        std::lock_guard<std::mutex> lock(m_decode);
        if (!m_decoder->seek(frame))
            return false;
    }
    resetPlayback(frame);
    return true;
}

// False on the mixer's own thread, where waiting for another thread could hold up the output.
// stop(), shutdown() and removeSync() pass the answer to the dispatcher.
bool Channel::mayWait() const
{
    Device *dev = device();
    return !(dev && dev->mixer && dev->mixer->onMixerThread());
}

// Starts, resumes or restarts. A paused channel goes on from its kept ring and fifo; one that ran
// to its end is rewound first. Calling it while playing or stalled without restart changes nothing
// and succeeds.
int Channel::play(bool restart)
{
    if (isDecode())
        return BASS_ERROR_DECODE;
    if (m_freed)
        return BASS_ERROR_HANDLE;
    Device *dev = device();
    if (!dev || !dev->output)
        return BASS_ERROR_INIT;
    bool live = m_decoder->source()->isLive();
    {
        std::lock_guard<std::recursive_mutex> lock(m_proc);
        DWORD st = m_state;
        bool rewind = restart || (st == BASS_ACTIVE_STOPPED && m_ended);
        if ((st == BASS_ACTIVE_PLAYING || st == BASS_ACTIVE_STALLED) && !restart)
            return BASS_OK;
        // A failed rewind is an error only if the data has run out. A restart of an unseekable
        // stream that still has data simply plays on from where it is.
        if (rewind && !seekTo(0) && m_ended)
            return BASS_ERROR_ENDED;
        m_state = BASS_ACTIVE_PLAYING;
        m_stalled = false;
    }
    // A live stream starts from what the network buffer holds already, so
    // the first mix does not find the ring empty and report a stall.
    if (!live
        || m_decoder->filePosition(BASS_FILEPOS_DOWNLOAD) >= m_decoder->filePosition(BASS_FILEPOS_CURRENT) + 8192)
        prefill(size_t(m_format.freq / 5));
    // Prefilling comes before this and before the channel joins the mixer, so the first mix finds
    // up to 0.2 s ready (8820 frames at 44100 Hz) while the worker begins to fill the rest.
    m_workerArmed = true;
    kickWorker();
    dev->mixer->add(shared_from_this());
    dev->output->soundStarts();
    return BASS_OK;
}

// Leaves the ring, fifo and position alone, which is what lets play() resume at the same spot. A
// stalled channel can be paused too.
int Channel::pause()
{
    if (isDecode())
        return BASS_ERROR_DECODE;
    DWORD st = m_state;
    if (st == BASS_ACTIVE_PAUSED)
        return BASS_ERROR_ALREADY;
    if (st == BASS_ACTIVE_STOPPED)
        return BASS_ERROR_NOPLAY;
    if (Device *dev = device())
        dev->mixer->remove(this);
    m_state = BASS_ACTIVE_PAUSED;
    return BASS_OK;
}

// Does not rewind: the position stays, and a later play() without restart goes on from there
// unless the end had been reached. A decode channel is marked ended, so getData() reports
// BASS_ERROR_ENDED until a seek clears the mark.
int Channel::stop()
{
    if (Device *dev = device(); dev && dev->mixer)
        dev->mixer->remove(this);
    {
        std::lock_guard<std::recursive_mutex> lock(m_proc);
        m_state = BASS_ACTIVE_STOPPED;
        if (isDecode())
            m_ended = true;
    }
    // Called without m_proc, as a callback still running on another thread may need that lock to
    // finish.
    SyncDispatcher::instance().forget(handle(), mayWait());
    return BASS_OK;
}

// Ends the channel in a fixed order: leave the mixer, stop the worker, detach syncs, effects and
// taps, tell their owners, then close the source. The exchange on m_freed lets one caller do the
// work; later calls return at once.
void Channel::shutdown()
{
    if (m_freed.exchange(true))
        return;
    if (Device *dev = device(); dev && dev->mixer)
        dev->mixer->remove(this);
    m_state = BASS_ACTIVE_STOPPED;
    SyncDispatcher::instance().forget(handle(), mayWait());
    if (m_decoder)
        m_decoder->interrupt();
    {
        std::lock_guard<std::mutex> lock(m_workerLock);
        // Set under the lock so that it cannot fall between the worker's test and its wait, where
        // the notify would be missed.
        m_workerQuit = true;
    }
    m_workerWake.notify_all();
    // A callback running on the worker thread may free the channel. A thread cannot join itself,
    // so it is detached in that case.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
    else if (m_worker.joinable())
        m_worker.detach();

    // BASS_SYNC_FREE callbacks are collected here and called directly below, because fireSync()
    // returns without firing once m_freed is set. Both lists are used after the lock is released,
    // so the code they call may take other locks.
    std::vector<Sync> freeSyncs;
    std::vector<std::shared_ptr<SampleTap>> taps;
    {
        // Waits for a BASS_ChannelGetData in progress on another thread.
        std::lock_guard<std::recursive_mutex> lock(m_proc);
        for (const auto &s : m_syncs)
            if ((s.type & 0x00ffffff) == BASS_SYNC_FREE)
                freeSyncs.push_back(s);
        m_syncs.clear();
        m_chain.clear();
        // A receiver stopped on another thread meanwhile (an encoder's stop
        // leaves the list under this lock) stays alive until it is told.
        for (SampleTap *tap : m_taps)
            if (std::shared_ptr<SampleTap> held = tap->keepAlive())
                taps.push_back(std::move(held));
        m_taps.clear();
    }
    for (const std::shared_ptr<SampleTap> &tap : taps)
        tap->channelFreed();
    for (const auto &s : freeSyncs)
        s.proc(s.handle, handle(), 0, s.user);
    // Last, when the worker has been told to quit and the callbacks above have run, since they may
    // still ask for the source's data.
    if (m_decoder && m_decoder->source())
        m_decoder->source()->close();
}

// Moves a channel between devices without stopping it. m_inMixer is read before the removal, so a
// channel that was not being mixed is not started on the new device. A different output rate is
// picked up by setupOutputResampler() in the next mix.
int Channel::moveTo(Device *target)
{
    if (!target || !target->output)
        return BASS_ERROR_INIT;
    Device *old = device();
    if (old == target)
        return BASS_OK;
    bool wasPlaying = m_inMixer;
    if (old && old->mixer)
        old->mixer->remove(this);
    {
        std::lock_guard<std::recursive_mutex> lock(m_proc);
        m_device = target;
    }
    if (wasPlaying)
        target->mixer->add(shared_from_this());
    return BASS_OK;
}

// ------------------------------------------------------------ attributes

float Channel::currentValue(int attrib, int64_t now) const
{
    // While a slide runs the value lies on a straight line: from 1.0 to 0.0 over 1000 ms gives
    // 0.75 after 250 ms. The time may lie ahead of now, as mixInto() asks for the end of its
    // period. The division is sound because slideAttribute() sends a duration of 0 to
    // setAttribute().
    const Slide &s = m_slides[attrib];
    if (!s.active)
        return m_values[attrib];
    if (now >= s.startNs + s.durationNs)
        return s.to;
    double t = double(now - s.startNs) / double(s.durationNs);
    if (t < 0)
        t = 0;
    return float(s.from + (s.to - s.from) * t);
}

// Sets a value at once and cancels a slide of the same attribute, which would otherwise keep
// overriding it in currentValue().
int Channel::setAttribute(DWORD attrib, float value)
{
    // The three attributes have consecutive numbers, so this check also bounds the index into
    // m_values and m_slides.
    if (attrib < BASS_ATTRIB_FREQ || attrib > BASS_ATTRIB_PAN)
        return BASS_ERROR_ILLTYPE;
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    switch (attrib) {
    case BASS_ATTRIB_FREQ:
        // Zero stands for the source's own rate and is replaced before the range check, which
        // would refuse it.
        if (value == 0.0f)
            value = float(m_format.freq);
        if (value < 100.0f || value > 768000.0f)
            return BASS_ERROR_ILLPARAM;
        break;
    case BASS_ATTRIB_VOL:
        // Negative volume becomes silence; there is no upper limit, so values above 1 amplify.
        if (value < 0.0f)
            value = 0.0f;
        break;
    case BASS_ATTRIB_PAN:
        value = std::max(-1.0f, std::min(1.0f, value));
        break;
    }
    m_slides[attrib].active = false;
    m_values[attrib] = value;
    return BASS_OK;
}

// During a slide this gives the value of the moment, not the target. A null pointer is accepted
// and just tests whether the attribute exists.
int Channel::getAttribute(DWORD attrib, float *value)
{
    if (attrib < BASS_ATTRIB_FREQ || attrib > BASS_ATTRIB_PAN)
        return BASS_ERROR_ILLTYPE;
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    if (value)
        *value = currentValue(int(attrib), nowNs());
    return BASS_OK;
}

int Channel::slideAttribute(DWORD attrib, float value, DWORD ms)
{
    if (attrib < BASS_ATTRIB_FREQ || attrib > BASS_ATTRIB_PAN)
        return BASS_ERROR_ILLTYPE;
    if (ms == 0)
        return setAttribute(attrib, value);
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    if (attrib == BASS_ATTRIB_VOL && value < 0.0f)
        value = 0.0f;
    if (attrib == BASS_ATTRIB_PAN)
        value = std::max(-1.0f, std::min(1.0f, value));
    if (attrib == BASS_ATTRIB_FREQ && value == 0.0f)
        value = float(m_format.freq);
    int64_t now = nowNs();
    Slide &s = m_slides[attrib];
    // Starts from the value of the moment, so a slide that replaces a running one does not jump.
    // It has to be read before the other fields change, because currentValue() uses this same
    // slot.
    s.from = currentValue(int(attrib), now);
    s.to = value;
    s.startNs = now;
    s.durationNs = int64_t(ms) * 1000000;
    s.active = true;
    // currentValue() falls back to this entry once the slide is marked inactive, so the target
    // stays in force.
    m_values[attrib] = value; // where it ends
    return BASS_OK;
}

// An attribute of 0 asks about all three. The time is tested as well as the flag, because the flag
// is cleared by mixInto() and may lag behind.
bool Channel::isSliding(DWORD attrib)
{
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    int64_t now = nowNs();
    for (int a = BASS_ATTRIB_FREQ; a <= BASS_ATTRIB_PAN; ++a) {
        if (attrib != 0 && DWORD(a) != attrib)
            continue;
        const Slide &s = m_slides[a];
        if (s.active && now < s.startNs + s.durationNs)
            return true;
    }
    return false;
}

// ------------------------------------------------------------- positions

QWORD Channel::lengthBytes() const
{
    // The exact count is known once the decoder has reached the end; before that the container's
    // duration is used. 2.5 s at 44100 Hz gives 110250 frames, or 441000 bytes at 4 bytes a frame.
    // With neither, the result is all ones.
    int64_t total = m_totalFrames;
    if (total < 0) {
        if (m_format.duration <= 0)
            return ~QWORD(0);
        total = int64_t(std::llround(m_format.duration * m_format.freq));
    }
    return QWORD(total) * QWORD(bytesPerFrame());
}

QWORD Channel::positionBytes() const
{
    // m_position counts frames that have passed through processBlock(), which is ahead of what is
    // heard. Taking off the fifo and the device latency gives the audible spot: 48000 frames less
    // 480 in the fifo and 0.05 s of latency at 48000 Hz (2400) is 45120. The clamp covers the
    // start, where little has been heard yet.
    int64_t pos = m_position;
    if (!isDecode() && m_state != BASS_ACTIVE_STOPPED) {
        pos -= m_fifoSourceFrames.load();
        if (Device *dev = device(); dev && dev->output && m_inMixer)
            pos -= int64_t(dev->output->latency() * m_format.freq);
        if (pos < 0)
            pos = 0;
    }
    return QWORD(pos) * QWORD(bytesPerFrame());
}

int Channel::setPositionBytes(QWORD pos)
{
    if (!m_decoder->seekable())
        return BASS_ERROR_NOTAVAIL;
    // A position inside a frame is rounded down: byte 4410 at 4 bytes a frame becomes frame 1102.
    // A position equal to the length is allowed, one beyond it is not.
    int64_t frame = int64_t(pos / QWORD(bytesPerFrame()));
    QWORD length = lengthBytes();
    if (length != ~QWORD(0) && pos > length)
        return BASS_ERROR_POSITION;
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    if (!seekTo(frame))
        return BASS_ERROR_POSITION;
    if (m_state == BASS_ACTIVE_STOPPED && !isDecode())
        m_ended = false;
    // The seek emptied the ring, so the worker is woken now instead of at the next mix.
    kickWorker();
    return BASS_OK;
}

// ------------------------------------------------------- syncs, DSP, FX

HSYNC Channel::addSync(DWORD type, QWORD param, SYNCPROC *proc, void *user)
{
    HSYNC h = HandleTable::instance().newId();
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    m_syncs.push_back(Sync{h, type, param, proc, user});
    return h;
}

// Returns false for a one-time sync that has fired, as it left the list by itself. The dispatcher
// is told after m_proc is released, so calls already queued for this sync are dealt with without
// blocking a callback that needs the lock.
bool Channel::removeSync(HSYNC sync)
{
    bool found = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_proc);
        auto it = std::find_if(m_syncs.begin(), m_syncs.end(), [sync](const Sync &s) { return s.handle == sync; });
        if (it != m_syncs.end()) {
            m_syncs.erase(it);
            found = true;
        }
    }
    if (found)
        SyncDispatcher::instance().forgetSync(handle(), sync, mayWait());
    return found;
}

// Copies the matching syncs under the lock and calls them from the copy, so a callback may add or
// remove syncs freely. Mix-time syncs, decode channels and callers that set here get the call on
// this thread; the others go through the dispatcher.
void Channel::fireSync(DWORD type, DWORD data, bool here)
{
    struct Call
    {
        SYNCPROC *proc;
        HSYNC handle;
        void *user;
        bool direct;
    };
    Call calls[16];
    int count = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_proc);
        if (m_freed)
            return;
        for (size_t i = 0; i < m_syncs.size() && count < 16;) {
            const Sync &s = m_syncs[i];
            if ((s.type & 0x00ffffff) != type) {
                ++i;
                continue;
            }
            calls[count++] = Call{s.proc, s.handle, s.user, (s.type & BASS_SYNC_MIXTIME) != 0};
            // Removed before its callback runs, so a callback that causes the same event again
            // does not get it twice.
            if (s.type & BASS_SYNC_ONETIME)
                m_syncs.erase(m_syncs.begin() + long(i));
            else
                ++i;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (here || calls[i].direct || isDecode())
            calls[i].proc(calls[i].handle, handle(), data, calls[i].user);
        else
            SyncDispatcher::instance().post(calls[i].proc, calls[i].handle, handle(), data, calls[i].user);
    }
}

// Fires the syncs in the half-open range from before up to after. With 4 bytes a frame, a block
// from frame 0 to 1024 covers bytes 0 to 4095; a sync at byte 4096 belongs to the next block, so
// none fires twice. The caller holds m_proc.
void Channel::checkPositionSyncs(int64_t before, int64_t after)
{
    if (m_syncs.empty())
        return;
    const QWORD b = QWORD(before) * QWORD(bytesPerFrame());
    const QWORD a = QWORD(after) * QWORD(bytesPerFrame());
    for (size_t i = 0; i < m_syncs.size();) {
        // A copy, because the entry may be erased below and a direct callback may change the list.
        Sync s = m_syncs[i];
        if ((s.type & 0x00ffffff) == BASS_SYNC_POS && s.param >= b && s.param < a) {
            if (s.type & BASS_SYNC_ONETIME)
                m_syncs.erase(m_syncs.begin() + long(i));
            else
                ++i;
            if ((s.type & BASS_SYNC_MIXTIME) || isDecode())
                s.proc(s.handle, handle(), 0, s.user);
            else
                SyncDispatcher::instance().post(s.proc, s.handle, handle(), 0, s.user);
            continue;
        }
        ++i;
    }
}

HDSP Channel::addDsp(DSPPROC *proc, void *user, int priority)
{
    HDSP h = HandleTable::instance().newId();
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    ChainItem item{h, priority, proc, user, nullptr};
    // Higher priorities run first, and equal ones keep the order they were added: adding priority
    // 5 to a chain of 5 and 0 puts it between them.
    auto at = std::find_if(m_chain.begin(), m_chain.end(), [priority](const ChainItem &c) { return c.priority < priority; });
    m_chain.insert(at, std::move(item));
    return h;
}

// Matches entries with a callback only, so the handle of an effect is not removed here;
// removeEffect() makes the opposite test.
bool Channel::removeDsp(HDSP dsp)
{
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    auto it = std::find_if(m_chain.begin(), m_chain.end(),
                           [dsp](const ChainItem &c) { return c.handle == dsp && c.proc; });
    if (it == m_chain.end())
        return false;
    m_chain.erase(it);
    return true;
}

bool Channel::addEffect(DWORD h, std::unique_ptr<Effect> effect, int priority)
{
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    // shutdown() has emptied the chain by then, or will not see later entries. On refusal the
    // effect is destroyed with the parameter.
    if (m_freed)
        return false;
    ChainItem item{h, priority, nullptr, nullptr, std::move(effect)};
    auto at = std::find_if(m_chain.begin(), m_chain.end(), [priority](const ChainItem &c) { return c.priority < priority; });
    m_chain.insert(at, std::move(item));
    return true;
}

bool Channel::removeEffect(DWORD h)
{
    // Declared before the lock, so it is destroyed after it: the effect's destructor runs with
    // m_proc released and does not hold up the mixer.
    std::unique_ptr<Effect> gone;
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    auto it = std::find_if(m_chain.begin(), m_chain.end(),
                           [h](const ChainItem &c) { return c.handle == h && c.effect; });
    if (it == m_chain.end())
        return false;
    gone = std::move(it->effect);
    m_chain.erase(it);
    return true;
}

// Runs fn with m_proc held, so the effect can be neither processing a block nor removed meanwhile.
// A false result means either an unknown handle or that fn itself returned false.
bool Channel::withEffect(DWORD h, const std::function<bool(Effect &)> &fn)
{
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    for (auto &item : m_chain)
        if (item.handle == h && item.effect)
            return fn(*item.effect);
    return false;
}

// The list holds plain pointers and owns nothing: a receiver must call removeTap() before it goes
// away. Since processBlock() runs under the same lock, no write() on another thread is in progress
// once removeTap() returns.
void Channel::addTap(SampleTap *tap)
{
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    m_taps.push_back(tap);
}

void Channel::removeTap(SampleTap *tap)
{
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    m_taps.erase(std::remove(m_taps.begin(), m_taps.end(), tap), m_taps.end());
}

// ------------------------------------------------------------ processing

void Channel::callDsps(float *samples, int frames)
{
    const int chans = m_format.chans;
    const bool floatDsp = LayerConfig::instance().floatDsp.load() || m_bytesPerSample == 4;
    // Index loop: a callback may remove itself (recursive lock, same thread).
    for (size_t i = 0; i < m_chain.size(); ++i) {
        ChainItem &item = m_chain[i];
        if (item.effect) {
            item.effect->process(samples, frames);
            continue;
        }
        if (!item.proc)
            continue;
        const size_t count = size_t(frames) * size_t(chans);
        if (floatDsp) {
            item.proc(item.handle, handle(), samples, DWORD(count * sizeof(float)), item.user);
        } else {
            // Without float DSP the callback works on the channel's own sample format, so the
            // block is converted there and back around each callback.
            storeSamples(samples, count, m_bytesPerSample, m_dspConvert.data());
            item.proc(item.handle, handle(), m_dspConvert.data(), DWORD(count * size_t(m_bytesPerSample)), item.user);
            loadSamples(m_dspConvert.data(), count, m_bytesPerSample, samples);
        }
    }
}

// Taps and history come after the chain, so encoders and level meters see the effects. Taps get
// the samples without volume; historyGain lets the history include it. The position moves last, so
// a DSP callback that asks for it sees the start of its block.
void Channel::processBlock(float *samples, int frames, float historyGain)
{
    callDsps(samples, frames);
    for (SampleTap *tap : m_taps)
        tap->write(samples, frames, m_format.chans, m_format.freq);
    m_history.push(samples, size_t(frames), historyGain);
    int64_t before = m_position.fetch_add(frames);
    checkPositionSyncs(before, before + frames);
}

// Called by mixInto() with m_proc held, once the last frame has been mixed. m_ended makes the next
// play() rewind.
void Channel::signalEnd()
{
    m_ended = true;
    m_state = BASS_ACTIVE_STOPPED;
    if (m_totalFrames < 0)
        m_totalFrames = m_position.load();
    // resetPlayback() clears the flag, so the end is reported once per run through the data.
    if (!m_endFired.exchange(true))
        fireSync(BASS_SYNC_END, 0);
    if ((m_flags & BASS_STREAM_AUTOFREE) && !isDecode()) {
        DWORD h = handle();
        // Freeing is left to the dispatcher, since shutdown() must not run in the middle of a mix.
        // The task keeps the handle and not the object: if the channel was freed meanwhile,
        // remove() finds nothing and the task does nothing.
        SyncDispatcher::instance().postTask(h, [h] {
            auto obj = HandleTable::instance().remove(h);
            if (obj)
                std::static_pointer_cast<Channel>(obj)->shutdown();
        });
    }
}

bool Channel::setupOutputResampler(int rate)
{
    // The rate attribute is passed off as the source's rate, which changes speed and pitch
    // together: a 44100 Hz stream set to 88200 on a 44100 Hz device uses two source frames for
    // each one played.
    int srcRate = int(std::lrint(currentValue(BASS_ATTRIB_FREQ, nowNs())));
    if (srcRate == m_outSourceRate && rate == m_outRate)
        return true;
    m_outSourceRate = srcRate;
    m_outRate = rate;
    // Equal rates need no resampler for mono or stereo, as mixInto() copies those itself. More
    // channels still go through it to be mixed down to two.
    if (srcRate == rate && m_format.chans <= 2) {
        swr_free(&m_outSwr);
        return true;
    }
    // A new rate: rebuild (rare; only when the rate attribute changes).
    swr_free(&m_outSwr);
    AVChannelLayout in, out;
    av_channel_layout_default(&in, m_format.chans);
    av_channel_layout_default(&out, 2);
    int r = swr_alloc_set_opts2(&m_outSwr, &out, AV_SAMPLE_FMT_FLT, rate, &in, AV_SAMPLE_FMT_FLT, srcRate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (r < 0 || swr_init(m_outSwr) < 0) {
        swr_free(&m_outSwr);
        return false;
    }
    return true;
}

namespace {

// out += in x gain, interleaved stereo, one gain per side.
void addStereo(float *__restrict out, const float *__restrict in, size_t frames, float gainL, float gainR)
{
    for (size_t f = 0; f < frames; ++f) {
        out[2 * f] += in[2 * f] * gainL;
        out[2 * f + 1] += in[2 * f + 1] * gainR;
    }
}

} // namespace

// Adds up to frames of this channel to out, which already holds the other channels' sound. The
// fifo bridges the block sizes and keeps what is left over for the next period. untimed marks a
// device that mixes faster than real time; there an empty ring is reported as Starved and not as a
// stall.
Channel::MixResult Channel::mixInto(float *out, int frames, int rate, bool untimed)
{
    std::lock_guard<std::recursive_mutex> lock(m_proc);
    DWORD st = m_state;
    if (m_freed || (st != BASS_ACTIVE_PLAYING && st != BASS_ACTIVE_STALLED))
        return MixResult::Playing;
    setupOutputResampler(rate);
    const int chans = m_format.chans;
    const bool live = m_decoder->source()->isLive();
    const int64_t now = nowNs();
    const float gvol = float(LayerConfig::instance().streamVolume.load()) / 10000.0f;
    const float vol0 = currentValue(BASS_ATTRIB_VOL, now);
    const int64_t periodNs = int64_t(frames) * 1000000000 / rate;
    // The volume is taken at both ends of the period and ramped between them below, so a slide
    // does not move in audible steps.
    const float vol1 = currentValue(BASS_ATTRIB_VOL, now + periodNs);

    if (m_stalled) {
        // A stalled stream waits for half a second of data before it resumes, so it does not stall
        // again at once. The cap at half the ring keeps the goal within reach, and at the end of
        // the data it plays what there is.
        size_t resume = size_t(m_format.freq) / 2;
        if (m_ring.available() >= std::min(resume, m_ring.capacity() / 2) || m_decoderEnded) {
            m_stalled = false;
            m_state = BASS_ACTIVE_PLAYING;
            fireSync(BASS_SYNC_STALL, 1);
        } else {
            kickWorker();
            return MixResult::Playing;
        }
    }

    bool starved = false;
    const double ratio = double(rate) / double(m_outSourceRate);
    while (m_fifoFrames < size_t(frames)) {
        size_t wantDev = size_t(frames) - m_fifoFrames;
        // Device frames turned into source frames, with one to spare for rounding: 512 frames at
        // 48000 Hz from a 44100 Hz source need 470.4, so 472 are asked for. The loop makes up any
        // shortfall.
        size_t wantSrc = size_t(std::ceil(double(wantDev) / ratio)) + 1;
        // Limits the input to what the fifo can take once converted, with 256 device frames kept
        // free for extra output from the resampler.
        size_t roomSrc = size_t(double(kFifoFrames - m_fifoFrames - 256) / ratio);
        wantSrc = std::min(std::min(wantSrc, kBlockFrames), roomSrc);
        if (wantSrc == 0)
            break;
        size_t got = m_ring.read(m_block.data(), wantSrc);
        // In real time the worker refills from half; an untimed device
        // mixes as fast as it decodes, so the worker never rests there.
        if (untimed || m_ring.available() < m_ring.capacity() / 2)
            kickWorker();
        if (got == 0) {
            // The ring is looked at again after the flag, as the worker may have written the last
            // frames just after the read above came back empty. Those frames are then left for a
            // later call.
            if (m_decoderEnded && m_ring.available() == 0) {
                if (m_outSwr && !m_outFlushed) {
                    auto *o = reinterpret_cast<uint8_t *>(&m_fifo[m_fifoFrames * 2]);
                    // A null input drains the samples the resampler still holds. Without it the
                    // last few milliseconds would be lost; m_outFlushed makes it happen once.
                    int n = swr_convert(m_outSwr, &o, int(kFifoFrames - m_fifoFrames), nullptr, 0);
                    m_outFlushed = true;
                    if (n > 0)
                        m_fifoFrames += size_t(n);
                    continue;
                }
                break;
            }
            // A file that runs dry stays in the playing state and is mixed as far as it goes; a
            // live stream changes to stalled and tells its listeners.
            starved = true;
            if (live && !untimed) {
                m_stalled = true;
                m_state = BASS_ACTIVE_STALLED;
                fireSync(BASS_SYNC_STALL, 0);
            }
            break;
        }
        processBlock(m_block.data(), int(got), vol0 * gvol);
        // To the device rate and stereo.
        float *dst = &m_fifo[m_fifoFrames * 2];
        if (m_outSwr) {
            auto *o = reinterpret_cast<uint8_t *>(dst);
            const auto *in = reinterpret_cast<const uint8_t *>(m_block.data());
            int n = swr_convert(m_outSwr, &o, int(kFifoFrames - m_fifoFrames), &in, int(got));
            if (n > 0)
                m_fifoFrames += size_t(n);
        } else if (chans == 2) {
            std::memcpy(dst, m_block.data(), got * 2 * sizeof(float));
            m_fifoFrames += got;
        } else {
            // Only mono gets here, as setupOutputResampler() keeps a resampler for more than two
            // channels. The sample goes to both sides.
            for (size_t f = 0; f < got; ++f)
                dst[2 * f] = dst[2 * f + 1] = m_block[f];
            m_fifoFrames += got;
        }
    }

    // Volume (with its slide), pan and the global stream volume.
    size_t n = std::min(m_fifoFrames, size_t(frames));
    const float pan = currentValue(BASS_ATTRIB_PAN, now);
    // Pan lowers the far side and leaves the near one at full gain: 0.25 gives 0.75 on the left
    // and 1 on the right.
    const float panL = pan > 0 ? 1.0f - pan : 1.0f;
    const float panR = pan < 0 ? 1.0f + pan : 1.0f;
    // Divided by the whole period and not by n, so a short block follows the same slope instead of
    // rushing to the final volume.
    const float step = n > 0 ? (vol1 - vol0) / float(frames) : 0.0f;
    const float *fifo = m_fifo.data();
    if (step == 0.0f) {
        // No slide: one gain per side over the whole period.
        addStereo(out, fifo, n, vol0 * gvol * panL, vol0 * gvol * panR);
    } else {
        for (size_t f = 0; f < n; ++f) {
            const float v = (vol0 + step * float(f)) * gvol;
            out[2 * f] += fifo[2 * f] * v * panL;
            out[2 * f + 1] += fifo[2 * f + 1] * v * panR;
        }
    }
    if (n > 0) {
        // The regions can overlap when more than n frames remain, so memcpy would not do.
        std::memmove(m_fifo.data(), m_fifo.data() + n * 2, (m_fifoFrames - n) * 2 * sizeof(float));
        m_fifoFrames -= n;
    }
    // Kept in source frames for positionBytes(): 960 device frames at 96000 Hz from a 48000 Hz
    // source count as 480.
    m_fifoSourceFrames = int64_t(double(m_fifoFrames) / ratio);
    // Finished slides settle on their value.
    for (auto &s : m_slides)
        if (s.active && now >= s.startNs + s.durationNs)
            s.active = false;

    // The end is reported only when ring, resampler and fifo are all empty, so the last sample is
    // in the mix before BASS_SYNC_END fires.
    if (m_decoderEnded && m_ring.available() == 0 && m_fifoFrames == 0 && (!m_outSwr || m_outFlushed)) {
        signalEnd();
        return MixResult::Ended;
    }
    return starved ? MixResult::Starved : MixResult::Playing;
}

// ----------------------------------------------------------- data, level

DWORD Channel::level()
{
    if (!isDecode() && m_state != BASS_ACTIVE_PLAYING)
        return 0;
    float l = 0, r = 0;
    // Peak over the last 20 ms, 960 frames at 48000 Hz. The left side goes into the low word and
    // the right into the high one: 0.5 and 1.0 give 16384 and 32768, or 0x80004000.
    m_history.peak(size_t(m_format.freq * kLevelWindow), &l, &r);
    auto scale = [](float v) { return DWORD(std::min(32768.0f, v * 32768.0f)); };
    return scale(l) | (scale(r) << 16);
}

// A decode channel decodes new data here and moves forward; a playback channel gets a copy of the
// latest history and loses nothing. Failure returns all ones with the reason in error.
DWORD Channel::getData(void *buffer, DWORD length, int *error)
{
    *error = BASS_OK;
    const int chans = m_format.chans;
    if (length == BASS_DATA_AVAILABLE) {
        if (isDecode())
            return 0;
        return DWORD(QWORD(m_ring.available() + size_t(m_fifoSourceFrames.load())) * QWORD(bytesPerFrame()));
    }
    if (!buffer) {
        *error = BASS_ERROR_ILLPARAM;
        return 0xFFFFFFFFu;
    }
    const int fft = fftSize(length);
    // The top bit marks an FFT request, so a size that fftSize() does not know is refused instead
    // of being read as a huge byte count.
    if ((length & 0x80000000u) && fft == 0) {
        *error = BASS_ERROR_ILLPARAM;
        return 0xFFFFFFFFu;
    }
    const bool asFloat = (length & BASS_DATA_FLOAT) != 0;
    const int outBps = asFloat ? 4 : m_bytesPerSample;
    // The two top bits are flags and not part of the byte count: 8192 bytes of stereo float are
    // 8192 / (4 x 2) = 1024 frames. An incomplete frame is dropped.
    size_t frames = fft ? size_t(fft) : size_t(length & 0x3fffffffu) / size_t(outBps * chans);
    std::vector<float> samples(frames * size_t(chans), 0.0f);

    size_t got = frames;
    if (isDecode()) {
        bool ended = false;
        {
            std::lock_guard<std::recursive_mutex> lock(m_proc);
            if (m_freed) {
                *error = BASS_ERROR_HANDLE;
                return 0xFFFFFFFFu;
            }
            if (m_ended) {
                *error = BASS_ERROR_ENDED;
                return 0xFFFFFFFFu;
            }
            got = 0;
            while (got < frames) {
                int n;
                {
                    std::lock_guard<std::mutex> dec(m_decode);
                    n = m_decoder->read(samples.data() + got * size_t(chans), int(frames - got));
                }
                if (n <= 0)
                    break;
                // The chain sees blocks of at most kBlockFrames (its buffers).
                for (int off = 0; off < n; off += int(kBlockFrames)) {
                    int len = std::min(n - off, int(kBlockFrames));
                    processBlock(samples.data() + (got + size_t(off)) * size_t(chans), len, 1.0f);
                }
                got += size_t(n);
            }
            // A call that reaches the end with some data returns that data; the next one, which
            // gets nothing, marks the end and reports it.
            if (got < frames && m_decoder->atEnd()) {
                m_totalFrames = m_position.load();
                if (got == 0) {
                    m_ended = true;
                    ended = !m_endFired.exchange(true);
                }
            }
        }
        // Both locks are released here, so the callbacks, which run directly on a decode channel,
        // are free to use the channel.
        fireDecoderEvents(m_decoder->takeEvents());
        if (got == 0) {
            if (ended)
                fireSync(BASS_SYNC_END, 0);
            *error = BASS_ERROR_ENDED;
            return 0xFFFFFFFFu;
        }
    } else {
        if (m_state == BASS_ACTIVE_STOPPED && m_position == 0) {
            *error = BASS_ERROR_NOPLAY;
            return 0xFFFFFFFFu;
        }
        m_history.latest(samples.data(), frames);
    }

    if (fft) {
        // The transform needs its full size, so a short last block is padded with silence.
        if (got < frames)
            std::fill(samples.begin() + long(got * size_t(chans)), samples.end(), 0.0f);
        if (!computeFft(samples.data(), fft, chans, length, static_cast<float *>(buffer))) {
            *error = BASS_ERROR_MEM;
            return 0xFFFFFFFFu;
        }
        // Counts the bytes of sample data used, in the channel's own format, and not the size of
        // the spectrum written to buffer.
        return DWORD(got * size_t(bytesPerFrame()));
    }
    storeSamples(samples.data(), got * size_t(chans), outBps, buffer);
    return DWORD(got * size_t(chans) * size_t(outBps));
}

// Ogg and WMA tags come from the decoder; other types, such as those of a server, are asked of the
// source, which may have none and return null.
const char *Channel::tags(DWORD type) const
{
    switch (type) {
    case BASS_TAG_OGG: return m_decoder->oggTags();
    case BASS_TAG_WMA: return m_decoder->wmaTags();
    case BASS_TAG_WMA_META: return m_decoder->wmaMetaTag();
    default: return m_decoder->source() ? m_decoder->source()->tags(type) : nullptr;
    }
}

} // namespace ondaudio
