// The readers of cover-art search replies: each fills album records taken
// from the look-up's pool.
#include "coverart.h"

#include "googleimages.h"
#include "weblog.h"

namespace BASS {

using QT_EXT::QtTextParse;

namespace {

// Tests for a substring in both directions, so "Beatles" and "The Beatles" match either way round.
// An empty string is contained in any other, which is why the callers rule out an empty album
// artist first.
bool eitherContains(const QString &a, const QString &b, Qt::CaseSensitivity cs)
{
    return a.contains(b, cs) || b.contains(a, cs);
}

} // namespace

// Takes a saved reply through the same parsers as a live one: Insert() gives it an id, and an
// entry under that id lets the parser find song and text. Reset() comes first, so parsing begins
// at pool record 0. The entry must stay in the map until the parser returns; ParseAmazonService()
// ends its loop when DownloadInfo is empty.
void CoverArt::parseSaved(const CDownloadInfo &song, const QByteArray &reply, bool store)
{
    if (!coverArtHttp)
        return;
    Reset();
    const int id = coverArtHttp->Insert(reply);
    auto entry = QSharedPointer<CDownloadInfo>::create(song);
    entry->kind = CDownloadInfo::KindCoverArt;
    entry->generation = m_generation;
    DownloadInfo.insert(id, entry);
    if (store)
        ParseAmazonService(id);
    else
        ParseCoverArt(id);
    RemoveDownload(id);
    coverArtHttp->Remove(id);
}

void CoverArt::parseReply(const CDownloadInfo &song, const QByteArray &reply)
{
    parseSaved(song, reply, false);
}

void CoverArt::parseStoreReply(const CDownloadInfo &song, const QByteArray &reply)
{
    parseSaved(song, reply, true);
}

// Fills at most one record, from the first album element. The record is taken before the artist is
// checked, so a refused reply uses one up without giving it an address.
void CoverArt::ParseLastFM(int id)
{
    const QSharedPointer<CDownloadInfo> entry = FindDownload(id);
    const CCoverArtHttp::httpInfo *record = coverArtHttp ? coverArtHttp->FindById(id) : nullptr;
    if (!entry || !record)
        return;
    const QSharedPointer<AlbumInfo> album = GetNextAlbumInfo();
    if (!album)
        return;
    QtTextParse reply(record->text);
    if (!reply.contains(QStringLiteral("<album")))
        return;
    reply.skipPast(QStringLiteral("<album"));
    const QString albumText = reply.readUpTo(QStringLiteral("</album>"));
    if (albumText.isEmpty())
        return;

    QtTextParse parse(albumText);
    if (parse.contains(QStringLiteral("artist"))) {
        const QString artist = parse.getElementText(QStringLiteral("artist"));
        // An artist that is named must match the song's, or the whole reply is refused; an album
        // text that does not mention an artist is accepted.
        if (artist.isEmpty() || !eitherContains(artist, entry->artist(), Qt::CaseInsensitive)) {
            qCDebug(lcCoverArt) << "ParseLastFM - wrong artist! " << artist;
            return;
        }
        album->setArtist(artist);
    }
    parse.rewind();
    if (parse.contains(QStringLiteral("title")))
        album->setAlbum(parse.getElementText(QStringLiteral("title")));
    parse.rewind();
    if (parse.contains(QStringLiteral("mbid")))
        album->setDetailPage(parse.getElementText(QStringLiteral("mbid")));

    struct Size {
        const char *marker;
        void (AlbumInfo::*set)(const QString &);
    };
    static const Size sizes[] = {
        {"<image size=\"small\">", &AlbumInfo::setSmallImageUrl},
        {"<image size=\"medium\">", &AlbumInfo::setMediumImageUrl},
        {"<image size=\"extralarge\">", &AlbumInfo::setLargeImageUrl},
    };
    // Each size is searched from the start of the album text, so their order in the reply does not
    // matter. A missing size, or an address containing "noimage", leaves its field unset, so that
    // placeholder is not fetched as a cover.
    for (const Size &size : sizes) {
        parse.rewind();
        const QString marker = QLatin1String(size.marker);
        if (!parse.contains(marker))
            continue;
        parse.skipPast(marker);
        QString value = parse.readUntil(QStringLiteral("</image>"));
        QT_EXT::decodeXmlEntities(value);
        value = value.trimmed();
        if (!value.contains(QLatin1String("noimage"), Qt::CaseInsensitive))
            (album.data()->*size.set)(value);
    }
}

void CoverArt::ParseGoogleImages(int id)
{
    const QSharedPointer<CDownloadInfo> entry = FindDownload(id);
    const CCoverArtHttp::httpInfo *record = coverArtHttp ? coverArtHttp->FindById(id) : nullptr;
    if (!entry || !record)
        return;
    QT_EXT::GoogleImages images;
    images.parse(record->text);
    QList<QT_EXT::GoogleImages::Result> results;
    images.results(results);
    // One record per result, in reply order, until the pool runs out. The one address fills all
    // three sizes, so bestImageUrl() has the same picture to offer whichever size it prefers.
    for (const auto &result : results) {
        const QSharedPointer<AlbumInfo> album = GetNextAlbumInfo();
        if (!album)
            break;
        album->setSmallImageUrl(result.unescapedUrl);
        album->setMediumImageUrl(result.unescapedUrl);
        album->setLargeImageUrl(result.unescapedUrl);
        album->setAlbum(entry->artistTitle());
    }
}

// Fills the pool with albums whose artist matches the song's. An album by someone else is kept
// only as a fallback in record 0, and only until the first match overwrites it. With A wanted and
// the artists X, A, Y, A in the reply, X goes into record 0, the first A replaces it, Y is skipped
// and the second A goes into record 1.
void CoverArt::ParseOndavia(int id)
{
    const QSharedPointer<CDownloadInfo> entry = FindDownload(id);
    const CCoverArtHttp::httpInfo *record = coverArtHttp ? coverArtHttp->FindById(id) : nullptr;
    if (!entry || !record || record->text.isEmpty())
        return;
    qCDebug(lcCoverArt) << "ParseOndavia - Parsing...";
    QtTextParse reply(record->text);
    QtTextParse parse;
    int stored = 0;
    int matches = 0;
    bool placeholder = false;
    while (!reply.atEnd() && stored < AlbumPoolSize) {
        const QString albumText = reply.getElementText(QStringLiteral("album"));
        if (albumText.isEmpty())
            break;
        parse.setText(albumText);
        const QString artist = parse.getElementText(QStringLiteral("artist"));
        qCDebug(lcCoverArt) << "ParseOndavia - Artist " << entry->artist() << "ParseOndavia - AlbumArtist "
                            << artist;
        const bool match = !artist.isEmpty() && eitherContains(artist, entry->artist(), Qt::CaseInsensitive);
        if (match) {
            // Matches are numbered from 0 and the cursor is set to that number, which sends the
            // first match back to record 0 when a fallback has already moved the cursor to 1.
            m_poolCursor = matches++;
        } else if (matches == 0 && !placeholder) {
            placeholder = true;
        } else {
            qCDebug(lcCoverArt) << "ParseOndavia - Skipping Artist " << artist;
            continue;
        }
        // Counts stored albums, the fallback included, but not skipped ones. Together with the
        // loop's limit this keeps the cursor set above within the pool, at 9 or below.
        ++stored;
        const QSharedPointer<AlbumInfo> album = GetNextAlbumInfo();
        if (!album)
            continue;
        // The record may still hold the fallback album, whose values must not mix with those of
        // the match.
        album->Clear();
        parse.rewind();
        const QString image = parse.getElementText(QStringLiteral("image"));
        parse.rewind();
        const QString title = parse.getElementText(QStringLiteral("title"));
        qCDebug(lcCoverArt) << "ParseOndavia - Album " << title << "ParseOndavia - Image URL " << image;
        album->setArtist(artist);
        album->setSmallImageUrl(image);
        album->setMediumImageUrl(image);
        album->setLargeImageUrl(image);
        album->setAlbum(title);
    }
}

// Reads a single record from the whole reply, looking for each name in the table from the start of
// the text. A name that does not occur leaves its field as it was. The song is not consulted, so
// no artist is compared.
void CoverArt::ParseCustomImages(int id)
{
    const CCoverArtHttp::httpInfo *record = coverArtHttp ? coverArtHttp->FindById(id) : nullptr;
    if (!record)
        return;
    const QSharedPointer<AlbumInfo> album = GetNextAlbumInfo();
    if (!album) {
        qCDebug(lcCoverArt) << "ParseCustomImages Failed";
        return;
    }
    struct Field {
        const char *name;
        void (AlbumInfo::*set)(const QString &);
    };
    static const Field fields[] = {
        {"artworkUrl170", &AlbumInfo::setLargeImageUrl},
        {"artworkUrl100", &AlbumInfo::setMediumImageUrl},
        {"artworkUrl60", &AlbumInfo::setSmallImageUrl},
        {"collectionCensoredName", &AlbumInfo::setAlbum},
        {"trackViewUrl", &AlbumInfo::setDetailPage},
        {"previewUrl", &AlbumInfo::setPreviewUrl},
        {"primaryGenreName", &AlbumInfo::setGenre},
    };
    QtTextParse parse(record->text);
    for (const Field &field : fields) {
        parse.rewind();
        const QString name = QLatin1String(field.name);
        if (parse.contains(name))
            (album.data()->*field.set)(parse.getElementText(name));
    }
}

// Reads up to five items and selects the first that lists the song among its tracks. Each item
// takes one pool record, wanted or not; with the cursor at 0 on entry, the loop index is therefore
// also the pool index, which the selection below relies on.
void CoverArt::ParseAmazonService(int id)
{
    const QSharedPointer<CDownloadInfo> entry = FindDownload(id);
    const CCoverArtHttp::httpInfo *record = coverArtHttp ? coverArtHttp->FindById(id) : nullptr;
    if (!entry || !record || record->text.isEmpty())
        return;
    const QString songArtist = NormalizeName(entry->artist());
    const QString songTitle = entry->title(true);
    bool foundTitle = false;
    QtTextParse reply(record->text);
    QtTextParse item;
    QtTextParse inner;
    for (int index = 0; index < 5 && !reply.atEnd() && !DownloadInfo.isEmpty(); ++index) {
        const QString itemText = reply.getElementText(QStringLiteral("Item"));
        if (itemText.isEmpty())
            break;
        const QSharedPointer<AlbumInfo> album = GetNextAlbumInfo();
        if (!album)
            break;
        item.setText(itemText);
        // Rewinds before each read, so the fields of an item may come in any order.
        auto element = [&item](const QString &name) {
            item.rewind();
            return item.getElementText(name);
        };
        // Goes in two steps, the image element and then the address inside it, because the three
        // image elements all name their address "URL".
        auto imageOf = [&](const QString &name) {
            inner.setText(element(name));
            return inner.getElementText(QStringLiteral("URL")).trimmed();
        };
        // The element text comes entity-decoded; it is not decoded again,
        // so a title that names "&amp;" keeps it.
        auto decodedOnce = element;
        album->setDetailPage(element(QStringLiteral("DetailPageURL")));
        album->setSmallImageUrl(imageOf(QStringLiteral("SmallImage")));
        album->setMediumImageUrl(imageOf(QStringLiteral("MediumImage")));
        album->setLargeImageUrl(imageOf(QStringLiteral("LargeImage")));
        album->setArtist(decodedOnce(QStringLiteral("Artist")));
        album->setAlbum(decodedOnce(QStringLiteral("Title")));
        album->setReleaseDate(decodedOnce(QStringLiteral("ReleaseDate")));
        album->setPrice(decodedOnce(QStringLiteral("FormattedPrice")));

        const QString itemArtist = NormalizeName(album->artist());
        // A usable picture: at least one address that is no placeholder.
        const bool hasPicture = !album->bestImageUrl().isEmpty()
            && !album->bestImageUrl().contains(QLatin1String("no-img"), Qt::CaseInsensitive)
            && !album->bestImageUrl().contains(QLatin1String("noimage"), Qt::CaseInsensitive);
        // A case-sensitive test is enough, as NormalizeName() has lower-cased both names. A
        // refused item keeps its record, so index and pool stay in step.
        if (itemArtist.isEmpty() || !hasPicture || !eitherContains(itemArtist, songArtist, Qt::CaseSensitive))
            continue;
        // Without a title there is no track to look for, so the first item with a fitting artist
        // and a picture ends the loop.
        if (songTitle.isEmpty())
            break;
        inner.setText(element(QStringLiteral("Tracks")));
        if (inner.isEmpty())
            continue;
        // Discs and tracks count from 1 in the reply and from 0 in the records: disc 2, track 3 is
        // stored in disc(1) at index 2. The first missing or blank track ends its disc, and the
        // next disc is tried.
        for (int discNumber = 1; discNumber <= AlbumInfo::MAX_DISCS; ++discNumber) {
            inner.skipPast(QStringLiteral("<Disc Number=\"%1\">").arg(discNumber));
            Disc *disc = album->disc(discNumber - 1);
            for (int trackNumber = 1; trackNumber <= Disc::MAX_TRACKS; ++trackNumber) {
                QString track = inner.getElementText(QStringLiteral("Track Number=\"%1\"").arg(trackNumber),
                                                     QStringLiteral("Track"))
                                    .trimmed();
                if (track.isEmpty())
                    break;
                disc->setTrack(track, trackNumber - 1);
                // The title only has to occur within the track name, so "Yesterday" is found in
                // "Yesterday (Live)".
                if (track.contains(songTitle, Qt::CaseInsensitive)) {
                    disc->setFoundTrack(trackNumber - 1);
                    album->setFoundTrack(trackNumber - 1);
                    // The first item with a matching track wins the selection. Later matches still
                    // mark their own disc and album but leave m_selectedAlbum alone.
                    if (!foundTitle) {
                        foundTitle = true;
                        m_selectedAlbum = index;
                    }
                }
            }
        }
    }
}

} // namespace BASS
