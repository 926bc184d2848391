// An HTML station list of the real window, the Featured Stations page with
// 5,000 stations from the station service (as many as one of its lists
// holds), a loopback ICY station among them;
// mouse clicks on the page sort by bitrate ("BR"), page on ("2" shows
// "[2]") and filter ("High Bitrate" leaves the stations above 128); the
// station the window plays shows the stop picture and the play picture
// again after the stop; the main tool bar's "Favorites" shows the station
// browser's favourites page. Sorting, paging and filtering load nothing
// from the network: a routeless proxy logs no request.
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "featuredpage.h"
#include "htmlviews/treestationview.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "panels/treefavoritesframe.h"
#include "presets/favoritestations.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "windowplaytesthelpers.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;
using namespace TestSupport::StationListFixture;
using namespace WindowPlayTest;

namespace {

// The click is handed to loadAndWait as work to run, not made beforehand, so that the wait can be
// in place when the page starts to load. Afterwards the element belongs to the replaced document,
// so callers look up whatever they need next again.
bool clickAndWait(TreeStationView *view, const QWebElement &element)
{
    const QPoint at = onScreen(view, element);
    return loadAndWait(*view, [&] { QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at); });
}

// Matches the visible text of the sort link inside each header cell. A cell without such a link
// yields a null element with empty text, which no real title equals. Callers must check for the
// null element returned when nothing matches, and call again after each load.
QWebElement headerLink(TreeStationView *view, const QString &title)
{
    for (const QWebElement &cell : view->documentElement().findAll(QStringLiteral("td.header"))) {
        const QWebElement link = cell.findFirst(QStringLiteral("div.div_header_sort a"));
        if (link.toPlainText() == title)
            return link;
    }
    return QWebElement();
}

// Reads the rates of the current page only, in document order. The last character of a label is
// cut off as its unit, so 128 followed by one letter gives 128. A label must therefore hold at
// least one character. Text that is no number reads as 0, which fails the checks for a first rate
// of 32 and for rates above 128.
QList<int> shownBitrates(TreeStationView *view)
{
    QList<int> values;
    for (const QWebElement &label : view->documentElement().findAll(QStringLiteral("div[id^=\"idBitrate_\"]")))
        values << label.toPlainText().chopped(1).toInt();
    return values;
}

} // namespace

// Qt Test runs initTestCase once and init and cleanup around each test. The audio and the ICY
// server are thus shared by the tests, while settings and station service are made anew for each
// one.
class TestVantreloStationList : public QObject
{
    Q_OBJECT

private:
    QByteArray m_audio;
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;

