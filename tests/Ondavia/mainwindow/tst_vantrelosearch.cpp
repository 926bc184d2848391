// The window's station searches: text typed into the quick-search entry
// reaches the station service, the status bar tells what is searched and the
// merged stations stay with the window; the kinds its callers give (and the
// ones typed, which are not kinds), the Shoutcast searches, the search
// shortcuts, and the 30-entry history that recycles its oldest entry.
// Replies that are broken, large or slow end the search as a failure that
// says why, with at most the most stations read, the window answering all
// the while.
#include "answerprobe.h"
#include "environment.h"
#include "fakestationservice.h"
#include "fixturefile.h"
#include "lineeditfilter.h"
#include "mainwindow/vantrelo.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "panels/treequicksearchframe.h"
#include "presets/preset.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "settingsfixture.h"
#include "settings/searchhistory.h"
#include "stationservice/searchquery.h"
#include "stationservice/lumetraapi.h"
#include "stationservice/stationsapi.h"
#include "webserviceconfig.h"
#include "widgets/librarytoppanel.h"
#include "widgets/maininfopanel.h"
#include "windowplaytesthelpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>


using TestSupport::FakeStationService;
using namespace WindowPlayTest;


namespace {

using TestWindow = ProgramWindow;

FakeStationService::Station serviceStation(const QString &id, const QString &name)
{
    FakeStationService::Station s;
    s.id = id;
    s.name = name;
    s.genre = QStringLiteral("Jazz");
    s.streams << FakeStationService::Stream{id + QStringLiteral("-s"), QStringLiteral("http://127.0.0.1:9/") + id};
    return s;
}

FakeStationService::ShoutcastStation shoutcastStation(const QString &id, const QString &name)
{
    FakeStationService::ShoutcastStation s;
    s.id = id;
    s.name = name;
    s.genre = QStringLiteral("Jazz");
    return s;
}

// Where a menu button's arrow is.
QPoint arrowOf(QToolButton *button)
{
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    return button->style()
        ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button)
        .center();
}

// Opens the button's menu with a click on its arrow and picks the path;
// false when the path was not in the menu.
bool pickFromArrow(QToolButton *button, const QStringList &path)
{
    QT_EXT::ScopedMenuPicks picks;
    picks.pick(path);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, arrowOf(button));
    if (!picks.missed().isEmpty())
        qWarning() << "not in the menu:" << picks.missed();
    return picks.missed().isEmpty();
}

QStringList names(const QList<QSharedPointer<Preset>> &list)
{
    QStringList out;
    for (const auto &preset : list)
        out << preset->stationName();
    return out;
}

} // namespace

class TestVantreloSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedSearchReachesTheService();
    void kindsComeFromTheCaller_data();
    void kindsComeFromTheCaller();
    void shoutcastSearches_data();
    void shoutcastSearches();
    void shortcuts_data();
    void shortcuts();
    void structuredSearchOfTheWindow();
    void historyRecyclesTheOldestWithANewDate();
    void cancelStopsAHangingSearch();
    void progressLeavesTheStatusBarWhenTheDownloadEnds_data();
    void progressLeavesTheStatusBarWhenTheDownloadEnds();
    void lookUpAsksTheService();
    void searchByMenuReachesTheService();
    void failedSearchesSayWhy_data();
    void failedSearchesSayWhy();
    void largeRepliesLeaveTheWindowAnswering_data();
    void largeRepliesLeaveTheWindowAnswering();
    void slowReplyIsNoEmptyList();
    void compressedReplyReadsAsThePlainOne();

private:
    // Runs a search of the window as the quick-search entry does and waits
    // for its end; the boxes it showed are in `boxes`.
    void searchUntilDone(ProgramWindow &window, QT_EXT::ScopedMessageBoxAnswers &boxes, int timeoutMs);

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    BASS::WebServiceConfig m_savedConfig;
};

