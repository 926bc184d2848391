/*
 * Holds what the program knows of one station as plain data plus a few answers worked out from it.
 * Setters such as setComparison() store their argument unchecked, so its meaning is settled on
 * reading, by tests such as isOn() or texts such as comparisonText(). The playing and recording
 * marks share one bit field, and two 16-bit numbers share another word. The listed streams are
 * owned through raw pointers, the current one is held by value. The class declares no signals, so
 * code that shows a station has to read it again after a change.
 */
#pragma once

#include "song.h"
#include "stationstream.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <typeinfo>

namespace BASS {

// Program-wide stream type codes.
enum StreamType {
    // Also the result of streamTypeFromName() when no known name is found.
    StreamTypeNone = 0,
    StreamTypeMP3 = 1,
    StreamTypeWMA = 2,
    StreamTypeAAC = 3,
    StreamTypeOGG = 4,
    StreamTypeRealPlayer = 5,
    StreamTypeFLAC = 6,
    StreamTypeMP3Pro = 7,
    StreamTypeMP4 = 8,
    // The value 9 is not taken; streamTypeName() gives the fallback text for it.
    StreamTypeWebsite = 10,
};

// The audio library's view of one radio station: its description, its
// streams with one current stream (a separate copy), dates, counters and the
// per-station options the engine and the recorder read. Not copyable as a
// QObject; the copy constructor and operator= copy the record's fields.
class Station : public QObject
{
    Q_OBJECT

public:
    // Bits that may be set together, unlike the codes of Song::State: StatePlaying is 2 here and 7
    // there, so the two must not be mixed.
    enum StateFlag { StatePlaying = 2, StateRecording = 4 };

    Station();
    Station(const Station &other);
    Station &operator=(const Station &other);
    ~Station() override;

    void clear();

    // Run-time type of the record.
    virtual const std::type_info &typeOf() const { return typeInfo(); }
    // typeid on a polymorphic object gives the class it really is, so a derived class gets its own
    // type without an override.
    virtual const std::type_info &typeInfo() const { return typeid(*this); }
    virtual void setFlag(bool flag) { m_flag = flag; }
    virtual bool flag() const { return m_flag; }
    // The comment without its stream login section.
    virtual QString comment() const;
    virtual QString numberText() const;
    virtual QString playCountText() const;
    // These type tests ask the current stream alone; the listed streams do not count.
    virtual bool isMP3() const { return m_currentStream.streamType() == StreamTypeMP3; }
    virtual bool isMP3Pro() const { return m_currentStream.streamType() == StreamTypeMP3Pro; }
    virtual bool isWMA() const { return m_currentStream.streamType() == StreamTypeWMA; }
    virtual bool isAAC() const { return m_currentStream.streamType() == StreamTypeAAC; }
    virtual bool isOGG() const { return m_currentStream.streamType() == StreamTypeOGG; }
    virtual bool isFLAC() const { return m_currentStream.streamType() == StreamTypeFLAC; }
    virtual bool isRealMediaUrl(const QString &url) const;
    virtual bool isPlaying() const { return (m_stateFlags & StatePlaying) != 0; }
    // The code of the first field that differs (website 2, genre 3, name 4,
    // text1 5, country 6, network 7, comment 8), or -1.
    virtual int compare(const Station *other) const;

    // Streams.
    const StationStream &currentStream() const { return m_currentStream; }
    // Editing through this reference changes the separate copy only; pass the result to
    // updateStream() to bring the listed entry with the same URL in line.
    StationStream &currentStream() { return m_currentStream; }
    // Does not add the stream to the list; addStream() with makeCurrent does both.
    void setCurrentStream(const StationStream &stream) { m_currentStream = stream; }
    const QString &currentUrl() const { return m_currentStream.url(); }
    // The record keeps ownership. The pointers are dead after clear(), clearStreams(), an
    // assignment to this record or its destruction.
    const QList<StationStream *> &streams() const { return m_streams; }
    void addStream(const StationStream &stream, bool makeCurrent = false);
    void clearStreams();
    void updateStream(const StationStream &stream);
    bool hasStreamUrl(const QString &url) const;

    // Tests.
    bool isEmpty() const;
    bool hasNoStationID() const;
    bool isUserStation() const;
    bool isComplete() const;
    bool isSameStation(const Station &other) const;
    bool firstStreamHasOption4() const;

