// The station trees in the real main window (offscreen, no-sound device,
// the loopback ICY station): a station tree of 500 stations plays a station
// on a double click and stops that station from its menu; a browser tree's
// station row plays through the window's playTreeItem, which keeps a playing
// station playing and reports rows it cannot play.
#include "browser/treebase.h"
#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "fakeicyserver.h"
#include "mainwindow/vantrelo.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "panels/treestations.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "panels/stationsmodel.h"
#include "presets/treestationitem.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "urlcapture.h"
#include "widgets/logolabel.h"
#include "windowplaytesthelpers.h"

#include <QContextMenuEvent>
#include <QStatusBar>
#include <QtTest>

#include <memory>
#include <vector>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

constexpr int StationRow = 2;

// A browser tree whose station rows play on a double click, as the station
// lists of the browser do.
class PlayingTree : public TreeBase
{
public:
    using TreeBase::TreeBase;
    AppStream *lastStarted = nullptr;
    int starts = 0;
    void setupColumns() override { setHeaderLabels({"Name", "Genre"}); }
    void onItemDoubleClicked(QTreeWidgetItem *row, int) override
    {
        ++starts;
        lastStarted = g_mainWindow ? g_mainWindow->playTreeItem(row) : nullptr;
    }
    QTreeWidgetItem *addStation(const QSharedPointer<TreeStationItem> &item, const QString &name)
    {
        auto *row = new QTreeWidgetItem(this, {name});
        attachItem(row, 0, item);
        return row;
    }
};

class Window : public Vantrelo
{
public:
    Window() { g_mainWindow = this; }
    ~Window() override { g_mainWindow = nullptr; }
};

void doubleClick(QWidget *viewport, const QPoint &pos)
{
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pos);
}

// A right click as the desktop delivers it: the press, then the menu request.
void rightClick(QWidget *viewport, const QPoint &pos)
{
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, pos);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, pos);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &menu);
}

const QString kPlayingTitle = QStringLiteral("Ondavia 1.85 - Loopback FM - Alpha - First Song");

} // namespace

