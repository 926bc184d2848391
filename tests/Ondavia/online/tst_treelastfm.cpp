// The Last.fm page: the user's stations, tag stations and the window's
// Last.fm stations at the top, the lists under the playlists row opening
// once into artist or track rows, the menus of each kind of row, a
// collapsed playlist handed to the track panel after it loaded, and the
// entry row starting an artist or tag station. The lists come from the
// loopback fake station service.
#include "online/treelastfm.h"

#include "fakemainwindow.h"
#include "fakestationservice.h"
#include "menurunner.h"
#include "presets/treestationitem.h"
#include "settingsfixture.h"
#include "treerows.h"
#include "webserviceconfig.h"

#include <QtTest>

using TestSupport::FakeMainWindow;
using TestSupport::FakeStationService;

namespace {

// The surroundings of one test: scripted replies, settings, a fake window and a copy of the global
// web service settings. Make it before the tree, so that the tree is destroyed first, while the
// service and window it talks to still exist.
class Environment
{
public:
    Environment()
        : m_saved(BASS::WebServiceConfig::global())
    {
        qRegisterMetaType<PresetPtr>("PresetPtr");
        // Kept in a field because a QVERIFY here would leave only the constructor and the test
        // would run on; each test checks ok itself.
        ok = service.listen();
        // This overwrites process-wide settings. m_saved took its copy in the initialiser list,
        // before this body runs, so the destructor can put the old values back.
        service.applyTo(BASS::WebServiceConfig::global());
        BASS::WebServiceConfig::global().lastFmApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
        fx.settings().SetLastFMLogin(QStringLiteral("lfuser"), QStringLiteral("digest"));
        // The radio's address is set: the page needs no notice.
        fx.settings().SetLastFMRadioUrl(service.baseUrl() + QStringLiteral("radio"));

        FakeStationService::LastFmPlaylist road{QStringLiteral("42"), QStringLiteral("Road songs"), QString()};
        road.size = QStringLiteral("2");
        service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("user.getplaylists"),
                       FakeStationService::xmlReply(FakeStationService::lastFmPlaylistsXml({road})));
        service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("tag.gettoptags"),
                       FakeStationService::xmlReply(FakeStationService::lastFmTopTagsXml(
                           {{"rock", "10", "http://www.last.fm/tag/rock"}})));
        using T = FakeStationService::LastFmTrack;
        service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("playlist.fetch"),
                       FakeStationService::xmlReply(FakeStationService::lastFmPlaylistFetchXml(
                           {T{"Tide", "Lanterns", "Shore", "", {}, {}}, T{"Dusk", "Lanterns", "", "", {}, {}}})));
        service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("user.gettopartists"),
                       FakeStationService::xmlReply(FakeStationService::lastFmTopArtistsXml(
                           {FakeStationService::LastFmArtist{"Jay-Z", {}},
                            FakeStationService::LastFmArtist{"Lanterns", {}}})));
        service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("user.gettoptracks"),
                       FakeStationService::xmlReply(FakeStationService::lastFmTopTracksXml(
                           {T{"Tide", "Lanterns", "", "", {}, {}}})));
        // A Last.fm favourite of the window.
        auto favourite = QSharedPointer<Preset>::create();
        favourite->setStationId(QStringLiteral("LFM9"));
        favourite->setStationName(QStringLiteral("lastfm://user/lfuser/mix"));
        favourite->setStreamUrl(QStringLiteral("lastfm://user/lfuser/mix"));
        // Goes into the window, not the service, so its row does not depend on a Last.fm login:
        // noUserNoPlaylistsRow() still finds it.
        window.favorites.insert(QStringLiteral("LFM9"), favourite);
    }
    ~Environment() { BASS::WebServiceConfig::global() = m_saved; }

    // The page loaded and every list in: the tag station is the last row
    // to come.
    bool load(TreeLastFM &tree)
    {
        // The replies arrive through the event loop, which qWaitFor keeps running; the result is
        // false when the page is not complete after ten seconds.
        tree.setupTree();
        tree.loadStations();
        return QTest::qWaitFor(
            [&] {
                // The tag row alone is not enough: tests use entryRow() straight afterwards and
                // count requests, so the pointer must be set and no request may still be under
                // way.
                return TestSupport::rowNames(tree).contains(QStringLiteral("lastfm://globaltags/rock"))
                    && tree.entryRow() && !tree.client().isBusy();
            },
            10000);
    }

    // Finds a list row by its title, whether the text ends there or goes on with a bracket: "Road
    // songs" matches "playlist/Road songs" and "playlist/Road songs (2)". The first match wins;
    // null when there is no playlists row or no match.
    QTreeWidgetItem *list(TreeLastFM &tree, const QString &title)
    {
        QTreeWidgetItem *group = tree.playlistsRow();
        for (int i = 0; group && i < group->childCount(); ++i) {
            if (group->child(i)->text(0).endsWith(QLatin1String("playlist/") + title)
                || group->child(i)->text(0).contains(QLatin1String("playlist/") + title + QLatin1String(" (")))
                return group->child(i);
        }
        return nullptr;
    }

    // Counts by the request's "method" field, so other Last.fm calls, such as the one
    // laterRequestArrives() sends, do not disturb the number.
    int lastFmHits(const QString &method) const
    {
        int n = 0;
        for (const auto &request : service.requestsTo(FakeStationService::LastFm))
            n += request.field(QStringLiteral("method")) == method ? 1 : 0;
        return n;
    }

    // A request sent after everything before it has arrived.
    bool laterRequestArrives(TreeLastFM &tree)
    {
        // A request that must not happen cannot be waited for, so a marker request is sent instead
        // and the caller then checks its count. The old number of hits has to be read before
        // sending, or a quick arrival would already be included. An id of 0 from the client counts
        // as failure.
        const int before = service.hits(FakeStationService::LastFm);
        return tree.client().requestLastFmTopTags() != 0
            && service.waitForHits(FakeStationService::LastFm, before + 1);
    }

    // Members are built in this order and destroyed in reverse, so the settings fixture is there
    // before the service and the window and outlives both.
    SettingsFixture fx;
    FakeStationService service;
    FakeMainWindow window;
    bool ok = false;

