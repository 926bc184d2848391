/*
 * Wraps a web engine page in a widget, with an optional bar of buttons and an address box. Page
 * events arrive in BrowserPage, which passes navigations, new windows and reported link clicks to
 * its BrowserView; derived views override those methods to decide otherwise. The bar calls the
 * view's methods for its buttons and sends typed addresses by signal, and the view sets the bar's
 * address and its Back and Forward states as pages load. The views share one profile, prepared
 * once with the script that catches clicks on links the engine would not report as navigations.
 */
#include "browserview.h"

#include "browsersettings.h"
#include "desktophelpers.h"
#include "inputdialogs.h"
#include "messageboxes.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineDownloadItem>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Begins a console message that carries a clicked link. It must stay equal to the marker in
// linkScriptSource, which writes the two control characters as JavaScript escapes.
const QString BrowserPage::LinkMarker = QStringLiteral("\x01ondavia-link\x01");

namespace {

// Zoom factors of the five text sizes.
constexpr double TextZoom[5] = {0.6, 0.8, 1.0, 1.2, 1.5};
// The limit holds for each direction separately.
constexpr int HistoryMenuItems = 9;
// The typed addresses the "Address" box keeps, newest first.
constexpr int TypedAddressCount = 25;

// A click on a "javascript:Play..." link never becomes a navigation in the
// engine, and links of the stream schemes (mms, mmsh, octoshape) would go
// to the desktop's handlers: a script catches these clicks before the
// page's own handlers (capture phase), keeps the page from following them
// and reports the link.
QString linkScriptSource()
{
    // console.log is bound at the start, so a page that replaces it later does not cut the reports
    // off. The loop climbs from the clicked node to the enclosing link, since a click on an image
    // inside a link names the image. Leading blanks and case are ignored for the test only: the
    // href is reported as the page wrote it, right after the marker.
    return QStringLiteral(
               "(function(){var log=console.log.bind(console);"
               "document.addEventListener('click',function(e){"
               "var n=e.target;while(n&&!(n.tagName&&n.tagName.toLowerCase()==='a'&&n.hasAttribute('href')))"
               "n=n.parentNode;if(!n)return;var h=n.getAttribute('href')||'';"
               "var l=h.replace(/^\\s+/,'').toLowerCase();"
               "if(l.indexOf('javascript:play')!==0&&!/^(mms|mmsh|octoshape):/.test(l))return;"
               "e.preventDefault();e.stopPropagation();log('%1'+h);},true);})();")
        .arg(QStringLiteral("\\u0001ondavia-link\\u0001"));
}

QWebEngineProfile *browserProfile()
{
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    // The default profile is shared by the views and keeps its scripts. Inserting the script again
    // for a second view would report each caught click twice.
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        QWebEngineScript script;
        script.setName(QStringLiteral("ondavia-links"));
        // The listener must be in place before the page's own scripts run, because capture
        // listeners on the same node are called in the order they were added.
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        // Links inside frames are caught as well.
        script.setRunsOnSubFrames(true);
        script.setSourceCode(linkScriptSource());
        profile->scripts()->insert(script);
        profile->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, true);
        profile->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        profile->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    }
    return profile;
}

} // namespace

// ------------------------------------------------------------------ page

BrowserPage::BrowserPage(BrowserView *view, QWebEngineProfile *profile) : QWebEnginePage(profile, view), m_view(view)
{
}

// The view decides: AppBrowser and HiddenBrowserView override acceptNavigation. On false the
// engine drops the navigation and the current page stays.
bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type)
    return m_view->acceptNavigation(url, isMainFrame);
}

// The engine loads the new window's address into the page returned here; a null pointer drops the
// window.
QWebEnginePage *BrowserPage::createWindow(WebWindowType type)
{
    return m_view->createWindow(type);
}

// A page's text shows as the page wrote it, its line breaks kept (the boxes
// take rich text, and an escaped text alone would show its entities).
void BrowserPage::javaScriptAlert(const QUrl &, const QString &msg)
{
    QT_EXT::msgInformation(Qt::convertFromPlainText(msg), QString(), m_view);
}

