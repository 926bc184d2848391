/*
 * Implements the data of a single stream and its conversion to and from one "Stream" XML element.
 * Three settings live twice, as fields and inside the JSON text m_customTag: setCustomTag reads
 * the text into the fields, while customTagText builds the text from them. setUserDefined and
 * writeXml use the latter to bring the stored text up to date. A stream can also be filled from an
 * engine stream, and then gets an id made from its URL if it brings none.
 */
#include "presetstream.h"

#include "jsonvariant.h"
#include "station.h"
#include "stationstream.h"
#include "stringhash.h"

#include <QVariantMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
// The JSON writer writes a null text as null; options are always strings.
QString yesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}
}

PresetStream::PresetStream() = default;

PresetStream::~PresetStream() = default;

void PresetStream::clear()
{
    m_streamId.clear();
    m_url.clear();
    m_listenUrl.clear();
    m_bitrate.clear();
    m_type.clear();
    m_userDefinedTags.clear();
    m_customMetaDataTag.clear();
    m_metadata = m_lastUrl = m_current = m_userDefined = false;
}

bool PresetStream::operator==(const PresetStream &other) const
{
    // The tag text and the settings read from it are both compared, so streams with equal settings
    // still differ when their JSON is spaced differently.
    return m_streamId == other.m_streamId && m_url == other.m_url && m_listenUrl == other.m_listenUrl
        && m_bitrate == other.m_bitrate && m_type == other.m_type && m_customTag == other.m_customTag
        && m_metadata == other.m_metadata && m_lastUrl == other.m_lastUrl && m_current == other.m_current
        && m_userDefined == other.m_userDefined && m_userDefinedTags == other.m_userDefinedTags
        && m_customMetaDataTag == other.m_customMetaDataTag;
}

int PresetStream::bitrateValue() const
{
    // The whole text has to be a number: "128" gives 128, while "128 kbps" and an empty text give
    // 0.
    bool ok = false;
    const int value = m_bitrate.toInt(&ok);
    return ok ? value : 0;
}

int PresetStream::streamType() const
{
    return BASS::Station::streamTypeFromName(m_type);
}

QString PresetStream::streamTypeName() const
{
    return m_type == QLatin1String("MP4") ? QStringLiteral("Website") : m_type;
}

void PresetStream::setStreamType(int code)
{
    m_type = BASS::Station::streamTypeName(code, QString());
}

void PresetStream::setCustomTag(const QString &text)
{
    m_customTag = text;
    const QVariantMap object = QT_EXT::parseJson(text).toMap();
    // Text that is not a JSON object, or is an empty one, is stored but leaves the three settings
    // as they were.
    if (object.isEmpty())
        return;
    // Keys missing from the object keep their old values: {"UserDefinedStream": true} sets the
    // flag and leaves both tag texts alone.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key() == QLatin1String("UserDefinedStream"))
            m_userDefined = it.value().toBool();
        else if (it.key() == QLatin1String("UserDefinedTags"))
            m_userDefinedTags = it.value().toString();
        else if (it.key() == QLatin1String("CustomMetaDataTag"))
            m_customMetaDataTag = it.value().toString();
    }
}

QString PresetStream::customTagText() const
{
    // Built from the fields alone, not from m_customTag, and with all three keys present even when
    // their values are empty or false.
    QVariantMap object;
    object.insert(QStringLiteral("CustomMetaDataTag"), presetJsonText(m_customMetaDataTag));
    object.insert(QStringLiteral("UserDefinedStream"), m_userDefined);
    object.insert(QStringLiteral("UserDefinedTags"), presetJsonText(m_userDefinedTags));
    return QT_EXT::toJson(object);
}

void PresetStream::setUserDefined(bool on)
{
    m_userDefined = on;
    // Keeps the stored text in step with the flag, since customTag returns the text and operator==
    // compares both.
    m_customTag = customTagText();
}

bool PresetStream::lacksDetails() const
{
    return m_bitrate.isEmpty() || m_type.isEmpty() || m_type == QLatin1String("Unknown");
}

void PresetStream::ensureId()
{
    // An id already set is kept, and without a URL the id stays empty.
    if (m_streamId.isEmpty() && !m_url.isEmpty())
        m_streamId = makeIdFromUrl(m_url);
}

void PresetStream::setFromStationStream(const BASS::StationStream &stream, bool current)
{
    // Clears first so that nothing of an earlier stream survives; if the engine stream has no URL,
    // the record is left in that emptied state.
    clear();
    m_url = stream.url();
    if (m_url.isEmpty())
        return;
    m_listenUrl = stream.listenUrl();
    m_bitrate = stream.bitrateText();
    m_type = stream.streamTypeName(QString());
    m_metadata = stream.hasMetadata();
    m_lastUrl = stream.useLastUrl();
    m_streamId = stream.streamID();
    m_current = current;
    m_customTag = stream.customTag();
    if (m_streamId.isEmpty())
        ensureId();
}

void PresetStream::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("Stream"));
    writer.writeAttribute(QStringLiteral("stream_id"), m_streamId);
    writer.writeAttribute(QStringLiteral("url"), m_url);
    writer.writeAttribute(QStringLiteral("listen_url"), m_listenUrl);
    writer.writeAttribute(QStringLiteral("metadata"), yesNo(m_metadata));
    writer.writeAttribute(QStringLiteral("bitrate"), m_bitrate);
    // Writes the stored name rather than streamTypeName, so "MP4" is read back as "MP4" and not as
    // "Website".
    writer.writeAttribute(QStringLiteral("streamType"), m_type);
    writer.writeAttribute(QStringLiteral("lastUrl"), yesNo(m_lastUrl));
    writer.writeAttribute(QStringLiteral("current"), yesNo(m_current));
    // Changes the member as well as the output, which is why writing is not const.
    m_customTag = customTagText();
    writer.writeAttribute(QStringLiteral("custom_tag"), m_customTag);
    writer.writeEndElement();
}

void PresetStream::readXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // The reader must stand on the start element, and is not moved on. Attributes that are absent
    // leave their fields unchanged, so reading into a used record merges with what it holds.
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringRef name = attribute.name();
        const QString value = attribute.value().toString();
        if (name == QLatin1String("stream_id"))
            m_streamId = value;
        else if (name == QLatin1String("url"))
            m_url = value;
        else if (name == QLatin1String("listen_url"))
            m_listenUrl = value;
        else if (name == QLatin1String("bitrate"))
            m_bitrate = value;
        else if (name == QLatin1String("streamType"))
            m_type = value;
        else if (name == QLatin1String("metadata"))
            m_metadata = value == QLatin1String("yes");
        else if (name == QLatin1String("lastUrl"))
            m_lastUrl = value == QLatin1String("yes");
        else if (name == QLatin1String("current"))
            m_current = value == QLatin1String("yes");
        else if (name == QLatin1String("custom_tag"))
            setCustomTag(value);
    }
}

QString presetJsonText(const QString &text)
{
    // A null QString and an empty one compare equal, so isNull is needed to tell them apart; the
    // literal "" is empty but not null.
    return text.isNull() ? QStringLiteral("") : text;
}
