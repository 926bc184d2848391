// The effect types a channel can carry.
#include "audio/effect.h"

#include "audio/effectcompressor.h"
#include "audio/effectdamp.h"
#include "audio/effectparameq.h"

namespace ondaudio {

// The caller owns the result. A rate or channel count of zero or less gives null, just as an
// unknown type does, so the effects can size their buffers from both.
std::unique_ptr<Effect> createEffect(DWORD type, int rate, int chans)
{
    if (rate <= 0 || chans <= 0)
        return nullptr;
    switch (type) {
    case BASS_FX_DX8_PARAMEQ: return std::make_unique<EffectParamEq>(rate, chans);
    case BASS_FX_DX8_COMPRESSOR: return std::make_unique<EffectCompressor>(rate, chans);
    case BASS_FX_BFX_DAMP: return std::make_unique<EffectDamp>(rate, chans);
    default: return nullptr;
    }
}

} // namespace ondaudio
