#pragma once

#include "presetstream.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class QXmlStreamReader;
class QXmlStreamWriter;

class TreeStationItem;

namespace BASS {
class Station;
}

// The station record: identity, descriptive texts, per-station options, dates
// and counters, and the ordered list of its streams with one current stream.
// Copies are independent: every copy makes new stream records, and a copy
// never carries the shortcut number (a preset slot keeps its own).
class Preset
{
public:
    Preset();
    // A record for a reader that sets every field itself: the last played
    // time starts empty instead of now, as reading the clock costs more than
    // the rest of an empty record when a list of thousands is loaded.
    struct Blank {};
    explicit Preset(Blank);
    Preset(const Preset &other);
    Preset &operator=(const Preset &other);
    ~Preset();

    // Empties the record but for its tags, user tags, folder, recording
    // options, TuneIn id, date added and logo picture.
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
    // The country as the language shows it, then ", " and the state when
    // there is one.
    QString locationText() const;
    QString comment() const { return m_comment; }
    bool hasComment() const { return !m_comment.isEmpty(); }
    // The comment cut to n characters followed by "..." when it is longer.
    QString shortComment(int n) const;
    void setComment(const QString &comment) { m_comment = comment; }
    QString website() const { return m_website; }
    void setWebsite(const QString &website) { m_website = website; }
    QString genre() const { return m_genre; }
    void setGenre(const QString &genre) { m_genre = genre; }
    QString firstGenre() const;
    QStringList genreList() const;
    QString tags() const { return m_tags; }
    bool hasTags() const { return !m_tags.isEmpty(); }
    QStringList tagList() const;
    void setTags(const QString &tags) { m_tags = tags; }
    // The genre followed by every tag it does not already hold.
    QString genresAndTags() const;
    QString userTags() const { return m_userTags; }
    bool hasUserTags() const { return !m_userTags.isEmpty(); }
    void setUserTags(const QString &tags) { m_userTags = tags; }
    QString network() const { return m_network; }
    QString city() const { return m_city; }
    void setCity(const QString &city) { m_city = city; }
    QString toolbar() const { return m_toolbar; }
    void setToolbar(const QString &toolbar) { m_toolbar = toolbar; }
    QString customTag() const { return m_customTag; }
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
    QString onNow() const { return m_onNow; }
    void setOnNow(const QString &text) { m_onNow = text; }
    QString onNext() const { return m_onNext; }
    void setOnNext(const QString &text) { m_onNext = text; }

    // The logo location with any "file:///" removed.
    void setLogo(const QString &location);
    QString logoLocation() const { return m_logo; }
    // The logo location without "file:///"; with check set and no such file,
    // the station's file in the logos folder (".jpg", else ".png").
    QString logoPath(bool check) const;
    // The picture for list rows: a directory's own icon, a compiled-in logo,
    // the local logo file or the generic station picture.
    QString iconPath() const;
    // The loaded logo; a null picture when none is loaded. The picture is made
    // only when one is set, so records may exist before the application.
    QPixmap logoPixmap() const;
    bool hasLogoPixmap() const;
    void setLogoPixmap(const QPixmap &pixmap);
    // Loads the logo picture from the logo location when it is a file, else
    // from the station's file in the logos folder (the compiled-in Last.fm
    // logo for a Last.fm station); an empty logo location becomes the
    // station's logo address on the makers' server. Nothing is downloaded.
    void loadLogo();

    QDateTime dateAdded() const { return m_dateAdded.value(); }
    void setDateAdded(const QDateTime &when) { m_dateAdded = when; }
    QDateTime lastPlayed() const { return m_lastPlayed.value(); }
    void setLastPlayed(const QDateTime &when) { m_lastPlayed = when; }
    void setLastPlayedNow() { m_lastPlayed = QDateTime::currentDateTime(); }
    // full: "yyyy-MM-dd hh:mm:ss", else "dd-MMM-yyyy"; invalid dates give "".
    QString dateAddedText(bool full) const;
    QString lastPlayedText(bool full) const;
    // Parse "yyyy-MM-dd hh:mm:ss"; any other text gives an invalid date.
    void setDateAddedText(const QString &text);
    void setLastPlayedText(const QString &text);

