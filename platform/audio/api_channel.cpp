// Channel control, attributes, positions, syncs, DSP, effects, data, levels.
#include <cmath>

#include "audio/bass.h"
#include "audio/channelaccess.h"
#include "audio/devicemanager.h"
#include "audio/recordchannel.h"

using namespace ondaudio;

namespace {

// Table entry that leads from an effect handle to the stream it sits on. The owner is weak, so a
// leftover effect handle does not keep a freed stream alive; users must lock it and cope with
// null.
class FxHandle : public HandleObject
{
public:
    explicit FxHandle(std::weak_ptr<Channel> owner)
        : owner(std::move(owner))
    {
    }
    HandleKind kind() const override { return HandleKind::Fx; }
    std::weak_ptr<Channel> owner;
};

// BASS_ChannelGetInfo masks the channel's flags with this, so a flag missing here stays hidden
// from callers even when the channel has it set.
constexpr DWORD kShownFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | BASS_STREAM_PRESCAN
    | BASS_STREAM_AUTOFREE | BASS_STREAM_RESTRATE | BASS_STREAM_BLOCK | BASS_STREAM_DECODE | BASS_STREAM_STATUS;

// Turns a channel method's error code into the BOOL of the public call, recording the outcome
// through ok() or fail() on the way.
BOOL result(int code)
{
    return code == BASS_OK ? ok() : fail(code);
}

} // namespace

const char *BASS_ChannelGetTags(DWORD handle, DWORD tags)
{
    auto ch = findChannel(handle);
    if (!ch)
        return nullptr;
    const char *block = ch->tags(tags);
    if (!block)
        return fail(BASS_ERROR_NOTAVAIL, static_cast<const char *>(nullptr));
    setError(BASS_OK);
    return block;
}

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO *info)
{
    // Recording channels have a lookup of their own, tried first here and in the other calls that
    // support them. The null check on info comes after each lookup, so an unknown handle is
    // reported ahead of a bad pointer.
    if (auto rec = findRecordChannel(handle)) {
        if (!info)
            return fail(BASS_ERROR_ILLPARAM);
        rec->info(info);
        return ok();
    }
    auto ch = findChannel(handle);
    if (!ch)
        return FALSE;
    if (!info)
        return fail(BASS_ERROR_ILLPARAM);
    const StreamFormat &f = ch->format();
    info->freq = DWORD(f.freq);
    info->chans = DWORD(f.chans);
    info->flags = ch->flags() & kShownFlags;
    info->ctype = f.ctype;
    info->origres = DWORD(f.origres);
    info->plugin = 0;
    return ok();
}

// An unknown handle gives the same value as a stopped channel; the error code is reset only when
// the handle was found.
DWORD BASS_ChannelIsActive(DWORD handle)
{
    if (auto rec = findRecordChannel(handle)) {
        setError(BASS_OK);
        return rec->state();
    }
    auto ch = findChannel(handle);
    if (!ch)
        return BASS_ACTIVE_STOPPED;
    setError(BASS_OK);
    return ch->activeState();
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    // The restart argument has no effect on a recording channel.
    if (auto rec = findRecordChannel(handle))
        return rec->play() ? ok() : fail(BASS_ERROR_ENDED);
    auto ch = findChannel(handle);
    return ch ? result(ch->play(restart != FALSE)) : FALSE;
}

BOOL BASS_ChannelStop(DWORD handle)
{
    if (auto rec = findRecordChannel(handle)) {
        HandleTable::instance().remove(handle); // a stopped record channel is gone
        rec->stop();
        return ok();
    }
    auto ch = findChannel(handle);
    if (!ch)
        return FALSE;
    // The stop code is kept in r and reported last, so the error the caller sees comes from stop()
    // and not from the freeing in between. An autofree stream is freed whatever stop() returned.
    int r = ch->stop();
    if (ch->flags() & BASS_STREAM_AUTOFREE)
        freeChannel(handle);
    return result(r);
}

