#pragma once
// The tags of a local audio file read into a song: artist, title, album,
// comment, for some formats genre and year, bitrate, duration, lyrics and
// the embedded cover. The reader follows the file's audio format; a queue
// of songs whose tags are to be written into their files goes through the
// recording tag writer.

#include "song.h"

#include <QList>
#include <QMutex>
#include <QSharedPointer>

class QByteArray;
class QString;

class CMediaTags
{
public:
    class SongTags : public BASS::Song
    {
    public:
        SongTags();
        ~SongTags() override;
        // The cover as JPEG bytes, for songs queued away from the GUI thread
        // (no pixmap there); empty: the song's own picture, if any.
        QByteArray coverJpeg;
    };

    // Audio format codes.
    enum Format {
        UnknownFormat = 0,
        Mp3Format = 1,
        WmaFormat = 2,
        FlacFormat = 4,
        OggFormat = 6,
        AacFormat = 8,
    };

    // The kind of tag a song was read from, kept in its tags-read field.
    enum TagKind {
        Id3v2Tag = 1,
        WmaTag = 2,
        ApeTag = 3,
        XiphTag = 4,
        Id3v1Tag = 6,
        Mp4Tag = 7,
    };

    CMediaTags() = default;
    virtual ~CMediaTags();
    CMediaTags(const CMediaTags &) = delete;
    CMediaTags &operator=(const CMediaTags &) = delete;

    // Reads the tags of the song's file into it; full adds the picture and
    // the lyrics. A file of no known format leaves the song unchanged.
    void readTags(BASS::Song &song, bool full);
    // Queues a copy of the song when "SaveAudioTags" is on (acceptsTags).
    // Any thread may queue; the cover bytes go with the copy.
    void queueTags(const BASS::Song &song);
    void queueTags(const BASS::Song &song, const QByteArray &coverJpeg);
    // Writes the tags of every queued song into its file, oldest first.
    void sendQueuedTags();
    int queuedCount() const;

    // Writes the song's artist, title, album, comment and picture into the
    // song's file; false when the file could not be tagged.
    virtual bool sendTags(const BASS::Song &song);
    // The seven tag texts of a song as one compact JSON object.
    static QString tagsJson(const BASS::Song &song);
    // The readers: each returns true when the file carries that kind of tag.
    virtual bool readWmaAttributes(BASS::Song &song, bool full);
    virtual bool readWmaUserItems(BASS::Song &song, bool full);
    virtual bool readId3v2(BASS::Song &song, bool full);
    virtual bool readApe(BASS::Song &song, bool full);
    virtual bool readOgg(BASS::Song &song, bool full);
    virtual bool readId3v1(BASS::Song &song, bool full);
    virtual void readId3v2Picture(BASS::Song &song);
    virtual void readWmaPicture(BASS::Song &song);
    virtual bool readFileBytes(const QString &path, QByteArray &bytes);
    virtual quint16 detectFormat(const QString &path);
    virtual bool readMp4(BASS::Song &song, bool full);

protected:
    // Whether a song joins the queue: while "SaveAudioTags" is on.
    virtual bool acceptsTags(const BASS::Song &song) const;

private:
    mutable QMutex m_queueLock;
    QList<QSharedPointer<SongTags>> m_queue;
};
