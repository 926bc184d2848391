// The main window as panels and labels see it: one set of checks runs on the
// recording double the widget suites use (FakeMainWindow) and on the real
// window playing a loopback ICY station, so the double answers as the window
// does. Then what only the real window shows: the pointer main() sets goes
// when the window goes, the station panel's commands reach the lists, and
// the searches reach the search dispatcher.
#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "core/programobjects.h"
#include "fakeappstream.h"
#include "fakeicyserver.h"
#include "fakemainwindow.h"
#include "mainwindow/vantrelo.h"
#include "stationservice/stationsapi.h"
#include "messageboxes.h"
#include "programstarts.h"
#include "settings/appsettings.h"
#include "presets/favoritestations.h"
#include "presets/recentstationlist.h"
#include "panels/treestations.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "menurunner.h"
#include "settingsfixture.h"
#include "settings/searchhistory.h"
#include "trackinfo.h"
#include "weather/weatherdlg.h"
#include "windowplaytesthelpers.h"

#include <QLabel>
#include <QStatusBar>
#include <QSignalSpy>
#include <QMenu>
#include <QtTest>
#include "requirements.h"

#include <functional>
#include <memory>
#include <vector>

using TestSupport::FakeIcyServer;
using TestSupport::FakeMainWindow;
using namespace WindowPlayTest;