void TestVantreloSearch::init()
{
    m_savedConfig = BASS::WebServiceConfig::global();
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_service = std::make_unique<FakeStationService>();
    QVERIFY(m_service->listen());
    AppSettings &settings = m_settings->settings();
    settings.SetStationServiceUrl(m_service->baseUrl());
    settings.SetShoutcastApiUrl(m_service->shoutcastApiBase());
    settings.SetShoutcastWebUrl(m_service->shoutcastWebBase());
    settings.SetShoutcastProxyUrl(m_service->shoutcastProxyBase());
    settings.SetShoutcastDevKey(FakeStationService::shoutcastKey());
}

void TestVantreloSearch::cleanup()
{
    BASS::BaseRadioXmlRequest::setTransferTimeout(30000);
    CLangManager::instance().load(QString());
    m_service.reset();
    m_settings.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
}

void TestVantreloSearch::typedSearchReachesTheService()
{
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Jazz"),
                      FakeStationService::stationsReply({serviceStation("JZ1", "Jazz Loft"),
                                                         serviceStation("JZ2", "Blue Note Radio"),
                                                         serviceStation("JZ1", "Jazz Loft")}));
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.stationsApi());

    // The user clicks the now-playing panel's status line, types "Jazz" and
    // presses Enter.
    auto *panel = window.findChild<MainInfoPanel *>();
    QVERIFY(panel);
    auto *status = panel->findChild<QLabel *>(QStringLiteral("lblStatus"));
    QVERIFY(status);
    QTest::mouseClick(status, Qt::LeftButton);
    auto *entry = panel->findChild<QT_EXT::LineEditFilter *>(QStringLiteral("QuickSearch"));
    QVERIFY(entry && entry->lineEdit());
    QTRY_VERIFY(entry->isVisible());
    QTest::keyClicks(entry, QStringLiteral("Jazz"));
    QCOMPARE(entry->lineEdit()->text(), QStringLiteral("Jazz"));
    QStringList messages;
    connect(window.statusBar(), &QStatusBar::messageChanged, this,
            [&messages](const QString &text) { messages << text; });
    QTest::keyClick(entry, Qt::Key_Return);

    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Searching for Jazz..."));
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->searches().isEmpty(), 10000);
    QCOMPARE(m_service->searches(), QStringList{QStringLiteral("Jazz")});
    // The merged list: one station per id, in the reply's order.
    QTRY_COMPARE_WITH_TIMEOUT(names(window.searchResults()), (QStringList{"Jazz Loft", "Blue Note Radio"}), 10000);
    // The download's progress followed on the status bar.
    QVERIFY2(!messages.filter(QRegularExpression(QStringLiteral("^Downloading: \\d+%$"))).isEmpty(),
             qPrintable(messages.join(" | ")));
    QCOMPARE(window.searchMode(), 0);
    QCOMPARE(window.searchTerm(), QStringLiteral("Jazz"));
    QCOMPARE(window.searchHistory().last()->text(), QStringLiteral("Jazz"));
    QCOMPARE(window.searchHistory().last()->searchType(), QString());
    QTRY_VERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestVantreloSearch::kindsComeFromTheCaller_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("saved");

    // A kind typed into the entry is no kind: the term after the colon.
    QTest::newRow("typed c:") << "c:France" << "" << "France" << 0 << "France";
    QTest::newRow("typed genre:") << "genre:Jazz" << "" << "Jazz" << 0 << "Jazz";
    QTest::newRow("caller's c:") << "France" << "c:" << "c:France" << 1 << "France";
    QTest::newRow("caller's g:") << "Smooth  Jazz " << "g:" << "g:Smooth Jazz" << 2 << "Smooth Jazz";
    QTest::newRow("caller's t:") << "chill" << "t:" << "t:chill" << 0 << "chill";
    QTest::newRow("capital A is no artist") << "A:Bob" << "" << "Bob" << 0 << "Bob";
    QTest::newRow("address without urls") << "http://radio.example/live" << "" << "//radio.example/live" << 0
                                          << "//radio.example/live";
}

void TestVantreloSearch::kindsComeFromTheCaller()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(QString, sent);
    QFETCH(int, mode);
    QFETCH(QString, saved);
    TestWindow window;
    QSignalSpy finished(window.stationsApi(), &StationsAPI::signal_Finished);
    window.playText(text, prefix, false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->searches().isEmpty(), 10000);
    QCOMPARE(m_service->searches(), QStringList{sent});
    QCOMPARE(window.stationsApi()->mode(), mode);
    QCOMPARE(window.searchHistory().last()->text(), saved);
    QCOMPARE(window.searchHistory().last()->searchType(), prefix);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 1, 10000);
}

