/*
 * Shows lists of videos as HTML pages and carries out the commands behind their links. A list is
 * made in three steps: beginList opens the table, addVideo appends a row to m_body and notes the
 * title in m_shownVideos, and finishList puts the table into the page template and shows it.
 * Results of the feed arrive through signals and videos at hand through showVideos, but both take
 * these steps. Clicks reach handleNavigation, which reads the video id and the command out of the
 * link. The search and related pages add when the feed is asked, and ask nothing while it is busy.
 */
#include "treeyoutube.h"

#include "core/mainwindowapi.h"
#include "formatting.h"
#include "jsonvariant.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "services/httpvideo.h"
#include "settings/appsettings.h"
#include "stringhelpers.h"
#include "services/youtubeapi.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

const char PageTemplate[] =
    "<html><head><title>YouTube</title><style type=\"text/css\">"
    "body { font-family: Arial, Tahoma, Verdana, Segoe UI, Sans-Serif; font-size: 9pt; "
    "background-color: lightsteelblue; background-image: none; }"
    ".clsSelPage { color: black; text-decoration: none; }"
    "table.page { border-spacing: 0; border: 0; border-collapse: collapse; font-family: Arial; font-size: 9pt; }"
    ".clsUploadDate { color: green; }"
    ".clsVideoTitle { font-weight: bold; }"
    "</style><script type=\"text/javascript\"></script></head>"
    "<body><div id=\"idDivVideos\">{VIDEOS}</div></body></html>";

// The picture's cell spans five rows: its own and the four for title, date, play button with
// duration, and bookmark link. {PLAY_URL} and {DESC} stand twice, and replacing fills both places.
const char RowTemplate[] =
    "<tr><th rowspan=\"5\" valign=\"top\"><a href=\"{PLAY_URL}\" title=\"{DESC}\">"
    "<img src=\"{THUMBNAIL}\" width=\"100\" height=\"80\" title=\"Play\"/></a></th></tr>"
    "<tr valign=\"top\" class=\"clsVideoTitle\"><td>{VIDEO_TITLE}</td></tr>"
    "<tr valign=\"top\"><td class=\"clsUploadDate\">{UPLOAD_DATE}</td></tr>"
    "<tr valign=\"top\"><td><div style=\"display:inline\"><a href=\"{PLAY_URL}\" title=\"{DESC}\">"
    "<img src=\"{PLAY_BUTTON}\" width=\"24\" height=\"24\" title=\"Play\"/></a></div>"
    "<div style=\"display:inline; padding-left:8px\">{DURATION}</div></td></tr>"
    "<tr valign=\"top\"><td><div>{ADD_TO_WISHLIST_HREF}</div></td></tr>";

// Taken by value because htmlEscape changes the text in place; the caller's text stays as it was.
QString escaped(QString text)
{
    QT_EXT::htmlEscape(text);
    return text;
}

QString siteAddress()
{
    return QT_EXT::serviceBase(AppSettings::instance().GetVideoSiteUrl());
}

QString thumbnailHost()
{
    return QT_EXT::serviceBase(AppSettings::instance().GetVideoThumbnailUrl());
}

} // namespace

TreeYouTube::TreeYouTube(QWidget *parent)
    : WebBrowserPage(parent)
    , m_playButton(resourceUrl(QStringLiteral("play_large_over.png")))
    , m_feed(new YouTubeAPI)
    , m_actionVLC(new QAction(tr("VLC player"), this))
    , m_actionBrowser(new QAction(tr("Default browser"), this))
    , m_actionPlayer(new QAction(tr("Mini player"), this))
{
    m_feed->setParent(this);
    connect(m_feed, &YouTubeAPI::signal_VideoFound, this, &TreeYouTube::slot_VideoFound);
    connect(m_feed, &YouTubeAPI::signal_VideosReady, this, &TreeYouTube::slot_VideosReady);
    connect(m_actionVLC, &QAction::triggered, this, &TreeYouTube::slot_actionVLCPlayer);
    connect(m_actionBrowser, &QAction::triggered, this, &TreeYouTube::slot_actionBrowser);
    connect(m_actionPlayer, &QAction::triggered, this, &TreeYouTube::slot_actionPlayer);
}

TreeYouTube::~TreeYouTube() = default;

// The link reads base, "&video_id=", encoded id, "&", command. handleNavigation takes it apart
// again, so both must keep to the same form.
QString TreeYouTube::rowLink(const QString &videoId, const QString &command)
{
    return linkBase() + QStringLiteral("&video_id=") + encodeLinkId(videoId) + QLatin1Char('&') + command;
}

