#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

namespace PlatformDesktop {

// System-wide keyboard shortcuts through key grabs on the X11 root window.
//
// Modifiers use the flags of the stored hotkeys: 1 Alt, 2 Control, 4 Shift,
// 8 the Windows key (the Super modifier, Mod4). A key is a KeyMap code; a
// shift state in its high byte adds Shift. Each grab also covers Caps Lock
// and Num Lock being on, so the shortcut works whatever their state.
//
// When a grabbed combination is pressed, activated() is emitted with the
// window and identifier it was registered for. Without an X11 display (under
// Wayland or the offscreen platform) nothing can be grabbed and register()
// fails, unless the in-process test mode is on, which only keeps the
// bookkeeping (one registration per combination).
class GlobalHotkeys : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    enum Modifier : unsigned { Alt = 1, Control = 2, Shift = 4, Win = 8 };

    static GlobalHotkeys *instance();

    // Grabs the combination; false when the key has no X11 key, the display
    // is not X11, or the combination is taken (by any program, this one
    // included). errorText() then says why.
    bool registerHotkey(WId window, int id, unsigned modifiers, int key);

    // Releases every combination registered for that window and identifier.
    void unregisterHotkey(WId window, int id);

    QString errorText() const { return m_error; }

    // True when grabs can be made on this display.
    static bool isAvailable();

    // In-process bookkeeping only, for tests on displays without X11.
    void setTestMode(bool on) { m_testMode = on; }
    bool testMode() const { return m_testMode; }

    // Emits activated() for a registered combination as if it were pressed;
    // true when one was registered. Used by tests of the callers.
    bool simulatePress(unsigned modifiers, int key);

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

signals:
    void activated(qulonglong window, int id);

private:
    GlobalHotkeys();
    ~GlobalHotkeys() override;

    struct Grab
    {
        WId window = 0;
        int id = 0;
        unsigned modifiers = 0; // hotkey flags as registered
        int key = 0;
        unsigned xModifiers = 0;
        unsigned keycode = 0;
    };

    bool grabX11(Grab &grab);
    void ungrabX11(const Grab &grab);
    static unsigned effectiveModifiers(unsigned modifiers, int key);

    QList<Grab> m_grabs;
    QString m_error;
    bool m_testMode = false;
    bool m_filterInstalled = false;
};

} // namespace PlatformDesktop
