/*
 * Records from an input source on a thread per channel and manages the input devices, of which one
 * at a time is initialised. RecordInput::init picks a device; start then makes a channel, enters
 * it in the handle table and opens its source. From there the channel's loop reads a block,
 * applies the shared gain, feeds the level history and hands converted samples to the callback.
 * The device list is used under m_lock, while the channel state and the initialised index are
 * atomics. RecordInput::free stops every channel still in the table.
 */
#include "audio/recordchannel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audio/layerconfig.h"
#include "audio/sampleconvert.h"

namespace ondaudio {

namespace {

constexpr const char *kNoInputDriver = "noinput";

} // namespace

std::shared_ptr<RecordChannel> findRecordChannel(DWORD handle)
{
    return HandleTable::instance().findAs<RecordChannel>(handle, HandleKind::Record);
}

// ------------------------------------------------------------ channel

RecordChannel::RecordChannel(std::unique_ptr<InputSource> source, int rate, int chans, DWORD flags,
                             RECORDPROC *proc, void *user)
    : m_source(std::move(source))
    , m_rate(rate)
    , m_chans(chans)
    , m_flags(flags)
    , m_proc(proc)
    , m_user(user)
    , m_history(chans)
{
    // Float wins when both flags are set; with neither the samples are 16-bit.
    m_bytesPerSample = (flags & BASS_SAMPLE_FLOAT) ? 4 : ((flags & BASS_SAMPLE_8BITS) ? 1 : 2);
    // The period in ms is the high word of the flags (100 ms unless given).
    int periodMs = int(flags >> 16);
    if (periodMs <= 0)
        periodMs = 100;
    periodMs = std::max(5, std::min(periodMs, 1000));
    // One read asks for this many frames: 44100 Hz at 100 ms gives 4410. The 1000 ms cap also
    // keeps the product within int, even at 192000 Hz.
    m_periodFrames = std::max(1, rate * periodMs / 1000);
}

RecordChannel::~RecordChannel()
{
    // This can run on the recording thread itself, when the lambda made in start() drops the last
    // reference; stop() then detaches instead of joining.
    stop();
}

int RecordChannel::start(const std::string &device)
{
    int rc = m_source->open(device, m_rate, m_chans);
    if (rc != BASS_OK)
        return rc;
    // Set before the thread exists, so its first block already sees whether to deliver or to stay
    // silent.
    m_state = (m_flags & BASS_RECORD_PAUSE) ? BASS_ACTIVE_PAUSED : BASS_ACTIVE_PLAYING;
    // The thread keeps the channel alive: a stop from inside RECORDPROC
    // must not free it under the running loop.
    std::shared_ptr<RecordChannel> self = shared_from_this();
    // The id is stored before run() so that a stop() from the callback can recognise its own
    // thread.
    m_thread = std::thread([self] {
        self->m_threadId = std::this_thread::get_id();
        self->run();
    });
    return BASS_OK;
}

void RecordChannel::run()
{
    std::vector<float> block(size_t(m_periodFrames) * size_t(m_chans));
    std::vector<uint8_t> converted(block.size() * size_t(m_bytesPerSample));
    while (!m_quit) {
        int got = m_source->read(block.data(), m_periodFrames);
        // Zero or an error from the source ends the recording. m_quit is tested again because
        // stop() may have been called during the read.
        if (got <= 0 || m_quit)
            break;
        const size_t count = size_t(got) * size_t(m_chans);
        // Asked anew for each block, so a changed gain applies from the next one.
        const float gain = RecordInput::instance().gain();
        if (gain != 1.0f)
            for (size_t i = 0; i < count; ++i)
                block[i] *= gain;
        m_history.push(block.data(), size_t(got), 1.0f);
        // A paused channel goes on reading and drops the blocks; play() then continues with
        // current sound rather than a backlog.
        if (m_state != BASS_ACTIVE_PLAYING || !m_proc)
            continue;
        storeSamples(block.data(), count, m_bytesPerSample, converted.data());
        if (!m_proc(handle(), converted.data(), DWORD(count * size_t(m_bytesPerSample)), m_user))
            break; // the callback asks to stop
    }
    // Reached as well when the source fails or the callback returns zero; the handle is not taken
    // out of the table here.
    m_state = BASS_ACTIVE_STOPPED;
}

void RecordChannel::stop()
{
    // The flag is set before the interrupt, so a read woken by it finds m_quit true and the loop
    // ends.
    m_quit = true;
    if (m_source)
        m_source->interrupt();
    if (m_thread.joinable()) {
        // A thread cannot join itself. After the detach, the reference held by its lambda keeps
        // the channel alive until run() returns.
        if (std::this_thread::get_id() == m_threadId.load())
            m_thread.detach();
        else
            m_thread.join();
    }
    // Skipped on the recording thread, where run() has yet to return.
    if (m_source && std::this_thread::get_id() != m_threadId.load())
        m_source->close();
    m_state = BASS_ACTIVE_STOPPED;
}

bool RecordChannel::play()
{
    DWORD expected = BASS_ACTIVE_PAUSED;
    // On failure the exchange puts the actual state into expected, so a channel already playing
    // reports success and a stopped one reports failure. A plain store could turn a stopped
    // channel back to playing with no thread behind it.
    return m_state.compare_exchange_strong(expected, BASS_ACTIVE_PLAYING) || expected == BASS_ACTIVE_PLAYING;
}

bool RecordChannel::pause()
{
    DWORD expected = BASS_ACTIVE_PLAYING;
    return m_state.compare_exchange_strong(expected, BASS_ACTIVE_PAUSED);
}

void RecordChannel::info(BASS_CHANNELINFO *info) const
{
    info->freq = DWORD(m_rate);
    info->chans = DWORD(m_chans);
    info->flags = m_flags & (BASS_SAMPLE_8BITS | BASS_SAMPLE_FLOAT);
    info->ctype = BASS_CTYPE_RECORD;
    info->origres = DWORD(m_bytesPerSample == 4 ? 32 : m_bytesPerSample * 8);
    info->plugin = 0;
}

DWORD RecordChannel::level() const
{
    if (m_state != BASS_ACTIVE_PLAYING)
        return 0;
    float l = 0, r = 0;
    // The peak covers the last 20 ms: 882 frames at 44100 Hz.
    m_history.peak(size_t(m_rate / 50), &l, &r);
    // Left goes into the low word and right into the high one. Full scale is 32768 and 0.5 gives
    // 16384; the cap keeps a loud left peak from spilling into the right word.
    auto scale = [](float v) { return DWORD(std::min(32768.0f, v * 32768.0f)); };
    return scale(l) | (scale(r) << 16);
}

// -------------------------------------------------------------- devices

RecordInput &RecordInput::instance()
{
    // Never destroyed: input threads may still run at exit.
    static RecordInput *input = new RecordInput;
    return *input;
}

const char *RecordInput::keep(const std::string &text)
{
    // Equal texts share one entry, so repeated queries do not grow the store. Callers hold m_lock,
    // and the container must not move its elements when it grows, since the returned pointers lead
    // into them.
    for (const auto &s : m_strings)
        if (s == text)
            return s.c_str();
    m_strings.push_back(text);
    return m_strings.back().c_str();
}

void RecordInput::refreshLocked()
{
    std::vector<InputDeviceDesc> list;
    // Entry 0 is the silent input, so the list is never empty after a refresh.
    list.push_back(InputDeviceDesc{"No input", kNoInputDriver, false, 44100});
    bool haveDefault = listPulseSources(list);
    // A successful listing is not enough; some source must also be marked as default, else entry 0
    // becomes it.
    haveDefault = haveDefault && std::any_of(list.begin(), list.end(), [](const InputDeviceDesc &d) { return d.isDefault; });
    if (!haveDefault)
        list.front().isDefault = true;
    m_list = std::move(list);
}

bool RecordInput::deviceInfo(DWORD index, BASS_DEVICEINFO *info)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Only index 0 renews the list, so a caller counting upwards sees stable indices during its
    // pass.
    if (index == 0 || m_list.empty())
        refreshLocked();
    if (index >= m_list.size())
        return false;
    if (info) {
        const InputDeviceDesc &d = m_list[index];
        info->name = keep(d.name);
        info->driver = keep(d.driver);
        info->flags = BASS_DEVICE_ENABLED | (d.isDefault ? BASS_DEVICE_DEFAULT : 0)
            | (long(index) == m_initialised.load() ? BASS_DEVICE_INIT : 0);
    }
    return true;
}

