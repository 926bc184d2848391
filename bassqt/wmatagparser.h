#pragma once

#include "cmetadata.h"
#include "streamheaders.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace BASS {

// Readers for the tag blocks of Windows Media streams: the header attributes
// (one "name=value" or "name:value" line each) and the script commands that
// carry the now-playing text. The texts come from servers: both readers cope
// with arbitrary bytes.
class WmaTagParser
{
public:
    static bool parseHeader(const QList<QByteArray> &lines, StreamHeaders &headers);
    // False when the command is rejected (the metadata is then left alone).
    static bool parseMeta(const QByteArray &block, CMetaData &metaData);
};

} // namespace BASS