namespace {

// How a check watches the subject beyond the interface: the real window
// does things later (a stream connects on its own thread), the double at
// once; a status message is on the real status bar, recorded by the double.
struct Probe
{
    std::function<bool(const std::function<bool()> &)> eventually;
    std::function<QString()> statusMessage;
    std::function<void(const Preset &)> addFavorite;
    // Whether a stream handed out has its connection up (the double has none).
    std::function<bool(AppStream *)> connected;
    // A station among the recent stations, last played then.
    std::function<void(const Preset &, const QDateTime &)> addRecent;
    // Stops a stream the way the window itself does (the double has none).
    std::function<void(AppStream *)> stop;
};

// The checks every MainWindowApi answers alike. station is a playable
// station with an id.
void checkContract(MainWindowApi &api, const Probe &probe, const Preset &station)
{
    const QString id = station.stationId();

    // The program-wide objects are the program's own (widgets built before
    // the window is installed use those); no clean-up of old recordings
    // runs.
    QCOMPARE(api.programFont(), &g_appFont);
    QCOMPARE(api.favoriteStore(), &g_favoriteStations);
    QCOMPARE(api.scheduleStore(), &g_scheduleList);
    QCOMPARE(WindowObjects::schedules(), &g_scheduleList);
    QVERIFY(!api.isCleanUpRunning());

    // Nothing open at first.
    QCOMPARE(api.currentStream(), nullptr);
    QVERIFY(!api.isStationOpen(id));
    QVERIFY(!api.isStationOpen(QString()));

    // Favourites: found by id; an empty or unknown id finds nothing.
    Preset favorite = stationFor(QStringLiteral("FAV1"), QStringLiteral("Favourite FM"),
                                 QStringLiteral("http://127.0.0.1:9/fav"));
    probe.addFavorite(favorite);
    QVERIFY(api.findFavorite(QString()).isNull());
    QVERIFY(api.findFavorite(QStringLiteral("NO-SUCH-ID")).isNull());
    const QSharedPointer<Preset> found = api.findFavorite(QStringLiteral("FAV1"));
    QVERIFY(found);
    QCOMPARE(found->stationName(), QStringLiteral("Favourite FM"));

    // The station service client's questions: the language, and the last
    // played date of a recent station (left alone for any other id).
    QVERIFY(api.isEnglishLanguage());
    const QDateTime given(QDate(2001, 2, 3), QTime(4, 5));
    QDateTime when = given;
    api.recentLastPlayed(QStringLiteral("NO-SUCH-ID"), when);
    QCOMPARE(when, given);
    const QDateTime played(QDate(2012, 8, 31), QTime(20, 15));
    probe.addRecent(stationFor(QStringLiteral("REC1"), QStringLiteral("Recent FM"),
                               QStringLiteral("http://127.0.0.1:9/recent")),
                    played);
    api.recentLastPlayed(QStringLiteral("REC1"), when);
    QCOMPARE(when, played);
    api.onServiceRequestStarted();
    api.onServiceRequestFinished();
    QCOMPARE(api.currentStream(), nullptr);

    // The now-playing panel's calls with nothing open change nothing.
    api.selectStream(-1);
    api.selectStream(1);
    api.reloadLogo(true);
    api.downloadCoverArt(8);
    api.cancelOperation();
    api.nextTrack();
    api.panelBack();
    QCOMPARE(api.currentStream(), nullptr);
    QVERIFY(!api.isStationOpen(id));

    // Both wish lists start empty; playing the empty one opens nothing, and
    // the bookmark pages' track and video commands open no stream.
    QVERIFY(api.trackWishList().isEmpty());
    QVERIFY(api.videoWishList().isEmpty());
    api.playWishList();
    BASS::TrackInfo track;
    track.setName(QStringLiteral("Alpha - First Song"));
    api.showInTrackPanel({{track.trackID(), QSharedPointer<BASS::TrackInfo>::create(track)}}, 0, true);
    api.showArtistTracks(QStringLiteral("Alpha"));
    api.showArtistAlbums(QStringLiteral("Alpha"));
    api.showLastFMTrackPage(QStringLiteral("Alpha - First Song"));
    // A text without track lines reads no track; nor does any text while
    // there is no artist playlist.
    QCOMPARE(api.importTrackList(QString()), 0);
    QCOMPARE(api.importTrackList(QStringLiteral("no tabs here")), 0);
    api.addTrackToPlaylist(QStringLiteral("Alpha - First Song"));
    // Without a video player link a command that may not start it goes
    // nowhere; an empty address plays nothing; no video plays yet.
    QVERIFY(!api.videoPlayerCommand(11, QStringLiteral("Remove from bookmarks"), false));
    QVERIFY(!api.openVideoUrl(QString(), 2));
    QVERIFY(api.currentVideoId().isEmpty());
    api.playOnDemand(QStringLiteral("Alpha - First Song"), 0);
    api.playYouTubeUrl(QStringLiteral("vid1"), 2);
    api.searchYouTubeForTrack(&track, 1);
    api.searchGoogle(QStringLiteral("Alpha"), true);
    api.searchGoogleForTrack(&track, true);
    api.searchGoogleForTrack(nullptr, true);
    QCOMPARE(api.currentStream(), nullptr);
    QVERIFY(api.trackWishList().isEmpty());

    // What cannot start or stop fails without opening anything.
    Preset nowhere;
    nowhere.setStationId(QStringLiteral("EMPTY1"));
    nowhere.setStationName(QStringLiteral("Nowhere FM"));
    bool already = true;
    QCOMPARE(api.connectPreset(nowhere, true, true, nullptr, true, false, &already), nullptr);
    QVERIFY(!already);   // a failed start was not already open
    QVERIFY(!api.isStationOpen(QStringLiteral("EMPTY1")));
    QCOMPARE(api.connectURL(QString()), nullptr);
    QCOMPARE(api.connectURL(QStringLiteral("   ")), nullptr);
    QVERIFY(!api.startRecording(nullptr, false, false));
    QCOMPARE(api.currentStream(), nullptr);

    // A station starts: open and current.
    already = true;
    AppStream *stream = api.connectPreset(station, true, true, nullptr, true, false, &already);
    QVERIFY(stream);
    QVERIFY(!already);
    QVERIFY(probe.eventually([&] { return api.currentStream() == stream && api.isStationOpen(id); }));
    QVERIFY(!api.isStationOpen(QString()));
    QVERIFY(!api.isStationOpen(QStringLiteral("OTHER")));

    // Started again where the open one may be reused: the same stream.
    QCOMPARE(api.connectPreset(station, true, true, nullptr, true, false, &already), stream);
    QVERIFY(already);
    QCOMPARE(api.currentStream(), stream);

    // A status message shows; empty searches and texts change nothing.
    api.showStatusMessage(QStringLiteral("Contract message"), 0);
    QCOMPARE(probe.statusMessage(), QStringLiteral("Contract message"));
    api.searchText(QString());
    api.searchByCountry(QString(), true);
    api.playText(QString(), QString(), true);
    QCOMPARE(probe.statusMessage(), QStringLiteral("Contract message"));
    QCOMPARE(api.currentStream(), stream);
    // Cleared: a message shown until replaced goes.
    api.clearStatusMessage();
    QCOMPARE(probe.statusMessage(), QString());

    // A station tree's play without a row says so; the Last.fm stations are
    // the favourites that play a Last.fm address.
    api.playTreeRow(nullptr);
    QCOMPARE(probe.statusMessage(), QStringLiteral("You must select a station first"));
    QCOMPARE(api.currentStream(), stream);
    api.clearStatusMessage();
    probe.addFavorite(stationFor(QStringLiteral("LFM1"), QStringLiteral("Jazz tag"),
                                 QStringLiteral("lastfm://globaltags/jazz")));
    QStringList lastFmIds;
    for (const QSharedPointer<Preset> &lastFm : api.lastFMStations())
        lastFmIds << lastFm->stationId();
    QCOMPARE(lastFmIds, QStringList{QStringLiteral("LFM1")});
    api.setLastFMLoginStored(true);
    api.setLastFMLoginStored(false);

    // Stopped by the user: the station is no longer open.
    QVERIFY(api.stopStationId(id, true));
    QVERIFY(probe.eventually([&] { return !api.isStationOpen(id); }));

    // A plain address plays as the current stream, but as no station: an
    // empty id is never open.
    AppStream *address = api.connectURL(station.currentUrl());
    QVERIFY(address);
    QVERIFY(probe.eventually([&] { return api.currentStream() == address && probe.connected(address); }));
    QVERIFY(!api.isStationOpen(QString()));
    probe.stop(address);

    // A station list's Stop goes by station id: an id without an open
    // stream stops nothing. Neither an empty id is a preset or on a toolbar.
    QVERIFY(!api.stopStationId(QString(), true));
    QVERIFY(!api.stopStationId(QStringLiteral("NO-SUCH-ID"), true));
    QVERIFY(!api.stopStationId(id, true));
    QVERIFY(!api.isPresetStation(QString()));
    QVERIFY(!api.isStationOnToolbar(QString()));

    // Search panels: the "Search" menu of "Group by", where there is one.
    if (QMenu *groupBy = api.searchGroupByMenu())
        QCOMPARE(groupBy->title().remove(QLatin1Char('&')), QStringLiteral("Search"));

    // The working indicator and the lyrics of a name open nothing; a track
    // never bookmarked is not in the track wish list.
    api.setWorking(true);
    api.setWorking(false);
    api.showLyrics(QStringLiteral("Alpha - First Song"));
    BASS::TrackInfo bookmark;
    bookmark.setName(QStringLiteral("Beta - Second Song"));
    QVERIFY(!api.isTrackInWishList(bookmark));
}

} // namespace

class TestMainWindowApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void contractOfTheDouble();
    void contractOfTheWindow();
    void windowLeavesThePointerWhenItGoes();
    void stationPanelCommandsReachTheWindowsLists();
    void searchesReachTheDispatcher();
    void statusMessageGoesAfterItsTime();

private:
    Preset liveStation() const;

    FakeIcyServer m_icy;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestMainWindowApi::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    m_icy.stream("/live", threeTitleStation(m_audio, 128000));
}

void TestMainWindowApi::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetMusicRecordingsFolder(m_settings->home() + QStringLiteral("/Recordings"));
    // No outside Last.fm service: the artist panel's lists ask nobody.
    m_settings->settings().SetLastFMServiceUrl(QString());
    g_recentStations.list().clear();
    g_favoriteStations.stations().clear();
}

void TestMainWindowApi::cleanup()
{
    g_favoriteStations.stations().clear();
    g_recentStations.list().clear();
    m_settings.reset();
}

Preset TestMainWindowApi::liveStation() const
{
    return stationFor(QStringLiteral("LIVE1"), QStringLiteral("Loopback Live"), m_icy.url(QStringLiteral("/live")));
}

void TestMainWindowApi::contractOfTheDouble()
{
    FakeMainWindow window;
    QCOMPARE(mainWindowApi(), &window);
    FakeAppStream stream(1);
    window.connectAnswer = &stream;
    Probe probe;
    probe.eventually = [](const std::function<bool()> &condition) { return condition(); };
    probe.stop = [](AppStream *) {};
    probe.statusMessage = [&] {
        // The last message shown, unless the status was cleared after it.
        for (int i = window.log.size() - 1; i >= 0; --i) {
            if (window.log.at(i).first == QLatin1String("clearStatusMessage"))
                return QString();
            if (window.log.at(i).first == QLatin1String("showStatusMessage"))
                return window.log.at(i).second.value(0).toString();
        }
        return QString();
    };
    probe.addFavorite = [&](const Preset &preset) {
        window.favorites.insert(preset.stationId(), QSharedPointer<Preset>::create(preset));
    };
    probe.connected = [](AppStream *) { return true; };
    probe.addRecent = [&](const Preset &preset, const QDateTime &when) {
        window.recentPlayed.insert(preset.stationId(), when);
    };

    checkContract(window, probe, liveStation());
    if (QTest::currentTestFailed())
        return;
    // And the double kept the record widget suites check.
    QCOMPARE(window.calls(QStringLiteral("showStatusMessage")),
             (QList<QVariantList>{{QStringLiteral("Contract message"), 0},
                                  {QStringLiteral("You must select a station first"), 5000}}));
    QCOMPARE(window.calls(QStringLiteral("playTreeRow")), QList<QVariantList>{{quintptr(0)}});
    QCOMPARE(window.calls(QStringLiteral("setLastFMLoginStored")), (QList<QVariantList>{{true}, {false}}));
    QCOMPARE(window.calls(QStringLiteral("showArtistAlbums")), QList<QVariantList>{{QStringLiteral("Alpha")}});
    QCOMPARE(window.calls(QStringLiteral("showLastFMTrackPage")),
             QList<QVariantList>{{QStringLiteral("Alpha - First Song")}});
    QCOMPARE(window.count(QStringLiteral("importTrackList")), 2);
    QCOMPARE(window.count(QStringLiteral("connectPreset")), 3);
    QCOMPARE(window.calls(QStringLiteral("connectPreset")).at(1).value(0).toString(), QStringLiteral("LIVE1"));
    QCOMPARE(window.calls(QStringLiteral("stopStationId")).first(), (QVariantList{QStringLiteral("LIVE1"), true}));
}

