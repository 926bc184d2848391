/*
 * Builds a panel with a button bar over a stack of web pages, which m_pages keys by id, and runs
 * the menu of the user's sites. A menu entry carries either a small Entry number or the address of
 * a site object as its data; slot_OnlineDirectories(QAction *) tells the two apart and hands the
 * resulting web address to load(). m_site is the shared state: the menu slot and the finished page
 * set it, while saveSite() and the favicon slot work from it. Each change of the site list is
 * followed by writing the list's file and then by rebuilding the menu.
 */
#include "websites/treesearchbrowserframe.h"

#include "core/mainwindowapi.h"
#include "desktophelpers.h"
#include "htmlviews/pageloadnotice.h"
#include "htmlviews/treebrowserview.h"
#include "htmlviews/treegoogle.h"
#include "inputdialogs.h"
#include "messageboxes.h"
#include "qhttpext.h"
#include "settings/appsettings.h"
#include "settings/md5.h"
#include "websites/treelastfmbrowserframe.h"
#include "websites/treetunein.h"
#include "settings/themestylesheet.h"

#include <QGridLayout>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>

#include <memory>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares an external function,
// which would be looked up in the wrong scope from inside a namespace.
static void initWebsiteIcons()
{
    Q_INIT_RESOURCE(website_icons);
}

namespace {

QPushButton *barButton(QWidget *parent, const QString &icon, const QString &text)
{
    auto *button = new QPushButton(QIcon(icon), text, parent);
    return button;
}

// Keeps the dots out of the translated text, so "Go" serves both as a menu entry and as a dialog
// title.
QString ellipsis(const QString &text)
{
    return text + QStringLiteral("...");
}

} // namespace

