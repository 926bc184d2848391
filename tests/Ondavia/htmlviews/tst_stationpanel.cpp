// The station panel: the links of its page (genres and tags once each, the
// current stream first, Options for favourites only), outside text shown as
// text, what every link does on the shown station, the logo of a favourite,
// the layout of the narrow form, and what-is-on-now texts that reach only the
// page of their own station.
#include "answerprobe.h"
#include "fakehttpserver.h"
#include "fakemainwindow.h"
#include "htmlviews/helpdlg.h"
#include "htmlviews/stationpanel.h"
#include "menurunner.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settingsfixture.h"
#include "urlcapture.h"
#include "webserviceconfig.h"
#include "widgets/labelclick.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

using TestSupport::FakeMainWindow;


namespace {

// The stream type shows up in the page next to the bitrate, as in "AAC (64 kbps)", while the
// address becomes the title of the play picture, so the tests can find each value again in the
// document.
PresetStream streamOf(const QString &id, const QString &type, int kbps, const QString &url)
{
    PresetStream stream;
    stream.setStreamId(id);
    stream.setStreamTypeName(type);
    stream.setBitrate(kbps);
    stream.setUrl(url);
    return stream;
}

// Builds the one station that nearly all tests share: id ST1, three streams added in the order A1,
// B2, C3, with B2 as the current one. B2 sits in the middle on purpose of the order checks: a page
// that merely kept the added order would start with A1, and one that puts the current stream first
// gives B2, A1, C3. Tests that need a second station change the id to ST2 afterwards.
QSharedPointer<Preset> station(const QString &genre, const QString &tags, bool favourite = false)
{
    auto preset = QSharedPointer<Preset>::create();
    preset->setStationId(QStringLiteral("ST1"));
    preset->setStationName(QStringLiteral("Radio One"));
    preset->setGenre(genre);
    preset->setTags(tags);
    preset->setFavorite(favourite);
    preset->addStream(streamOf(QStringLiteral("A1"), QStringLiteral("MP3"), 128, QStringLiteral("http://a/1")), false);
    preset->addStream(streamOf(QStringLiteral("B2"), QStringLiteral("AAC"), 64, QStringLiteral("http://b/2")), true);
    preset->addStream(streamOf(QStringLiteral("C3"), QStringLiteral("MP3"), 64, QStringLiteral("http://c/3")), false);
    preset->setCurrentStream(QStringLiteral("B2"));
    return preset;
}

// Returns the root of the page as it is now. Showing a station replaces the page, so take the root
// again after each showStation and wait for an expected element before reading from it; a search
// that finds nothing gives a null element, which the waits below rely on.
QWebElement document(StationPanel &panel)
{
    return panel.webView()->page()->mainFrame()->documentElement();
}

// Plain text of each element in document order, so that one comparison covers number, order and
// wording of the links together.
QStringList texts(const QWebElementCollection &elements)
{
    QStringList out;
    for (const QWebElement &element : elements)
        out << element.toPlainText();
    return out;
}

// Same as texts, but for one attribute. An element without the attribute still adds an empty
// string, so a missing href or title makes the comparison fail instead of shortening the list.
QStringList attributes(const QWebElementCollection &elements, const QString &name)
{
    QStringList out;
    for (const QWebElement &element : elements)
        out << element.attribute(name);
    return out;
}

} // namespace

