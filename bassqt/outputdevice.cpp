/*
 * Copies a BASS device record into Qt types, reading a null name or driver as empty text.
 */
#include "outputdevice.h"

namespace BASS {

void OutputDevice::fill(int deviceIndex, const BASS_DEVICEINFO &info)
{
    index = deviceIndex;
    name = QString::fromLocal8Bit(info.name ? info.name : "");
    driver = QString::fromLocal8Bit(info.driver ? info.driver : "");
    flags = int(info.flags);
}

} // namespace BASS