BOOL BASS_ChannelPause(DWORD handle)
{
    if (auto rec = findRecordChannel(handle))
        return rec->pause() ? ok() : fail(BASS_ERROR_NOPLAY);
    auto ch = findChannel(handle);
    return ch ? result(ch->pause()) : FALSE;
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value)
{
    auto ch = findChannel(handle);
    return ch ? result(ch->setAttribute(attrib, value)) : FALSE;
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float *value)
{
    auto ch = findChannel(handle);
    return ch ? result(ch->getAttribute(attrib, value)) : FALSE;
}

BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time)
{
    auto ch = findChannel(handle);
    return ch ? result(ch->slideAttribute(attrib, value, time)) : FALSE;
}

BOOL BASS_ChannelIsSliding(DWORD handle, DWORD attrib)
{
    auto ch = findChannel(handle);
    if (!ch)
        return FALSE;
    setError(BASS_OK);
    return ch->isSliding(attrib) ? TRUE : FALSE;
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos)
{
    auto ch = findChannel(handle);
    if (!ch)
        return -1.0;
    setError(BASS_OK);
    // The integer division drops a partial frame before the conversion to seconds: at 44100 Hz
    // with 4-byte frames, 176403 bytes count as 44100 frames and give exactly 1.0.
    return double(pos / QWORD(ch->bytesPerFrame())) / double(ch->format().freq);
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos)
{
    auto ch = findChannel(handle);
    if (!ch)
        return ~QWORD(0);
    // Negative, infinite and NaN times are refused because converting them to an unsigned integer
    // has no defined result.
    if (pos < 0 || !std::isfinite(pos))
        return fail(BASS_ERROR_ILLPARAM, ~QWORD(0));
    setError(BASS_OK);
    // The small term rescues products that floating point leaves just under a whole frame: 0.29 s
    // at 100 Hz computes as 28.999999999999996 and must still count as 29. Multiplying after the
    // floor keeps the result on a frame boundary.
    return QWORD(std::floor(pos * ch->format().freq + 1e-9)) * QWORD(ch->bytesPerFrame());
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode)
{
    auto ch = findChannel(handle);
    if (!ch)
        return ~QWORD(0);
    if (mode != BASS_POS_BYTE)
        return fail(BASS_ERROR_NOTAVAIL, ~QWORD(0));
    QWORD len = ch->lengthBytes();
    // All ones is the channel's mark for a length it cannot give; it is passed on as the return
    // value, with the error set beside it.
    if (len == ~QWORD(0))
        return fail(BASS_ERROR_NOTAVAIL, len);
    setError(BASS_OK);
    return len;
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode)
{
    auto ch = findChannel(handle);
    if (!ch)
        return FALSE;
    if (mode != BASS_POS_BYTE)
        return fail(BASS_ERROR_NOTAVAIL);
    return result(ch->setPositionBytes(pos));
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode)
{
    auto ch = findChannel(handle);
    if (!ch)
        return ~QWORD(0);
    if (mode != BASS_POS_BYTE)
        return fail(BASS_ERROR_NOTAVAIL, ~QWORD(0));
    setError(BASS_OK);
    return ch->positionBytes();
}

DWORD BASS_ChannelGetDevice(DWORD handle)
{
    auto ch = findChannel(handle);
    if (!ch)
        return 0xFFFFFFFFu;
    Device *dev = ch->device();
    if (!dev)
        return fail(BASS_ERROR_NOTAVAIL, DWORD(0xFFFFFFFFu)); // a decoding channel made without a device
    setError(BASS_OK);
    return dev->index;
}

BOOL BASS_ChannelSetDevice(DWORD handle, DWORD device)
{
    auto ch = findChannel(handle);
    if (!ch)
        return FALSE;
    // Only a device that is already initialised can be a target; the channel stays where it is
    // otherwise.
    Device *target = DeviceManager::instance().initialised(device);
    if (!target)
        return fail(BASS_ERROR_INIT);
    return result(ch->moveTo(target));
}