// Each test builds its own panel, shows a station, waits until the page holds a known element and
// then reads the page or calls slot_linkClicked directly with a link address. Effects outside the
// panel are read from the recording main window, the captured web addresses or the local server.
// Create those helpers before the action they record, and clear the window after showStation so
// that calls made while showing are not counted.
class TestStationPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formsStartAtABlankPage();
    void genreAndTagLinksOncePerName_data();
    void genreAndTagLinksOncePerName();
    void streamsCurrentFirstAndOptionsForFavourites_data();
    void streamsCurrentFirstAndOptionsForFavourites();
    void outsideTextShowsAsText();
    void linksActOnShownStation_data();
    void linksActOnShownStation();
    void optionsAskTheListBesideThePanel();
    void webLinksOnlyHttpLeave_data();
    void webLinksOnlyHttpLeave();
    void countryMenuSearchesCountry();
    void countryMenuShowsTheLocalTime();
    void favouriteWithoutLogoShowsStationPicture();
    void narrowLogoIsCentredUpTo64_data();
    void narrowLogoIsCentredUpTo64();
    void onNowReachesOnlyItsOwnStation();
    void onNowRequestFillsCellOfShownStation();
    void hugeLogoIsRefusedWithThePanelAnswering_data();
    void hugeLogoIsRefusedWithThePanelAnswering();

private:
    // Made in init and dropped in cleanup, which Qt Test runs around each data row, so every row
    // works with a fixture of its own.
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestStationPanel::init()
{
    m_settings = std::make_unique<SettingsFixture>();
}

void TestStationPanel::cleanup()
{
    m_settings.reset();
}

// The rows fix how names are split and compared. The separator is a comma followed by a space, so
// "Rock,Pop" stays one name. Repeats are found with case counted, so "Rock" and "rock" are both
// kept, and ", Jazz, " leaves only "Jazz" because empty parts are dropped.
void TestStationPanel::genreAndTagLinksOncePerName_data()
{
    QTest::addColumn<QString>("genre");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("tag repeats genre") << "Rock, Pop" << "Pop, Live" << QStringList{"Rock", "Pop", "Live"};
    QTest::newRow("comma without space") << "Rock,Pop" << "" << QStringList{"Rock,Pop"};
    QTest::newRow("case counts") << "Rock" << "rock" << QStringList{"Rock", "rock"};
    QTest::newRow("empty parts") << ", Jazz, " << ", , " << QStringList{"Jazz"};
}

void TestStationPanel::genreAndTagLinksOncePerName()
{
    QFETCH(QString, genre);
    QFETCH(QString, tags);
    QFETCH(QStringList, links);
    StationPanel panel(nullptr, 0);
    panel.resize(200, 400);
    panel.showStation(station(genre, tags), 0);
    // The page need not be ready when showStation returns, so the test waits for the cell before
    // it takes hold of it.
    QTRY_VERIFY(!document(panel).findFirst(QStringLiteral("td.linkCell")).isNull());
    const QWebElement cell = document(panel).findFirst(QStringLiteral("td.linkCell"));
    QCOMPARE(texts(cell.findAll(QStringLiteral("a"))), links);
    // The plain text of the whole cell must be the names joined by ", ", which also catches a
    // stray separator left by a dropped or repeated name, something the list of links alone would
    // miss.
    QCOMPARE(cell.toPlainText(), links.join(QStringLiteral(", ")));
}

// The value -1 means that the number of outer columns is not checked, as for the narrow form. In
// the wide form a favourite has four cells and another station three.
void TestStationPanel::streamsCurrentFirstAndOptionsForFavourites_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("favourite");
    QTest::addColumn<int>("outerColumns");
    QTest::newRow("narrow favourite") << 0 << true << -1;
    QTest::newRow("narrow other") << 0 << false << -1;
    QTest::newRow("wide favourite") << 1 << true << 4;
    QTest::newRow("wide other") << 1 << false << 3;
}