bool BrowserPage::javaScriptConfirm(const QUrl &, const QString &msg)
{
    return QT_EXT::msgQuestionYesNo(Qt::convertFromPlainText(msg), QString(), m_view) == QT_EXT::MsgYes;
}

bool BrowserPage::javaScriptPrompt(const QUrl &, const QString &msg, const QString &defaultValue, QString *result)
{
    bool ok = false;
    const QString text = QT_EXT::inputText(m_view, QStringLiteral("Ondavia Browser"), msg, defaultValue, &ok);
    // The result is written only when the user confirms. After a cancel, false makes the script's
    // prompt() return null.
    if (ok && result)
        *result = text;
    return ok;
}

// The click script's way into the program: the text after the marker goes through the same
// decision as a navigation. The answer is not used, since the script has already kept the page
// from following the link. A link from a frame also counts as a main-frame one here.
void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                           const QString &)
{
    // Script errors and the page's own logging stay silent.
    if (message.startsWith(LinkMarker))
        m_view->acceptNavigation(QUrl(message.mid(LinkMarker.size())), true);
}

// ------------------------------------------------------------------ view

BrowserView::BrowserView(QWidget *parent, bool showBar) : QWidget(parent), m_web(new QWebEngineView(this))
{
    // Set before page() is used below: the signals must be connected to this page, not to the
    // default one that setPage replaces.
    m_web->setPage(new BrowserPage(this, browserProfile()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A view without a bar leaves m_bar unset, so code that runs for both kinds tests it first.
    if (showBar) {
        m_bar = new BrowserBar(this);
        layout->addWidget(m_bar);
        connect(m_bar, &BrowserBar::addressEntered, this, &BrowserView::addressEntered);
    }
    layout->addWidget(m_web, 1);

    QWebEnginePage *p = page();
    // The engine sends an empty text when the pointer leaves a link, which clears the status line
    // again.
    connect(p, &QWebEnginePage::linkHovered, this, &BrowserView::statusText);
    connect(p, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        m_title = title;
        emit titleChanged(title);
    });
    // While a page loads the pointer over it says so.
    connect(p, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        showBusyCursor(true);
    });
    // Comes after failed loads too, so the busy pointer is taken back whatever the outcome.
    connect(p, &QWebEnginePage::loadFinished, this, [this](bool) {
        m_loading = false;
        showBusyCursor(false);
        updateHistoryButtons();
        const QString url = currentUrl();
        // A blank page leaves the box as it is, so an address being typed or shown there is not
        // replaced by about:blank.
        if (m_bar && !url.contains(QLatin1String("about:blank"), Qt::CaseInsensitive))
            m_bar->setAddress(url);
        emit navigationDone(url);
    });
    // A jump within a page changes the address and the history without a full load, so the buttons
    // follow the address as well.
    connect(p, &QWebEnginePage::urlChanged, this, &BrowserView::updateHistoryButtons);
    // The profile is the program's one: each view takes its own page's.
    connect(p->profile(), &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadItem *download) {
        if (download->page() == page())
            handOnDownload(download);
    });
}

BrowserView::~BrowserView() = default;

void BrowserView::showBusyCursor(bool busy)
{
    // The page's own surface is the web view's focus proxy, once it has one.
    for (QWidget *widget : {static_cast<QWidget *>(m_web), m_web->focusProxy()}) {
        if (!widget)
            continue;
        if (busy)
            widget->setCursor(Qt::BusyCursor);
        else
            widget->unsetCursor();
    }
}

QWebEnginePage *BrowserView::page() const
{
    return m_web->page();
}

void BrowserView::navigate(const QString &url)
{
    // fromUserInput completes what a user may type or a setting may hold, such as a host name
    // without a scheme.
    m_web->setUrl(QUrl::fromUserInput(url));
}

QString BrowserView::currentUrl() const
{
    return page()->url().toString();
}