private:
    BASS::WebServiceConfig m_saved;
};

// First-column texts of the direct children in tree order; a null row gives an empty list, so a
// failed lookup shows up as a failed comparison, not a crash.
QStringList childNames(QTreeWidgetItem *row)
{
    QStringList names;
    for (int i = 0; row && i < row->childCount(); ++i)
        names << row->child(i)->text(0);
    return names;
}

QStringList menuTexts(const QT_EXT::MenuRequest &request)
{
    QStringList out;
    for (const QT_EXT::MenuEntry &entry : request.entries)
        out << entry.text;
    return out;
}

} // namespace

// Each slot builds its own Environment and tree, so request counts and recorded window calls start
// from nothing and the slots do not depend on their order.
class TestTreeLastFM : public QObject
{
    Q_OBJECT

private slots:
    void loadsStationsAndLists();
    void listsExpandOnce();
    void menusByKind();
    void collapsedPlaylistGoesToTheTrackPanel();
    void entryRowStartsAStation();
    void noUserNoPlaylistsRow();
};

void TestTreeLastFM::loadsStationsAndLists()
{
    Environment env;
    QVERIFY(env.ok);
    TreeLastFM tree;
    QVERIFY(env.load(tree));

    QStringList top = TestSupport::rowNames(tree);
    QCOMPARE(top.count(TreeLastFM::entryPrompt()), 1);
    QCOMPARE(top.count(QStringLiteral("Playlists (lfuser)")), 1);
    const QString user = QStringLiteral("lastfm://user/lfuser/");
    for (const QString &name : {user + "personal", user + "neighbours", user + "recommended",
                                user + "library/loved", user + "mix", QStringLiteral("lastfm://globaltags/rock")})
        QVERIFY2(top.contains(name), qPrintable(name));
    // One entry row, one playlists row, four user stations, the window's mix and the tag station
    // make 8. Together with the checks by name, the exact size rules out duplicates and strays.
    QCOMPARE(top.size(), 8);
    // The tag station shows its tag as the genre.
    QTreeWidgetItem *tag = tree.topLevelItem(top.indexOf(QStringLiteral("lastfm://globaltags/rock")));
    QCOMPARE(tag->text(5), QStringLiteral("rock"));

    // The lists stand under the playlists row, each with its expander.
    QCOMPARE(tree.playlistsRow()->childCount(), 3);
    // The single child of an unopened list is a placeholder that gives it something to expand; the
    // real rows take its place once the list is loaded, as listsExpandOnce() shows.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(tree.playlistsRow()->child(i)->childCount(), 1);
    QVERIFY(env.list(tree, "Road songs"));
    QVERIFY(tree.listOf(env.list(tree, "Top Artists")));

    // The entry row is the tree's top row and the only editable one.
    QCOMPARE(tree.topLevelItem(0), tree.entryRow());
    QVERIFY(tree.entryRow()->flags() & Qt::ItemIsEditable);

    // Loaded again: the same rows, the old row pointers gone.
    tree.loadStations();
    // Read before the event loop runs again, so no reply can have set the pointers anew:
    // loadStations() itself has to clear them, or they would point at rows of the previous load.
    QCOMPARE(tree.entryRow(), nullptr);
    QCOMPARE(tree.loadingRow(), nullptr);
    // Exactly 8 again: a reload that added to the old rows instead of replacing them would never
    // meet this and would time out.
    QVERIFY(QTest::qWaitFor([&] { return tree.entryRow() && !tree.client().isBusy()
                                         && TestSupport::rowNames(tree).size() == 8; }, 10000));
}