// The pages are made before the bar, and the menu is filled last because buildDirectoriesMenu()
// needs m_directoriesMenu. Pages, buttons and the HTTP helper have this frame or one of its
// children as parent, so Qt deletes them with it.
TreeSearchBrowserFrame::TreeSearchBrowserFrame(QWidget *parent)
    : TreeBaseFrame(parent, true), m_http(new QT_EXT::QHttpExt(this))
{
    initWebsiteIcons();
    setObjectName(QStringLiteral("TreeSearchBrowserFrame"));
    setHeaderText(tr("Websites"));
    m_stack = new QStackedWidget(this);
    setMainWidget(m_stack);

    m_topBar = new QFrame(this);
    m_topBar->setObjectName(QStringLiteral("TreeSearchBrowserTopFrame"));
    setTopWidget(m_topBar, 48);
    applyStyleSheet(m_topBar);
    connect(m_http, &QT_EXT::QHttpExt::signal_favIconReady, this, &TreeSearchBrowserFrame::slot_favIconReady);

    // The pages, in id order.
    auto *google = new TreeGoogleFrame(this);
    google->initPanel();
    connect(google, &TreeGoogleFrame::signal_downloadVideo, this, &TreeSearchBrowserFrame::signal_downloadVideo);
    m_pages.insert(GooglePage, google);
    // Without YouTube support the id has no page: pageById() then gives null, showPage() leaves
    // the stack as it is and slot_YouTube() does nothing.
    if (AppSettings::instance().GetYouTubeSupport()) {
        auto *youtube = new TreeYouTubeFrame(this);
        youtube->initPanel();
        m_pages.insert(YouTubePage, youtube);
    }
    m_pages.insert(LastFMPage, new TreeLastFMBrowserFrame(this));
    auto *podcasts = new TreeBaseFrame(this, true);
    podcasts->setObjectName(QStringLiteral("TreePodcastsFrame"));
    podcasts->setHeaderText(tr("Podcasts"));
    auto *view = new TreeBrowserView(podcasts);
    view->enableWebFeatures(false);
    podcasts->setMainWidget(view);
    // A site of the user's list that gives no page says so, with its address.
    new PageLoadNotice(view, [](const QUrl &) { return QString(); });
    connect(view, &AppWebBrowser::signal_PageLoadFinished, this, &TreeSearchBrowserFrame::slot_OnlineDirectoriesFinished);
    connect(view, &AppWebBrowser::signal_titleChanged, this, &TreeSearchBrowserFrame::slot_OnlineDirectoriesTitleChanged);
    m_pages.insert(PodcastsPage, podcasts);
    m_pages.insert(TuneInPage, new TreeTuneInFrame(this));
    // QMap walks its keys in ascending order, so the pages enter the stack by id. The stack index
    // is still not the id: TuneIn has id 6 but index 4, or 3 without YouTube. Look pages up
    // through m_pages, not by index.
    for (QWidget *page : m_pages)
        m_stack->addWidget(page);

    // The bar.
    auto *grid = new QGridLayout(m_topBar);
    auto *back = barButton(m_topBar, QStringLiteral(":/Vantrelo/Resources/Left_Blue.ico"), QString());
    back->setMaximumWidth(24);
    back->setToolTip(tr("Back"));
    auto *forward = barButton(m_topBar, QStringLiteral(":/Vantrelo/Resources/Right_Blue.ico"), QString());
    forward->setMaximumWidth(24);
    forward->setToolTip(tr("Forward"));
    auto *googleButton = barButton(m_topBar, QStringLiteral(":/Vantrelo/Resources/google.ico"), QStringLiteral("Google"));
    auto *youtubeButton = barButton(m_topBar, QStringLiteral(":/Vantrelo/Resources/youtube.jpg"), QStringLiteral("YouTube"));
    auto *lastfmButton = barButton(m_topBar, QStringLiteral(":/Vantrelo/Resources/lastfm.png"), QStringLiteral("LastFM"));
    m_podcastsButton = new QToolButton(m_topBar);
    m_podcastsButton->setIcon(QIcon(QStringLiteral(":/Vantrelo/Resources/microphone_blue.png")));
    m_podcastsButton->setText(tr("Podcasts"));
    m_podcastsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // This mode splits the button: its face emits clicked(), which shows the page or saves the
    // site, and its arrow opens the menu.
    m_podcastsButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_directoriesMenu = new QMenu(m_podcastsButton);
    m_podcastsButton->setMenu(m_directoriesMenu);
    int column = 0;
    for (QWidget *button : std::initializer_list<QWidget *>{back, forward, googleButton, youtubeButton, lastfmButton,
                                                            m_podcastsButton})
        grid->addWidget(button, 0, column++);
    connect(back, &QPushButton::clicked, this, &TreeSearchBrowserFrame::slot_Back);
    connect(forward, &QPushButton::clicked, this, &TreeSearchBrowserFrame::slot_Forward);
    connect(googleButton, &QPushButton::clicked, this, &TreeSearchBrowserFrame::slot_Google);
    connect(youtubeButton, &QPushButton::clicked, this, &TreeSearchBrowserFrame::slot_YouTube);
    connect(lastfmButton, &QPushButton::clicked, this, &TreeSearchBrowserFrame::slot_LastFM);
    // The slot has two overloads, so the cast is needed to pick the one without an argument here
    // and the QAction one below.
    connect(m_podcastsButton, &QToolButton::clicked, this,
            static_cast<void (TreeSearchBrowserFrame::*)()>(&TreeSearchBrowserFrame::slot_OnlineDirectories));
    // A menu also emits triggered() for entries of its submenus, so the "Previous" addresses reach
    // this same slot without a connection of their own.
    connect(m_directoriesMenu, &QMenu::triggered, this,
            static_cast<void (TreeSearchBrowserFrame::*)(QAction *)>(&TreeSearchBrowserFrame::slot_OnlineDirectories));
    buildDirectoriesMenu();
}

TreeSearchBrowserFrame::~TreeSearchBrowserFrame() = default;

QWidget *TreeSearchBrowserFrame::pageById(int id) const
{
    return m_pages.value(id, nullptr);
}

// Returns null for an unknown id, which lets callers cast and test the result in a single step.
QWidget *TreeSearchBrowserFrame::showPage(int id)
{
    QWidget *page = pageById(id);
    if (page)
        m_stack->setCurrentWidget(page);
    return page;
}

// The view is the main widget of the podcasts frame, not the page itself, so it is fetched through
// the frame. The result is null when either cast fails.
TreeBrowserView *TreeSearchBrowserFrame::podcastsView() const
{
    auto *frame = qobject_cast<TreeBaseFrame *>(pageById(PodcastsPage));
    return frame ? qobject_cast<TreeBrowserView *>(frame->mainWidget()) : nullptr;
}