int RecordInput::init(int device)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_initialised.load() >= 0)
        return BASS_ERROR_ALREADY;
    if (device < -1)
        return BASS_ERROR_DEVICE;
    refreshLocked();
    long index = device;
    if (device == -1) {
        // Entry 0 stays chosen when no sound is forced or no real source is the default.
        index = 0;
        if (!forcedNoSound())
            for (size_t i = 1; i < m_list.size(); ++i)
                if (m_list[i].isDefault)
                    index = long(i);
    }
    if (index >= long(m_list.size()))
        return BASS_ERROR_DEVICE;
    m_initialised = index;
    // Switch and volume start afresh, so nothing carries over from the device used before.
    m_off = false;
    m_volume = 1.0f;
    return BASS_OK;
}

int RecordInput::free()
{
    if (m_initialised.load() < 0)
        return BASS_ERROR_INIT;
    // m_lock is not held here: stop() waits for the recording thread, and a callback calling
    // info() or inputName() would then block both for good.
    for (auto &obj : HandleTable::instance().all(HandleKind::Record)) {
        HandleTable::instance().remove(obj->handle());
        std::static_pointer_cast<RecordChannel>(obj)->stop();
    }
    m_initialised = -1;
    return BASS_OK;
}

int RecordInput::info(BASS_RECORDINFO *info)
{
    std::lock_guard<std::mutex> lock(m_lock);
    long index = m_initialised.load();
    if (index < 0)
        return BASS_ERROR_INIT;
    if (info) {
        info->flags = 0;
        info->formats = 0;
        info->inputs = 1;
        info->singlein = TRUE;
        info->freq = DWORD(m_list[size_t(index)].rate);
    }
    return BASS_OK;
}

