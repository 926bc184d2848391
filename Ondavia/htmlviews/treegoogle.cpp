/*
 * Runs two browser pages on one kind of web view: a search page filled in from program resources,
 * and the video site's own pages. For the first, initPanel loads the page, a search text waits in
 * m_searchText, and loadFinished hands it to the page's script once the search service's script is
 * known to be there. For the second, the frame builds a site address and loads it directly. A
 * click on a video link in either view stores the link in m_videoUrl and opens a menu whose
 * actions read it back. Both frames take their text from the song now playing, or from the user.
 */
#include "treegoogle.h"
#include "logcategories.h"

#include "busycursor.h"
#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "desktophelpers.h"
#include "environment.h"
#include "formatting.h"
#include "htmlviews/pageloadnotice.h"
#include "htmlviews/pagelinks.h"
#include "htmlviews/webbrowserpage.h"
#include "inputdialogs.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "services/httpvideo.h"
#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"
#include "stringhelpers.h"
#include "song.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QMenu>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

// Q_INIT_RESOURCE declares a function at global scope, so it cannot be used inside a namespace;
// this wrapper therefore stands outside the unnamed one below.
static void initSearchPageResource()
{
    Q_INIT_RESOURCE(websearch);
}

namespace {

const char SearchPage[] = ":/Vantrelo/Resources/google_wide.html";

// Callers append "/watch", "/results" or "/" directly, so the result must not end in a slash. They
// take an empty result to mean that no site is set.
QString siteAddress()
{
    return QT_EXT::serviceBase(AppSettings::instance().GetVideoSiteUrl());
}

// Artist and title of the song the current stream plays; empty without one.
QString playingTrackText()
{
    MainWindowApi *window = mainWindowApi();
    AppStream *stream = window ? window->currentStream() : nullptr;
    return stream ? stream->GetCurrentSong().artistTitle() : QString();
}

} // namespace

// ---- the search view ---------------------------------------------------------------

TreeGoogle::TreeGoogle(QWidget *parent, bool openHere)
    : AppWebBrowser(parent)
    , m_actionOpen(new QAction(tr("Open here"), this))
    , m_actionBrowser(new QAction(tr("View in default browser"), this))
    , m_actionPlayer(new QAction(tr("View in mini player"), this))
    , m_actionVLC(new QAction(tr("View in VLC player"), this))
    , m_actionBookmark(new QAction(tr("Add to bookmarks"), this))
    , m_openHere(openHere)
{
    // Registers the resources before searchPageHtml opens the page from them.
    initSearchPageResource();
    connect(m_actionOpen, &QAction::triggered, this, &TreeGoogle::slot_actionOpen);
    connect(m_actionBrowser, &QAction::triggered, this, &TreeGoogle::slot_actionBrowser);
    connect(m_actionPlayer, &QAction::triggered, this, &TreeGoogle::slot_actionPlayer);
    connect(m_actionVLC, &QAction::triggered, this, &TreeGoogle::slot_actionVLCPlayer);
    connect(m_actionBookmark, &QAction::triggered, this, &TreeGoogle::slot_actionBookmark);
    connect(page(), &QWebPage::downloadRequested, this, &TreeGoogle::slot_downloadRequested);
    page()->settings()->setAttribute(QWebSettings::PluginsEnabled, false);
    // Scripts of the pages shown here cannot open windows of their own.
    page()->settings()->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
}

TreeGoogle::~TreeGoogle() = default;

// Builds the page in memory by replacing the {SEARCH_API_SCRIPT} mark. Without a service address
// the mark becomes nothing, and if the resource cannot be opened the whole result is empty.
QString TreeGoogle::searchPageHtml()
{
    QFile file(QString::fromLatin1(SearchPage));
    QString page = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    const AppSettings &settings = AppSettings::instance();
    const QString api = QT_EXT::serviceBase(settings.GetWebSearchApiUrl());
    QString script;
    if (!api.isEmpty()) {
        QUrl address(api);
        // Starting from the address's own query keeps what it already carries: "?a=1" with the key
        // "k" becomes "?a=1&key=k". The key is encoded first, so an "&" inside it cannot begin
        // another item.
        QUrlQuery query(address);
        if (!settings.GetWebSearchApiKey().isEmpty())
            query.addQueryItem(QStringLiteral("key"),
                               QT_EXT::toPercentEncoding(settings.GetWebSearchApiKey()));
        address.setQuery(query);
        // Two encodings in this order: first the address as a URL, then that URL as an HTML
        // attribute, where the "&" between two query items has to be written "&amp;".
        script = QStringLiteral("<script type=\"text/javascript\" src=\"%1\"></script>")
                     .arg(address.toString(QUrl::FullyEncoded).toHtmlEscaped());
    }
    page.replace(QLatin1String("{SEARCH_API_SCRIPT}"), script);
    return page;
}

