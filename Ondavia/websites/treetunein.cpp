/*
 * Shows the TuneIn site in a web view and turns its play pop-ups into station playback. A pop-up's
 * address travels from createWindow() through slot_newWindow() to playStation(), which starts the
 * resolver with the station id. The frame around the view chooses what to load: a search for the
 * playing stream's name, or the home page. Addresses are built on siteUrl(), and an empty one
 * leads to a notice instead of a page.
 */
#include "websites/treetunein.h"

#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "htmlviews/pageloadnotice.h"
#include "widgets/newbrowserwindow.h"
#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"
#include "tunereply.h"
#include "search/tuneinresolver.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QUrl>
#include <QWebSettings>

TreeTuneInView::TreeTuneInView(QWidget *parent)
    : AppWebBrowser(parent), m_resolver(new TuneInResolver(this, TuneInResolver::DirectoryView))
{
    QWebSettings *web = settings();
    web->setAttribute(QWebSettings::JavascriptEnabled, true);
    // The play control works by opening a window from script; without this attribute
    // createWindow() would not be reached.
    web->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
    web->setAttribute(QWebSettings::AutoLoadImages, true);
    web->setAttribute(QWebSettings::PluginsEnabled, false);
}

TreeTuneInView::~TreeTuneInView() = default;

// Trailing slashes are cut because callers add their own: a setting ending in "//" still gives one
// slash before "search".
QString TreeTuneInView::siteUrl()
{
    QString url = AppSettings::instance().GetTuneInSearchUrl().trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

void TreeTuneInView::loadHome()
{
    const QString site = siteUrl();
    if (site.isEmpty()) {
        PageLoadNotice::show(this, ServiceAddresses::noticeText(QStringLiteral("TuneInSearchUrl")));
        return;
    }
    load(QUrl(site + QLatin1Char('/')));
}

// The returned view stays hidden and serves to learn the pop-up's address, which it hands to
// slot_newWindow().
QWebView *TreeTuneInView::createWindow(QWebPage::WebWindowType type)
{
    Q_UNUSED(type)
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(tr("Downloading") + QStringLiteral("..."), 0);
    return hiddenNewWindow([this](const QString &address) { slot_newWindow(address); });
}

// The match ignores case and must lie after the first character; other pop-ups are dropped.
void TreeTuneInView::slot_newWindow(QString address)
{
    if (address.indexOf(QLatin1String("StationId"), 0, Qt::CaseInsensitive) > 0)
        playStation(address);
}

void TreeTuneInView::playStation(const QString &address)
{
    QT_EXT::TuneReply::Ids ids;
    ids.station = QT_EXT::TuneReply::stationIdFromPopup(address);
    m_resolver->start(ids);
}

void TreeTuneInView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5)
        loadHome();
    // F5 is passed on as well, so the base class sees every key.
    AppWebBrowser::keyPressEvent(event);
}

TreeTuneInFrame::TreeTuneInFrame(QWidget *parent)
    : TreeRefreshBrowserFrame(parent, RefreshButton)
{
    setObjectName(QStringLiteral("TreeTuneInFrame"));
    if (refreshButton())
        refreshButton()->setText(tr("Show"));
    setHeaderText(tr("TuneIn"));
    auto *view = new TreeTuneInView(this);
    view->enableStatusMessages();
    setMainWidget(view);
    // A page of the site that does not come names the site's address.
    new PageLoadNotice(view, [](const QUrl &url) {
        return url.host() == QUrl(TreeTuneInView::siteUrl()).host() ? QStringLiteral("TuneInSearchUrl") : QString();
    });
}

TreeTuneInView *TreeTuneInFrame::tuneInView() const
{
    return qobject_cast<TreeTuneInView *>(mainWidget());
}

// Loads once: the flag makes later calls return early, and openUrl() sets it beforehand to keep
// its own page.
void TreeTuneInFrame::initPanel()
{
    if (isInitialized())
        return;
    refresh();
    TreeBaseFrame::initPanel();
    setInitialized(true);
}

void TreeTuneInFrame::refresh()
{
    MainWindowApi *window = mainWindowApi();
    if (AppStream *stream = window ? window->currentStream() : nullptr) {
        search(stream->GetDisplayName(0));
        return;
    }
    if (TreeTuneInView *view = tuneInView())
        view->loadHome();
}

void TreeTuneInFrame::loadUrl(const QString &url)
{
    if (TreeTuneInView *view = tuneInView())
        view->load(QUrl(url));
}

void TreeTuneInFrame::openUrl(QString url)
{
    // Shown at once: the first show would load the home page over it.
    setInitialized(true);
    loadUrl(url);
}

// Encoding turns "R&B" into "R%26B". The encoded bytes are plain ASCII, so the Latin-1 conversion
// loses nothing.
void TreeTuneInFrame::search(const QString &text)
{
    const QString site = TreeTuneInView::siteUrl();
    if (site.isEmpty()) {
        if (TreeTuneInView *view = tuneInView())
            view->loadHome();
        return;
    }
    // The text is encoded whole, so a "&" or "#" in a name stays in the query.
    loadUrl(site + QStringLiteral("/search/?query=") + QString::fromLatin1(QUrl::toPercentEncoding(text)));
}
