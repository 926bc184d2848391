#pragma once

#include <QDateTime>
#include <QObject>
#include <QPixmap>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace BASS {

// One track as the program knows it: the title a station plays now, a track
// of a recording or playlist, or a local file with its tags. Copied with
// copy() (a copy shares the picture), never through QObject.
class Song : public QObject
{
    Q_OBJECT

public:
    enum State {
        StateNone = 1,
        StateError = 2,
        StateTimedOut = 4,
        StateStopped = 5,
        StateBuffering = 6,
        StatePlaying = 7,
        StatePaused = 8,
        StateFinished = 9,
        StateRecording = 10,
        StateRecorded = 11,
        StateSkipped = 12,
        StateDone = 13,
    };

    Song();
    Song(const Song &other);
    ~Song() override;

    void clear();
    // Copies every field but the tag type; the picture is shared.
    void copy(const Song &other);

    bool isEmpty() const { return m_artist.isEmpty() && m_title.isEmpty(); }
    bool sameTrack(const Song &other) const;

    int duration() const { return m_duration; }
    void setDuration(int seconds) { m_duration = seconds; }
    QString durationText() const;

    int bitrate() const { return m_bitrate; }
    void setBitrate(int kbps) { m_bitrate = kbps; }
    QString bitrateText() const;
    QString bitrateKbpsText() const;

    int trackNumber() const { return m_trackNumber; }
    void setTrackNumber(int number) { m_trackNumber = number; }
    QString trackNumberText() const;
    void setTrackNumberText(const QString &text);
    QString numberedTitle() const;

    int number3() const { return m_number3; }
    void setNumber3(int value);

    int tagType() const { return m_tagType; }
    void setTagType(int type) { m_tagType = type; }

    int year() const { return m_year; }
    void setYear(int year) { m_year = year; }
    QString yearText() const;
    void setYearText(const QString &text);

    int recordingValue() const { return m_recordingValue; }
    void setRecordingValue(int value) { m_recordingValue = value; }

    int lastFmTrackId() const { return m_lastFmTrackId; }
    void setLastFmTrackId(int id) { m_lastFmTrackId = id; }

    const QString &artist() const { return m_artist; }
    void setArtist(const QString &artist) { m_artist = artist; }
    const QString &album() const { return m_album; }
    void setAlbum(const QString &album) { m_album = album; }
    // With clean, a bracketed or quoted tail ("Song (Live)", "Song 'Remix'")
    // is cut off.
    QString title(bool clean = false) const;
    void setTitle(const QString &title) { m_title = title; }
    const QString &genre() const { return m_genre; }
    void setGenre(const QString &genre) { m_genre = genre; }
    const QString &comment() const { return m_comment; }
    void setComment(const QString &comment) { m_comment = comment; }
    const QString &imageUrl() const { return m_imageUrl; }
    void setImageUrl(const QString &url) { m_imageUrl = url; }
    const QString &filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    QString fileName() const;
    QString fileSuffix() const;
    const QString &location() const { return m_location; }
    void setLocation(const QString &location) { m_location = location; }
    const QString &trackAuth() const { return m_trackAuth; }
    void setTrackAuth(const QString &auth) { m_trackAuth = auth; }
    const QString &errorText() const { return m_errorText; }
    void setErrorText(const QString &text) { m_errorText = text; }

    // "Artist - Title", or the artist alone without a title; forMenu doubles
    // every '&'.
    QString artistTitle(bool forMenu = false) const;
    // Splits a stream title at the first " - " (parts not trimmed).
    void setArtistTitle(const QString &text);
    // Splits typed text at the first '-' (parts trimmed).
    void parseArtistTitle(const QString &text);

    const QString &lyrics() const { return m_lyrics; }
    void setLyrics(const QString &lyrics);
    virtual QString lyricsHtml() const;
    virtual QString plainLyrics(bool keepLineBreaks) const;
    bool isLyricsHtml() const;

    int state() const { return m_state; }
    void setState(int code) { m_state = code; }
    void setPlaying(bool on) { m_state = on ? StatePlaying : StateNone; }
    void setStopped(bool on) { m_state = on ? StateStopped : StateNone; }
    void setRecording(bool on, int value);
    void resetState() { m_state = StateNone; }
    QString currentStateText() const;
    static QString stateText(int code);

    const QDateTime &date() const { return m_date; }
    void setDate(const QDateTime &date) { m_date = date; }
    void setDateNow();
    // storeForm gives "M/d/yyyy h:mm:ss AP", otherwise Qt's text date form.
    QString dateText(bool storeForm = false) const;

    int hasLyrics() const { return m_hasLyrics; }
    void setHasLyrics(int on) { m_hasLyrics = on; }
    int hasPicture() const { return m_hasPicture; }
    void setHasPicture(int on) { m_hasPicture = on; }
    int tagsRead() const { return m_tagsRead; }
    void setTagsRead(int on) { m_tagsRead = on; }

    QSharedPointer<QPixmap> picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);
    void clearPicture() { m_picture.reset(); }

private:
    int m_duration;
    int m_bitrate;
    int m_trackNumber;
    int m_number3;
    int m_tagType;
    int m_year;
    int m_recordingValue;
    int m_lastFmTrackId;
    QString m_artist;
    QString m_album;
    QString m_title;
    QString m_genre;
    QString m_comment;
    QString m_imageUrl;
    QString m_filePath;
    QString m_lyrics;
    QString m_location;
    QString m_trackAuth;
    QString m_errorText;
    int m_state;
    QDateTime m_date;
    int m_hasLyrics;
    int m_hasPicture;
    int m_tagsRead;
    QSharedPointer<QPixmap> m_picture;
};

// An ordered list of songs. An owning list deletes its songs when it is
// cleared or destroyed; a non-owning list only forgets them.
class Songs
{
public:
    explicit Songs(int owns);
    Songs(const Songs &) = delete;
    Songs &operator=(const Songs &) = delete;
    virtual ~Songs();

    void add(Song *song) { m_items.append(song); }
    int count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    Song *at(int index) const { return m_items.value(index, nullptr); }
    Song *operator[](int index) const { return at(index); }
    // Takes the song out of the list; the caller owns it afterwards.
    Song *take(int index);
    // Removes the song, deleting it when the list owns it.
    void removeAt(int index);
    void clear();

private:
    QVector<Song *> m_items;
    bool m_owns;
};

} // namespace BASS
