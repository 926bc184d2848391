/*
 * Loads pages of the web, rebuilds lyrics pages and feeds as pages of the program, and decides
 * what a clicked link does. loadFinished() inspects the loaded page and keeps the new content in
 * m_pendingPage; a timer then runs slot_setHtml() or slot_setRSS(), whose setHtml() is a load of
 * its own. A feed's title waits in m_pendingTitle until a load has finished. Clicks pass through
 * linkClicked(), which tries the special kinds of link in a fixed order before it falls back to
 * the menu.
 */
#include "htmlviews/treebrowserview.h"

#include "core/mainwindowapi.h"
#include "widgets/newbrowserwindow.h"
#include "htmlviews/pagelinks.h"
#include "htmlviews/webbrowserpage.h"
#include "settings/appsettings.h"
#include "tunereply.h"
#include "search/tuneinresolver.h"

#include "bassqt.h"
#include "desktophelpers.h"
#include "environment.h"
#include "inputdialogs.h"
#include "menurunner.h"
#include "messageboxes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>
#include <QXmlStreamReader>

TreeBrowserView::TreeBrowserView(QWidget *parent)
    : AppWebBrowser(parent), m_tuneIn(new TuneInResolver(this, TuneInResolver::LinkLookUp))
{
    // The number stored as data identifies the entry: actionByData() finds it by that number and
    // runLinkMenu() acts on it, so the numbers must agree in all three places, while the order
    // here is only the order in the menu.
    auto action = [this](const QString &text, const char *icon, int data) {
        auto *entry = new QAction(QIcon(QStringLiteral(":/Vantrelo/Resources/") + QLatin1String(icon)), text, this);
        entry->setData(data);
        m_linkActions << entry;
    };
    action(tr("Open as link"), "link.png", 2);
    action(tr("Open link in external browser"), "ie_small.png", 3);
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_linkActions << separator;
    action(tr("Open as radio station"), "RadioStation.ico", 1);
    settings()->setAttribute(QWebSettings::AutoLoadImages, false);
    settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
}

TreeBrowserView::~TreeBrowserView()
{
    // A load that never finished leaves no busy cursor behind.
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

void TreeBrowserView::showHtml(const QString &fragment)
{
    QString page = WebBrowserPage::pageShell();
    // The fragment goes in as it is, so a caller must already have escaped any foreign text in it.
    page.replace(QLatin1String("{BODY}"), fragment);
    // Comes before setHtml() wherever this class sets a page of its own; a new place that sets one
    // should keep that order.
    markContentFromProgram();
    setHtml(page, QUrl());
}

void TreeBrowserView::enableWebFeatures(bool plugins)
{
    enableStatusMessages();
    QWebSettings *web = settings();
    web->setAttribute(QWebSettings::PluginsEnabled, plugins);
    web->setAttribute(QWebSettings::AutoLoadImages, true);
    web->setAttribute(QWebSettings::JavascriptEnabled, true);
    web->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
    m_webFeatures = true;
}

QWebView *TreeBrowserView::createWindow(QWebPage::WebWindowType type)
{
    Q_UNUSED(type)
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(tr("Downloading") + QStringLiteral("..."), 0);
    // The new window's address comes back through the callback to slot_newWindow(), which is how a
    // page's pop-up ends up in this same view.
    return hiddenNewWindow([this](const QString &address) { slot_newWindow(address); });
}

void TreeBrowserView::slot_newWindow(QString address)
{
    // A page's new window opens here when it is a web page; a mail address
    // goes to the desktop, anything else (a local file, another program's
    // scheme) is refused.
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        load(url);
    else
        PageLinks::openOnDesktop(address);
}

bool TreeBrowserView::isTuneInStationLink(const QString &link)
{
    // The host comes from the search address in the settings. If that is empty or lacks its
    // scheme, QUrl finds no host and no link counts as a station.
    const QString host = QUrl(AppSettings::instance().GetTuneInSearchUrl().trimmed()).host();
    if (host.isEmpty())
        return false;
    // Each part must stand after the first character, which holds for a full address because its
    // scheme comes first.
    return link.indexOf(host) > 0 && link.indexOf(QLatin1String("radio")) > 0 && link.indexOf(QLatin1String("-s")) > 0;
}

bool TreeBrowserView::playTuneInLink(const QString &link)
{
    QT_EXT::TuneReply::Ids ids;
    if (!QT_EXT::TuneReply::idsFromLink(link, &ids))
        return false;
    return m_tuneIn->start(ids);
}

QAction *TreeBrowserView::actionByData(int data) const
{
    for (QAction *action : m_linkActions) {
        // A separator carries no data and would read as 0, so it is passed over and asking for 0
        // gives null.
        if (!action->isSeparator() && action->data().toInt() == data)
            return action;
    }
    return nullptr;
}

bool TreeBrowserView::isStreamLink(const QString &link)
{
    // The endings must close the link: by these tests an address with a query after ".mp3" is no
    // stream.
    return BASS::BassQt::IsPlaylistURL(link) || link.startsWith(QLatin1String("mms://"))
        || link.endsWith(QLatin1String(".mp3")) || link.endsWith(QLatin1String(".ogg"))
        || link.endsWith(QLatin1String(".aac"));
}

void TreeBrowserView::loadStarted()
{
    AppWebBrowser::loadStarted();
    // Qt stacks override cursors and loadFinished() takes off just one, so a second start before
    // the finish must not add another.
    if (!m_busyCursor) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_busyCursor = true;
    }
}

