#pragma once

#include <QString>

namespace PlatformDesktop {

// The monitor's power through the X server's display power saving (DPMS).
// Where the display is not X11 or the server offers no DPMS, nothing is
// switched and the calls say so.
class MonitorPower
{
public:
    // True when the display offers power saving.
    static bool isAvailable();
    // Switches the monitor off (false) or on; false when it could not be
    // switched (errorText then says why).
    static bool setOn(bool on, QString *errorText = nullptr);
    // True while the display reports the monitor on (also without DPMS).
    static bool isOn();
};

} // namespace PlatformDesktop