BOOL BASS_ChannelSetLink(DWORD handle, DWORD chan)
{
    // Linked start and stop: nothing in the program uses it.
    if (!findChannel(handle) || !findChannel(chan))
        return FALSE;
    return fail(BASS_ERROR_NOTAVAIL);
}

BOOL BASS_ChannelRemoveLink(DWORD handle, DWORD chan)
{
    if (!findChannel(handle) || !findChannel(chan))
        return FALSE;
    return fail(BASS_ERROR_NOTAVAIL);
}

// The 3D calls check the handle and then refuse with BASS_ERROR_NO3D; their other arguments are
// not read.
BOOL BASS_ChannelSet3DAttributes(DWORD handle, int, float, float, int, int, float)
{
    return findChannel(handle) ? fail(BASS_ERROR_NO3D) : FALSE;
}

BOOL BASS_ChannelGet3DAttributes(DWORD handle, DWORD *, float *, float *, DWORD *, DWORD *, float *)
{
    return findChannel(handle) ? fail(BASS_ERROR_NO3D) : FALSE;
}

BOOL BASS_ChannelSet3DPosition(DWORD handle, const BASS_3DVECTOR *, const BASS_3DVECTOR *, const BASS_3DVECTOR *)
{
    return findChannel(handle) ? fail(BASS_ERROR_NO3D) : FALSE;
}

BOOL BASS_ChannelGet3DPosition(DWORD handle, BASS_3DVECTOR *, BASS_3DVECTOR *, BASS_3DVECTOR *)
{
    return findChannel(handle) ? fail(BASS_ERROR_NO3D) : FALSE;
}

DWORD BASS_ChannelGetLevel(DWORD handle)
{
    if (auto rec = findRecordChannel(handle)) {
        if (rec->state() != BASS_ACTIVE_PLAYING)
            return fail(BASS_ERROR_NOPLAY, DWORD(0));
        setError(BASS_OK);
        return rec->level();
    }
    auto ch = findChannel(handle);
    if (!ch)
        return 0xFFFFFFFFu;
    DWORD st = ch->activeState();
    if (st != BASS_ACTIVE_PLAYING)
        return fail(BASS_ERROR_NOPLAY, DWORD(0)); // 0, not all ones: meters read it as is
    setError(BASS_OK);
    return ch->level();
}

DWORD BASS_ChannelGetData(DWORD handle, void *buffer, DWORD length)
{
    auto ch = findChannel(handle);
    if (!ch)
        return 0xFFFFFFFFu;
    int error = BASS_OK;
    // The error comes back through the out parameter and is stored in either case, so a successful
    // read also clears an earlier error.
    DWORD n = ch->getData(buffer, length, &error);
    setError(error);
    return n;
}

HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC *proc, void *user)
{
    auto ch = findChannel(handle);
    if (!ch)
        return 0;
    if (!proc)
        return fail(BASS_ERROR_ILLPARAM, HSYNC(0));
    // The top byte holds modifier bits and is ignored when checking the type: 0x80000000 |
    // BASS_SYNC_END passes as BASS_SYNC_END. addSync() receives the unmasked value, so the
    // modifiers still reach the channel.
    switch (type & 0x00ffffff) {
    case BASS_SYNC_POS:
    case BASS_SYNC_END:
    case BASS_SYNC_META:
    case BASS_SYNC_STALL:
    case BASS_SYNC_FREE:
    case BASS_SYNC_WMA_CHANGE:
    case BASS_SYNC_WMA_META:
        break;
    default:
        return fail(BASS_ERROR_ILLTYPE, HSYNC(0));
    }
    setError(BASS_OK);
    return ch->addSync(type, param, proc, user);
}

BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync)
{
    auto ch = findChannel(handle);
    if (!ch)
        return FALSE;
    return ch->removeSync(sync) ? ok() : fail(BASS_ERROR_HANDLE);
}

HDSP BASS_ChannelSetDSP(DWORD handle, DSPPROC *proc, void *user, int priority)
{
    auto ch = findChannel(handle);
    if (!ch)
        return 0;
    if (!proc)
        return fail(BASS_ERROR_ILLPARAM, HDSP(0));
    setError(BASS_OK);
    return ch->addDsp(proc, user, priority);
}

BOOL BASS_ChannelRemoveDSP(DWORD handle, HDSP dsp)
{
    // Zero is what BASS_ChannelSetDSP returns on failure, so it is turned away before the channel
    // is looked up.
    if (dsp == 0)
        return fail(BASS_ERROR_HANDLE);
    auto ch = findChannel(handle);
    if (!ch)
        return FALSE;
    return ch->removeDsp(dsp) ? ok() : fail(BASS_ERROR_HANDLE);
}

HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority)
{
    auto ch = findChannel(handle);
    if (!ch)
        return 0;
    // The effect is built before a handle exists, so an unsupported type leaves nothing to undo in
    // the table.
    auto effect = createEffect(type, ch->format().freq, ch->format().chans);
    if (!effect)
        return fail(BASS_ERROR_NOTAVAIL, HFX(0));
    // The handles of effects whose stream is gone are dropped here.
    for (auto &obj : HandleTable::instance().all(HandleKind::Fx))
        if (std::static_pointer_cast<FxHandle>(obj)->owner.expired())
            HandleTable::instance().remove(obj->handle());
    // The channel stores the effect under its handle number, so the table entry has to come first;
    // it is taken out again if the channel refuses the effect.
    HFX fx = HandleTable::instance().add(std::make_shared<FxHandle>(ch));
    if (!ch->addEffect(fx, std::move(effect), priority)) {
        HandleTable::instance().remove(fx);
        return fail(BASS_ERROR_HANDLE, HFX(0));
    }
    setError(BASS_OK);
    return fx;
}

BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx)
{
    auto ch = findChannel(handle);
    if (!ch)
        return FALSE;
    // The channel is asked first. If it refuses, the table entry stays, so naming the wrong stream
    // does not lose a handle that is still in use.
    if (!ch->removeEffect(fx))
        return fail(BASS_ERROR_HANDLE);
    HandleTable::instance().remove(fx);
    return ok();
}

namespace {

// Runs fn on the effect behind a handle, holding the owning stream for the duration of the call.
// The found flag separates two failures that both leave done false: if fn never ran, the handle is
// bad; if fn ran and returned false, the parameters are.
template <typename Fn>
BOOL onEffect(HFX handle, Fn fn)
{
    auto fx = HandleTable::instance().findAs<FxHandle>(handle, HandleKind::Fx);
    auto ch = fx ? fx->owner.lock() : nullptr;
    if (!ch)
        return fail(BASS_ERROR_HANDLE);
    bool found = false;
    bool done = ch->withEffect(handle, [&](Effect &e) {
        found = true;
        return fn(e);
    });
    if (!found)
        return fail(BASS_ERROR_HANDLE);
    return done ? ok() : fail(BASS_ERROR_ILLPARAM);
}

} // namespace

BOOL BASS_FXSetParameters(HFX handle, const void *params)
{
    // A null pointer is refused before the handle is looked at, the reverse of the order in
    // BASS_ChannelGetInfo.
    if (!params)
        return fail(BASS_ERROR_ILLPARAM);
    return onEffect(handle, [params](Effect &e) { return e.setParameters(params); });
}

BOOL BASS_FXGetParameters(HFX handle, void *params)
{
    if (!params)
        return fail(BASS_ERROR_ILLPARAM);
    return onEffect(handle, [params](Effect &e) { return e.getParameters(params); });
}
