#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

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

    // A free name: the path itself, else the path with " (1)", " (2)" ...
    // before its extension ("Name (2).mp3"; a path without that extension
    // gets it after the counter). extension includes the dot. The number is
    // found with a few looks at the folder however many files there are.
    static QString uniquePath(const QString &path, const QString &extension);
    // A number from 1 on that is not taken: the first one after the run of
    // taken numbers that starts at 1, found with about 2 log2(n) questions;
    // -1 when all are taken.
    static qint64 firstFreeNumber(const std::function<bool(qint64)> &taken);

    // Cleaning of a name from outside text, cut to the limits above.
    static QString safeName(const QString &name);
    // The same with a character limit of the caller's.
    static QString safeName(const QString &name, int maxChars);
};

} // namespace BASS
