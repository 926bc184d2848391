// Loading the audio layer ahead of its first use (see audiofront.cpp).
#pragma once

namespace ondaudio {

// Loads the audio layer now, if it is not loaded yet (any thread; once).
// Programs that link the layer itself have it already.
void loadAudioLayer();

} // namespace ondaudio
