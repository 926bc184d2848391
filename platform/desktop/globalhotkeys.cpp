/*
 * Maps stored hotkeys to X11 key grabs and turns key presses back into the activated() signal.
 * registerHotkey() normalises the combination, rejects duplicates and lets grabX11() fill in the
 * keycode and X modifiers before the entry joins m_grabs. From then on nativeEventFilter() matches
 * incoming presses against those X values, while simulatePress() matches the hotkey flags and so
 * also works for entries that were never grabbed. The list, the error text and the filter flag
 * belong to the one shared instance.
 */
#include "globalhotkeys.h"

#include "keymap.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QX11Info>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace PlatformDesktop {

namespace {

// Lock keys that must not change whether a shortcut fires: Caps Lock (Lock)
// and Num Lock (Mod2 on every common layout).
const unsigned kIgnoredMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                  XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// The modifier bits that take part in matching a press. Caps Lock, Num Lock and the other bits of
// the event state are masked out: Control (4) with Num Lock (16) arrives as 20 and is compared as
// 4.
const unsigned kRelevantMasks = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL
        | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The two sets of flags use different bits, so they must not be mixed: Alt and Shift are 1 | 4 = 5
// here but 8 | 1 = 9 in X11.
unsigned toX11Modifiers(unsigned modifiers)
{
    unsigned x = 0;
    if (modifiers & GlobalHotkeys::Alt)
        x |= XCB_MOD_MASK_1;
    if (modifiers & GlobalHotkeys::Control)
        x |= XCB_MOD_MASK_CONTROL;
    if (modifiers & GlobalHotkeys::Shift)
        x |= XCB_MOD_MASK_SHIFT;
    if (modifiers & GlobalHotkeys::Win)
        x |= XCB_MOD_MASK_4;
    return x;
}

} // namespace

// Created on first use and not deleted, so the object outlives the application object and its
// destructor does not run at exit.
GlobalHotkeys *GlobalHotkeys::instance()
{
    static GlobalHotkeys *hotkeys = new GlobalHotkeys;
    return hotkeys;
}

GlobalHotkeys::GlobalHotkeys() = default;

GlobalHotkeys::~GlobalHotkeys() = default;

bool GlobalHotkeys::isAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && QX11Info::isPlatformX11()
            && QX11Info::connection() != nullptr;
}

// Folds the key's shift state into the modifiers so that equal combinations compare equal: key
// 0x141 with Control (2) gives 6, the same as key 0x41 with Control and Shift. The test for a
// positive key matters because -1 has every bit set, the shift bit included.
unsigned GlobalHotkeys::effectiveModifiers(unsigned modifiers, int key)
{
    if (key > 0 && (key & KeyMap::ShiftState))
        modifiers |= Shift;
    return modifiers & (Alt | Control | Shift | Win);
}

bool GlobalHotkeys::registerHotkey(WId window, int id, unsigned modifiers, int key)
{
    m_error.clear();
    if (key <= 0 && modifiers == 0) {
        m_error = QStringLiteral("No key given");
        return false;
    }
    Grab grab;
    grab.window = window;
    grab.id = id;
    grab.modifiers = effectiveModifiers(modifiers, key);
    grab.key = key & 0xFF;

    // Duplicates are looked for across all windows and identifiers, since a press can be delivered
    // to one entry only.
    for (const Grab &g : qAsConst(m_grabs)) {
        if (g.modifiers == grab.modifiers && g.key == grab.key) {
            m_error = QStringLiteral("The combination is already registered");
            return false;
        }
    }

    if (!m_testMode) {
        if (!isAvailable()) {
            m_error = QStringLiteral("Global hotkeys need an X11 display");
            return false;
        }
        if (!grabX11(grab))
            return false;
    }
    m_grabs.append(grab);
    return true;
}

