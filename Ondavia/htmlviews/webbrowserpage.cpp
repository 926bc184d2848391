/*
 * Gives an embedded web view its pages, built from HTML strings, and links that call back into the
 * program. Builders fill tags in braces with replaceTag and encode ids into addresses under
 * LinkBase. A click returns through linkClicked and handleLink, where parseLink splits the address
 * into a command and an id that pick the paging, sorting or filtering step. showPage, sortBy,
 * applyFilter and clearFilters are empty here and left to derived pages. Finished HTML reaches the
 * view through showBody, showLoadingPage or setPageHtml, which also counts replaced pages to
 * decide when the engine's caches are released.
 */
#include "webbrowserpage.h"

#include "scriptstring.h"

#include <QAction>
#include <QByteArray>
#include <QCursor>
#include <QMenu>
#include <QScopedPointer>
#include <QTimer>
#include <QUrl>
#include <QWebSettings>
#include <algorithm>

#include "core/mainwindowapi.h"
#include "desktophelpers.h"
#include "formatting.h"
#include "menurunner.h"
#include "webviewtools.h"

namespace {

// Must hold no underscore: parseLink takes the first one in the address as the start of the
// command.
constexpr const char *LinkBase = "http://ondavia.invalid/";
constexpr int PageBufferCapacity = 524288;

// Used while no main window hands out its themed template (tests, or a
// view shown before the window exists).
constexpr const char *PlainShell =
    "<html>\n<head>\n<title></title>\n</head>\n<body>\n{BODY}\n</body>\n</html>";

// Keyed by the tag text: two tags whose hashes collide keep their own texts.
QHash<QByteArray, QString> &tagCache()
{
    // Built at the first call and shared by all pages. Nothing removes entries, so it grows to the
    // number of different tag texts used.
    static QHash<QByteArray, QString> cache;
    return cache;
}

// Encodes the UTF-8 bytes of the text, so "a_b" becomes "a%5Fb" and a literal percent sign becomes
// "%25".
QString percentEncoded(const QString &text)
{
    // Letters, digits, "-", "." and "~" stay as they are (every other
    // character is encoded, "_" too): a text made of them alone, as most
    // station ids are, is its own encoding.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const ushort u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.'
            || u == '~';
    });
    if (plain)
        return text;
    // The last argument forces "_" to be encoded, which Qt would otherwise leave alone; a bare one
    // inside an id would read as a separator in parseLink. The result is pure ASCII, so the
    // Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray(), QByteArrayLiteral("_")));
}

QString percentDecoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

WebBrowserPage::WebBrowserPage(QWidget *parent)
    : AppWebBrowser(parent)
{
    m_pageBuffer.reserve(PageBufferCapacity);
    m_clearFiltersAction = new QAction(tr("Clear All Filters"), this);
}

WebBrowserPage::~WebBrowserPage() = default;

// ---- internal links -----------------------------------------------------------

QString WebBrowserPage::linkBase()
{
    return QString::fromLatin1(LinkBase);
}

bool WebBrowserPage::isInternalLink(const QString &url)
{
    // The base ends in a slash, so a longer host name that merely starts the same way does not
    // match.
    return url.startsWith(QLatin1String(LinkBase));
}

// Appends "_", the command, "_" and the encoded id to the base, so "cmd1" and "3" end the address
// with "_cmd1_3". The command is not encoded: parseLink would cut one that holds an underscore at
// that point and take the rest for the id.
QString WebBrowserPage::internalLink(const QString &command, const QString &id)
{
    const QString encoded = encodeLinkId(id);
    QString link;
    link.reserve(int(qstrlen(LinkBase)) + command.size() + encoded.size() + 2);
    link += QLatin1String(LinkBase);
    link += QLatin1Char('_');
    link += command;
    link += QLatin1Char('_');
    link += encoded;
    return link;
}

// Encodes twice: "a_b" becomes "a%5Fb", then "a%255Fb". Even after one round of decoding, the id
// holds no bare underscore.
QString WebBrowserPage::encodeLinkId(const QString &id)
{
    return percentEncoded(percentEncoded(id));
}

// Undoes both rounds of encodeLinkId, so "a%255Fb" becomes "a%5Fb" and then "a_b".
QString WebBrowserPage::decodeLinkId(const QString &encoded)
{
    return percentDecoded(percentDecoded(encoded));
}

