#pragma once

#include "trackinfo.h"

#include <functional>

class QIODevice;

// Track list files: an XML document whose root "tracks" holds one "track"
// element per record (trackinfo.h), such as the audio bookmarks
// "bookmarks_audio.xml". Three kinds of collection share the format: an
// ordered list, and a hash and a map keyed by track id (written in key order,
// so every kind gives the same file for the same records).
namespace BASS {

// Receives the text of a failed save or of a damaged list file. Without a
// handler the text goes to the log and, on the GUI thread of a widget
// program, to the error box (QT_EXT::msgError).
using TrackListErrorHandler = std::function<void(const QString &message)>;
void setTrackListErrorHandler(TrackListErrorHandler handler);

// Writes the whole file through a temporary file that replaces the old one
// only when complete, so a failed save leaves the previous list whole. On
// failure the handler gets the path, two line breaks and the reason (also
// given in errorText when asked) and the result is false.
bool saveTracks(const QString &path, const TrackList &tracks, QString *errorText = nullptr);
bool saveTracks(const QString &path, const TrackHash &tracks, QString *errorText = nullptr);
bool saveTracks(const QString &path, const TrackMap &tracks, QString *errorText = nullptr);

// Adds the file's records to the collection (a keyed collection keeps the
// later of two records with one track id). False, silently, when the file
// cannot be opened. A damaged file still gives true with every record before
// the damage; the handler (and errorText) gets the place of the damage, and
// the damaged file is copied aside first so a later save loses nothing of it.
bool loadTracks(const QString &path, TrackList &tracks, QString *errorText = nullptr);
bool loadTracks(const QString &path, TrackHash &tracks, QString *errorText = nullptr);
bool loadTracks(const QString &path, TrackMap &tracks, QString *errorText = nullptr);

// The document on an open device. writeTracks is false when the device
// failed; readTracks is false when the input is not a well-formed list (the
// records before the fault are added all the same) and gives the reason.
bool writeTracks(QIODevice *device, const TrackList &tracks);
bool writeTracks(QIODevice *device, const TrackHash &tracks);
bool writeTracks(QIODevice *device, const TrackMap &tracks);
bool readTracks(QIODevice *device, TrackList &tracks, QString *errorText = nullptr);
bool readTracks(QIODevice *device, TrackHash &tracks, QString *errorText = nullptr);
bool readTracks(QIODevice *device, TrackMap &tracks, QString *errorText = nullptr);

// The same for the whole bytes of a list file, as loadTracks reads them: a
// file without another declared encoding is taken as UTF-8, where bad bytes
// cost only their own characters (and count as damage).
bool readTracks(const QByteArray &bytes, TrackList &tracks, QString *errorText = nullptr);
bool readTracks(const QByteArray &bytes, TrackHash &tracks, QString *errorText = nullptr);
bool readTracks(const QByteArray &bytes, TrackMap &tracks, QString *errorText = nullptr);

// The first record of the list with this track id, or null.
QSharedPointer<TrackInfo> findTrack(const TrackList &tracks, const QString &trackID);

} // namespace BASS
