#pragma once

#include <QString>

namespace BASS {

// Encoder options of one recording format as numbers, read from and written
// to the option text that the settings keep per format and the encoder
// command lines embed. 0 means "not set" in every field.
class CEncoderParams
{
public:
    enum Mode {
        ModeNone = 0,
        ModePreset = 1, // MP3: one of lame's presets, its number in quality
        ModeOggBitrate = 2,
        ModeOggQuality = 3,
        ModeConstant = 4,
        ModeVariable = 5,
        ModeAverage = 6,
    };

    CEncoderParams() = default;
    CEncoderParams(const CEncoderParams &) = default;
    CEncoderParams &operator=(const CEncoderParams &) = default;
    virtual ~CEncoderParams() = default;

    // Fills the fields the text gives; the others keep their values.
    virtual void ParseOptions(int format, const QString &text);
    // The option text of the set; empty for formats and modes without one.
    virtual QString BuildOptions(int format) const;

    void Clear() { *this = CEncoderParams(); }
    bool IsEmpty() const { return mode == ModeNone; }
    bool operator==(const CEncoderParams &o) const;
    bool operator!=(const CEncoderParams &o) const { return !(*this == o); }

    int bitrate = 0;        // kbps (FLAC: the compression level)
    int minimumBitrate = 0; // kbps
    int maximumBitrate = 0; // kbps
    int quality = 0;        // the encoder's quality value
    int channels = 0;
    int sampleRate = 0; // Hz
    int mode = ModeNone;
    // The quality came from the text: a quality of 0 (lame's best, -V0) is
    // then a value and not "not set".
    bool qualityGiven = false;

    // The MP3 presets offered, by their number in quality.
    enum Preset {
        PresetStandard = 1,
        PresetMedium = 2,
    };
};

} // namespace BASS