void TestStationPanel::streamsCurrentFirstAndOptionsForFavourites()
{
    QFETCH(int, orientation);
    QFETCH(bool, favourite);
    QFETCH(int, outerColumns);
    StationPanel panel(nullptr, orientation);
    panel.showStation(station(QStringLiteral("Rock"), QString(), favourite), orientation);
    // The cell for the programme on now serves as the sign that the page has arrived, here and in
    // several tests below.
    QTRY_VERIFY(!document(panel).findFirst(QStringLiteral("#idOnNow")).isNull());
    const QWebElementCollection plays = document(panel).findAll(QStringLiteral("a[href*=\"play_\"]"));
    QCOMPARE(attributes(plays, QStringLiteral("href")),
             (QStringList{"vtr:///play_B2", "vtr:///play_A1", "vtr:///play_C3"}));
    QStringList rows;
    // Climbs from the play link to its cell and on to the row, then reads the first cell of that
    // row. This ties each link to its own label: link B2 must stand beside "AAC (64 kbps)", not
    // just somewhere on a page that also has that text.
    for (const QWebElement &play : plays)
        rows << play.parent().parent().firstChild().toPlainText();
    QCOMPARE(rows, (QStringList{"AAC (64 kbps)", "MP3 (128 kbps)", "MP3 (64 kbps)"}));
    QCOMPARE(attributes(document(panel).findAll(QStringLiteral("a[href*=\"play_\"] img")), QStringLiteral("title")),
             (QStringList{"http://b/2", "http://a/1", "http://c/3"}));
    const QWebElementCollection options = document(panel).findAll(QStringLiteral("a.clsButton"));
    QCOMPARE(texts(options), favourite ? QStringList{"Options"} : QStringList());
    // The selector takes just the direct cells of the first outer row, so cells of tables nested
    // inside them do not add to the count.
    if (outerColumns > 0)
        QCOMPARE(document(panel).findFirst(QStringLiteral("body > table > tbody > tr")).findAll(QStringLiteral(":scope > td")).count(),
                 outerColumns);
}

// Puts markup, quotes and ampersands into the genre, tag, name, comment and stream address. Each
// one must come back from the parsed page letter for letter, in element text as well as in
// attributes, without making elements of its own.
void TestStationPanel::outsideTextShowsAsText()
{
    FakeMainWindow window;
    StationPanel panel(nullptr, 0);
    auto preset = station(QStringLiteral("<b>R&B</b>, Hip_Hop"), QStringLiteral("a\"b"));
    preset->setStationName(QStringLiteral("<script>x()</script>Name"));
    preset->setComment(QStringLiteral("<img src=x onerror=y>"));
    preset->streams().first()->setUrl(QStringLiteral("http://a/\"><b>x</b>"));
    panel.showStation(preset, 0);
    QTRY_VERIFY(!document(panel).findFirst(QStringLiteral("#idOnNow")).isNull());
    // Drops what was recorded while the station was being shown, so the search calls compared at
    // the end come from the link loop alone.
    window.clear();
    const QWebElement doc = document(panel);
    QCOMPARE(doc.findAll(QStringLiteral("script")).count(), 0);
    QCOMPARE(doc.findAll(QStringLiteral("img[src=\"x\"]")).count(), 0);
    // The first bold element is the station name and the first italic one the comment. If the
    // markup in the name were parsed, its script tag would not be part of the text read here.
    QCOMPARE(doc.findFirst(QStringLiteral("b")).toPlainText(), QStringLiteral("<script>x()</script>Name"));
    QCOMPARE(doc.findFirst(QStringLiteral("i")).toPlainText(), QStringLiteral("<img src=x onerror=y>"));
    QCOMPARE(texts(doc.findFirst(QStringLiteral("td.linkCell")).findAll(QStringLiteral("a"))),
             (QStringList{"<b>R&B</b>", "Hip_Hop", "a\"b"}));
    QVERIFY(attributes(doc.findAll(QStringLiteral("img")), QStringLiteral("title")).contains(QStringLiteral("http://a/\"><b>x</b>")));

    // Every genre link searches its own name; one with "_" the part before.
    const QWebElementCollection links = doc.findFirst(QStringLiteral("td.linkCell")).findAll(QStringLiteral("a"));
    // Sends each href through QUrl and the slot, as a click would, so a name must survive both the
    // escaping in the page and the encoding in the link. "Hip_Hop" ends as a search for "Hip",
    // whereas the quote, the ampersand and the angle brackets of the other names arrive unchanged.
    for (const QWebElement &link : links) {
        bool accept = true;
        panel.slot_linkClicked(QUrl(link.attribute(QStringLiteral("href"))), accept);
    }
    QCOMPARE(window.calls(QStringLiteral("searchText")),
             (QList<QVariantList>{{"<b>R&B</b>"}, {"Hip"}, {"a\"b"}}));
}

