// The Last.fm page of the real window on a real X server, driven through
// the pointer and the keys (xdotool), with a Last.fm login and session key
// stored: a click on "Last.fm" in the category list loads the user's
// stations and lists; "Top Artists" opens into its artists; F2 on the top
// row, "Lanterns", Return and "Artist" start the artist's radio, whose first
// loopback song plays as "Lanterns - Tide"; Next plays "Lanterns - Shore".
// The add-favourite action on a station row makes it a favourite that the
// Favorites page lists at once, and lets it go again.
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "dialogs/addtoplaylist.h"
#include "fakehttpserver.h"
#include "fakelastfmradio.h"
#include "fakestationservice.h"
#include "messageboxes.h"
#include "presets/treestationitem.h"
#include "requirements.h"
#include "scrollinglabel.h"
#include "services/lastfmapi.h"
#include "online/treelastfm.h"
#include "panels/stationsmodel.h"
#include "presets/favoritestations.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesframe.h"
#include "settings/md5.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"
#include "treerows.h"
#include "webserviceconfig.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::FakeLastFMRadio;
using TestSupport::FakeStationService;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {

const QString User = QStringLiteral("lanternfan");
const QString Password = QStringLiteral("secret");

QListWidgetItem *rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return list->item(row);
    }
    return nullptr;
}

QTreeWidgetItem *childEndingWith(QTreeWidgetItem *parent, const QString &end)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0).endsWith(end))
            return parent->child(i);
    }
    return nullptr;
}

// A menu text as the menu shows it: "&&" is one "&", a lone "&" marks the
// accelerator and is not shown.
QString shownText(const QString &text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

} // namespace

class TestVantreloLastFmEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void artistTypedIntoTheTopRowPlays();
    void favouriteActionTakesTheCurrentRow();
    void trackMenuJumpsToAComingTrack();

private:
    void openLastFmPage(ProgramWindow &window, TreeLastFM *&tree);

    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    std::unique_ptr<FakeLastFMRadio> m_radio;
    BASS::WebServiceConfig m_savedConfig;
};

void TestVantreloLastFmEndToEnd::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    if (prepareWindowPlaying().isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    // Songs long enough that Next comes while the first one still plays.
    QFile song(AudioFixtures::sine(QStringLiteral("mp3"), 30.0));
    QVERIFY(song.open(QIODevice::ReadOnly));
    m_audio = song.readAll();
}

void TestVantreloLastFmEndToEnd::init()
{
    m_savedConfig = BASS::WebServiceConfig::global();
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    settings.SetDownloadCoverArt(false);

    m_service = std::make_unique<FakeStationService>();
    QVERIFY(m_service->listen());
    settings.SetStationServiceUrl(m_service->baseUrl());
    settings.SetLastFMServiceUrl(m_service->baseUrl() + QStringLiteral("lastfm"));
    settings.SetLastFMApiKey(QStringLiteral("0123456789abcdef0123456789abcdef"));

    m_radio = std::make_unique<FakeLastFMRadio>();
    m_radio->setOwnThread(true); // the sound engine reads the songs while the test waits
    QVERIFY(m_radio->listen());
    m_radio->setLogin(User, md5Hex(Password));
    m_radio->setTracks({{"Lanterns", "Tide", 30000, "t1"}, {"Lanterns", "Shore", 30000, "t2"}});
    m_radio->server().route("GET", "/audio/*", FakeHttpServer::Reply::text(200, m_audio, "audio/mpeg"));
    settings.SetLastFMRadioUrl(m_radio->radioBase());
    settings.SetAudioscrobblerUrl(m_radio->scrobblerBase());
    settings.SetUseLastFMSessionAuth(false);
    settings.SetLastFMLogin(User, md5Hex(Password));
    settings.SetLastFMSessionKey(QStringLiteral("SESSION-KEY-1"));

    m_service->answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("user.getplaylists"),
                      FakeStationService::xmlReply(FakeStationService::lastFmPlaylistsXml({})));
    m_service->answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("tag.gettoptags"),
                      FakeStationService::xmlReply(FakeStationService::lastFmTopTagsXml(
                          {{"indie", "10", "http://www.last.fm/tag/indie"}})));
    m_service->answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("user.gettopartists"),
                      FakeStationService::xmlReply(FakeStationService::lastFmTopArtistsXml(
                          {FakeStationService::LastFmArtist{"Lanterns", {}},
                           FakeStationService::LastFmArtist{"Coal", {}}})));
}

void TestVantreloLastFmEndToEnd::cleanup()
{
    m_radio.reset();
    m_service.reset();
    m_settings.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
}