// The common decision for a navigation: listeners first, then "app:" links, which are handed to
// onAppLink and never loaded. Overrides call this for addresses they do not handle themselves.
bool BrowserView::acceptNavigation(const QUrl &url, bool isMainFrame)
{
    Q_UNUSED(isMainFrame)
    bool cancel = false;
    // A slot refuses the navigation by setting cancel through the reference. It must be connected
    // directly, as the flag is read as soon as the emit returns.
    emit beforeNavigate(url, cancel);
    if (cancel)
        return false;
    const QString text = url.toString();
    if (text.startsWith(QLatin1String("app:"), Qt::CaseInsensitive)) {
        // Cuts off the four characters of "app:", so "app:play" arrives as "play".
        onAppLink(text.mid(4));
        return false;
    }
    return true;
}

// Only announces the window; null means that none opens. AppBrowser calls this for the signal and
// then returns its hidden view's page.
QWebEnginePage *BrowserView::createWindow(QWebEnginePage::WebWindowType type)
{
    emit newWindow(type);
    return nullptr;
}

void BrowserView::handOnDownload(QWebEngineDownloadItem *download)
{
    // The helper keeps no files: a download from the web goes to the
    // desktop's web browser, any other one is refused, and the status line
    // says which.
    const QUrl url = download->url();
    // Cancelled before the branches, so the engine fetches nothing further in either case; the web
    // browser starts again from the address. A "blob:" download, for example, ends in the refusal
    // below.
    download->cancel();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (QT_EXT::openUrl(url.toString()))
            emit statusText(tr("The download was handed to your web browser: %1").arg(url.toString()));
        else
            emit statusText(tr("Your web browser could not be started for the download: %1").arg(url.toString()));
    } else {
        emit statusText(tr("A download from a %1: address cannot be saved here.").arg(scheme));
    }
}

void BrowserView::addressEntered(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    navigate(text.trimmed());
    // Moves the keyboard from the address box to the page, so that keys such as the arrows scroll
    // it.
    m_web->setFocus();
}

void BrowserView::updateHistoryButtons()
{
    if (!m_bar)
        return;
    m_bar->setBackEnabled(page()->history()->canGoBack());
    m_bar->setForwardEnabled(page()->history()->canGoForward());
}

void BrowserView::goBack()
{
    if (page()->history()->canGoBack())
        page()->history()->back();
}

void BrowserView::goForward()
{
    if (page()->history()->canGoForward())
        page()->history()->forward();
}

void BrowserView::goHome()
{
    const QString home = BrowserSettings::value(BrowserSettings::HomePageUrl);
    // With no home page set a blank page opens, and the address box keeps its text.
    navigate(home.isEmpty() ? QStringLiteral("about:blank") : home);
}

void BrowserView::refresh()
{
    m_web->reload();
}

void BrowserView::stop()
{
    m_web->stop();
}

// Opens the search site's own page; no search words are passed on.
void BrowserView::search()
{
    const QString site = BrowserSettings::value(BrowserSettings::SearchUrl);
    if (site.isEmpty())
        emit statusText(tr("No search site is set (SearchUrl)."));
    else
        navigate(site);
}

void BrowserView::print()
{
    // On the heap because printing goes on after this method returns. The printer belongs to this
    // method until print() is called, then to the callback, which deletes it whether printing
    // succeeded or not.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    QPrintDialog dialog(printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        delete printer;
        return;
    }
    page()->print(printer, [printer](bool) { delete printer; });
}

// Sizes run from 0 to 4 and index TextZoom: 2 is the page's own size, 4 enlarges it to 1.5. Other
// values are ignored. The size is kept for cycleTextSize and for the check marks in the bar's
// menu.
void BrowserView::setTextSize(int size)
{
    if (size < 0 || size > 4)
        return;
    m_textSize = size;
    m_web->setZoomFactor(TextZoom[size]);
}

void BrowserView::cycleTextSize(bool previous)
{
    // Adding 4 modulo 5 is one step back without a negative number: from 3 it gives 2, from 0 it
    // wraps to 4. Forward, 4 wraps to 0.
    setTextSize(previous ? (m_textSize + 4) % 5 : (m_textSize + 1) % 5);
}