// The "call" column lists the window calls in the order expected, separated by commas, and
// "arguments" belongs to the first of them only. An empty "call" means that the window must not be
// asked for anything.
void TestStationPanel::linksActOnShownStation_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("currentStream");
    // The link says "c3" but the station's stream is "C3", so stream ids match without regard to
    // case. The new stream becomes current and the window is asked to connect before the update is
    // spread.
    QTest::newRow("play lower-case id") << "vtr:///play_c3" << "connectPreset,spreadStationUpdate"
                                        << QVariantList{"ST1", true, true, 0, false, false} << "C3";
    QTest::newRow("play unknown id") << "vtr:///play_Z9" << "" << QVariantList{} << "B2";
    // "editschedule" begins with "edit", so this row fails if commands are told apart by their
    // beginning instead of by the whole word before the underscore.
    QTest::newRow("editschedule is not edit") << "vtr:///editschedule_ST1" << "editStationSchedules"
                                              << QVariantList{"ST1"} << "B2";
    // The part after the underscore is ignored here: "edit_anything" still opens the properties of
    // ST1, the station shown. The schedule and update rows hold to the same rule.
    QTest::newRow("edit") << "vtr:///edit_anything" << "showStationProperties" << QVariantList{"ST1", false} << "B2";
    QTest::newRow("schedule") << "vtr:///schedule_x" << "addSchedule" << QVariantList{"ST1"} << "B2";
    QTest::newRow("update") << "vtr:///update_x" << "lookUpStation" << QVariantList{"ST1", true} << "B2";
    QTest::newRow("options without a list") << "vtr:///menu_ST1" << "" << QVariantList{} << "B2";
    QTest::newRow("no underscore") << "vtr:///play" << "" << QVariantList{} << "B2";
    QTest::newRow("unknown command") << "vtr:///fly_x" << "" << QVariantList{} << "B2";
}

void TestStationPanel::linksActOnShownStation()
{
    QFETCH(QString, link);
    QFETCH(QString, call);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, currentStream);
    FakeMainWindow window;
    TestSupport::UrlCapture urls;
    StationPanel panel(nullptr, 0);
    auto preset = station(QStringLiteral("Rock"), QString(), true);
    panel.showStation(preset, 0);
    window.clear();
    QList<Preset *> changed;
    // The signal must come exactly once for each link and carry the preset that is shown, even
    // where the link is unknown or leads to no call.
    connect(&panel, &StationPanel::signal_streamChanged, this, [&](Preset *p) { changed << p; });
    bool accept = true;
    panel.slot_linkClicked(QUrl(link), accept);
    QVERIFY(accept);
    QCOMPARE(changed, QList<Preset *>{preset.data()});
    const QStringList calls = call.isEmpty() ? QStringList() : call.split(QLatin1Char(','));
    QCOMPARE(window.names(), calls);
    if (!call.isEmpty())
        QCOMPARE(window.calls(calls.first()).first(), arguments);
    QCOMPARE(preset->currentStream()->streamId(), currentStream);
    // Links of the panel's own scheme leave accept true and are dealt with inside the program;
    // none may end up among the opened web addresses.
    QCOMPARE(urls.count(), 0);
}

void TestStationPanel::optionsAskTheListBesideThePanel()
{
    FakeMainWindow window;
    QWidget list;
    StationPanel panel(nullptr, 0);
    // Gives the panel the list widget that the menu request names. Without this step the same kind
    // of link asks the window for nothing, as the row "options without a list" shows.
    panel.setStationList(&list);
    auto preset = station(QStringLiteral("Rock"), QString(), true);
    panel.showStation(preset, 0);
    window.clear();
    bool accept = true;
    // Whatever id the link carries, the shown station's menu opens.
    panel.slot_linkClicked(QUrl(QStringLiteral("vtr:///menu_other")), accept);
    // The recorded call holds the list widget's address as a number, so this compares the identity
    // of the widget and not merely that some list was passed.
    QCOMPARE(window.calls("showStationListMenu"),
             (QList<QVariantList>{{QStringLiteral("ST1"), quintptr(&list), true}}));
}