void TestVantreloLastFmEndToEnd::openLastFmPage(ProgramWindow &window, TreeLastFM *&tree)
{
    QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
    window.slot_selectFavs();
    // A click on "Last.fm" in the category list.
    TreeListTabs *categories = window.treeTabsFrame()->listTabs();
    QVERIFY(categories);
    QListWidgetItem *lastFm = rowOf(categories, QStringLiteral("Last.fm"));
    QVERIFY(lastFm);
    categories->scrollToItem(lastFm);
    QVERIFY(XdoTool::clickAt(categories->viewport(), categories->visualItemRect(lastFm).center()));
    auto *page = qobject_cast<TreeLastFM *>(window.treeTabsFrame()->panelWidget(BrowserCategory::LastFm));
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->isVisible(), 5000);
    tree = page;
}

void TestVantreloLastFmEndToEnd::artistTypedIntoTheTopRowPlays()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    TreeLastFM *tree = nullptr;
    openLastFmPage(window, tree);
    QVERIFY(tree);
    QTRY_VERIFY_WITH_TIMEOUT(tree->entryRow() && tree->playlistsRow() && !tree->client().isBusy(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::rowNames(tree).contains(QStringLiteral("lastfm://globaltags/indie")),
                             10000);
    QVERIFY(TestSupport::rowNames(tree).contains(QStringLiteral("lastfm://user/lanternfan/personal")));
    QCOMPARE(tree->topLevelItem(0), tree->entryRow());

    // ---- "Top Artists" opens: the playlists row first, then the list
    QTreeWidgetItem *playlists = tree->playlistsRow();
    QVERIFY(XdoTool::clickAt(tree->viewport(), tree->visualItemRect(playlists).center()));
    QTRY_COMPARE_WITH_TIMEOUT(tree->currentItem(), playlists, 5000);
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Right")}));
    QTRY_VERIFY_WITH_TIMEOUT(playlists->isExpanded(), 5000);
    QTreeWidgetItem *artists = childEndingWith(playlists, QStringLiteral("/Top Artists"));
    QVERIFY(artists);
    QVERIFY(XdoTool::clickAt(tree->viewport(), tree->visualItemRect(artists).center()));
    QTRY_COMPARE_WITH_TIMEOUT(tree->currentItem(), artists, 5000);
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Right")}));
    QTRY_COMPARE_WITH_TIMEOUT(artists->childCount(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(tree->stationItem(artists->child(0)), 5000);
    QCOMPARE(m_service->requestsTo(FakeStationService::LastFm).last().field("method"),
             QStringLiteral("user.gettopartists"));

    // ---- F2 on the top row, "Lanterns", Return, "Artist"
    QTreeWidgetItem *entry = tree->entryRow();
    tree->scrollToItem(entry);
    QVERIFY(XdoTool::clickAt(tree->viewport(), tree->visualItemRect(entry).center()));
    QTRY_COMPARE_WITH_TIMEOUT(tree->currentItem(), entry, 5000);
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("F2")}));
    // The row's editor has the keys.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QLineEdit *>(QApplication::focusWidget()), 5000);
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    QVERIFY(XdoTool::run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"),
                          QStringLiteral("Lanterns")}));
    // Return ends the edit; the menu of "Artist" and "Tag" opens at the
    // pointer and runs its own loop, so the pick is typed from a timer that
    // waits for it.
    QStringList entries;
    bool picked = false;
    QTimer pick;
    pick.setInterval(50);
    connect(&pick, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || picked)
            return;
        picked = true;
        for (QAction *action : menu->actions())
            entries << action->text().remove(QLatin1Char('&'));
        XdoTool::run({QStringLiteral("key"), QStringLiteral("a")});
    });
    pick.start();
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(picked && !QApplication::activePopupWidget(), 10000);
    pick.stop();
    QCOMPARE(entries, (QStringList{"Artist", "Tag"}));

    // ---- the artist's radio plays its first song; the row asks again
    QTRY_VERIFY2_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isLastFM(),
                              qPrintable(QStringLiteral("entry \"%1\", status \"%2\"")
                                             .arg(entry->text(0), window.statusBar()->currentMessage())),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(entry->text(0), TreeLastFM::entryPrompt(), 5000);
    AppStream *stream = window.currentStream();
    QCOMPARE(stream->lastFMStationUrl(), QStringLiteral("lastfm://artist/Lanterns"));
    auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    QVERIFY(track);
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Lanterns - Tide"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(stream->GetPlayState() == AppStream::PlayStatePlaying, 20000);
    QCOMPARE(stream->GetConnectURL(), m_radio->trackTarget(0));

    // ---- Next: the second song
    auto *next = window.findChild<QPushButton *>(QStringLiteral("btForward"));
    QVERIFY(next && next->isVisible());
    QVERIFY(XdoTool::clickAt(next, next->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Lanterns - Shore"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(stream->GetConnectURL(), m_radio->trackTarget(1), 20000);
    // Nothing went wrong on the way.
    QStringList shown;
    for (const QT_EXT::MessageBoxRequest &box : boxes.requests())
        shown << box.text;
    QCOMPARE(shown, QStringList());
}

void TestVantreloLastFmEndToEnd::favouriteActionTakesTheCurrentRow()
{
    // The window's add-favourite on the Last.fm page: without a station row
    // it says so; on the user's station it asks, then the station is in the
    // favourites database and its row shows it as a favourite.
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
    ProgramWindow window;
    TreeLastFM *tree = nullptr;
    openLastFmPage(window, tree);
    QVERIFY(tree);
    const QString personal = QStringLiteral("lastfm://user/lanternfan/personal");
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::rowNames(tree).contains(personal), 10000);

    tree->setCurrentItem(tree->entryRow());
    window.slot_addFavorite();
    QCOMPARE(boxes.last().text, QStringLiteral("You must select or play a station first"));

    QTreeWidgetItem *row = tree->topLevelItem(TestSupport::rowNames(tree).indexOf(personal));
    TreeStationItem *station = tree->stationItem(row);
    QVERIFY(station && !station->isFavorite());
    const QString id = station->stationId();
    QVERIFY(!StationFavoritesDatabase::instance()->stationExists(id));
    tree->setCurrentItem(row);
    boxes.clear();
    window.slot_addFavorite();
    QStringList asked;
    for (const QT_EXT::MessageBoxRequest &box : boxes.requests())
        asked << box.text;
    QCOMPARE(asked, QStringList{QStringLiteral("This will add <b>%1</b> to your favorites. Continue?").arg(personal)});
    QVERIFY(station->isFavorite());
    QVERIFY(StationFavoritesDatabase::instance()->stationExists(id));

    // The Favorites page lists it at once, without a restart.
    TreeListTabs *categories = window.treeTabsFrame()->listTabs();
    const QList<QListWidgetItem *> favoritesRows = categories->findItems(QStringLiteral("Favorites"), Qt::MatchExactly);
    QCOMPARE(favoritesRows.size(), 1);
    categories->scrollToItem(favoritesRows.first());
    QVERIFY(XdoTool::clickAt(categories->viewport(), categories->visualItemRect(favoritesRows.first()).center()));
    TreeFavoritesFrame *favorites = window.favoritesPanel();
    QVERIFY(favorites);
    QTRY_VERIFY_WITH_TIMEOUT(favorites->isVisible(), 5000);
    TreeFavorites *list = favorites->listFrame()->favoritesTree();
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->stationsModel() && list->stationsModel()->containsStation(id), 5000);
    QVERIFY(window.favoriteStore()->find(id));

    // Taken back on the Last.fm page: the Favorites page lets it go.
    QListWidgetItem *lastFm = rowOf(categories, QStringLiteral("Last.fm"));
    QVERIFY(XdoTool::clickAt(categories->viewport(), categories->visualItemRect(lastFm).center()));
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible(), 5000);
    tree->setCurrentItem(row);
    boxes.clear();
    window.slot_addFavorite();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("This will remove <b>%1</b> from your favorites. Continue?").arg(personal));
    QVERIFY(!station->isFavorite());
    QVERIFY(!StationFavoritesDatabase::instance()->stationExists(id));
    QVERIFY(!window.favoriteStore()->find(id));
    QVERIFY(!list->stationsModel()->containsStation(id));
}

