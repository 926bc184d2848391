// Effects are built in the effects part of the layer; until then no effect
// type is available.
#include "audio/effect.h"

namespace ondaudio {

std::unique_ptr<Effect> createEffect(DWORD, int, int)
{
    return nullptr;
}

} // namespace ondaudio