void TestTreeLastFM::listsExpandOnce()
{
    Environment env;
    QVERIFY(env.ok);
    TreeLastFM tree;
    QVERIFY(env.load(tree));
    QTreeWidgetItem *artists = env.list(tree, "Top Artists");
    QVERIFY(artists);
    // Expanding is what sends the request. Two artists are expected, so the child count alone
    // tells the loaded list from the one placeholder.
    artists->setExpanded(true);
    QVERIFY(QTest::qWaitFor([&] { return artists->childCount() == 2; }, 10000));
    QCOMPARE(childNames(artists), (QStringList{"Jay-Z", "Lanterns"}));
    TreeStationItem *artist = tree.stationItem(artists->child(0));
    QCOMPARE(artist->type(), int(TreeLastFM::ArtistRow));
    QCOMPARE(artist->streamUrl(), QStringLiteral("lastfm://artist/Jay-Z"));

    // Opening a second time must use the rows already there: one request in all, and still 2
    // children rather than 4.
    artists->setExpanded(false);
    artists->setExpanded(true);
    QVERIFY(env.laterRequestArrives(tree));
    QCOMPARE(env.lastFmHits(QStringLiteral("user.gettopartists")), 1);
    QCOMPARE(artists->childCount(), 2);

    QTreeWidgetItem *tracks = env.list(tree, "Top Tracks");
    tracks->setExpanded(true);
    // The reply holds one track, the same count as the placeholder, so the child must also have a
    // station item before the list counts as loaded.
    QVERIFY(QTest::qWaitFor([&] { return tracks->childCount() == 1 && tree.stationItem(tracks->child(0)); },
                            10000));
    // The reply gives title and artist as separate fields, "Tide" and "Lanterns"; the row joins
    // them with the artist first.
    QCOMPARE(tracks->child(0)->text(0), QStringLiteral("Lanterns - Tide"));
    QCOMPARE(tree.stationItem(tracks->child(0))->type(), int(TreeLastFM::TrackRow));
}

