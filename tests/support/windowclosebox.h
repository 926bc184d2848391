#pragma once
// The close box of a window's frame, for the suites on the X server of
// xvfb-run, which runs no window manager to draw one: a click on it reaches
// the program as the window manager's WM_DELETE_WINDOW message, so that is
// what this sends to the window.
//
//     QVERIFY(TestSupport::clickCloseBox(miniPlayer));

#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace TestSupport {

inline xcb_atom_t x11Atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// The close box of any window on the display, by its id (another
// program's window found with xdotool, say). False without an X server.
inline bool clickCloseBox(xcb_window_t window)
{
    if (!window || !QX11Info::isPlatformX11())
        return false;
    xcb_connection_t *connection = QX11Info::connection();
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = x11Atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = x11Atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    if (message.type == XCB_ATOM_NONE || message.data.data32[0] == XCB_ATOM_NONE)
        return false;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return true;
}

// False when there is no X server or the window has no native window yet.
inline bool clickCloseBox(QWidget *window)
{
    if (!window || !window->internalWinId())
        return false;
    return clickCloseBox(static_cast<xcb_window_t>(window->winId()));
}

} // namespace TestSupport
