/*
 * Computes a multiplicative string hash and derives hexadecimal ids from it: "AB" gives 65 * 101 +
 * 66 = 6631, written "19E7".
 */
#include "stringhash.h"

quint32 hashString(const QString &text)
{
    quint32 h = 0;
    for (const QChar c : text) {
        const ushort unit = c.unicode();
        // Going through qint8 keeps the sign: U+00E9 counts as -23, not 233, which changes the ids
        // of accented texts.
        const qint8 b = unit <= 0xFF ? static_cast<qint8>(static_cast<quint8>(unit)) : qint8(0);
        h = h * 101u + static_cast<quint32>(static_cast<qint32>(b));
    }
    return h;
}

quint32 hashAscii(const QString &text)
{
    QByteArray bytes = text.toLatin1(); // units above U+00FF become '?'
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return hashString(QString::fromLatin1(bytes));
}

QString hashHex(const QString &text)
{
    return QString::number(hashString(text), 16).toUpper();
}

QString makeIdFromUrl(const QString &url)
{
    return hashHex(url.toLower());
}
