// The paged HTML list base offscreen: the internal-link grammar, the page
// count and the "Pages" table, tag replacement, the page shell, the Sort and
// Filter links with their pop-up menus, and links that leave the program.
#include "htmlviews/webbrowserpage.h"

#include "menurunner.h"

#include "fakemainwindow.h"
#include "settingsfixture.h"
#include "urlcapture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <memory>

using TestSupport::FakeMainWindow;
using TestSupport::UrlCapture;

namespace {

// A list view that records what the base asks of it.
class RecordingListView : public WebBrowserPage
{
public:
    // Page numbers in the order the base asked for them. An empty list proves that a step drew
    // nothing.
    QList<int> shownPages;
    QList<QAction *> sorted;
    QList<QAction *> applied;
    // Actions passed to prepareFilterAction(), in call order. The filter menu test reads the
    // sub-menu order and keys from them.
    QList<QAction *> prepared;
    int cleared = 0;
    // Set by a test to act as a view with a filter switched on. The base reads it through
    // isFiltered() to decide how the Filter link looks and what it does.
    bool filtered = false;
    QString activeFilter;

    using WebBrowserPage::m_filterMenus;
    using WebBrowserPage::m_sortActions;

    // Records the request and then stores the page as current, as a real list would. The redraw
    // checks need this, because a later redraw returns to the page stored here.
    void showPage(int page, bool) override
    {
        shownPages << page;
        setCurrentPage(page);
    }
    void sortBy(QAction *action) override { sorted << action; }
    void applyFilter(QAction *action) override { applied << action; }
    void prepareFilterAction(QAction *action) override { prepared << action; }
    void clearFilters() override { ++cleared; }
    bool isFiltered() override { return filtered; }
    // A null action asks for the title of the active filter, which the test supplies. A real
    // action still goes to the base, so its own titles remain in use.
    QString filterTitle(QAction *action) override
    {
        return action ? WebBrowserPage::filterTitle(action) : activeFilter;
    }
    // Every page's title, as a derived list makes it of its stations.
    QString titleOfPages;
    // Gives the same title to each page, empty unless a test sets it. That lets a test put hostile
    // text into all page links at once.
    void pageTitle(int, QString &title) override { title = titleOfPages; }
};

// Appends the text as it is, without encoding, so tests can also build odd links that
// internalLink() would not produce.
QString link(const QString &rest)
{
    return WebBrowserPage::linkBase() + rest;
}

// The spy has to be created before the load starts. A load that ended before this call is then
// already counted; otherwise it waits up to ten seconds.
bool waitLoaded(QWebView &view, QSignalSpy &finished)
{
    return !finished.isEmpty() || finished.wait(10000);
}

// Loads a fragment of HTML and returns the document element.
QWebElement loadFragment(QWebView &view, const QString &fragment)
{
    // Created before setHtml(), so a quick load cannot finish unseen.
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(QStringLiteral("<html><body>") + fragment + QStringLiteral("</body></html>"));
    // A null element reports that loading timed out. Callers check isNull() first, so a timeout is
    // not mistaken for a page without the element they look for.
    if (!waitLoaded(view, finished))
        return QWebElement();
    return view.page()->mainFrame()->documentElement();
}

} // namespace

class TestWebBrowserPage : public QObject
{
    Q_OBJECT

private slots:
    // Each test, and each data row, gets its own settings, so a stored value such as the rows per
    // page does not carry over.
    void init() { m_settings.reset(new SettingsFixture); }
    void cleanup() { m_settings.reset(); }

    // The page's focus slot takes the focus off the focused link.
    void bodyFocusSlotBlursTheFocusedLink()
    {
        RecordingListView view;
        // An element becomes the focused one reliably only in an active window, so the view is
        // shown and activated before the link gets the focus.
        view.show();
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QVERIFY(!loadFragment(view, QStringLiteral("<a id='l' href='#'>link</a>")).isNull());
        QWebFrame *frame = view.page()->mainFrame();
        frame->evaluateJavaScript(QStringLiteral("document.getElementById('l').focus();"));
        // Confirms that the link really has the focus first. Without this the final check would
        // also pass if focusing had failed.
        QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.activeElement.id")).toString(), QStringLiteral("l"));
        view.slot_setBodyFocus();
        QVERIFY(frame->evaluateJavaScript(QStringLiteral("document.activeElement.id")).toString() != QLatin1String("l"));
    }

