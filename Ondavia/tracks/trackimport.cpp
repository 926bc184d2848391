/*
 * Turns text of several layouts into new track records and writes records back as playlist lines.
 * Each reader goes through the text from front to back, cuts out the names and adds the records to
 * the caller's container, which it does not clear. Pieces that do not fit the layout are passed
 * over without an error, so a caller learns of them only from what was added. playlistText() and
 * readPlaylistText() share the "|" form for videos and have to change together.
 */
#include "tracks/trackimport.h"

#include "qtextparse.h"

#include <QRegularExpression>

namespace TrackImport {

namespace {

QSharedPointer<BASS::TrackInfo> namedTrack(const QString &name, bool video = false)
{
    auto track = QSharedPointer<BASS::TrackInfo>::create();
    track->setName(name, video);
    return track;
}

// Keeps the text before the separator when it stands after the first character.
QString cutAt(const QString &text, const QString &separator)
{
    // The search starts at 1, so a leading separator is kept as text: "Song; live" cut at ";"
    // gives "Song", while ";Song" stays whole.
    const int at = text.indexOf(separator, 1);
    return at > 0 ? text.left(at) : text;
}

} // namespace

bool containsAfterFirst(const QString &text, const QString &marker)
{
    return text.indexOf(marker, 1) > 0;
}

void readPlaylistText(const QString &text, TrackList &out)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A line that begins with " - " has no artist and is skipped, as the marker is looked for
        // only from the second character on.
        if (line.isEmpty() || !containsAfterFirst(line, QStringLiteral(" - ")))
            continue;
        auto track = QSharedPointer<BASS::TrackInfo>::create();
        bool video = false;
        // "A - B|abc" gives the name "A - B" and the video id "abc"; "A - B|V" only sets the video
        // flag. Pieces after a second "|" are ignored.
        if (containsAfterFirst(line, QStringLiteral("|"))) {
            video = true;
            const QStringList pieces = line.split(QLatin1Char('|'));
            line = pieces.at(0);
            if (pieces.size() > 1 && pieces.at(1) != QLatin1String("V"))
                track->setVideoID(pieces.at(1));
        }
        track->setVideo(video);
        track->setName(line, video);
        out.append(track);
    }
}

QString playlistText(const QList<BASS::TrackInfo *> &tracks, bool asVideo)
{
    QString text;
    for (const BASS::TrackInfo *track : tracks) {
        if (!track)
            continue;
        QString line = track->name();
        if (line.isEmpty())
            continue;
        // "V" stands in for a missing video id, so that the line is still read back as a video.
        if (track->isVideo() || asVideo)
            line += QLatin1Char('|') + (track->videoID().isEmpty() ? QStringLiteral("V") : track->videoID());
        text += line + QLatin1Char('\n');
    }
    return text;
}

void readTable(const QString &text, TrackList &out)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList pieces = line.split(QLatin1Char('\t'));
        // The title is the last column but one: with 4 columns it is at index 2 and the artist at
        // index 3.
        int titleAt = -1;
        switch (pieces.size()) {
        case 2: titleAt = 0; break;
        case 3: titleAt = 1; break;
        case 4: titleAt = 2; break;
        default: continue;
        }
        // Additions to the title are dropped: "Song - Live; 2" becomes "Song". The artist is cut
        // only at ";", so a " - " in it stays.
        QString title = cutAt(cutAt(pieces.at(titleAt), QStringLiteral(" - ")), QStringLiteral(";")).trimmed();
        QString artist = cutAt(pieces.at(titleAt + 1), QStringLiteral(";")).trimmed();
        if (artist == QLatin1String("Artist"))
            continue;
        out.append(namedTrack(artist + QStringLiteral(" - ") + title));
    }
}

void readChartHtml(const QString &text, TrackHash &out)
{
    int pos = 0;
    while (pos < text.size()) {
        int at = text.indexOf(QLatin1String("class=artistCol"), pos, Qt::CaseInsensitive);
        if (at < 0)
            break;
        // 15 is the length of "class=artistCol"; pos only moves forward, which is what ends the
        // loop.
        pos = at + 15;
        at = text.indexOf(QLatin1String("\">"), pos, Qt::CaseInsensitive);
        if (at < 0)
            break;
        pos = at + 2;
        at = text.indexOf(QLatin1Char('<'), pos);
        QString artist = text.mid(pos, at < 0 ? -1 : at - pos);
        pos = at < 0 ? text.size() : at + 1;
        // An empty artist cell ends the whole reading, not just this row.
        if (artist.isEmpty())
            break;
        artist.replace(QLatin1String("&#39;"), QLatin1String("'"));
        artist.remove(QLatin1Char('\n'));
        QString title;
        // The title is searched for after the artist cell; when no such cell follows, the title
        // stays empty and the track is still added.
        at = text.indexOf(QLatin1String("class=songCol>"), pos, Qt::CaseInsensitive);
        if (at >= 0) {
            pos = at + 14;
            at = text.indexOf(QLatin1Char('<'), pos);
            title = text.mid(pos, at < 0 ? -1 : at - pos);
            pos = at < 0 ? text.size() : at;
        }
        title.replace(QLatin1String("&#39;"), QLatin1String("'"));
        QT_EXT::decodeXmlEntities(artist);
        QT_EXT::decodeXmlEntities(title);
        title.remove(QLatin1Char('\n'));
        auto track = namedTrack(artist.trimmed() + QStringLiteral(" - ") + title.trimmed());
        // Inserting under an id that is already there replaces the earlier record.
        out.insert(track->trackID(), track);
    }
}

void readStoreListing(const QString &text, TrackList &out)
{
    // "Buy" ends a track only as the button's word: before a tab, a line end
    // or the end of the text ("Buy Me a Rose" is a title).
    static const QRegularExpression buy(QStringLiteral("Buy(?=\\t|\\r|\\n|$)"));
    const QStringList pieces = text.split(buy);
    for (const QString &piece : pieces) {
        // With tabs, "1\tBand\tSong\tBuy" splits so that index 1 is the artist and 2 the title;
        // index 0 holds what precedes them, including the line break left after the previous
        // "Buy". Without tabs the split is at single spaces, so each field is one word.
        const QStringList parts = containsAfterFirst(piece, QStringLiteral("\t")) ? piece.split(QLatin1Char('\t'))
                                                                                   : piece.split(QLatin1Char(' '));
        if (parts.size() <= 2)
            continue;
        QString artist = parts.at(1);
        QString title = parts.at(2);
        for (QString *field : {&artist, &title}) {
            field->remove(QLatin1Char('\t'));
            field->remove(QLatin1Char('\n'));
            field->remove(QLatin1Char('\r'));
            *field = field->trimmed();
        }
        if (artist.isEmpty() || title.isEmpty())
            continue;
        out.append(namedTrack(artist + QStringLiteral(" - ") + title));
    }
}

void readPlainLines(const QString &text, TrackList &out)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            out.append(namedTrack(line));
    }
}

} // namespace TrackImport
