// Input recording: the capture devices and record channels.
#include "audio/bass.h"
#include "audio/errorstate.h"
#include "audio/recordchannel.h"

using namespace ondaudio;

namespace {

// Turns a BASS error code into the BOOL the interface returns, passing a code other than BASS_OK
// on to fail().
BOOL result(int code)
{
    return code == BASS_OK ? ok() : fail(code);
}

} // namespace

BOOL BASS_RecordInit(int device)
{
    return result(RecordInput::instance().init(device));
}

BOOL BASS_RecordFree()
{
    return result(RecordInput::instance().free());
}

BOOL BASS_RecordGetDeviceInfo(DWORD device, BASS_DEVICEINFO *info)
{
    return RecordInput::instance().deviceInfo(device, info) ? ok() : fail(BASS_ERROR_DEVICE);
}

// Does not switch devices: it succeeds only when the given index is the one already initialised.
// With device 0 current, asking for 1 gives BASS_ERROR_DEVICE.
BOOL BASS_RecordSetDevice(DWORD device)
{
    // One capture device is initialised at a time: it is the current one.
    long current = RecordInput::instance().current();
    // A negative index means that no capture device is initialised.
    if (current < 0)
        return fail(BASS_ERROR_INIT);
    return long(device) == current ? ok() : fail(BASS_ERROR_DEVICE);
}

DWORD BASS_RecordGetDevice()
{
    long current = RecordInput::instance().current();
    if (current < 0)
        return fail(BASS_ERROR_INIT, DWORD(0xFFFFFFFFu));
    setError(BASS_OK);
    return DWORD(current);
}

BOOL BASS_RecordGetInfo(BASS_RECORDINFO *info)
{
    return result(RecordInput::instance().info(info));
}

const char *BASS_RecordGetInputName(int input)
{
    // Checked before the name is asked for, so a missing device is reported as such and not as a
    // bad input number.
    if (RecordInput::instance().current() < 0)
        return fail(BASS_ERROR_INIT, static_cast<const char *>(nullptr));
    const char *name = RecordInput::instance().inputName(input);
    if (!name)
        return fail(BASS_ERROR_ILLPARAM, static_cast<const char *>(nullptr));
    setError(BASS_OK);
    return name;
}

BOOL BASS_RecordSetInput(int input, DWORD flags, float volume)
{
    return result(RecordInput::instance().setInput(input, flags, volume));
}

DWORD BASS_RecordGetInput(int input, float *volume)
{
    // Starts as BASS_OK, so a call that leaves it alone counts as a success. The code is recorded
    // in either case, which also clears an older error.
    int error = BASS_OK;
    DWORD flags = RecordInput::instance().getInput(input, volume, &error);
    setError(error);
    return flags;
}

HRECORD BASS_RecordStart(DWORD freq, DWORD chans, DWORD flags, RECORDPROC *proc, void *user)
{
    int error = BASS_OK;
    // The handle is returned as it comes; the reason for a failure travels separately through
    // error.
    HRECORD h = RecordInput::instance().start(freq, chans, flags, proc, user, &error);
    setError(error);
    return h;
}
