/*
 * Turns the text forms of a station stream's type and bitrate into stored values and back, and
 * derives its id from a hash of the URL.
 */
#include "stationstream.h"

#include "station.h"
#include "stringhash.h"

namespace BASS {

StationStream::StationStream()
{
    clear();
}

void StationStream::clear()
{
    m_streamType = 0;
    m_option = 0;
    m_url = QLatin1String("");
    m_listenUrl = QString();
    m_customTag = QLatin1String("");
    m_streamID = QString();
    m_metadata = false;
    m_useLastUrl = false;
    m_bitrate = 0;
}

void StationStream::setStreamTypeFromName(const QString &name)
{
    const int code = Station::streamTypeFromName(name);
    // Code 0 means the lookup found no type.
    if (code != 0)
        m_streamType = code;
}

QString StationStream::streamTypeName(const QString &defaultText) const
{
    return Station::streamTypeName(m_streamType, defaultText);
}

bool StationStream::urlContains(const QString &text) const
{
    return m_url.contains(text, Qt::CaseInsensitive);
}

void StationStream::makeStreamID()
{
    if (m_url.isEmpty())
        return;
    m_streamID = QString::number(hashAscii(m_url), 16);
}

void StationStream::setBitrate(const QString &text)
{
    // A leading blank leaves an empty number, which stores 0.
    const int blank = text.indexOf(QLatin1Char(' '));
    const QString number = blank >= 0 ? text.left(blank) : text;
    bool ok = false;
    const int value = number.toInt(&ok, 10);
    m_bitrate.store(ok ? value : 0);
}

QString StationStream::bitrateText() const
{
    const int bitrate = m_bitrate.load();
    // 32786 is still shown, 32787 gives an empty text.
    if (bitrate == 0 || bitrate > 32786)
        return QString();
    return QString::number(bitrate);
}

QString StationStream::bitrateKbpsText() const
{
    const int bitrate = m_bitrate.load();
    if (bitrate == 0)
        return QString();
    // Values above 1000 count as bits per second: 128000 gives 128, while 1000 itself stays 1000.
    const int kbps = bitrate > 1000 ? bitrate / 1000 : bitrate;
    return QStringLiteral("%1 kbps").arg(kbps);
}

} // namespace BASS