void TestStationPanel::webLinksOnlyHttpLeave_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("http") << "http://example.org/site" << true;
    QTest::newRow("https") << "https://example.org/site" << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
}

void TestStationPanel::webLinksOnlyHttpLeave()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    FakeMainWindow window;
    // The capture is told of file and javascript too, not just the two web schemes, so that a link
    // of those kinds which did get out would be seen in the list.
    TestSupport::UrlCapture urls({"http", "https", "file", "javascript"});
    StationPanel panel(nullptr, 0);
    panel.showStation(station(QStringLiteral("Rock"), QString()), 0);
    window.clear();
    int changed = 0;
    connect(&panel, &StationPanel::signal_streamChanged, this, [&] { ++changed; });
    bool accept = true;
    panel.slot_linkClicked(QUrl(link), accept);
    // Unlike the panel's own links, a web link sets accept to false whether it was opened or
    // refused, which keeps the panel from moving to that page. The change signal still comes once
    // in both cases.
    QVERIFY(!accept);
    QCOMPARE(changed, 1);
    QCOMPARE(urls.texts(), opened ? QStringList{link} : QStringList());
    // A refused link is said in the status line; nothing else is asked.
    if (opened)
        QVERIFY(window.names().isEmpty());
    else
        QCOMPARE(window.calls("showStatusMessage"),
                 (QList<QVariantList>{{QStringLiteral("Not opened: %1 is not a web address").arg(link), 5000}}));
}

// Opens the country menu twice: "Search" is picked for the United Kingdom and no entry for France.
// A single search in the record shows that a menu left without a choice does nothing.
void TestStationPanel::countryMenuSearchesCountry()
{
    FakeMainWindow window;
    StationPanel panel(nullptr, 0);
    panel.showStation(station(QStringLiteral("Rock"), QString()), 0);
    window.clear();
    // The picks are used up in order, one for each menu, so they must be queued before the clicks.
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({QStringLiteral("Search")});
    picks.pick({});
    bool accept = true;
    // Uses the panel's own link builder, so the test covers the way there and back: the space in
    // "United Kingdom" must still be there when the name reaches the search.
    panel.slot_linkClicked(QUrl(StationPanel::commandLink(QStringLiteral("searchcountry"), QStringLiteral("United Kingdom"))),
                           accept);
    panel.slot_linkClicked(QUrl(StationPanel::commandLink(QStringLiteral("searchcountry"), QStringLiteral("France"))),
                           accept);
    QCOMPARE(picks.count(), 2);
    QStringList entries;
    for (const QT_EXT::MenuEntry &entry : picks.last().entries)
        entries << entry.text;
    // The empty text is the entry between the two commands. Both commands are offered even for the
    // menu in which nothing gets picked.
    QCOMPARE(entries, (QStringList{"Search", "", "Show local time"}));
    QCOMPARE(window.names(), QStringList{"searchByCountry"});
    QCOMPARE(window.calls(QStringLiteral("searchByCountry")).first().first().toString(), QStringLiteral("United Kingdom"));
}

