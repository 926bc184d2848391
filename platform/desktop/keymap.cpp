/*
 * Translates between key codes, key names, typed characters and X keysyms. Letters and function
 * keys are computed from their code ranges; the other keys come from one table searched from top
 * to bottom. Codes carry the key in the low byte and the shift state above it, so most look-ups
 * mask with 0xFF first. Failure is reported differently by each direction: an empty string for
 * names and text, 0 for a name or keysym not found, and -1 for a character.
 */
#include "keymap.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace PlatformDesktop {

namespace {

// A null name means the key is named by its plain character, so an entry without a name must have
// a plain character.
struct KeyEntry
{
    int code;
    const char *name;
    char16_t plain;   // character typed without shift, 0 for none
    char16_t shifted; // character typed with shift, 0 for none
    unsigned long keysym;
};

// Letters, digits and function keys are filled in by code below.
const KeyEntry kKeys[] = {
    {0x08, "Backspace", 0, 0, XK_BackSpace},
    {0x09, "Tab", 0, 0, XK_Tab},
    {0x0D, "Enter", 0, 0, XK_Return},
    {0x10, "Shift", 0, 0, XK_Shift_L},
    {0x11, "Ctrl", 0, 0, XK_Control_L},
    {0x12, "Alt", 0, 0, XK_Alt_L},
    {0x13, "Pause", 0, 0, XK_Pause},
    {0x14, "Caps Lock", 0, 0, XK_Caps_Lock},
    {0x1B, "Esc", 0, 0, XK_Escape},
    {0x20, "Space", u' ', u' ', XK_space},
    {0x21, "Page Up", 0, 0, XK_Prior},
    {0x22, "Page Down", 0, 0, XK_Next},
    {0x23, "End", 0, 0, XK_End},
    {0x24, "Home", 0, 0, XK_Home},
    {0x25, "Left", 0, 0, XK_Left},
    {0x26, "Up", 0, 0, XK_Up},
    {0x27, "Right", 0, 0, XK_Right},
    {0x28, "Down", 0, 0, XK_Down},
    {0x2C, "Print Screen", 0, 0, XK_Print},
    {0x2D, "Insert", 0, 0, XK_Insert},
    {0x2E, "Delete", 0, 0, XK_Delete},
    {0x30, nullptr, u'0', u')', XK_0},
    {0x31, nullptr, u'1', u'!', XK_1},
    {0x32, nullptr, u'2', u'@', XK_2},
    {0x33, nullptr, u'3', u'#', XK_3},
    {0x34, nullptr, u'4', u'$', XK_4},
    {0x35, nullptr, u'5', u'%', XK_5},
    {0x36, nullptr, u'6', u'^', XK_6},
    {0x37, nullptr, u'7', u'&', XK_7},
    {0x38, nullptr, u'8', u'*', XK_8},
    {0x39, nullptr, u'9', u'(', XK_9},
    {0x5B, "Win", 0, 0, XK_Super_L},
    {0x5D, "Menu", 0, 0, XK_Menu},
    {0x60, "Num 0", 0, 0, XK_KP_0},
    {0x61, "Num 1", 0, 0, XK_KP_1},
    {0x62, "Num 2", 0, 0, XK_KP_2},
    {0x63, "Num 3", 0, 0, XK_KP_3},
    {0x64, "Num 4", 0, 0, XK_KP_4},
    {0x65, "Num 5", 0, 0, XK_KP_5},
    {0x66, "Num 6", 0, 0, XK_KP_6},
    {0x67, "Num 7", 0, 0, XK_KP_7},
    {0x68, "Num 8", 0, 0, XK_KP_8},
    {0x69, "Num 9", 0, 0, XK_KP_9},
    {0x6A, "Num *", 0, 0, XK_KP_Multiply},
    {0x6B, "Num +", 0, 0, XK_KP_Add},
    {0x6D, "Num -", 0, 0, XK_KP_Subtract},
    {0x6E, "Num Del", 0, 0, XK_KP_Decimal},
    {0x6F, "Num /", 0, 0, XK_KP_Divide},
    {0x90, "Num Lock", 0, 0, XK_Num_Lock},
    {0x91, "Scroll Lock", 0, 0, XK_Scroll_Lock},
    // The keyboard's media keys (their X11 keysyms).
    {0xB0, "Next Track", 0, 0, XF86XK_AudioNext},
    {0xB1, "Previous Track", 0, 0, XF86XK_AudioPrev},
    {0xB2, "Stop", 0, 0, XF86XK_AudioStop},
    {0xB3, "Play/Pause", 0, 0, XF86XK_AudioPlay},
    {0xBA, nullptr, u';', u':', XK_semicolon},
    {0xBB, nullptr, u'=', u'+', XK_equal},
    {0xBC, nullptr, u',', u'<', XK_comma},
    {0xBD, nullptr, u'-', u'_', XK_minus},
    {0xBE, nullptr, u'.', u'>', XK_period},
    {0xBF, nullptr, u'/', u'?', XK_slash},
    {0xC0, nullptr, u'`', u'~', XK_grave},
    {0xDB, nullptr, u'[', u'{', XK_bracketleft},
    {0xDC, nullptr, u'\\', u'|', XK_backslash},
    {0xDD, nullptr, u']', u'}', XK_bracketright},
    {0xDE, nullptr, u'\'', u'"', XK_apostrophe},
};

// Expects the bare low byte: with the shift bit still set no entry matches. Letters and function
// keys are not in the table and give null, so callers handle them first.
const KeyEntry *findEntry(int code)
{
    for (const KeyEntry &e : kKeys) {
        if (e.code == code)
            return &e;
    }
    return nullptr;
}

bool isLetter(int code) { return code >= 0x41 && code <= 0x5A; }
// F1 to F24, 0x70 to 0x87.
bool isFunctionKey(int code) { return code >= 0x70 && code <= 0x87; }

} // namespace

