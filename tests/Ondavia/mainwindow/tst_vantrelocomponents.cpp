// The window's operations that no menu or button of its own leads to, each
// driven on the real window: the dynamic boost of the playing station and
// its storing with the favourite, the look-ups of a station's state, the
// favourite controls for a station, the lyrics toggle and the pages shown,
// a station's current stream kept in a list, the connection counters and
// the error log line, a station row onto the main toolbar, the end of a
// favourites refresh and the outcome of the station service's editor.
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "fakeappstream.h"
#include "htmlviews/treestationview.h"
#include "messageboxes.h"
#include "presets/favoritesindex.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/treestationitem.h"
#include "requirements.h"
#include "windowplaytesthelpers.h"

#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace WindowPlayTest;

namespace {

// The favourites database's record of a station, read back.
bool storedBoost(const QString &stationId, bool &boost)
{
    QList<Preset *> all;
    StationFavoritesDatabase::instance()->selectAll(all);
    bool found = false;
    for (Preset *preset : qAsConst(all)) {
        if (preset->stationId() == stationId) {
            boost = preset->dynamicBoost();
            found = true;
        }
    }
    qDeleteAll(all);
    return found;
}

// A favourite of the window, stored in the favourites database as well.
QSharedPointer<Preset> addFavorite(Vantrelo &window, Preset preset)
{
    preset.setFavorite(true);
    StationFavoritesDatabase::instance()->saveStation(preset, 1);
    Vantrelo::favoriteStations()->add(preset);
    const QSharedPointer<Preset> favorite = window.findFavorite(preset.stationId());
    registerFavoriteStation(favorite);
    return favorite;
}

class FailedStream : public FakeAppStream
{
public:
    QString GetErrorText() override { return QStringLiteral("Connection refused"); }
};

// The stations of the toolbar's station buttons, by id.
QStringList buttonStations(QToolBar *bar)
{
    QStringList ids;
    for (QAction *action : bar->actions()) {
        if (const PresetPtr record = Vantrelo::stationButtonRecord(action))
            ids << record->stationId();
    }
    return ids;
}

} // namespace

class TestVantreloComponents : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;
    TestSupport::FakeIcyServer m_icy;
    bool m_canPlay = false;

