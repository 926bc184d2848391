#include "hotkey.h"

#include "desktop/globalhotkeys.h"
#include "desktop/keymap.h"

#include <QHash>
#include <QStringList>

using PlatformDesktop::KeyMap;

namespace QT_EXT {

Hotkey::Hotkey(QObject *parent) : QObject(parent) {}

Hotkey::Hotkey(const Hotkey &other)
    : QObject(nullptr), m_modifiers(other.m_modifiers), m_key(other.m_key), m_id(other.m_id)
{
}

Hotkey &Hotkey::operator=(const Hotkey &other)
{
    m_modifiers = other.m_modifiers;
    m_key = other.m_key;
    m_id = other.m_id;
    return *this;
}

void Hotkey::clear(bool all)
{
    m_modifiers = 0;
    m_key = 0;
    if (all)
        m_id = 0;
}

bool Hotkey::matchModifier(Hotkey &hotkey, const QString &token)
{
    quint32 found = 0;
    if (token == keyName(KeyMenu) || token == QLatin1String("Alt"))
        found |= Alt;
    if (token == keyName(KeyControl) || token == QLatin1String("Ctrl")
        || token == QLatin1String("Control"))
        found |= Control;
    if (token == keyName(KeyShift) || token == QLatin1String("Shift"))
        found |= Shift;
    if (token == keyName(KeyLeftWin) || token == QLatin1String("Win"))
        found |= Win;
    hotkey.m_modifiers |= found;
    return found != 0;
}

void Hotkey::fromString(const QString &text)
{
    m_modifiers = 0;
    m_key = 0;

    // Modifier words first, each ended by "+" (or, in a text without "+",
    // by a blank); blanks around them do not count. What follows the last
    // modifier is the key.
    int pos = 0;
    const int length = text.size();
    auto skipBlanks = [&]() {
        while (pos < length && (text[pos] == QLatin1Char(' ') || text[pos] == QLatin1Char('\t')))
            ++pos;
    };
    const bool plusForm = text.contains(QLatin1Char('+'));
    while (true) {
        skipBlanks();
        const int start = pos;
        int end = pos;
        if (plusForm) {
            end = text.indexOf(QLatin1Char('+'), pos);
            if (end < 0)
                break; // the rest is the key
        } else {
            while (end < length && text[end] != QLatin1Char(' ') && text[end] != QLatin1Char('\t'))
                ++end;
            if (end >= length)
                break; // the last word is the key
        }
        const QString token = text.mid(start, end - start).trimmed();
        if (token.isEmpty() || !matchModifier(*this, token)) {
            pos = start;
            break;
        }
        // Past the "+" that ends the word; a second "+" right after it is
        // the plus key itself ("Ctrl++").
        pos = plusForm ? end + 1 : end;
    }
    skipBlanks();
    const QString keyPart = text.mid(pos).trimmed();
    if (keyPart.isEmpty())
        return;
    // A key's name ("F5", "Space", "Page Up") names that key; anything else
    // is the key that types its first character.
    const int named = keyPart.size() > 1 ? KeyMap::keyFromName(keyPart) : 0;
    m_key = named ? named : keyFromText(keyPart);
}

QString Hotkey::toString() const
{
    QString text = modifiersText();
    if (!text.isEmpty())
        text += QLatin1Char('+');
    QString key = keyText(m_key);
    // Keys that type nothing visible are written by name, so that the text
    // reads back as the same key.
    if (key.trimmed().isEmpty() && m_key > 0)
        key = keyName(m_key);
    return text + key;
}

QString Hotkey::displayText() const
{
    if (isUnset())
        return QStringLiteral("None");
    QString text = modifiersText();
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    return text + keyName(m_key);
}

bool Hotkey::registerHotkey(QWidget *widget)
{
    const WId window = widget ? widget->winId() : 0;
    return dispatcher()->registerHotkey(window, m_id, m_modifiers, m_key);
}

void Hotkey::unregisterHotkey(QWidget *widget)
{
    const WId window = widget ? widget->winId() : 0;
    dispatcher()->unregisterHotkey(window, m_id);
}

void Hotkey::makeAtomId()
{
    if (isUnset()) {
        m_id = 0;
        return;
    }
    const QString text = displayText();
    if (text.isEmpty())
        return;
    // Numbers in the range the desktop's atoms use, one per distinct text.
    static QHash<QString, qint32> atoms;
    auto it = atoms.constFind(text);
    if (it == atoms.constEnd())
        it = atoms.insert(text, qint32(0xC000 + atoms.size()));
    m_id = it.value();
}

void Hotkey::setKeyFromText(const QString &text)
{
    if (!text.isEmpty())
        m_key = keyFromText(text);
}

void Hotkey::addHotKeyControlFlags(quint32 flags)
{
    if (flags & 4)
        m_modifiers |= Alt;
    if (flags & 2)
        m_modifiers |= Control;
    if (flags & 1)
        m_modifiers |= Shift;
    if (flags & 8)
        m_modifiers |= Win;
}

quint32 Hotkey::hotKeyControlFlags() const
{
    quint32 flags = 0;
    if (m_modifiers & Alt)
        flags |= 4;
    if (m_modifiers & Control)
        flags |= 2;
    if (m_modifiers & Shift)
        flags |= 1;
    if (m_modifiers & Win)
        flags |= 8;
    return flags;
}

QString Hotkey::modifiersToText(quint32 modifiers)
{
    QStringList names;
    if (modifiers & Alt)
        names << keyName(KeyMenu);
    if (modifiers & Control)
        names << keyName(KeyControl);
    if (modifiers & Shift)
        names << keyName(KeyShift);
    if (modifiers & Win)
        names << keyName(KeyLeftWin);
    return names.join(QLatin1Char('+'));
}

QString Hotkey::keyName(qint32 code)
{
    const QString name = KeyMap::keyName(code);
    if (name.isEmpty() && code > 0)
        return QString(QChar(code & 0xFFFF));
    return name;
}

QString Hotkey::keyText(qint32 code)
{
    return KeyMap::keyText(code);
}

qint32 Hotkey::keyFromText(const QString &text)
{
    if (text.isEmpty())
        return 0;
    return KeyMap::keyFromChar(text.at(0).toLower());
}

bool Hotkey::isExtendedKey(qint32 code)
{
    return KeyMap::isExtendedKey(code);
}

PlatformDesktop::GlobalHotkeys *Hotkey::dispatcher()
{
    return PlatformDesktop::GlobalHotkeys::instance();
}

} // namespace QT_EXT
