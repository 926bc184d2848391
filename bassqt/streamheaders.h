/*
 * Holds the header values of one stream as plain text; the setters neither parse nor check what
 * they get. The header and comment readers of TagParser fill it: they replace the raw text as a
 * whole but set a named value only when its line turns up. Values of an earlier stream therefore
 * stay until Clear runs.
 */
#pragma once

#include <QString>

namespace BASS {

// Header values of an open stream (HTTP/ICY headers, WMA attributes, OGG
// comments). The raw text holds every header line received, each followed by
// "\n".
class StreamHeaders
{
public:
    void Clear();

    const QString &rawText() const { return m_rawText; }
    void setRawText(const QString &text) { m_rawText = text; }
    // Adds the "\n" itself, so the line must come without one; setRawText expects text that
    // already has its line ends.
    void appendRawLine(const QString &line) { m_rawText += line + QLatin1Char('\n'); }
    const QString &stationName() const { return m_stationName; }
    void setStationName(const QString &text) { m_stationName = text; }
    const QString &stationUrl() const { return m_stationUrl; }
    void setStationUrl(const QString &text) { m_stationUrl = text; }
    const QString &genre() const { return m_genre; }
    void setGenre(const QString &text) { m_genre = text; }
    const QString &bitrateText() const { return m_bitrate; }
    // Converted anew at each call. The whole text has to be a number: "128" gives 128, while "128
    // kbps" or an empty text gives 0.
    int bitrate() const { return m_bitrate.toInt(nullptr, 10); }
    void setBitrate(const QString &text) { m_bitrate = text; }
    const QString &duration() const { return m_duration; }
    void setDuration(const QString &text) { m_duration = text; }
    const QString &author() const { return m_author; }
    void setAuthor(const QString &text) { m_author = text; }
    const QString &copyright() const { return m_copyright; }
    void setCopyright(const QString &text) { m_copyright = text; }
    const QString &title() const { return m_title; }
    void setTitle(const QString &text) { m_title = text; }
    const QString &seekable() const { return m_seekable; }
    void setSeekable(const QString &text) { m_seekable = text; }
    const QString &stridable() const { return m_stridable; }
    void setStridable(const QString &text) { m_stridable = text; }
    const QString &broadcast() const { return m_broadcast; }
    void setBroadcast(const QString &text) { m_broadcast = text; }
    const QString &trusted() const { return m_trusted; }
    void setTrusted(const QString &text) { m_trusted = text; }
    // Returns the stored text, not a flag, so a caller has to compare it with a value.
    const QString &isProtected() const { return m_protected; }
    void setProtected(const QString &text) { m_protected = text; }

private:
    QString m_rawText;
    QString m_stationName;
    QString m_stationUrl;
    QString m_genre;
    QString m_bitrate;
    QString m_duration;
    QString m_author;
    QString m_copyright;
    QString m_title;
    QString m_seekable;
    QString m_stridable;
    QString m_broadcast;
    QString m_trusted;
    QString m_protected;
};

} // namespace BASS