void TestMainWindowApi::contractOfTheWindow()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // The video calls start no program here, and the on-demand notice was
    // shown before.
    TestSupport::ScopedProgramStarts starts;
    AppSettings::instance().SetVideoYouTubeMessShown(true);
    Vantrelo window;
    g_mainWindow = &window;
    ScopedMainWindowApi installed(&window);
    window.show();
    Probe probe;
    probe.eventually = [](const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 15000); };
    probe.statusMessage = [&] { return window.statusBar()->currentMessage(); };
    probe.addFavorite = [](const Preset &preset) { g_favoriteStations.add(preset); };
    probe.connected = [](AppStream *stream) { return stream->isOpen(); };
    probe.stop = [&](AppStream *stream) { QVERIFY(window.stopStream(stream, true, false)); };
    probe.addRecent = [](const Preset &preset, const QDateTime &when) {
        Preset recent(preset);
        recent.setLastPlayed(when);
        g_recentStations.add(recent);
    };

    checkContract(window, probe, liveStation());
    g_mainWindow = nullptr;
    if (QTest::currentTestFailed())
        return;
    // The window played the station on its way.
    QVERIFY(m_icy.connections("/live") >= 1);
    QCOMPARE(boxes.count(), 0);
    // The window has the View menu's "Group by" for search results.
    QVERIFY(window.searchGroupByMenu());
}

// What a station panel asks of the window for the list beside it: the
// list selects the station's row (and opens its menu), and a station whose
// stream changed reaches the favourites.
void TestMainWindowApi::stationPanelCommandsReachTheWindowsLists()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    Vantrelo window;
    ScopedMainWindowApi installed(&window);
    MainWindowApi &api = window;

    std::vector<std::unique_ptr<Preset>> records;
    QList<Preset *> stations;
    for (const char *id : {"A1", "B2", "C3"}) {
        const QString name = QStringLiteral("Station ") + QLatin1String(id);
        records.push_back(std::make_unique<Preset>(
            stationFor(QLatin1String(id), name, QStringLiteral("http://127.0.0.1:9/") + QLatin1String(id))));
        stations << records.back().get();
    }
    TreeStations list(&window);
    list.setStations(&stations);
    Preset shown = *stations.at(1);
    {
        QT_EXT::ScopedMenuPicks picks;
        api.showStationListMenu(shown, &list, false);
        QCOMPARE(picks.count(), 0);
        QCOMPARE(list.currentPreset() ? list.currentPreset()->stationId() : QString(), QStringLiteral("B2"));
        // With the menu: the station's menu opens over the selected row.
        api.showStationListMenu(*stations.at(2), &list, true);
        QCOMPARE(list.currentPreset() ? list.currentPreset()->stationId() : QString(), QStringLiteral("C3"));
        QCOMPARE(picks.count(), 1);
        QVERIFY(QT_EXT::findMenuEntry(picks.last().entries, {"Play - Station C3"}));
    }
    // Anything but a station list: nothing.
    QWidget notAList;
    api.showStationListMenu(shown, &notAList, true);
    api.showStationListMenu(shown, nullptr, true);

    // The favourite takes the stream the panel played.
    Preset favorite = stationFor(QStringLiteral("FAV2"), QStringLiteral("Two Streams"),
                                 QStringLiteral("http://127.0.0.1:9/first"));
    PresetStream second;
    second.setUrl(QStringLiteral("http://127.0.0.1:9/second"));
    favorite.addStream(second, false);
    g_favoriteStations.add(favorite);
    Preset played(favorite);
    const PresetStreamPtr other = played.findStreamByUrl(QStringLiteral("http://127.0.0.1:9/second"));
    QVERIFY(other);
    played.setCurrentStream(other->streamId());
    api.spreadStationUpdate(played);
    const QSharedPointer<Preset> stored = api.findFavorite(QStringLiteral("FAV2"));
    QVERIFY(stored);
    QCOMPARE(stored->currentUrl(), QStringLiteral("http://127.0.0.1:9/second"));
    QCOMPARE(boxes.count(), 0);
}

