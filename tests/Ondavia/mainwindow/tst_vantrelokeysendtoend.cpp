// The real window on the X server of xvfb-run, keys pressed with xdotool:
// XF86AudioPlay plays the last played station (the loopback one), also
// while another window has the focus, and stops it again; F8 and
// Ctrl+F8 at volume 3 give 0 and 2; Super+S, grabbed for the whole desktop,
// opens the stations pop-up while Super+Z, taken by another program, is
// said on the status bar; Ctrl+G switches the favourites page's view, and
// Ctrl+Q quits on every page, that one too; F3, a typed text and Return
// search the loopback station service.
#include "browser/browsercategory.h"
#include "cbass.h"
#include "streams/appstream.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "messageboxes.h"
#include "widgets/lineeditlabel.h"
#include "widgets/maininfopanel.h"
#include "menurunner.h"
#include "panels/treefavoritesframe.h"
#include "widgets/favoritestabwidget.h"
#include "presets/favoritestations.h"
#include "core/programobjects.h"
#include "presets/recentstationlist.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"
#include "x11keygrab.h"
#include "xdotool.h"

#include "../platform/desktop/monitorpower.h"

#include <QEventLoop>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

class TestVantreloKeysEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ONDAVIA_NEEDS_XDOTOOL();
        const QByteArray audio = prepareWindowPlaying();
        if (audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(audio, 64000));
    }

    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        Vantrelo::favoriteStations()->stations().clear();
        g_recentStations.list().clear();
    }

    void cleanup()
    {
        Vantrelo::favoriteStations()->stations().clear();
        g_recentStations.list().clear();
        m_settings.reset();
    }

    void mediaAndVolumeKeys()
    {
        makeLastPlayedFavourite();
        ProgramWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.initSoundSystem());

        QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("XF86AudioPlay")}));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        QCOMPARE(window.currentStream()->stationID(), QStringLiteral("live"));

        window.setVolumeChanged(3, true);
        QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("F8")}));
        QTRY_COMPARE(BASS::CBass::GetVolume(), 0);
        window.setVolumeChanged(3, true);
        QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("ctrl+F8")}));
        QTRY_COMPARE(BASS::CBass::GetVolume(), 2);
        window.stopAll(false, false);
    }

    // With another window focused and no desktop that takes the media keys
    // for its media controls, the window grabs them: XF86AudioPlay plays
    // the last played station, and again stops it, while the other window
    // keeps the focus.
    void mediaKeysWhileAnotherWindowHasTheFocus()
    {
        makeLastPlayedFavourite();
        ProgramWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.initSoundSystem());
        window.registerHotKeys();
        QVERIFY(window.grabbedMediaKeys().contains(Vantrelo::MediaPlayHotkeyId));

        QWidget other;
        other.setWindowTitle(QStringLiteral("Another program"));
        other.resize(300, 200);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("XF86AudioPlay")}));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        QCOMPARE(window.currentStream()->stationID(), QStringLiteral("live"));
        QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("XF86AudioPlay")}));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isPlaying(), 10000);
        QVERIFY(other.isActiveWindow());
        window.unregisterHotKeys();
        window.stopAll(false, false);
    }

    void ctrlQQuitsOnEveryPage()
    {
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.slot_selectFavs();
        QVERIFY(window.treeTabsFrame());
        // File -> Exit names the key.
        auto *exit = window.findChild<QAction *>(QStringLiteral("actionExit"));
        QVERIFY(exit);
        QCOMPARE(exit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

        // On the favourites page Ctrl+G shows the other view, with the focus
        // in its list.
        window.showPanel(BrowserCategory::Favorites, false);
        TreeFavoritesFrame *favourites = window.favoritesPanel();
        QVERIFY(favourites);
        QTRY_VERIFY(favourites->isVisible());
        if (QWidget *list = favourites->tabWidget()->currentWidget())
            list->setFocus();
        const int view = favourites->tabWidget()->currentIndex();
        QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("--window"), QString::number(window.winId()),
                              QStringLiteral("ctrl+g")}));
        QTRY_VERIFY(favourites->tabWidget()->currentIndex() != view);
        QVERIFY(window.isVisible());

        // There too Ctrl+Q quits, as File -> Exit does: the program's loop
        // ends, the view stays as it was.
        const int shown = favourites->tabWidget()->currentIndex();
        QEventLoop loop;
        QTimer::singleShot(15000, &loop, [&loop] { loop.exit(1); });
        QTimer::singleShot(0, &window, [&window] {
            XdoTool::run({QStringLiteral("key"), QStringLiteral("--window"), QString::number(window.winId()),
                          QStringLiteral("ctrl+q")});
        });
        QCOMPARE(loop.exec(), 0);
        QVERIFY(!window.isVisible());
        QCOMPARE(favourites->tabWidget()->currentIndex(), shown);
    }

    void superKeysForTheWholeDesktop()
    {
        // Another program holds Super+Z.
        QVERIFY(X11KeyGrab::grabSuperLetterElsewhere('z'));
        QT_EXT::ScopedMenuPicks picks;
        ProgramWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.registerHotKeys();
        QCOMPARE(window.registeredHotKeys(), QList<int>{Vantrelo::MenuHotkeyId});
        const QString said = window.statusBar()->currentMessage();
        QVERIFY2(said.contains(QStringLiteral("Win+Z")) && said.contains(QStringLiteral("taken by another program")),
                 qPrintable(said));
        X11KeyGrab::release();

        // Super+S from the keyboard, whatever window has the focus.
        QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("super+s")}));
        QTRY_COMPARE(picks.count(), 1);
        window.unregisterHotKeys();
    }

    void monitorPowerHotKeys()
    {
        ProgramWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const qulonglong self = window.winId();
        window.slot_hotKeyActivated(self, 107);
        if (!PlatformDesktop::MonitorPower::isAvailable()) {
            // A server without power saving: said, nothing switched.
            QVERIFY(window.statusBar()->currentMessage().contains(QStringLiteral("no power saving")));
            return;
        }
        QTRY_VERIFY(!PlatformDesktop::MonitorPower::isOn());
        window.slot_hotKeyActivated(self, 108);
        QTRY_VERIFY(PlatformDesktop::MonitorPower::isOn());
    }

    // F3 opens the quick search entry over the status line; the text typed
    // there and Return search the station service, and the entry closes.
    void f3TypedTextAndReturnSearch()
    {
        TestSupport::FakeStationService service;
        QVERIFY(service.listen());
        m_settings->settings().SetStationServiceUrl(service.baseUrl());
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("--window"), QString::number(window.winId()),
                              QStringLiteral("F3")}));
        LineEditLabel *line = nullptr;
        QTRY_VERIFY((line = window.nowPlayingPanel()->quickSearch()) && line->isVisible()
                    && line->lineEdit()->hasFocus());
        QVERIFY(XdoTool::run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                              QStringLiteral("jazz lounge")}));
        QTRY_COMPARE(line->lineEdit()->text(), QStringLiteral("jazz lounge"));
        QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")}));
        QTRY_COMPARE_WITH_TIMEOUT(service.lastSearch(), QStringLiteral("jazz lounge"), 10000);
        QVERIFY(!line->isVisible());
        QCOMPARE(boxes.count(), 0);
    }

private:
    // The loopback station, a favourite and the last one played, which the
    // play key starts.
    void makeLastPlayedFavourite()
    {
        Preset live = stationFor(QStringLiteral("live"), QStringLiteral("Loopback FM"), m_icy.url("/live"));
        live.setPlayed(1);
        Vantrelo::favoriteStations()->add(live);
        m_settings->settings().SetLastPlayedStation(QStringLiteral("live"));
    }

    std::unique_ptr<SettingsFixture> m_settings;
    FakeIcyServer m_icy;
};

QTEST_MAIN(TestVantreloKeysEndToEnd)
#include "tst_vantrelokeysendtoend.moc"
