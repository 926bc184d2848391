/*
 * Cleans names and paths for the file system, converts percent encoding, and normalises the end of
 * service addresses. The name and path cleaners change their argument in place, while the encoding
 * and address helpers return a new string. makeFileNameSafe() is the strict form of
 * makeNameSafe(), and serviceFolder() builds on serviceBase().
 */
#include "stringhelpers.h"

#include <QUrl>

namespace QT_EXT {

namespace {

constexpr int kMaxNameBytes = 255;

void removeControls(QString &s)
{
    QString out;
    out.reserve(s.size());
    // qAsConst keeps the loop from detaching the shared string.
    for (const QChar c : qAsConst(s))
        if (c.category() != QChar::Other_Control)
            out += c;
    s = out;
}

void replaceEach(QString &s, const char *chars, QChar by)
{
    for (const char *c = chars; *c; ++c)
        s.replace(QLatin1Char(*c), by);
}

// Cuts to at most `bytes` bytes of UTF-8 without splitting a character.
void capUtf8(QString &s, int bytes)
{
    // A UTF-16 unit takes at most three bytes in UTF-8, so names of up to 85 units pass the
    // 255-byte limit without being converted.
    if (s.size() * 3 <= bytes || s.toUtf8().size() <= bytes)
        return;
    int used = 0;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        int units = 1;
        int size;
        // A surrogate pair is two units but one four-byte character, so both halves are kept or
        // cut together.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            units = 2;
            size = 4;
        } else {
            size = c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        }
        // With 254 bytes used, a two-byte character no longer fits and the name ends at 254.
        if (used + size > bytes)
            break;
        used += size;
        i += units;
    }
    s.truncate(i);
}

} // namespace

void addTrailingSlash(QString &path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
}

void makeNameSafe(QString &name, bool dropAtAndComma)
{
    name.remove(QLatin1Char('\n'));
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\t'));
    removeControls(name);
    replaceEach(name, "<>:\"/\\|?*%", QLatin1Char('-'));
    if (dropAtAndComma) {
        name.remove(QLatin1Char('@'));
        name.remove(QLatin1Char(','));
    }
    capUtf8(name, kMaxNameBytes);
    // This test comes last because the steps before it can empty a name: "@," loses both
    // characters and becomes "_".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
}

void makeFileNameSafe(QString &name)
{
    makeNameSafe(name, true);
}

void makePathSafe(QString &path)
{
    path.remove(QLatin1Char('\n'));
    path.remove(QLatin1Char('\r'));
    path.remove(QLatin1Char('\t'));
    removeControls(path);
    replaceEach(path, "<>|?*%", QLatin1Char('-'));
    path.remove(QLatin1Char('@'));
    path.remove(QLatin1Char(','));
}

QString fromPercentEncoding(const QString &text)
{
    // Only "%" with two hexadecimal digits is decoded; any other "%" stays.
    const QByteArray in = text.toUtf8();
    // Bytes are collected first and read as UTF-8 at the end, so "%C3%A9" becomes one character
    // instead of two.
    QByteArray out;
    out.reserve(in.size());
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (int i = 0; i < in.size(); ++i) {
        if (in.at(i) == '%' && i + 2 < in.size() && hex(in.at(i + 1)) >= 0 && hex(in.at(i + 2)) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter "A". The result is not decoded again, so
            // "%2541" ends as "%41".
            out += char(hex(in.at(i + 1)) * 16 + hex(in.at(i + 2)));
            i += 2;
        } else {
            out += in.at(i);
        }
    }
    return QString::fromUtf8(out);
}

QString toPercentEncoding(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString serviceBase(const QString &url)
{
    QString out = url.trimmed();
    while (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

QString serviceFolder(const QString &url)
{
    const QString base = serviceBase(url);
    // An empty base gets no slash, so callers can still recognise an address that is not set.
    return base.isEmpty() ? base : base + QLatin1Char('/');
}

} // namespace QT_EXT
