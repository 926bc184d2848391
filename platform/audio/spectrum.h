// FFT magnitudes for BASS_DATA_FFT* requests (libavutil's av_tx).
#pragma once

#include "audio/bass.h"

namespace ondaudio {

// Size of the FFT a request word asks for, or 0 when it is not an FFT request.
int fftSize(DWORD request);
// frames: size x chans interleaved floats (oldest first). Writes size/2
// magnitudes (size/2 x chans with BASS_DATA_FFT_INDIVIDUAL). A full-scale
// sine peaks near 0.5 in its bin (Hann window). Returns false on failure.
bool computeFft(const float *frames, int size, int chans, DWORD request, float *out);

} // namespace ondaudio
