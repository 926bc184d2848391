// Artist information and lyrics: scraped from web pages described by a
// web-site record.
#include "coverart.h"

#include "htmlsanitizer.h"
#include "webserviceconfig.h"
#include "weblog.h"

#include <QUrl>

namespace BASS {

using QT_EXT::QtTextParse;

namespace {

// Limits the refreshes followed in one look-up, so pages that refresh to each other cannot keep it
// going for ever.
const int kMaxRefreshes = 5;

// Upper-case first letter, or lower-case for words beginning "for"/"and".
QString rebuildWords(const QString &text, const QString &separator)
{
    // Blanks in a row leave no empty word, so at(0) is valid. With "-" as separator, "let it be"
    // becomes "Let-It-Be" and "Songs For You" becomes "Songs-for-You".
    QStringList words;
    for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1String("for"), Qt::CaseInsensitive)
            || word.startsWith(QLatin1String("and"), Qt::CaseInsensitive))
            word[0] = word.at(0).toLower();
        else
            word[0] = word.at(0).toUpper();
        // Characters that would end the path part of the address.
        word.replace(QLatin1Char('%'), QLatin1String("%25"));
        // The percent sign had to be replaced before these: done afterwards, it would turn the
        // "%2F" made here into "%252F".
        word.replace(QLatin1Char('/'), QLatin1String("%2F"));
        word.replace(QLatin1Char('?'), QLatin1String("%3F"));
        word.replace(QLatin1Char('#'), QLatin1String("%23"));
        words << word;
    }
    return words.join(separator.isEmpty() ? QStringLiteral(" ") : separator);
}

} // namespace

WebSiteInfo CoverArt::artistInfoPreset()
{
    const WebServiceConfig &config = WebServiceConfig::global();
    WebSiteInfo site;
    if (!config.lastFmWebUrl.isEmpty())
        site.m_Url = WebServiceConfig::base(config.lastFmWebUrl) + QLatin1String("/music/%artist%/+wiki");
    site.m_Separator = QStringLiteral("+");
    site.m_Start = QStringLiteral("<div id=\"wiki\">");
    site.m_End = QStringLiteral("</div>");
    site.m_NotFound = QLatin1String("<html><b>") + tr("Nothing found about") + QLatin1Char(' ')
        + QLatin1String("%artist%") + QLatin1String("</b><br>");
    // The link must keep the exact form "?q=%artist%": notFoundArtistText() searches for it to put
    // the URL-encoded name there and the HTML-escaped one elsewhere.
    if (!config.webSearchUrl.isEmpty()) {
        site.m_NotFound += QLatin1String("<a href=\"") + WebServiceConfig::base(config.webSearchUrl)
            + QLatin1String("?q=%artist%") + QLatin1String("\">") + QLatin1Char(' ')
            + tr("Click here to search Google in your default browser") + QLatin1String("</a>");
    }
    site.m_NotFound += QLatin1String("</html>");
    return site;
}

// Sets no not-found text, since ParseLyrics() tells a miss through the status and an empty lyrics
// text.
WebSiteInfo CoverArt::lyricsPreset()
{
    const WebServiceConfig &config = WebServiceConfig::global();
    WebSiteInfo site;
    if (!config.lyricsSiteUrl.isEmpty())
        site.m_Url = WebServiceConfig::base(config.lyricsSiteUrl) + QLatin1String("/%artist%/%title%-Lyrics.html");
    site.m_Separator = QStringLiteral("-");
    site.m_Start = QStringLiteral("<td class=\"td1\">");
    site.m_End = QStringLiteral("</td>");
    return site;
}

QString CoverArt::notFoundArtistText(const QString &artist) const
{
    QString text = m_WebSiteArtistInfo.m_NotFound;
    // The artist comes from stream metadata: encoded in the link, escaped in
    // the text.
    text.replace(QLatin1String("?q=%artist%"), QLatin1String("?q=") + encodeComponent(artist));
    // Comes second because it replaces every %artist% that is left; run first, it would put the
    // HTML form into the link as well.
    text.replace(QLatin1String("%artist%"), escapeHtml(artist));
    return text;
}