    int recordMode() const { return m_recordMode; }
    void setRecordMode(int mode) { m_recordMode = mode; }
    bool isSilent() const { return m_silent; }
    bool isFavorite() const { return m_favorite; }
    void setFavorite(bool on) { m_favorite = on; }
    bool isTrackFile() const { return m_trackFile; }
    void setTrackFile(bool on) { m_trackFile = on; }
    bool isExternal() const { return m_external; }
    void setExternal(bool on) { m_external = on; }
    bool dynamicBoost() const { return m_dynamicBoost; }
    void setDynamicBoost(bool on) { m_dynamicBoost = on; }
    int played() const { return m_played; }
    QString playedText() const;
    QString playedShort() const;
    void setPlayed(int count) { m_played = count; }
    void incrementPlayed() { ++m_played; }
    int volume() const { return m_volume; }
    void setVolume(int volume) { m_volume = volume; }
    int position() const { return m_position; }
    QString positionText() const { return QString::number(m_position); }
    void setPosition(int position) { m_position = position; }
    int shortcut() const { return m_shortcut; }
    void setShortcut(int shortcut) { m_shortcut = shortcut; }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    // Playing, connecting, connected or downloading.
    bool isActive() const;
    int page() const { return m_page; }
    void setPage(int page) { m_page = page; }
    QObject *owner() const { return m_owner; }
    void setOwner(QObject *owner) { m_owner = owner; }

    QString toolTip(bool html) const;
    // Badge colours of the station tree: fill and text colour.
    void playedColors(QColor &fill, QColor &text) const;
    void bitrateColors(QColor &fill, QColor &text) const;
    void streamTypeColors(QColor &fill, QColor &text) const;


    // The per-station options as one JSON text, and back. A text that is no
    // JSON object with keys becomes the comment.
    QString optionsToText() const;
    void optionsFromText(const QString &text);

    // Source tests on the current stream's URL.
    bool isLastFM() const;
    bool isLive365() const;
    bool isShoutcast() const;
    bool isDirectoryStation() const;
    // The same tests on any address.
    static bool isLastFMUrl(const QString &url);
    static bool isLive365Url(const QString &url);
    static bool isShoutcastUrl(const QString &url);
    bool isBrowserOnly() const;

    // Streams.
    QList<PresetStreamPtr> &streams() { return m_streams; }
    const QList<PresetStreamPtr> &streams() const { return m_streams; }
    int streamCount() const { return m_streams.size(); }
    // The first stream flagged current, else the first stream; null when none.
    PresetStreamPtr currentStream() const;
    // currentStream, creating an empty current stream for an empty list.
    PresetStreamPtr currentOrNewStream();
    // Replaces the list by one empty current stream.
    PresetStreamPtr addEmptyStream();
    void setCurrentStream(const QString &streamId);
    // Makes the stream with the id of other's current stream the current
    // one when this record's current stream has another id (nothing when
    // either has no streams or this record has no stream of that id).
    void followCurrentStream(const Preset &other);
    PresetStreamPtr findStream(const QString &streamId) const;
    PresetStreamPtr findStreamByUrl(const QString &url) const;
    bool containsStreamId(const QString &streamId) const;
    bool containsUrl(const QString &url) const;
    bool containsStream(const PresetStream &stream) const;
    // Adds a copy unless the station already holds the stream (same id, or
    // same URL for a stream without id); returns the copy, or null.
    PresetStreamPtr addStream(PresetStream stream, bool makeCurrent);
    // Adds the record itself (no copy, no id) unless it is already held.
    PresetStreamPtr addStreamRecord(const PresetStreamPtr &stream, bool makeCurrent);
    void removeStream(const QString &streamId);
    // all: every stream; otherwise those the user did not add.
    void clearStreams(bool all);
    void updateStream(const PresetStream &stream, bool makeCurrent);
    void updateStream(const PresetStreamPtr &stream, bool makeCurrent);
    void setStreamUrl(const QString &url);
    void setStreamListenUrl(const QString &url);
    void setStreamMetadata(bool on);
    QString currentUrl() const;
    QString currentListenUrl() const;
    bool hasMetadata() const;
    bool useLastUrl() const;
    QString streamTypeName() const;
    int streamType() const;
    QString bitrateText() const;
    int bitrateValue() const;
    // Every stream's bitrate, comma-separated.
    QString bitratesText() const;
    // The current streams' types first, then every other type once.
    QString streamTypesText() const;

