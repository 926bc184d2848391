#pragma once

#include <QString>

namespace PlatformDesktop {

// The keyboard layout the hotkeys are written against: key codes with the
// numbering the stored hotkey texts were made with (letters and digits are
// their upper-case character codes, F1 is 0x70 ...), their names, the
// characters they type on a US English layout and their X keysyms.
//
// A character code look-up returns the key in the low byte and the shift
// state the character needs in the high byte (1 Shift), or -1 when no key of
// the layout types the character.
class KeyMap
{
public:
    enum : int {
        KeyShift = 0x10,
        KeyControl = 0x11,
        KeyMenu = 0x12, // Alt
        KeyLeftWin = 0x5B,
        ShiftState = 0x100
    };

    // The name of a key ("Ctrl", "F5", "Page Up"); empty for unknown codes.
    static QString keyName(int code);

    // The code of a named key, compared without regard to case; 0 when no
    // key has that name.
    static int keyFromName(const QString &name);

    // The character a key types, upper case, honouring the shift state in
    // the high byte; empty for keys that type nothing (function keys ...).
    static QString keyText(int code);

    // The key (and shift state) that types a character, -1 when none does.
    static int keyFromChar(QChar c);

    // True for the keys whose scan codes are extended ones (page up and down,
    // end, home, the arrows, insert, delete and the left Windows key).
    static bool isExtendedKey(int code);

    // The X keysym of the key in the low byte of a code; 0 when there is none.
    static unsigned long x11Keysym(int code);
};

} // namespace PlatformDesktop