void GlobalHotkeys::unregisterHotkey(WId window, int id)
{
    // Walking backwards keeps the indexes still to be visited valid after removeAt().
    for (int i = m_grabs.size() - 1; i >= 0; --i) {
        const Grab g = m_grabs.at(i);
        if (g.window != window || g.id != id)
            continue;
        // Entries made in test mode have keycode 0 and hold nothing on the X server, so there is
        // nothing to release.
        if (!m_testMode && g.keycode != 0 && isAvailable())
            ungrabX11(g);
        m_grabs.removeAt(i);
    }
}

// Fills in keycode and xModifiers of the entry, which the event filter and ungrabX11() rely on
// later. All the lock variants are grabbed or none is.
bool GlobalHotkeys::grabX11(Grab &grab)
{
    const unsigned long keysym = KeyMap::x11Keysym(grab.key);
    Display *display = QX11Info::display();
    if (keysym == 0 || !display) {
        m_error = QStringLiteral("The key has no X11 key");
        return false;
    }
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    if (keycode == 0) {
        m_error = QStringLiteral("The keyboard has no such key");
        return false;
    }
    grab.keycode = keycode;
    grab.xModifiers = toX11Modifiers(grab.modifiers);

    xcb_connection_t *conn = QX11Info::connection();
    const xcb_window_t root = QX11Info::appRootWindow();
    bool ok = true;
    int done = 0;
    // X11 matches the modifiers of a grab exactly, so each combination of the lock keys needs its
    // own grab.
    for (const unsigned extra : kIgnoredMasks) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(
                conn, 0, root, uint16_t(grab.xModifiers | extra), xcb_keycode_t(keycode),
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // Waits for the server's answer, so a refusal is known before the entry is recorded. The
        // returned error belongs to the caller and must be freed.
        if (xcb_generic_error_t *error = xcb_request_check(conn, cookie)) {
            free(error);
            ok = false;
            break;
        }
        ++done;
    }
    if (!ok) {
        // Releases only the variants already obtained: if the third is refused, done is 2 and the
        // first two are given back.
        for (int i = 0; i < done; ++i)
            xcb_ungrab_key(conn, xcb_keycode_t(keycode), root,
                           uint16_t(grab.xModifiers | kIgnoredMasks[i]));
        xcb_flush(conn);
        grab.keycode = 0;
        m_error = QStringLiteral("The combination is taken by another program");
        return false;
    }
    xcb_flush(conn);

    // One filter serves every grab, so it is installed once, after the first success. Without an
    // application object yet, the next successful grab tries again.
    if (!m_filterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    return true;
}

void GlobalHotkeys::ungrabX11(const Grab &grab)
{
    xcb_connection_t *conn = QX11Info::connection();
    const xcb_window_t root = QX11Info::appRootWindow();
    for (const unsigned extra : kIgnoredMasks)
        xcb_ungrab_key(conn, xcb_keycode_t(grab.keycode), root, uint16_t(grab.xModifiers | extra));
    xcb_flush(conn);
}

bool GlobalHotkeys::simulatePress(unsigned modifiers, int key)
{
    const unsigned mods = effectiveModifiers(modifiers, key);
    for (const Grab &g : qAsConst(m_grabs)) {
        if (g.modifiers == mods && g.key == (key & 0xFF)) {
            emit activated(qulonglong(g.window), g.id);
            return true;
        }
    }
    return false;
}

bool GlobalHotkeys::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(result);
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks events made with SendEvent and is not part of the event type.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    const unsigned state = press->state & kRelevantMasks;
    for (const Grab &g : qAsConst(m_grabs)) {
        if (g.keycode == press->detail && g.xModifiers == state) {
            // Copied before the signal because a slot may unregister the hotkey and so destroy the
            // entry g refers to. The loop is left right after for the same reason.
            const WId window = g.window;
            const int id = g.id;
            emit activated(qulonglong(window), id);
            return true;
        }
    }
    return false;
}

} // namespace PlatformDesktop
