// Parameter sets the player applies to its streams: the compressor presets,
// the dynamic-amplification set and the equaliser band centres.
#pragma once

#include "audio/bass.h"

namespace ondaudio {

// Compressor presets, in the record order gain, attack, release, threshold,
// ratio, pre-delay.
inline constexpr BASS_DX8_COMPRESSOR kCompressorLow{2.0f, 2.2f, 800.0f, -16.0f, 4.0f, 4.0f};
inline constexpr BASS_DX8_COMPRESSOR kCompressorMedium{5.0f, 1.6f, 600.0f, -20.0f, 6.0f, 3.0f};
inline constexpr BASS_DX8_COMPRESSOR kCompressorHigh{10.0f, 1.2f, 400.0f, -20.0f, 10.0f, 2.0f};
// The stream's own compressor; the player replaces its gain.
inline constexpr BASS_DX8_COMPRESSOR kCompressorStream{0.0f, 0.1f, 50.0f, -10.0f, 10.0f, 0.0f};

// Dynamic amplification ("dynamic boost") as the player switches it on.
inline constexpr BASS_BFX_DAMP kDynamicAmpDefault{0.9f, 0.2f, 0.02f, 10.0f, 2.0f, -1};

// The ten equaliser bands: nominal centres (each limited to a third of the
// stream's rate) and the width of every band.
inline constexpr float kEqCentres[10] = {80, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
inline constexpr float kEqBandwidth = 11.4f;

} // namespace ondaudio