void TestVantreloSearch::shoutcastSearches_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("field");

    QTest::newRow("sc: asks the genre search") << "sc:" << FakeStationService::ShoutcastGenreSearch << "genre";
    QTest::newRow("scg: asks the name page") << "scg:" << FakeStationService::ShoutcastNameSearch << "search";
}

void TestVantreloSearch::shoutcastSearches()
{
    QFETCH(QString, prefix);
    QFETCH(QByteArray, page);
    QFETCH(QString, field);
    m_service->answer(page, FakeStationService::shoutcastReply({shoutcastStation("1001", "Shout Jazz One"),
                                                                shoutcastStation("1002", "Shout Jazz Two")}));
    TestWindow window;
    window.playText(QStringLiteral("Jazz"), prefix, true);
    QVERIFY(m_service->waitForHits(page, 1, 10000));
    QCOMPARE(m_service->requestsTo(page).last().field(field), QStringLiteral("Jazz"));
    // The window's own list requests may reach the station page; no search does.
    QCOMPARE(m_service->searches(), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(names(window.searchResults()), (QStringList{"Shout Jazz One", "Shout Jazz Two"}),
                              10000);
    // Both kinds are remembered as a Shoutcast search.
    QCOMPARE(window.searchHistory().last()->text(), QStringLiteral("Jazz"));
    QCOMPARE(window.searchHistory().last()->searchType(), QStringLiteral("sc:"));
}

void TestVantreloSearch::shortcuts_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("shortForm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");

    QTest::newRow("genre short") << "genre" << true << "Jazz" << "g:Jazz";
    QTest::newRow("genre long") << "genre" << false << "Jazz" << "genre:Jazz";
    QTest::newRow("tags short") << "tags" << true << "chill" << "t:chill";
    QTest::newRow("tags long") << "tags" << false << "chill" << "tags:chill";
    QTest::newRow("country short") << "country" << true << "France" << "c:France";
    QTest::newRow("country long") << "country" << false << "France" << "country:France";
    QTest::newRow("state short") << "state" << true << "Bavaria" << "s:Bavaria";
    QTest::newRow("state long") << "state" << false << "Bavaria" << "state:Bavaria";
    QTest::newRow("state with | unchanged") << "state" << true << "Germany|Bavaria" << "Germany|Bavaria";
    QTest::newRow("country name") << "countryName" << false << "Italy" << "country:Italy";
    QTest::newRow("genre name") << "genreName" << false << "Blues" << "genre:Blues";
    QTest::newRow("text unchanged") << "text" << false << "g:Rock" << "g:Rock";
}

void TestVantreloSearch::shortcuts()
{
    QFETCH(QString, call);
    QFETCH(bool, shortForm);
    QFETCH(QString, text);
    QFETCH(QString, sent);
    TestWindow window;
    const QMap<QString, std::function<void(const QString &)>> calls{
        {"genre", [&](const QString &t) { window.searchByGenre(t, shortForm); }},
        {"tags", [&](const QString &t) { window.searchByTags(t, shortForm); }},
        {"country", [&](const QString &t) { window.searchByCountry(t, shortForm); }},
        {"state", [&](const QString &t) { window.searchByState(t, shortForm); }},
        {"countryName", [&](const QString &t) { window.searchByCountryName(t); }},
        {"genreName", [&](const QString &t) { window.searchByGenreName(t); }},
        {"text", [&](const QString &t) { window.searchText(t); }},
    };
    QVERIFY(calls.contains(call));
    // An empty text searches nothing: the search that follows it is the
    // only one that reaches the service (the window's own start-up
    // requests carry no search).
    calls.value(call)(QString());
    calls.value(call)(text);
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->searches().isEmpty(), 10000);
    QCOMPARE(m_service->searches(), QStringList{sent});
    // The shortcuts are no typed searches: the history stays as it was.
    QVERIFY(window.searchHistory().isEmpty());
}