void CoverArt::GetArtistInfo(const CDownloadInfo &song)
{
    if (!coverArtHttp || IsDownloading(CDownloadInfo::KindArtistInfo, song) || song.artist().isEmpty())
        return;
    QString artist = encodeComponent(song.artist());
    if (!m_WebSiteArtistInfo.m_Separator.isEmpty())
        artist.replace(QLatin1Char(' '), m_WebSiteArtistInfo.m_Separator);
    // The percent escapes are lowered along with the name, "%C3" becoming "%c3", which means the
    // same in a URL.
    artist = artist.toLower();
    QString address = m_WebSiteArtistInfo.m_Url;
    address.replace(QLatin1String("%artist%"), artist);
    DownloadArtistInfo(song, address);
}

// Serves the first request and each refresh that follows. It makes no IsDownloading() check of its
// own: when a refresh is followed, the entry of the refreshing page is still in DownloadInfo and
// would block the next request.
void CoverArt::DownloadArtistInfo(const CDownloadInfo &song, const QString &url)
{
    qCDebug(lcCoverArt) << "Start Download Artist Info " << url;
    SetStatus(STATUS_ARTIST_INFO_SEARCHING);
    SendCoverArtEvent(ARTIST_INFO_START);
    const int id = coverArtHttp ? coverArtHttp->Download(url, false) : 0;
    if (id == 0) {
        SendCoverArtEvent(ARTIST_INFO_END);
        return;
    }
    // The copy carries the refresh count along, which is how the limit holds from page to page.
    auto entry = QSharedPointer<CDownloadInfo>::create(song);
    entry->kind = CDownloadInfo::KindArtistInfo;
    entry->generation = m_generation;
    DownloadInfo.insert(id, entry);
}

// Turns the artist page into display text, or follows a refresh and leaves the text to the next
// page's reply. A miss sets no status; listeners get ARTIST_INFO_END and find the not-found text
// in artistInfoText().
void CoverArt::ParseArtistInfo(int id)
{
    const QSharedPointer<CDownloadInfo> entry = FindDownload(id);
    const CCoverArtHttp::httpInfo *record = coverArtHttp ? coverArtHttp->FindById(id) : nullptr;
    if (!entry || !record)
        return;
    qCDebug(lcCoverArt) << "Start Parse Artist Info";
    m_artistInfoText.clear();
    QtTextParse parse(record->text);
    if (parse.contains(QStringLiteral("meta http-equiv=\"refresh\""))) {
        qCDebug(lcCoverArt) << "Artist Info Redirecting...";
        parse.skipPast(QStringLiteral("url="));
        QString address = parse.readUpTo(QStringLiteral("\"")).trimmed();
        // The address was written inside an HTML attribute, so "&amp;" must become "&" before it
        // is used as a URL.
        QT_EXT::decodeXmlEntities(address);
        if (!address.isEmpty() && entry->refreshes < kMaxRefreshes) {
            // Resolved against the page's own URL, so a refresh to a bare path such as
            // "/music/abc" keeps the page's scheme and host.
            address = QString::fromUtf8(QUrl(record->url).resolved(QUrl(address)).toEncoded());
            qCDebug(lcCoverArt) << "Artist info redirecting to " << address;
            CDownloadInfo next(*entry);
            next.refreshes = entry->refreshes + 1;
            DownloadArtistInfo(next, address);
        }
        return;
    }
    const WebSiteInfo &site = m_WebSiteArtistInfo;
    if (parse.contains(site.m_Start)) {
        parse.skipPast(site.m_Start);
        if (!site.m_Second.isEmpty())
            parse.skipPast(site.m_Second);
        if (!site.m_Third.isEmpty())
            parse.skipPast(site.m_Third);
        QString text = parse.readUpTo(site.m_End);
        // Site-relative artist links lead nowhere in the program's view:
        // they are made absolute to the site the page came from.
        QString linkBase = site.m_LinkBase;
        // Without a configured base, the page's URL is cut down to scheme and host. If it has no
        // host either, the links stay as they are.
        if (linkBase.isEmpty()) {
            const QUrl page(record->url);
            if (page.isValid() && !page.host().isEmpty())
                linkBase = page.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
        }
        if (!linkBase.isEmpty())
            text.replace(QLatin1String("href=\"/artist/"),
                         QLatin1String("href=\"") + WebServiceConfig::base(linkBase) + QLatin1String("/artist/"));
        // Runs after the link rewriting, so the rewritten links pass through the sanitizer with
        // the rest.
        m_artistInfoText = sanitizeHtml(text);
    }
    // A page without the start marker ends here too, as the text was cleared at the beginning.
    if (m_artistInfoText.trimmed().isEmpty()) {
        qCDebug(lcCoverArt) << "Artist Info Not Found";
        m_artistInfoText = notFoundArtistText(entry->artist());
    } else {
        qCDebug(lcCoverArt) << "Artist Info Found";
        SetStatus(STATUS_ARTIST_INFO_FOUND);
    }
    qCDebug(lcCoverArt) << "End Parse Artist Info";
    SendCoverArtEvent(ARTIST_INFO_END);
}

