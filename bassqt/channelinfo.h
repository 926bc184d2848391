#pragma once

#include <audio/bass.h>

#include <QString>

namespace BASS {

// The audio library's channel information record with the texts derived from
// it. Empty (not read yet) while frequency and channel count are both 0.
class ChannelInfo : public BASS_CHANNELINFO
{
public:
    ChannelInfo() { Clear(); }

    void Clear();
    bool isEmpty() const { return freq == 0 && chans == 0; }

    QString frequencyText() const;
    QString channelsText() const;
    QString codecName() const { return codecNameText(ctype); }
    QString flagsText() const;

    bool isMp3() const { return ctype == BASS_CTYPE_STREAM_MP3; }
    bool isWma() const;
    bool isAac() const;
    bool isOgg() const { return ctype == BASS_CTYPE_STREAM_OGG; }
    bool isFlac() const;
    // "mp3", "wma", "aac", "ogg" or "flac"; "mp3" for anything else.
    QString codecExtension() const;

    // Name of a codec type; empty for a type without a name.
    static QString codecNameText(quint32 codecType);
    // File extension of a station stream type; "mp3" for unknown types.
    static QString streamTypeExtension(int streamType);
};

} // namespace BASS
