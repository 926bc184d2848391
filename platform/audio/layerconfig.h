// Process-wide configuration values of the layer (BASS_SetConfig and friends).
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "audio/bass.h"

namespace ondaudio {

// The no-sound device is forced for the whole process (ONDAVIA_AUDIO_DEVICE
// "nosound" or "0", as the tests and headless runs set it).
bool forcedNoSound();

class LayerConfig
{
public:
    static LayerConfig &instance();

    // Returns false for an unknown option or a value out of range.
    bool set(DWORD option, DWORD value);
    bool get(DWORD option, DWORD *value) const;
    bool setText(DWORD option, const char *value);
    // A copy of a text option ("" when unset).
    std::string text(DWORD option) const;
    const char *textPointer(DWORD option) const;

    std::atomic<DWORD> bufferMs{500};
    std::atomic<DWORD> updatePeriodMs{40};
    std::atomic<DWORD> streamVolume{10000};
    std::atomic<DWORD> floatDsp{0};
    std::atomic<DWORD> netTimeoutMs{5000};
    std::atomic<DWORD> netBufferMs{5000};
    std::atomic<DWORD> netPrebuf{75};
    std::atomic<DWORD> netPlaylist{0};
    std::atomic<DWORD> wmaPrebuf{1};
    std::atomic<DWORD> nosoundUntimed{0};
    std::atomic<DWORD> underruns{0};

private:
    LayerConfig();

    mutable std::mutex m_textLock;
    std::string m_agent;
    std::string m_proxy;
    bool m_hasProxy = false;
};

} // namespace ondaudio