// "Show local time" opens the world-time site's page of the country, by
// its two-letter code, in a help window over the panel.
void TestStationPanel::countryMenuShowsTheLocalTime()
{
    FakeMainWindow window;
    TestSupport::FakeHttpServer site;
    QVERIFY(site.listen());
    // Points the world-time address at the local server, so the help window loads from there and
    // the expected address can be built from a known base.
    AppSettings::instance().SetWorldTimeUrl(site.baseUrl());
    // The country's code comes from this table. It has to be loaded before the click, since the
    // address needs the code, and the check below makes sure that France really has one.
    QVERIFY(NS_COUNTRIES::loadShippedTables(AppSettings::instance().GetCountriesFile()));
    const NS_COUNTRIES::CountryApp *france = AppSettings::instance().GetCountriesFile().findCountry(QStringLiteral("France"));
    QVERIFY(france && !france->code().isEmpty());
    StationPanel panel(nullptr, 0);
    panel.showStation(station(QStringLiteral("Rock"), QString()), 0);
    window.clear();
    QStringList shown;
    QTimer answer;
    answer.setInterval(0);
    // The help window is modal, so slot_linkClicked does not return while it is open. The timer
    // keeps firing inside the window's event loop, notes its address and the object name of its
    // parent, and closes it; without this the test would hang at the first click.
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto *help = qobject_cast<HelpDlg *>(QApplication::activeModalWidget())) {
            shown << help->address() + QLatin1Char('|') + help->parentWidget()->objectName();
            help->reject();
        }
    });
    answer.start();
    panel.setObjectName(QStringLiteral("panel"));
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({QStringLiteral("Show local time")});
    picks.pick({QStringLiteral("Show local time")});
    bool accept = true;
    panel.slot_linkClicked(QUrl(StationPanel::commandLink(QStringLiteral("searchcountry"), QStringLiteral("France"))),
                           accept);
    // A country the table does not know opens nothing.
    panel.slot_linkClicked(QUrl(StationPanel::commandLink(QStringLiteral("searchcountry"), QStringLiteral("Atlantis"))),
                           accept);
    answer.stop();
    QCOMPARE(picks.count(), 2);
    // One entry for two clicks: France opened a window with the panel as its parent, and Atlantis
    // none. The name set on the panel above is what appears after the bar.
    QCOMPARE(shown, QStringList{site.baseUrl() + QStringLiteral("/mobile/mobile_time_in_") + france->code()
                                + QStringLiteral(".aspx|panel")});
    QVERIFY2(!window.names().contains(QStringLiteral("searchByCountry")), qPrintable(window.names().join(',')));
}

void TestStationPanel::favouriteWithoutLogoShowsStationPicture()
{
    StationPanel panel(nullptr, 0);
    panel.showStation(station(QStringLiteral("Rock"), QString(), true), 0);
    const QImage shown = panel.logoLabel()->pixmap(Qt::ReturnByValue).toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, QPixmap(QStringLiteral(":/Vantrelo/Resources/RadioStation.png")).toImage());
    QCOMPARE(panel.logoLabel()->objectName(), QStringLiteral("StationPanelLogo"));
}

// At widths 120 and 150 the logo of 64 is centred: (120 - 64) / 2 = 28 and (150 - 64) / 2 = 43. At
// 200 centring would give 68, but the expected margin is 28 again, so a wide panel keeps its logo
// near the left edge.
void TestStationPanel::narrowLogoIsCentredUpTo64_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("left");
    QTest::newRow("120") << 120 << 28;
    QTest::newRow("150") << 150 << 43;
    QTest::newRow("200") << 200 << 28;
}

// Both forms' views start at "about:blank", an empty page.
void TestStationPanel::formsStartAtABlankPage()
{
    QWidget narrow;
    StationPanelClass narrowForm;
    narrowForm.setupUi(&narrow);
    QWidget wide;
    StationPanelHorzClass wideForm;
    wideForm.setupUi(&wide);
    // Takes both forms through the same view type, built by setupUi alone without a panel around
    // them, so the blank page must come from the forms themselves.
    for (StationPanelWebView *view : {narrowForm.lblInfo, wideForm.lblInfo}) {
        QCOMPARE(view->url(), QUrl(QStringLiteral("about:blank")));
        QCOMPARE(view->page()->mainFrame()->toPlainText(), QString());
    }
}