QString TreeBrowserView::lyricsFragment(QString lyrics, const QString &repeated)
{
    // The repeated part is plain text like the lyrics, so it is taken out before escaping;
    // afterwards an "&" in it would no longer match. Every occurrence goes.
    if (!repeated.isEmpty())
        lyrics.remove(repeated);
    // The page's words are shown as words, whatever they hold.
    return lyrics.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// Ends the busy cursor, then sorts the page by what it holds: a lyrics box, a known header element
// that only needs scrolling, or a feed. The pages built here hold the foreign words escaped, so a
// feed that mentions its own markup is not taken for a feed again when its table finishes loading.
void TreeBrowserView::loadFinished(bool ok)
{
    AppWebBrowser::loadFinished(ok);
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    QWebFrame *frame = page() ? page()->currentFrame() : nullptr;
    if (!frame)
        return;
    const QWebElement box = frame->findFirstElement(QStringLiteral("div.lyricbox"));
    if (!box.isNull()) {
        // A lyrics page shows its lyrics alone, on a page of the program.
        const QWebElement repeated = frame->findFirstElement(QStringLiteral("div.rtMatcher"));
        m_pendingPage = WebBrowserPage::pageShell();
        m_pendingPage.replace(QLatin1String("{BODY}"),
                              lyricsFragment(box.toPlainText(), repeated.isNull() ? QString() : repeated.toPlainText()));
        // The timer lets this handler return before the finished page is replaced, as setHtml()
        // starts another load.
        QTimer::singleShot(200, this, &TreeBrowserView::slot_setHtml);
    } else if (!frame->findFirstElement(QStringLiteral("#fauxHeader")).isNull()) {
        frame->scroll(132, 110);
    } else {
        m_pendingPage = frame->toHtml();
        // The page is kept in any case, but only one with an rss tag in its source is rebuilt.
        if (m_pendingPage.contains(QLatin1String("<rss")))
            QTimer::singleShot(200, this, &TreeBrowserView::slot_setRSS);
    }
    show();
    // slot_setRSS() stores the title just before it sets its page, so it is sent once that page
    // has loaded, and cleared so that later loads do not send it again.
    if (!m_pendingTitle.isEmpty()) {
        emit signal_titleChanged(m_pendingTitle);
        m_pendingTitle.clear();
    }
}

void TreeBrowserView::slot_setHtml()
{
    markContentFromProgram();
    setHtml(m_pendingPage, QUrl());
    show();
}

// Reads the feed in one pass into a list of items and then writes the table. The title must come
// in empty, because a filled one is not replaced.
bool TreeBrowserView::feedFragment(const QString &feed, QString &fragment, QString &title)
{
    QXmlStreamReader xml(feed);
    // Names are compared with their prefix as written, such as "itunes:duration", and a prefix the
    // feed never declares is no error this way.
    xml.setNamespaceProcessing(false);
    QString description;
    struct Item
    {
        QString title, date, duration, enclosure, description;
    };
    QList<Item> items;
    Item *item = nullptr;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.qualifiedName().toString();
        if (name == QLatin1String("item")) {
            items.append(Item());
            // The pointer is set anew after each append, since the list may move its contents. It
            // stays set when the item ends, so the feed's own title and description are taken only
            // ahead of the first item.
            item = &items.last();
            continue;
        }
        if (name == QLatin1String("enclosure")) {
            // The address is an attribute, not text, and the first one found for an item is kept.
            if (item && item->enclosure.isEmpty())
                item->enclosure = xml.attributes().value(QLatin1String("url")).toString();
            continue;
        }
        QString *field = nullptr;
        if (!item) {
            if (name == QLatin1String("title") && title.isEmpty())
                field = &title;
            else if (name == QLatin1String("description") && description.isEmpty())
                field = &description;
        } else if (name == QLatin1String("title")) {
            field = &item->title;
        } else if (name == QLatin1String("pubDate")) {
            field = &item->date;
        } else if (name == QLatin1String("itunes:duration")) {
            field = &item->duration;
        } else if (name == QLatin1String("description")) {
            field = &item->description;
        }
        // The first text that is not empty wins: a feed's title followed by the title of its image
        // keeps the former. Child elements are read as part of the text, where the default would
        // raise an error on them.
        if (field && field->isEmpty())
            *field = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    // One error drops the whole feed, including the items read before it; the caller gets the
    // parser's message instead of a table.
    if (xml.hasError()) {
        fragment = QStringLiteral("<h1>Error</h1> ") + xml.errorString().toHtmlEscaped();
        return false;
    }
    // What the feed says is shown as text; its links only as web addresses.
    auto row = [](const QString &cell) { return QStringLiteral("<tr><td>") + cell + QStringLiteral("</td></tr>"); };
    fragment = QStringLiteral("<table width=\"100%\" border=\"0\" class=\"tblDefault\">");
    if (!description.isEmpty())
        fragment += QStringLiteral("<tr><td style=\"font-family: Arial,Helvetica; font-size: 12pt;\">")
            + description.toHtmlEscaped() + QStringLiteral("</td></tr><tr><td></td></tr>");
    for (const Item &entry : qAsConst(items)) {
        const QUrl link(entry.enclosure);
        // An item's title appears only as the text of its link, so an item without a web address
        // for its enclosure shows just its date, duration and description. QUrl lowers the
        // scheme's case, so "HTTP" passes too.
        if (!entry.enclosure.isEmpty()
            && (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https")))
            fragment += row(QStringLiteral("<a href=\"") + link.toString(QUrl::FullyEncoded).toHtmlEscaped()
                            + QStringLiteral("\">") + entry.title.toHtmlEscaped() + QStringLiteral("</a>"));
        if (!entry.date.isEmpty())
            fragment += row(entry.date.toHtmlEscaped());
        if (!entry.duration.isEmpty())
            fragment += row(entry.duration.toHtmlEscaped());
        if (!entry.description.isEmpty())
            fragment += row(entry.description.toHtmlEscaped()) + QStringLiteral("<tr><td></td></tr>");
    }
    fragment += QStringLiteral("</table>");
    return true;
}

void TreeBrowserView::slot_setRSS()
{
    QString fragment;
    QString title;
    const bool parsed = feedFragment(m_pendingPage, fragment, title);
    markContentFromProgram();
    // The error text is set without the page template, and a title read before the error is not
    // used.
    if (!parsed) {
        setHtml(fragment, QUrl());
        return;
    }
    m_pendingTitle = title;
    QString page = WebBrowserPage::pageShell();
    // The font size is changed before the fragment goes in; the other way round, a "9pt" in the
    // feed's own text would be changed as well.
    page.replace(QLatin1String("9pt"), QLatin1String("10pt"));
    page.replace(QLatin1String("{BODY}"), fragment);
    setHtml(page, QUrl());
}

void TreeBrowserView::showStatusText(const QString &text)
{
    // An empty text would wipe the message now in the status bar, so it is dropped.
    if (text.isEmpty())
        return;
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(text, 0);
}

void TreeBrowserView::importSharedTracks()
{
    QWebFrame *frame = page() ? page()->currentFrame() : nullptr;
    if (!frame)
        return;
    const QString text = frame->toPlainText();
    if (!text.contains(QLatin1String("Track (click for lyrics)"))) {
        QT_EXT::msgInformation(tr("Click view first"));
        return;
    }
    // The list is what stands between the first "#" and the next one: "a#b#c" gives "b". The
    // clipboard gets the whole text of the page.
    const QStringList parts = text.split(QLatin1Char('#'));
    if (parts.size() < 2)
        return;
    if (MainWindowApi *window = mainWindowApi())
        window->importTrackList(parts.at(1));
    QApplication::clipboard()->setText(text);
}

bool TreeBrowserView::probeElement()
{
    bool ok = false;
    const QString selector = QT_EXT::inputText(this, tr("Element"), tr("Text"), QString(), &ok);
    if (!ok)
        return false;
    QWebFrame *frame = page() ? page()->currentFrame() : nullptr;
    // True means that the click is used up, even when there is no page to search; only a cancelled
    // question returns false and lets linkClicked() go on to the menu.
    if (!frame)
        return true;
    const QWebElement element = frame->findFirstElement(selector);
    if (element.isNull())
        QT_EXT::msgInformation(tr("%1 not found").arg(selector));
    else
        QT_EXT::msgInformation(element.toPlainText());
    return true;
}

// Shows the menu at the mouse and carries out the choice. A stream link gets only the station and
// "Open as link" entries, station first; other links get the full list.
void TreeBrowserView::runLinkMenu(const QString &link, const QUrl &url, bool &accept)
{
    QMenu menu(this);
    if (isStreamLink(link)) {
        for (int data : {1, 2}) {
            if (QAction *action = actionByData(data))
                menu.addAction(action);
        }
    } else {
        menu.addActions(m_linkActions);
    }
    // The entries live as long as the view and are shared by its menus, so the link in their
    // status tip is renewed each time.
    for (QAction *action : menu.actions())
        action->setStatusTip(link);
    QAction *chosen = QT_EXT::execMenu(&menu, QCursor::pos());
    // A closed menu counts as 0, which matches no entry, so the link is not followed.
    const int choice = chosen ? chosen->data().toInt() : 0;
    // Only "Open as link" lets the view load the address itself; the other choices handle it
    // elsewhere.
    accept = choice == 2;
    if (choice == 1) {
        if (MainWindowApi *window = mainWindowApi())
            window->connectURL(link);
        emit signal_saveLink(url);
    } else if (choice == 3) {
        PageLinks::openOnDesktop(link);
    }
}

// The order of the tests matters, as the first that fits decides. Station and "spotify:" links are
// never loaded, whatever comes of the look-up or the import.
void TreeBrowserView::linkClicked(const QUrl &url, bool &accept)
{
    const QString link = url.toString();
    if (isTuneInStationLink(link)) {
        accept = false;
        playTuneInLink(link);
        return;
    }
    if (link.contains(QLatin1String("spotify:"))) {
        accept = false;
        importSharedTracks();
        return;
    }
    const QString sharing = AppSettings::instance().GetPlaylistSharingDomain().trimmed();
    // Links of the sharing site keep the accept value of the caller and get no menu. The check for
    // an empty setting is needed because every text contains the empty one, and every link would
    // end here.
    if (!sharing.isEmpty() && link.contains(sharing))
        return;
    if (QT_EXT::keyboardModifiers().testFlag(Qt::ControlModifier) && probeElement())
        return;
    runLinkMenu(link, url, accept);
}
