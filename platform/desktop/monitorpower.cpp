/*
 * Every call fetches the X display afresh and puts it through one capability check before it uses
 * DPMS. Reading and switching share no stored state, so the answers follow the server.
 */
#include "monitorpower.h"

#include <QGuiApplication>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace PlatformDesktop {

namespace {

Display *x11Display()
{
    return QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
}

// The order of the tests matters: a null display stops the chain before an Xlib call could
// dereference it.
bool capable(Display *display)
{
    int event = 0;
    int error = 0;
    return display && DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
}

} // namespace

bool MonitorPower::isAvailable()
{
    return capable(x11Display());
}

bool MonitorPower::setOn(bool on, QString *errorText)
{
    Display *display = x11Display();
    if (!display) {
        if (errorText)
            *errorText = QStringLiteral("The monitor's power needs an X11 display");
        return false;
    }
    if (!capable(display)) {
        if (errorText)
            *errorText = QStringLiteral("The display offers no power saving");
        return false;
    }
    // Power saving must be on for a forced level to hold.
    DPMSEnable(display);
    const bool done = DPMSForceLevel(display, on ? DPMSModeOn : DPMSModeOff);
    // Xlib buffers requests, so without the flush the screen might not change until some later X
    // call.
    XFlush(display);
    if (!done && errorText)
        *errorText = QStringLiteral("The display refused the power level");
    return done;
}

bool MonitorPower::isOn()
{
    Display *display = x11Display();
    if (!capable(display))
        return true;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    if (!DPMSInfo(display, &level, &enabled))
        return true;
    // The level counts only while DPMS is enabled; a disabled DPMS reads as on.
    return !enabled || level == DPMSModeOn;
}

} // namespace PlatformDesktop
