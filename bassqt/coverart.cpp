/*
 * Drives a picture look-up as a chain of asynchronous requests. A search reply fills album records
 * from a reused pool, the first usable address among them leads to a picture request, and the
 * picture is stored in that same record. Open requests sit in two maps keyed by request id,
 * pictures in one, searches and texts in the other; finished ids queue up and are handled one by
 * one from a timer. A generation counter, raised by Reset(), marks replies of superseded look-ups,
 * so Reset() must run before a request's entry is recorded.
 */
#include "coverart.h"

#include "webserviceconfig.h"
#include "weblog.h"
#include "outsidepictures.h"

#include <QPixmap>
#include <QTimer>

namespace BASS {

namespace {

const int kProcessDelayMs = 100;

// Gives the {3} value of the store template for the codes 1 to 6; the array must keep the order of
// the Source enum. Code 3 reads codes[2], "DE"; a code outside the range gives an empty string.
QString countryCode(int source)
{
    static const char *const codes[] = {"US", "UK", "DE", "FR", "JP", "CA"};
    return source >= 1 && source <= 6 ? QLatin1String(codes[source - 1]) : QString();
}

} // namespace

CoverArt::CoverArt()
    : QObject(nullptr)
{
    // The signals name the types as the class sees them.
    qRegisterMetaType<BASS::CoverArt::coverArtType>();
    qRegisterMetaType<BASS::CoverArt::status>();
    qRegisterMetaType<BASS::CoverArt::coverArtType>("CoverArt::coverArtType");
    qRegisterMetaType<BASS::CoverArt::status>("CoverArt::status");
    // Both presets read the service configuration once, here, while GetCoverArtURL() reads it on
    // each call.
    m_WebSiteLyrics = lyricsPreset();
    m_WebSiteArtistInfo = artistInfoPreset();
    coverArtHttp = new CCoverArtHttp(this);
    connect(coverArtHttp, &CCoverArtHttp::sig_Finished, this, &CoverArt::slot_coverArtFinished);
    m_errorText.clear();
    Reset();
    ClearDownloads();
}

CoverArt::~CoverArt()
{
    // Deleted here and not left to the QObject parent, whose child clean-up would run only after
    // this class's members are gone.
    delete coverArtHttp;
    coverArtHttp = nullptr;
    m_currentAlbum.reset();
}

QString CoverArt::statusText(int value)
{
    switch (value) {
    case STATUS_SEARCHING:
        return tr("Searching for cover art...");
    case STATUS_FOUND:
        return tr("Cover art found");
    case STATUS_NOT_FOUND:
        return tr("Cover art not found");
    case STATUS_LYRICS_SEARCHING:
        return tr("Searching for lyrics...");
    case STATUS_LYRICS_FOUND:
        return tr("Lyrics Found");
    case STATUS_LYRICS_NOT_FOUND:
        return tr("Lyrics not found");
    default:
        return QString();
    }
}

QString CoverArt::sourceName(int source)
{
    if (source >= 1 && source <= 6)
        return countryCode(source).toLower();
    if (source == SourceImagesSmall || source == SourceImagesAny)
        return QStringLiteral("Google");
    return QString();
}

QString CoverArt::sourceDisplayName(int source)
{
    static const char *const names[] = {"USA", "United Kingdom", "Germany", "France", "Japan", "Canada"};
    if (source >= 1 && source <= 6)
        return QLatin1String(names[source - 1]);
    if (source == SourceImagesSmall || source == SourceImagesAny)
        return QStringLiteral("Google");
    return QString();
}

QString CoverArt::errorText() const
{
    if (!m_errorText.isEmpty() || !coverArtHttp)
        return m_errorText;
    return coverArtHttp->errorString();
}

QString CoverArt::encodeComponent(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

void CoverArt::StartCoverArt(const CDownloadInfo &song)
{
    if (song.imageUrl().isEmpty()) {
        DownloadAlbumInfo(song);
        return;
    }
    // The stream's metadata names the picture: fetch it directly.
    Reset();
    QSharedPointer<AlbumInfo> album = GetNextAlbumInfo();
    album->setSmallImageUrl(song.imageUrl());
    album->setAlbum(song.album());
    m_selectedAlbum = 0;
    m_currentAlbum = album;
    GetCoverArtFile();
}

void CoverArt::StartCoverArt(const CDownloadInfo &song, bool withArtistInfo)
{
    // The cover look-up goes first because its Reset() clears the artist text and raises the
    // generation. Artist information requested before it would count as stale when the reply came.
    StartCoverArt(song);
    if (withArtistInfo)
        GetArtistInfo(song);
}

void CoverArt::Stop()
{
    // With both maps empty, a reply that still comes in matches no entry, and slot_coverArtEnd()
    // drops its record without parsing.
    ClearDownloads();
    Reset();
    if (coverArtHttp)
        coverArtHttp->Abort();
}

// Starts a new generation and makes the pool ready for refilling. Records are cleared in place,
// not replaced, so a pointer obtained earlier from albumInfo() sees its record emptied and perhaps
// refilled. The lyrics text and the open look-ups are left alone.
void CoverArt::Reset()
{
    ++m_generation;
    m_poolCursor = 0;
    m_currentAlbum.reset();
    m_selectedAlbum = 0;
    m_artistInfoText.clear();
    for (const auto &album : m_albumPool)
        album->Clear();
}

void CoverArt::ClearDownloads()
{
    DownloadInfo.clear();
    m_fileDownloads.clear();
}

// Looks only among searches and texts, as picture entries live in the other map. The source is not
// compared: the same track at another source counts as already running.
bool CoverArt::IsDownloading(int kind, const CDownloadInfo &song) const
{
    const QString wanted = song.artistTitle();
    for (const auto &entry : DownloadInfo) {
        if (entry->kind == kind && entry->artistTitle() == wanted)
            return true;
    }
    return false;
}

// Builds the search address, or returns an empty string when the source has no template or lacks
// its configuration. Artist and title are encoded before they are put in, so braces in a track
// name arrive as %7B and %7D and cannot pass for a placeholder in the next replacement.
QString CoverArt::GetCoverArtURL(int source, const QString &artistText, const QString &titleText) const
{
    QString title = titleText;
    int cut = title.indexOf(QLatin1Char('('));
    // Only a bracket past the first character cuts the title: "Song (Live)" is cut at 5 and
    // becomes "Song", while "(Intro) Song" has its bracket at 0 and stays whole.
    if (cut > 0) {
        title.truncate(cut);
    } else {
        cut = title.indexOf(QLatin1Char('['));
        if (cut > 0)
            title.truncate(cut);
    }
    QString artist = artistText;
    artist.replace(QChar(0x60), QChar(0x27));
    title.replace(QChar(0x60), QChar(0x27));
    // Trimmed before encoding, so the blank before a cut-off "(" goes too.
    artist = encodeComponent(artist.trimmed());
    title = encodeComponent(title.trimmed());
    QString search = artist + QLatin1String(" - ") + title;
    search.replace(QLatin1Char(' '), QLatin1Char('+'));
    search.remove(QLatin1String("&#"));

    const WebServiceConfig &config = WebServiceConfig::global();
    QString address;
    switch (source) {
    case SourceImagesSmall:
    case SourceImagesAny:
        if (config.imageSearchUrl.isEmpty())
            return QString();
        address = WebServiceConfig::base(config.imageSearchUrl)
            + QLatin1String("/ajax/services/search/images?v=1.0&q={2}&start=1&filter=0&rsz=8");
        if (source == SourceImagesSmall)
            address += QLatin1String("&imgsz=small");
        address.replace(QLatin1String("{2}"), search);
        return address;
    case SourceLastFM:
        if (config.lastFmServiceUrl.isEmpty() || config.lastFmApiKey.isEmpty())
            return QString();
        address = WebServiceConfig::base(config.lastFmServiceUrl)
            + QLatin1String("/2.0/?method=track.getinfo&api_key=") + encodeComponent(config.lastFmApiKey)
            + QLatin1String("&artist={1}&track={2}");
        address.replace(QLatin1String("{1}"), artist);
        address.replace(QLatin1String("{2}"), title);
        return address;
    case SourceCustom:
        // Here {1} is the title and {2} the joined artist and title, unlike the store template
        // below, where {1} is the artist and {2} the title.
        address = m_CustomURL;
        address.replace(QLatin1String("{2}"), search);
        address.replace(QLatin1String("{1}"), title);
        return address;
    default:
        break;
    }
    if (source >= SourceStoreUS && source <= SourceStoreCA) {
        address = config.storeCoverArtTemplate;
        address.replace(QLatin1String("{1}"), artist);
        address.replace(QLatin1String("{2}"), title);
        address.replace(QLatin1String("{3}"), countryCode(source));
        return address;
    }
    return QString(); // 7 and codes without a template
}

// Does nothing for an empty song or a track already being searched. Reset() runs before the entry
// takes m_generation, so the entry belongs to the new look-up. A request that cannot start has id
// 0; it is closed with COVER_ART_END and leaves no entry.
void CoverArt::DownloadAlbumInfo(const CDownloadInfo &song)
{
    if (!coverArtHttp || IsDownloading(CDownloadInfo::KindCoverArt, song) || song.isEmpty())
        return;
    SendCoverArtEvent(COVER_ART_START);
    Reset();
    const QString address = GetCoverArtURL(song.source, song.artist(), song.title(true));
    SetStatus(STATUS_SEARCHING);
    const int id = coverArtHttp->Download(address, false);
    if (id == 0) {
        SendCoverArtEvent(COVER_ART_END);
        return;
    }
    qCDebug(lcCoverArt) << "Inserting httpID into DownloadInfo " << id;
    auto entry = QSharedPointer<CDownloadInfo>::create(song);
    entry->kind = CDownloadInfo::KindCoverArt;
    entry->generation = m_generation;
    DownloadInfo.insert(id, entry);
}

bool CoverArt::requestPicture(const QString &address)
{
    if (address.isEmpty() || !coverArtHttp)
        return false;
    qCDebug(lcCoverArt) << "CoverArt::GetCoverArtFile() url= " << address;
    SendCoverArtEvent(COVER_ART_FILE_START);
    const int id = coverArtHttp->Download(address, true);
    if (id == 0) {
        SendCoverArtEvent(COVER_ART_END);
        SendCoverArtEvent(COVER_ART_FILE_END);
        return false;
    }
    // The entry needs no song: its kind routes the reply, and its generation tells whether the
    // picture is still wanted.
    auto entry = QSharedPointer<CDownloadInfo>::create();
    entry->kind = CDownloadInfo::KindPicture;
    entry->generation = m_generation;
    m_fileDownloads.insert(id, entry);
    return true;
}

// Walks the pool from m_selectedAlbum to the first record with an address. If records 0 and 1 have
// none and 2 has one, the index stops at 2 and m_currentAlbum is record 2, which later receives
// the picture. The result is false when the pool ends or the request cannot start.
bool CoverArt::GetCoverArtFile()
{
    for (;;) {
        if (m_albumPool.isEmpty() || m_selectedAlbum < 0 || m_selectedAlbum >= m_albumPool.size())
            return false;
        m_currentAlbum = m_albumPool.at(m_selectedAlbum);
        const QString address = m_currentAlbum->bestImageUrl();
        if (!address.isEmpty())
            return requestPicture(address);
        ++m_selectedAlbum;
    }
}

// The pool is created on first use and keeps its AlbumPoolSize records from then on. Once the
// cursor has passed the last one the result is null, which the parsers must check.
QSharedPointer<AlbumInfo> CoverArt::GetNextAlbumInfo()
{
    if (m_albumPool.isEmpty()) {
        for (int i = 0; i < AlbumPoolSize; ++i)
            m_albumPool.append(QSharedPointer<AlbumInfo>::create());
    }
    if (m_poolCursor < 0 || m_poolCursor >= AlbumPoolSize)
        return QSharedPointer<AlbumInfo>();
    return m_albumPool.at(m_poolCursor++);
}

void CoverArt::SendCoverArtEvent(coverArtType type)
{
    qCDebug(lcCoverArt) << "CoverArt::SendCoverArtEvent " << int(type);
    Q_EMIT sig_coverArtProcess(type);
}

void CoverArt::SetStatus(status value)
{
    Q_EMIT sig_statusChanged(value);
}

void CoverArt::RemoveFileDownload(int id)
{
    m_fileDownloads.remove(id);
}

void CoverArt::RemoveDownload(int id)
{
    DownloadInfo.remove(id);
}

QSharedPointer<CDownloadInfo> CoverArt::FindFileDownload(int id) const
{
    return m_fileDownloads.value(id);
}

QSharedPointer<CDownloadInfo> CoverArt::FindDownload(int id) const
{
    return DownloadInfo.value(id);
}

// Gives a form for comparing names, not for display, so both sides of a comparison must pass
// through it. "Guns N' Roses" becomes "guns n roses" and "A-Ha" becomes "a ha".
QString CoverArt::NormalizeName(const QString &text) const
{
    QString name = text.toLower();
    name.remove(QLatin1Char(','));
    name.remove(QLatin1Char('.'));
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    name.remove(QLatin1Char('\''));
    name.remove(QLatin1String(" the "));
    name.remove(QLatin1String(" and "));
    name.remove(QLatin1String(" with "));
    name.replace(QLatin1String(" & "), QLatin1String(" and "));
    return name.trimmed();
}

void CoverArt::slot_coverArtFinished(const CCoverArtHttp::httpInfo *info)
{
    if (!info)
        return;
    if (info->error)
        qCDebug(lcCoverArt) << "slot_coverArtFinished Error: " << errorText();
    // Only the id is kept; the record is looked up again when the timer fires. By then the
    // getter's signal has returned, so its record can be removed, and the entry is in its map even
    // if the signal came from within Download().
    m_finishedIds.append(info->id);
    QTimer::singleShot(kProcessDelayMs, this, &CoverArt::slot_coverArtEnd);
}

void CoverArt::slot_coverArtEnd()
{
    if (m_finishedIds.isEmpty())
        return;
    const int id = m_finishedIds.takeFirst();
    QSharedPointer<CDownloadInfo> entry = FindDownload(id);
    if (!entry)
        entry = FindFileDownload(id);
    if (!entry) {
        qCDebug(lcCoverArt) << "DownloadInfo not found for http id " << id;
        if (coverArtHttp)
            coverArtHttp->Remove(id);
        SendCoverArtEvent(COVER_ART_NOT_FOUND);
        SendCoverArtEvent(COVER_ART_END);
        return;
    }

    // A reply of an earlier look-up must not fill the records of this one.
    const bool stale = entry->kind != CDownloadInfo::KindLyrics && entry->generation != m_generation;
    bool pictureStarted = false;
    if (!stale) {
        switch (entry->kind) {
        case CDownloadInfo::KindCoverArt:
            ParseCoverArt(id);
            pictureStarted = GetCoverArtFile();
            break;
        // Lyrics are parsed whatever the generation, because DownloadLyrics() calls no Reset() and
        // a new cover look-up leaves them valid.
        case CDownloadInfo::KindLyrics:
            ParseLyrics(id);
            break;
        case CDownloadInfo::KindArtistInfo:
            ParseArtistInfo(id);
            break;
        case CDownloadInfo::KindPicture:
            if (m_currentAlbum && coverArtHttp) {
                const CCoverArtHttp::httpInfo *record = coverArtHttp->FindById(id);
                QPixmap picture;
                if (record && !record->error && !record->data.isEmpty() && QT_EXT::loadOutsidePixmap(picture, record->data)) {
                    m_currentAlbum->setPicture(picture);
                    entry->imageLoaded = true;
                }
            }
            break;
        default:
            break;
        }
    }

    // Cleaned up only now, because the parsers find entry and record by id. The shared pointer
    // keeps the entry readable for the events below, and a listener that reacts to them finds this
    // look-up already closed.
    if (entry->kind == CDownloadInfo::KindPicture)
        RemoveFileDownload(id);
    else
        RemoveDownload(id);
    if (coverArtHttp)
        coverArtHttp->Remove(id);

    if (!stale) {
        if (entry->kind == CDownloadInfo::KindPicture)
            SendCoverArtEvent(entry->imageLoaded ? COVER_ART_FILE_END : COVER_ART_NOT_FOUND);
        else if (entry->kind == CDownloadInfo::KindCoverArt && !pictureStarted)
            SendCoverArtEvent(COVER_ART_NOT_FOUND);
    }
    // Sent for each entry handled here, whatever its kind and even when stale. A search that found
    // an address sends it while the picture is still loading, and the picture's own reply sends it
    // again.
    SendCoverArtEvent(COVER_ART_END);
}

void CoverArt::ParseCoverArt(int id)
{
    if (!coverArtHttp)
        return;
    const CCoverArtHttp::httpInfo *record = coverArtHttp->FindById(id);
    if (!record || record->error)
        return;
    SetStatus(STATUS_SEARCHING);
    const QSharedPointer<CDownloadInfo> entry = FindDownload(id);
    if (!entry)
        return;
    qCDebug(lcCoverArt) << "CoverArt::ParseCoverArt id,country " << id << entry->source;
    switch (entry->source) {
    case SourceStoreUS:
    case SourceStoreUK:
    case SourceStoreDE:
    case SourceStoreFR:
    case SourceStoreJP:
    case SourceStoreCA:
        ParseOndavia(id);
        break;
    case SourceImagesSmall:
    case SourceImagesAny:
        ParseGoogleImages(id);
        break;
    case SourceLastFM:
        ParseLastFM(id);
        break;
    case SourceCustom:
        ParseCustomImages(id);
        break;
    default:
        break;
    }
}

} // namespace BASS
