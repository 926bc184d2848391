// A station list page as the web engine reads it: rows per page and the
// found count, record texts arriving as text (markup, tag names, long
// comments, address names), the element ids and links of every row, the
// bitrate colours, the logo grid's rows, the column headers with their sort
// arrow, the page head's own scripts; and the row fragments (stream labels,
// bitrate text, genre links, the other-streams link, the scheduled icon).
#include "fakemainwindow.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "htmlviews/treestationview.h"

#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <memory>

using namespace TestSupport::StationListFixture;

// One row of a stream table: a plain aggregate, so the data functions can write {1, 128, false}
// without a constructor. It stands before the unnamed namespace because the macro below has to be
// used at global scope.
struct Stream
{
    // Passed on unchanged to setStreamType. The streamLabels rows show which label a number gives:
    // 1 MP3, 2 WMA, 3 AAC, 4 OGG, 6 FLAC.
    int type;
    int bitrate;
    // More than one stream of a list may carry this, or none. The builders treat those cases
    // differently, so the tables below use both.
    bool current;
};
// Lets addColumn and QFETCH carry the whole list in a QVariant.
Q_DECLARE_METATYPE(QList<Stream>)

namespace {

// Builds station F1 with one stream per entry, in list order. The id F1 matters: the fragment
// tests expect it as the argument of the cmd12 links.
PresetPtr withStreams(const QList<Stream> &streams)
{
    auto preset = PresetPtr::create();
    preset->setStationId(QStringLiteral("F1"));
    preset->setStationName(QStringLiteral("Fragments"));
    int n = 0;
    for (const Stream &s : streams) {
        PresetStream stream;
        // The counter goes up here and the address below uses the new value, so the first stream
        // is F1-1 with the address ending in /1.
        stream.setStreamId(QStringLiteral("F1-%1").arg(++n));
        stream.setUrl(QStringLiteral("http://radio.invalid/f/%1").arg(n));
        stream.setBitrate(s.bitrate);
        stream.setStreamType(s.type);
        preset->addStream(stream, false);
        // The flag is set after adding, on the stream the preset holds, and written for false as
        // well, so each stream ends up exactly as the table says.
        preset->streams().last()->setCurrent(s.current);
    }
    return preset;
}

// An element's own background colour as "#rrggbb" (empty for none).
QString backgroundOf(const QWebElement &element)
{
    // Only the element's own style attribute is read, not the style sheet. A label coloured by its
    // class alone therefore gives an empty string, which the tables write as no colour.
    const QString css = element.styleProperty(QStringLiteral("background-color"), QWebElement::InlineStyle);
    // The engine may hand the colour back as rgb(34, 139, 34), which becomes "#228b22". Any other
    // notation, such as a name or a hex value, falls through to QColor below, so both sides of a
    // comparison have the same form.
    const QRegularExpressionMatch rgb =
        QRegularExpression(QStringLiteral("rgb\\((\\d+), *(\\d+), *(\\d+)\\)")).match(css);
    if (rgb.hasMatch())
        return QColor(rgb.captured(1).toInt(), rgb.captured(2).toInt(), rgb.captured(3).toInt()).name();
    return css.isEmpty() ? QString() : QColor(css).name();
}

// A colour by its page name ("ForestGreen") as "#rrggbb".
QString named(const QString &name)
{
    // Empty stays empty here as in backgroundOf, so an expected "no colour" equals a label without
    // an inline background.
    return name.isEmpty() ? QString() : QColor(name.toLower()).name();
}

// A fragment of HTML read back by the engine.
class Fragment
{
public:
    // setHtml parses the given text at once, so body() can be searched straight after construction
    // without waiting for a load.
    explicit Fragment(const QString &html) { m_page.mainFrame()->setHtml(QStringLiteral("<body>") + html + QStringLiteral("</body>")); }
    QWebElement body() { return m_page.mainFrame()->documentElement().findFirst(QStringLiteral("body")); }

private:
    // Owns the document the elements from body() belong to, so keep the Fragment in a local
    // variable for as long as those elements are read.
    QWebPage m_page;
};

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data exists, with init and cleanup around every run. Page tests go through showList and read
// the loaded document; fragment tests call one builder on a bare view and read its string back
// through Fragment.
class TestTreeStationViewRender : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so it is also destroyed after it should cleanup not run.
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<TestSupport::FakeMainWindow> m_window;

    // Returns a view whose first page has finished loading, so callers can search the document at
    // once. Settings that affect the drawing, and the fake window's open stations, have to be in
    // place before this call.
    std::unique_ptr<TreeStationView> showList(const QList<PresetPtr> &list, int rows, bool listLayout = true)
    {
        auto view = std::make_unique<TreeStationView>();
        view->resize(1000, 700);
        view->setListLayout(listLayout);
        view->setItemsPerPage(rows, false);
        // The view gets a copy of each record, so nothing it does to a station shows up in the
        // caller's list.
        for (const PresetPtr &preset : list)
            view->addStationEntry(PresetPtr::create(*preset), true);
        // Refresh reads the browser-only setting again; the list keeps its order.
        [&] { QVERIFY(loadAndWait(*view, [&] { view->showFirstPage(false); })); }();
        // The load above is checked inside a lambda because QVERIFY leaves with a plain return,
        // which would not compile in a function that returns a value. A failed load is thus
        // recorded as a failure, but the view is still handed back and the caller goes on.
        return view;
    }