void TreeYouTube::enableStatusMessages()
{
    // A second call must not go on, since showEmptyPage would wipe the list on show.
    if (m_statusOn)
        return;
    m_statusOn = true;
    WebBrowserPage::enableStatusMessages();
    showEmptyPage();
}

void TreeYouTube::pageTemplate(QString &out)
{
    out = QString::fromLatin1(PageTemplate);
}

void TreeYouTube::fillTemplate(QString &text)
{
    text.replace(QLatin1String("{VIDEOS}"), m_body);
}

// Leaves m_body alone, so a notice such as "Loading..." does not disturb the rows collected so
// far.
void TreeYouTube::showTemplateWith(const QString &videos)
{
    QString page;
    pageTemplate(page);
    page.replace(QLatin1String("{VIDEOS}"), videos);
    showHtml(page);
}

void TreeYouTube::showHtml(const QString &page)
{
    m_shownHtml = page;
    // Comes before setHtml, so that the mark already stands when the new content starts to load.
    markContentFromProgram();
    setHtml(page, QUrl());
}

void TreeYouTube::showEmptyPage()
{
    showTemplateWith(QString());
}

void TreeYouTube::showLoadingPage()
{
    showTemplateWith(tr("Loading") + QStringLiteral("..."));
}

void TreeYouTube::showNothingFound()
{
    showTemplateWith(tr("Nothing found"));
}

void TreeYouTube::showPage(int page, bool force)
{
    if (page == currentPage() && !force)
        return;
    setCurrentPage(page);
    // All videos stand on one page: the body holds no paging tag.
    buildPageLinks(m_body, 1, page);
    // Request 0 without an error: the page is drawn again from m_body, and no error text is read
    // from the feed.
    finishList(0, false);
}

void TreeYouTube::setStatusText(const QString &text)
{
    emit signal_updateStatusText(this, text);
}

void TreeYouTube::beginList()
{
    setStatusText(tr("Loading") + QStringLiteral("..."));
    // Both stores are emptied together: the titles must match the rows on show, and finishList
    // takes an empty m_shownVideos as nothing found. The table stays open here so that addVideo
    // can append to it.
    m_shownVideos.clear();
    m_body = QStringLiteral("<table class=\"tblMain\">");
}

void TreeYouTube::addVideo(const DownloadVideo &record)
{
    MainWindowApi *window = mainWindowApi();
    const QString &id = record.videoId;
    const bool bookmarked = !id.isEmpty() && window && window->isVideoInWishList(id);
    // A record without an id gets an empty link, as no command could name its video.
    const QString playLink = id.isEmpty() ? QString() : rowLink(id, QStringLiteral("cmd6"));

    QString row = QString::fromLatin1(RowTemplate);
    replaceTag(row, "{PLAY_BUTTON}", m_playButton);
    row.replace(QLatin1String("{VIDEO_TITLE}"), escaped(record.title));
    // Cut before it is escaped: cutting at 120 afterwards could split an entity such as "&amp;" in
    // the middle.
    row.replace(QLatin1String("{DESC}"), escaped(record.description.size() > 120 ? record.description.left(120)
                                                                                : record.description));
    // A thumbnail of another video (or another site) gives way to the
    // site's own of this id.
    const QString thumbnail = !id.isEmpty() && record.thumbnailUrl.contains(id)
        ? record.thumbnailUrl
        : thumbnailHost() + QStringLiteral("/vi/%1/default.jpg").arg(QT_EXT::toPercentEncoding(id));
    row.replace(QLatin1String("{THUMBNAIL}"), escaped(thumbnail));
    // The link joins its parts with "&", which has to be escaped inside an attribute; the browser
    // turns it back before the click is reported.
    row.replace(QLatin1String("{PLAY_URL}"), escaped(playLink));
    row.replace(QLatin1String("{UPLOAD_DATE}"), escaped(record.publishedText()));
    // A bookmarked video shows the link to remove it and no duration, another one its duration and
    // no link. The unused tag is replaced by nothing, or it would appear as text.
    if (bookmarked) {
        row.replace(QLatin1String("{ADD_TO_WISHLIST_HREF}"),
                    QStringLiteral("<a href=\"%1\">%2</a>")
                        .arg(escaped(rowLink(id, QStringLiteral("cmd3"))), escaped(tr("Remove from bookmarks"))));
        row.replace(QLatin1String("{DURATION}"), QString());
    } else {
        row.replace(QLatin1String("{DURATION}"), escaped(record.durationText()));
        row.replace(QLatin1String("{ADD_TO_WISHLIST_HREF}"), QString());
    }
    // Keyed by id: a video listed twice has two rows but one title here, that of the later record.
    m_shownVideos.insert(id, record.title);
    m_body += row;
    videoAdded(record);
}

