#pragma once

#include <QSharedPointer>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace BASS {
class StationStream;
}

// One stream of a station record: the address to connect to, a second address
// for listening, bitrate and type, a few flags and the per-stream settings
// kept as a small JSON text (the custom tag).
class PresetStream
{
public:
    PresetStream();
    ~PresetStream();

    // Empties every field but the custom tag text.
    void clear();

    bool operator==(const PresetStream &other) const;
    bool operator!=(const PresetStream &other) const { return !(*this == other); }

    QString streamId() const { return m_streamId; }
    void setStreamId(const QString &id) { m_streamId = id; }
    bool hasSameId(const PresetStream &other) const { return m_streamId == other.m_streamId; }
    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    QString listenUrl() const { return m_listenUrl; }
    void setListenUrl(const QString &url) { m_listenUrl = url; }

    QString bitrate() const { return m_bitrate; }
    int bitrateValue() const;
    void setBitrateText(const QString &text) { m_bitrate = text; }
    void setBitrate(int kbps) { m_bitrate = QString::number(kbps); }

    // The type is kept as its display name; these convert to and from the
    // program-wide stream type code.
    int streamType() const;
    // The stored name, "MP4" shown as "Website".
    QString streamTypeName() const;
    // The stored name itself, as the XML form writes it.
    QString storedTypeName() const { return m_type; }
    void setStreamTypeName(const QString &name) { m_type = name; }
    void setStreamType(int code);

    // Stores the text; when it is a JSON object, its "UserDefinedStream",
    // "UserDefinedTags" and "CustomMetaDataTag" keys are read into the stream.
    QString customTag() const { return m_customTag; }
    void setCustomTag(const QString &text);
    // The three per-stream settings freshly written as JSON.
    QString customTagText() const;
    QString customMetaDataTag() const { return m_customMetaDataTag; }

    bool hasMetadata() const { return m_metadata; }
    void setMetadata(bool on) { m_metadata = on; }
    bool useLastUrl() const { return m_lastUrl; }
    void setUseLastUrl(bool on) { m_lastUrl = on; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool on) { m_current = on; }
    bool isUserDefined() const { return m_userDefined; }
    void setUserDefined(bool on);

    // No id and no URL.
    bool isEmpty() const { return m_streamId.isEmpty() && m_url.isEmpty(); }
    // Bitrate or type still to be filled in.
    bool lacksDetails() const;
    // A stream without an id gets one derived from its URL.
    void ensureId();

    // Fills the record from an engine stream; the custom tag is taken as it
    // stands, without reading settings out of it.
    void setFromStationStream(const BASS::StationStream &stream, bool current);

    // One "Stream" element. Writing refreshes the custom tag text from the
    // three settings first.
    void writeXml(QXmlStreamWriter &writer);
    void readXml(QXmlStreamReader &reader);

private:
    // The id and the current flag together: a station list compares them
    // for every favourite it takes in.
    QString m_streamId;
    bool m_current = false;
    bool m_metadata = false;
    bool m_lastUrl = false;
    bool m_userDefined = false;
    QString m_url;
    QString m_listenUrl;
    QString m_bitrate;
    QString m_type;
    QString m_customTag;
    QString m_userDefinedTags;
    QString m_customMetaDataTag;
};

using PresetStreamPtr = QSharedPointer<PresetStream>;

// The JSON writer writes a null text as null; stored options are always strings.
QString presetJsonText(const QString &text);