void TestStationPanel::narrowLogoIsCentredUpTo64()
{
    QFETCH(int, width);
    QFETCH(int, left);
    StationPanel panel(nullptr, 0);
    panel.resize(width, 400);
    panel.show();
    // Geometry is only final once the window has been laid out, so the test waits until it is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(panel.logoLabel()->geometry(), QRect(left, 6, 64, 64));
    QCOMPARE(panel.findChild<QFrame *>(QStringLiteral("line_2"))->geometry(), QRect(0, 71, width, 3));
    QCOMPARE(panel.webView()->geometry().topLeft(), QPoint(0, 75));
    QCOMPARE(panel.webView()->width(), width);
}

void TestStationPanel::onNowReachesOnlyItsOwnStation()
{
    StationPanel panel(nullptr, 0);
    auto first = station(QStringLiteral("Rock"), QString());
    auto second = station(QStringLiteral("Pop"), QString());
    // The two stations must differ in id, as both come from the same helper with ST1.
    second->setStationId(QStringLiteral("ST2"));
    panel.showStation(second, 0);
    QTRY_VERIFY(!document(panel).findFirst(QStringLiteral("#idOnNow")).isNull());

    // A late reply for the station shown before leaves this page alone.
    first->setOnNext(QStringLiteral("Mini"));
    first->setOnNow(QStringLiteral("<i>On Now</i>: Old Show"));
    panel.slot_scheduleInfoReady(first);
    // The slot is called directly and writes at once, so no wait is needed, and an empty cell here
    // means the text was turned away.
    QCOMPARE(document(panel).findFirst(QStringLiteral("#idOnNow")).toPlainText(), QString());

    // Its own reply, marked as the panel's, shows.
    second->setOnNext(QStringLiteral("Mini"));
    second->setOnNow(QStringLiteral("<i>On Now</i>: Morning Show"));
    panel.slot_scheduleInfoReady(second);
    QCOMPARE(document(panel).findFirst(QStringLiteral("#idOnNow")).toPlainText(), QStringLiteral("On Now: Morning Show"));
    // An unmarked one does not.
    second->setOnNext(QString());
    second->setOnNow(QStringLiteral("other"));
    panel.slot_scheduleInfoReady(second);
    // An unmarked text does not clear the cell either: the earlier programme stays. The tags in
    // the accepted text are used as markup, so whoever fills it has to escape names from outside
    // first, which the next test checks.
    QCOMPARE(document(panel).findFirst(QStringLiteral("#idOnNow")).toPlainText(), QStringLiteral("On Now: Morning Show"));
}

// Runs the whole way from the request to the page against the local server. The time left of 3725
// seconds is 1 hour, 2 minutes and 5 seconds, shown as "01:02:05 remaining".
void TestStationPanel::onNowRequestFillsCellOfShownStation()
{
    TestSupport::FakeHttpServer http;
    QVERIFY(http.listen());
    http.route("GET", "/tune/2.0/json/TuneJson.aspx",
               TestSupport::FakeHttpServer::Reply::text(
                   200, R"({"Schedule":[{"Title":"<b>Morning</b> Show","SecondsRemaining":3725}]})", "application/json"));
    // This setting is global and would otherwise carry over to later tests, so it is cleared at
    // the end.
    BASS::WebServiceConfig::global().tuneInTuneUrl = http.url(QStringLiteral("/tune/")).toString();
    StationPanel panel(nullptr, 0);
    auto first = station(QStringLiteral("Rock"), QString());
    first->setRadiotimeId(QStringLiteral("12345"));
    auto second = station(QStringLiteral("Pop"), QString());
    second->setStationId(QStringLiteral("ST2"));
    // Both stations have the same RadioTime id on purpose: a reply can then be kept off the wrong
    // page only by telling the stations themselves apart.
    second->setRadiotimeId(QStringLiteral("12345"));

    panel.showStation(first, 0);
    QTRY_VERIFY(!document(panel).findFirst(QStringLiteral("#idOnNow")).isNull());
    panel.requestOnNow(first);
    // The waiting text is written by the request itself, before the event loop has run and before
    // a reply can be there.
    QCOMPARE(document(panel).findFirst(QStringLiteral("#idOnNow")).toPlainText(), QStringLiteral("Downloading..."));
    QTRY_VERIFY(document(panel).findFirst(QStringLiteral("#idOnNow")).toPlainText().contains(QStringLiteral("01:02:05 remaining")));
    const QWebElement cell = document(panel).findFirst(QStringLiteral("#idOnNow"));
    // The title from the server shows its tags as letters, and no bold element may appear inside
    // the italic part, so it was escaped before being put into the panel's own markup.
    QVERIFY(cell.toPlainText().contains(QStringLiteral("<b>Morning</b> Show")));
    QCOMPARE(cell.findAll(QStringLiteral("i b")).count(), 0);

    // The reply for a station no longer shown stays out of the page.
    panel.requestOnNow(first);
    panel.showStation(second, 0);
    QTRY_VERIFY(!document(panel).findFirst(QStringLiteral("#idOnNow")).isNull());
    QTRY_COMPARE(http.requestCount(), 2);
    QTRY_VERIFY(first->onNow().contains(QStringLiteral("remaining")));
    QCOMPARE(document(panel).findFirst(QStringLiteral("#idOnNow")).toPlainText(), QString());
    BASS::WebServiceConfig::global().tuneInTuneUrl.clear();
}

