/*
 * Derives display texts and file extensions from the fields of the audio library's channel record.
 * The codec tests compare ctype with exact constants, and codecExtension() builds on them. The two
 * static methods work on a number passed in and need no record. Nothing is cached, so each text
 * follows the fields as they are at the call.
 */
#include "channelinfo.h"

#include "channelflags.h"
#include "station.h"

namespace BASS {

void ChannelInfo::Clear()
{
    // With freq and chans at 0 the record counts as empty for isEmpty(); the constructor relies on
    // this too.
    freq = 0;
    chans = 0;
    flags = 0;
    ctype = 0;
    origres = 0;
    plugin = 0;
}

QString ChannelInfo::frequencyText() const
{
    return QStringLiteral("%1 Hz").arg(freq);
}

QString ChannelInfo::channelsText() const
{
    return chans == 2 ? QStringLiteral("Stereo") : QStringLiteral("Mono");
}

QString ChannelInfo::flagsText() const
{
    return channelFlagsText(flags);
}

bool ChannelInfo::isWma() const
{
    // MP3 sound inside WMA counts as WMA here and not as MP3, since isMp3() tests only its own
    // type.
    return ctype == BASS_CTYPE_STREAM_WMA || ctype == BASS_CTYPE_STREAM_WMA_MP3;
}

bool ChannelInfo::isAac() const
{
    return ctype == BASS_CTYPE_STREAM_AAC || ctype == BASS_CTYPE_STREAM_MP4;
}

bool ChannelInfo::isFlac() const
{
    // FLAC in an Ogg container belongs here; isOgg() does not match it, so its extension is
    // "flac".
    return ctype == BASS_CTYPE_STREAM_FLAC || ctype == BASS_CTYPE_STREAM_FLAC_OGG;
}

QString ChannelInfo::codecExtension() const
{
    // A type matches at most one of these tests, so their order does not affect the result.
    if (isMp3())
        return QStringLiteral("mp3");
    if (isWma())
        return QStringLiteral("wma");
    if (isAac())
        return QStringLiteral("aac");
    if (isOgg())
        return QStringLiteral("ogg");
    if (isFlac())
        return QStringLiteral("flac");
    return QStringLiteral("mp3");
}

QString ChannelInfo::codecNameText(quint32 codecType)
{
    switch (codecType) {
    case BASS_CTYPE_SAMPLE: return QStringLiteral("Sample channel");
    case BASS_CTYPE_RECORD: return QStringLiteral("Recording Channel");
    case BASS_CTYPE_MUSIC_MO3: return QStringLiteral("MO3 Format");
    case BASS_CTYPE_STREAM: return QStringLiteral("User sample stream");
    case BASS_CTYPE_STREAM_OGG: return QStringLiteral("OGG");
    case BASS_CTYPE_STREAM_MP1: return QStringLiteral("MP1");
    case BASS_CTYPE_STREAM_MP2: return QStringLiteral("MP2");
    case BASS_CTYPE_STREAM_MP3: return QStringLiteral("MP3");
    case BASS_CTYPE_STREAM_AIFF: return QStringLiteral("Audio IFF");
    case BASS_CTYPE_STREAM_WMA:
    case BASS_CTYPE_STREAM_WMA_MP3: return QStringLiteral("WMA");
    case BASS_CTYPE_STREAM_FLAC: return QStringLiteral("FLAC");
    case BASS_CTYPE_STREAM_FLAC_OGG: return QStringLiteral("FLAC Ogg");
    case BASS_CTYPE_STREAM_AAC: return QStringLiteral("AAC");
    case BASS_CTYPE_STREAM_MP4: return QStringLiteral("MP4");
    case BASS_CTYPE_MUSIC_MOD: return QStringLiteral("Generic MOD Format Music");
    case BASS_CTYPE_MUSIC_MTM: return QStringLiteral("MultiTracker Format Music");
    case BASS_CTYPE_MUSIC_S3M: return QStringLiteral("ScreamTracker 3 Format Music");
    case BASS_CTYPE_MUSIC_XM: return QStringLiteral("FastTracker 2 Format Music");
    case BASS_CTYPE_MUSIC_IT: return QStringLiteral("Impulse Tracker Format Music");
    case BASS_CTYPE_STREAM_WAV: return QStringLiteral("WAVE");
    case BASS_CTYPE_STREAM_WAV_PCM: return QStringLiteral("PCM WAVE");
    case BASS_CTYPE_STREAM_WAV_FLOAT: return QStringLiteral("PCM WAVE(float)");
    // An unknown type gives an empty name, whereas codecExtension() falls back to "mp3" for it.
    default: return QString();
    }
}

QString ChannelInfo::streamTypeExtension(int streamType)
{
    // These are station stream types, not ctype values; 2, 3, 4 and 6 stand for the same codecs as
    // the format numbers in CEncoderParams.
    switch (streamType) {
    case 2: return QStringLiteral("wma");
    case 3: return QStringLiteral("aac");
    case 4: return QStringLiteral("ogg");
    case 6: return QStringLiteral("flac");
    default: return QStringLiteral("mp3");
    }
}

} // namespace BASS
