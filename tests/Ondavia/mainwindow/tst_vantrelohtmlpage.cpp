// A paged HTML list inside the real window: the page comes in the window's
// themed shell, the user's clicks on page links draw the chosen page, the
// Sort link's menu sorts, and a click on a link that leaves the program
// reaches the desktop browser while the list stays where it is.
#include "core/programobjects.h"
#include "htmlviews/webbrowserpage.h"
#include "mainwindow/vantrelo.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "presets/recentstationlist.h"
#include "settingsfixture.h"
#include "urlcapture.h"
#include "windowplaytesthelpers.h"

#include <QAction>
#include <QWebElement>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace WindowPlayTest;

namespace {

// 25 names, ten a page, sortable by name in both orders.
class NameListView : public WebBrowserPage
{
public:
    // The numbers are padded to two digits so that sorting as text matches counting order;
    // unpadded, "Station 10" would come before "Station 2". The names start out ascending, and the
    // actions are children of the view.
    explicit NameListView(QWidget *parent) : WebBrowserPage(parent)
    {
        for (int i = 1; i <= 25; ++i)
            m_names << QStringLiteral("Station %1").arg(i, 2, 10, QLatin1Char('0'));
        m_ascending = new QAction(QStringLiteral("Name ascending"), this);
        m_descending = new QAction(QStringLiteral("Name descending"), this);
        m_sortActions << m_ascending << m_descending;
        setFoundCountText(QStringLiteral("25 Stations Found"));
    }

    void showPage(int page, bool) override
    {
        const int pages = pageCount(m_names.size());
        // Clamps to the pages that exist: with three pages, 0 becomes 1 and 9 becomes 3. Applying
        // the lower bound last gives page 1 even if there were no pages.
        page = std::max(1, std::min(page, pages));
        setCurrentPage(page);
        // A reference to the base class's buffer, so everything below is written in place; it has
        // to be emptied first or the previous page's markup would stay in front.
        QString &html = pageBuffer();
        html.clear();
        html += QStringLiteral("{REFRESH}<table id=\"rows\">");
        const int first = firstRowOfPage(page);
        // The last page may be short: page 3 starts at index 20 and ends at min(30, 25), which
        // leaves five rows.
        for (int i = first; i < std::min(first + rowsPerPage(), m_names.size()); ++i) {
            QString row = QStringLiteral("<tr id=\"{ID}\"><td>%1</td></tr>").arg(m_names.at(i).toHtmlEscaped());
            replaceTagWithId(row, "{ID}", QStringLiteral("row"), m_names.at(i));
            html += row;
        }
        // Placed outside the table, so that the row count taken from its cells is not affected by
        // this link.
        html += QStringLiteral("</table><a id=\"site\" href=\"https://example.org/station?id=7\">web site</a>");
        // The page links and the sort bar are appended to the same buffer, so they have to come
        // after the table is closed and before the body is shown.
        buildPageLinks(html, pages, page);
        appendSortFilterBar(html);
        showBody(html);
    }

    // Sorts ascending first and then reverses if asked, so the result does not depend on the order
    // before. Any action other than the descending one gives ascending order. The whole list is
    // sorted, not just the visible page, and the view goes back to page 1.
    void sortBy(QAction *action) override
    {
        std::sort(m_names.begin(), m_names.end());
        if (action == m_descending)
            std::reverse(m_names.begin(), m_names.end());
        showPage(1, true);
    }

private:
    QStringList m_names;
    QAction *m_ascending;
    QAction *m_descending;
};

// Reads the names back from the rendered document instead of the view's own list. Each row has one
// cell, so the size of the result is the number of rows shown.
QStringList rowTexts(NameListView &view)
{
    QStringList out;
    for (const QWebElement &cell : view.documentElement().findAll(QStringLiteral("#rows td")).toList())
        out << cell.toPlainText();
    return out;
}

// The text includes the brackets, as in "[2]". If no link is marked as selected, the null element
// gives an empty string and the caller's comparison fails.
QString selectedPage(NameListView &view)
{
    return view.documentElement().findFirst(QStringLiteral("a.clsSelPage")).toPlainText();
}

// Clicks with a real mouse event at the middle of the first match. The element's geometry is
// relative to its frame, so the point fits the view only while the page is not scrolled. A failed
// check leaves just this helper; the calling test function continues.
void clickElement(NameListView &view, const QString &selector)
{
    const QWebElement element = view.documentElement().findFirst(selector);
    QVERIFY2(!element.isNull(), qPrintable(selector));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, element.geometry().center());
}

} // namespace