// One round, unlike encodeLinkId: the same id is spelled differently in an element's id and in a
// link, and the two must not be mixed.
QString WebBrowserPage::encodeElementId(const QString &id)
{
    return percentEncoded(id);
}

QString WebBrowserPage::elementId(const QString &prefix, const QString &id)
{
    // Both values go in through one arg call. With chained calls, a "%5" from the encoded id could
    // be taken for a place marker.
    return QStringLiteral("%1_%2").arg(prefix, encodeElementId(id));
}

// Escapes an element id for use in a CSS selector: "row_a%5Fb" becomes "#row_a\%5Fb". Digits pass
// unescaped, and a CSS name cannot start with one, so the id has to begin with a letter, which the
// prefix given to elementId can provide.
QString WebBrowserPage::idSelector(const QString &elementId)
{
    QString selector = QStringLiteral("#");
    // Enough when every character needs one backslash; the longer hexadecimal escapes may still
    // make the string grow.
    selector.reserve(elementId.size() * 2 + 1);
    for (const QChar c : elementId) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '_' || u == '-';
        if (!plain && u >= 0x20 && u < 0x7f) {
            selector += QLatin1Char('\\');
            selector += c;
        } else if (!plain) {
            // Control and non-ASCII characters become a hexadecimal escape. The space ends it;
            // without it, a following character such as "a" would be read as another digit.
            selector += QStringLiteral("\\%1 ").arg(u, 0, 16);
        } else {
            selector += c;
        }
    }
    return selector;
}

// ---- tags ---------------------------------------------------------------------

qint32 WebBrowserPage::tagHash(const char *tag)
{
    // A null tag hashes to 0, the same as an empty one.
    if (!tag)
        return 0;
    // Unsigned, so that overflow wraps in a defined way. "AB" gives 65 * 101 + 66 = 6631.
    quint32 h = 0;
    // The cast to signed char makes bytes from 0x80 up count as negative on every platform,
    // whether plain char is signed there or not.
    for (const char *p = tag; *p; ++p)
        h = h * 101u + static_cast<quint32>(static_cast<qint32>(static_cast<signed char>(*p)));
    return static_cast<qint32>(h);
}

// Replaces every occurrence of the tag in place and returns the same string. The value goes in as
// it stands, so text meant to be shown must be escaped by the caller, and tags inside it are
// visible to later calls. A null tag changes nothing.
QString &WebBrowserPage::replaceTag(QString &html, const char *tag, const QString &value)
{
    if (!tag)
        return html;
    QHash<QByteArray, QString> &cache = tagCache();
    // Borrows the caller's characters without copying them, which is enough for the lookup.
    const QByteArray key = QByteArray::fromRawData(tag, int(qstrlen(tag)));
    auto it = cache.constFind(key);
    // A new entry needs a key with its own copy of the bytes, because the cache outlives the
    // caller's buffer.
    if (it == cache.constEnd())
        it = cache.insert(QByteArray(key.constData(), key.size()), QString::fromLatin1(tag));
    html.replace(it.value(), value, Qt::CaseSensitive);
    return html;
}

void WebBrowserPage::replaceTagWithLink(QString &html, const char *tag, const QString &command, const QString &id)
{
    replaceTag(html, tag, internalLink(command, id));
}

void WebBrowserPage::replaceTagWithId(QString &html, const char *tag, const QString &prefix, const QString &id)
{
    replaceTag(html, tag, elementId(prefix, id));
}

QString WebBrowserPage::resourceUrl(const QString &fileName)
{
    // The file name is appended unencoded, so it must already be valid within a URL.
    return QStringLiteral("qrc") + QStringLiteral(":/Vantrelo/Resources/") + fileName;
}

// ---- paging -------------------------------------------------------------------

void WebBrowserPage::setItemsPerPage(int rows, bool redraw)
{
    // The page count divides by it: never below one row.
    rows = std::max(1, rows);
    // An unchanged value returns early and spares a redraw.
    if (rows == m_rowsPerPage)
        return;
    m_rowsPerPage = rows;
    // The page number is kept as it was, so showPage can be asked for one past the new last page:
    // with 100 rows, page 5 exists at 20 rows a page but not at 50.
    if (isPageLoaded() && redraw)
        showPage(m_currentPage > 0 ? m_currentPage : 1, true);
}