// The logo of the shown station is a picture of gigabytes once decoded: it
// is refused by the size it declares, the panel answers throughout and the
// memory stays where it was.
void TestStationPanel::hugeLogoIsRefusedWithThePanelAnswering_data()
{
    QTest::addColumn<TestSupport::FakeHttpServer::Reply>("logo");
    QTest::newRow("30000 x 30000 PNG") << TestSupport::FakeHttpServer::Reply::hugePng(30000, 30000);
    QTest::newRow("JPEG claiming 20000 x 20000") << TestSupport::FakeHttpServer::Reply::jpegClaiming(20000, 20000);
}

void TestStationPanel::hugeLogoIsRefusedWithThePanelAnswering()
{
    QFETCH(TestSupport::FakeHttpServer::Reply, logo);
    TestSupport::FakeHttpServer http;
    // The server gets its own thread before it starts to listen, so that sending the picture does
    // not hold up the panel's thread and count as the panel's waiting time.
    http.setOwnThread(true);
    QVERIFY(http.listen());
    http.route("GET", "/logo", logo);
    QSharedPointer<Preset> shown = station(QStringLiteral("Rock"), QString());
    shown->setLogo(http.url(QStringLiteral("/logo")).toString());

    StationPanel panel(nullptr, 0);
    panel.show();
    // The spy and the probe stand before showStation, because both the refusal and the first
    // memory reading belong to the time from there on.
    QSignalSpy refused(panel.logoLabel(), &QT_EXT::LabelEx::signal_setImageError);
    TestSupport::AnswerProbe probe(&panel);
    panel.showStation(shown, 0);
    // The refusal may come while the station is being shown, before the
    // wait begins.
    QVERIFY(!refused.isEmpty() || refused.wait(10000));
    // The refusal may come before the probe's first round: it answers on.
    QTRY_VERIFY(probe.answers() > 0);
    probe.stop();
    // At four bytes a pixel, 30000 x 30000 would need 3.6 GB and 20000 x 20000 still 1.6 GB. A
    // limit of 100 MB therefore leaves room for ordinary growth yet fails at once if either
    // picture is decoded.
    QVERIFY2(probe.longestWaitMs() < 100, qPrintable(QStringLiteral("%1 ms").arg(probe.longestWaitMs())));
    const qint64 grew = probe.mostMemory() - probe.memoryAtStart();
    QVERIFY2(grew < 100 * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(grew >> 20)));
    // A refused logo is asked for once and not fetched again.
    QCOMPARE(http.requestCount("/logo"), 1);
}

QTEST_MAIN(TestStationPanel)
#include "tst_stationpanel.moc"
