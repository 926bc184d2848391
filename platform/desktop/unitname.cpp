/*
 * Turns task names into unit names and back, byte by byte over UTF-8. Decoding accepts only what
 * escaping can leave plain, plus hex pairs in either case, and fails as a whole on anything else.
 */
#include "unitname.h"

#include <QByteArray>

namespace PlatformDesktop {

namespace {

bool keptByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == ':';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString UnitName::escape(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    for (const char c : utf8) {
        if (keptByte(c)) {
            out += c;
        } else {
            // "a-b" becomes "a\x2db", since "-" is byte 0x2d; the cast to uchar keeps bytes above
            // 0x7f from being negative in the shift.
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[(uchar(c) >> 4) & 0xF];
            out += hex[uchar(c) & 0xF];
        }
    }
    return QString::fromLatin1(out);
}

QString UnitName::unescape(const QString &text, bool *ok)
{
    // Characters outside Latin-1 turn into "?", which is not a kept byte, so such names are
    // rejected below.
    const QByteArray in = text.toLatin1();
    QByteArray out;
    bool good = true;
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            const int hi = hexValue(in[i + 2]);
            const int lo = hexValue(in[i + 3]);
            if (hi < 0 || lo < 0) {
                good = false;
                break;
            }
            out += char(hi * 16 + lo);
            // With the loop's own ++i this skips all four characters of "\xNN".
            i += 3;
        } else if (keptByte(in[i])) {
            out += in[i];
        } else {
            good = false;
            break;
        }
    }
    if (ok)
        *ok = good;
    return good ? QString::fromUtf8(out) : QString();
}

QString UnitName::fromTaskName(const QString &taskName)
{
    return prefix() + escape(taskName);
}

QString UnitName::toTaskName(const QString &unitBase)
{
    if (!unitBase.startsWith(prefix()))
        return QString();
    bool ok = false;
    const QString name = unescape(unitBase.mid(prefix().size()), &ok);
    return ok ? name : QString();
}

} // namespace PlatformDesktop