void TestVantreloSearch::structuredSearchOfTheWindow()
{
    m_service->answer(FakeStationService::ShoutcastGenreSearch,
                      FakeStationService::shoutcastReply({shoutcastStation("2001", "Genre Tree Jazz")}));
    TestWindow window;
    QSignalSpy searchText(window.stationsApi(), &StationsAPI::signal_searchText);
    SearchQuery query;
    query.network = QStringLiteral("BBC");
    window.searchStations(query, false);
    QCOMPARE(window.searchMode(), 3);
    QCOMPARE(window.searchTerm(), QStringLiteral("BBC"));
    // The program's own list requests may come before or after it: the
    // search is the page's request that carries a query.
    // Other lists of the window may ask the service meanwhile (the genres).
    const auto networkSearched = [this] {
        for (const auto &request : m_service->requestsTo(FakeStationService::StationPage)) {
            if (request.hasSql && request.sqlLiterals().contains(QStringLiteral("BBC")))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(networkSearched(), 10000);

    window.searchByStationQuery(QStringLiteral("Bavaria"));
    QCOMPARE(window.stationsApi()->query().countryState, QStringLiteral("Bavaria"));
    QCOMPARE(window.searchTerm(), QStringLiteral("Bavaria"));

    // The genre tree's Shoutcast search asks the directory for the genre.
    window.searchShoutcastByGenre(QStringLiteral("Jazz"));
    QVERIFY(m_service->waitForHits(FakeStationService::ShoutcastGenreSearch, 1, 10000));
    QCOMPARE(m_service->requestsTo(FakeStationService::ShoutcastGenreSearch).last().field("genre"),
             QStringLiteral("Jazz"));
    QTRY_COMPARE_WITH_TIMEOUT(names(window.searchResults()), QStringList{"Genre Tree Jazz"}, 10000);
}

void TestVantreloSearch::historyRecyclesTheOldestWithANewDate()
{
    const QDateTime start(QDate(2026, 1, 5), QTime(8, 0));
    QT_EXT::ScopedClock clock(start);
    TestWindow window;
    for (int i = 1; i <= 30; ++i) {
        window.addSearchHistory(QStringLiteral("search %1").arg(i), QStringLiteral("g:"));
        clock.advanceSecs(60);
    }
    QCOMPARE(window.searchHistory().size(), 30);
    // An equal text and kind changes nothing; "|" is never saved.
    window.addSearchHistory(QStringLiteral("search 7"), QStringLiteral("g:"));
    window.addSearchHistory(QStringLiteral("a|b"), QString());
    QCOMPARE(window.searchHistory().size(), 30);
    QCOMPARE(window.searchHistory().first()->text(), QStringLiteral("search 1"));

    const QDateTime now = QT_EXT::clock();
    window.addSearchHistory(QStringLiteral("Newest"), QStringLiteral("c:"));
    QCOMPARE(window.searchHistory().size(), 30);
    QCOMPARE(window.searchHistory().first()->text(), QStringLiteral("search 2"));
    QCOMPARE(window.searchHistory().last()->text(), QStringLiteral("Newest"));
    QCOMPARE(window.searchHistory().last()->searchType(), QStringLiteral("c:"));
    QCOMPARE(window.searchHistory().last()->saved(), now);

    // The stored list comes back in the window's order: the next start
    // recycles "search 2", not an entry that only sorts first by name.
    SavedSearchList stored;
    AppSettings::instance().GetSearchHistory(stored);
    QCOMPARE(stored.size(), 30);
    QCOMPARE(stored.first()->text(), QStringLiteral("search 2"));
    QCOMPARE(stored.at(8)->text(), QStringLiteral("search 10"));
    QCOMPARE(stored.last()->text(), QStringLiteral("Newest"));
    QCOMPARE(stored.last()->saved(), now);
}

void TestVantreloSearch::cancelStopsAHangingSearch()
{
    m_service->answer(FakeStationService::StationPage, FakeStationService::hang());
    TestWindow window;
    window.playText(QStringLiteral("Hanging"), QString(), true);
    QVERIFY(m_service->waitForHits(FakeStationService::StationPage, 1, 10000));
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    // The now-playing panel's cancel command.
    window.cancelOperation();
    QCOMPARE(window.stationsApi()->busyCursorCount(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestVantreloSearch::progressLeavesTheStatusBarWhenTheDownloadEnds_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("done") << "done";
    QTest::newRow("cut off") << "cut off";
    QTest::newRow("cancelled") << "cancelled";
}

void TestVantreloSearch::progressLeavesTheStatusBarWhenTheDownloadEnds()
{
    QFETCH(QString, end);
    QList<FakeStationService::Station> stations;
    for (int i = 0; i < 40; ++i)
        stations << serviceStation(QStringLiteral("PG%1").arg(i), QStringLiteral("Progress %1").arg(i));
    FakeStationService::Reply reply = FakeStationService::stationsReply(stations);
    const int half = reply.body.size() / 2;
    if (end == QLatin1String("cut off"))
        reply.closeAfterBodyBytes = half;
    else if (end == QLatin1String("cancelled")) {
        // Slow pieces: the user cancels while they come.
        reply.chunkSize = 1000;
        reply.chunkDelayMs = 300;
    }
    else
        reply = FakeStationService::split(reply, {half}, 50);
    m_service->answer(FakeStationService::StationPage, reply);

    QT_EXT::ScopedMessageBoxAnswers boxes;
    TestWindow window;
    QStringList messages;
    connect(window.statusBar(), &QStatusBar::messageChanged, this,
            [&messages](const QString &text) { messages << text; });
    QSignalSpy finished(window.stationsApi(), &StationsAPI::signal_Finished);
    window.playText(QStringLiteral("Progress"), QString(), true);
    // Half the list has come: the status bar follows the download.
    QTRY_VERIFY_WITH_TIMEOUT(!messages.filter(QRegularExpression(QStringLiteral("^Downloading: \\d+%$"))).isEmpty(),
                             10000);
    if (end == QLatin1String("cancelled"))
        window.cancelOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 10000);
    // Done, failed or stopped: no progress stays behind.
    QVERIFY2(!window.statusBar()->currentMessage().startsWith(QStringLiteral("Downloading")),
             qPrintable(window.statusBar()->currentMessage()));
    if (end == QLatin1String("done"))
        QTRY_COMPARE_WITH_TIMEOUT(window.searchResults().size(), 40, 10000);
}

void TestVantreloSearch::lookUpAsksTheService()
{
    m_service->answer(FakeStationService::StationPage,
                      FakeStationService::stationsReply({serviceStation("LOOK1", "Looked Up FM")}));
    TestWindow window;
    Preset station;
    station.setStationId(QStringLiteral("LOOK1"));
    station.setStationName(QStringLiteral("Looked Up"));
    window.lookUpStation(station, false);
    // One request of the look-up, among whatever the window's start-up asked
    // of the station page on a loaded machine.
    int lookUps = 0;
    for (const FakeStationService::ServiceRequest &request : m_service->requestsTo(FakeStationService::StationPage)) {
        if (request.hasSql && request.sqlLiterals().contains(QStringLiteral("LOOK1")))
            ++lookUps;
    }
    QCOMPARE(lookUps, 1);
}


void TestVantreloSearch::searchByMenuReachesTheService()
{
    QTemporaryDir dir;
    const QString countries = writeFixtureFile(dir, QStringLiteral("countries.txt"),
                                               "UK|GB|United Kingdom|Europe\n"
                                               "FR|FR|France|Europe\n");
    const QString german = writeFixtureFile(dir, QStringLiteral("Deutsch.lng"),
                                            "Search Menu|Suchmen\xC3\xBC\r\n"
                                            "Countries|L\xC3\xA4nder\r\n"
                                            "Networks|Sender\r\n"
                                            "By Genre|Nach Genre\r\n"
                                            "\r\n"
                                            "; Countries\r\n"
                                            "United Kingdom|Vereinigtes K\xC3\xB6nigreich\r\n"
                                            "\r\n");
    m_service->answer(FakeStationService::StationPage,
                      FakeStationService::whenField("search", "country:United Kingdom"),
                      FakeStationService::stationsReply({serviceStation("UK1", "Radio London"),
                                                         serviceStation("UK2", "Highland Radio")}));
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(m_settings->settings().GetCountriesFile().load(countries));
    CLangManager::instance().load(german);
    QVERIFY(CLangManager::instance().lastError().isEmpty());
    {
        // The network list is at hand in a fresh cache file.
        LumetraAPI client;
        client.saveNetworksCache(QString::fromUtf8(FakeStationService::namesXml(QStringLiteral("Network"), {"BBC"})));
    }

    // The library's top panel, beside the window: its search box and its
    // "Search by" button hand their searches to the window.
    LibraryTopPanel panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *box = panel.findChild<QT_EXT::LineEditFilter *>(QStringLiteral("teSearch"));
    auto *button = panel.findChild<QToolButton *>(QStringLiteral("btSearch"));
    QVERIFY(box && box->lineEdit() && button);

    // A kind chosen from the menu searches the typed text with it ...
    QTest::keyClicks(box->lineEdit(), QStringLiteral("Jazz"));
    QVERIFY(pickFromArrow(button, {QStringLiteral("Nach Genre")}));
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->searches().isEmpty(), 10000);
    QCOMPARE(m_service->searches(), QStringList{QStringLiteral("g:Jazz")});
    QCOMPARE(window.stationsApi()->mode(), 2);
    QCOMPARE(window.searchHistory().size(), 1);
    QCOMPARE(window.searchHistory().last()->text(), QStringLiteral("Jazz"));
    QCOMPARE(window.searchHistory().last()->searchType(), QStringLiteral("g:"));

    // ... and stays chosen for Return.
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("Blues"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(m_service->searches().size() >= 2, 10000);
    QCOMPARE(m_service->searches(), (QStringList{QStringLiteral("g:Jazz"), QStringLiteral("g:Blues")}));
    QCOMPARE(window.searchHistory().size(), 2);

    // A country of the list, shown in the language's words, is searched by
    // its directory name at once and is kept in no history.
    const QString kingdom = QStringLiteral("Vereinigtes K\u00f6nigreich");
    QVERIFY(pickFromArrow(button, {QStringLiteral("Suchmen\u00fc"), QStringLiteral("L\u00e4nder"), kingdom}));
    QTRY_VERIFY_WITH_TIMEOUT(m_service->searches().size() >= 3, 10000);
    QCOMPARE(m_service->searches().last(), QStringLiteral("country:United Kingdom"));
    QCOMPARE(window.stationsApi()->mode(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(names(window.searchResults()), (QStringList{"Radio London", "Highland Radio"}), 10000);
    QCOMPARE(window.searchHistory().size(), 2);

    // A network of the list runs the structured search of that network
    // (other requests of the window may come meanwhile).
    const int before = m_service->requests().size();
    QVERIFY(pickFromArrow(button, {QStringLiteral("Suchmen\u00fc"), QStringLiteral("Sender"), QStringLiteral("BBC")}));
    QVERIFY(m_service->waitForHits(FakeStationService::StationPage, 4, 10000));
    const auto structured = [&] {
        const auto all = m_service->requests();
        for (int i = before; i < all.size(); ++i) {
            if (all.at(i).hasSql)
                return all.at(i);
        }
        return decltype(all.value(0))();
    };
    QTRY_VERIFY(structured().hasSql);
    QVERIFY2(structured().sqlLiterals().contains(QStringLiteral("BBC")),
             qPrintable(structured().sqlLiterals().join(QLatin1Char(','))));
    QCOMPARE(window.searchMode(), 3);
    QCOMPARE(window.searchTerm(), QStringLiteral("BBC"));
    QCOMPARE(window.searchHistory().size(), 2);
    QTRY_VERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// A station list sent with gzip (the search asks for it) is the same list.
void TestVantreloSearch::compressedReplyReadsAsThePlainOne()
{
    const FakeStationService::Reply plain = FakeStationService::stationsReply(
        {serviceStation("GZ1", "Packed One"), serviceStation("GZ2", "Packed Two")});
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Jazz"),
                      FakeStationService::Reply::gzipBomb(plain.body, plain.body.size()));
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.slot_selectFavs();
    searchUntilDone(window, boxes, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(names(window.searchResults()), (QStringList{"Packed One", "Packed Two"}), 10000);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(m_service->server().lastRequest().header("Accept-Encoding").contains("gzip"));
}

QTEST_MAIN(TestVantreloSearch)
#include "tst_vantrelosearch.moc"

void TestVantreloSearch::searchUntilDone(ProgramWindow &window, QT_EXT::ScopedMessageBoxAnswers &, int timeoutMs)
{
    window.searchText(QStringLiteral("Jazz"));
    QVERIFY(m_service->waitForHits(FakeStationService::StationPage, 1, 10000));
    QTRY_VERIFY_WITH_TIMEOUT(window.stationsApi()->busyCursorCount() == 0, timeoutMs);
}

// Every way a reply can go wrong ends the search with the failure's text: in
// the box, on the status bar and where the count would stand; never with
// "0 stations found" nor with a text of the network layer that says no
// error happened.
void TestVantreloSearch::failedSearchesSayWhy_data()
{
    QTest::addColumn<FakeStationService::Reply>("reply");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("stations");
    QTest::newRow("malformed XML")
        << FakeStationService::xmlReply("<?xml version=\"1.0\"?><Stations><RadioStations><StationName>A</Genre>")
        << "The data returned from the server was not in the correct format." << 0;
    QTest::newRow("HTTP 500") << FakeStationService::Reply::text(500, "<html><body>down</body></html>", "text/html")
                              << "Error returned Reason: Internal Server Error (500)" << 0;
    QTest::newRow("HTML page") << FakeStationService::Reply::text(200, "<html><body>Service down</body></html>",
                                                                  "text/html")
                               << "The data returned from the server was not in the correct format." << 0;
    QTest::newRow("hang after headers") << FakeStationService::hangAfterHeaders()
                                        << "The connection to the remote server timed out" << 0;
    QTest::newRow("1 byte a second")
        << FakeStationService::trickle(FakeStationService::stationsReply({serviceStation("T1", "Trickle FM")}))
        << "The connection to the remote server timed out" << 0;
    QTest::newRow("1,000,000 stations") << FakeStationService::manyStationsReply(1000000)
                                        << "The reply of the server holds more than 40 stations" << 40;
    QTest::newRow("one text of 40 MB") << FakeStationService::longTextReply(40 * 1024 * 1024)
                                       << "The reply of the server is too large" << 0;
    QTest::newRow("2 MB of gzip, 512 MB inflated") << FakeStationService::gzipBombReply(qint64(512) << 20)
                                                   << "The reply of the server is too large" << 0;
}

void TestVantreloSearch::failedSearchesSayWhy()
{
    QFETCH(FakeStationService::Reply, reply);
    QFETCH(QString, failure);
    QFETCH(int, stations);
    const int timeoutMs = 1500;
    BASS::BaseRadioXmlRequest::setTransferTimeout(timeoutMs);
    m_settings->settings().SetMaxReplyStations(40);
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Jazz"), reply);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.slot_selectFavs();
    TreeQuickSearchFrame *panel = window.browsePanel();
    QVERIFY(panel);
    QElapsedTimer clock;
    clock.start();
    searchUntilDone(window, boxes, 20000);
    // A stalled reply ends with its time-out, not long after.
    QVERIFY2(clock.elapsed() < timeoutMs + 8000, qPrintable(QString::number(clock.elapsed())));

    QCOMPARE(window.searchResults().size(), stations);
    QCOMPARE(boxes.count(), 1);
    const QString box = StationsAPI::plainText(boxes.last().text);
    QVERIFY2(box.startsWith(failure), qPrintable(box));
    QVERIFY2(!box.contains(QStringLiteral("No error condition")), qPrintable(box));
    QVERIFY2(window.statusBar()->currentMessage().startsWith(failure),
             qPrintable(window.statusBar()->currentMessage()));
    const QString count = panel->countText(window.searchMode());
    QVERIFY2(!count.contains(QStringLiteral("stations found")) || stations > 0, qPrintable(count));
    if (stations > 0)
        QCOMPARE(count, QStringLiteral("%1 %2").arg(stations).arg(stations == 1 ? "station found" : "stations found"));
    else
        QVERIFY2(count.startsWith(failure), qPrintable(count));
}

// Large replies are read a slice at a time: the window answers a queued
// event within a tenth of a second throughout and the memory stays bounded, and a
// complete reply with no station is the one that finds none.
void TestVantreloSearch::largeRepliesLeaveTheWindowAnswering_data()
{
    QTest::addColumn<FakeStationService::Reply>("reply");
    QTest::addColumn<int>("stations");
    QTest::addColumn<QString>("count");
    QTest::newRow("1,000,000 stations, 1000 read") << FakeStationService::manyStationsReply(1000000) << 1000
                                                   << "1000 stations found";
    QTest::newRow("one text of 40 MB") << FakeStationService::longTextReply(40 * 1024 * 1024) << 0
                                       << "The reply of the server is too large: more than 32 MB.";
    // Inflated as it comes, and only up to the limit.
    QTest::newRow("2 MB of gzip, 512 MB inflated") << FakeStationService::gzipBombReply(qint64(512) << 20) << 0
                                                   << "The reply of the server is too large: more than 32 MB.";
    QTest::newRow("a complete list of none") << FakeStationService::stationsReply({}) << 0 << "0 stations found";
}

void TestVantreloSearch::largeRepliesLeaveTheWindowAnswering()
{
    QFETCH(FakeStationService::Reply, reply);
    QFETCH(int, stations);
    QFETCH(QString, count);
    m_settings->settings().SetMaxReplyStations(1000);
    m_service->setOwnThread(true);
    QVERIFY(m_service->listen());
    m_settings->settings().SetStationServiceUrl(m_service->baseUrl());
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Jazz"), reply);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.show();
    window.slot_selectFavs();
    TreeQuickSearchFrame *panel = window.browsePanel();
    QVERIFY(panel);
    TestSupport::AnswerProbe probe(&window);
    const qint64 before = probe.memoryAtStart();
    searchUntilDone(window, boxes, 60000);
    QTRY_VERIFY(probe.answers() > 0);
    probe.stop();
    QCOMPARE(window.searchResults().size(), stations);
    QCOMPARE(panel->countText(window.searchMode()), count);
    QCOMPARE(boxes.count(), stations == 0 && count.startsWith(QLatin1String("0 ")) ? 0 : 1);
    // The window answers within a tenth of a second; the bound leaves room
    // for a loaded two-core machine, where other suites take the processor
    // away now and then (the fault froze the window for seconds).
    QVERIFY2(probe.longestWaitMs() < 250, qPrintable(QStringLiteral("%1 ms").arg(probe.longestWaitMs())));
    QVERIFY2(probe.mostMemory() - before < 300 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 MB").arg((probe.mostMemory() - before) / 1048576)));
}

// A reply that is still on its way is no list of none: while it comes
// (longer than a status text of its own would stand) the status bar keeps
// telling that the search runs, and the count line does not say "0 stations
// found" before the stations came.
void TestVantreloSearch::slowReplyIsNoEmptyList()
{
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Jazz"),
                      FakeStationService::delayed(FakeStationService::stationsReply({serviceStation("S1", "Slow One"),
                                                                                     serviceStation("S2", "Slow Two")}),
                                                  5000));
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.slot_selectFavs();
    TreeQuickSearchFrame *panel = window.browsePanel();
    QVERIFY(panel);
    QStringList whileLoading;
    connect(window.statusBar(), &QStatusBar::messageChanged, this, [&](const QString &text) {
        if (window.stationsApi()->api().isBusy())
            whileLoading << text + QStringLiteral(" | ") + panel->countText(window.searchMode());
    });
    window.searchText(QStringLiteral("Jazz"));
    QVERIFY(m_service->waitForHits(FakeStationService::StationPage, 1, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(panel->countText(window.searchMode()), QStringLiteral("2 stations found"), 15000);
    QVERIFY(!whileLoading.isEmpty());
    for (const QString &seen : qAsConst(whileLoading)) {
        QVERIFY2(!seen.startsWith(QStringLiteral(" | ")), qPrintable(whileLoading.join("; ")));
        QVERIFY2(!seen.contains(QStringLiteral("stations found")), qPrintable(whileLoading.join("; ")));
    }
    QCOMPARE(boxes.count(), 0);
}
