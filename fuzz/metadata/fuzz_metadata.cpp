// Feeds arbitrary bytes to the metadata split. The input is cut at the first
// two NUL bytes into up to three texts: the raw metadata (and title), a
// station pattern, and an exclusion rule whose type is chosen by the first
// byte of the rule text. The metadata also goes in as the engine's tag
// reader decodes a Shoutcast block. A song made of it never holds what is
// not text.
#include "metadataexclusionlist.h"
#include "metadatasplitter.h"
#include "tagparser.h"
#include "textchecks.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using BASS::CMetaData;
using BASS::MetaDataExclusionList;
using BASS::MetaDataListItem;
using BASS::MetaDataSplitter;
using BASS::Song;

using TestSupport::holdsNoText;

namespace {

void checkSong(const Song &song)
{
    if (holdsNoText(song.artist()) || holdsNoText(song.title()))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), int(size)).split('\0');
    const QString meta = QString::fromUtf8(parts.value(0));
    const QString pattern = QString::fromUtf8(parts.value(1));
    const QByteArray ruleBytes = parts.value(2);

    MetaDataExclusionList rules;
    if (!ruleBytes.isEmpty()) {
        static const char *const types[] = {"", "RegEx", "Chars", "Abs", "Other"};
        const QString type = QString::fromLatin1(types[uchar(ruleBytes.at(0)) % 5]);
        const QString text = QString::fromUtf8(ruleBytes.mid(1));
        const bool added = rules.add(MetaDataListItem(text, type));
        if (added && rules.add(MetaDataListItem(text, type)))
            abort(); // a rule is never taken twice
        if (rules.matches(QString()))
            abort(); // an empty text never matches
    }

    QString artist;
    QString song;
    MetaDataSplitter::SplitArtistSong(meta, pattern, artist, song);
    MetaDataSplitter::SplitTitle(meta, artist, song);
    MetaDataSplitter::CleanArtist(artist, song);
    MetaDataSplitter::CleanSong(song);

    CMetaData record;
    record.setRawText(meta);
    record.setTitle(meta);
    Song current;
    const bool updated = MetaDataSplitter::Process(record, pattern, rules, current);
    if (updated && rules.matches(meta))
        abort(); // excluded metadata never changes the song
    if (updated && MetaDataSplitter::Process(record, pattern, rules, current))
        abort(); // the same record again is no new song
    checkSong(current);

    // The block as the engine reads it (no code page: the local one).
    CMetaData block;
    Song fromBlock;
    if (BASS::TagParser::parseShoutcastMeta(parts.value(0), QByteArray(), block)
        && MetaDataSplitter::Process(block, pattern, rules, fromBlock))
        checkSong(fromBlock);
    return 0;
}
