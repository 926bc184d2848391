/*
 * Converts zero-terminated UTF-16 and UTF-8 text to QString and lets QString do the comparing and
 * editing. The editing methods change the object itself and return it, so calls can be chained.
 * Formatting stands apart: it builds its text in a wide-character buffer and converts the result.
 */
#include "widestring.h"
#include "logcategories.h"

#include <vector>

#include <cstdarg>
#include <cwchar>

namespace QT_EXT {

WideString &WideString::operator=(const char16_t *wide)
{
    // A null pointer gives a null string; otherwise the text is read up to its terminating zero.
    QString::operator=(wide ? QString::fromUtf16(wide) : QString());
    return *this;
}

WideString &WideString::operator=(const char *text)
{
    QString::operator=(QString::fromUtf8(text));
    return *this;
}

int WideString::compareNoCase(const char16_t *wide) const
{
    return QString::compare(*this, WideString(wide), Qt::CaseInsensitive);
}

WideString &WideString::appendCode(uint code)
{
    QString::append(QString::fromUcs4(&code, 1));
    return *this;
}

WideString &WideString::replace(const char16_t *before, const char16_t *after)
{
    QString::replace(WideString(before), WideString(after));
    return *this;
}

WideString &WideString::replace(const char16_t *before, const QByteArray &after)
{
    QString::replace(WideString(before), QString::fromUtf8(after));
    return *this;
}

WideString &WideString::makeLower()
{
    *this = toLower();
    return *this;
}

WideString &WideString::trim()
{
    *this = trimmed();
    return *this;
}

WideString WideString::utf8RoundTrip() const
{
    // constData() hands over a bare pointer, so fromUtf8() stops at the first NUL: "ab", NUL, "cd"
    // comes back as "ab".
    return WideString(QString::fromUtf8(toUtf8().constData()));
}

WideString &WideString::utf8RoundTripInPlace()
{
    *this = utf8RoundTrip();
    return *this;
}

WideString WideString::format(const wchar_t *format, ...)
{
    // vswprintf fails (instead of cutting) when the buffer is too small: grow it.
    for (size_t size = 2048; size <= (size_t(1) << 24); size *= 4) {
        // The sizes run 2048, 8192 and so on up to 8388608 characters; the next step would pass
        // the limit.
        std::vector<wchar_t> buffer(size, L'\0');
        va_list args;
        // vswprintf() uses up the argument list, so each retry has to start it afresh.
        va_start(args, format);
        const int n = vswprintf(buffer.data(), size, format, args);
        va_end(args);
        if (n >= 0)
            return WideString(QString::fromWCharArray(buffer.data(), n));
    }
    qCWarning(lcDesktop, "WideString::format: text could not be formatted");
    return WideString(QStringLiteral(""));
}

} // namespace QT_EXT
