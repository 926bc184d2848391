#pragma once

#include <QString>
#include <QtGlobal>

namespace BASS {

// The flag bits of an open audio channel as the audio layer reports them.
enum ChannelFlag : quint32 {
    ChannelFlag8Bits = 0x1,
    ChannelFlagLoop = 0x4,
    ChannelFlag3D = 0x8,
    ChannelFlagSoftware = 0x10,
    ChannelFlagMuteMax = 0x20,
    ChannelFlagVoiceAllocation = 0x40,
    ChannelFlagEffects = 0x80,
    ChannelFlagFloat = 0x100,
    ChannelFlagRestrictedRate = 0x80000,
    ChannelFlagBlock = 0x100000,
    ChannelFlagDecode = 0x200000,
};

// A readable description of a channel's flags word: one phrase per set bit, in
// a fixed order; empty when none of the known bits is set.
QString channelFlagsText(quint32 flags);

} // namespace BASS
