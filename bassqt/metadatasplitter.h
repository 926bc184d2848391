#pragma once

#include "cmetadata.h"
#include "metadataexclusionlist.h"
#include "song.h"

#include <QString>
#include <functional>

namespace BASS {

// Turns a stream metadata record into the artist and title of the song now
// playing: a station's own pattern or a built-in one, the "~" and
// "Now On: ... Next:" forms, the dash split, then artist and song clean-up.
// Pure text work; the engine's Qt layer runs it on each new record.
class MetaDataSplitter
{
public:
    using SplitFunction =
        std::function<void(const QString &input, const QString &pattern, QString &artist, QString &song)>;

    // Runs a pattern over a text. The pattern is literal text with tags in
    // angle brackets: <Artist> and <Song> take the input up to the pattern
    // character after the tag, <s>literal moves past the literal in the
    // input, <sc> skips one input character, any other <name> moves past
    // the name itself.
    static void SplitArtistSong(const QString &input, const QString &pattern, QString &artist, QString &song);

    // The pattern chosen for metadata whose station has none ("" when none fits).
    static QString BuiltInPattern(const QString &meta);

    // The "~", "Now On:/Next:" and dash forms of a title.
    static void SplitTitle(const QString &title, QString &artist, QString &song);

    // Clean-up of the artist (it may hand its tail to the song) and the song.
    static void CleanArtist(QString &artist, QString &song);
    static void CleanSong(QString &song);

    // Updates current from the record; true when it changed. The record is
    // ignored when it matches an exclusion rule, is XML, yields no artist,
    // the same text for artist and song, or the song already playing.
    // split replaces SplitArtistSong when given.
    static bool Process(const CMetaData &record, const QString &customTag,
                        const MetaDataExclusionList &exclusions, Song &current,
                        const SplitFunction &split = SplitFunction());
};

} // namespace BASS
