/*
 * Builds the description of a flags word by walking a fixed table and appending the phrase of each
 * bit that is set.
 */
#include "channelflags.h"

namespace BASS {

QString channelFlagsText(quint32 flags)
{
    struct Part { quint32 bit; const char *text; };
    // The table's order, not the bit values, is the order of the text: 0x200100 gives "32-bit
    // floating-point decoding channel ", its last blank included.
    static const Part parts[] = {
        { ChannelFlag8Bits, "8-bit " },
        { ChannelFlagFloat, "32-bit floating-point " },
        { ChannelFlagLoop, "Looped " },
        { ChannelFlag3D, "3D Functionality Enabled " },
        { ChannelFlagSoftware, "NOT using hardware mixing " },
        { ChannelFlagVoiceAllocation, "DX7 voice allocation and management features " },
        { ChannelFlagMuteMax, "Muted when at (or beyond) its max distance" },
        { ChannelFlagEffects, "DX8 effect implementation enabled " },
        { ChannelFlagRestrictedRate, "Download rate is restricted " },
        { ChannelFlagBlock, "Streamed in small blocks " },
        { ChannelFlagDecode, "decoding channel " },
    };
    QString text;
    for (const Part &part : parts) {
        if (flags & part.bit)
            text += QLatin1String(part.text);
    }
    return text;
}

} // namespace BASS