TreeBaseFrame *TreeSearchBrowserFrame::frontFrame() const
{
    return qobject_cast<TreeBaseFrame *>(m_stack->currentWidget());
}

// The text goes to a music search and is not treated as a web address. The search runs on the page
// that showPage() has just put in front.
void TreeSearchBrowserFrame::openUrl(const QString &text)
{
    if (auto *lastfm = qobject_cast<TreeLastFMBrowserFrame *>(showPage(LastFMPage)))
        lastfm->searchMusic(text);
}

// Handles both shapes of page: a web view placed directly in the stack, and a frame whose main
// widget is the web view. Null means the page in front has no web view, and Back and Forward then
// do nothing.
AppWebBrowser *TreeSearchBrowserFrame::currentWebView() const
{
    QWidget *page = m_stack->currentWidget();
    if (auto *view = qobject_cast<AppWebBrowser *>(page))
        return view;
    if (auto *frame = qobject_cast<TreeBaseFrame *>(page))
        return qobject_cast<AppWebBrowser *>(frame->mainWidget());
    return nullptr;
}

// Refills the whole menu from the settings. Run it after every change of the site list, since the
// entries identify sites by the address of their list objects.
void TreeSearchBrowserFrame::buildDirectoriesMenu()
{
    m_directoriesMenu->clear();
    // clear() takes the submenu's entry out of the menu, so the pointer is dropped too; otherwise
    // fillPreviousMenu() would fill a submenu that can no longer be reached.
    m_previousMenu = nullptr;
    for (const CustomWebSitePtr &site : AppSettings::instance().GetCustomWebSites().sites()) {
        if (site->info().url == QLatin1String("about:blank"))
            continue;
        QAction *action = m_directoriesMenu->addAction(site->info().icon, site->info().name);
        action->setStatusTip(site->info().url);
        // The object's address serves purely as a key: the slot compares it with the objects in
        // the list and does not dereference it. The Entry values 1 to 4 are too small to be
        // mistaken for one.
        action->setData(QVariant::fromValue<quint64>(quint64(quintptr(site.data()))));
    }
    m_directoriesMenu->addSeparator();
    m_directoriesMenu->addAction(ellipsis(tr("Go")))->setData(int(GoEntry));
    m_directoriesMenu->addSeparator();
    m_directoriesMenu->addAction(ellipsis(tr("Save")))->setData(int(SaveEntry));
    m_directoriesMenu->addSeparator();
    m_directoriesMenu->addAction(ellipsis(tr("Edit")))->setData(int(EditEntry));
    const QString previous = AppSettings::instance().GetLastOnlineDirectories();
    if (!previous.isEmpty()) {
        m_directoriesMenu->addSeparator();
        m_previousMenu = m_directoriesMenu->addMenu(tr("Previous"));
        fillPreviousMenu(previous);
    }
}

// Takes the remembered addresses as one text joined by "|": "a|b" gives the entries "a" and "b".
// The submenu is made here when the first address is typed into Go, as buildDirectoriesMenu()
// leaves it out while nothing is remembered.
void TreeSearchBrowserFrame::fillPreviousMenu(const QString &addresses)
{
    if (!m_previousMenu) {
        m_directoriesMenu->addSeparator();
        m_previousMenu = m_directoriesMenu->addMenu(tr("Previous"));
    }
    m_previousMenu->clear();
    for (const QString &address : addresses.split(QLatin1Char('|')))
        m_previousMenu->addAction(address)->setData(int(PreviousEntry));
}

void TreeSearchBrowserFrame::slot_Google()
{
    if (auto *page = qobject_cast<TreeBaseFrame *>(showPage(GooglePage))) {
        page->initPanel();
        page->setFocus();
    }
}

void TreeSearchBrowserFrame::slot_YouTube()
{
    if (auto *page = qobject_cast<TreeYouTubeFrame *>(showPage(YouTubePage))) {
        page->refreshOnce();
        page->setFocus();
    }
}

void TreeSearchBrowserFrame::slot_LastFM()
{
    if (auto *page = qobject_cast<TreeBaseFrame *>(showPage(LastFMPage))) {
        page->initPanel();
        page->setFocus();
    }
}

void TreeSearchBrowserFrame::slot_Back()
{
    if (AppWebBrowser *view = currentWebView()) {
        view->back();
        view->setFocus();
    }
}

