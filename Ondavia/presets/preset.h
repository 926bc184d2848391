#pragma once

#include "presetstream.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The station record: identity, descriptive texts, per-station options, dates
// and counters, and the ordered list of its streams with one current stream.
// Copies are independent: every copy makes new stream records.
class Preset
{
public:
    Preset();
    Preset(const Preset &other);
    Preset &operator=(const Preset &other);
    ~Preset();

    void clear();

    QString stationId() const { return m_stationId; }
    void setStationId(const QString &id) { m_stationId = id; }
    void clearStationId() { m_stationId.clear(); }
    QString stationName() const { return m_stationName; }
    void setStationName(const QString &name) { m_stationName = name; }
    QString country() const { return m_country; }
    void setCountry(const QString &country) { m_country = country; }
    QString countryState() const { return m_countryState; }
    void setCountryState(const QString &state) { m_countryState = state; }
    QString comment() const { return m_comment; }
    void setComment(const QString &comment) { m_comment = comment; }
    QString website() const { return m_website; }
    void setWebsite(const QString &website) { m_website = website; }
    QString genre() const { return m_genre; }
    void setGenre(const QString &genre) { m_genre = genre; }
    QString tags() const { return m_tags; }
    void setTags(const QString &tags) { m_tags = tags; }
    QString userTags() const { return m_userTags; }
    void setUserTags(const QString &tags) { m_userTags = tags; }
    QString city() const { return m_city; }
    void setCity(const QString &city) { m_city = city; }
    QString toolbar() const { return m_toolbar; }
    void setToolbar(const QString &toolbar) { m_toolbar = toolbar; }
    QString equalizer() const { return m_equalizer; }
    void setEqualizer(const QString &name) { m_equalizer = name; }
    QString folder() const { return m_folder; }
    bool hasFolder() const { return !m_folder.isEmpty(); }
    void setFolder(const QString &folder) { m_folder = folder; }
    QString recordingFormat() const { return m_recordingFormat; }
    void setRecordingFormat(const QString &format) { m_recordingFormat = format; }
    QString recordingDateFormat() const { return m_recordingDateFormat; }
    void setRecordingDateFormat(const QString &format) { m_recordingDateFormat = format; }
    QString recordingFolder() const { return m_recordingFolder; }
    void setRecordingFolder(const QString &folder) { m_recordingFolder = folder; }
    QString radiotimeId() const { return m_radiotimeId; }
    void setRadiotimeId(const QString &id) { m_radiotimeId = id; }

    // The logo location with any "file:///" removed.
    void setLogo(const QString &location);
    // With check clear: the logo location as stored, without "file:///".
    QString logoPath(bool check) const;

    QDateTime dateAdded() const { return m_dateAdded; }
    void setDateAdded(const QDateTime &when) { m_dateAdded = when; }
    QDateTime lastPlayed() const { return m_lastPlayed; }
    void setLastPlayed(const QDateTime &when) { m_lastPlayed = when; }
    void setLastPlayedNow() { m_lastPlayed = QDateTime::currentDateTime(); }
    // full: "yyyy-MM-dd hh:mm:ss", else "dd-MMM-yyyy"; invalid dates give "".
    QString dateAddedText(bool full) const;
    QString lastPlayedText(bool full) const;
    // Parse "yyyy-MM-dd hh:mm:ss"; any other text gives an invalid date.
    void setDateAddedText(const QString &text);
    void setLastPlayedText(const QString &text);

    bool isFavorite() const { return m_favorite; }
    void setFavorite(bool on) { m_favorite = on; }
    bool isExternal() const { return m_external; }
    void setExternal(bool on) { m_external = on; }
    bool dynamicBoost() const { return m_dynamicBoost; }
    void setDynamicBoost(bool on) { m_dynamicBoost = on; }
    int played() const { return m_played; }
    void setPlayed(int count) { m_played = count; }
    void incrementPlayed() { ++m_played; }
    int volume() const { return m_volume; }
    void setVolume(int volume) { m_volume = volume; }

    // The per-station options as one JSON text, and back. A text that is no
    // JSON object with keys becomes the comment.
    QString optionsToText() const;
    void optionsFromText(const QString &text);

    // Streams.
    QList<PresetStreamPtr> &streams() { return m_streams; }
    const QList<PresetStreamPtr> &streams() const { return m_streams; }
    int streamCount() const { return m_streams.size(); }
    // The first stream flagged current, else the first stream; null when none.
    PresetStreamPtr currentStream() const;
    QString currentUrl() const;
    PresetStreamPtr findStream(const QString &streamId) const;
    PresetStreamPtr findStreamByUrl(const QString &url) const;
    bool containsStream(const PresetStream &stream) const;
    // Adds a copy unless the station already holds the stream (same id, or
    // same URL for a stream without id); returns the copy, or null.
    PresetStreamPtr addStream(PresetStream stream, bool makeCurrent);
    void setCurrentStream(const QString &streamId);

    // No streams, no usable current stream, or (requireName) no name.
    bool isEmpty(bool requireName) const;
    // Gives the current stream an id from its URL when it has none, and the
    // station the same id when it has none.
    void ensureIds();

private:
    void copyFrom(const Preset &other);

    QString m_stationId;
    QString m_stationName;
    QString m_logo;
    QString m_country;
    QString m_countryState;
    QString m_comment;
    QString m_website;
    QString m_genre;
    QString m_tags;
    QString m_userTags;
    QString m_city;
    QString m_toolbar;
    QString m_equalizer;
    QString m_folder;
    QString m_recordingFormat;
    QString m_recordingDateFormat;
    QString m_recordingFolder;
    QString m_radiotimeId;
    QDateTime m_dateAdded;
    QDateTime m_lastPlayed;
    bool m_favorite = false;
    bool m_external = false;
    bool m_dynamicBoost = false;
    int m_played = 0;
    int m_volume = 0;
    QList<PresetStreamPtr> m_streams;
};
