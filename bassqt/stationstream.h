#pragma once

#include <QString>

#include <atomic>

namespace BASS {

// One stream of a station: its address, format, bitrate and ids. A plain
// value: copies are independent.
class StationStream
{
public:
    StationStream();

    void clear();

    int streamType() const { return m_streamType; }
    void setStreamType(int code) { m_streamType = code; }
    // Stores the code of a type or codec name; a name of no known type
    // leaves the type as it was.
    void setStreamTypeFromName(const QString &name);
    QString streamTypeName(const QString &defaultText = QString()) const;

    int option() const { return m_option; }
    void setOption(int option) { m_option = option; }

    const QString &url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    bool isUrlEmpty() const { return m_url.isEmpty(); }
    void resetUrl() { m_url = QLatin1String(""); }

    bool urlContains(const QString &text) const;
    bool isWmvUrl() const { return urlContains(QStringLiteral(".wmv")); }
    bool isMmsUrl() const { return urlContains(QStringLiteral("mms:")); }
    bool isAsxUrl() const { return urlContains(QStringLiteral(".asx")); }
    bool isPlsUrl() const { return urlContains(QStringLiteral(".pls")); }
    bool isWplUrl() const { return urlContains(QStringLiteral(".wpl")); }
    bool isM3uUrl() const { return urlContains(QStringLiteral(".m3u")); }

    const QString &listenUrl() const { return m_listenUrl; }
    void setListenUrl(const QString &url) { m_listenUrl = url; }

    const QString &customTag() const { return m_customTag; }
    void setCustomTag(const QString &tag) { m_customTag = tag; }
    bool isCustomTagEmpty() const { return m_customTag.isEmpty(); }

    const QString &streamID() const { return m_streamID; }
    void setStreamID(const QString &id) { m_streamID = id; }
    // Derives the id from the URL (lower-case hexadecimal of its hash); an
    // empty URL leaves the id as it is.
    void makeStreamID();

    bool hasMetadata() const { return m_metadata; }
    void setMetadata(bool on) { m_metadata = on; }

    bool useLastUrl() const { return m_useLastUrl; }
    void setUseLastUrl(bool on) { m_useLastUrl = on; }

    int bitrate() const { return m_bitrate.load(); }
    void setBitrate(int kbps) { m_bitrate.store(kbps); }
    // "128" and "128 kbps" both give 128; anything else 0.
    void setBitrate(const QString &text);
    QString bitrateText() const;
    QString bitrateKbpsText() const;

private:
    // The download thread measures the bitrate of the playing stream while
    // the window reads and sets it; copies take the value as it is now.
    struct SharedInt
    {
        SharedInt() = default;
        SharedInt(const SharedInt &other) : value(other.load()) {}
        SharedInt &operator=(const SharedInt &other)
        {
            store(other.load());
            return *this;
        }
        SharedInt &operator=(int v)
        {
            store(v);
            return *this;
        }
        operator int() const { return load(); }
        int load() const { return value.load(std::memory_order_relaxed); }
        void store(int v) { value.store(v, std::memory_order_relaxed); }
        std::atomic<int> value{0};
    };

    int m_streamType;
    int m_option;
    QString m_url;
    QString m_listenUrl;
    QString m_customTag;
    QString m_streamID;
    bool m_metadata;
    bool m_useLastUrl;
    SharedInt m_bitrate;
};

} // namespace BASS
