#pragma once

#include <QByteArray>
#include <QString>

// The tags of a finished recording file: artist, title, album, comment and a
// cover picture, written through TagLib. An MP3 file gets an ID3v2 tag only
// (nothing is appended after the audio), an MP4/AAC, OGG, FLAC or WMA file
// its own kind of tag; a file TagLib cannot open keeps its bytes unchanged.
struct RecordingTags
{
    QString artist;
    QString title;
    QString album;
    QString comment;
    QByteArray coverJpeg; // empty: no picture

    // Writes the tags into the file; false when the file could not be
    // tagged (left as it was).
    bool writeTo(const QString &path) const;
};
