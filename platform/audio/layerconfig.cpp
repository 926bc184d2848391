/*
 * Holds the layer's settings in one object made on first use. Numeric options are separate atomics
 * that other code can read without a lock, while set() checks, caps or normalises what callers
 * pass in. Text options are strings and share a mutex. A few environment variables choose the
 * no-sound behaviour for the whole process.
 */
#include "audio/layerconfig.h"

#include <cstdlib>
#include <cstring>

namespace ondaudio {

// The environment is read on each call and must match exactly; an unset variable means not forced.
bool forcedNoSound()
{
    const char *env = std::getenv("ONDAVIA_AUDIO_DEVICE");
    return env && (std::strcmp(env, "nosound") == 0 || std::strcmp(env, "0") == 0);
}

// The language guarantees that the static is initialised once, even when several threads make the
// first call together.
LayerConfig &LayerConfig::instance()
{
    // Never destroyed: the layer's threads may still run at exit.
    static LayerConfig *config = new LayerConfig;
    return *config;
}

LayerConfig::LayerConfig()
    : m_agent("Ondavia")
{
    const char *env = std::getenv("ONDAVIA_AUDIO_NOSOUND");
    // This sets just the starting value; BASS_CONFIG_NOSOUND_UNTIMED can change it later.
    if (env && std::strcmp(env, "untimed") == 0)
        nosoundUntimed = 1;
}

// Out-of-range values are treated in two ways: some options refuse them and keep the current
// value, others store the nearest limit and report success.
bool LayerConfig::set(DWORD option, DWORD value)
{
    switch (option) {
    case BASS_CONFIG_BUFFER:
        // A buffer of 49 ms is refused and the old length stays in force.
        if (value < 50 || value > 10000)
            return false;
        bufferMs = value;
        return true;
    case BASS_CONFIG_UPDATEPERIOD:
        if (value < 5 || value > 100)
            return false;
        updatePeriodMs = value;
        return true;
    case BASS_CONFIG_GVOL_STREAM:
        // Capped instead of refused: 12000 is stored as 10000.
        streamVolume = value > 10000 ? 10000 : value;
        return true;
    case BASS_CONFIG_FLOATDSP:
        floatDsp = value ? 1 : 0;
        return true;
    case BASS_CONFIG_NET_TIMEOUT:
        netTimeoutMs = value;
        return true;
    case BASS_CONFIG_NET_BUFFER:
        // Read back as a divisor: zero keeps the current value.
        if (value == 0)
            return false;
        netBufferMs = value;
        return true;
    case BASS_CONFIG_NET_PREBUF:
        netPrebuf = value > 100 ? 100 : value;
        return true;
    case BASS_CONFIG_NET_PLAYLIST:
        netPlaylist = value;
        return true;
    case BASS_CONFIG_WMA_PREBUF:
        wmaPrebuf = value;
        return true;
    case BASS_CONFIG_NOSOUND_UNTIMED:
        nosoundUntimed = value ? 1 : 0;
        return true;
    case BASS_CONFIG_UNDERRUNS:
        underruns = value;
        return true;
    case BASS_CONFIG_NET_AGENT:
    case BASS_CONFIG_NET_PROXY:
        return false; // text options go through setText
    default:
        return false;
    }
}

// On an unknown option, text options included, *value is left unwritten.
bool LayerConfig::get(DWORD option, DWORD *value) const
{
    switch (option) {
    case BASS_CONFIG_BUFFER: *value = bufferMs; return true;
    case BASS_CONFIG_UPDATEPERIOD: *value = updatePeriodMs; return true;
    case BASS_CONFIG_GVOL_STREAM: *value = streamVolume; return true;
    case BASS_CONFIG_FLOATDSP: *value = floatDsp; return true;
    case BASS_CONFIG_NET_TIMEOUT: *value = netTimeoutMs; return true;
    case BASS_CONFIG_NET_BUFFER: *value = netBufferMs; return true;
    case BASS_CONFIG_NET_PREBUF: *value = netPrebuf; return true;
    case BASS_CONFIG_NET_PLAYLIST: *value = netPlaylist; return true;
    case BASS_CONFIG_WMA_PREBUF: *value = wmaPrebuf; return true;
    case BASS_CONFIG_NOSOUND_UNTIMED: *value = nosoundUntimed; return true;
    case BASS_CONFIG_UNDERRUNS: *value = underruns; return true;
    default: return false;
    }
}

bool LayerConfig::setText(DWORD option, const char *value)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    switch (option) {
    case BASS_CONFIG_NET_AGENT:
        m_agent = value ? value : "";
        return true;
    case BASS_CONFIG_NET_PROXY:
        // Null and "" both mean no proxy. The flag lets textPointer() answer null for either,
        // while text() returns an empty string.
        m_hasProxy = value != nullptr && *value;
        m_proxy = value ? value : "";
        return true;
    default:
        return false;
    }
}

std::string LayerConfig::text(DWORD option) const
{
    // The copy is made under the lock, so the caller's string is unaffected by a later setText().
    std::lock_guard<std::mutex> lock(m_textLock);
    if (option == BASS_CONFIG_NET_AGENT)
        return m_agent;
    if (option == BASS_CONFIG_NET_PROXY)
        return m_proxy;
    return std::string();
}

const char *LayerConfig::textPointer(DWORD option) const
{
    // The strings live as long as the process; a pointer read here stays
    // valid until the option is set again (as with the original calls).
    std::lock_guard<std::mutex> lock(m_textLock);
    // Unlike the proxy, an empty agent yields a pointer to an empty string, not null.
    if (option == BASS_CONFIG_NET_AGENT)
        return m_agent.c_str();
    if (option == BASS_CONFIG_NET_PROXY)
        return m_hasProxy ? m_proxy.c_str() : nullptr;
    return nullptr;
}

} // namespace ondaudio
