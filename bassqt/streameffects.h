// Parameter sets of the stream effects: the equaliser presets and the
// compressor presets.
#pragma once

#include <audio/bass.h>

namespace BASS {

// One built-in equaliser preset: its name, a preamp value and the gain of
// each of the ten bands, all in dB.
struct EQPreset
{
    static constexpr int Bands = 10;

    const char *name = nullptr;
    float preamp = 0.0f;
    float gains[Bands] = {};

    bool isEmpty() const { return name == nullptr; }
};

// Base of every compressor parameter set: the six values of the library's
// compressor record (gain, attack, release, threshold, ratio, pre-delay).
class CBassCompressor : public BASS_DX8_COMPRESSOR
{
public:
    CBassCompressor();
    explicit CBassCompressor(const BASS_DX8_COMPRESSOR &values);
    CBassCompressor(const CBassCompressor &) = default;
    CBassCompressor &operator=(const CBassCompressor &) = default;
    virtual ~CBassCompressor();

    const BASS_DX8_COMPRESSOR &params() const { return *this; }
};

class CBassCompressorLow : public CBassCompressor
{
public:
    CBassCompressorLow();
};

class CBassCompressorMedium : public CBassCompressor
{
public:
    CBassCompressorMedium();
};

class CBassCompressorHigh : public CBassCompressor
{
public:
    CBassCompressorHigh();
};

} // namespace BASS

// The stream's own compressor; the stream replaces its gain.
class CCompressor : public BASS::CBassCompressor
{
public:
    CCompressor();
};