void TestTreeLastFM::menusByKind()
{
    Environment env;
    QVERIFY(env.ok);
    TreeLastFM tree;
    QVERIFY(env.load(tree));
    QTreeWidgetItem *artists = env.list(tree, "Top Artists");
    QTreeWidgetItem *tracks = env.list(tree, "Top Tracks");
    artists->setExpanded(true);
    tracks->setExpanded(true);
    QVERIFY(QTest::qWaitFor([&] { return artists->childCount() == 2 && tracks->childCount() == 1
                                         && tree.stationItem(tracks->child(0)); }, 10000));

    struct Case
    {
        QTreeWidgetItem *row;
        QStringList entries;
    };
    // Takes the third top-level row and finds it again through its station id. The test for a null
    // item keeps a row without a station from being dereferenced.
    QTreeWidgetItem *station = tree.stationRow(tree.stationItem(tree.topLevelItem(2))
                                                   ? tree.stationItem(tree.topLevelItem(2))->stationId()
                                                   : QString());
    QVERIFY(station);
    const QList<Case> cases{
        {env.list(tree, "Road songs"), {"Add to playlist"}},
        {tracks->child(0), {"Add to playlist", "Current track"}},
        {artists->child(0), {"Artist station", "Artist tracks"}},
        {station, {}},
    };
    // A fresh picker for each row, so that count() and last() speak of this row's menu only.
    // Nothing is picked, and a row that opens no menu compares as an empty list.
    for (const Case &c : cases) {
        QT_EXT::ScopedMenuPicks picks;
        tree.setCurrentItem(c.row);
        tree.showContextMenu(QPoint(10, 10));
        QCOMPARE(picks.count() == 0 ? QStringList() : menuTexts(picks.last()), c.entries);
    }

    // "Artist tracks" splits at the first " - " only: "Jay-Z" stays whole.
    {
        // The pick has to be queued before the menu is asked for, because the choice is made and
        // acted on inside showContextMenu(); the window's calls can be checked right after it.
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({"Artist tracks"});
        tree.setCurrentItem(artists->child(0));
        tree.showContextMenu(QPoint(10, 10));
    }
    QCOMPARE(env.window.calls("showArtistTracks"), QList<QVariantList>{{QStringLiteral("Jay-Z")}});
    {
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({"Current track"});
        tree.setCurrentItem(tracks->child(0));
        tree.showContextMenu(QPoint(10, 10));
    }
    QCOMPARE(env.window.calls("playOnDemand"), (QList<QVariantList>{{QStringLiteral("Lanterns - Tide"), 0}}));
    {
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({"Artist station"});
        tree.setCurrentItem(artists->child(1));
        tree.showContextMenu(QPoint(10, 10));
    }
    // The window is given the row itself, recorded as its address, so this compares identity and
    // not text.
    QCOMPARE(env.window.calls("playTreeRow"), QList<QVariantList>{{quintptr(artists->child(1))}});
}

void TestTreeLastFM::collapsedPlaylistGoesToTheTrackPanel()
{
    Environment env;
    QVERIFY(env.ok);
    TreeLastFM tree;
    QVERIFY(env.load(tree));
    QTreeWidgetItem *road = env.list(tree, "Road songs");
    // The row must be closed and not yet loaded, since this test is about the request that the
    // menu entry itself sets off.
    QVERIFY(road && !road->isExpanded());
    {
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({"Add to playlist"});
        tree.setCurrentItem(road);
        tree.showContextMenu(QPoint(10, 10));
    }
    // The list loads first; nothing goes before its tracks are in.
    QCOMPARE(tree.pendingRow(), road);
    // No wait has run since the pick, so the hand-over has to be still outstanding; pendingRow()
    // remembers which row it is for.
    QVERIFY(env.window.calls("showInTrackPanel").isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !env.window.calls("showInTrackPanel").isEmpty(); }, 10000));
    // The service sent "Tide" before "Dusk", so the expected list also shows that the panel gets
    // the rows' order and not the reply's.
    QCOMPARE(env.window.calls("showInTrackPanel"),
             (QList<QVariantList>{{QStringList{"Lanterns - Dusk", "Lanterns - Tide"}, 0, false}}));
    QCOMPARE(env.lastFmHits(QStringLiteral("playlist.fetch")), 1);
    // The address is made from the playlist's id, 42, and not from its title. last() is the fetch
    // because nothing was asked after it.
    QCOMPARE(env.service.requestsTo(FakeStationService::LastFm).last().field("playlistURL"),
             QStringLiteral("lastfm://playlist/42"));
    // Loaded and closed again: handed on at once, not asked again.
    road->setExpanded(false);
    // The same hand-over without the menu. The second call is expected with no wait between, which
    // holds only if the tracks are taken from the loaded rows.
    tree.playItem(road);
    QCOMPARE(env.window.calls("showInTrackPanel").size(), 2);
    QVERIFY(env.laterRequestArrives(tree));
    QCOMPARE(env.lastFmHits(QStringLiteral("playlist.fetch")), 1);
    // A track row plays on demand.
    tree.playItem(road->child(0));
    QCOMPARE(env.window.calls("playOnDemand").size(), 1);
}

