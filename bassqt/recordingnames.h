#pragma once

#include <QDateTime>
#include <QString>

namespace BASS {

// File names of recordings. The station name, artist and title come from the
// stream, so they are cleaned before they become a name: the result never
// holds a path separator, is never "." or "..", never starts with a dot and
// leaves room for the counter and extensions within the file system's 255
// bytes.
class RecordingNames
{
public:
    static constexpr int MaxNameLength = 120; // characters
    static constexpr int MaxNameBytes = 200;  // UTF-8 bytes, before counter and extensions
    static constexpr int MinSongNameLength = 6;

    // The name (no folder, no extension) of a recording: in record mode 1 the
    // song's "artist - title" when that is longer than 5 characters, else
    // "station - date_time" with the date as "dd.MMM.yyyy" and the time as
    // "hh.mm" in the current locale.
    static QString fileName(const QString &station, const QString &artist, const QString &title, int recordMode,
                            const QDateTime &when);
    // The station pattern alone.
    static QString stationPattern(const QString &station, const QDateTime &when);

    // The first free name: the path itself, else the path followed by " (1)"
    // and the extension again, " (2)" and so on. extension includes the dot.
    static QString uniquePath(const QString &path, const QString &extension);

    // Cleaning of a name from outside text, cut to the limits above.
    static QString safeName(const QString &name);
    // The same with a character limit of the caller's.
    static QString safeName(const QString &name, int maxChars);
};

} // namespace BASS
