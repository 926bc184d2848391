// Feeds arbitrary bytes to the Windows Media tag readers: as a header block
// (NUL-separated attributes) and as one script command.
#include "tagparser.h"
#include "wmatagparser.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    QByteArray block(reinterpret_cast<const char *>(data), int(size));
    block.append('\0').append('\0');

    const QList<QByteArray> lines = BASS::TagParser::splitBlock(block.constData());
    BASS::StreamHeaders headers;
    BASS::WmaTagParser::parseHeader(lines, headers);
    if (lines.isEmpty() != headers.rawText().isEmpty())
        abort(); // every line is kept in the raw text

    BASS::CMetaData meta;
    if (BASS::WmaTagParser::parseMeta(QByteArray(block.constData()), meta)
        && meta.rawText() != QString::fromUtf8(block.constData()))
        abort(); // an accepted command is kept whole
    return 0;
}