// Does nothing here. It is called once the record's row is in m_body and its title is noted.
void TreeYouTube::videoAdded(const DownloadVideo &record)
{
    Q_UNUSED(record)
}

// Does nothing here. It gets the filled page by reference just before it is shown, so changes made
// to it reach the screen; it is not called when the list is empty.
void TreeYouTube::beforeShow(QString &page, int requestId, bool error)
{
    Q_UNUSED(page) Q_UNUSED(requestId) Q_UNUSED(error)
}

void TreeYouTube::finishList(int requestId, bool error)
{
    setStatusText(QString());
    // An error does not discard the list: rows that came before it are still shown, and without
    // any the page says "Nothing found" while the status text names the error.
    if (error)
        setStatusText(m_feed->requestErrorString(requestId));
    if (m_shownVideos.isEmpty()) {
        showNothingFound();
        return;
    }
    QString page;
    pageTemplate(page);
    QString body = m_body + QStringLiteral("</table>");
    // fillTemplate reads m_body, so the closed table is swapped in for that call and out again
    // afterwards. m_body thus stays open, and drawing the same list again does not add a second
    // closing tag.
    std::swap(body, m_body);
    fillTemplate(page);
    std::swap(body, m_body);
    beforeShow(page, requestId, error);
    showHtml(page);
}

void TreeYouTube::showVideos(const QList<Video *> &videos)
{
    beginList();
    for (const Video *video : videos) {
        if (video)
            addVideo(video->record());
    }
    // Forced, because the current page may be 1 already and the new list would then not be drawn.
    showPage(1, true);
}

void TreeYouTube::showVideosByTitle(QList<QSharedPointer<Video>> videos)
{
    // Ignores case, and videos with equal titles keep their order. The comparison follows both
    // pointers, so the list must hold no null.
    std::stable_sort(videos.begin(), videos.end(), [](const QSharedPointer<Video> &a, const QSharedPointer<Video> &b) {
        return a->title().compare(b->title(), Qt::CaseInsensitive) < 0;
    });
    // The plain pointers stay good until the return, as the parameter still holds the shared ones.
    QList<Video *> plain;
    for (const auto &video : qAsConst(videos))
        plain << video.data();
    showVideos(plain);
}

bool TreeYouTube::openVideo(const QString &address, const QString &title, int mode)
{
    const QString site = siteAddress();
    // With an empty site address the search text would shrink to "/watch" and match pages of other
    // sites, so that case is refused first.
    if (site.isEmpty() || !address.contains(site + QStringLiteral("/watch")))
        return false;
    const QString id = HttpVideo::videoIdFromUrl(address, QStringLiteral("watch?v="));
    // Must come before the menu or the timer, because the actions take the id from
    // m_currentVideoId. A missing title is replaced by the video's address.
    setCurrentVideo(id, title.isEmpty() ? site + QStringLiteral("/v/") + id : title);
    if (mode == 0) {
        QMenu menu(this);
        menu.addAction(m_actionBrowser);
        menu.addSeparator();
        menu.addAction(m_actionVLC);
        menu.addSeparator();
        menu.addAction(m_actionPlayer);
        QT_EXT::setMenuAccelerators(menu.actions(), true);
        QT_EXT::execMenu(&menu, QCursor::pos());
        return true;
    }
    // Mode 1 is the browser, 2 the mini player and any other value VLC; 0 has returned above after
    // its menu, even if nothing was chosen there.
    QAction *action = mode == 1 ? m_actionBrowser : mode == 2 ? m_actionPlayer : m_actionVLC;
    // The action runs half a second later and reads the current video at that time. Being the
    // timer's context, it cancels the call if it is deleted before then.
    QTimer::singleShot(500, action, &QAction::trigger);
    return true;
}

void TreeYouTube::slot_actionBrowser()
{
    if (MainWindowApi *window = mainWindowApi())
        window->playYouTubeUrl(m_currentVideoId, 1);
}

void TreeYouTube::slot_actionPlayer()
{
    if (MainWindowApi *window = mainWindowApi())
        window->playYouTubeUrl(m_currentVideoId, 2);
}

void TreeYouTube::slot_actionVLCPlayer()
{
    if (MainWindowApi *window = mainWindowApi())
        window->videoPlayerCommand(0, m_currentVideoId, false);
}

void TreeYouTube::slot_VideoFound(DownloadVideo video)
{
    addVideo(video);
}

void TreeYouTube::slot_VideosReady(int requestId, bool error)
{
    finishList(requestId, error);
}

void TreeYouTube::linkClicked(const QUrl &url, bool &accept)
{
    handleNavigation(url.toString(), accept);
}