    // An internal link is the base, then an underscore, the command, an underscore and the id. If
    // the command field is empty the next field is the command, so __cmd10 gives cmd10 with no id.
    // The id ends at the next underscore: _cmd15_7_2 gives 7. The base alone returns itself as the
    // command, and an address that does not start with the base returns two empty texts.
    void parseLink_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("id");

        QTest::newRow("command and id") << link("_cmd6_12") << "cmd6" << "12";
        QTest::newRow("empty command") << link("__cmd10") << "cmd10" << "";
        QTest::newRow("id cut at its underscore") << link("_cmd15_7_2") << "cmd15" << "7";
        QTest::newRow("base alone") << link(QString()) << WebBrowserPage::linkBase() << "";
        QTest::newRow("not internal") << QStringLiteral("http://example.org/_cmd1_2") << "" << "";
        QTest::newRow("base inside another address")
            << QStringLiteral("http://example.org/?u=") + link("_cmd1_2") << "" << "";
    }
    void parseLink()
    {
        QFETCH(QString, url);
        RecordingListView view;
        QString command;
        QString id;
        view.parseLink(url, command, id);
        // QTEST compares with the column of that name in the current data row, so the expected
        // values need no QFETCH.
        QTEST(command, "command");
        QTEST(id, "id");
    }

    // Ids with the separator, quotes, markup, spaces, escapes and line
    // separators come back whole from a link built for them, also after the
    // web engine has turned the clicked address into a QUrl.
    void idsSurviveTheLink_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("underscore") << "a_b";
        QTest::newRow("two underscores") << "__x__";
        QTest::newRow("quotes") << "a'b\"c";
        QTest::newRow("markup") << "</script>";
        QTest::newRow("selector") << "#x .y";
        // The id itself contains percent sequences. They have to be encoded once more when the
        // link is built, or parsing would turn %5F into an underscore and return another id.
        QTest::newRow("escapes") << "50%5F%25";
        QTest::newRow("line separator") << QStringLiteral("a\u2028b");
        QTest::newRow("letters") << QStringLiteral("Z\u00fcrich");
    }
    void idsSurviveTheLink()
    {
        QFETCH(QString, id);
        RecordingListView view;
        const QString built = WebBrowserPage::internalLink(QStringLiteral("cmd7"), id);
        // Skips the base and the six characters of \"_cmd7_\"; the rest is the encoded id. It may
        // hold no underscore, because parseLink() would cut the id there.
        QVERIFY(!built.mid(WebBrowserPage::linkBase().size() + 6).contains(QLatin1Char('_')));

        // The second form is what a click delivers, the address after a round trip through QUrl.
        // Both must give back the same id.
        for (const QString &text : {built, QUrl(built).toString(QUrl::FullyEncoded)}) {
            QString command;
            QString parsed;
            view.parseLink(text, command, parsed);
            QCOMPARE(command, QStringLiteral("cmd7"));
            QCOMPARE(parsed, id);
        }

        const QString element = WebBrowserPage::elementId(QStringLiteral("row"), id);
        // The first and the last underscore both stand at index 3, right after \"row\", so there
        // is just one. The encoded id therefore starts at index 4, where the next check decodes
        // it.
        QCOMPARE(element.indexOf(QLatin1Char('_')), 3);
        QCOMPARE(element.lastIndexOf(QLatin1Char('_')), 3);
        QCOMPARE(QUrl::fromPercentEncoding(element.mid(4).toUtf8()), id);

        // The element is found by its selector, and only it.
        QWebElement doc = loadFragment(view, QStringLiteral("<p id=\"%1\">mine</p><p id=\"row_other\">other</p>")
                                                  .arg(element.toHtmlEscaped()));
        QVERIFY(!doc.isNull());
        // A percent sign is not allowed unescaped in a CSS id selector, so the encoded id cannot
        // simply follow a \"#\". idSelector() has to produce a form that finds this element and
        // not its neighbour.
        const QWebElementCollection found = doc.findAll(WebBrowserPage::idSelector(element));
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.at(0).toPlainText(), QStringLiteral("mine"));
    }

    // A click on a shown link reaches the view with the command and the
    // decoded id, whatever the id holds.
    void clickedLinkCarriesItsId()
    {
        struct ClickView : RecordingListView
        {
            QStringList commands;
            QStringList ids;
            // Notes the parsed link before passing it on, so the test sees what a derived view
            // would receive. The base leaves cmd3 to the derived view, so the view itself has to
            // refuse the navigation.
            void linkClicked(const QUrl &url, bool &accept) override
            {
                QString command;
                QString id;
                parseLink(url.toString(QUrl::FullyEncoded), command, id);
                commands << command;
                ids << id;
                WebBrowserPage::linkClicked(url, accept);
                accept = false;   // its own command: the view takes it
            }
        } view;
        // The id mixes a separator, a space, quotes and a percent sequence, so a click fails to
        // return it if one of the encoding steps is missing.
        const QString id = QStringLiteral("st_1 'x'%41");
        QWebElement doc = loadFragment(
            view, QStringLiteral("<a id=\"go\" href=\"%1\">go</a>")
                      .arg(WebBrowserPage::internalLink(QStringLiteral("cmd3"), id).toHtmlEscaped()));
        QVERIFY(!doc.isNull());
        // The click goes through the web engine, not straight to the handler, so the address is
        // parsed and delivered as for a user's click. Delivery is waited for below.
        view.page()->mainFrame()->evaluateJavaScript(QStringLiteral("document.getElementById('go').click();"));
        QTRY_COMPARE(view.ids, QStringList{id});
        QCOMPARE(view.commands, QStringList{QStringLiteral("cmd3")});
    }

    // Rows are divided by ten and rounded up, with one page as the minimum: 20 rows fill two
    // pages, 21 need a third, and 0 rows still give page 1.
    void pageCount_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("10") << 10 << 1;
        QTest::newRow("11") << 11 << 2;
        QTest::newRow("20") << 20 << 2;
        QTest::newRow("21") << 21 << 3;
    }
    void pageCount()
    {
        QFETCH(int, rows);
        RecordingListView view;
        // The data rows assume ten rows per page, the default of a new view. If that changed, this
        // line would fail before the page counts mislead.
        QCOMPARE(view.rowsPerPage(), 10);
        QTEST(view.pageCount(rows), "pages");
    }

    void rowsPerPage()
    {
        RecordingListView view;
        QCOMPARE(view.currentPage(), 0);
        // Zero and negative values are raised to one row per page, which keeps the page
        // calculation from dividing by zero.
        view.setItemsPerPage(0, true);
        QCOMPARE(view.rowsPerPage(), 1);
        view.setItemsPerPage(-5, true);
        QCOMPARE(view.rowsPerPage(), 1);
        QCOMPARE(view.pageCount(3), 3);
        // Pages count from 1 and rows from 0, so with one row per page the third page starts at (3
        // - 1) * 1 = 2.
        QCOMPARE(view.firstRowOfPage(3), 2);

        // Before any page loaded a new value is only stored.
        view.setItemsPerPage(25, true);
        QCOMPARE(view.rowsPerPage(), 25);
        QVERIFY(view.shownPages.isEmpty());

        // From here a page is loaded, so the redraw argument starts to matter. The steps build on
        // each other: each one relies on the value stored by the one before.
        QSignalSpy finished(&view, &QWebView::loadFinished);
        view.showEmptyPage();
        QVERIFY(waitLoaded(view, finished));
        view.setItemsPerPage(25, true);
        QVERIFY(view.shownPages.isEmpty());   // the same value draws nothing
        view.setItemsPerPage(50, false);
        QVERIFY(view.shownPages.isEmpty());   // without redraw
        view.setItemsPerPage(40, true);
        // The current page is still 0, which means none was shown, so the redraw starts at page 1.
        // showPage() then stores that as the current page.
        QCOMPARE(view.shownPages, QList<int>{1});   // no page shown yet: page 1
        view.setCurrentPage(3);
        view.setItemsPerPage(30, true);
        QCOMPARE(view.shownPages, (QList<int>{1, 3}));
        // Page 3 with 30 rows per page starts at row (3 - 1) * 30 = 60.
        QCOMPARE(view.firstRowOfPage(3), 60);
    }

    // The expected texts are the table's cells in order: the heading, one cell per page with the
    // current one in brackets, and the found count at the end when there is one. An empty count
    // adds no cell.
    void pagingTable_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("page 3 of 4") << 4 << 3 << QString()
                                     << QStringList{"Pages:", "1", "2", "[3]", "4"};
        QTest::newRow("one page") << 1 << 1 << QString() << QStringList{"Pages:", "[1]"};
        QTest::newRow("found count last") << 2 << 1 << QStringLiteral("25 Stations Found")
                                          << QStringList{"Pages:", "[1]", "2", "25 Stations Found"};
    }
    void pagingTable()
    {
        QFETCH(int, pages);
        QFETCH(int, current);
        QFETCH(QString, found);
        QFETCH(QStringList, texts);
        RecordingListView view;
        view.setFoundCountText(found);
        // The placeholder occurs twice because a list may carry the page links above and below its
        // rows. buildPageLinks() changes the text in place.
        QString html = QStringLiteral("<div>{REFRESH}</div><div>{REFRESH}</div>");
        view.buildPageLinks(html, pages, current);
        QVERIFY(!html.contains(QLatin1String("{REFRESH}")));

        QWebElement doc = loadFragment(view, html);
        QVERIFY(!doc.isNull());
        const QWebElementCollection tables = doc.findAll(QStringLiteral("table.page"));
        QCOMPARE(tables.count(), 2);   // every placeholder is replaced
        QStringList cells;
        for (const QWebElement &cell : tables.at(0).findAll(QStringLiteral("td")).toList())
            cells << cell.toPlainText().trimmed();
        QCOMPARE(cells, texts);

        const QList<QWebElement> links = tables.at(0).findAll(QStringLiteral("a")).toList();
        // The current page is a link as well, so there are as many links as pages. It is told
        // apart by its class and by the missing underline.
        QCOMPARE(links.size(), pages);
        for (int p = 1; p <= pages; ++p) {
            // The list is 0-based and the pages are 1-based, so page p is at p - 1.
            const QWebElement &a = links.at(p - 1);
            QString command;
            QString id;
            view.parseLink(a.attribute(QStringLiteral("href")), command, id);
            QCOMPARE(command, QStringLiteral("cmd1"));
            QCOMPARE(id, QString::number(p));
            QCOMPARE(a.hasClass(QStringLiteral("clsSelPage")), p == current);
            QCOMPARE(a.findFirst(QStringLiteral("u")).isNull(), p == current);
        }
        QVERIFY(doc.findFirst(QStringLiteral("td b")).toPlainText().startsWith(QStringLiteral("Pages")));
    }

    // The base handles page, sort and clear commands itself and sets accept to false. Other
    // commands keep accept true, so a derived view can take them; the match is case-sensitive,
    // which makes _CMD1_2 such a command. A page that is not a number arrives in showPage() as 0.
    void pageLinkCommands_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<int>("sortMenus");
        QTest::addColumn<int>("cleared");
        QTest::addColumn<bool>("accept");
        QTest::newRow("page 2") << link("_cmd1_2") << QList<int>{2} << 0 << 0 << false;
        QTest::newRow("page not a number") << link("_cmd1_x") << QList<int>{0} << 0 << 0 << false;
        QTest::newRow("sort menu") << link("__cmd9") << QList<int>{} << 1 << 0 << false;
        QTest::newRow("clear filters") << link("_cmd11_") << QList<int>{} << 0 << 1 << false;
        QTest::newRow("command of a derived view") << link("_cmd5_1") << QList<int>{} << 0 << 0 << true;
        QTest::newRow("command in other case") << link("_CMD1_2") << QList<int>{} << 0 << 0 << true;
    }
    void pageLinkCommands()
    {
        QFETCH(QString, url);
        RecordingListView view;
        auto *sortAction = new QAction(QStringLiteral("Name"), &view);
        view.m_sortActions << sortAction;
        // Without a planned choice this only counts the menus that open, so the sort case can be
        // told from the others without sorting anything.
        QT_EXT::ScopedMenuPicks picks;
        bool accept = true;
        view.handleLink(url, accept);
        QTEST(view.shownPages, "pages");
        QTEST(picks.count(), "sortMenus");
        QTEST(view.cleared, "cleared");
        QTEST(accept, "accept");
    }

    void sortMenu()
    {
        RecordingListView view;
        auto *byName = new QAction(QStringLiteral("Name"), &view);
        auto *byBitrate = new QAction(QStringLiteral("Bitrate"), &view);
        view.m_sortActions << byName << byBitrate;

        QString bar;
        view.appendSortFilterBar(bar);
        QWebElement doc = loadFragment(view, bar);
        const QWebElement sortLink = doc.findFirst(QStringLiteral("a"));
        QCOMPARE(sortLink.toPlainText(), QStringLiteral("Sort"));
        // The Filter link appears only when the view has filter menus, so Sort is the only link
        // here.
        QCOMPARE(doc.findAll(QStringLiteral("a")).count(), 1);   // no filter menus, no Filter link

        QT_EXT::ScopedMenuPicks picks;
        // The choice has to be planned before the link is handled, because the menu opens and
        // closes inside handleLink().
        picks.pick({QStringLiteral("Bitrate")});
        bool accept = true;
        view.handleLink(sortLink.attribute(QStringLiteral("href")), accept);
        QVERIFY(!accept);
        QCOMPARE(picks.count(), 1);
        // The menu offers the view's sort actions in the order they were added, with nothing else
        // in between.
        QCOMPARE(picks.last().entries.size(), 2);
        QCOMPARE(picks.last().entries.at(0).text, QStringLiteral("Name"));
        QCOMPARE(picks.last().entries.at(1).text, QStringLiteral("Bitrate"));
        QVERIFY(picks.missed().isEmpty());
        QCOMPARE(view.sorted, QList<QAction *>{byBitrate});
        // The actions stay the view's after the menu is gone.
        QCOMPARE(byBitrate->parent(), &view);
    }

    // Texts from the directory (a genre, a country, a filter value) in the
    // page links' titles and the filter link's title stay text: no element
    // or attribute comes out of them.
    void outsideTextsStayInTheirTitles_data()
    {
        // Each text tries another way out of a title attribute: closing the quote and the tag,
        // adding an attribute, ending the link, or just characters that need escaping.
        QTest::addColumn<QString>("text");
        QTest::newRow("quote and element") << QStringLiteral("Rock\"><b id=\"injected\">x</b>");
        QTest::newRow("event attribute") << QStringLiteral("Pop\" onmouseover=\"alert(1)\" id=\"injected");
        QTest::newRow("script") << QStringLiteral("</a><script id=\"injected\">document.title='hit'</script>");
        QTest::newRow("ampersand and apostrophe") << QStringLiteral("R&B 'n' <Soul>");
    }
    void outsideTextsStayInTheirTitles()
    {
        QFETCH(QString, text);
        RecordingListView view;
        view.titleOfPages = text;
        view.filtered = true;
        view.activeFilter = text;
        // Without at least one filter menu there would be no Filter link, and its title would go
        // untested.
        view.m_filterMenus.insert(7, new QMenu(QStringLiteral("Genre"), &view));
        QString html = QStringLiteral("{REFRESH}");
        // The page links replace the placeholder and the bar is appended after them, so one
        // document holds both places where the text is used.
        view.buildPageLinks(html, 3, 2);
        view.appendSortFilterBar(html);

        QWebElement doc = loadFragment(view, html);
        QVERIFY(!doc.isNull());
        QVERIFY(doc.findFirst(QStringLiteral("#injected")).isNull());
        QCOMPARE(doc.findAll(QStringLiteral("script")).count(), 0);
        QCOMPARE(doc.findAll(QStringLiteral("b[id]")).count(), 0);
        // The script in the third text would change the page title if it ran, so an unchanged
        // title shows that it did not.
        QVERIFY(view.title() != QStringLiteral("hit"));
        const QList<QWebElement> links = doc.findAll(QStringLiteral("a")).toList();
        QCOMPARE(links.size(), 4);   // three pages and the filter link
        for (const QWebElement &a : links) {
            // Reading the attribute undoes the escaping, so the title has to equal the original
            // text exactly. Escaping twice would fail here as well.
            QCOMPARE(a.attribute(QStringLiteral("title")), text);
            QVERIFY(!a.hasAttribute(QStringLiteral("onmouseover")));
        }
    }

    void filterMenu()
    {
        RecordingListView view;
        auto *genres = new QMenu(QStringLiteral("Genre"), &view);
        QAction *rock = genres->addAction(QStringLiteral("Rock"));
        rock->setData(QStringLiteral("rock"));
        genres->addSeparator();
        // The shared clear action sits among the Genre entries. Choosing it must end in
        // clearFilters() and not in applyFilter().
        genres->addAction(view.clearFiltersAction());
        auto *bitrates = new QMenu(QStringLiteral("Bitrate"), &view);
        QAction *high = bitrates->addAction(QStringLiteral("High"));
        high->setData(3);
        // The keys are inserted as 7 and then 2, so the order checked below comes from sorting by
        // key and not from the order of insertion.
        view.m_filterMenus.insert(7, genres);
        view.m_filterMenus.insert(2, bitrates);
        QCOMPARE(view.clearFiltersAction()->text(), QStringLiteral("Clear All Filters"));

        QString bar;
        view.appendSortFilterBar(bar);
        QWebElement doc = loadFragment(view, bar);
        const QWebElement filterLink = doc.findFirst(QStringLiteral("a"));
        QCOMPARE(filterLink.toPlainText(), QStringLiteral("Filter"));
        QVERIFY(!filterLink.hasClass(QStringLiteral("clsSelected")));
        const QString href = filterLink.attribute(QStringLiteral("href"));
        QString command;
        QString id;
        view.parseLink(href, command, id);
        QCOMPARE(command, QStringLiteral("cmd10"));

        QT_EXT::ScopedMenuPicks picks;
        // Two choices are planned in advance, one for each handleLink() call below: first Rock,
        // then the clear action.
        picks.pick({QStringLiteral("Genre"), QStringLiteral("Rock")});
        picks.pick({QStringLiteral("Genre"), QStringLiteral("Clear All Filters")});
        bool accept = true;
        view.handleLink(href, accept);
        QVERIFY(!accept);
        // Sub-menus in ascending order of their key, each entry carrying it.
        const QList<QT_EXT::MenuEntry> entries = picks.last().entries;
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).text, QStringLiteral("Bitrate"));
        QCOMPARE(entries.at(1).text, QStringLiteral("Genre"));
        // One call for each sub-menu, made with its key as the action's data: 2 for Bitrate, then
        // 7 for Genre. A derived view can tell from this which menu it is preparing.
        QCOMPARE(view.prepared.size(), 2);
        QCOMPARE(view.prepared.at(0)->data().toInt(), 2);
        QCOMPARE(view.prepared.at(1)->data().toInt(), 7);
        QCOMPARE(view.applied, QList<QAction *>{rock});
        QCOMPARE(view.cleared, 0);

        view.handleLink(href, accept);
        QCOMPARE(view.cleared, 1);
        // Still one applied action from the first choice, so clearing did not also count as
        // applying a filter.
        QCOMPARE(view.applied.size(), 1);
        QVERIFY(picks.missed().isEmpty());
        // The sub-menus stay the view's.
        QCOMPARE(genres->parent(), &view);
        // Rock, the separator and the clear action are still there, so showing the menu did not
        // take entries away and it can be opened again.
        QCOMPARE(genres->actions().size(), 3);
    }

    // With a filter on, the link changes its role: it is marked as selected, its title names the
    // filter, and a click clears the filter at once without opening a menu.
    void activeFilterLinkClears()
    {
        RecordingListView view;
        view.m_filterMenus.insert(1, new QMenu(QStringLiteral("Genre"), &view));
        view.filtered = true;
        view.activeFilter = QStringLiteral("Genre: Jazz");
        QString bar;
        view.appendSortFilterBar(bar);
        QWebElement doc = loadFragment(view, bar);
        const QWebElement filterLink = doc.findFirst(QStringLiteral("a"));
        QVERIFY(filterLink.hasClass(QStringLiteral("clsSelected")));
        QCOMPARE(filterLink.attribute(QStringLiteral("title")), QStringLiteral("Genre: Jazz"));

        QT_EXT::ScopedMenuPicks picks;
        bool accept = true;
        view.handleLink(filterLink.attribute(QStringLiteral("href")), accept);
        QCOMPARE(view.cleared, 1);
        QCOMPARE(picks.count(), 0);
        QVERIFY(!accept);
    }

    void emptyBarHasNoLinks()
    {
        RecordingListView view;
        QString html = QStringLiteral("x");
        view.appendSortFilterBar(html);
        // The bar is appended to the existing text and not put in its place. Without sort actions
        // and filter menus an empty table row remains.
        QCOMPARE(html, QStringLiteral("x<table class=\"page\" cellpadding=\"4\"><tr></tr></table>"));
    }

    // Only web and mail addresses leave the program for the desktop; the
    // shown page stays.
    void outsideLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://example.org/a?b=1" << true;
        QTest::newRow("https") << "https://example.org/" << true;
        QTest::newRow("mailto") << "mailto:someone@example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://example.org/x" << false;
        QTest::newRow("mms") << "mms://example.org/live" << false;
        QTest::newRow("custom scheme") << "ondavia-test://run" << false;
        // The internal base occurs inside this address but not at its start, so it counts as an
        // outside link and opens whole, without showing page 2.
        QTest::newRow("base not at the start") << QStringLiteral("https://example.org/?") + link("_cmd1_2") << true;
    }
    void outsideLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        // The refused schemes are listed too. An attempt to open one of them would then be counted
        // here.
        UrlCapture urls({"http", "https", "mailto", "file", "javascript", "ftp", "mms", "ondavia-test"});
        RecordingListView view;
        QSignalSpy finished(&view, &QWebView::loadFinished);
        view.showBody(QStringLiteral("<p id=\"mine\">the list</p>"));
        QVERIFY(waitLoaded(view, finished));

        bool accept = true;
        view.linkClicked(QUrl(url), accept);
        // The view refuses navigation in both cases: an allowed address goes to the desktop, and
        // another one goes nowhere. The list on the page has to survive either way, as checked at
        // the end.
        QVERIFY(!accept);
        QCOMPARE(urls.count(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(urls.last(), QUrl(url));
        QVERIFY(view.shownPages.isEmpty());
        QCOMPARE(view.documentElement().findFirst(QStringLiteral("#mine")).toPlainText(), QStringLiteral("the list"));
    }

    // Tags whose hashes collide keep their own texts.
    void tagsWithCollidingHashes()
    {
        QCOMPARE(WebBrowserPage::tagHash(nullptr), 0);
        // The hash multiplies the value so far by 101 and adds the next byte: \"a\" is 97, and
        // \"ab\" is 97 * 101 + 98 = 9895. A null tag gives 0.
        QCOMPARE(WebBrowserPage::tagHash("a"), 97);
        QCOMPARE(WebBrowserPage::tagHash("ab"), 97 * 101 + 98);
        QCOMPARE(WebBrowserPage::tagHash("\xff"), -1);   // bytes are signed
        // Makes sure the two tags really share a hash. If the hash changed and they no longer did,
        // the replacement checks below would stop testing a collision.
        QCOMPARE(WebBrowserPage::tagHash("{DCMFYMGCN_}"), WebBrowserPage::tagHash("{SCVMHWMJ_I}"));

        RecordingListView view;
        QString html = QStringLiteral("[{DCMFYMGCN_}] [{SCVMHWMJ_I}] [{DCMFYMGCN_}]");
        // Both occurrences of the tag are replaced, while the other tag with the same hash stays.
        // The hash alone must therefore never decide which text is a match.
        view.replaceTag(html, "{DCMFYMGCN_}", QStringLiteral("one"));
        QCOMPARE(html, QStringLiteral("[one] [{SCVMHWMJ_I}] [one]"));
        QCOMPARE(view.replaceTag(html, "{SCVMHWMJ_I}", QStringLiteral("two")), QStringLiteral("[one] [two] [one]"));
        QString lower = QStringLiteral("{dcmfymgcn_}");
        // Tags are matched with their case, so the lower-case form is left as it was.
        QCOMPARE(view.replaceTag(lower, "{DCMFYMGCN_}", QStringLiteral("x")), QStringLiteral("{dcmfymgcn_}"));

        QString row = QStringLiteral("<a href=\"{LINK}\" id=\"{ID}\">");
        view.replaceTagWithLink(row, "{LINK}", QStringLiteral("cmd2"), QStringLiteral("s_1"));
        view.replaceTagWithId(row, "{ID}", QStringLiteral("st"), QStringLiteral("s_1"));
        // The same id is encoded differently in the two places. The element id holds s_1 as s%5F1;
        // the link encodes the percent sign again and gives s%255F1, so that the underscore is
        // still encoded after the engine has handled the address.
        QCOMPARE(row, QStringLiteral("<a href=\"%1_cmd2_s%255F1\" id=\"st_s%5F1\">").arg(WebBrowserPage::linkBase()));
        QCOMPARE(view.resourceUrl(QStringLiteral("play.png")), QStringLiteral("qrc:/Vantrelo/Resources/play.png"));
    }

    // The shells: the window's template when there is a window, with the
    // body, "Nothing found" or the loading element in it; no load-started
    // signal for any of them.
    void pageShells()
    {
        FakeMainWindow window;
        RecordingListView view;
        // This spy watches the whole test and is never cleared, so the final count covers all the
        // pages shown here.
        QSignalSpy started(&view, &AppWebBrowser::signal_PageLoadStarted);
        QSignalSpy finished(&view, &QWebView::loadFinished);

        view.showNothingFound();
        QVERIFY(waitLoaded(view, finished));
        QCOMPARE(view.documentElement().findFirst(QStringLiteral("body")).toPlainText().trimmed(),
                 QStringLiteral("Nothing found"));

        // The spy still holds the previous load. Without clearing it, waitLoaded() would return at
        // once and the checks would read the old page.
        finished.clear();
        view.showLoadingPage();
        QVERIFY(waitLoaded(view, finished));
        QCOMPARE(view.loadingMessage(), QStringLiteral("Loading..."));
        QWebElement loading = view.documentElement().findFirst(QStringLiteral("#idLoadingMess"));
        QCOMPARE(loading.toPlainText(), QStringLiteral("Loading..."));
        // With true as the second argument three dots are added to the text. The element is
        // changed in the loaded page, so no wait is needed.
        view.setLoadingMessage(QStringLiteral("Fetching stations"), true);
        QCOMPARE(view.documentElement().findFirst(QStringLiteral("#idLoadingMess")).toPlainText(),
                 QStringLiteral("Fetching stations..."));

        // Without a loading element the empty page takes its place and the
        // message has nowhere to go.
        finished.clear();
        view.showBody(QStringLiteral("<p>rows</p>"));
        QVERIFY(waitLoaded(view, finished));
        view.setLoadingMessage(QStringLiteral("again"), false);
        // The rows disappear because the empty page is loaded in their place. That load is not
        // finished when setLoadingMessage() returns, so the check repeats until the paragraph is
        // gone.
        QTRY_VERIFY(view.documentElement().findFirst(QStringLiteral("p")).isNull());
        QVERIFY(view.documentElement().findFirst(QStringLiteral("#idLoadingMess")).isNull());

        QCOMPARE(started.count(), 0);
    }

    void shellIsTheWindowTemplate()
    {
        // A window with a template of its own. The title and the body class occur only there, so
        // finding them in the page proves that the template was used.
        struct ShellWindow : FakeMainWindow
        {
            QString pageShellTemplate() const override
            {
                return QStringLiteral("<html><head><title>themed</title></head><body class=\"themed\">{BODY}</body></html>");
            }
        } window;
        // The view is not handed the window, but it finds the template through it, so the window
        // has to exist before showBody() is called.
        RecordingListView view;
        QSignalSpy finished(&view, &QWebView::loadFinished);
        view.showBody(QStringLiteral("<p>rows</p>"));
        QVERIFY(waitLoaded(view, finished));
        QCOMPARE(view.title(), QStringLiteral("themed"));
        QVERIFY(view.documentElement().findFirst(QStringLiteral("body")).hasClass(QStringLiteral("themed")));
        // The body has to take the place of {BODY} as markup, so the paragraph can be found as an
        // element.
        QCOMPARE(view.documentElement().findFirst(QStringLiteral("p")).toPlainText(), QStringLiteral("rows"));
    }

private:
    // Held as a pointer so that init() and cleanup() can create and destroy the settings around
    // each test, instead of keeping one set for the whole run.
    std::unique_ptr<SettingsFixture> m_settings;
};

// Provides main() with a QApplication, needed for the views and menus. The moc file has to follow
// the class, which is declared in this source file.
QTEST_MAIN(TestWebBrowserPage)
#include "tst_webbrowserpage.moc"