void TreeSearchBrowserFrame::slot_Forward()
{
    if (AppWebBrowser *view = currentWebView()) {
        view->forward();
        view->setFocus();
    }
}

// The first click brings the podcasts page to the front; a click while it is already there saves
// the site shown.
void TreeSearchBrowserFrame::slot_OnlineDirectories()
{
    if (m_stack->currentWidget() != pageById(PodcastsPage)) {
        showPage(PodcastsPage);
        return;
    }
    saveSite();
}

// Works out an address from the chosen entry and ends in load(). Branches that leave the address
// empty still give the view the focus but load nothing.
void TreeSearchBrowserFrame::slot_OnlineDirectories(QAction *action)
{
    if (!action)
        return;
    showPage(PodcastsPage);
    const QVariant data = action->data();
    const qulonglong value = data.toULongLong();
    AppSettings &settings = AppSettings::instance();
    QString address;
    if (value == GoEntry) {
        bool ok = false;
        // The dialog runs its own event loop, in which this frame can be deleted. The guarded
        // pointer is then null, and the slot must return before it touches a member.
        QPointer<TreeSearchBrowserFrame> self(this);
        address = QT_EXT::inputText(this, tr("Go"), tr("URL"), QString(), &ok).trimmed();
        if (!self || !ok || address.isEmpty())
            return;
        if (!address.contains(QLatin1String("://")))
            address.prepend(QStringLiteral("http://"));
        QString previous = settings.GetLastOnlineDirectories();
        if (!previous.contains(address)) {
            if (!previous.isEmpty())
                previous += QLatin1Char('|');
            // "|" splits the remembered addresses.
            QString kept = address;
            previous += kept.replace(QLatin1Char('|'), QLatin1String("%7C"));
        }
        settings.SetLastOnlineDirectories(previous);
        fillPreviousMenu(previous);
        m_site.clear();
        m_site.info().url = address;
    } else if (value == PreviousEntry) {
        // m_site is not set here; slot_OnlineDirectoriesFinished() takes the address over once the
        // page has loaded.
        address = action->text();
    } else if (value == EditEntry) {
        QT_EXT::openLocalFile(settings.GetWebsitesFile());
    } else if (value == SaveEntry) {
        // Returns straight away, so the page being saved is not loaded again.
        saveSite();
        return;
    } else {
        // Searches the current list for the object whose address the entry carries. If it is no
        // longer there, the address stays empty and nothing is loaded.
        for (const CustomWebSitePtr &site : settings.GetCustomWebSites().sites()) {
            if (quint64(quintptr(site.data())) != value)
                continue;
            address = site->info().url;
            if (address != QLatin1String("about:blank")) {
                m_site.clear();
                m_site.info().url = address;
            }
            break;
        }
    }
    load(address);
}

// Expects the podcasts page to be in front, as the menu slot arranges, because the loading text
// goes to the front frame's header. The title slots replace that text later.
void TreeSearchBrowserFrame::load(const QString &address)
{
    TreeBrowserView *view = podcastsView();
    if (!view)
        return;
    if (!view->webFeaturesEnabled())
        view->enableWebFeatures(false);
    view->setFocus();
    if (address.isEmpty())
        return;
    if (TreeBaseFrame *front = frontFrame())
        front->setHeaderText(tr(" (loading...)"));
    view->load(QUrl::fromUserInput(address));
}