void TestVantreloLastFmEndToEnd::trackMenuJumpsToAComingTrack()
{
    // Twelve songs: eleven to come, more than the menu has places for.
    QList<FakeLastFMRadio::Track> songs{{"Lanterns", "Tide", 30000, "t1"},
                                        {"Salt & Pepper", "Mix & Match", 30000, "t2"}};
    for (int n = 3; n <= 12; ++n)
        songs.append({"Lanterns", QStringLiteral("Song %1").arg(n), 30000, QStringLiteral("t%1").arg(n)});
    m_radio->setTracks(songs);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.move(0, 0);
    window.resize(1100, 800);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.connectURL(QStringLiteral("lastfm://artist/Lanterns"));
    auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    QVERIFY(track);
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Lanterns - Tide"), 20000);
    AppStream *stream = window.currentStream();
    QVERIFY(stream && stream->isLastFM());
    QTRY_VERIFY_WITH_TIMEOUT(stream->GetPlayState() == AppStream::PlayStatePlaying, 20000);

    // A click on the track line: the coming songs, then the track actions;
    // the third coming song is picked with the keys.
    QStringList comingTexts;
    QStringList entries;
    bool picked = false;
    QTimer pick;
    pick.setInterval(50);
    connect(&pick, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || picked)
            return;
        picked = true;
        for (QAction *action : menu->actions()) {
            if (action->objectName().startsWith(QLatin1String("LastFM_Track")))
                comingTexts << action->text();
            else if (!action->isSeparator())
                entries << shownText(action->text());
        }
        for (QAction *action : menu->actions()) {
            if (action->objectName() == QLatin1String("LastFM_Track3")) {
                menu->setActiveAction(action);
                XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")});
            }
        }
    });
    pick.start();
    QVERIFY(XdoTool::clickAt(track, QPoint(6, track->height() / 2)));
    QTRY_VERIFY_WITH_TIMEOUT(picked && !QApplication::activePopupWidget(), 10000);
    pick.stop();
    QCOMPARE(comingTexts.size(), Vantrelo::LastFMTrackActions);
    // One "&" shown for each, none taken as an accelerator.
    QVERIFY2(comingTexts.first().contains(QStringLiteral("Salt && Pepper - Mix && Match")), qPrintable(comingTexts.first()));
    QCOMPARE(shownText(comingTexts.first()), QStringLiteral("Salt & Pepper - Mix & Match"));
    QCOMPARE(shownText(comingTexts.last()), QStringLiteral("Lanterns - Song 11"));
    QCOMPARE(entries.mid(0, 7), (QStringList{"Add to playlist", "Love track", "Last.fm track", "Lanterns - Station",
                                             "Google", "YouTube", "Artist tracks"}));
    QVERIFY(entries.contains(QStringLiteral("Copy track name")));
    // The jump plays the picked song.
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Lanterns - Song 4"), 20000);

    // "Add to playlist": the user's playlists offered, the track added to
    // the chosen one.
    m_service->answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("user.getPlaylists"),
                      FakeStationService::xmlReply(FakeStationService::lastFmPlaylistsXml(
                          {FakeStationService::LastFmPlaylist{"PL7", "Road songs", QString()}})));
    m_service->answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("playlist.addTrack"),
                      FakeStationService::xmlReply("<lfm status=\"ok\"></lfm>"));
    bool accepted = false;
    int ticks = 0;
    QTimer accept;
    accept.setInterval(50);
    connect(&accept, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<AddToPlaylist *>(QApplication::activeModalWidget());
        if (!dialog || accepted)
            return;
        // A dialog that never gets its playlists is closed: the check fails.
        if (dialog->playlistId().isEmpty()) {
            if (++ticks > 200)
                dialog->reject();
            return;
        }
        accepted = dialog->track() == QStringLiteral("Lanterns - Song 4");
        dialog->accept();
    });
    accept.start();
    {
        TestSupport::MenuPicker add(QStringLiteral("Add to playlist"));
        QVERIFY(XdoTool::clickAt(track, QPoint(6, track->height() / 2)));
        QTRY_VERIFY_WITH_TIMEOUT(add.picked, 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(accepted, 15000);
    accept.stop();
    auto added = [this] {
        for (const auto &request : m_service->requestsTo(FakeStationService::LastFm)) {
            if (request.field("method") == QLatin1String("playlist.addTrack"))
                return request.field("playlistID") + QLatin1Char('|') + request.field("artist") + QLatin1Char('|')
                    + request.field("track");
        }
        return QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(added(), QStringLiteral("PL7|Lanterns|Song 4"), 15000);

    // A jump whose stream stopped before it runs starts nothing.
    LastFMApi *api = stream->lastFMApi();
    QVERIFY(api);
    QList<BASS::Song *> coming;
    api->remainingSongs(coming);
    QVERIFY(coming.size() > 2);
    const int target = api->indexOfSong(coming.at(2));
    QVERIFY(target >= 0);
    window.jumpToLastFMTrack(stream, target);
    window.stopAll(false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!stream->isOpen() && !stream->isBusy(), 10000);
    bool later = false;
    QTimer::singleShot(400, this, [&later] { later = true; });
    QTRY_VERIFY(later);
    QVERIFY(!stream->isOpen() && !stream->isBusy());
    QStringList shown;
    for (const QT_EXT::MessageBoxRequest &box : boxes.requests())
        shown << box.text;
    QCOMPARE(shown, QStringList());
}

QTEST_MAIN(TestVantreloLastFmEndToEnd)
#include "tst_vantrelolastfmendtoend.moc"