const char *RecordInput::inputName(int input)
{
    std::lock_guard<std::mutex> lock(m_lock);
    long index = m_initialised.load();
    if (index < 0 || input != 0)
        return nullptr;
    return keep(m_list[size_t(index)].name);
}

int RecordInput::setInput(int input, DWORD flags, float volume)
{
    if (m_initialised.load() < 0)
        return BASS_ERROR_INIT;
    if (input != 0 && input != -1)
        return BASS_ERROR_ILLPARAM;
    // Off wins when both flags are given; with neither the switch stays as it is.
    if (flags & BASS_INPUT_OFF)
        m_off = true;
    else if (flags & BASS_INPUT_ON)
        m_off = false;
    // A negative volume leaves the current one unchanged, and values above 1 are capped.
    if (volume >= 0.0f)
        m_volume = std::min(volume, 1.0f);
    return BASS_OK;
}

DWORD RecordInput::getInput(int input, float *volume, int *error)
{
    *error = BASS_OK;
    if (m_initialised.load() < 0) {
        *error = BASS_ERROR_INIT;
        // Zero is a valid answer (switched on), so failure needs a value of its own.
        return 0xFFFFFFFFu;
    }
    if (input != 0 && input != -1) {
        *error = BASS_ERROR_ILLPARAM;
        return 0xFFFFFFFFu;
    }
    if (volume)
        *volume = m_volume.load();
    return m_off.load() ? BASS_INPUT_OFF : 0;
}

HRECORD RecordInput::start(DWORD freq, DWORD chans, DWORD flags, RECORDPROC *proc, void *user, int *error)
{
    std::string driver;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        long index = m_initialised.load();
        if (index < 0) {
            *error = BASS_ERROR_INIT;
            return 0;
        }
        // Copied under the lock, because the source is opened after it is released.
        driver = m_list[size_t(index)].driver;
        if (freq == 0)
            freq = DWORD(m_list[size_t(index)].rate);
    }
    if (chans == 0)
        chans = 2;
    if (freq < 8000 || freq > 192000 || chans > 8) {
        *error = BASS_ERROR_FORMAT;
        return 0;
    }
    auto source = driver == kNoInputDriver ? makeNullInput() : makePulseInput();
    auto channel = std::make_shared<RecordChannel>(std::move(source), int(freq), int(chans), flags, proc, user);
    // The handle must exist before the thread starts, as the first callback already passes it on.
    HRECORD h = HandleTable::instance().add(channel);
    *error = channel->start(driver == kNoInputDriver ? std::string() : driver);
    if (*error != BASS_OK) {
        // A failed start takes the handle back, so no dead channel stays in the table.
        HandleTable::instance().remove(h);
        return 0;
    }
    return h;
}

} // namespace ondaudio