void TreeGoogle::enableStatusMessages()
{
    if (statusMessagesEnabled())
        return;
    const QString key = QStringLiteral("WebSearchApiUrl");
    if (QT_EXT::serviceBase(AppSettings::instance().GetWebSearchApiUrl()).isEmpty()) {
        // No results would ever fill the search page; the next search looks
        // for the address again.
        PageLoadNotice::show(this, ServiceAddresses::noticeText(key));
        // Returning before the base class call leaves the status texts off, and that is what lets
        // the next call get past the check at the top.
        ServiceAddresses::reportMissing(key);
        return;
    }
    AppWebBrowser::enableStatusMessages();
    QT_EXT::BusyCursor busy;
    // Set before setHtml, so that loadFinished finds the flag however soon the load ends.
    m_searchPageLoading = true;
    // The base address is "qrc" put before the resource path, giving
    // "qrc:/Vantrelo/Resources/google_wide.html"; relative references in the page resolve against
    // it.
    setHtml(searchPageHtml(), QUrl(QStringLiteral("qrc") + QString::fromLatin1(SearchPage)));
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(tr("Loading") + QStringLiteral("..."), 5000);
}

void TreeGoogle::loadStarted()
{
    qCDebug(lcServices) << "TreeGoogle::onLoadStarted()";
}

// Tells the search page's load from other loads by m_searchPageLoading. The result flag is not
// used: for the search page, a test run inside the page decides whether searching can begin.
void TreeGoogle::loadFinished(bool ok)
{
    Q_UNUSED(ok)
    qCDebug(lcServices) << "TreeGoogle::onLoadfinished()";
    if (m_searchPageLoading) {
        // Cleared before the test, so one setHtml is followed by one test and a later load, such
        // as that of a followed link, is not judged by it.
        m_searchPageLoading = false;
        // Without the service's script the page would stay at "Loading...".
        const QVariant came = page()->mainFrame()->evaluateJavaScript(
            QStringLiteral("typeof google != 'undefined' && !!google.load"));
        if (!came.toBool()) {
            PageLoadNotice::show(this, ServiceAddresses::unreachableText(QStringLiteral("WebSearchApiUrl"),
                                                                         tr("its search script did not load")));
            // The waiting text is not run, because startSearch would have no service behind it; it
            // stays in m_searchText.
            return;
        }
    }
    if (!m_searchText.isEmpty())
        runSearchScript(m_searchText);
}

// With the page loaded and run set, a new text replaces the old one and runs at once. Before that,
// "A" followed by "B" leaves "A" waiting, and loadFinished runs it. A waiting text is kept even
// when run is false.
void TreeGoogle::search(const QString &text, bool run)
{
    enableStatusMessages();
    // An empty text and a repeat of the stored text end here, so asking twice for the same song
    // does not search twice.
    if (text.isEmpty() || text == m_searchText)
        return;
    if (m_searchText.isEmpty())
        m_searchText = text;
    if (isPageLoaded() && run) {
        m_searchText = text;
        runSearchScript(text);
    }
}

// The text lands between single quotes in a script, so it has to pass through scriptString first;
// a title such as "Don't Stop" would otherwise end the literal early.
void TreeGoogle::runSearchScript(const QString &text)
{
    evaluateJavaScript(QStringLiteral("startSearch('%1');").arg(WebBrowserPage::scriptString(text)));
}

