#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

namespace PlatformDesktop {
class GlobalHotkeys;
}

namespace QT_EXT {

// One system-wide keyboard shortcut: modifier flags, one key and the
// identifier it is registered under.
//
// Modifier flags: 1 Alt, 2 Control, 4 Shift, 8 the Windows key (Super).
// The key is a key code of the layout table (letters and digits are their
// upper-case character codes, F1 is 0x70 ...); a character that needs Shift
// carries 0x100, and -1 stands for a character no key types.
//
// The text form, as kept in the settings: the modifier names in the order
// Alt, Ctrl, Shift, Win joined by "+", then "+" and the key ("Win+S",
// "Ctrl+F5"). Blanks around the parts are allowed when reading ("Ctrl + S").
//
// A registered shortcut is a key grab on the desktop; when it is pressed,
// dispatcher() emits activated() with the window and identifier.
class Hotkey : public QObject
{
    Q_OBJECT
public:
    enum Modifier : quint32 { Alt = 1, Control = 2, Shift = 4, Win = 8 };

    explicit Hotkey(QObject *parent = nullptr);
    Hotkey(const Hotkey &other);
    Hotkey &operator=(const Hotkey &other);

    void clear(bool all = false);
    void fromString(const QString &text);
    QString toString() const;
    QString displayText() const;
    bool isEmpty() const { return m_id == 0 && m_key == 0 && m_modifiers == 0; }
    bool isUnset() const { return m_key == 0 && m_modifiers == 0; }

    // Grabs the combination for the widget's window; false when the desktop
    // refuses it (taken by any program, this one included; or no X11).
    bool registerHotkey(QWidget *widget);
    void unregisterHotkey(QWidget *widget);

    // A number for the shortcut's display text (0 when unset), the same for
    // the same text within the process.
    void makeAtomId();

    qint32 id() const { return m_id; }
    void setId(qint32 id) { m_id = id; }
    quint32 modifiers() const { return m_modifiers; }
    void setModifiers(quint32 modifiers) { m_modifiers = modifiers; }
    qint32 key() const { return m_key; }
    void setKey(qint32 key) { m_key = key; }
    void setKeyFromText(const QString &text);
    QString modifiersText() const { return modifiersToText(m_modifiers); }

    // Flags of the hot-key edit controls: 1 Shift, 2 Control, 4 Alt,
    // 8 extended (taken as the Windows key).
    void addHotKeyControlFlags(quint32 flags);
    quint32 hotKeyControlFlags() const;

    static QString modifiersToText(quint32 modifiers);
    static QString keyName(qint32 code);
    static QString keyText(qint32 code);
    static qint32 keyFromText(const QString &text);
    static bool matchModifier(Hotkey &hotkey, const QString &token);
    static bool isExtendedKey(qint32 code);

    // Key codes of the modifier keys, for keyName().
    enum : qint32 { KeyShift = 0x10, KeyControl = 0x11, KeyMenu = 0x12, KeyLeftWin = 0x5B };

    // Emits activated(window, id) when a registered shortcut is pressed.
    static PlatformDesktop::GlobalHotkeys *dispatcher();

private:
    quint32 m_modifiers = 0;
    qint32 m_key = 0;
    qint32 m_id = 0;
};

} // namespace QT_EXT