// Rounds up: at 20 rows a page, 40 rows make 2 pages and 45 make 3. No rows still count as one
// page.
int WebBrowserPage::pageCount(int rows)
{
    if (rows <= m_rowsPerPage)
        return 1;
    return rows / m_rowsPerPage + (rows % m_rowsPerPage ? 1 : 0);
}

// Builds one cell for each page and puts the table where the paging placeholder stands; HTML
// without the placeholder stays unchanged.
void WebBrowserPage::buildPageLinks(QString &html, int pages, int current)
{
    QString table = QStringLiteral("<table class=\"page\" cellpadding=\"4\"><tr>");
    table += QStringLiteral("<td><b>") + tr("Pages") + QStringLiteral(": </b></td>");
    for (int p = 1; p <= pages; ++p) {
        table += QStringLiteral("<td>");
        // The title is made of the directory's own texts (genres, countries,
        // names): escaped, it stays inside its attribute.
        QString title;
        // The title starts empty for each page and stays so unless a derived page fills it.
        pageTitle(p, title);
        title = title.toHtmlEscaped();
        if (p == current)
            table += QStringLiteral("<a href=\"{PAGE_CMD}\" title=\"%1\" class=\"clsSelPage\">[%2]</a>")
                         .arg(title, QString::number(p));
        else
            table += QStringLiteral("<a href=\"{PAGE_CMD}\" title=\"%1\"><u>%2</u></a>").arg(title, QString::number(p));
        // Resolved inside the loop while the table holds just this page's tag; done after the
        // loop, all links would get the same number.
        replaceTagWithLink(table, "{PAGE_CMD}", QStringLiteral("cmd1"), QString::number(p));
        table += QStringLiteral("</td>");
    }
    if (!m_foundCountText.isEmpty())
        table += QStringLiteral("<td>") + m_foundCountText + QStringLiteral("</td>");
    table += QStringLiteral("</tr></table>");
    html.replace(m_pagingPlaceholder, table, Qt::CaseSensitive);
}

void WebBrowserPage::appendSortFilterBar(QString &html)
{
    QString bar = QStringLiteral("<table class=\"page\" cellpadding=\"4\"><tr>");
    if (!m_sortActions.isEmpty()) {
        bar += QStringLiteral("<td><b><a href=\"{SORT}\">") + tr("Sort") + QStringLiteral("</a>");
        // With an empty menu command the address ends in "__cmd9". parseLink skips runs of
        // underscores, so it then reads cmd9 as the command and an empty id.
        replaceTagWithLink(bar, "{SORT}", m_menuLinkCommand, QStringLiteral("cmd9"));
        bar += QStringLiteral("</td>");
    }
    if (!m_filterMenus.isEmpty()) {
        bar += QStringLiteral("<td><b><a href=\"{FILTER}\" ");
        // An active filter marks the link as selected and shows its title as a tooltip. The null
        // action asks filterTitle for the filter as a whole rather than for one entry.
        if (isFiltered())
            bar += QStringLiteral("class=\"clsSelected\" title=\"") + filterTitle(nullptr).toHtmlEscaped()
                + QStringLiteral("\"");
        bar += QStringLiteral(">") + tr("Filter") + QStringLiteral("</a>");
        replaceTagWithLink(bar, "{FILTER}", m_menuLinkCommand, QStringLiteral("cmd10"));
        bar += QStringLiteral("</td>");
    }
    bar += QStringLiteral("</tr></table>");
    html += bar;
}

// Draws nothing here. An override gets 0 from handleLink when the link's id is not a number, and
// at least 1 from setItemsPerPage.
void WebBrowserPage::showPage(int, bool)
{
}

void WebBrowserPage::pageTitle(int, QString &)
{
}

QString WebBrowserPage::filterTitle(QAction *action)
{
    return action ? action->text() : QString();
}

bool WebBrowserPage::isFiltered()
{
    return false;
}

// ---- links --------------------------------------------------------------------

