#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// MD5 (RFC 1321) written as 32 lower-case hexadecimal digits. The text form
// digests the UTF-8 bytes of the text. Safe on any thread: no shared state.
QString md5Hex(const QString &text);
QString md5Hex(const QByteArray &bytes);
QString md5HexBytes(const void *data, std::size_t length);

// The digest of the text's Latin-1 form (characters outside Latin-1 become "?").
QString md5HexLatin1(const QString &text);