// Saves the page shown in the podcasts view, or the address in m_site when the view is empty or
// blank. Cancelling a dialog or leaving it empty ends the method before the list is changed.
void TreeSearchBrowserFrame::saveSite()
{
    TreeBrowserView *view = podcastsView();
    AppSettings &settings = AppSettings::instance();
    QString url = view ? view->url().toString() : QString();
    if (url.isEmpty() || url == QLatin1String("about:blank"))
        url = m_site.info().url;
    // Must be set before findByUrl(), which is given m_site to search with.
    m_site.info().url = url;
    if (m_site.info().url.isEmpty()) {
        QT_EXT::msgInformation(tr("No website currently set"), QString(), this);
        return;
    }
    CustomWebSites &sites = settings.GetCustomWebSites();
    CustomWebSite record;
    QString proposed;
    if (const CustomWebSitePtr found = sites.findByUrl(m_site)) {
        // Starting from a copy of the stored record keeps its other data, such as the icon file,
        // when only the name changes.
        record = *found;
        proposed = found->info().name;
    } else {
        // For a new site the header text is proposed, which normally holds the page title by now;
        // the view's own title is used when the header is empty.
        const TreeBaseFrame *front = frontFrame();
        proposed = front ? front->headerText() : QString();
        if (proposed.isEmpty() && view)
            proposed = view->title();
    }
    bool ok = false;
    QPointer<TreeSearchBrowserFrame> self(this);
    const QString name = QT_EXT::inputText(this, tr("Save"), tr("Name"), proposed, &ok);
    if (!self || !ok || name.isEmpty())
        return;
    // A name is one field of its line: "|" and line breaks are taken out.
    QString cleanName = name;
    cleanName.remove(QLatin1Char('|')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    record.info().name = cleanName;
    record.info().url = m_site.info().url;
    // A blank page is no address worth keeping, so the user is asked for one.
    if (record.info().url == QLatin1String("about:blank")) {
        const QString typed = QT_EXT::inputText(this, tr("Save"), tr("URL"), QString(), &ok);
        if (!self || !ok || typed.isEmpty())
            return;
        record.info().url = typed;
    }
    MainWindowApi *window = mainWindowApi();
    if (window)
        window->showStatusMessage(tr("Loading ") + QStringLiteral("favicon"), 0);
    // Requested only while the record has no icon file. The picture comes back through
    // slot_favIconReady(), which stores it in the list.
    if (record.info().iconFile.isEmpty())
        m_http->downloadFavIcon(record.info().url);
    // slot_favIconReady() compares the icon's host with m_site and finds the record through it, so
    // m_site has to match what is being saved.
    m_site = record;
    if (window)
        window->clearStatusMessage();
    sites.add(record);
    sites.save(settings.GetWebsitesFile());
    buildDirectoriesMenu();
}

// The hash gives a name of fixed length without characters a file system may refuse. Sites on the
// same host share one file.
QString TreeSearchBrowserFrame::iconFileOf(const QString &host)
{
    return AppSettings::instance().GetCacheFilePath(QStringLiteral("%1.png").arg(md5Hex(host)));
}

// Takes ownership of the pixmap: the unique_ptr deletes it on every return path, so the sender
// must not use it afterwards.
void TreeSearchBrowserFrame::slot_favIconReady(QString url, QPixmap *pixmap, QString error)
{
    Q_UNUSED(error)
    const std::unique_ptr<QPixmap> owned(pixmap);
    if (!pixmap || pixmap->isNull())
        return;
    // Only the icon of the site shown now; another host's is not taken.
    const QString host = QUrl(url).host();
    if (host.isEmpty() || host != QUrl(m_site.info().url).host())
        return;
    // The picture goes to the cache before the list is searched, so the file is written even when
    // the site is not in the list.
    const QString file = iconFileOf(host);
    pixmap->save(file, "PNG");
    CustomWebSites &sites = AppSettings::instance().GetCustomWebSites();
    const CustomWebSitePtr found = sites.findByUrl(m_site);
    if (!found)
        return;
    // The icon is set on a copy that goes back through add(), the same way saveSite() stores its
    // record.
    CustomWebSite record = *found;
    record.info().icon.addPixmap(*pixmap, QIcon::Normal, QIcon::Off);
    record.info().iconFile = file;
    sites.add(record);
    sites.save(AppSettings::instance().GetWebsitesFile());
    buildDirectoriesMenu();
}

void TreeSearchBrowserFrame::slot_OnlineDirectoriesTitleChanged(QString title)
{
    if (TreeBaseFrame *front = frontFrame())
        front->setHeaderText(title);
}

// Takes over the address the view really ended at, for example after a redirect, so Save keeps
// that one and not the typed one. A blank page leaves the last real address in m_site.
void TreeSearchBrowserFrame::slot_OnlineDirectoriesFinished(AppWebBrowser *view)
{
    if (!view)
        return;
    const QString url = view->url().toString();
    if (!url.isEmpty() && url != QLatin1String("about:blank"))
        m_site.info().url = url;
    if (TreeBaseFrame *front = frontFrame())
        front->setHeaderText(view->title());
}