// Decides through accept whether the view follows the link. Video links go through the menu in
// both kinds of view; other links are followed only in a view made with openHere.
void TreeGoogle::linkClicked(const QUrl &url, bool &accept)
{
    const QString text = url.toString();
    if (text.contains(QLatin1String("watch?v="))) {
        // Stored before the menu opens, since the action slots take no argument and read the link
        // from here.
        m_videoUrl = text;
        QMenu menu(this);
        if (m_openHere) {
            menu.addAction(m_actionOpen);
            menu.addSeparator();
        }
        menu.addAction(m_actionBrowser);
        menu.addSeparator();
        menu.addAction(m_actionVLC);
        menu.addSeparator();
        menu.addAction(m_actionPlayer);
        menu.addSeparator();
        menu.addAction(m_actionBookmark);
        QT_EXT::setMenuAccelerators(menu.actions(), true);
        QAction *chosen = QT_EXT::execMenu(&menu, QCursor::pos());
        // Closing the menu without a choice gives a null action, which also differs from
        // m_actionOpen, so the link is then not followed.
        if (chosen != m_actionOpen)
            accept = false;
        return;
    }
    // Links the view does not follow go to the desktop's browser, when they
    // are web or mail addresses.
    if (!m_openHere) {
        PageLinks::openOnDesktop(text);
        accept = false;
    }
}

// Empty on purpose of the menu's design: linkClicked leaves accept as it was for this action, and
// the view itself follows the link.
void TreeGoogle::slot_actionOpen() {}

void TreeGoogle::slot_actionBrowser()
{
    // The browser and the player get web addresses only.
    if (!PageLinks::mayHandOn(m_videoUrl))
        return;
    // The main window gets the first chance to open the link; the desktop takes over when there is
    // no window or it returns false.
    MainWindowApi *window = mainWindowApi();
    if (!window || !window->openVideoUrl(m_videoUrl, 1))
        PageLinks::openOnDesktop(m_videoUrl);
}

void TreeGoogle::slot_actionVLCPlayer()
{
    if (!PageLinks::mayHandOn(m_videoUrl))
        return;
    MainWindowApi *window = mainWindowApi();
    if (!window || !window->openVideoUrl(m_videoUrl, 3))
        PageLinks::openOnDesktop(m_videoUrl);
}

void TreeGoogle::slot_actionPlayer()
{
    MainWindowApi *window = mainWindowApi();
    // The window gets the video's id here, not the whole address as in the two slots above; the
    // fallback still needs the full address.
    if (!window || !window->openVideoUrl(HttpVideo::videoIdFromUrl(m_videoUrl), 2))
        PageLinks::openOnDesktop(m_videoUrl);
}

void TreeGoogle::slot_actionBookmark()
{
    const QString site = siteAddress();
    // A link counts only when it belongs to the configured site. Without a site, or for a
    // "watch?v=" link elsewhere, the id stays empty and the user is told that no video was found.
    const QString id = !site.isEmpty() && m_videoUrl.contains(site + QStringLiteral("/watch"))
        ? HttpVideo::videoIdFromUrl(m_videoUrl, QStringLiteral("watch?v="))
        : QString();
    MainWindowApi *window = mainWindowApi();
    if (id.isEmpty() || !window) {
        QT_EXT::msgInformation(tr("Video not found"));
        return;
    }
    window->addVideoToWishList(id);
}

void TreeGoogle::slot_downloadRequested(QNetworkRequest request)
{
    QT_EXT::msgInformation(request.url().toString());
}

// ---- the Google page -----------------------------------------------------------------

TreeGoogleFrame::TreeGoogleFrame(QWidget *parent)
    : TreeRefreshBrowserFrame(parent), m_view(new TreeGoogle(this, false))
{
    setObjectName(QStringLiteral("TreeGoogleFrame"));
    setMainWidget(m_view);
    setHeaderText(tr("Google"));
    connect(m_view, &AppWebBrowser::signal_linkClicked, this, [this](QUrl url, bool &) { slot_LinkClicked(url); });
}

void TreeGoogleFrame::initPanel()
{
    // The search page stays in the view: every search runs on it.
    TreeRefreshBrowserFrame::initPanel();
    // Repeated calls are cheap: once the status texts are on, this returns at once, and until then
    // it tries the search page again.
    m_view->enableStatusMessages();
}

void TreeGoogleFrame::search(const QString &text, bool run)
{
    // The page must be on its way before the view takes the text, because a search can come before
    // the panel was ever shown.
    initPanel();
    m_view->search(text, run);
}

