// Set-up, configuration, devices, version and errors.
#include <algorithm>

#include "audio/bass.h"
#include "audio/devicemanager.h"
#include "audio/errorstate.h"
#include "audio/handletable.h"
#include "audio/layerconfig.h"

using namespace ondaudio;

namespace {

// A placeholder object that carries nothing but its kind. It exists so that BASS_PluginLoad can
// return a real entry of the handle table.
class PluginHandle : public HandleObject
{
public:
    HandleKind kind() const override { return HandleKind::Plugin; }
};

} // namespace

// The window and class id arguments are unnamed because they play no part in the set-up.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, void *, const void *)
{
    int r = DeviceManager::instance().init(device, freq, flags);
    return r == BASS_OK ? ok() : fail(r);
}

BOOL BASS_Free()
{
    int r = DeviceManager::instance().freeAll();
    return r == BASS_OK ? ok() : fail(r);
}

HPLUGIN BASS_PluginLoad(const char *file, DWORD)
{
    // Every format is built in; a plug-in name is accepted and ignored.
    if (!file)
        return fail(BASS_ERROR_FILEOPEN, HPLUGIN(0));
    setError(BASS_OK);
    // The file is never opened, and loading the same name twice gives two separate entries.
    return HandleTable::instance().add(std::make_shared<PluginHandle>());
}

DWORD BASS_GetVersion()
{
    setError(BASS_OK);
    return BASS_LAYER_VERSION;
}

BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO *info)
{
    return DeviceManager::instance().deviceInfo(device, info) ? ok() : fail(BASS_ERROR_DEVICE);
}

BOOL BASS_SetDevice(DWORD device)
{
    int r = DeviceManager::instance().setCurrent(device);
    return r == BASS_OK ? ok() : fail(r);
}

DWORD BASS_GetDevice()
{
    // Null when there is no current device. The result is all bits set then, because 0 is itself a
    // possible index.
    Device *dev = DeviceManager::instance().current();
    if (!dev)
        return fail(BASS_ERROR_INIT, DWORD(0xFFFFFFFFu));
    setError(BASS_OK);
    return dev->index;
}

BOOL BASS_GetInfo(BASS_INFO *info)
{
    Device *dev = DeviceManager::instance().current();
    // The device is checked before the pointer, so with neither present the caller sees
    // BASS_ERROR_INIT.
    if (!dev)
        return fail(BASS_ERROR_INIT);
    if (!info)
        return fail(BASS_ERROR_ILLPARAM);
    *info = BASS_INFO{};
    info->flags = 0;
    info->minrate = 8000;
    info->maxrate = 192000;
    info->minbuf = DWORD(dev->output->periodMs());
    // latency() is in seconds and periodMs() in milliseconds: 0.02 s with a period of 10 ms gives
    // 20 + 10 = 30.
    info->latency = DWORD(dev->output->latency() * 1000.0 + dev->output->periodMs());
    info->initflags = dev->initFlags;
    info->speakers = 2;
    info->freq = DWORD(dev->rate);
    return ok();
}

BOOL BASS_Update(DWORD)
{
    // The output threads render on their own.
    return DeviceManager::instance().current() ? ok() : fail(BASS_ERROR_INIT);
}

// The load is a fraction turned into a percentage and capped: 0.25 gives 25, 1.3 gives 100.
// Without a device it returns 0 and still records BASS_OK.
float BASS_GetCPU()
{
    Device *dev = DeviceManager::instance().current();
    setError(BASS_OK);
    return dev ? std::min(100.0f, dev->output->load() * 100.0f) : 0.0f;
}

BOOL BASS_Start()
{
    Device *dev = DeviceManager::instance().current();
    if (!dev)
        return fail(BASS_ERROR_INIT);
    // Acts on the output of the current device alone; BASS_Stop pauses that same output, so this
    // call resumes it.
    dev->output->start();
    return ok();
}

BOOL BASS_Stop()
{
    Device *dev = DeviceManager::instance().current();
    if (!dev)
        return fail(BASS_ERROR_INIT);
    dev->output->pause();
    return ok();
}

BOOL BASS_SetVolume(float volume)
{
    Device *dev = DeviceManager::instance().current();
    if (!dev)
        return fail(BASS_ERROR_INIT);
    // The range is 0 to 1 with both ends allowed. A value outside it is refused, not clamped, and
    // the old volume stays.
    if (volume < 0.0f || volume > 1.0f)
        return fail(BASS_ERROR_ILLPARAM);
    dev->mixer->masterVolume = volume;
    return ok();
}