    // The station ids in the order the page draws them, taken from the document and not from the
    // view's own list, so a station that is listed but not drawn is missing here.
    static QStringList shownIds(TreeStationView &view)
    {
        QStringList ids;
        const auto logos = view.documentElement().findAll(QStringLiteral("img[id^=\"idStationLogo_\"]"));
        // Cuts the prefix off the element id: "idStationLogo_M01" gives "M01".
        for (const QWebElement &logo : logos)
            ids << logo.attribute(QStringLiteral("id")).mid(int(qstrlen("idStationLogo_")));
        return ids;
    }

private slots:
    void init()
    {
        // The settings come first so that the window, and every view made later, finds the test's
        // settings already in place.
        m_settings = std::make_unique<SettingsFixture>();
        m_window = std::make_unique<TestSupport::FakeMainWindow>();
    }

    void cleanup()
    {
        // Torn down in the opposite order to init, so the settings outlive the window.
        m_window.reset();
        m_settings.reset();
    }

    // ---- the page ---------------------------------------------------------------

    void rowsPerPage_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("browserOnly");
        QTest::addColumn<QStringList>("ids");
        // The page is cut from the full list before the browser-only station M09 is left out.
        // Positions 1 to 10 are taken, M09 is dropped, and nine rows remain; M11 does not move up
        // to fill the gap.
        QTest::newRow("page 1 of 3, the browser-only station left out")
            << 10 << 1 << false << QStringList{"M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M10"};
        QTest::newRow("page 1 of 3, browser-only stations shown")
            << 10 << 1 << true << QStringList{"M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M09", "M10"};
        QTest::newRow("page 2 of 3") << 10 << 2 << false
                                     << QStringList{"M11", "M12", "M13", "M14", "M15", "M16", "M17", "M18", "M19", "M20"};
        // 25 stations at 10 a page make three pages: 10, 10 and 5.
        QTest::newRow("last page, five left") << 10 << 3 << false << QStringList{"M21", "M22", "M23", "M24", "M25"};
        // With 8 a page, page 2 covers positions 9 to 16. Position 9 is M09, which is not drawn,
        // so seven rows are left, M10 to M16.
        QTest::newRow("page 2 of 5 rows, begins after the browser-only one")
            << 8 << 2 << false << QStringList{"M10", "M11", "M12", "M13", "M14", "M15", "M16"};
    }

    void rowsPerPage()
    {
        QFETCH(int, rows);
        QFETCH(int, page);
        QFETCH(bool, browserOnly);
        QFETCH(QStringList, ids);
        // Set before the view is built; the extra refresh below then makes the drawn page follow
        // it.
        m_settings->settings().SetShowBrowserOnlyStations(browserOnly);
        auto view = showList(mixedStations(), rows);
        if (browserOnly)
            QVERIFY(loadAndWait(*view, [&] { view->refresh(); }));
        // showList has already drawn page 1, so another load is needed only for the other pages.
        if (page != 1)
            QVERIFY(loadAndWait(*view, [&] { view->showPage(page, true); }));
        QCOMPARE(view->currentPage(), page);
        QCOMPARE(shownIds(*view), ids);
        // The count is 25 in every row of the table, also where M09 is not drawn: it counts the
        // stations in the list, not the rows on the page. On a failure the last 200 characters of
        // the page text are printed.
        const QString text = view->documentElement().toPlainText();
        QVERIFY2(text.contains(QStringLiteral("25 Stations Found")), qPrintable(text.right(200)));
        // The page links mark the current page by class and by brackets, "[2]" for page 2.
        const QWebElement selected = view->documentElement().findFirst(QStringLiteral("table.page a.clsSelPage"));
        QCOMPARE(selected.toPlainText(), QStringLiteral("[%1]").arg(page));
        // The station records know the page they were drawn on.
        for (const QString &id : ids)
            QCOMPARE(view->findStation(id)->page(), page);
    }

    void pagesThatDrawNothing()
    {
        auto view = showList(mixedStations(), 10);
        // The whole document is kept as text, so any redraw that changes the page shows up in the
        // comparison below, not just a changed page number.
        const QString before = view->documentElement().toOuterXml();
        // Three pages exist, so 4 lies just past the end and 0 just before the start. loadAndWait
        // is not used because no load is expected; the event loop is run once instead, to let a
        // queued one happen.
        view->showPage(4, true);
        view->showPage(0, true);
        QCoreApplication::processEvents();
        QCOMPARE(view->currentPage(), 1);
        QCOMPARE(view->documentElement().toOuterXml(), before);

        // An empty list without a filter shows the base's empty text.
        TreeStationView empty;
        // Unlike the pages out of range above, page 1 of an empty list does load a document.
        QVERIFY(loadAndWait(empty, [&] { empty.showPage(1, true); }));
        QVERIFY(empty.documentElement().toPlainText().contains(QStringLiteral("Nothing found")));
    }

    void recordTextsArriveAsText_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("name with markup characters") << "idStationName" << "M04" << "Ad04 <b>&\" Radio";
        QTest::newRow("comment with a script") << "idStationComment" << "M01" << "<script>alert(1)</script> & more";
        // These look like the placeholders the row builders fill in, such as {STATION_GENRE}. They
        // must come out unchanged, so record text must not be run through the replacement again.
        QTest::newRow("comment with tag names") << "idStationComment" << "M02" << "{LISTEN_URL} {STATION_GENRE} {ID_BITRATE}";
        // The limit is 120 characters: a comment of exactly 120 is shown whole, one of 121 is cut
        // to its first 120 with "..." added.
        QTest::newRow("comment of 120 characters") << "idStationComment" << "M05" << commentOf(120);
        QTest::newRow("comment of 121 characters") << "idStationComment" << "M06" << commentOf(120) + "...";
        QTest::newRow("address name") << "idStationName" << "M07" << "Custom URL";
        QTest::newRow("name beginning with ://") << "idStationName" << "M08" << "://Ah08 lead";
        // Only the first genre is drawn, followed by the user tags, so the "Funk" set in the test
        // does not appear.
        QTest::newRow("genre with markup and user tags") << "idStationGenre" << "M03" << "<i>Soul</i>, mine & yours";
        QTest::newRow("country and city") << "idStationCountry" << "M10" << "Spain\n<Sevilla>";
    }

    void recordTextsArriveAsText()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, id);
        QFETCH(QString, text);
        // Changed by position: index 0 is M01, 1 is M02, 2 is M03 and 9 is M10. A new order in the
        // fixture would put these texts on other rows than the table names.
        QList<PresetPtr> list = mixedStations();
        list[0]->setComment(QStringLiteral("<script>alert(1)</script> & more"));
        list[1]->setComment(QStringLiteral("{LISTEN_URL} {STATION_GENRE} {ID_BITRATE}"));
        list[2]->setGenre(QStringLiteral("<i>Soul</i>, Funk"));
        list[2]->setUserTags(QStringLiteral("mine & yours"));
        list[9]->setCity(QStringLiteral("<Sevilla>"));
        // 25 rows put every station on the one page, so each id of the table can be found there.
        auto view = showList(list, 25);
        const QWebElement element = view->documentElement().findFirst(sel(prefix.toLatin1().constData(), id));
        QVERIFY(!element.isNull());
        QCOMPARE(element.toPlainText().trimmed(), text);
        // Nothing of the record became an element of its own.
        QVERIFY(element.findAll(QStringLiteral("script, i i, b b, img:not(.clsFlagImage)")).count() == 0);
        // The two are the page's own scripts. A third would mean that the script text in M01's
        // comment was parsed as an element.
        QVERIFY(view->documentElement().findAll(QStringLiteral("script")).count() == 2);
    }

    void commentTitles()
    {
        auto view = showList(mixedStations(), 10);
        const QWebElement exact = view->documentElement().findFirst(sel("idStationComment", QStringLiteral("M05")));
        const QWebElement longer = view->documentElement().findFirst(sel("idStationComment", QStringLiteral("M06")));
        // The title exists only to give back what was cut off, so a comment shown whole has none.
        QCOMPARE(exact.attribute(QStringLiteral("title")), QString());
        QCOMPARE(longer.attribute(QStringLiteral("title")), commentOf(121));
    }

    void rowIdsAndLinks()
    {
        auto view = showList(mixedStations(), 10);
        const QWebElement doc = view->documentElement();
        const char *prefixes[] = {"idStationLogo", "idStationName", "idStationGenre", "idStationCountry",
                                  "idStreamType", "idBitrate", "idPlayRow", "idListenURL", "idListenImage",
                                  "idFavoritesImage", "idScheduledImage", "idStationEditURLs", "idStationComment"};
        for (const QString &id : shownIds(*view)) {
            // Exactly one, not at least one: an id drawn twice would leave it open which element a
            // lookup by id finds. The prefix is printed when the count is wrong.
            for (const char *prefix : prefixes)
                QVERIFY2(doc.findAll(sel(prefix, id)).count() == 1, prefix);
            const QWebElement name = doc.findFirst(sel("idStationName", id) + QStringLiteral(" a"));
            QCOMPARE(name.attribute(QStringLiteral("href")), WebBrowserPage::internalLink(QStringLiteral("cmd30"), id));
            const QWebElement listen = doc.findFirst(sel("idListenURL", id));
            QCOMPARE(listen.attribute(QStringLiteral("href")), WebBrowserPage::internalLink(QStringLiteral("cmd6"), id));
            // The listen link carries an internal command in its href, so the stream's address is
            // visible to the user only through this title.
            QCOMPARE(listen.attribute(QStringLiteral("title")), QStringLiteral("http://radio.invalid/%1").arg(id));
            // Nobody plays: the play picture.
            QCOMPARE(doc.findFirst(sel("idListenImage", id)).attribute(QStringLiteral("src")),
                     QStringLiteral("qrc:/Vantrelo/Resources/play_large_over.png"));
            const QWebElement flag = doc.findFirst(sel("idStationCountry", id) + QStringLiteral(" a"));
            // Only the beginning is compared: the command has to be cmd18, and what follows it is
            // left open.
            QVERIFY(flag.attribute(QStringLiteral("href")).startsWith(WebBrowserPage::internalLink(QStringLiteral("cmd18"), QString())));
        }
        // Every picture of the page is a compiled-in one.
        for (const QWebElement &img : doc.findAll(QStringLiteral("img")))
            QVERIFY2(img.attribute(QStringLiteral("src")).startsWith(QStringLiteral("qrc:/")),
                     qPrintable(img.attribute(QStringLiteral("src"))));
    }

    void playingStationShowsStop()
    {
        // Entered before the page is drawn, because the test reads the picture from the first load
        // and triggers no later update.
        m_window->openStations << QStringLiteral("M02");
        auto view = showList(mixedStations(), 10);
        QCOMPARE(view->documentElement().findFirst(sel("idListenImage", QStringLiteral("M02"))).attribute(QStringLiteral("src")),
                 QStringLiteral("qrc:/Vantrelo/Resources/stop_large_over.png"));
        // The neighbouring row keeps the play picture, so the stop picture belongs to the one
        // station and not to the page.
        QCOMPARE(view->documentElement().findFirst(sel("idListenImage", QStringLiteral("M03"))).attribute(QStringLiteral("src")),
                 QStringLiteral("qrc:/Vantrelo/Resources/play_large_over.png"));
    }

    void bitrateColours_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("text");
        // The rows sit on the limits: up to 64 is Brown, 65 to 127 DarkGoldenRod, from 128 on
        // ForestGreen. 32 and 320 check values well inside the outer ranges.
        QTest::newRow("64") << "M01" << "Brown" << "64k";
        QTest::newRow("65") << "M02" << "DarkGoldenRod" << "65k";
        QTest::newRow("127") << "M03" << "DarkGoldenRod" << "127k";
        QTest::newRow("128") << "M04" << "ForestGreen" << "128k";
        QTest::newRow("32") << "M07" << "Brown" << "32k";
        QTest::newRow("320") << "M10" << "ForestGreen" << "320k";
    }

    void bitrateColours()
    {
        QFETCH(QString, id);
        QFETCH(QString, colour);
        QFETCH(QString, text);
        auto view = showList(mixedStations(), 10);
        const QWebElement label = view->documentElement().findFirst(sel("idBitrate", id));
        QCOMPARE(backgroundOf(label), named(colour));
        QCOMPARE(label.toPlainText(), text);
    }

    void logoGridRows()
    {
        // With M09 shown all 25 stations have a cell, which makes six full rows of four and one
        // row with a single cell. Without it the last cell would be missing.
        m_settings->settings().SetShowBrowserOnlyStations(true);
        auto view = showList(mixedStations(), 25, false);
        QVERIFY(loadAndWait(*view, [&] { view->refresh(); }));
        const QWebElement table = view->documentElement().findFirst(QStringLiteral("table.clsTable"));
        QVERIFY(!table.isNull());
        QList<int> cells;
        for (const QWebElement &row : table.findAll(QStringLiteral("tr"))) {
            // Table rows without a station box are skipped, so only the rows that hold logos are
            // counted.
            const int n = row.findAll(QStringLiteral("div.ngg-gallery-thumbnail-box")).count();
            if (n)
                cells << n;
        }
        QCOMPARE(cells, (QList<int>{4, 4, 4, 4, 4, 4, 1}));
        // No column headers in the grid.
        QCOMPARE(view->documentElement().findAll(QStringLiteral("td.header")).count(), 0);
        // The address name: "Custom URL" with the whole name as the play link's title.
        const QWebElement address = view->documentElement().findFirst(sel("idStationLogo", QStringLiteral("M07")));
        QCOMPARE(address.findFirst(QStringLiteral("a.clsLabelURL")).toPlainText(), QStringLiteral("Custom URL"));
        QCOMPARE(address.findFirst(QStringLiteral("a.clsPlay")).attribute(QStringLiteral("title")),
                 QStringLiteral("Ag07http://custom.invalid/stream"));
        const QWebElement lead = view->documentElement().findFirst(sel("idStationLogo", QStringLiteral("M08")));
        // A name that begins with "://" is not treated as an address name, so nothing is hidden
        // and the play link needs no title.
        QCOMPARE(lead.findFirst(QStringLiteral("a.clsPlay")).attribute(QStringLiteral("title")), QString());
        QCOMPARE(lead.findFirst(QStringLiteral("a.clsLabelURL")).toPlainText(), QStringLiteral("://Ah08 lead"));
    }

    void logoGridCutsLongNames()
    {
        QList<PresetPtr> list = mixedStations();
        // 50 characters against a limit of 40. The grid cuts without adding "...", unlike the
        // comment column of the list.
        list[0]->setStationName(QString(50, QLatin1Char('N')));
        auto view = showList(list, 25, false);
        const QWebElement cell = view->documentElement().findFirst(sel("idStationLogo", QStringLiteral("M01")));
        QCOMPARE(cell.findFirst(QStringLiteral("a.clsLabelURL")).toPlainText(), QString(40, QLatin1Char('N')));
    }

    void columnHeaders()
    {
        auto view = showList(mixedStations(), 10);
        const auto headers = view->documentElement().findAll(QStringLiteral("td.header"));
        QStringList titles;
        for (const QWebElement &cell : headers)
            titles << cell.findFirst(QStringLiteral("div.div_header_sort a")).toPlainText();
        // The order matters to the rest of the test, which picks headers by index: 0 is Logo, 1 is
        // Name, 5 is BR.
        QCOMPARE(titles, (QStringList{"Logo", "Name", "Genre/Tags", "Country", "ST", "BR", "MD"}));
        // The sort column (Name, ascending) carries the up arrow; no other header an arrow.
        const auto arrows = view->documentElement().findAll(QStringLiteral("td.header img.clsSortImage"));
        QCOMPARE(arrows.count(), 1);
        QCOMPARE(arrows.at(0).attribute(QStringLiteral("src")), QStringLiteral("qrc:/Vantrelo/Resources/bullet_arrow_up.png"));
        QVERIFY(!headers.at(1).findFirst(QStringLiteral("img.clsSortImage")).isNull());
        // The Logo header has no sort hint; the others do, and the filter hints name their column.
        QCOMPARE(headers.at(0).findFirst(QStringLiteral("div.div_header_sort a")).attribute(QStringLiteral("title")), QString());
        QCOMPARE(headers.at(1).findFirst(QStringLiteral("div.div_header_sort a")).attribute(QStringLiteral("title")),
                 QStringLiteral("Click here to sort"));
        QCOMPARE(headers.at(5).findFirst(QStringLiteral("div.clsFilterMenu a")).attribute(QStringLiteral("title")),
                 QStringLiteral("Click here to filter by Bitrate"));
        // The sort and the filter link number their columns separately: BR is 5 for cmd9 and 6 for
        // cmd10. Neither is simply the header's index, since Name at index 1 is sorted with "2".
        QCOMPARE(headers.at(5).findFirst(QStringLiteral("div.div_header_sort a")).attribute(QStringLiteral("href")),
                 WebBrowserPage::internalLink(QStringLiteral("cmd9"), QStringLiteral("5")));
        QCOMPARE(headers.at(5).findFirst(QStringLiteral("div.clsFilterMenu a")).attribute(QStringLiteral("href")),
                 WebBrowserPage::internalLink(QStringLiteral("cmd10"), QStringLiteral("6")));
        // The filter link shows while the pointer is over its header.
        const QWebElement menu = headers.at(5).findFirst(QStringLiteral("div.clsFilterMenu"));
        QCOMPARE(menu.styleProperty(QStringLiteral("display"), QWebElement::ComputedStyle), QStringLiteral("none"));
        // The handler is called directly with the header as "this", so the test does not depend on
        // a real pointer position.
        headers.at(5).evaluateJavaScript(QStringLiteral("this.onmouseover()"));
        QCOMPARE(menu.styleProperty(QStringLiteral("display"), QWebElement::ComputedStyle), QStringLiteral("inline"));
    }

    void sortArrowFollowsTheSortLinks()
    {
        auto view = showList(mixedStations(), 10);
        // The headers are looked up anew on each call because every sort loads a new document, and
        // elements found earlier would belong to the old one. A header without an arrow gives an
        // empty string, since the attribute of a null element is empty.
        auto arrowOf = [&](int header) {
            const auto headers = view->documentElement().findAll(QStringLiteral("td.header"));
            return headers.at(header).findFirst(QStringLiteral("img.clsSortImage")).attribute(QStringLiteral("src"));
        };
        // The Name header's sort link again: descending.
        QVERIFY(loadAndWait(*view, [&] { view->showSortMenu(QStringLiteral("2")); }));
        QCOMPARE(view->sortOrder(), 2);
        QCOMPARE(arrowOf(1), QStringLiteral("qrc:/Vantrelo/Resources/bullet_arrow_down.png"));
        QCOMPARE(shownIds(*view).first(), QStringLiteral("M25"));
        // BR: ascending by bitrate, the arrow moves there.
        QVERIFY(loadAndWait(*view, [&] { view->showSortMenu(QStringLiteral("5")); }));
        QCOMPARE(arrowOf(1), QString());
        QCOMPARE(arrowOf(5), QStringLiteral("qrc:/Vantrelo/Resources/bullet_arrow_up.png"));
        QCOMPARE(view->documentElement().findAll(QStringLiteral("td.header img.clsSortImage")).count(), 1);
    }

    void pageHeadScripts()
    {
        auto view = showList(mixedStations(), 10);
        QWebFrame *frame = view->page()->mainFrame();
        QCOMPARE(frame->title(), QStringLiteral("Station View"));
        // Our own plain script: no library, nothing loaded from elsewhere.
        QCOMPARE(frame->evaluateJavaScript(QStringLiteral("typeof jQuery + typeof $")).toString(), QStringLiteral("undefinedundefined"));
        // Each name is asked for separately, so a renamed or missing function fails its own
        // comparison.
        for (const char *name : {"changeImageSrc", "changeInnerHtml", "changeInnerText", "changeElemTitle",
                                 "scrollToStation", "initToolTips", "mainTableMouseOver", "mainTableMouseOut",
                                 "onCoverArtOver", "onCoverArtOut"})
            QCOMPARE(frame->evaluateJavaScript(QStringLiteral("typeof ") + QLatin1String(name)).toString(), QStringLiteral("function"));
        QCOMPARE(view->documentElement().findAll(QStringLiteral("script[src], link, iframe, object")).count(), 0);
        // The functions do nothing for a missing element.
        QVERIFY(frame->evaluateJavaScript(QStringLiteral("changeImageSrc('none_x','a'); changeInnerHtml('none_x','a'); "
                                                         "changeInnerText('none_x','a'); changeElemTitle('none_x','a'); 'ok'"))
                    .toString() == QStringLiteral("ok"));
    }

    void clearFilterLink()
    {
        auto view = showList(mixedStations(), 10);
        QVERIFY(view->documentElement().findFirst(QStringLiteral("a.clsFilterURL")).isNull());
        // The filter gets a loading limit of its own, 5000 ms. The document is then polled until
        // the link is there, so the element read below is never a null one.
        QVERIFY(loadAndWait(*view, [&] { view->applyTextFilter(QStringLiteral("Radio"), TreeStationView::FilterName); }, 5000));
        QTRY_VERIFY(!view->documentElement().findFirst(QStringLiteral("a.clsFilterURL")).isNull());
        const QWebElement link = view->documentElement().findFirst(QStringLiteral("a.clsFilterURL"));
        QCOMPARE(link.toPlainText(), QStringLiteral("Clear Filters"));
        QCOMPARE(link.attribute(QStringLiteral("title")),
                 QStringLiteral("The contents are currently filtered - click here to show all stations"));
        QString command, id;
        // Splits the href back into command and argument. Only the command is compared; the
        // argument is left open.
        view->parseLink(link.attribute(QStringLiteral("href")), command, id);
        QCOMPARE(command, QStringLiteral("cmd11"));
    }

    void pageRangeTitle_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("title");
        // The title is made of the first letters of the two names in upper case: alpha and charlie
        // give "A - C".
        QTest::newRow("two names") << "alpha" << "charlie" << "A - C";
        // The two empty cases differ: with no first name the separator stays, giving " - B", while
        // with no last name it goes too, giving "D".
        QTest::newRow("first empty") << "" << "bravo" << " - B";
        QTest::newRow("last empty") << "delta" << "" << "D";
        // The result is markup, so the letters themselves are escaped: a name starting with a
        // quote gives &quot; and not the bare character.
        QTest::newRow("quote") << "\"x" << "<y" << "&quot; - &lt;";
    }

    void pageRangeTitle()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, title);
        // No page is loaded: the title depends on nothing but the two records passed in.
        TreeStationView view;
        Preset a, b;
        a.setStationName(first);
        b.setStationName(last);
        QCOMPARE(view.pageRangeTitle(a, b), title);
    }

    // ---- row fragments ---------------------------------------------------------

    void streamLabels_data()
    {
        QTest::addColumn<QList<Stream>>("streams");
        QTest::addColumn<QStringList>("labels");   // type:colour, colour empty for the class's grey
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("count");        // the count label's text, empty for none
        // A label is drawn for the current stream only, while title and count cover all streams.
        // The colour goes by type and not by bitrate: MP3 is green here at 64k, where the bitrate
        // column would be brown.
        QTest::newRow("two MP3, the second current")
            << QList<Stream>{{1, 128, false}, {1, 64, true}} << QStringList{"MP3:forestgreen"}
            << "MP3 - 128k MP3 - 64k" << "2";
        // With none current the first stream stands in, here AAC at 48k. bitrateText has no such
        // fallback.
        QTest::newRow("none marked current: the first")
            << QList<Stream>{{3, 48, false}, {1, 128, false}, {4, 96, false}} << QStringList{"AAC:dodgerblue"}
            << "AAC - 48k MP3 - 128k OGG - 96k" << "3";
        QTest::newRow("one stream, no count") << QList<Stream>{{2, 32, true}} << QStringList{"WMA:brown"} << "WMA - 32k" << "";
        // Every current stream type gets its own label, in stream order.
        QTest::newRow("two current types") << QList<Stream>{{4, 96, true}, {3, 64, true}}
                                           << QStringList{"OGG:darkkhaki", "AAC:dodgerblue"} << "OGG - 96k AAC - 64k" << "2";
        QTest::newRow("a type without colour") << QList<Stream>{{6, 900, true}} << QStringList{"FLAC:"} << "FLAC - 900k" << "";
        // The placeholder still has to go, leaving the cell empty.
        QTest::newRow("no streams") << QList<Stream>{} << QStringList{} << "" << "";
    }

    void streamLabels()
    {
        QFETCH(QList<Stream>, streams);
        QFETCH(QStringList, labels);
        QFETCH(QString, title);
        QFETCH(QString, count);
        TreeStationView view;
        PresetPtr preset = withStreams(streams);
        QString row = QStringLiteral("<div id=\"cell\">{STATION_STREAM_TYPES}</div>");
        // Replaces the placeholder inside the row passed in, so the string is changed in place and
        // read afterwards.
        view.buildStreamsHtml(row, *preset);
        if (streams.isEmpty()) {
            QCOMPARE(row, QStringLiteral("<div id=\"cell\"></div>"));
            return;
        }
        Fragment html(row);
        QStringList found;
        QWebElement countLabel;
        for (const QWebElement &label : html.body().findAll(QStringLiteral("div.clsMacLabel"))) {
            // The count label shares its class with the type labels. What tells them apart is that
            // it sits in a link, and the engine gives the tag name of an HTML element in upper
            // case.
            if (label.parent().tagName() == QLatin1String("A")) {
                countLabel = label;
                continue;
            }
            found << label.toPlainText() + QLatin1Char(':') + backgroundOf(label);
            QCOMPARE(label.attribute(QStringLiteral("title")).trimmed(), title);
        }
        QStringList expected;
        // The label after the colon is turned into the form backgroundOf returns:
        // "MP3:forestgreen" becomes "MP3:#228b22", and "FLAC:" stays as it is because an empty
        // name gives an empty colour.
        for (const QString &label : labels)
            expected << label.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':') + named(label.section(QLatin1Char(':'), 1));
        QCOMPARE(found, expected);
        if (count.isEmpty()) {
            QVERIFY(countLabel.isNull());
        } else {
            QCOMPARE(countLabel.toPlainText(), count);
            QCOMPARE(countLabel.attribute(QStringLiteral("title")), QStringLiteral("Click for streams menu"));
            QCOMPARE(backgroundOf(countLabel), named(QStringLiteral("DarkGray")));
            // Carries the station id, not a stream id: F1 and not F1-1.
            QCOMPARE(countLabel.parent().attribute(QStringLiteral("href")),
                     WebBrowserPage::internalLink(QStringLiteral("cmd12"), QStringLiteral("F1")));
        }
    }

    void bitrateText_data()
    {
        QTest::addColumn<QList<Stream>>("streams");
        QTest::addColumn<QString>("text");
        // The first stream marked current counts, so 128 is shown although 192 is current too and
        // 64 comes first in the list.
        QTest::newRow("first current") << QList<Stream>{{1, 64, false}, {1, 128, true}, {1, 192, true}} << "128k";
        QTest::newRow("website") << QList<Stream>{{10, 128, true}} << "";
        // 32767 is the one value that hides the text; 32766 in the next row is still printed like
        // any other bitrate.
        QTest::newRow("32767") << QList<Stream>{{1, 32767, true}} << "";
        QTest::newRow("32766") << QList<Stream>{{1, 32766, true}} << "32766k";
        QTest::newRow("none current") << QList<Stream>{{1, 128, false}} << "";
    }

    void bitrateText()
    {
        QFETCH(QList<Stream>, streams);
        QFETCH(QString, text);
        TreeStationView view;
        // The brackets show an empty result clearly: "[]" means that the placeholder was replaced
        // by nothing, not left standing.
        QString row = QStringLiteral("[{STATION_BITRATES}]");
        view.buildBitratesHtml(row, *withStreams(streams));
        QCOMPARE(row, QStringLiteral("[%1]").arg(text));
    }

    void genreLinks_data()
    {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("userTags");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("ids");
        // The text and the link differ: the user tags are added to what is shown, "Rock, mine",
        // but the link carries the genre alone. The second genre, Pop, is not drawn.
        QTest::newRow("first genre with user tags") << "Rock, Pop" << "mine" << QStringList{"Rock, mine"} << QStringList{"Rock"};
        QTest::newRow("first genre only") << "Jazz_Blues, Soul" << "" << QStringList{"Jazz_Blues"} << QStringList{"Jazz_Blues"};
        // No link at all, and no step on to Pop: only the first genre is looked at. An empty
        // genre, in the next row, does give a link, with empty text and id.
        QTest::newRow("Undefined") << "Undefined, Pop" << "" << QStringList{} << QStringList{};
        QTest::newRow("empty genre") << "" << "" << QStringList{""} << QStringList{""};
    }

    void genreLinks()
    {
        QFETCH(QString, genre);
        QFETCH(QString, userTags);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, ids);
        TreeStationView view;
        Preset preset;
        preset.setGenre(genre);
        preset.setUserTags(userTags);
        // The station's tags appear only as the link's title. Reading the attribute undoes the
        // escaping, so "<t2>" must come back exactly as set.
        preset.setTags(QStringLiteral("t1, <t2>"));
        Fragment html(view.buildGenreTagsHtml(preset));
        QStringList foundTexts, foundIds;
        for (const QWebElement &link : html.body().findAll(QStringLiteral("ul.inline-tags li a"))) {
            foundTexts << link.toPlainText();
            QString command, id;
            view.parseLink(link.attribute(QStringLiteral("href")), command, id);
            QCOMPARE(command, QStringLiteral("cmd17"));
            foundIds << id;
            QCOMPARE(link.attribute(QStringLiteral("title")), QStringLiteral("t1, <t2>"));
        }
        QCOMPARE(foundTexts, texts);
        QCOMPARE(foundIds, ids);
        // The list element is there even when it holds no link, as in the Undefined row.
        QCOMPARE(html.body().findAll(QStringLiteral("ul.inline-tags")).count(), 1);
    }

    void genreList()
    {
        TreeStationView view;
        Preset preset;
        // This builder takes every genre, not just the first. The blank entry between the two
        // commas is dropped, and "<b>" has to survive as text.
        preset.setGenre(QStringLiteral("Rock, , Pop, <b>"));
        Fragment html(view.buildGenresHtml(preset));
        QStringList texts;
        for (const QWebElement &link : html.body().findAll(QStringLiteral("ul.inline-tags li a")))
            texts << link.toPlainText();
        QCOMPARE(texts, (QStringList{"Rock", "Pop", "<b>"}));
    }

    void otherStreamsLink()
    {
        TreeStationView view;
        QString row = QStringLiteral("[{OTHER_STREAMS}]");
        // A null station leaves the row alone, placeholder included. A station without streams,
        // below, has the placeholder removed.
        view.buildOtherStreamsLink(row, nullptr);
        QCOMPARE(row, QStringLiteral("[{OTHER_STREAMS}]"));
        view.buildOtherStreamsLink(row, withStreams({}).data());
        QCOMPARE(row, QStringLiteral("[]"));
        // The row is set up again because the call before used up the placeholder.
        row = QStringLiteral("{OTHER_STREAMS}");
        // One stream is enough for this link, whereas the count label of streamLabels needs at
        // least two. Both lead to the same cmd12 menu.
        view.buildOtherStreamsLink(row, withStreams({{1, 128, true}}).data());
        Fragment html(row);
        const QWebElement link = html.body().findFirst(QStringLiteral("a"));
        QCOMPARE(link.toPlainText(), QStringLiteral("Set default stream"));
        QCOMPARE(link.attribute(QStringLiteral("title")), QStringLiteral("Click to change the default stream"));
        QCOMPARE(link.attribute(QStringLiteral("href")), WebBrowserPage::internalLink(QStringLiteral("cmd12"), QStringLiteral("F1")));
    }

    void scheduledIcon()
    {
        TreeStationView view;
        // The id has an underscore in it, so this also checks that parseLink gives such an id back
        // whole and does not cut it at the underscore.
        Fragment html(view.buildScheduledIcon(QStringLiteral("a_b")));
        const QWebElement trigger = html.body().findFirst(QStringLiteral("a.tip_trigger"));
        QString command, id;
        view.parseLink(trigger.attribute(QStringLiteral("href")), command, id);
        QCOMPARE(command, QStringLiteral("cmd23"));
        QCOMPARE(id, QStringLiteral("a_b"));
        const QWebElement image = trigger.findFirst(QStringLiteral("img.clsSmallImage"));
        QCOMPARE(image.attribute(QStringLiteral("src")), QStringLiteral("qrc:/Vantrelo/Resources/scheduled.png"));
        // The image has no title of its own because the tip is the span inside the link; a title
        // would bring up a second tooltip over it.
        QCOMPARE(image.attribute(QStringLiteral("title")), QString());
        QVERIFY(!trigger.findFirst(QStringLiteral("span.tip")).isNull());
    }
};

// Supplies main with the application object that the widgets and web pages need. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestTreeStationViewRender)
#include "tst_treestationviewrender.moc"
