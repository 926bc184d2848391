// The favourites page in the real window (offscreen, no-sound device, the
// loopback ICY station): the main tool bar's "Favorites" shows the station
// browser's Favorites page with the favourites read from the favourites database;
// a double click on a List View row plays the station (one more connection
// to the station, its title in the window's caption); in Grid View the
// play icon over the station's tile plays it; typing in the list filters it.
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "fakeicyserver.h"
#include "htmlviews/treestationview.h"
#include "lineeditex.h"
#include "lineeditfilter.h"
#include "messageboxes.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesframe.h"
#include "panels/treefavoritesview.h"
#include "presets/favoritestations.h"
#include "panels/stationsmodel.h"
#include "requirements.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "widgets/favoritestabwidget.h"
#include "windowplaytesthelpers.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QWebElement>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using namespace TestSupport::StationListFixture;
using namespace WindowPlayTest;

class TestVantreloFavoritesPanel : public QObject
{
    Q_OBJECT

private:
    QByteArray m_audio;
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;

    void saveFavorite(Preset preset)
    {
        QVERIFY(StationFavoritesDatabase::instance()->saveStation(preset, 1));
    }

    static bool playing(Vantrelo &window, const QString &stationId)
    {
        AppStream *stream = window.currentStream();
        return stream && stream->stationID() == stationId && stream->GetPlayState() == AppStream::PlayStatePlaying;
    }

private slots:
    void initTestCase()
    {
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(m_audio, 320000));
    }

    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        m_settings->settings().SetMultipleStreams(false);
        m_settings->settings().SetGroupColumn(-1);
    }

    void cleanup()
    {
        Vantrelo::favoriteStations()->stations().clear();
        m_settings.reset();
    }

    void favouritesPagePlaysFromListAndGrid()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        const QString dead = QStringLiteral("http://127.0.0.1:%1/dead").arg(FakeIcyServer::refusedPort());
        saveFavorite(stationFor(QStringLiteral("LOOP"), QStringLiteral("Loopback FM"), m_icy.url(QStringLiteral("/live"))));
        saveFavorite(stationFor(QStringLiteral("ZED"), QStringLiteral("Zed Radio"), dead));

        ProgramWindow window;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The station browser's pages, made by the deferred start-up; another
        // category is shown before the button is pressed.
        window.slot_selectFavs();
        QVERIFY(window.treeTabsFrame());
        QVERIFY(window.showPanel(BrowserCategory::Recent, false) >= 0);
        QCOMPARE(window.treeTabsFrame()->currentCategoryId(), int(BrowserCategory::Recent));

        // The user's path: the tool bar's "Favorites".
        auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QVERIFY(toolBar);
        QAction *action = window.findChild<QAction *>(QStringLiteral("actionFavorites"));
        QVERIFY(action);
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
        QTRY_VERIFY(page->isVisible());
        auto *tree = qobject_cast<TreeFavorites *>(page->listTree());
        QVERIFY(tree);
        QTRY_VERIFY(tree->isVisible());
        QCOMPARE(tree->stationsModel()->stationCount(), 2);

        // A double click on the row plays the station.
        const QModelIndex loop = tree->stationsModel()->indexOfStation(QStringLiteral("LOOP"));
        QVERIFY(loop.isValid());
        const int before = m_icy.connections("/live");
        const QPoint onRow = tree->visualRect(loop).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
        QTRY_VERIFY_WITH_TIMEOUT(playing(window, QStringLiteral("LOOP")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().contains(QStringLiteral("Loopback FM")), 10000);
        QCOMPARE(m_icy.connections("/live"), before + 1);

        // Typed letters filter the list.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Z);
        QCOMPARE(page->listFrame()->filterBox()->lineEdit()->text().toLower(), QStringLiteral("z"));
        QTest::keyClicks(page->listFrame()->filterBox()->lineEdit(), QStringLiteral("ed"));
        QTRY_COMPARE_WITH_TIMEOUT(tree->stationsModel()->stationCount(), 1, 5000);

        QVERIFY(window.stopStream(window.currentStream(), true, false));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isStationOpen(QStringLiteral("LOOP")), 5000);

        // Grid View: the station's play icon plays it.
        QTabBar *tabs = page->tabWidget()->tabBar();
        auto *grid = qobject_cast<TreeFavoritesView *>(page->gridView());
        QVERIFY(grid);
        QVERIFY(loadAndWait(*grid, [&] {
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        }));
        QCOMPARE(page->tabWidget()->currentIndex(), 1);
        QTRY_VERIFY(grid->isVisible());
        QCOMPARE(grid->stationCount(), 2);
        QWebElement play;
        for (const QWebElement &link : grid->documentElement().findAll(QStringLiteral("a.clsPlay"))) {
            if (link.attribute(QStringLiteral("href")).endsWith(QStringLiteral("_LOOP")))
                play = link;
        }
        QVERIFY(!play.isNull());
        // The icon shows while the pointer is over the tile.
        const QWebElement tile = play.parent();
        QTest::mouseMove(grid, onScreen(grid, tile));
        QTRY_VERIFY_WITH_TIMEOUT(!play.geometry().isEmpty(), 5000);
        const int again = m_icy.connections("/live");
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, onScreen(grid, play));
        QTRY_VERIFY_WITH_TIMEOUT(playing(window, QStringLiteral("LOOP")), 15000);
        QCOMPARE(m_icy.connections("/live"), again + 1);
    }
};

QTEST_MAIN(TestVantreloFavoritesPanel)
#include "tst_vantrelofavoritespanel.moc"
