// The HTML sanitiser over arbitrary markup: its output holds no script or
// frame tag and no event attribute, and sanitising it again changes nothing.
#include "htmlsanitizer.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString once = BASS::sanitizeHtml(input);
    static const QRegularExpression bad(QStringLiteral("<\\s*(script|iframe|object|embed|style)|\\son[a-z]+\\s*="),
                                        QRegularExpression::CaseInsensitiveOption);
    check(!once.contains(bad));
    check(BASS::sanitizeHtml(once) == once);
    return 0;
}