    // Needs m_icy to be listening already, because the station's address comes from the server.
    // The fixed id "LOOP" is what the tests use to find the station both in the page and among the
    // window's open streams.
    Preset loopbackStation() const
    {
        Preset preset = *station(QStringLiteral("LOOP"), QStringLiteral("Loopback FM"), 128, 1, m_icy.url("/live"));
        return preset;
    }

private slots:
    void initTestCase()
    {
        m_audio = prepareWindowPlaying();
        // Empty audio is taken to mean that the fixtures could not be made, so nothing is served
        // from it.
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(m_audio, 128000));
    }

    void init()
    {
        // The settings come first because the steps below write into them. The service must listen
        // before its base address is stored, and both must be ready before a test creates its
        // window.
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        m_service = std::make_unique<FakeStationService>();
        QVERIFY(m_service->listen());
        m_settings->settings().SetStationServiceUrl(m_service->baseUrl());
    }

    void cleanup()
    {
        // Taken down in the reverse order of init. The window is local to each test, so it is
        // already gone here.
        m_service.reset();
        m_settings.reset();
    }

    void fiveThousandStationsSortPageAndFilter()
    {
        // 4,999 generated stations and the loopback one make exactly 5,000, the number the page is
        // expected to report.
        QList<PresetPtr> stations = manyStations(4999, 1);
        stations << PresetPtr::create(loopbackStation());
        // The answer has to be in place before the page is opened and asks for its stations.
        FeaturedPage::answer(*m_service, stations);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1200, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        TreeStationView *view = FeaturedPage::open(window, stations.size());
        QVERIFY(view);
        FakeHttpServer proxy;
        QVERIFY(proxy.listen());
        // Set only after the page is open, so fetching the list itself is not counted. From here
        // on, an HTTP request made by the page's network manager would end up at this proxy.
        view->page()->networkAccessManager()->setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
        // The count heads the page once its load has ended, which a busy
        // machine may leave for a later turn of the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(view->documentElement().toPlainText().contains(QStringLiteral("5000 Stations Found")),
                                 10000);
        // 200 rows a page (MaxStationsPerPage), sorted by name.
        QCOMPARE(view->documentElement().findAll(QStringLiteral("img[id^=\"idStationLogo_\"]")).count(), 200);
        // This holds only while "Loopback FM" is among the first 200 of the 5,000 names, so
        // changing the generated names can break it.
        QVERIFY(!view->documentElement().findFirst(sel("idStationName", QStringLiteral("LOOP"))).isNull());

        // "BR": sorted by bitrate, lowest first.
        const QWebElement br = headerLink(view, QStringLiteral("BR"));
        QVERIFY(!br.isNull());
        QVERIFY(clickAndWait(view, br));
        QCOMPARE(view->sortColumn(), int(TreeStationView::SortBitrate));
        QList<int> rates = shownBitrates(view);
        QCOMPARE(rates.size(), 200);
        // Equal neighbours count as sorted, so a run such as 32, 32, 64 passes.
        QVERIFY(std::is_sorted(rates.begin(), rates.end()));
        QCOMPARE(rates.first(), 32);
        // The header is looked up again because the click has loaded a new document. The sort
        // picture is expected inside the link's own parent element.
        QVERIFY(!headerLink(view, QStringLiteral("BR")).parent().findFirst(QStringLiteral("img.clsSortImage")).isNull());

        // The page link "2".
        QWebElement two;
        // The whole text must match, so "12" or "20" among the 25 page links is not taken for "2".
        // If several links match, the last one is used.
        for (const QWebElement &link : view->documentElement().findAll(QStringLiteral("table.page a"))) {
            if (link.toPlainText() == QLatin1String("2"))
                two = link;
        }
        QVERIFY(!two.isNull());
        QVERIFY(clickAndWait(view, two));
        QCOMPARE(view->currentPage(), 2);
        QCOMPARE(view->documentElement().findFirst(QStringLiteral("table.page a.clsSelPage")).toPlainText(),
                 QStringLiteral("[2]"));
        rates = shownBitrates(view);
        QVERIFY(std::is_sorted(rates.begin(), rates.end()));

        // Filter -> "High Bitrate": the BR header's filter link shows under the pointer.
        int high = 0;
        // The expected count comes from the fixture itself, with the same strict limit as the
        // filter: a station of 128 adds 0, one of 192 adds 1.
        for (const PresetPtr &preset : stations)
            high += preset->bitrateValue() > 128 ? 1 : 0;
        QT_EXT::ScopedMenuPicks picks;
        // The choice must be registered before the click, since the menu opens as a result of it.
        picks.pick({QStringLiteral("High Bitrate")});
        // Two levels up from the sort link is the element that also holds the filter link.
        QWebElement brCell = headerLink(view, QStringLiteral("BR")).parent().parent();
        QTest::mouseMove(view, onScreen(view, brCell));
        QWebElement filter = brCell.findFirst(QStringLiteral("div.clsFilterMenu a"));
        // The style changes only after the mouse move has been handled, so it is read again until
        // it fits. Clicking earlier would aim at a link that is not displayed yet.
        QTRY_COMPARE(filter.parent().styleProperty(QStringLiteral("display"), QWebElement::ComputedStyle),
                     QStringLiteral("inline"));
        // The result is kept and checked only after the menu, so that a missing entry fails with
        // the list of offered entries instead of a bare failed load.
        const bool loaded = clickAndWait(view, filter);
        QCOMPARE(picks.count(), 1);
        QStringList offered;
        for (const QT_EXT::MenuEntry &entry : picks.last().entries)
            offered << entry.text;
        QVERIFY2(picks.missed().isEmpty(), qPrintable(offered.join('|')));
        QVERIFY(loaded);
        QTRY_VERIFY(view->isFiltered());
        QTRY_COMPARE(view->currentPage(), 1);
        // This covers the whole filtered list, whereas the labels read below belong to its first
        // page only.
        QCOMPARE(view->shownStations().size(), high);
        for (const PresetPtr &preset : view->shownStations())
            QVERIFY(preset->bitrateValue() > 128);
        QTRY_VERIFY(view->documentElement().toPlainText().contains(QStringLiteral("%1 Stations Found").arg(high)));
        rates = shownBitrates(view);
        QVERIFY(!rates.isEmpty());
        for (int rate : rates)
            QVERIFY2(rate > 128, qPrintable(QString::number(rate)));
        QVERIFY(!view->documentElement().findFirst(QStringLiteral("a.clsFilterURL")).isNull());

        // "Clear Filters" above the list: every station again, still by bitrate.
        QSignalSpy cleared(view, &TreeStationView::signal_filterCleared);
        QVERIFY(clickAndWait(view, view->documentElement().findFirst(QStringLiteral("a.clsFilterURL"))));
        QVERIFY(!view->isFiltered());
        QVERIFY(!cleared.isEmpty());
        QCOMPARE(view->stationCount(), 5000);
        QTRY_VERIFY(view->documentElement().toPlainText().contains(QStringLiteral("5000 Stations Found")));
        QVERIFY(view->documentElement().findFirst(QStringLiteral("a.clsFilterURL")).isNull());
        rates = shownBitrates(view);
        // The filter and its removal must leave the chosen sort column in force.
        QVERIFY(std::is_sorted(rates.begin(), rates.end()));

        // Only program HTML and compiled-in pictures: nothing asked of the network.
        QCoreApplication::processEvents();
        // The turn of the event loop just before lets a request already under way reach the proxy
        // and be counted.
        QCOMPARE(proxy.requestCount(), 0);
    }

    void playingStationShowsStop()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const Preset loopback = loopbackStation();
        QList<PresetPtr> stations = manyStations(300, 2);
        stations.prepend(PresetPtr::create(loopback));
        FeaturedPage::answer(*m_service, stations);
        // The station must be playing before the page opens, because the first drawing already has
        // to show the stop picture.
        AppStream *stream = startAndWaitPlaying(window, loopback);
        QVERIFY(stream);
        QVERIFY(window.isStationOpen(QStringLiteral("LOOP")));

        TreeStationView *view = FeaturedPage::open(window, 301);
        QVERIFY(view);
        // This handle is used across the setListenImage calls, which shows that they change the
        // picture in the existing document without a new load.
        const QWebElement picture = view->documentElement().findFirst(sel("idListenImage", QStringLiteral("LOOP")));
        QCOMPARE(picture.attribute(QStringLiteral("src")), QStringLiteral("qrc:/Vantrelo/Resources/stop_large_over.png"));
        // A station that is not playing must keep the play picture, so the stop picture is not
        // simply given to every row.
        QCOMPARE(view->documentElement().findFirst(sel("idListenImage", QStringLiteral("ST1"))).attribute(QStringLiteral("src")),
                 QStringLiteral("qrc:/Vantrelo/Resources/play_large_over.png"));
        // The station browser reports the playing state as the stream plays.
        view->setListenImage(QStringLiteral("LOOP"), 1);
        QCOMPARE(picture.attribute(QStringLiteral("src")), QStringLiteral("qrc:/Vantrelo/Resources/stop_large_over.png"));

        QVERIFY(window.stopStream(stream, true, false));
        QTRY_VERIFY(!window.isStationOpen(QStringLiteral("LOOP")));
        view->setListenImage(QStringLiteral("LOOP"), 0);
        QCOMPARE(picture.attribute(QStringLiteral("src")), QStringLiteral("qrc:/Vantrelo/Resources/play_large_over.png"));
        // Drawn again, the stopped station keeps the play picture.
        QVERIFY(loadAndWait(*view, [&] { view->refresh(); }));
        // The refresh has loaded a new document, so the picture is looked up anew instead of
        // through the old handle.
        QCOMPARE(view->documentElement().findFirst(sel("idListenImage", QStringLiteral("LOOP"))).attribute(QStringLiteral("src")),
                 QStringLiteral("qrc:/Vantrelo/Resources/play_large_over.png"));
    }

    void favoritesButtonShowsTheFavourites()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The station browser's pages, made by the deferred start-up; another
        // category is shown before the button is pressed.
        window.slot_selectFavs();
        QVERIFY(window.treeTabsFrame());
        QVERIFY(window.showPanel(BrowserCategory::Recent, false) >= 0);
        // Without this starting point, the check after the click would pass even if the button did
        // nothing.
        QCOMPARE(window.treeTabsFrame()->currentCategoryId(), int(BrowserCategory::Recent));

        FavoriteStations *favorites = Vantrelo::favoriteStations();
        QVERIFY(favorites);
        // Unless the page escapes the name, "<Jazz>" would be parsed as a tag and vanish from the
        // plain text compared below.
        favorites->add(*station(QStringLiteral("FAV2"), QStringLiteral("Zeta <Jazz>"), 192, 3));
        favorites->add(*station(QStringLiteral("FAV1"), QStringLiteral("Alpha Rock"), 64, 1));

        auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QVERIFY(toolBar);
        QAction *action = window.findChild<QAction *>(QStringLiteral("actionFavorites"));
        QVERIFY(action);
        // The real button is clicked instead of triggering the action, so the test also covers the
        // action's place on the tool bar.
        auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // The station browser shows its Favorites category.
        auto *library = window.findChild<QStackedWidget *>(QStringLiteral("swLibrary"));
        QVERIFY(library);
        QCOMPARE(library->currentWidget(), window.treeTabsFrame());
        QCOMPARE(window.treeTabsFrame()->currentCategoryId(), int(BrowserCategory::Favorites));
        auto *page = qobject_cast<TreeFavoritesFrame *>(window.treeTabsFrame()->currentPanel());
        QVERIFY(page);
        QCOMPARE(page, window.favoritesPanel());
        auto *view = qobject_cast<TreeStationView *>(page->gridView());
        QVERIFY(view);
        QVERIFY(loadAndWait(*view, [&] { page->showNextView(); }));
        QTRY_VERIFY(view->isVisible());
        // One tile a favourite, the names as they stand.
        QTRY_COMPARE(view->documentElement().findAll(QStringLiteral("div[id^=\"idStationLogo_\"]")).count(), 2);
        QStringList names;
        for (const QWebElement &name : view->documentElement().findAll(QStringLiteral("a.clsLabelURL")))
            names << name.toPlainText();
        // Sorted here so that the check does not depend on the order of the tiles.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Alpha Rock"), QStringLiteral("Zeta <Jazz>")}));
        // Only the id is filled in, as the name is not needed to find the favourite. The
        // favourites are reached through a global accessor, not the window, so they are removed
        // explicitly.
        favorites->remove(*station(QStringLiteral("FAV1"), QString()));
        favorites->remove(*station(QStringLiteral("FAV2"), QString()));
    }
};

// Supplies a main function with a QApplication, which the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestVantreloStationList)
#include "tst_vantrelostationlist.moc"
