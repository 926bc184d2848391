#pragma once

#include <audio/bass.h>

#include <QList>
#include <QString>

namespace BASS {

// One output device of the audio library, as the device lists show it.
struct OutputDevice
{
    int index = -1;
    QString name;
    QString driver;
    int flags = 0;

    void clear() { *this = OutputDevice(); }
    void fill(int deviceIndex, const BASS_DEVICEINFO &info);
};

using OutputDeviceList = QList<OutputDevice>;

} // namespace BASS
