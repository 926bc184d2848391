// Feeds arbitrary bytes to the tag readers, as a NUL-separated block and as
// one metadata string, with and without a code page.
#include "tagparser.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using BASS::TagParser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    // The block is closed by two NULs, as the audio layer hands it out.
    QByteArray block(reinterpret_cast<const char *>(data), int(size));
    const QByteArray bounded = block;
    block.append('\0').append('\0');
    const QByteArray codePage = (size & 1) ? QByteArray("Windows-1251") : QByteArray();

    const QList<QByteArray> lines = TagParser::splitBlock(block.constData());
    const QList<QByteArray> sized = TagParser::splitBlock(bounded.constData(), bounded.size());
    for (const QByteArray &line : sized)
        if (line.isEmpty() || line.contains('\0'))
            abort();

    BASS::StreamHeaders headers;
    TagParser::parseHttpHeaders(lines, codePage, headers);
    if (lines.isEmpty() != headers.rawText().isEmpty())
        abort(); // every line is kept in the raw text
    TagParser::parseOggComments(lines, codePage, headers);

    BASS::CMetaData meta;
    TagParser::parseShoutcastMeta(QByteArray(block.constData()), codePage, meta);
    TagParser::parseOggMeta(lines, codePage, meta);
    TagParser::isUtf8(block.constData());
    return 0;
}