    // No streams, no usable current stream, or (requireName) no name.
    bool isEmpty(bool requireName) const;
    // Gives the current stream an id from its URL when it has none, and the
    // station the same id when it has none.
    void ensureIds();

    // Conversions from the engine's station and stream records.
    Preset &setFromStation(const BASS::Station &station);
    // From a row of the station trees: its record's values, else the row's
    // own texts, with one stream (URL and listen URL the row's stream URL)
    // that is not flagged current. The station id is taken as it stands and
    // no logo is loaded.
    Preset &setFromStationItem(const TreeStationItem &item);

    // The "Preset" element with its "Stream" children.
    void writeXml(QXmlStreamWriter &writer);
    // Reads the start element the reader stands on ("Preset" or "Stream");
    // consumes nothing.
    void readXml(QXmlStreamReader &reader);

    // The date forms of the XML element.
    static QString xmlDateText(const QDateTime &when);
    static QDateTime xmlDate(const QString &text);

private:
    void clearFields(); // clear() but for the last played time, left empty
    // One member of the options text (see optionsFromText); others are
    // ignored.
    void setOption(const QStringRef &key, const QString &value);
    void copyFrom(const Preset &other);

    // The id, the favourite flag and the stream list lie together: a
    // station list looks up every station it takes in by its id, sets its
    // favourite flag and passes on a favourite's current stream.
    QString m_stationId;
    bool m_favorite = false;
    bool m_silent = false;
    bool m_trackFile = false;
    bool m_external = false;
    int m_recordMode = 0;
    QList<PresetStreamPtr> m_streams;
    bool m_dynamicBoost = false;
    int m_played = 0;
    int m_volume = 0;
    int m_position = -1;
    int m_shortcut = 0;
    int m_state = 0;
    int m_page = 0;
    QString m_stationName;
    QString m_logo;
    QString m_country;
    QString m_countryState;
    QString m_comment;
    QString m_website;
    QString m_genre;
    QString m_tags;
    QString m_userTags;
    QString m_network;
    QString m_city;
    QString m_toolbar;
    QString m_customTag;
    QString m_equalizer;
    QString m_folder;
    QString m_recordingFormat;
    QString m_recordingDateFormat;
    QString m_recordingFolder;
    QString m_radiotimeId;
    QString m_onNow;
    QString m_onNext;
    // A date as stored, made a moment of local time when first read: a list
    // reads thousands of stations at once, each local time costs the C
    // library a look at the time zone file, and few stations are ever
    // shown or sorted by their dates. Stations are read on the GUI thread.
    class StoredDate
    {
    public:
        StoredDate &operator=(const QDateTime &when)
        {
            m_when = when;
            m_text = QString();
            return *this;
        }
        void setText(const QString &text)
        {
            m_when = QDateTime();
            m_text = text;
        }
        const QDateTime &value() const;

    private:
        mutable QDateTime m_when;
        mutable QString m_text;
    };
    StoredDate m_dateAdded;
    StoredDate m_lastPlayed;
    std::shared_ptr<const QPixmap> m_logoPixmap;
    QObject *m_owner = nullptr;
};