void TestMainWindowApi::windowLeavesThePointerWhenItGoes()
{
    {
        Vantrelo window;
        setMainWindowApi(&window);
        QCOMPARE(mainWindowApi(), static_cast<MainWindowApi *>(&window));
    }
    QCOMPARE(mainWindowApi(), nullptr);

    // A window going leaves someone else's pointer alone.
    FakeMainWindow fake;
    {
        Vantrelo window;
    }
    QCOMPARE(mainWindowApi(), &fake);
}

void TestMainWindowApi::searchesReachTheDispatcher()
{
    // The searches reach the window's search dispatcher; the browser's
    // result tabs show them once they are there.
    Vantrelo window;
    QLabel *status = window.findChild<QLabel *>(QStringLiteral("lblStatus"));
    QVERIFY(status);
    QVERIFY(window.stationsApi());
    QSignalSpy searched(window.stationsApi(), &StationsAPI::signal_searchText);

    window.searchText(QStringLiteral("jazz"));
    window.searchByCountry(QStringLiteral("Spain"), false);
    window.searchByCountry(QStringLiteral("Spain"), true);
    QCOMPARE(searched.size(), 3);
    QCOMPARE(searched.at(0).at(1).toString(), QStringLiteral("jazz"));
    QCOMPARE(searched.at(1).at(0).toInt(), int(StationsAPI::ModeCountry));
    QCOMPARE(searched.at(2).at(1).toString(), QStringLiteral("Spain"));
    QCOMPARE(window.stationsApi()->lastSearchText(), QStringLiteral("c:Spain"));

    // Empty: nothing at all.
    window.clearStatusMessage();
    const QString idle = status->text();
    window.searchText(QString());
    window.searchByCountry(QString(), false);
    QCOMPARE(searched.size(), 3);
    QCOMPARE(status->text(), idle);

    // These searches are not typed ones: the history keeps only those.
    QVERIFY(window.searchHistory().isEmpty());

    // No featured stations page: nothing happens. The weather of a place is
    // a window of its own over this one.
    window.showFeaturedStations(QStringLiteral("Jazz"), QString());
    QString weatherTitle;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&weatherTitle] {
        if (auto *dialog = qobject_cast<WeatherDlg *>(QApplication::activeModalWidget())) {
            weatherTitle = dialog->windowTitle();
            dialog->reject();
        }
    });
    poll.start(20);
    window.showWeather(QStringLiteral("Madrid"));
    QCOMPARE(weatherTitle, QStringLiteral("Weather (Madrid)"));
    QCOMPARE(status->text(), idle);
    QCOMPARE(window.streamManager().count(), 0);
}

void TestMainWindowApi::statusMessageGoesAfterItsTime()
{
    Vantrelo window;
    window.showStatusMessage(QStringLiteral("Short message"), 50);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Short message"));
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), QString(), 5000);
    // The next message replaces one shown until replaced.
    window.showStatusMessage(QStringLiteral("Lasting message"), 0);
    window.showStatusMessage(QStringLiteral("Next message"), 0);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Next message"));
}

QTEST_MAIN(TestMainWindowApi)
#include "tst_mainwindowapi.moc"