    // Descriptive texts.
    QString name(bool forMenu = false) const;
    void setName(const QString &name) { m_name = name; }
    const QString &website() const { return m_website; }
    void setWebsite(const QString &website) { m_website = website; }
    bool isWebsiteEmpty() const { return m_website.isEmpty(); }
    const QString &network() const { return m_network; }
    void setNetwork(const QString &network) { m_network = network; }
    const QString &text1() const { return m_text1; }
    void setText1(const QString &text) { m_text1 = text; }
    const QString &country() const { return m_country; }
    void setCountry(const QString &country) { m_country = country; }
    const QString &genre() const { return m_genre; }
    void setGenre(const QString &genre) { m_genre = genre; }
    const QString &tags() const { return m_tags; }
    void setTags(const QString &tags) { m_tags = tags; }
    // The current stream's tag when it has one, else the station's own.
    const QString &customTag() const;
    // The title pattern of the custom tag: a stored station's tag is a JSON
    // object of its stream options, whose "CustomMetaDataTag" member is the
    // pattern (empty when it has none); any other text is the pattern.
    QString customMetaDataTag() const;
    // Sets the fallback only: while the current stream has a tag, customTag() goes on returning
    // that one.
    void setCustomTag(const QString &tag) { m_customTag = tag; }
    const QString &logoUrl() const { return m_logoUrl; }
    void setLogoUrl(const QString &url) { m_logoUrl = url; }
    const QString &countryState() const { return m_countryState; }
    void setCountryState(const QString &state) { m_countryState = state; }
    const QString &city() const { return m_city; }
    void setCity(const QString &city) { m_city = city; }
    const QString &location() const { return m_location; }
    void setLocation(const QString &location) { m_location = location; }
    const QString &stationID() const { return m_stationID; }
    void setStationID(const QString &id) { m_stationID = id; }
    const QString &broadcaster() const { return m_broadcaster; }
    void setBroadcaster(const QString &name) { m_broadcaster = name; }

    // Comment and the stream login it may carry ("...|Username=u|Password=p|").
    // The stored comment keeps the login; comment() never shows it.
    void setComment(const QString &comment);
    // Holds the login in plain text, so text meant for display has to come from comment().
    const QString &storedComment() const { return m_comment; }
    QString splitComment() const;
    // Returns the cached field itself, so the text behind the reference changes with setComment(),
    // clear() or an assignment; copy it to keep it.
    const QString &userName() const;
    const QString &password() const;

    // Pending edit.
    const QString &editAction() const { return m_editAction; }
    // Any text is stored; one that is neither empty nor one of the three known words makes all
    // three tests false.
    void setEditAction(const QString &action) { m_editAction = action; }
    bool isInsertAction() const;
    bool isDeleteAction() const;
    bool isModifyAction() const;

    // Dates.
    void setDateFormat(const QString &format) { m_dateFormat = format; }
    const QDateTime &dateAdded() const { return m_dateAdded; }
    void setDateAdded(const QDateTime &date) { m_dateAdded = date; }
    bool hasDateAdded() const { return m_dateAdded.isValid(); }
    void setDateAddedNow() { m_dateAdded = QDateTime::currentDateTime(); }
    QString dateAddedText(bool storeForm = false) const;
    void setDateAddedText(const QString &text, bool storeForm = false);
    const QDateTime &lastPlayed() const { return m_lastPlayed; }
    void setLastPlayed(const QDateTime &date) { m_lastPlayed = date; }
    bool hasLastPlayed() const { return m_lastPlayed.isValid(); }
    void setLastPlayedNow() { m_lastPlayed = QDateTime::currentDateTime(); }
    QString lastPlayedText(bool storeForm = false) const;
    QString lastPlayedDayText(bool storeForm = false) const;
    QString formatDate(const QDateTime &date, bool storeForm) const;
    static void parseDate(QDateTime &target, const QString &text, bool storeForm);

