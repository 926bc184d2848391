// The Music page of the real window (offscreen): a row's menu that is open
// while an album's tracks arrive and refill the list. The entry chosen
// afterwards still adds the row the menu was opened on, to the playlist or
// to the bookmarks, and reads no record the refill let go of (the suite runs
// under AddressSanitizer too).
#include "categories/treetabsframe.h"
#include "fakemusicservices.h"
#include "fakestationservice.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "pictureflow.h"
#include "settingsfixture.h"
#include "tracks/albumsview.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/treeartisttracks.h"
#include "tracks/treeartisttracksframe.h"
#include "webserviceconfig.h"
#include "windowplaytesthelpers.h"

#include "lineeditex.h"
#include "lineeditfilter.h"

#include <QContextMenuEvent>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using TestSupport::FakeMusicServices;
using TestSupport::FakeStationService;
using namespace WindowPlayTest;

namespace {

// Holds a row's menu open across a refill, then checks which track the chosen entry acted on.
// init() scripts the loopback services before each data row and cleanup() takes them down again.
// The test types the artist, waits for three tracks, one slide and no running download, then
// clicks the slide, whose album reply is held back 1500 ms. Within that time a timer sends the
// right-click, and the menu hook, running inside that event, waits for the new rows before it
// returns the entry.
QStringList viewNames(TreeArtistTracks *view)
{
    // The list holds pointers to the view's records. The names are copied out at once, so a caller
    // may keep the result across a refill.
    QList<TrackInfo *> tracks;
    view->tracks(tracks);
    QStringList out;
    for (const TrackInfo *track : tracks)
        out << track->name();
    return out;
}

// Matches the whole text, not a part of it, and gives the first match or nullptr, which callers
// check before they use the row.
QListWidgetItem *rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return list->item(row);
    }
    return nullptr;
}

} // namespace

class TestVantreloMusic : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowMenuOutlivesARefillOfItsList_data();
    void rowMenuOutlivesARefillOfItsList();

private:
    // Each matching request adds 1, since the comparison's bool counts as an int. The timer in the
    // test uses the sum to see that the album request is out, and sent once, before the menu
    // opens.
    int albumRequests() const
    {
        int hits = 0;
        for (const auto &request : m_service->requests())
            hits += request.field(QStringLiteral("method")) == QLatin1String("album.getinfo");
        return hits;
    }

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    std::unique_ptr<FakeMusicServices> m_music;
    // A copy of the process-wide configuration, taken in init() and written back in cleanup(), so
    // that no data row inherits another's.
    BASS::WebServiceConfig m_savedConfig;
};

void TestVantreloMusic::init()
{
    m_savedConfig = BASS::WebServiceConfig::global();
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    settings.SetDownloadCoverArt(false);
    m_service = std::make_unique<FakeStationService>();
    // The service must listen before its address goes into the settings below.
    QVERIFY(m_service->listen());
    settings.SetStationServiceUrl(m_service->baseUrl());
    settings.SetLastFMServiceUrl(m_service->baseUrl() + QStringLiteral("lastfm"));
    settings.SetLastFMApiKey(QStringLiteral("0123456789abcdef0123456789abcdef"));
    m_music = std::make_unique<FakeMusicServices>();
    QVERIFY(m_music->listen());
    m_music->applyTo(settings);

    // Ties one reply to one Last.fm method name. The similar artists are read from a page instead
    // of a method, so they are answered separately below.
    auto answer = [this](const char *method, const FakeStationService::Reply &reply) {
        m_service->answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod(QString::fromLatin1(method)),
                          reply);
    };
    answer("artist.gettoptracks", FakeStationService::xmlReply(FakeMusicServices::artistTopTracksXml(
                                      QStringLiteral("Lanterns"), {"Tide", "Dusk", "Ember"})));
    answer("artist.gettopalbums", FakeStationService::xmlReply(FakeMusicServices::topAlbumsXml(
                                      {{"Shore", "Lanterns", "al-1", m_music->url("/covers/1.png")}})));
    // The album's tracks come while the row's menu is open.
    answer("album.getinfo", FakeStationService::delayed(FakeStationService::xmlReply(FakeMusicServices::albumInfoXml(
                                                            QStringLiteral("Lanterns"), QStringLiteral("Shore"),
                                                            {"Foam", "Salt"})),
                                                        1500));
    m_service->answer(FakeStationService::LastFmArtistPage,
                      FakeStationService::Reply::text(200, FakeMusicServices::similarText({"Sea"})));
}

void TestVantreloMusic::cleanup()
{
    // The window is a local of the test and is already destroyed here, so it never outlives its
    // servers or settings.
    m_music.reset();
    m_service.reset();
    m_settings.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
}