void TreeGoogleFrame::refresh()
{
    const QString text = playingTrackText();
    // The playing song is searched without asking unless Ctrl is held. Otherwise the input box
    // opens with that song as its first text, and cancelling it leaves the view as it is.
    if (!(QT_EXT::keyboardModifiers() & Qt::ControlModifier) && !text.isEmpty()) {
        search(text, true);
        return;
    }
    bool ok = false;
    const QString typed = QT_EXT::inputText(this, tr("Text"), tr("Enter search text"), text, &ok);
    if (ok)
        search(typed, true);
}

void TreeGoogleFrame::slot_LinkClicked(QUrl url)
{
    Q_UNUSED(url)
}

void TreeGoogleFrame::slot_downloadVideo(QString url)
{
    emit signal_downloadVideo(url);
}

// ---- the YouTube page ------------------------------------------------------------------

TreeYouTubeFrame::TreeYouTubeFrame(QWidget *parent)
    : TreeRefreshBrowserFrame(parent), m_view(new TreeGoogle(this, true))
{
    setObjectName(QStringLiteral("TreeYouTubeFrame"));
    setMainWidget(m_view);
    setHeaderText(tr("YouTube"));
}

void TreeYouTubeFrame::initPanel()
{
    if (isInitialized())
        return;
    // Status texts on, without the search page: this view shows the site.
    m_view->AppWebBrowser::enableStatusMessages();
    TreeRefreshBrowserFrame::initPanel();
}

// Unlike the Google page, this one does not ask when nothing plays: the empty text goes on to
// search and brings up the home page.
void TreeYouTubeFrame::refresh()
{
    QString text = playingTrackText();
    if (QT_EXT::keyboardModifiers() & Qt::ControlModifier)
        text = QT_EXT::inputText(this, tr("Text"), tr("Enter search text"), text);
    search(text);
}

void TreeYouTubeFrame::refreshOnce()
{
    if (m_shownOnce)
        return;
    // Set before refresh, not after: search sets it back to false when no site address is
    // configured, and a later assignment here would undo that.
    m_shownOnce = true;
    refresh();
}

// A repeated text is skipped, but an empty one is not, so asking for the home page loads it again
// even when it was the last request.
void TreeYouTubeFrame::search(const QString &text, bool flag)
{
    Q_UNUSED(flag)
    if (!text.isEmpty() && text == m_lastSearch)
        return;
    const QString site = siteAddress();
    if (site.isEmpty()) {
        // Nothing to load: the page says which address is missing, and the
        // next visit tries again.
        m_lastSearch.clear();
        // Both memories are reset together. With m_lastSearch kept, the same text would be skipped
        // next time; with m_shownOnce kept, refreshOnce would do nothing.
        m_shownOnce = false;
        const QString key = QStringLiteral("VideoSiteUrl");
        QString page = WebBrowserPage::pageShell();
        page.replace(QLatin1String("{BODY}"), ServiceAddresses::noticeText(key).toHtmlEscaped());
        m_view->markContentFromProgram();
        m_view->setHtml(page, QUrl());
        ServiceAddresses::reportMissing(key);
        return;
    }
    m_lastSearch = text;
    // The text goes in encoded: "&" or "#" of a title cannot cut the address.
    const QString address = text.isEmpty()
        ? site + QLatin1Char('/')
        : site + QStringLiteral("/results?search_query=") + QT_EXT::toPercentEncoding(text);
    m_view->load(QUrl(address, QUrl::TolerantMode));
}

void TreeYouTubeFrame::showEvent(QShowEvent *event)
{
    // Focus goes to the web view after the base class has handled the event, so keys reach the
    // page as soon as the panel shows.
    TreeRefreshBrowserFrame::showEvent(event);
    if (QWidget *pane = mainWidget())
        pane->setFocus();
}


void TreeYouTubeFrame::slot_searchPressed(QString text)
{
    if (QT_EXT::keyboardModifiers() & Qt::ControlModifier) {
        if (MainWindowApi *window = mainWindowApi())
            window->searchVideos(text, true);
        return;
    }
    initPanel();
}

void TreeYouTubeFrame::slot_relatedPressed(QString text)
{
    Q_UNUSED(text)
    initPanel();
}

