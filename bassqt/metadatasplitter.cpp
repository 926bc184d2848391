/*
 * Reduces a raw metadata record to one artist and one song, and updates the current song when they
 * are new. Process drives the work: it strips characters that are no text, rejects binary,
 * excluded and XML records, runs the station's or a built-in pattern, and falls back to SplitTitle
 * when a half is missing. CleanArtist must run before CleanSong, since it may replace the song.
 * Artist and song are passed by reference from step to step, and the functions keep no state
 * between records.
 */
#include "metadatasplitter.h"

#include "qtextparse.h"
#include "stringhelpers.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

Q_LOGGING_CATEGORY(lcMetaSplit, "ondavia.engine.metadata", QtInfoMsg)

using QT_EXT::QtTextParse;

namespace BASS {

namespace {

const QString kBlanks = QStringLiteral(" \t");
const QString kQuotes = QStringLiteral("\"'");
const QString kStreamTitle = QStringLiteral("StreamTitle=");

bool containsNoCase(const QString &text, const QString &what)
{
    return text.contains(what, Qt::CaseInsensitive);
}

// Percent escapes decoded (the result read as UTF-8), "&" and "\" removed,
// then XML entities decoded.
void decodeEscapes(QString &text)
{
    text = QT_EXT::fromPercentEncoding(text);
    text.remove(QLatin1Char('&'));
    text.remove(QLatin1Char('\\'));
    QT_EXT::decodeXmlEntities(text);
}

// "Last, First" -> "First Last"; other texts unchanged.
bool turnName(const QString &text, QString &turned)
{
    const QStringList parts = text.split(QLatin1Char(','));
    // Exactly one comma is needed: "Doe, Ann" becomes "Ann Doe", while "A, B, C" returns false and
    // leaves turned untouched.
    if (parts.size() != 2)
        return false;
    turned = parts.at(1).trimmed() + QLatin1Char(' ') + parts.at(0).trimmed();
    return true;
}

// Input text up to c (to the end when there is none); the input scanner
// then moves one character on.
QString readTagValue(QtTextParse &in, bool hasStop, QChar stop)
{
    const QString value = hasStop ? in.readUpToChar(stop) : in.readToEnd();
    in.next();
    return value;
}

// Stream metadata comes from any server. Its text is decoded by the tag
// readers (UTF-8 when the bytes are well-formed UTF-8, else the station's
// code page or the local one), and bytes that are not valid in that
// encoding come out as U+FFFD. Those, lone surrogates and noncharacters are
// no text, nor are control characters other than tab and line breaks: they
// are dropped. A record of which undecodable characters make a quarter or
// more, or control characters a sixteenth or more, is binary data and not
// a title (random bytes read with a one-byte code page decode to letters,
// but about one in nine of them is a control character).
bool isLineBreakOrTab(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The text is filled in even when binary is set, so a caller that cares must test the flag itself.
struct CleanText
{
    QString text;
    bool binary = false;
};

CleanText textOnly(const QString &input)
{
    CleanText out;
    int undecodable = 0;
    int controls = 0;
    const int size = input.size();
    out.text.reserve(size);
    for (int i = 0; i < size; ++i) {
        const QChar c = input.at(i);
        if (c.isHighSurrogate() && i + 1 < size && input.at(i + 1).isLowSurrogate()) {
            // A valid pair is judged as one code point. If it is a noncharacter it adds one to the
            // count, though it takes two places in size.
            if (QChar::isNonCharacter(QChar::surrogateToUcs4(c, input.at(i + 1)))) {
                ++undecodable;
            } else {
                out.text += c;
                out.text += input.at(i + 1);
            }
            ++i;
        } else if (c.isSurrogate() || c.isNonCharacter() || c == QChar::ReplacementCharacter) {
            ++undecodable;
        } else if (c.category() == QChar::Other_Control && !isLineBreakOrTab(c)) {
            ++controls;
        } else {
            out.text += c;
        }
    }
    // Multiplying avoids the rounding of an integer division: of 32 characters, 2 controls give 32
    // >= 32 and mean binary, 1 gives 16 and does not. The tests for more than zero keep an empty
    // input from counting as binary, as 0 >= 0 would hold.
    out.binary = (undecodable > 0 && undecodable * 4 >= size) || (controls > 0 && controls * 16 >= size);
    return out;
}

// A finished artist or song: no text-less characters (percent escapes may
// have made some) and one line, tabs and line breaks as blanks.
QString oneLine(const QString &text)
{
    QString line = textOnly(text).text;
    for (QChar &c : line)
        if (isLineBreakOrTab(c))
            c = QLatin1Char(' ');
    return line;
}

} // namespace

void MetaDataSplitter::SplitArtistSong(const QString &input, const QString &pattern, QString &artist,
                                       QString &song)
{
    QtTextParse in(input);
    QtTextParse pt(pattern);
    // Each round moves the pattern on by at least one character, so the loop ends with the
    // pattern, whatever the input holds.
    while (!pt.atEnd()) {
        QChar c = pt.currentChar();
        if (c != QLatin1Char('<')) {
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                pt.skipBlanks();
                if (pt.atEnd()) {
                    in.toEnd();
                } else {
                    c = pt.currentChar();
                    in.seekChar(c);
                    if (in.isChar(c))
                        in.next();
                }
            } else {
                // A literal that does not match is no error, because readTagValue has already
                // stepped over the stop character. With "<s>caption=<Artist>-<Song>" and
                // "caption=A - B", the artist is read as "A " and the input moves past the dash;
                // the pattern's own dash then finds a blank, which is skipped, and the song is
                // "B".
                if (in.isChar(c))
                    in.next();
                in.skipBlanks();
            }
            in.skipAnyOf(kQuotes);
            pt.next();
            continue;
        }

        pt.next();
        const QString tag = pt.readUpToChar(QLatin1Char('>'));
        pt.next();
        // The stop character is only looked at, not consumed, so the next round still sees it as a
        // literal or as the start of a tag. A tag that ends the pattern has no stop and takes the
        // rest of the input.
        const bool hasStop = !pt.atEnd();
        const QChar stop = pt.currentChar();
        if (tag.compare(QLatin1String("Artist"), Qt::CaseInsensitive) == 0) {
            artist = readTagValue(in, hasStop, stop);
        } else if (tag.compare(QLatin1String("Song"), Qt::CaseInsensitive) == 0) {
            song = readTagValue(in, hasStop, stop);
        } else if (tag.compare(QLatin1String("s"), Qt::CaseInsensitive) == 0) {
            const QString literal = pt.readUpToChar(QLatin1Char('<'));
            // When the literal is absent the input stays where it is, and the next tag reads from
            // there.
            if (in.contains(literal))
                in.skipPast(literal);
        } else if (tag.compare(QLatin1String("sc"), Qt::CaseInsensitive) == 0) {
            in.next();
        } else {
            in.skipPast(tag);
        }
    }
}

QString MetaDataSplitter::BuiltInPattern(const QString &meta)
{
    // The forms are tried in order and the first that fits decides. Records with "StreamTitle="
    // are kept out of the "&artist=" and "caption=" forms.
    const bool streamTitle = containsNoCase(meta, kStreamTitle);
    // For "&artist=A&title=B&" the pattern passes "artist=", reads "A" up to the "&", passes
    // "title=" and reads "B".
    if (containsNoCase(meta, QStringLiteral("&artist=")) && containsNoCase(meta, QStringLiteral("&title="))
        && !streamTitle)
        return QStringLiteral("<s>artist=<Artist>&<s>title=<Song>&");
    if (containsNoCase(meta, QStringLiteral("<songtitle>")) && containsNoCase(meta, QStringLiteral("<artistname>")))
        return QStringLiteral("<s>songtitle><Song></songtitle><s>artistname><Artist></artistname");
    if (containsNoCase(meta, QStringLiteral("caption=")) && !streamTitle)
        return QStringLiteral("<s>caption=<Artist>-<Song>");
    if (containsNoCase(meta, QStringLiteral("text=")))
        return QStringLiteral("<s><Artist>-<s>text=\"<Song>\"");
    return QString();
}

void MetaDataSplitter::SplitTitle(const QString &title, QString &artist, QString &song)
{
    QtTextParse p(title);
    const QString tilde = QStringLiteral("~");
    // "A~B~more" gives "A" and "B". Unless both halves have text, the forms below set them again.
    if (title.contains(tilde)) {
        artist = p.readUntil(tilde);
        song = p.readUpTo(tilde);
    }
    if (!artist.isEmpty() && !song.isEmpty())
        return;

    const QString dash = QStringLiteral("-");
    // "Now On: A - B - Next: C" gives "A " and "B"; the blank after the artist is left for
    // CleanArtist to trim.
    if (containsNoCase(title, QStringLiteral("Now On: ")) && containsNoCase(title, QStringLiteral("Next: "))) {
        p.skipPast(QStringLiteral("Now On: "));
        artist = p.readUpTo(dash);
        p.skipChar(QLatin1Char('-'));
        p.skipBlanks();
        song = p.readUpTo(dash).trimmed();
        return;
    }

    QString sep = dash;
    // With several dashes the separator has to be chosen. "Station - A - B" has two spaced dashes,
    // so the first part is skipped and "A" and "B" remain. "A-B - C" has one, so " -" becomes the
    // separator and the artist keeps its inner dash as "A-B".
    if (p.countString(dash) > 1) {
        const QString spacedDash = QStringLiteral(" - ");
        if (title.contains(QStringLiteral("(*")) || title.contains(QStringLiteral(" -- "))) {
            // sep stays "-"
        } else if (p.countString(spacedDash) == 2) {
            p.skipPast(QStringLiteral(" -"));
            p.skipBlanks();
        } else {
            sep = QStringLiteral(" -");
        }
    }
    if (p.containsAnyOf(sep))
        artist = p.readUntil(sep);
    else
        artist = p.readToEnd();
    artist = artist.trimmed();
    p.skipBlanks();
    // Drops one dash still standing before the song.
    if (p.isChar('-'))
        p.next();
    p.skipBlanks();
    song = p.readToEnd().trimmed();
}

void MetaDataSplitter::CleanArtist(QString &artist, QString &song)
{
    // Decoding comes before the plus signs are replaced, so an escaped plus, "%2B", ends up as a
    // blank too.
    if (artist.contains(QLatin1Char('%')))
        decodeEscapes(artist);
    artist.replace(QLatin1Char('+'), QLatin1Char(' '));
    artist = artist.trimmed();

    // The second part replaces any song found earlier, and further parts are dropped: "A:B:C"
    // gives artist "A" and song "B". With ":B" the artist becomes empty, which Process rejects
    // after the clean-up.
    if (artist.contains(QLatin1Char(':'))) {
        const QStringList parts = artist.split(QLatin1Char(':'));
        if (parts.size() >= 2) {
            artist = parts.at(0);
            song = parts.at(1);
        }
    }

    if (artist.contains(QLatin1Char(','))) {
        QString turned;
        if (turnName(artist, turned)) {
            artist = turned;
        } else {
            // "Doe, Ann & Roe, Bob" has two commas, so it is not turned as a whole. Each side of
            // the "&" is turned by itself, giving "Ann Doe & Bob Roe".
            const QStringList names = artist.split(QLatin1Char('&'));
            if (names.size() >= 2) {
                QString first = names.at(0).trimmed();
                QString second = names.at(1).trimmed();
                if (turnName(first, turned))
                    first = turned;
                if (turnName(second, turned))
                    second = turned;
                artist = first + QStringLiteral(" & ") + second;
            }
        }
    }
}

void MetaDataSplitter::CleanSong(QString &song)
{
    // Removes each word holding a colon, such as the time in "12:30 Song". As this runs before
    // decoding, a colon written as "%3A" stays in the song.
    if (song.contains(QLatin1Char(':'))) {
        static const QRegularExpression blanks(QStringLiteral("[ \\t]"));
        const QStringList words = song.split(blanks);
        for (const QString &word : words)
            if (word.contains(QLatin1Char(':')))
                song.remove(word, Qt::CaseSensitive);
    }
    if (song.contains(QLatin1Char('%')))
        decodeEscapes(song);
    // Must come before the cut below, whose set also holds "+": "One+Two" becomes "One Two" and
    // would otherwise be cut to "One".
    song.replace(QLatin1Char('+'), QLatin1Char(' '));
    song = song.trimmed();

    static const QString cutAt = QStringLiteral("[*(#\"!=?+_");
    // The first of these characters ends the song, so "Song(live)" becomes "Song". A song that
    // begins with one is left empty, which Process accepts as long as there is an artist.
    for (int i = 0; i < song.size(); ++i) {
        if (cutAt.contains(song.at(i))) {
            song.truncate(i);
            break;
        }
    }
}

bool MetaDataSplitter::Process(const CMetaData &record, const QString &customTag,
                               const MetaDataExclusionList &exclusions, Song &current,
                               const SplitFunction &split)
{
    // The whole record decides whether it is text; the title is a part.
    const CleanText cleanMeta = textOnly(record.rawText());
    const CleanText cleanTitle = textOnly(record.title());
    if (cleanMeta.binary) {
        qCDebug(lcMetaSplit).noquote() << "ProcessMetaData ignored binary data of" << record.rawText().size()
                                       << "characters";
        return false;
    }
    // The rules see the metadata as it came.
    if (exclusions.matches(record.rawText()))
        return false;
    const QString &meta = cleanMeta.text;
    if (containsNoCase(meta, QStringLiteral("<?xml")))
        return false;

    QString artist;
    QString song;
    if (!meta.isEmpty()) {
        const QString &title = cleanTitle.text;
        qCDebug(lcMetaSplit).noquote() << "ProcessMetaData called with title: " + title;
        QString pattern = customTag;
        if (pattern.isEmpty())
            pattern = BuiltInPattern(meta);
        if (!pattern.isEmpty()) {
            // A pattern with a single quote, such as "StreamTitle='<Artist>-<Song>'", spells out
            // the raw record and so needs all of it. Other patterns get just the title when the
            // record has a "StreamTitle=".
            const bool useTitle = containsNoCase(meta, kStreamTitle) && !pattern.contains(QLatin1Char('\''));
            const QString &input = useTitle ? title : meta;
            if (split)
                split(input, pattern, artist, song);
            else
                SplitArtistSong(input, pattern, artist, song);
            // Two empty strings are equal as well, so a pattern that finds neither half ends here
            // and SplitTitle is not tried.
            if (artist == song) {
                qCDebug(lcMetaSplit).noquote() << "ProcessMetaData called with the same artist and song title!\n";
                return false;
            }
        }
        // A half found by the pattern is not kept: SplitTitle sets both again from the title.
        if (artist.isEmpty() || song.isEmpty())
            SplitTitle(title, artist, song);
    }

    if (artist.isEmpty() && song.isEmpty()) {
        qCDebug(lcMetaSplit).noquote() << "ProcessMetaData called with empty artist and song title!\n";
        return false;
    }
    if (artist.isEmpty()) {
        qCDebug(lcMetaSplit).noquote() << "ProcessMetaData called with empty artist!\n";
        return false;
    }

    CleanArtist(artist, song);
    CleanSong(song);
    artist = oneLine(artist);
    song = oneLine(song);
    if (artist.isEmpty()) {
        // Nothing left after the clean-up ("+", "%26"): no artist either.
        qCDebug(lcMetaSplit).noquote() << "ProcessMetaData called with empty artist!\n";
        return false;
    }

    // A substring is enough, so a shortened repeat of the current song is no change. An empty song
    // is contained in any title, so a record with just the current artist is ignored too.
    if (!current.isEmpty() && current.artist().contains(artist, Qt::CaseSensitive)
        && current.title().contains(song, Qt::CaseSensitive)) {
        qCDebug(lcMetaSplit).noquote() << "ProcessMetaData called with same artist and song title!\n";
        return false;
    }

    // The current song is modified only from here on, after the last rejection, so a false return
    // leaves it as it was.
    current.clear();
    current.setArtist(artist);
    current.setTitle(song);
    current.setDuration(record.duration());
    if (!record.imageUrl().isEmpty())
        current.setImageUrl(record.imageUrl());
    if (!record.album().isEmpty())
        current.setAlbum(record.album());
    return true;
}

} // namespace BASS
