// The picture of the program the README shows: the real window on a real X
// server with three favourites on the Favorites page and one of them
// playing, grabbed from the screen as a user sees it and kept as
// "test-artifacts/ondavia-window.png" under the build folder (docs/ holds
// a copy). The grab is checked to be the window drawn, not a blank or
// one-coloured picture.
#include "windowplaytesthelpers.h"
#include "core/programobjects.h"
#include "messageboxes.h"
#include "panels/treefavoritesframe.h"
#include "presets/recentstationlist.h"
#include "requirements.h"
#include "xdotool.h"

#include <QScreen>
#include <QSet>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

class TestVantreloScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void windowForTheReadme()
    {
        if (qEnvironmentVariableIsSet("ONDAVIA_MISSING_XVFB"))
            ONDAVIA_MISSING("xvfb-run runs the window on a real X server");
        const QByteArray audio = prepareWindowPlaying();
        if (audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        FakeIcyServer icy;
        QVERIFY(icy.listen());
        FakeIcyServer::Stream live = threeTitleStation(audio, 320000);
        live.headers = {{"icy-name", "Ondavia Jazz"}, {"icy-br", "128"}};
        live.titles = {{0, FakeIcyServer::streamTitle("Blue Quartet - Night Walk")}};
        icy.stream("/jazz", live);
        SettingsFixture settings;
        installDatabaseTemplates(settings);
        g_recentStations.list().clear();
        QT_EXT::ScopedMessageBoxAnswers boxes;

        ProgramWindow window;
        QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 700)));
        window.slot_selectFavs();
        Preset jazz = stationFor(QStringLiteral("J1"), QStringLiteral("Ondavia Jazz"), icy.url(QStringLiteral("/jazz")));
        jazz.setGenre(QStringLiteral("Jazz"));
        jazz.setCountry(QStringLiteral("Netherlands"));
        Preset news = stationFor(QStringLiteral("N1"), QStringLiteral("City News"), icy.url(QStringLiteral("/jazz")));
        news.setGenre(QStringLiteral("News"));
        news.setCountry(QStringLiteral("United Kingdom"));
        Preset classic = stationFor(QStringLiteral("C1"), QStringLiteral("Classic Hour"), icy.url(QStringLiteral("/jazz")));
        classic.setGenre(QStringLiteral("Classical"));
        classic.setCountry(QStringLiteral("Austria"));
        for (Preset *preset : {&jazz, &news, &classic})
            QVERIFY(window.addFavorite(*preset));
        auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QAction *favourites = window.findChild<QAction *>(QStringLiteral("actionFavorites"));
        QVERIFY(toolBar && favourites);
        QTest::mouseClick(toolBar->widgetForAction(favourites), Qt::LeftButton);
        QTRY_VERIFY(window.favoritesPanel() && window.favoritesPanel()->isVisible());
        AppStream *stream = startAndWaitPlaying(window, jazz);
        QVERIFY(stream);
        QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().contains(QStringLiteral("Night Walk")), 15000);

        // What the screen shows once the window has drawn its last change.
        QTest::qWait(500);
        QScreen *screen = window.windowHandle()->screen();
        const QImage shot = screen->grabWindow(window.winId()).toImage();
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), window.size() * window.devicePixelRatioF());
        // Drawn: many colours, and no one colour (the panels' grey) covers nearly all of it.
        QHash<QRgb, int> counts;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                ++counts[shot.pixel(x, y) & 0xf0f0f0];
        int most = 0;
        for (int count : counts)
            most = qMax(most, count);
        const int samples = ((shot.width() + 1) / 2) * ((shot.height() + 1) / 2);
        QVERIFY2(counts.size() >= 40, qPrintable(QString::number(counts.size())));
        QVERIFY2(most < samples * 85 / 100, qPrintable(QStringLiteral("%1 of %2").arg(most).arg(samples)));
        const QString folder = QStringLiteral(ONDAVIA_TEST_ARTIFACTS_DIR);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(shot.save(folder + QStringLiteral("/ondavia-window.png")));
        window.stopStream(stream, false, false);
        g_recentStations.list().clear();
    }
};

QTEST_MAIN(TestVantreloScreenshot)
#include "tst_vantreloscreenshot.moc"