void WebBrowserPage::parseLink(const QString &url, QString &command, QString &id)
{
    // For a foreign address both outputs keep the values the caller gave them.
    if (!isInternalLink(url))
        return;
    const QChar sep = QLatin1Char('_');
    const int size = url.size();
    int pos = url.indexOf(sep);
    // Without any underscore the whole address becomes the command, which matches none of the
    // known ones, and the id stays empty.
    if (pos < 0)
        pos = 0;
    while (pos < size && url.at(pos) == sep)
        ++pos;
    int end = url.indexOf(sep, pos);
    if (end < 0)
        end = size;
    command = url.mid(pos, end - pos);
    pos = end;
    while (pos < size && url.at(pos) == sep)
        ++pos;
    end = url.indexOf(sep, pos);
    if (end < 0)
        end = size;
    // The id ends at the next underscore and anything after it is dropped. Underscores belonging
    // to the id are encoded, so they survive: "_cmd1_a%255Fb" yields "cmd1" and "a_b".
    id = decodeLinkId(url.mid(pos, end - pos));
}

void WebBrowserPage::linkClicked(const QUrl &url, bool &accept)
{
    // Fully encoded: the ids' escapes must reach parseLink untouched.
    handleLink(url.toString(QUrl::FullyEncoded), accept);
}

void WebBrowserPage::handleLink(const QString &url, bool &accept)
{
    if (isInternalLink(url)) {
        QString command;
        QString id;
        parseLink(url, command, id);
        if (command == QLatin1String("cmd1")) {
            bool ok = false;
            const uint page = id.toUInt(&ok);
            showPage(ok ? int(page) : 0, true);
            accept = false;
        } else if (command == QLatin1String("cmd9")) {
            showSortMenu(id);
            accept = false;
        } else if (command == QLatin1String("cmd10")) {
            showFilterMenu(id);
            accept = false;
        } else if (command == QLatin1String("cmd11")) {
            clearFilters();
            accept = false;
        }
        // An unknown command leaves accept untouched, so a derived page can tell that its own
        // links were not handled here.
        return;
    }
    // A link that leaves the program: only web and mail addresses reach the
    // desktop; the view itself never navigates away.
    if (QT_EXT::opensInDesktopBrowser(QUrl(url)))
        QT_EXT::openUrl(url);
    accept = false;
}

// ---- the page shell -------------------------------------------------------------

QString WebBrowserPage::pageShell()
{
    if (MainWindowApi *window = mainWindowApi()) {
        const QString shell = window->pageShellTemplate();
        // An empty template counts as none, and the plain shell is used instead.
        if (!shell.isEmpty())
            return shell;
    }
    return QString::fromLatin1(PlainShell);
}

void WebBrowserPage::showEmptyPage()
{
    showBody(QString());
}

// The body is inserted as HTML, so plain text must be escaped beforehand.
void WebBrowserPage::showBody(const QString &body)
{
    QString html = pageShell();
    html.replace(QLatin1String("{BODY}"), body);
    markContentFromProgram();
    // There is no base address, so links and pictures must be absolute, as internalLink and
    // resourceUrl make them.
    setHtml(html, QUrl());
}

void WebBrowserPage::showNothingFound()
{
    showBody(tr("Nothing found"));
}

void WebBrowserPage::showLoadingPage()
{
    markContentFromProgram();
    QString html = pageShell();
    // The default text is stored at first use and kept for later loading pages; a message set
    // before then wins.
    if (m_loadingMessage.isEmpty())
        m_loadingMessage = tr("Loading") + QStringLiteral("...");
    QString element = QStringLiteral("<div id=\"idLoadingMess\" style=\"display:inline\">{TITLE}</div>");
    element.replace(QLatin1String("{TITLE}"), m_loadingMessage);
    html.replace(QLatin1String("{BODY}"), element);
    setHtml(html, QUrl());
}

// Changes the text inside the element that showLoadingPage placed, without loading the page again.
// The text is parsed as markup, and the stored loading message stays as it was.
void WebBrowserPage::setLoadingMessage(const QString &text, bool addDots)
{
    QWebElement document = documentElement();
    if (document.isNull())
        return;
    QWebElement element = document.findFirst(QStringLiteral("#idLoadingMess"));
    if (element.isNull()) {
        showEmptyPage();
        document = documentElement();
        if (document.isNull())
            return;
        element = document.findFirst(QStringLiteral("#idLoadingMess"));
        if (element.isNull())
            return;
    }
    element.setInnerXml(addDots ? text + QStringLiteral("...") : text);
}

