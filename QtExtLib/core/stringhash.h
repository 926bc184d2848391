#pragma once

#include <QString>
#include <QtGlobal>

// The program's 32-bit string hash and the id rule built on it. Station,
// stream and track ids that do not come from a directory are made with these,
// so their results must never change: stored lists and databases hold them.

// h = h * 101 + b over the UTF-16 code units, wrapping at 32 bits, where b is
// the unit's 8-bit value taken as a signed byte (units above U+00FF count 0).
// The empty text gives 0.
quint32 hashString(const QString &text);

// hashString of the text's single-byte form: units above U+00FF become '?'
// and the text ends at its first U+0000.
quint32 hashAscii(const QString &text);

// The hash written as unsigned upper-case hexadecimal without leading zeros
// ("0" for the empty text).
QString hashHex(const QString &text);

// The id of a stream or station derived from its URL: hashHex of the
// lower-cased URL, so URLs that differ only in case share an id.
QString makeIdFromUrl(const QString &url);
