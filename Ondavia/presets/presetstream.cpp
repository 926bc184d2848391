#include "presetstream.h"

#include "station.h"
#include "stringhash.h"

#include <QJsonDocument>
#include <QJsonObject>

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
    return m_streamId == other.m_streamId && m_url == other.m_url && m_listenUrl == other.m_listenUrl
        && m_bitrate == other.m_bitrate && m_type == other.m_type && m_customTag == other.m_customTag
        && m_metadata == other.m_metadata && m_lastUrl == other.m_lastUrl && m_current == other.m_current
        && m_userDefined == other.m_userDefined && m_userDefinedTags == other.m_userDefinedTags
        && m_customMetaDataTag == other.m_customMetaDataTag;
}

int PresetStream::bitrateValue() const
{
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
    return m_type == "MP4" ? QStringLiteral("Website") : m_type;
}

void PresetStream::setStreamType(int code)
{
    m_type = BASS::Station::streamTypeName(code, QString());
}

void PresetStream::setCustomTag(const QString &text)
{
    m_customTag = text;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject object = doc.object();
    if (object.contains("UserDefinedStream"))
        m_userDefined = object.value("UserDefinedStream").toVariant().toBool();
    if (object.contains("UserDefinedTags"))
        m_userDefinedTags = object.value("UserDefinedTags").toVariant().toString();
    if (object.contains("CustomMetaDataTag"))
        m_customMetaDataTag = object.value("CustomMetaDataTag").toVariant().toString();
}

QString PresetStream::customTagText() const
{
    QJsonObject object;
    object.insert("CustomMetaDataTag", m_customMetaDataTag);
    object.insert("UserDefinedStream", m_userDefined);
    object.insert("UserDefinedTags", m_userDefinedTags);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void PresetStream::setUserDefined(bool on)
{
    m_userDefined = on;
    m_customTag = customTagText();
}

void PresetStream::ensureId()
{
    if (m_streamId.isEmpty() && !m_url.isEmpty())
        m_streamId = makeIdFromUrl(m_url);
}