void WebBrowserPage::setPageHtml(const QString &html)
{
    // Pages that replace one shown before: once every third of them has
    // loaded, the engine lets go of what it still holds of the pages before
    // (their dead objects, their decoded pictures, its script heap), so
    // paging through a long list keeps the memory of a few pages. Letting
    // go costs about half a page's build and the next page's decoding
    // again, too much to pay on every page.
    if (m_pagesShown++ > 0 && ++m_replacedSinceRelease >= ReplacedPagesPerRelease && !m_releaseOnLoad) {
        // Reset when the release is requested, not when it happens, so pages set before the load
        // ends already count towards the next one.
        m_replacedSinceRelease = 0;
        m_releaseOnLoad = true;
        // The connection stays for the page's lifetime. UniqueConnection keeps repeated requests
        // from adding a second one, and the flag makes the slot ignore loads that no release waits
        // for.
        connect(this, &QWebView::loadFinished, this, &WebBrowserPage::releaseReplacedPage, Qt::UniqueConnection);
    }
    setHtml(html, QUrl());
}

void WebBrowserPage::releaseReplacedPage()
{
    if (!m_releaseOnLoad)
        return;
    // Cleared first, so one request leads to one release. The timer is bound to this page and does
    // not fire once the page is gone; the caches it clears are shared by all web views in the
    // process.
    m_releaseOnLoad = false;
    // After everything else the load tells, so the page shows first.
    QTimer::singleShot(0, this, [] { QWebSettings::clearMemoryCaches(); });
}

// ---- menus ----------------------------------------------------------------------

void WebBrowserPage::showSortMenu(const QString &)
{
    // The menu is temporary, but adding an action does not transfer ownership, so the sort actions
    // outlive it.
    QScopedPointer<QMenu> menu(new QMenu);
    for (QAction *action : qAsConst(m_sortActions))
        menu->addAction(action);
    connect(menu.data(), &QMenu::triggered, this, &WebBrowserPage::slot_SortMenu);
    QT_EXT::setMenuAccelerators(menu->actions(), true);
    QT_EXT::execMenu(menu.data(), QCursor::pos());
}

void WebBrowserPage::showFilterMenu(const QString &)
{
    // While a filter is active, the link works as a switch: it clears the filter and opens no
    // menu.
    if (isFiltered()) {
        clearFilters();
        return;
    }
    QScopedPointer<QMenu> menu(new QMenu);
    QList<int> keys = m_filterMenus.keys();
    // Puts the entries in ascending key order, whatever order the container returns.
    std::sort(keys.begin(), keys.end());
    // The choices are heard where they are made, in the sub-menus, for as
    // long as the pop-up is open: the pop-up's own entries only open them,
    // and a sub-menu reports a choice once whether or not the pop-up above
    // it passes it on.
    QList<QMetaObject::Connection> choices;
    for (const int key : qAsConst(keys)) {
        QMenu *subMenu = m_filterMenus.value(key);
        if (!subMenu)
            continue;
        QAction *entry = menu->addMenu(subMenu);
        // Set before prepareFilterAction, so that an override can tell from the key which filter
        // the entry stands for.
        entry->setData(key);
        prepareFilterAction(entry);
        choices << connect(subMenu, &QMenu::triggered, this, &WebBrowserPage::slot_FilterSubMenu);
    }
    QT_EXT::setMenuAccelerators(menu->actions(), true);
    QT_EXT::execMenu(menu.data(), QCursor::pos());
    // The sub-menus outlive the pop-up, so their connections do not end with it. Left in place,
    // they would add up, and after three openings one choice would be applied three times.
    for (const QMetaObject::Connection &choice : qAsConst(choices))
        disconnect(choice);
}

void WebBrowserPage::sortBy(QAction *)
{
}

void WebBrowserPage::prepareFilterAction(QAction *)
{
}

void WebBrowserPage::applyFilter(QAction *)
{
}

void WebBrowserPage::clearFilters()
{
}

void WebBrowserPage::slot_SortMenu(QAction *action)
{
    sortBy(action);
}


void WebBrowserPage::slot_FilterSubMenu(QAction *action)
{
    if (!action)
        return;
    // An entry without data stands for no restriction, so choosing it clears the filters;
    // applyFilter therefore receives actions with valid data from here.
    if (!action->data().isValid())
        clearFilters();
    else
        applyFilter(action);
}

void WebBrowserPage::slot_setBodyFocus()
{
    blurFocusedLink();
}

QString WebBrowserPage::scriptString(const QString &text)
{
    return QT_EXT::scriptString(text);
}