void TestTreeLastFM::entryRowStartsAStation()
{
    Environment env;
    QVERIFY(env.ok);
    TreeLastFM tree;
    QVERIFY(env.load(tree));
    QTreeWidgetItem *entry = tree.entryRow();
    {
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({"Tag"});
        // Setting the text stands for the user's finished edit: the change opens the menu and the
        // choice is carried out before setText() returns, so the pick is queued first.
        entry->setText(0, QStringLiteral("Jazz"));
        QCOMPARE(menuTexts(picks.last()), (QStringList{"Artist", "Tag"}));
    }
    QCOMPARE(env.window.calls("connectURL").size(), 1);
    QCOMPARE(env.window.calls("connectURL").first().value(0).toString(), QStringLiteral("lastfm://globaltags/Jazz"));
    // Putting the prompt back changes the row's text once more, yet connectURL was called only
    // once, so that change must not count as an entry.
    QCOMPARE(entry->text(0), TreeLastFM::entryPrompt());
    {
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({"Artist"});
        entry->setText(0, QStringLiteral("Lanterns"));
    }
    QCOMPARE(env.window.calls("connectURL").last().value(0).toString(), QStringLiteral("lastfm://artist/Lanterns"));
    // No choice: the text stays and nothing starts.
    {
        QT_EXT::ScopedMenuPicks picks;
        entry->setText(0, QStringLiteral("Coal"));
        // The menu did open, once; without this check, an edit that was simply ignored would pass
        // as well.
        QCOMPARE(picks.count(), 1);
    }
    QCOMPARE(entry->text(0), QStringLiteral("Coal"));
    QCOMPARE(env.window.calls("connectURL").size(), 2);
    // Other rows' edits start nothing.
    {
        QT_EXT::ScopedMenuPicks picks;
        // This row's text changes in the same way, so the tree has to check which row was edited
        // before it offers a menu.
        tree.playlistsRow()->setText(0, QStringLiteral("Renamed"));
        QCOMPARE(picks.count(), 0);
    }
}

void TestTreeLastFM::noUserNoPlaylistsRow()
{
    Environment env;
    QVERIFY(env.ok);
    // Clears the login that Environment stored, before the tree exists. load() still succeeds
    // because the entry row and the tag station need no user.
    env.fx.settings().SetLastFMLogin(QString(), QString());
    TreeLastFM tree;
    QVERIFY(env.load(tree));
    QCOMPARE(tree.playlistsRow(), nullptr);
    // The tag station and the window's station; no user stations, no lists.
    QCOMPARE(TestSupport::rowNames(tree),
             (QStringList{TreeLastFM::entryPrompt(), "lastfm://globaltags/rock", "lastfm://user/lfuser/mix"}));
    // load() waited until the client was idle, so the count is final: without a user the playlists
    // are not even asked for.
    QCOMPARE(env.lastFmHits(QStringLiteral("user.getplaylists")), 0);
}

QTEST_MAIN(TestTreeLastFM)
#include "tst_treelastfm.moc"