void CoverArt::DownloadLyrics(const CDownloadInfo &song)
{
    if (!coverArtHttp || IsDownloading(CDownloadInfo::KindLyrics, song) || song.artist().isEmpty()
        || song.title(true).isEmpty())
        return;
    QString artist = song.artist();
    // "Simon & Garfunkel" becomes "Simon and Garfunkel" here and "Simon-and-Garfunkel" in
    // rebuildWords(), which keeps "and" in lower case.
    artist.replace(QLatin1Char('&'), QLatin1String("and"));
    QString title = song.title(true);
    title.remove(QLatin1String("&#"));
    const QString separator = m_WebSiteLyrics.m_Separator;
    artist = rebuildWords(artist, separator);
    title = rebuildWords(title, separator);

    SetStatus(STATUS_LYRICS_SEARCHING);
    QString address = m_WebSiteLyrics.m_Url;
    address.replace(QLatin1String("%artist%"), artist);
    // rebuildWords() has turned percent signs in the artist into %25, so the name just put in
    // cannot bring along a second %title%.
    address.replace(QLatin1String("%title%"), title);
    qCDebug(lcCoverArt) << "Start Download Lyrics " << address;
    SendCoverArtEvent(LYRICS_START);
    const int id = coverArtHttp->Download(address, true);
    if (id == 0) {
        SendCoverArtEvent(LYRICS_END);
        return;
    }
    auto entry = QSharedPointer<CDownloadInfo>::create(song);
    entry->kind = CDownloadInfo::KindLyrics;
    entry->generation = m_generation;
    DownloadInfo.insert(id, entry);
}

// Clears the previous lyrics before searching the page, so a miss cannot leave another track's
// text in place. A failed request comes through here as well: without the start marker in its text
// it ends as not found.
void CoverArt::ParseLyrics(int id)
{
    const CCoverArtHttp::httpInfo *record = coverArtHttp ? coverArtHttp->FindById(id) : nullptr;
    if (!record)
        return;
    qCDebug(lcCoverArt) << "Start Parse Lyrics";
    m_lyricsText.clear();
    QtTextParse parse(record->text);
    if (parse.contains(m_WebSiteLyrics.m_Start)) {
        parse.skipPast(m_WebSiteLyrics.m_Start);
        m_lyricsText = sanitizeHtml(parse.readUpTo(m_WebSiteLyrics.m_End));
    }
    if (m_lyricsText.trimmed().isEmpty()) {
        // Text made up of blanks alone counts as a miss, and lyricsText() is then truly empty.
        m_lyricsText.clear();
        SetStatus(STATUS_LYRICS_NOT_FOUND);
    } else {
        qCDebug(lcCoverArt) << "Lyrics Found";
        SetStatus(STATUS_LYRICS_FOUND);
    }
    qCDebug(lcCoverArt) << "End Parse Lyrics";
    SendCoverArtEvent(LYRICS_END);
}

} // namespace BASS
