/*
 * Lists the output devices, opens and closes them, and tracks which one is current. The listing in
 * m_list is rebuilt on refresh, while m_devices holds a Device for each index that was ever
 * opened, and its entries are not erased. A Device counts as initialised only while its output is
 * set, so the pointers handed out stay valid after freeAll(). The public calls take m_lock before
 * they touch either container; refreshLocked() and keep() rely on their caller holding it.
 */
#include "audio/devicemanager.h"

#include <cstdlib>
#include <cstring>

#include "audio/channel.h"
#include "audio/handletable.h"
#include "audio/layerconfig.h"

namespace ondaudio {

DeviceManager &DeviceManager::instance()
{
    // Never destroyed: the output threads may still run at exit.
    static DeviceManager *manager = new DeviceManager;
    return *manager;
}

// Returns a pointer that outlives the listing it came from. A deque does not move its elements on
// push_back, so earlier pointers hold, and reusing an equal text stops repeated listings from
// growing the store.
const char *DeviceManager::keep(const std::string &text)
{
    for (const auto &s : m_strings)
        if (s == text)
            return s.c_str();
    m_strings.push_back(text);
    return m_strings.back().c_str();
}

void DeviceManager::refreshLocked()
{
    std::vector<Entry> list;
    std::vector<OutputDeviceDesc> found;
    makeNullOutput(false)->listDevices(found);
    // Index 0 is filled before any driver is asked, so real devices start at 1 and "No sound"
    // exists even when no driver works.
    list.push_back(Entry{found.front(), "nosound"});
    bool haveDefault = false;
    for (auto &driver : makeOutputDrivers()) {
        found.clear();
        if (!driver->listDevices(found) || found.empty())
            continue;
        for (auto &d : found) {
            haveDefault = haveDefault || d.isDefault;
            list.push_back(Entry{d, driver->id()});
        }
        break; // the first driver that works serves the devices
    }
    // Without a default among the real devices, "No sound" takes the flag, so a listing has a
    // default entry.
    if (!haveDefault)
        list.front().desc.isDefault = true;
    m_list = std::move(list);
    m_listed = true;
}

bool DeviceManager::deviceInfo(DWORD index, BASS_DEVICEINFO *info)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Every listing starts at 0: that is the moment to look again.
    if (index == 0 || !m_listed)
        refreshLocked();
    if (index >= m_list.size())
        return false;
    const Entry &e = m_list[index];
    if (info) {
        info->name = keep(e.desc.name);
        info->driver = keep(e.desc.driver);
        info->flags = BASS_DEVICE_ENABLED | (e.desc.isDefault ? BASS_DEVICE_DEFAULT : 0);
        auto it = m_devices.find(index);
        if (it != m_devices.end() && it->second->output)
            info->flags |= BASS_DEVICE_INIT;
    }
    return true;
}

int DeviceManager::init(int device, DWORD freq, DWORD flags)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_listed)
        refreshLocked();
    if (device < -1)
        return BASS_ERROR_DEVICE;
    DWORD index;
    // -1 means the default device. The search starts at 1 and falls back to 0 when no real device
    // has the flag or no sound is forced.
    if (device == -1) {
        index = 0;
        if (!forcedNoSound())
            for (size_t i = 1; i < m_list.size(); ++i)
                if (m_list[i].desc.isDefault) {
                    index = DWORD(i);
                    break;
                }
    } else {
        index = DWORD(device);
    }
    if (index >= m_list.size())
        return BASS_ERROR_DEVICE;
    auto it = m_devices.find(index);
    if (it != m_devices.end() && it->second->output) {
        // An open device still becomes the current one, even though the call reports an error.
        m_current = long(index);
        return BASS_ERROR_ALREADY;
    }
    if (freq == 0)
        freq = 44100;
    if (freq < 8000 || freq > 192000)
        return BASS_ERROR_FORMAT;

    const Entry &e = m_list[index];
    // The device is built aside and stored only once its output has opened, so a failure leaves
    // m_devices and m_current as they were.
    auto dev = std::make_unique<Device>();
    dev->index = index;
    dev->name = e.desc.name;
    dev->driverId = e.driverId;
    dev->deviceId = e.desc.driver;
    dev->rate = int(freq);
    dev->initFlags = flags;
    bool untimed = index == 0 && LayerConfig::instance().nosoundUntimed.load() != 0;
    dev->mixer = std::make_unique<Mixer>(dev->rate, untimed);
    dev->output = index == 0 ? makeNullOutput(untimed) : makeOutputDriver(e.driverId);
    if (!dev->output)
        return BASS_ERROR_DRIVER;
    // The output gets a raw mixer pointer. Moving the unique_ptr later does not move the mixer
    // itself, so that pointer stays right.
    int r = dev->output->open(e.desc.driver, dev->rate, dev->mixer.get());
    if (r != BASS_OK)
        return r;
    if (it != m_devices.end()) {
        // Initialised before and freed: keep the object (channels may still
        // point at it) and give it the new output.
        it->second->output = std::move(dev->output);
        it->second->mixer = std::move(dev->mixer);
        it->second->rate = dev->rate;
    } else {
        m_devices[index] = std::move(dev);
    }
    m_current = long(index);
    return BASS_OK;
}

int DeviceManager::freeAll()
{
    // The lock covers only the collecting: m_lock is not recursive, so channel shutdown must run
    // without it if it is to call back into the manager.
    std::vector<Device *> devices;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto &d : m_devices)
            if (d.second->output)
                devices.push_back(d.second.get());
    }
    if (devices.empty())
        return BASS_ERROR_INIT;
    for (auto &obj : HandleTable::instance().all(HandleKind::Channel)) {
        auto ch = std::static_pointer_cast<Channel>(obj);
        // Decoding channels survive; the others lose their handle first, so that lookups fail
        // before the shutdown begins.
        if (!ch->isDecode()) {
            HandleTable::instance().remove(ch->handle());
            ch->shutdown();
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    for (Device *d : devices) {
        d->output->close();
        d->output.reset();
        // The mixer stays: a late call on a freed channel may still look at it.
    }
    m_current = -1;
    return BASS_OK;
}

Device *DeviceManager::current()
{
    std::lock_guard<std::mutex> lock(m_lock);
    long cur = m_current;
    if (cur < 0)
        return nullptr;
    auto it = m_devices.find(DWORD(cur));
    return it != m_devices.end() && it->second->output ? it->second.get() : nullptr;
}

Device *DeviceManager::initialised(DWORD index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_devices.find(index);
    return it != m_devices.end() && it->second->output ? it->second.get() : nullptr;
}

int DeviceManager::setCurrent(DWORD index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_devices.find(index);
    // An index that is listed but was never opened gives INIT, one beyond the list gives DEVICE.
    // Before the first listing the list is empty, so every index gives DEVICE.
    if (it == m_devices.end())
        return index < m_list.size() ? BASS_ERROR_INIT : BASS_ERROR_DEVICE;
    if (!it->second->output)
        return BASS_ERROR_INIT;
    m_current = long(index);
    return BASS_OK;
}

} // namespace ondaudio
