#include "preset.h"

#include "stringhash.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const char *const kFullDateFormat = "yyyy-MM-dd hh:mm:ss";

QString dateText(const QDateTime &when, bool full)
{
    if (!when.isValid())
        return QString();
    return full ? when.toString(kFullDateFormat) : when.toString("dd-MMM-yyyy");
}
}

Preset::Preset()
{
    clear();
}

Preset::Preset(const Preset &other)
{
    clear();
    copyFrom(other);
}

Preset &Preset::operator=(const Preset &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

Preset::~Preset() = default;

void Preset::clear()
{
    m_stationId.clear();
    m_stationName.clear();
    m_logo.clear();
    m_country.clear();
    m_countryState.clear();
    m_comment.clear();
    m_website.clear();
    m_genre.clear();
    m_city.clear();
    m_toolbar.clear();
    m_equalizer.clear();
    m_lastPlayed = QDateTime::currentDateTime();
    m_played = m_volume = 0;
    m_favorite = m_external = m_dynamicBoost = false;
    m_streams.clear();
}

void Preset::copyFrom(const Preset &other)
{
    m_streams.clear();
    for (const PresetStreamPtr &stream : other.m_streams) {
        if (!containsStream(*stream))
            m_streams.append(PresetStreamPtr(new PresetStream(*stream)));
    }
    m_stationId = other.m_stationId;
    m_stationName = other.m_stationName;
    m_logo = other.m_logo;
    m_country = other.m_country;
    m_countryState = other.m_countryState;
    m_comment = other.m_comment;
    m_website = other.m_website;
    m_genre = other.m_genre;
    m_tags = other.m_tags;
    m_userTags = other.m_userTags;
    m_city = other.m_city;
    m_toolbar = other.m_toolbar;
    m_equalizer = other.m_equalizer;
    m_folder = other.m_folder;
    m_recordingFormat = other.m_recordingFormat;
    m_recordingDateFormat = other.m_recordingDateFormat;
    m_recordingFolder = other.m_recordingFolder;
    m_radiotimeId = other.m_radiotimeId;
    m_dateAdded = other.m_dateAdded;
    m_lastPlayed = other.m_lastPlayed;
    m_favorite = other.m_favorite;
    m_external = other.m_external;
    m_dynamicBoost = other.m_dynamicBoost;
    m_played = other.m_played;
    m_volume = other.m_volume;
}

void Preset::setLogo(const QString &location)
{
    m_logo = location;
    m_logo.remove("file:///");
}

QString Preset::logoPath(bool check) const
{
    Q_UNUSED(check);
    QString path = m_logo;
    return path.remove("file:///");
}

QString Preset::dateAddedText(bool full) const
{
    return dateText(m_dateAdded, full);
}

QString Preset::lastPlayedText(bool full) const
{
    return dateText(m_lastPlayed, full);
}

void Preset::setDateAddedText(const QString &text)
{
    m_dateAdded = QDateTime::fromString(text, kFullDateFormat);
}

void Preset::setLastPlayedText(const QString &text)
{
    m_lastPlayed = QDateTime::fromString(text, kFullDateFormat);
}

QString Preset::optionsToText() const
{
    QJsonObject options;
    options.insert("comment", m_comment);
    options.insert("toolbar", m_toolbar);
    options.insert("volume", m_volume);
    options.insert("equalizer", m_equalizer);
    options.insert("dynamic_boost", m_dynamicBoost ? 1 : 0);
    options.insert("folder", m_folder);
    options.insert("user_tags", m_userTags);
    options.insert("recording_format", m_recordingFormat);
    options.insert("recording_folder", m_recordingFolder);
    options.insert("recording_date_format", m_recordingDateFormat);
    options.insert("radiotime_id", m_radiotimeId);
    return QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact));
}

void Preset::optionsFromText(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject options = doc.isObject() ? doc.object() : QJsonObject();
    if (options.isEmpty()) {
        m_comment = text;
        return;
    }
    auto readText = [&](const char *key, QString &field) {
        if (options.contains(key))
            field = options.value(key).toVariant().toString();
    };
    readText("comment", m_comment);
    readText("toolbar", m_toolbar);
    readText("equalizer", m_equalizer);
    readText("folder", m_folder);
    readText("user_tags", m_userTags);
    readText("recording_format", m_recordingFormat);
    readText("recording_folder", m_recordingFolder);
    readText("recording_date_format", m_recordingDateFormat);
    readText("radiotime_id", m_radiotimeId);
    if (options.contains("volume"))
        m_volume = options.value("volume").toVariant().toInt();
    if (options.contains("dynamic_boost"))
        m_dynamicBoost = options.value("dynamic_boost").toVariant().toInt() != 0;
}

PresetStreamPtr Preset::currentStream() const
{
    for (const PresetStreamPtr &stream : m_streams) {
        if (stream->isCurrent())
            return stream;
    }
    return m_streams.isEmpty() ? PresetStreamPtr() : m_streams.first();
}

QString Preset::currentUrl() const
{
    const PresetStreamPtr stream = currentStream();
    return stream ? stream->url() : QString();
}

PresetStreamPtr Preset::findStream(const QString &streamId) const
{
    for (const PresetStreamPtr &stream : m_streams) {
        if (stream->streamId() == streamId)
            return stream;
    }
    return PresetStreamPtr();
}

PresetStreamPtr Preset::findStreamByUrl(const QString &url) const
{
    if (url.isEmpty())
        return PresetStreamPtr();
    for (const PresetStreamPtr &stream : m_streams) {
        if (stream->url() == url)
            return stream;
    }
    return PresetStreamPtr();
}

bool Preset::containsStream(const PresetStream &stream) const
{
    if (!stream.streamId().isEmpty())
        return !findStream(stream.streamId()).isNull();
    return !findStreamByUrl(stream.url()).isNull();
}

PresetStreamPtr Preset::addStream(PresetStream stream, bool makeCurrent)
{
    stream.ensureId();
    if (containsStream(stream))
        return PresetStreamPtr();
    PresetStreamPtr copy(new PresetStream(stream));
    m_streams.append(copy);
    if (makeCurrent)
        setCurrentStream(copy->streamId());
    return copy;
}

void Preset::setCurrentStream(const QString &streamId)
{
    const PresetStreamPtr chosen = findStream(streamId);
    if (!chosen)
        return;
    for (const PresetStreamPtr &stream : m_streams)
        stream->setCurrent(stream == chosen);
}

bool Preset::isEmpty(bool requireName) const
{
    const PresetStreamPtr stream = currentStream();
    if (!stream || stream->isEmpty())
        return true;
    return requireName && m_stationName.isEmpty();
}

void Preset::ensureIds()
{
    const PresetStreamPtr stream = currentStream();
    if (!stream)
        return;
    stream->ensureId();
    if (m_stationId.isEmpty() && !stream->url().isEmpty())
        m_stationId = makeIdFromUrl(stream->url());
}
