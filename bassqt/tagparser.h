#pragma once

#include "cmetadata.h"
#include "streamheaders.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace BASS {

// Readers for the tag blocks an audio stream hands out: HTTP/ICY header
// lines, OGG comments and Shoutcast metadata. Pure functions over bytes, so
// the engine's parsers (and the fuzzers) share them. Blocks may come from any
// server: every reader copes with arbitrary bytes.
class TagParser
{
public:
    // Strict UTF-8 check of a NUL-terminated text (printable ASCII, tab,
    // line breaks and well-formed multi-byte sequences); false for null.
    static bool isUtf8(const char *text);
    static bool isUtf8(const QByteArray &bytes);

    // One 8-bit line: UTF-8 when it is well-formed, else the named code page
    // when one is named and known, else the local 8-bit code page.
    static QString decodeLine(const QByteArray &bytes, const QByteArray &codePage);

    // The NUL-separated strings of a block that ends at an empty string.
    // maxBytes bounds the walk when the block's size is known (0: no bound).
    static QList<QByteArray> splitBlock(const char *block, int maxBytes = 0);

    // Splits "name<sep>value": name trimmed, blanks after the separator
    // skipped. Without a separator the name is the whole (trimmed) line.
    static void splitNameValue(const QString &line, QChar separator, QString &name, QString &value);

    static bool parseHttpHeaders(const QList<QByteArray> &lines, const QByteArray &codePage, StreamHeaders &headers);
    static bool parseOggComments(const QList<QByteArray> &comments, const QByteArray &codePage,
                                 StreamHeaders &headers);
    static bool parseShoutcastMeta(const QByteArray &block, const QByteArray &codePage, CMetaData &metaData);
    static bool parseOggMeta(const QList<QByteArray> &comments, const QByteArray &codePage, CMetaData &metaData);
};

} // namespace BASS