// Besides the settings fixture, the test shares the global list of recent stations, which outlives
// any window. It is emptied both before and after a test so that no entries carry over in either
// direction.
class TestVantreloHtmlPage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        g_recentStations.list().clear();
    }

    void cleanup()
    {
        g_recentStations.list().clear();
        m_settings.reset();
    }

    void pagedListInTheWindow()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        // Has to be in place before the web site link is clicked, because the address is read back
        // from it at the end.
        TestSupport::UrlCapture urls({"http", "https", "mailto", "file"});
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Owned by the central widget, so it is destroyed together with the window.
        auto *view = new NameListView(window.centralWidget());
        view->setGeometry(0, 0, 800, 500);
        view->show();
        view->raise();
        // The spy is created before the first load and its count is looked at before waiting: the
        // signal may already have come during the call, and wait() notices only later ones. The
        // same pattern follows each click, with clear() first so that an earlier load is not
        // counted.
        QSignalSpy finished(view, &QWebView::loadFinished);
        view->showPage(1, true);
        QVERIFY(finished.count() > 0 || finished.wait(10000));

        // The window's shell: its theme colours on the body.
        QCOMPARE(WebBrowserPage::pageShell(), Vantrelo::pageTemplate());
        AppSettings::ThemeColorNames colours;
        AppSettings::instance().GetThemeColorNames(colours);
        const QColor back(colours.back);
        // The computed style is reported as text such as "rgb(16, 32, 48)", so the theme colour is
        // brought into that form, spaces included.
        QCOMPARE(view->documentElement().findFirst(QStringLiteral("body"))
                     .styleProperty(QStringLiteral("background-color"), QWebElement::ComputedStyle),
                 QStringLiteral("rgb(%1, %2, %3)").arg(back.red()).arg(back.green()).arg(back.blue()));
        QCOMPARE(rowTexts(*view).size(), 10);
        QCOMPARE(rowTexts(*view).first(), QStringLiteral("Station 01"));
        QCOMPARE(selectedPage(*view), QStringLiteral("[1]"));
        QVERIFY(view->documentElement().toPlainText().contains(QStringLiteral("25 Stations Found")));

        // Page link 2, then page link 3: the last page, five rows.
        finished.clear();
        clickElement(*view, QStringLiteral("table.page a u"));   // the first underlined number: 2
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QCOMPARE(selectedPage(*view), QStringLiteral("[2]"));
        QCOMPARE(rowTexts(*view).first(), QStringLiteral("Station 11"));
        finished.clear();
        // Looked up again because the click loaded a new document. The current page is not
        // underlined, so on page 2 the list holds 1 and 3, and index 1 is the link to page 3.
        const QList<QWebElement> numbers = view->documentElement().findAll(QStringLiteral("table.page a u")).toList();
        QCOMPARE(numbers.size(), 2);   // 1 and 3
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, numbers.at(1).geometry().center());
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QCOMPARE(selectedPage(*view), QStringLiteral("[3]"));
        QCOMPARE(rowTexts(*view).size(), 5);

        // Sort, "Name descending": page 1 from the last name.
        QT_EXT::ScopedMenuPicks picks;
        // The choice is set up before the click, since the click is what opens the menu.
        picks.pick({QStringLiteral("Name descending")});
        finished.clear();
        // The Sort link is found by its text among all links of the page tables, where the page
        // numbers are found too.
        const QList<QWebElement> barLinks = view->documentElement().findAll(QStringLiteral("table.page a")).toList();
        QWebElement sortLink;
        for (const QWebElement &a : barLinks)
            if (a.toPlainText() == QLatin1String("Sort"))
                sortLink = a;
        QVERIFY(!sortLink.isNull());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, sortLink.geometry().center());
        QTRY_COMPARE(picks.count(), 1);
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QCOMPARE(rowTexts(*view).first(), QStringLiteral("Station 25"));
        // The sort was started from page 3, so this shows that sorting returns to the first page.
        QCOMPARE(selectedPage(*view), QStringLiteral("[1]"));

        // The web site link goes to the desktop; the list stays.
        clickElement(*view, QStringLiteral("#site"));
        QTRY_COMPARE(urls.count(), 1);
        QCOMPARE(urls.last(), QUrl(QStringLiteral("https://example.org/station?id=7")));
        // Once a step queued behind the click has run, the list is still shown.
        bool settled = false;
        // With the view as context, the timer is dropped if the view is destroyed first, so the
        // lambda cannot run after the test has left and its local flag is gone.
        QTimer::singleShot(0, view, [&settled] { settled = true; });
        QTRY_VERIFY_WITH_TIMEOUT(settled, 5000);
        QCOMPARE(rowTexts(*view).first(), QStringLiteral("Station 25"));
        QVERIFY(!view->documentElement().findFirst(QStringLiteral("#rows")).isNull());
        // Covers the whole test, as the counter was set up before the window was made.
        QCOMPARE(boxes.count(), 0);
    }

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

QTEST_MAIN(TestVantreloHtmlPage)
#include "tst_vantrelohtmlpage.moc"
