// The output devices: index 0 "No sound", then the devices of the drivers in
// order of preference; the initialised ones with their mixer.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/bass.h"
#include "audio/mixer.h"
#include "audio/outputdriver.h"

namespace ondaudio {

class Device
{
public:
    DWORD index = 0;
    std::string name;
    std::string driverId;
    std::string deviceId;
    int rate = 44100;
    DWORD initFlags = 0;
    std::unique_ptr<OutputDriver> output;
    std::unique_ptr<Mixer> mixer;
    bool started = true;
};

class DeviceManager
{
public:
    static DeviceManager &instance();

    bool deviceInfo(DWORD index, BASS_DEVICEINFO *info);
    // Returns BASS_OK or an error code.
    int init(int device, DWORD freq, DWORD flags);
    int freeAll();
    // The device the calling thread works on (BASS_SetDevice), or null.
    Device *current();
    Device *initialised(DWORD index);
    int setCurrent(DWORD index);

private:
    DeviceManager() = default;
    struct Entry
    {
        OutputDeviceDesc desc;
        std::string driverId;
    };
    void refreshLocked();
    const char *keep(const std::string &text);

    std::mutex m_lock;
    std::vector<Entry> m_list;
    bool m_listed = false;
    std::deque<std::string> m_strings; // texts handed out stay valid
    std::map<DWORD, std::unique_ptr<Device>> m_devices;
    // The devices (by name and driver) that were initialised: their index
    // stays meaningful when the list is refreshed.
    std::atomic<long> m_current{-1};
};

} // namespace ondaudio