    // Numbers and flags.
    bool isSilent() const { return m_silent != 0; }
    int silent() const { return m_silent; }
    void setSilent(int silent) { m_silent = silent; }
    int channelFlags() const { return m_channelFlags; }
    void setChannelFlags(int flags) { m_channelFlags = flags; }
    QString channelFlagsText() const;
    qintptr userData() const { return m_userData; }
    // A number wide enough for a pointer. The record copies and zeroes it but never frees what it
    // may point to.
    void setUserData(qintptr data) { m_userData = data; }
    int number() const { return m_number; }
    void setNumber(int number) { m_number = number; }
    // Each half reads as 0 to 65535: 0x00030007 gives 7 here and 3 from highWord().
    int lowWord() const { return int(m_wordPair & 0xFFFFu); }
    void setLowWord(int value);
    int highWord() const { return int((m_wordPair >> 16) & 0xFFFFu); }
    void setHighWord(int value);
    int playCount() const { return m_playCount; }
    void setPlayCount(int count) { m_playCount = count; }
    void incrementPlayCount() { ++m_playCount; }
    int stateFlags() const { return m_stateFlags; }
    int flags() const { return m_stateFlags; }
    // Replaces all bits, so the playing and recording marks are lost unless they are in flags;
    // addStateFlags() only adds.
    void setStateFlags(int flags) { m_stateFlags = flags; }
    void addStateFlags(int bits) { m_stateFlags |= bits; }
    void setPlaying(bool on);
    void setRecording(bool on);
    bool isRecording() const { return (m_stateFlags & StateRecording) != 0; }
    QString stateText() const;
    qint16 onOffValue() const { return m_onOffValue; }
    void setOnOffValue(qint16 value) { m_onOffValue = value; }
    void setOn(bool on) { m_onOffValue = on ? 1 : 0; }
    // Only 1 counts as on, while isFavorite() and isSilent() accept any value but 0.
    bool isOn() const { return m_onOffValue == 1; }
    int favorite() const { return m_favorite; }
    void setFavorite(int favorite) { m_favorite = favorite; }
    void makeFavorite() { m_favorite = 1; }
    bool isFavorite() const { return m_favorite != 0; }
    int preset() const { return m_preset; }
    void setPreset(int preset) { m_preset = preset; }
    int openAsWebsite() const { return m_openAsWebsite; }
    void setOpenAsWebsite(int value) { m_openAsWebsite = value; }
    int metadata() const { return m_metadata; }
    void setMetadata(int metadata) { m_metadata = metadata; }
    bool isMetadataOn() const { return m_metadata == 1; }
    int comparison() const { return m_comparison; }
    void setComparison(int comparison) { m_comparison = comparison; }
    QString comparisonText() const;
    int seconds() const { return m_seconds; }
    void setSeconds(int seconds) { m_seconds = seconds; }
    QString secondsText() const;
    bool startLastUrl() const { return m_startLastUrl; }
    void setStartLastUrl(bool on) { m_startLastUrl = on; }
    bool isMembersOnly() const { return m_membersOnly; }
    // Belongs to this object: a copy starts with false and an assignment keeps the target's mark.
    void setMembersOnly(bool on) { m_membersOnly = on; }
    bool isExternal() const { return m_external; }
    void setExternal(bool on) { m_external = on; }

    // Per-station recording options.
    const QString &recordingFormat() const { return m_recordingFormat; }
    void setRecordingFormat(const QString &format) { m_recordingFormat = format; }
    const QString &recordingDateFormat() const { return m_recordingDateFormat; }
    void setRecordingDateFormat(const QString &format) { m_recordingDateFormat = format; }
    const QString &recordingFolder() const { return m_recordingFolder; }
    void setRecordingFolder(const QString &folder) { m_recordingFolder = folder; }

    const Song &song() const { return m_song; }
    // Gives write access to the record's own song; the reference lives as long as the record, and
    // clear() also clears the song behind it.
    Song &song() { return m_song; }
    // A Song cannot be assigned, being a QObject, so its fields are copied over; the tag type
    // stays as it was.
    void setSong(const Song &song) { m_song.copy(song); }

    // The program-wide tables.
    static QString streamTypeName(int code, const QString &defaultText = QString());
    // Finds a known name anywhere in the text and ignores case, so "aac 64 kbps" gives 3.
    static int streamTypeFromName(const QString &name);
    static QString playerName(int code);
    static bool isPlaylistUrl(const QString &url);
    static int stateFlagsFromText(const QString &text);
    static bool isOfflineText(const QString &text);

private:
    void deleteStreams();

    StationStream m_currentStream;
    QList<StationStream *> m_streams;
    QString m_name;
    QString m_website;
    QString m_network;
    QString m_text1;
    QString m_country;
    QString m_comment;
    QString m_genre;
    QString m_tags;
    QString m_customTag;
    QString m_editAction;
    QString m_logoUrl;
    QString m_countryState;
    QString m_city;
    QString m_location;
    // Used by formatDate() and so by lastPlayedText(). clear() and assignment leave it alone, so
    // it keeps its value when a record is reused.
    QString m_dateFormat;
    // The numbers and flags have no initialiser here, so a new field needs a line in clear(), and
    // one in operator= if copies are to carry it.
    int m_silent;
    QDateTime m_dateAdded;
    QDateTime m_lastPlayed;
    int m_channelFlags;
    qintptr m_userData;
    int m_number;
    quint32 m_wordPair;
    int m_playCount;
    int m_stateFlags;
    qint16 m_onOffValue;
    int m_favorite;
    int m_preset;
    int m_openAsWebsite;
    QString m_stationID;
    QString m_broadcaster;
    Song m_song;
    int m_metadata;
    int m_comparison;
    int m_seconds;
    // Null after clear(), not merely empty, unlike the descriptive texts.
    QString m_recordingFormat;
    QString m_recordingDateFormat;
    QString m_recordingFolder;
    // Mutable because const readers fill them from the comment on demand. Two threads reading one
    // record may therefore both write here and need a lock around the calls.
    mutable QString m_userName;
    mutable QString m_password;
    bool m_flag;
    bool m_startLastUrl;
    bool m_membersOnly;
    bool m_external;
};

} // namespace BASS