private slots:
    void initTestCase()
    {
        const QByteArray audio = prepareWindowPlaying();
        m_canPlay = !audio.isEmpty() && m_icy.listen();
        if (m_canPlay)
            m_icy.stream("/live", threeTitleStation(audio, 400000));
    }

    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
    }

    void cleanup()
    {
        for (const QString &id : Vantrelo::favoriteStations()->stations().keys())
            forgetFavoriteStation(id);
        Vantrelo::favoriteStations()->stations().clear();
        m_settings.reset();
    }

    // The boost button's slot switches the gain compressor of the playing
    // station on and off and keeps the choice with a favourite; the plain
    // boost only applies it; a station that is no favourite keeps nothing.
    void dynamicBoostOfThePlayingStation()
    {
        if (!m_canPlay)
            ONDAVIA_MISSING("the ffmpeg program is needed for the station's sound");
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        // Without a stream nothing happens.
        window.slot_dynamicBoostClicked();
        window.slot_DynamicBoost();

        const QString url = m_icy.url(QStringLiteral("/live"));
        const QSharedPointer<Preset> favorite =
            addFavorite(window, stationFor(QStringLiteral("DB1"), QStringLiteral("Loopback FM"), url));
        QVERIFY(favorite);
        AppStream *stream = startAndWaitPlaying(window, *favorite);
        QVERIFY(stream);
        QCOMPARE(stream->GetFXHandle(), DWORD(0));
        bool stored = true;

        window.slot_dynamicBoostClicked();
        QVERIFY(stream->GetFXHandle() != 0);
        QVERIFY(favorite->dynamicBoost());
        QVERIFY(storedBoost(QStringLiteral("DB1"), stored));
        QVERIFY(stored);

        window.slot_dynamicBoostClicked();
        QCOMPARE(stream->GetFXHandle(), DWORD(0));
        QVERIFY(!favorite->dynamicBoost());
        QVERIFY(storedBoost(QStringLiteral("DB1"), stored));
        QVERIFY(!stored);

        // The plain boost: on, with nothing toggled or stored.
        window.slot_DynamicBoost();
        QVERIFY(stream->GetFXHandle() != 0);
        QVERIFY(!favorite->dynamicBoost());
        QVERIFY(storedBoost(QStringLiteral("DB1"), stored));
        QVERIFY(!stored);
        QVERIFY(window.stopStream(stream, false, false));

        // Not a favourite: the running stream alone.
        AppStream *other = startAndWaitPlaying(window, stationFor(QStringLiteral("DB2"), QStringLiteral("Other FM"), url));
        QVERIFY(other);
        window.slot_dynamicBoostClicked();
        QVERIFY(other->GetFXHandle() != 0);
        QVERIFY(!window.findFavorite(QStringLiteral("DB2")));
        QVERIFY(!storedBoost(QStringLiteral("DB2"), stored));
        QVERIFY(window.stopStream(other, false, false));
    }

    // Whether a station plays, is a quick preset or no favourite, and the
    // favourite controls set for a station by its id.
    void stationStateLookUps()
    {
        if (!m_canPlay)
            ONDAVIA_MISSING("the ffmpeg program is needed for the station's sound");
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        const QString url = m_icy.url(QStringLiteral("/live"));
        addFavorite(window, stationFor(QStringLiteral("F1"), QStringLiteral("Favourite FM"), url));
        QVERIFY(!window.isPlayingStation(QStringLiteral("F1")));
        QVERIFY(!window.isNotFavorite(QStringLiteral("F1")));
        QVERIFY(window.isNotFavorite(QStringLiteral("N1")));
        QVERIFY(!window.isPreset(QStringLiteral("F1")));

        AppStream *stream = startAndWaitPlaying(window, stationFor(QStringLiteral("N1"), QStringLiteral("Other FM"), url));
        QVERIFY(stream);
        QVERIFY(window.isPlayingStation(QStringLiteral("N1")));
        QVERIFY(!window.isPlayingStation(QStringLiteral("F1")));
        QVERIFY(!window.isPlayingStation(QString()));

        auto *add = window.findChild<QAction *>(QStringLiteral("actionAdd_Favorite"));
        QVERIFY(add);
        window.updateFavoriteButtonsForStation(QStringLiteral("F1"));
        QVERIFY(!add->isEnabled());
        window.updateFavoriteButtonsForStation(QStringLiteral("N1"));
        QVERIFY(add->isEnabled());

        // The stop by preset finds the open stream of its station.
        Preset none;
        none.setStationId(QStringLiteral("F1"));
        QVERIFY(!window.stopPreset(none, false));
        none.setStationId(QStringLiteral("N1"));
        QVERIFY(window.stopPreset(none, false));
        QTRY_VERIFY(!window.isPlayingStation(QStringLiteral("N1")));
    }

    // The retry address and the trial plays: an empty address starts
    // nothing; a trial play stops the playing stream, or starts the station.
    void retryAddressAndTrialPlays()
    {
        if (!m_canPlay)
            ONDAVIA_MISSING("the ffmpeg program is needed for the station's sound");
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        const QString url = m_icy.url(QStringLiteral("/live"));
        window.slot_ConnectStationURL();
        QVERIFY(!window.currentStream());
        window.setReconnectUrl(url);
        window.slot_ConnectStationURL();
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        QCOMPARE(window.currentStream()->GetConnectURL(), url);

        // Playing: the trial stops it.
        window.slot_TestStreamPreset(stationFor(QStringLiteral("TP1"), QStringLiteral("Trial FM"), url));
        QTRY_VERIFY(!window.currentStream() || !window.currentStream()->GetStreamHandle());
        // Nothing playing: the trial starts the station.
        window.slot_TestStreamPreset(stationFor(QStringLiteral("TP1"), QStringLiteral("Trial FM"), url));
        QTRY_VERIFY_WITH_TIMEOUT(window.isPlayingStation(QStringLiteral("TP1")), 15000);
        QVERIFY(window.stopCurrent(false));
        QTRY_VERIFY(!window.isPlayingStation(QStringLiteral("TP1")));
        window.slot_TestStreamURL(url);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        window.stopAll(false, false);
    }

    // A favourite onto the quick presets by its id; an id the favourites
    // lack is said.
    void quickPresetById()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        ProgramWindow window;
        window.addToQuickPresetsById(QStringLiteral("Q9"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Failed to find station"));
        addFavorite(window, stationFor(QStringLiteral("Q1"), QStringLiteral("Quick FM"), QStringLiteral("http://127.0.0.1:9/q1")));
        QVERIFY(!window.isPreset(QStringLiteral("Q1")));
        window.addToQuickPresetsById(QStringLiteral("Q1"));
        QVERIFY(window.isPreset(QStringLiteral("Q1")));
        QCOMPARE(boxes.count(), 1);
    }

    // The stations of the list the browser shows: the favourites tree's.
    void stationsOfTheCurrentList()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        addFavorite(window, stationFor(QStringLiteral("L1"), QStringLiteral("Listed FM"), QStringLiteral("http://127.0.0.1:9/l1")));
        window.slot_selectFavs();
        window.slot_showFavorites();
        QList<Preset *> out;
        QTRY_VERIFY([&] {
            out.clear();
            window.collectCurrentListStations(out);
            for (Preset *preset : qAsConst(out)) {
                if (preset && preset->stationId() == QLatin1String("L1"))
                    return true;
            }
            return false;
        }());
    }

    // The lyrics toggle goes to category 8 and back to the category shown
    // before; the Music and web-search pages say when they are shown.
    void togglesAndShownPages()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The deferred start-up makes the category list's pages.
        window.slot_selectFavs();
        TreeTabsFrame *browser = window.treeTabsFrame();
        QVERIFY(browser);
        window.showPanel(BrowserCategory::Browse, false);
        const int before = browser->currentCategoryId();
        QCOMPARE(browser->currentPanelIndex(), browser->indexOfCategory(before));

        QVERIFY(!window.isMusicShown());
        window.toggleArtistInfo(false);
        QVERIFY(window.isMusicShown());
        window.toggleArtistInfo(true);
        QVERIFY(!window.isMusicShown());
        QCOMPARE(browser->currentCategoryId(), before);

        // Category 8 has no page: the toggle remembers where it came from
        // and, toggled again from there, goes back to it.
        window.toggleLyrics(false);
        window.toggleLyrics(true);
        QCOMPARE(browser->currentCategoryId(), before);

        QVERIFY(!window.isGooglePageShown());
        if (auto *websites = qobject_cast<QTabWidget *>(window.showWebsitesPage(0))) {
            QCOMPARE(websites->currentIndex(), 0);
            QVERIFY(window.isGooglePageShown());
            window.showWebsitesPage(1);
            QVERIFY(!window.isGooglePageShown());
        }
        window.slot_cbSearchIndexChanged(QStringLiteral("anything"));
        QCOMPARE(browser->currentCategoryId(), int(BrowserCategory::Browse));

        // The font goes to every station view of the browser.
        const QList<TreeStationView *> views = browser->stationViews();
        QVERIFY(!views.isEmpty());
        QFont font = views.first()->font();
        font.setPointSize(font.pointSize() + 5);
        browser->setViewsFont(font);
        for (TreeStationView *view : views)
            QCOMPARE(view->font().pointSize(), font.pointSize());
    }

    // The station's current stream becomes that of the list's record, which
    // is saved; a station the list lacks changes nothing.
    void currentStreamKeptInTheList()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        QTemporaryDir folder;
        Presets list;
        list.setFileName(folder.filePath(QStringLiteral("list.xml")));
        Preset kept;
        kept.setStationId(QStringLiteral("K1"));
        kept.setStationName(QStringLiteral("Kept FM"));
        PresetStream first;
        first.setStreamId(QStringLiteral("s1"));
        first.setUrl(QStringLiteral("http://127.0.0.1:9/one"));
        kept.addStream(first, true);
        PresetStream second;
        second.setStreamId(QStringLiteral("s2"));
        second.setUrl(QStringLiteral("http://127.0.0.1:9/two"));
        kept.addStream(second, false);
        list.add(kept);
        QCOMPARE(list.find(QStringLiteral("K1"))->currentStream()->url(), QStringLiteral("http://127.0.0.1:9/one"));

        Preset playing = kept;
        playing.updateStream(second, true);
        window.storeCurrentStream(&list, &playing);
        QCOMPARE(list.find(QStringLiteral("K1"))->currentStream()->url(), QStringLiteral("http://127.0.0.1:9/two"));
        QVERIFY(QFile::exists(list.filePath()));

        Preset stranger = stationFor(QStringLiteral("K9"), QStringLiteral("Stranger"), QStringLiteral("http://127.0.0.1:9/x"));
        window.storeCurrentStream(&list, &stranger);
        QVERIFY(!list.find(QStringLiteral("K9")));
        window.storeCurrentStream(nullptr, &stranger);
        window.storeCurrentStream(&list, nullptr);
    }

    // Connection counters per station id (none without an id) and the
    // stream's last error in the connection log.
    void connectionCountersAndErrorLog()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        FailedStream stream;
        stream.setPreset(stationFor(QStringLiteral("C1"), QStringLiteral("Counted FM"), QStringLiteral("http://127.0.0.1:9/c")));
        FakeAppStream anonymous;
        QCOMPARE(window.connectRetries(&stream), 0);
        window.countConnectRetry(&stream);
        window.countConnectRetry(&stream);
        QCOMPARE(window.connectRetries(&stream), 2);
        window.countConnectRetry(&anonymous);
        QCOMPARE(window.connectRetries(&anonymous), 0);
        QCOMPARE(window.connectRetries(nullptr), 0);
        window.forgetConnectRetries(&stream);
        QCOMPARE(window.connectRetries(&stream), 0);

        const int lines = window.connectionLog().size();
        window.logStreamError(nullptr);
        QCOMPARE(window.connectionLog().size(), lines);
        window.logStreamError(&stream);
        QCOMPARE(window.connectionLog().size(), lines + 1);
        QVERIFY(window.connectionLog().last().contains(QStringLiteral(" - Connection refused - ")));
    }

    // A station row onto the main toolbar: its favourite's button, "Station
    // not found" for a row no favourite has, nothing for no row.
    void stationRowOntoTheMainToolbar()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        ProgramWindow window;
        window.show();
        auto *bar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QVERIFY(bar);
        window.addStationItemToToolbar(nullptr);
        QCOMPARE(boxes.count(), 0);

        TreeStationItem stranger(0);
        stranger.setPreset(QSharedPointer<Preset>::create(
            stationFor(QStringLiteral("T9"), QStringLiteral("Stranger FM"), QStringLiteral("http://127.0.0.1:9/t9"))));
        window.addStationItemToToolbar(&stranger);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Station not found"));
        QVERIFY(!buttonStations(bar).contains(QStringLiteral("T9")));

        const QSharedPointer<Preset> favorite = addFavorite(
            window, stationFor(QStringLiteral("T1"), QStringLiteral("Toolbar FM"), QStringLiteral("http://127.0.0.1:9/t1")));
        TreeStationItem row(0);
        row.setPreset(favorite);
        window.addStationItemToToolbar(&row);
        QTRY_VERIFY(buttonStations(bar).contains(QStringLiteral("T1")));
        QCOMPARE(boxes.count(), 1);
    }

    // The favourites refresh's end hands its kind to the refresh's end:
    // with no favourites refresh running nothing is said.
    void favouritesRefreshFinished()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        ProgramWindow window;
        window.slot_refreshFavsFinished();
        QCOMPARE(boxes.count(), 0);
    }

    // The station service's editor closed: nothing without an online
    // change; a changed favourite takes the edited record and is saved; one
    // deleted online leaves the favourites.
    void stationEditorOutcome()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
        ProgramWindow window;
        const QSharedPointer<Preset> favorite = addFavorite(
            window, stationFor(QStringLiteral("E1"), QStringLiteral("Edited FM"), QStringLiteral("http://127.0.0.1:9/e1")));
        QVERIFY(favorite);

        Vantrelo::AddStationOutcome outcome;
        outcome.preset = *favorite;
        outcome.preset.setStationName(QStringLiteral("Renamed FM"));
        window.slot_AddStationDlg_Accepted(outcome);
        QCOMPARE(window.findFavorite(QStringLiteral("E1"))->stationName(), QStringLiteral("Edited FM"));

        outcome.changedOnline = true;
        window.slot_AddStationDlg_Accepted(outcome);
        QCOMPARE(window.findFavorite(QStringLiteral("E1"))->stationName(), QStringLiteral("Renamed FM"));
        QList<Preset *> all;
        StationFavoritesDatabase::instance()->selectAll(all);
        QStringList names;
        for (Preset *preset : qAsConst(all))
            names << preset->stationName();
        qDeleteAll(all);
        QVERIFY(names.contains(QStringLiteral("Renamed FM")));

        // A station the favourites lack: nothing.
        Vantrelo::AddStationOutcome unknown;
        unknown.changedOnline = true;
        unknown.preset = stationFor(QStringLiteral("E9"), QStringLiteral("Unknown"), QStringLiteral("http://127.0.0.1:9/e9"));
        window.slot_AddStationDlg_Accepted(unknown);
        QVERIFY(!window.findFavorite(QStringLiteral("E9")));

        outcome.deletedOnline = true;
        window.slot_AddStationDlg_Accepted(outcome);
        QTRY_VERIFY(!window.findFavorite(QStringLiteral("E1")));
    }

    // The accessors other parts of the program read the window by.
    void accessors()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        QCOMPARE(Vantrelo::favoriteStations2(), Vantrelo::favoriteStations());
        QCOMPARE(window.statusBarWidget(), window.statusBar());
        QCOMPARE(window.isEnglish(), window.isEnglishLanguage());
    }
};

QTEST_MAIN(TestVantreloComponents)
#include "tst_vantrelocomponents.moc"