void BrowserView::viewSource()
{
    const QString url = currentUrl();
    // A page already shown as source is left alone, otherwise the prefix would be added a second
    // time.
    if (!url.isEmpty() && !url.startsWith(QLatin1String("view-source:")))
        m_web->setUrl(QUrl(QStringLiteral("view-source:") + url));
}

void BrowserView::findText()
{
    bool ok = false;
    const QString text = QT_EXT::inputText(this, tr("Find"), tr("Find what:"), QString(), &ok);
    // An empty text that was confirmed is passed on too: it clears the marks of the last search.
    if (ok)
        page()->findText(text);
}

void BrowserView::saveAs()
{
    const QString path = QT_EXT::getSaveFileName(this, tr("Save Web Page"), m_title.isEmpty() ? QString() : m_title + ".html",
                                                 tr("Web pages (*.html *.htm)"));
    if (!path.isEmpty())
        page()->save(path, QWebEngineDownloadItem::SingleHtmlSaveFormat);
}

void BrowserView::showProperties()
{
    // The box takes rich text, so title and address are escaped to show as written. Both go into
    // one arg() call, which fills the places in one pass: a "%2" within the title stays as it is.
    QT_EXT::msgInformation(tr("Title: %1<br>Address: %2").arg(m_title.toHtmlEscaped(), currentUrl().toHtmlEscaped()),
                           QString(), this);
}

// Jumps several pages at once. From index 5, two steps lead to index 3; from index 0, one step
// gives -1 and nothing happens. Zero or negative steps are ignored.
void BrowserView::goBackSteps(int steps)
{
    QWebEngineHistory *history = page()->history();
    const int target = history->currentItemIndex() - steps;
    if (steps > 0 && target >= 0)
        history->goToItem(history->itemAt(target));
}

void BrowserView::goForwardSteps(int steps)
{
    QWebEngineHistory *history = page()->history();
    // The last valid index is count minus one: with 4 entries and index 2, one step reaches 3,
    // while two steps give 4 and are ignored.
    const int target = history->currentItemIndex() + steps;
    if (steps > 0 && target < history->count())
        history->goToItem(history->itemAt(target));
}

// Returns the nearest page first in both directions, so entry i lies i + 1 steps away;
// fillHistoryMenu counts on this. A page without a title is listed by its address.
QList<QPair<QString, QUrl>> BrowserView::historyEntries(bool back) const
{
    QList<QPair<QString, QUrl>> out;
    const QWebEngineHistory *history = page()->history();
    const QList<QWebEngineHistoryItem> items =
        back ? history->backItems(HistoryMenuItems) : history->forwardItems(HistoryMenuItems);
    for (const QWebEngineHistoryItem &item : items)
        out.append({item.title().isEmpty() ? item.url().toString() : item.title(), item.url()});
    // backItems gives the oldest first. With A, B, C visited before the current page it returns A,
    // B, C, and the menu needs C, B, A.
    if (back)
        std::reverse(out.begin(), out.end());
    return out;
}

// ------------------------------------------------------------------ bar

