// The HTML sanitiser over arbitrary markup: its output holds no script or
// frame tag and no tag with an event attribute, and sanitising it again
// changes nothing. Every "<" left in the output opens a real tag (text ones
// are escaped), so "onerror=" in plain text is harmless and not counted.
#include "../fuzzstart.h"
#include "htmlsanitizer.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

// True when a tag of the sanitiser's output carries an event attribute. The
// output writes every attribute value in double quotes with quotes escaped,
// so text inside a value ("td=x onerror=...") is taken out before looking.
bool hasEventAttribute(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    static const QRegularExpression event(QStringLiteral("\\son[a-z]+\\s*="),
                                          QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = tag.globalMatch(html);
    while (it.hasNext()) {
        QString text = it.next().captured(0);
        text.remove(quoted);
        if (text.contains(event))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString once = BASS::sanitizeHtml(input);
    static const QRegularExpression bad(QStringLiteral("<\\s*(script|iframe|object|embed|style)"),
                                        QRegularExpression::CaseInsensitiveOption);
    check(!once.contains(bad));
    check(!hasEventAttribute(once));
    check(BASS::sanitizeHtml(once) == once);
    return 0;
}