void TestVantreloMusic::rowMenuOutlivesARefillOfItsList_data()
{
    // The column is both the menu text to look for and the key that picks the final check.
    QTest::addColumn<QString>("entry");
    QTest::newRow("Add to playlist") << QStringLiteral("Add to playlist");
    QTest::newRow("Bookmark") << QStringLiteral("Bookmark");
}

void TestVantreloMusic::rowMenuOutlivesARefillOfItsList()
{
    QFETCH(QString, entry);
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    ProgramWindow window;
    window.resize(1100, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.slot_selectFavs();

    // "Music" in the category list, "Lanterns" typed and Return.
    TreeListTabs *categories = window.treeTabsFrame()->listTabs();
    QListWidgetItem *musicRow = rowOf(categories, QStringLiteral("Music"));
    QVERIFY(musicRow);
    // The click below uses the row's place in the viewport, which must be scrolled into view
    // first.
    categories->scrollToItem(musicRow);
    QTest::mouseClick(categories->viewport(), Qt::LeftButton, Qt::NoModifier,
                      categories->visualItemRect(musicRow).center());
    QTRY_VERIFY(window.musicPanel() && window.musicPanel()->isVisible());
    TreeArtistTracksFrame *music = window.musicPanel();
    QLineEdit *artistEdit = music->artistBox()->lineEdit();
    artistEdit->setFocus();
    QTest::keyClicks(artistEdit, QStringLiteral("Lanterns"));
    QTest::keyClick(artistEdit, Qt::Key_Return);
    AlbumsView *albums = music->albumsView();
    TreeArtistTracks *top = albums->topTracksView();
    QTRY_COMPARE_WITH_TIMEOUT(viewNames(top), (QStringList{"Lanterns - Tide", "Lanterns - Dusk", "Lanterns - Ember"}),
                              10000);
    QT_EXT::PictureFlow *flow = albums->coverFlow();
    QTRY_COMPARE_WITH_TIMEOUT(flow->slideCount(), 1, 10000);
    // With the artist's own downloads finished, a later change of the rows comes from the album.
    QTRY_VERIFY_WITH_TIMEOUT(!music->isDownloading(), 10000);

    // The album slide clicked: the page waits for its tracks, and meanwhile
    // "Dusk" is right-clicked. While its menu is open the album's tracks
    // arrive and replace the list; then the entry is chosen.
    bool refilled = false;
    bool menuShown = false;
    // Stands in for the menu's own loop. The wait inside keeps processing events, so the delayed
    // reply can arrive and refill the view while the caller still believes its menu is open.
    QT_EXT::MenuExecHook previous = QT_EXT::setMenuExecHook([&](const QT_EXT::MenuRequest &request) -> QAction * {
        menuShown = true;
        refilled = QTest::qWaitFor([&] { return viewNames(top) == QStringList{"Lanterns - Foam", "Lanterns - Salt"}; },
                                   10000);
        return QT_EXT::findMenuAction(request.menu, {entry});
    });
    // Armed before the click: 300 ms leaves about 1200 ms of the album's 1500 ms delay. A failed
    // check in here leaves only the lambda, and menuShown then stays false.
    QTimer::singleShot(300, top, [&] {
        QVERIFY(albumRequests() == 1);
        QCOMPARE(viewNames(top).size(), 3);
        // Row 1 is "Dusk" now but "Salt" after the refill, so an entry that went by row number
        // would take the wrong track.
        const QPoint at = top->visualRect(top->model()->index(1, 0)).center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, top->viewport()->mapToGlobal(at));
        QApplication::sendEvent(top->viewport(), &menuEvent);
    });
    QTest::mouseClick(flow, Qt::LeftButton, Qt::NoModifier, flow->rect().center());
    // The timer, the event and the hook all run nested in this wait. It goes on only after the
    // hook has returned, when refilled has its final value.
    QTRY_VERIFY_WITH_TIMEOUT(menuShown, 10000);
    QT_EXT::setMenuExecHook(previous);
    QVERIFY(refilled);

    BASS::TrackInfo dusk;
    dusk.setName(QStringLiteral("Lanterns - Dusk"));
    if (entry == QLatin1String("Bookmark")) {
        QVERIFY(window.isTrackInWishList(dusk));
    } else {
        TreeArtistPlaylistFrame *playlist = window.playlistPanel();
        QVERIFY(playlist);
        // Comparing the whole list also rules out a second row beside "Dusk".
        QCOMPARE(viewNames(playlist->trackView()), QStringList{"Lanterns - Dusk"});
    }
    QCOMPARE(boxes.count(), 0);
}

QTEST_MAIN(TestVantreloMusic)
#include "tst_vantrelomusic.moc"
