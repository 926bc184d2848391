// Reads arbitrary text as JSON and writes it back: the reader must not crash
// or run out of stack, and what the writer puts out must read back to the
// same value (writing it again gives the same text).
#include "jsonvariant.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    bool ok = false;
    const QVariant value = QT_EXT::parseJson(text, &ok);
    const QString written = QT_EXT::toJson(value);
    bool again = false;
    const QVariant reread = QT_EXT::parseJson(written, &again);
    if (!again || QT_EXT::toJson(reread) != written)
        abort();
    QString s = text;
    QT_EXT::htmlUnescape(s);
    QT_EXT::htmlEscape(s);
    return 0;
}