BrowserBar::BrowserBar(BrowserView *view)
    : QWidget(view), m_view(view), m_tools(new QToolBar(this)), m_address(new QComboBox(this)),
      m_backMenu(new QMenu(this)), m_forwardMenu(new QMenu(this))
{
    // The object name is the key by which action() finds a button later, so "back" and "forward"
    // must keep their spelling.
    auto add = [this](const QString &name, const QString &text, const QString &tip, auto slot) {
        QAction *action = m_tools->addAction(text, m_view, slot);
        action->setObjectName(name);
        action->setToolTip(tip);
        action->setStatusTip(tip);
        return action;
    };
    QAction *back = add("back", tr("Back"), tr("Go back one page"), [this] { m_view->goBack(); });
    back->setMenu(m_backMenu);
    QAction *forward = add("forward", tr("Forward"), tr("Move forward one page"), [this] { m_view->goForward(); });
    forward->setMenu(m_forwardMenu);
    // The button itself goes one page, and the arrow beside it opens the list.
    for (QAction *a : {back, forward})
        if (auto *button = qobject_cast<QToolButton *>(m_tools->widgetForAction(a)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    // The history changes with each page, so both lists are built when they are about to open.
    connect(m_backMenu, &QMenu::aboutToShow, this, [this] { fillHistoryMenu(m_backMenu, true); });
    connect(m_forwardMenu, &QMenu::aboutToShow, this, [this] { fillHistoryMenu(m_forwardMenu, false); });
    add("stop", tr("Stop"), tr("Stop"), [this] { m_view->stop(); });
    add("refresh", tr("Refresh"), tr("Refresh the page"), [this] { m_view->refresh(); });
    add("home", tr("Home"), tr("Navigate to the default home page"), [this] { m_view->goHome(); });
    add("search", tr("Search"), tr("Search the web"), [this] { m_view->search(); });
    add("print", tr("Print"), tr("Print the current web page"), [this] { m_view->print(); });
    // A click takes the next larger size and wraps after the largest; with Ctrl held it takes the
    // next smaller.
    QAction *font = add("fontSize", tr("Font size"), tr("Change the font size"), [this] {
        m_view->cycleTextSize(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    auto *sizes = new QMenu(this);
    // The order must match TextZoom: a name's position is the size given to setTextSize.
    const QStringList sizeNames = {tr("Smallest Font"), tr("Smaller Font"), tr("Medium Font"), tr("Large Font"),
                                   tr("Largest Font")};
    for (int i = 0; i < sizeNames.size(); ++i) {
        QAction *size = sizes->addAction(sizeNames.at(i), this, [this, i] { m_view->setTextSize(i); });
        size->setCheckable(true);
        size->setObjectName(QStringLiteral("textSize%1").arg(i));
    }
    // The marks are set anew at each opening, because the button changes the size without the
    // menu, and choosing a checkable entry toggles its own mark.
    connect(sizes, &QMenu::aboutToShow, this, [this, sizes] {
        const QList<QAction *> items = sizes->actions();
        for (int i = 0; i < items.size(); ++i)
            items.at(i)->setChecked(i == m_view->textSize());
    });
    font->setMenu(sizes);
    add("viewSource", tr("View source"), tr("View the HTML source"), [this] { m_view->viewSource(); });
    add("find", tr("Find"), tr("Find some text on this page"), [this] { m_view->findText(); });
    add("save", tr("Save"), tr("Save the current web page"), [this] { m_view->saveAs(); });
    add("properties", tr("Properties"), tr("Show the properties for the current page"),
        [this] { m_view->showProperties(); });
    auto *help = new QMenu(this);
    help->addAction(tr("About OndaviaBrowser..."), this, [this] {
        QT_EXT::msgInformation(tr("OndaviaBrowser, Version 1.0"), QString(), m_view);
    });
    QAction *about = m_tools->addAction(tr("Help"));
    about->setObjectName("help");
    about->setMenu(help);
    // Help does nothing by itself, so a click anywhere on the button opens its menu.
    if (auto *button = qobject_cast<QToolButton *>(m_tools->widgetForAction(about)))
        button->setPopupMode(QToolButton::InstantPopup);

    // Must come before lineEdit() is used below: a box that is not editable has none.
    m_address->setEditable(true);
    m_address->setObjectName("address");
    // The bar keeps the list itself: a box with a maximum count takes no
    // address at all once it is full.
    m_address->setInsertPolicy(QComboBox::NoInsert);
    m_address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_address->addItems(BrowserSettings::open()->value(QStringLiteral("TypedUrls")).toStringList().mid(0, TypedAddressCount));
    // Filling an empty box selects its first entry; the bar is to start with no address shown.
    m_address->setCurrentText(QString());
    // Enter in the box and a pick from its list both come here.
    connect(m_address->lineEdit(), &QLineEdit::returnPressed, this, [this] { takeAddress(m_address->currentText()); });
    // Qt does not emit activated for an index set by the program, so the setCurrentIndex in
    // takeAddress does not lead back here. The overload is named because the signal also exists
    // with a text.
    connect(m_address, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { takeAddress(m_address->itemText(index)); });

    auto *label = new QLabel(tr("Address"), this);
    label->setBuddy(m_address);
    auto *addressRow = new QHBoxLayout;
    addressRow->setContentsMargins(4, 0, 4, 2);
    addressRow->addWidget(label);
    addressRow->addWidget(m_address, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tools);
    layout->addLayout(addressRow);

    // Belongs to the whole window, so Alt+D works while the page has the keyboard. The view must
    // already have its parent here, or window() would return the view itself.
    auto *focusAddress = new QShortcut(QKeySequence(QStringLiteral("Alt+D")), view->window());
    focusAddress->setContext(Qt::WindowShortcut);
    connect(focusAddress, &QShortcut::activated, this, [this] {
        m_address->setFocus(Qt::ShortcutFocusReason);
        m_address->lineEdit()->selectAll();
    });
    // There is no history yet; updateHistoryButtons enables them once pages have loaded.
    setBackEnabled(false);
    setForwardEnabled(false);
}

// Null for an unknown name. setBackEnabled and setForwardEnabled use the result untested, relying
// on the constructor to have made their actions.
QAction *BrowserBar::action(const QString &name) const
{
    for (QAction *a : m_tools->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void BrowserBar::takeAddress(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return;
    // Newest first, each address once; a full list lets its oldest go. The
    // list is kept for the next run.
    for (int i = m_address->count() - 1; i >= 0; --i) {
        // The loop counts down because a removal shifts the later rows, which have been looked at
        // already. The comparison is exact, so addresses that differ in case stay separate.
        if (m_address->itemText(i) == text)
            m_address->removeItem(i);
    }
    m_address->insertItem(0, text);
    // A new address in a full list makes 26 and the last one goes. One that was already listed was
    // removed above, so the count is back at 25 and nothing is lost.
    while (m_address->count() > TypedAddressCount)
        m_address->removeItem(m_address->count() - 1);
    // The changes to the rows may have altered the text shown; row 0 is the address just taken.
    m_address->setCurrentIndex(0);
    QStringList kept;
    for (int i = 0; i < m_address->count(); ++i)
        kept.append(m_address->itemText(i));
    // The settings object lives for this statement only, and its destructor writes the list out
    // before the view starts to load.
    BrowserSettings::open()->setValue(QStringLiteral("TypedUrls"), kept);
    emit addressEntered(text);
}

void BrowserBar::setAddress(const QString &url)
{
    // Changes the shown text, not the list: pages reached by links do not join the typed
    // addresses.
    m_address->setEditText(url);
}

void BrowserBar::setBackEnabled(bool on)
{
    action(QStringLiteral("back"))->setEnabled(on);
}

void BrowserBar::setForwardEnabled(bool on)
{
    action(QStringLiteral("forward"))->setEnabled(on);
}

void BrowserBar::fillHistoryMenu(QMenu *menu, bool back)
{
    // Also deletes the actions made at the last opening, together with their connections.
    menu->clear();
    const QList<QPair<QString, QUrl>> entries = m_view->historyEntries(back);
    for (int i = 0; i < entries.size(); ++i) {
        // The first entry is one step away. The third, with i at 2, calls goBackSteps(3), which
        // leads from index 5 to index 2.
        const int steps = i + 1;
        QAction *item = menu->addAction(entries.at(i).first, this, [this, back, steps] {
            back ? m_view->goBackSteps(steps) : m_view->goForwardSteps(steps);
        });
        const QString url = entries.at(i).second.toString();
        // The entries show titles, so the address of the one under the pointer goes to the status
        // line.
        connect(item, &QAction::hovered, m_view, [this, url] { emit m_view->statusText(url); });
    }
}