class TestStationTreesWindow : public QObject
{
    Q_OBJECT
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
        m_settings->settings().SetMultipleStreams(false);
    }
    void cleanup() { m_settings.reset(); }

    void stationTreePlaysAndStopsInTheWindow()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        Window window;
        ScopedMainWindowApi api(&window);
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // 500 stations by country (the default), one of them the loopback
        // station, the others nowhere.
        std::vector<std::unique_ptr<Preset>> records;
        QList<Preset *> stations;
        const QString dead = QStringLiteral("http://127.0.0.1:%1/dead").arg(FakeIcyServer::refusedPort());
        const QStringList countries = {"Spain", "France", "Italy", "Chile", "Peru", "Japan", "Kenya"};
        for (int i = 0; i < 499; ++i) {
            records.push_back(std::make_unique<Preset>(
                stationFor(QStringLiteral("ST%1").arg(i), QStringLiteral("Station %1").arg(i, 3, 10, QLatin1Char('0')),
                           dead + QString::number(i))));
            records.back()->setCountry(countries.at(i % countries.size()));
            stations << records.back().get();
        }
        records.push_back(std::make_unique<Preset>(
            stationFor(QStringLiteral("LOOP"), QStringLiteral("Loopback FM"), m_icy.url(QStringLiteral("/live")))));
        records.back()->setCountry(QStringLiteral("Iceland"));
        records.back()->setGenre(QStringLiteral("Test"));
        stations.insert(250, records.back().get());

        // The browser's panels come later: the tree sits in the window's
        // middle as a panel would.
        auto *tree = new TreeStations(window.centralWidget());
        tree->setObjectName(QStringLiteral("searchStationsTree"));
        tree->initHeader();
        tree->setStations(&stations);
        tree->setGeometry(QRect(QPoint(0, 0), window.centralWidget()->size()));
        tree->show();
        QVERIFY(tree->stationsModel()->isGrouped());
        QCOMPARE(tree->stationsModel()->stationCount(), 500);

        const QModelIndex loop = tree->stationsModel()->indexOfStation(QStringLiteral("LOOP"));
        QVERIFY(loop.isValid());
        tree->scrollTo(loop);
        QCoreApplication::processEvents();
        const QPoint onRow = tree->visualRect(loop).center();
        QCOMPARE(tree->indexAt(onRow), loop);

        doubleClick(tree->viewport(), onRow);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        AppStream *stream = window.currentStream();
        QCOMPARE(stream->stationID(), QStringLiteral("LOOP"));
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), kPlayingTitle, 10000);
        QVERIFY(window.isStationOpen(QStringLiteral("LOOP")));

        // Its menu offers to stop it, and that stops this stream.
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({"Stop - Loopback FM"});
        rightClick(tree->viewport(), tree->visualRect(loop).center());
        QCOMPARE(picks.count(), 1);
        QVERIFY2(picks.missed().isEmpty(), "no Stop entry");
        QTRY_VERIFY_WITH_TIMEOUT(!stream->isOpen(), 5000);
        QVERIFY(!window.isStationOpen(QStringLiteral("LOOP")));
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Ondavia 1.85"), 5000);

        // And it offers to play it again.
        rightClick(tree->viewport(), tree->visualRect(loop).center());
        QVERIFY(QT_EXT::findMenuEntry(picks.last().entries, {"Play - Loopback FM"}));
    }

    void browserTreeRowsPlayThroughTheWindow()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        Window window;
        ScopedMainWindowApi api(&window);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Nothing chosen.
        QVERIFY(!window.playTreeItem(nullptr));
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("You must select a station first"));

        auto *tree = new PlayingTree(window.centralWidget());
        tree->setupTree();
        tree->setGeometry(QRect(QPoint(0, 0), window.centralWidget()->size()));
        tree->show();

        // A row from directory data without a station or an address.
        auto bare = QSharedPointer<TreeStationItem>::create(StationRow);
        bare->setGroupName(QStringLiteral("Nowhere FM"));
        QTreeWidgetItem *bareRow = tree->addStation(bare, QStringLiteral("Nowhere FM"));

        // A row with the station's record: its name and website travel.
        auto record = QSharedPointer<Preset>::create(
            stationFor(QStringLiteral("LOOP"), QStringLiteral("Loopback FM"), m_icy.url(QStringLiteral("/live"))));
        record->setWebsite(QStringLiteral("https://loopback.example/"));
        auto withRecord = QSharedPointer<TreeStationItem>::create(StationRow);
        withRecord->setPreset(record);
        QTreeWidgetItem *loopRow = tree->addStation(withRecord, QStringLiteral("Loopback FM"));
        QCoreApplication::processEvents();

        doubleClick(tree->viewport(), tree->visualItemRect(bareRow).center());
        QCOMPARE(tree->starts, 1);
        QVERIFY(!tree->lastStarted);
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("No valid URL found"));

        doubleClick(tree->viewport(), tree->visualItemRect(loopRow).center());
        QCOMPARE(tree->starts, 2);
        AppStream *stream = tree->lastStarted;
        QVERIFY(stream);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() == stream
                                     && stream->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        QCOMPARE(stream->stationID(), QStringLiteral("LOOP"));
        QCOMPARE(stream->GetStation().website(), QStringLiteral("https://loopback.example/"));
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), kPlayingTitle, 10000);
        // The now-playing logo links to the row's website: a click on it
        // and "Open website" opens it.
        auto *logo = window.findChild<LogoLabel *>(QStringLiteral("lblLogo"));
        QVERIFY(logo);
        QTRY_COMPARE_WITH_TIMEOUT(logo->stream(), stream, 5000);
        {
            TestSupport::UrlCapture urls;
            QT_EXT::ScopedMenuPicks picks;
            picks.pick({"Open website"});
            QTest::mouseClick(logo, Qt::LeftButton);
            QCOMPARE(picks.count(), 1);
            QCOMPARE(urls.urls(), QList<QUrl>{QUrl(QStringLiteral("https://loopback.example/"))});
        }
        const int openBefore = window.streamManager().count();

        // One stream at a time, and the row of the playing station: it keeps
        // playing on the same stream object.
        doubleClick(tree->viewport(), tree->visualItemRect(loopRow).center());
        QCOMPARE(tree->starts, 3);
        QVERIFY(!tree->lastStarted);
        QCOMPARE(window.currentStream(), stream);
        QVERIFY(stream->isOpen());
        QCOMPARE(window.streamManager().count(), openBefore);
        QCOMPARE(stream->GetPlayState(), int(AppStream::PlayStatePlaying));

        QVERIFY(window.stopStream(stream, false, false));
    }

private:
    FakeIcyServer m_icy;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

QTEST_MAIN(TestStationTreesWindow)
#include "tst_stationtreeswindow.moc"
