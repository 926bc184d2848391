#pragma once
// WideString: a QString for code written against zero-terminated wide
// (UTF-16) strings. Comparisons and searches are case-sensitive unless named
// otherwise.

#include <QByteArray>
#include <QString>

namespace QT_EXT {

class WideString : public QString
{
public:
    WideString() = default;
    WideString(const QString &text) : QString(text) {}
    WideString(const char16_t *wide) : QString(wide ? QString::fromUtf16(wide) : QString()) {}

    WideString &operator=(const QString &text) { QString::operator=(text); return *this; }
    WideString &operator=(const char16_t *wide);
    WideString &operator=(const char *text); // UTF-8

    bool operator==(const char16_t *wide) const { return *this == WideString(wide); }
    bool operator==(const char *text) const { return QString::compare(*this, QString::fromUtf8(text)) == 0; }
    bool operator==(const QString &text) const { return QString::compare(*this, text) == 0; }
    bool operator!=(const QString &text) const { return !(*this == text); }
    int compareNoCase(const char16_t *wide) const;

    WideString &appendCode(uint code);          // a Unicode code point
    WideString &append(const QString &text) { QString::append(text); return *this; }
    WideString &append(const char *text) { QString::append(QString::fromUtf8(text)); return *this; }
    WideString &append(const char16_t *wide) { QString::append(WideString(wide)); return *this; }

    WideString &replace(const char16_t *before, const char16_t *after);
    WideString &replace(const char16_t *before, const QByteArray &after); // after as UTF-8
    int find(const char16_t *wide) const { return indexOf(WideString(wide)); }

    WideString left(int n) const { return WideString(QString::left(n)); }
    WideString mid(int position, int n = -1) const { return WideString(QString::mid(position, n)); }
    WideString &makeLower();
    WideString &trim();

    // Through UTF-8 and back, which ends the text at its first NUL.
    WideString utf8RoundTrip() const;
    WideString &utf8RoundTripInPlace();

    const char16_t *wideData() const { return reinterpret_cast<const char16_t *>(utf16()); }

    // printf-style formatting of wide arguments (%ls for wide strings). Texts
    // longer than the first 2048-character buffer are formatted in a larger one.
    static WideString format(const wchar_t *format, ...);
};

} // namespace QT_EXT