// The shift state is ignored, so 0x141 and 0x41 are both "A".
QString KeyMap::keyName(int code)
{
    const int low = code & 0xFF;
    if (code < 0)
        return QString();
    // Letter codes equal their upper-case character codes, so the code can be used as the
    // character.
    if (isLetter(low))
        return QString(QChar(low));
    if (isFunctionKey(low))
        return QStringLiteral("F%1").arg(low - 0x70 + 1);
    const KeyEntry *e = findEntry(low);
    if (!e)
        return QString();
    if (e->name)
        return QString::fromLatin1(e->name);
    return QString(QChar(e->plain));
}

// Tries function keys, then the table's names, then the aliases. Keys named only by their
// character, such as "A" or "5", are not found here and give 0; keyFromChar() covers those.
int KeyMap::keyFromName(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return 0;
    // At least two characters are needed, so a lone "F" is not taken for a function key.
    if (n.size() >= 2 && (n[0] == QLatin1Char('F') || n[0] == QLatin1Char('f'))) {
        bool ok = false;
        const int f = n.mid(1).toInt(&ok);
        // Comparing with the number written back rejects other spellings such as "F05" or "F+5".
        // "f12" gives 0x70 + 12 - 1 = 0x7B.
        if (ok && f >= 1 && f <= 24 && n.mid(1) == QString::number(f))
            return 0x70 + f - 1;
    }
    for (const KeyEntry &e : kKeys) {
        if (e.name && n.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.code;
    }
    // A few names other desktops use for the same keys.
    static const struct { const char *alias; int code; } aliases[] = {
        {"Control", 0x11}, {"Escape", 0x1B}, {"Return", 0x0D}, {"Del", 0x2E},
        {"Ins", 0x2D}, {"PgUp", 0x21}, {"PgDown", 0x22}, {"Super", 0x5B},
        {"Meta", 0x5B}, {"Print", 0x2C},
    };
    for (const auto &a : aliases) {
        if (n.compare(QLatin1String(a.alias), Qt::CaseInsensitive) == 0)
            return a.code;
    }
    return 0;
}

// Letters come out upper case with or without shift; for the table's keys shift picks the other
// character, so 0x34 gives "4" and 0x134 gives "$".
QString KeyMap::keyText(int code)
{
    if (code <= 0)
        return QString();
    const int low = code & 0xFF;
    const bool shift = (code & ShiftState) != 0;
    if (isLetter(low))
        return QString(QChar(low));
    const KeyEntry *e = findEntry(low);
    if (!e)
        return QString();
    const char16_t c = shift ? e->shifted : e->plain;
    return c ? QString(QChar(c)).toUpper() : QString();
}

// Upper-case letters need shift, so 'c' gives 0x43 while 'Q' gives 0x51 | 0x100 = 0x151.
int KeyMap::keyFromChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return 0x41 + (u - u'a');
    if (u >= u'A' && u <= u'Z')
        return (0x41 + (u - u'A')) | ShiftState;
    // Plain characters are searched before shifted ones so that a key is reported without shift
    // where possible: the space is listed as both and gives 0x20. The test for a nonzero entry
    // keeps a null character from matching keys that type nothing.
    for (const KeyEntry &e : kKeys) {
        if (e.plain && e.plain == u)
            return e.code;
    }
    // For example, '%' is found on the 5 key and gives 0x35 | 0x100 = 0x135.
    for (const KeyEntry &e : kKeys) {
        if (e.shifted && e.shifted == u)
            return e.code | ShiftState;
    }
    return -1;
}

// Compares the whole value, so the caller must pass a code without the shift state.
bool KeyMap::isExtendedKey(int code)
{
    return (code >= 0x21 && code <= 0x28) || code == 0x2D || code == 0x2E || code == 0x5B;
}

// The shift state is dropped here; a caller that needs it has to pass it on as a modifier, as
// GlobalHotkeys does.
unsigned long KeyMap::x11Keysym(int code)
{
    const int low = code & 0xFF;
    // Gives the lower-case keysym, the one an unshifted letter key carries: 0x43 becomes XK_a + 2,
    // which is XK_c.
    if (isLetter(low))
        return XK_a + (low - 0x41);
    // The function keysyms are consecutive, so 0x74 becomes XK_F1 + 4, which is XK_F5.
    if (isFunctionKey(low))
        return XK_F1 + (low - 0x70);
    const KeyEntry *e = findEntry(low);
    return e ? e->keysym : 0;
}

} // namespace PlatformDesktop
