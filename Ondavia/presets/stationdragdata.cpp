#include "stationdragdata.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace StationDragData {

namespace {

const char kButtonPrefix[] = "StationButton";

// One string of the data stream at pos: a 32-bit big-endian byte count, then
// that many bytes of UTF-16 big-endian; all bits set is a null string. False
// when the string is not there whole or breaks the limits.
bool readString(const QByteArray &bytes, int &pos, QString &out)
{
    if (bytes.size() - pos < 4)
        return false;
    const quint32 count = qFromBigEndian<quint32>(bytes.constData() + pos);
    pos += 4;
    if (count == 0xFFFFFFFFu) {
        out = QString();
        return true;
    }
    if ((count & 1u) || count > quint32(MaxIdLength) * 2 || count > quint32(bytes.size() - pos))
        return false;
    const int units = int(count / 2);
    out.resize(units);
    for (int i = 0; i < units; ++i)
        out[i] = QChar(qFromBigEndian<quint16>(bytes.constData() + pos + 2 * i));
    pos += int(count);
    return true;
}

} // namespace

QByteArray encode(const QStringList &stationIds)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    for (const QString &id : stationIds)
        stream << id;
    return bytes;
}

QByteArray encodeButton(const QString &stationId)
{
    return QByteArray(kButtonPrefix) + '|' + stationId.toLatin1();
}

Ids decode(const QByteArray &bytes)
{
    Ids result;
    int pos = 0;
    QString first;
    if (!readString(bytes, pos, first) || first.isEmpty()) {
        // The toolbar button's text: the id follows the first "|". Only the
        // button's own text is read this way, so a broken data stream never
        // yields an id from its leftover bytes.
        const QString text = QString::fromLatin1(bytes);
        const int bar = text.indexOf(QLatin1Char('|'));
        if (bar > 0 && text.leftRef(bar) == QLatin1String(kButtonPrefix)) {
            const QString id = text.mid(bar + 1);
            if (!id.isEmpty() && id.size() <= MaxIdLength) {
                result.ids << id;
                result.fromButton = true;
            }
        }
        return result;
    }
    result.ids << first;
    QString id;
    while (result.ids.size() < MaxStations && pos < bytes.size() && readString(bytes, pos, id)) {
        if (!id.isEmpty())
            result.ids << id;
    }
    return result;
}

} // namespace StationDragData