void TreeYouTube::handleNavigation(const QString &address, bool &accept)
{
    // Runs for outside links too; for those its decision about accept stands, as the method
    // returns right after.
    handleLink(address, accept);
    if (!isInternalLink(address))
        return;
    const QString id = decodeLinkId(HttpVideo::videoIdFromUrl(address, QStringLiteral("&video_id=")));
    const QString commands = address.mid(linkBase().size());
    MainWindowApi *window = mainWindowApi();
    if (commands.contains(QLatin1String("cmd6")) || commands.contains(QLatin1String("cmd4"))) {
        // An id that is not in the list gives an empty title, for which openVideo puts in the
        // address.
        const QString title = m_shownVideos.value(id);
        // Built with "/watch" after the site address, the form openVideo insists on.
        const QString watch = siteAddress() + QStringLiteral("/watch?v=") + id;
        if (commands.contains(QLatin1String("cmd4")))
            emit signal_downloadVideo(watch);
        else
            openVideo(watch, title, 0);
    } else if (commands.contains(QLatin1String("cmd2"))) {
        if (window)
            window->addVideoToWishList(id);
    } else if (commands.contains(QLatin1String("cmd3"))) {
        if (window)
            window->removeVideoFromWishList(id);
    }
    setFocus();
    // An internal link is a command and not a page, so the browser must not go there.
    accept = false;
}

// ---- the search list ----------------------------------------------------------------

TreeYouTubeSearch::TreeYouTubeSearch(QWidget *parent) : TreeYouTube(parent) {}

void TreeYouTubeSearch::search(const QString &text, bool runNow)
{
    if (text.isEmpty() || text == m_lastSearch)
        return;
    if (isPageLoaded()) {
        if (runNow)
            startSearch(text);
        return;
    }
    // The page is not loaded yet, so the text is kept and loadFinished starts the search. Another
    // text given before that replaces this one.
    m_lastSearch = text;
    m_searchPending = true;
}

void TreeYouTubeSearch::startSearch(const QString &text)
{
    if (text.isEmpty())
        return;
    if (feed()->isBusy()) {
        if (MainWindowApi *window = mainWindowApi())
            window->showStatusMessage(tr("Application is currently working"), 0);
        return;
    }
    // Noted only after the busy check, so that search does not take a refused text for one already
    // searched.
    m_lastSearch = text;
    beginList();
    feed()->search(text);
}

void TreeYouTubeSearch::handleNavigation(const QString &address, bool &accept)
{
    if (isInternalLink(address) && address.indexOf(QLatin1String("search"), 1) > 0) {
        const int at = address.indexOf(QLatin1String("search?q="));
        // "search?q=" has nine characters: "search?q=abba%20gold" gives "abba gold". Without it
        // the text is empty and startSearch does nothing.
        startSearch(at < 0 ? QString() : QUrl::fromPercentEncoding(address.mid(at + 9).toUtf8()));
        accept = false;
        return;
    }
    TreeYouTube::handleNavigation(address, accept);
}

void TreeYouTubeSearch::loadFinished(bool ok)
{
    TreeYouTube::loadFinished(ok);
    if (!m_searchPending)
        return;
    // Cleared first, because the pages shown for the search end their loading here as well and
    // would start it again. startSearch is called directly, since search would refuse a text equal
    // to m_lastSearch.
    m_searchPending = false;
    if (!m_lastSearch.isEmpty())
        startSearch(m_lastSearch);
}

// ---- the related list ---------------------------------------------------------------

TreeYouTubeRelated::TreeYouTubeRelated(QWidget *parent) : TreeYouTube(parent) {}

void TreeYouTubeRelated::setVideo(const QString &videoId, const QString &title)
{
    setCurrentVideo(videoId, title);
}

void TreeYouTubeRelated::openVideoMenu(const QString &address, const QString &title)
{
    openVideo(address, title, 0);
}

void TreeYouTubeRelated::showRelated()
{
    // A video set on this page comes first, else the one the main window has. That one is then
    // kept, so later calls stay with it until another is set.
    QString id = currentVideoId();
    if (id.isEmpty()) {
        if (MainWindowApi *window = mainWindowApi())
            id = window->currentVideoId();
        setCurrentVideo(id, currentTitle());
    }
    if (id.isEmpty()) {
        QT_EXT::msgInformation(tr("No YouTube video found"));
        return;
    }
    // Checked before beginList, which would empty the list the running request is still filling.
    if (feed()->isBusy()) {
        if (MainWindowApi *window = mainWindowApi())
            window->showStatusMessage(tr("Application is currently working"), 0);
        return;
    }
    beginList();
    feed()->related(id);
}
