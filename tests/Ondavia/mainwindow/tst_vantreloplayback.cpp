// The main window's play, stop and record core: the stop and play actions on
// several open streams, the window's own Play and Stop buttons on real
// loopback stations, the language and icon set-up of the window, and a sound
// system that cannot start on the chosen device.
#include "requirements.h"
#include "audio/bass.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "core/sharedicons.h"
#include "fakeappstream.h"
#include "fakeicyserver.h"
#include "browser/treebase.h"
#include "browser/treelibrary.h"
#include "categories/treetabsframe.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/stationinfopanel.h"
#include "widgets/logolabel.h"
#include "mainwindow/vantrelo.h"
#include "widgets/maininfopanel.h"
#include "environment.h"
#include "scrollinglabel.h"
#include "messageboxes.h"
#include "streams/eventstream.h"
#include "presets/recentstationlist.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"
#include "station.h"
#include "windowplaytesthelpers.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSettings>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

// A window over three open fake streams, stations "S1" to "S3"; the second
// one is current. Ctrl can be held for it.
class CoreWindow : public Vantrelo
{
public:
    CoreWindow() : Vantrelo(std::make_unique<FakeStreamManager>(), nullptr)
    {
        for (int i = 1; i <= 3; ++i) {
            auto *stream = static_cast<FakeAppStream *>(streamManager().createStream(QString()));
            stream->setOpen(true);
            stream->setStation(QStringLiteral("S%1").arg(i), QStringLiteral("http://127.0.0.1:9/s%1").arg(i));
            stream->GetStation().setName(QStringLiteral("Station %1").arg(i));
        }
        streamManager().setCurrentStream(fake(2));
    }

    FakeAppStream *fake(int number)
    {
        return static_cast<FakeStreamManager &>(streamManager()).fake(number - 1);
    }
    // The numbers of the streams still open, in order.
    QString playing()
    {
        QStringList open;
        for (int i = 1; i <= 3; ++i) {
            if (fake(i)->isOpen())
                open << QString::number(i);
        }
        return open.join(QLatin1Char(' '));
    }
    int current() const
    {
        auto *stream = static_cast<FakeAppStream *>(currentStream());
        return stream ? stream->number() : 0;
    }

    Qt::KeyboardModifiers held = Qt::NoModifier;

protected:
    Qt::KeyboardModifiers heldModifiers() const override { return held; }
};

// A window on the real engine whose browser is a double.
class PlayWindow : public Vantrelo
{
public:
    // The panel's buttons reach the window through its interface.
    PlayWindow()
    {
        g_mainWindow = this;
        setMainWindowApi(this);
    }
    ~PlayWindow() override
    {
        g_mainWindow = nullptr;
        setMainWindowApi(nullptr);
    }

    QPushButton *button(const char *name) { return findChild<QPushButton *>(QLatin1String(name)); }
    QString status() { return findChild<QLabel *>(QStringLiteral("lblStatus"))->text(); }
    // The tool bar's button of an action.
    QToolButton *toolButton(const char *action)
    {
        auto *bar = findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        auto *entry = findChild<QAction *>(QLatin1String(action));
        return bar && entry ? qobject_cast<QToolButton *>(bar->widgetForAction(entry)) : nullptr;
    }

    // Asked before the program ends; refused here, so the test goes on.
    int exitQuestions = 0;

protected:
    void openInBrowser(const QString &) override {}
    bool confirmStop(bool ask, const QString &text, int timeoutSeconds) override
    {
        Q_UNUSED(ask);
        Q_UNUSED(text);
        Q_UNUSED(timeoutSeconds);
        ++exitQuestions;
        return false;
    }
};

// Notes, at the first widget that goes into the station browser, the
// station the window connects or plays then.
class FirstPageWatch : public QObject
{
public:
    FirstPageWatch(Vantrelo &window, QWidget *browser) : m_window(window), m_browser(browser) {}

    bool seen = false;
    QString stationId;
    bool connecting = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!seen && event->type() == QEvent::ChildAdded) {
            auto *parent = qobject_cast<QWidget *>(watched);
            auto *child = static_cast<QChildEvent *>(event)->child();
            if (parent && child && child->isWidgetType()
                && (parent == m_browser || m_browser->isAncestorOf(parent))) {
                seen = true;
                if (AppStream *stream = m_window.streamManager().firstStream()) {
                    stationId = stream->stationID();
                    connecting = stream->isBusy() || stream->isOpen();
                }
            }
        }
        return false;
    }

private:
    Vantrelo &m_window;
    QWidget *m_browser;
};

} // namespace

class TestVantreloPlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void actionsOnThreeStreams_data();
    void actionsOnThreeStreams();
    void displayTimerBlockWaitsForACurrentStream();
    void stationTreeColumnsAreKeptAtTheFiveSecondBlock();
    void playWithoutCurrentStreamDoesNothing();
    void toggleStopsAStationThatConnects();
    void confirmStop_data();
    void confirmStop();
    void recordingActionKinds_data();
    void recordingActionKinds();
    void stationListRowPlaysItsStation();
    void windowBuildsItsObjectsAndIcons();
    void playButtonStopsTheCurrentOfThreeStations();
    void stopAllAndExit();
    void storedStreamOptionsKeepTheTitles();
    void playButtonAfterPlayStartRestartsTheLastStation();
    void playStartConnectsBeforeTheBrowserPages();
    void soundThatCannotStartNeverClaimsToPlay();
    void lastFmAddressReplacesThePlayingLastFmStation_data();
    void lastFmAddressReplacesThePlayingLastFmStation();

private:
    FakeIcyServer m_icy;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloPlayback::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    for (const char *path : {"/a", "/b", "/c", "/again", "/early"})
        m_icy.stream(path, threeTitleStation(m_audio, 128000));
}

void TestVantreloPlayback::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetMultipleStreams(true);
    g_recentStations.list().clear();
}

void TestVantreloPlayback::cleanup()
{
    g_recentStations.list().clear();
    m_settings.reset();
}

// Each action starts from streams 1, 2 and 3 open, 2 current. "recording"
// makes the current stream record and declines the question about it.
void TestVantreloPlayback::actionsOnThreeStreams_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("playing");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("questions");

    QTest::newRow("play again keeps every stream") << "play" << false << "1 2 3" << 2 << 0;
    QTest::newRow("toggle stops the current") << "toggle" << false << "1 3" << 2 << 0;
    QTest::newRow("toggle with Ctrl keeps only the current") << "toggle ctrl" << false << "2" << 2 << 0;
    QTest::newRow("stop current") << "stop current" << false << "1 3" << 2 << 0;
    QTest::newRow("stop current when it stopped already") << "stop current after stop" << false << "3" << 2 << 0;
    QTest::newRow("stop by preset") << "stop preset S3" << false << "1 2" << 2 << 0;
    QTest::newRow("stop by station id") << "stop id S1" << false << "2 3" << 2 << 0;
    QTest::newRow("stop by station record") << "stop station S2" << false << "1 3" << 2 << 0;
    QTest::newRow("stop an id that does not play") << "stop id S9" << false << "1 2 3" << 2 << 0;
    QTest::newRow("stop all") << "stop all" << false << "" << 2 << 0;
    QTest::newRow("stop all but the current") << "stop all but current" << false << "2" << 2 << 0;
    QTest::newRow("declined: the recording current stays") << "stop all" << true << "2" << 2 << 1;
    QTest::newRow("declined: toggle keeps the recording") << "toggle" << true << "1 2 3" << 2 << 1;
    QTest::newRow("Ctrl toggle never asks for the current") << "toggle ctrl" << true << "2" << 2 << 0;
}

void TestVantreloPlayback::actionsOnThreeStreams()
{
    QFETCH(QString, action);
    QFETCH(bool, recording);
    QFETCH(QString, playing);
    QFETCH(int, current);
    QFETCH(int, questions);

    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgNo);
    CoreWindow window;
    window.fake(2)->setRecording(recording);
    if (action == QLatin1String("play")) {
        window.play(true);
    } else if (action.startsWith(QLatin1String("toggle"))) {
        window.held = action.endsWith(QLatin1String("ctrl")) ? Qt::ControlModifier : Qt::NoModifier;
        window.slot_TogglePlay();
    } else if (action == QLatin1String("stop current")) {
        QVERIFY(window.stopCurrent(true));
    } else if (action == QLatin1String("stop current after stop")) {
        window.fake(2)->setOpen(false);
        window.fake(1)->setOpen(true);
        QVERIFY(window.stopCurrent(true));
        QCOMPARE(window.fake(1)->stops, 1);
        QCOMPARE(window.fake(2)->stops, 0);
    } else if (action.startsWith(QLatin1String("stop preset "))) {
        Preset preset;
        preset.setStationId(action.section(QLatin1Char(' '), 2));
        QVERIFY(window.stopPreset(preset, true));
    } else if (action.startsWith(QLatin1String("stop id "))) {
        const QString id = action.section(QLatin1Char(' '), 2);
        QCOMPARE(window.stopStationId(id, true), playing.split(QLatin1Char(' ')).size() < 3);
    } else if (action.startsWith(QLatin1String("stop station "))) {
        BASS::Station station;
        station.setStationID(action.section(QLatin1Char(' '), 2));
        QVERIFY(window.stopStation(station, true));
    } else if (action == QLatin1String("stop all")) {
        window.stopAll(false, true);
    } else if (action == QLatin1String("stop all but current")) {
        window.stopAll(true, true);
    } else {
        QFAIL(qPrintable("unknown action " + action));
    }

    QCOMPARE(window.playing(), playing);
    QCOMPARE(window.current(), current);
    QCOMPARE(boxes.count(), questions);
    if (questions > 0)
        QCOMPARE(boxes.last().text,
                 QStringLiteral("You are currently recording. Are you sure you wish to stop playing the station?"));
    // One stream stops with the sound fading out; stop all ends them at once.
    const bool all = action.startsWith(QLatin1String("stop all")) || action == QLatin1String("toggle ctrl");
    for (int i = 1; i <= 3; ++i) {
        if (window.fake(i)->stops > 0)
            QCOMPARE(window.fake(i)->lastFade, !all);
    }
    if (playing.isEmpty())
        QCOMPARE(window.windowTitle(), QStringLiteral("Ondavia 1.85"));
}

void TestVantreloPlayback::displayTimerBlockWaitsForACurrentStream()
{
    CoreWindow window;
    window.streamManager().setCurrentStream(nullptr);
    // Every open stream does its second's work; without a current stream
    // the five-second block does not count.
    for (int i = 0; i < 3; ++i)
        window.slot_displayTimerUpdate();
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(window.fake(i)->secondTicks, 3);
    QCOMPARE(window.displayTicks(), 0);
    // With one, the block comes at its fifth tick, and counts again from 0.
    window.streamManager().setCurrentStream(window.fake(2));
    for (int i = 1; i <= 4; ++i) {
        window.slot_displayTimerUpdate();
        QCOMPARE(window.displayTicks(), i);
    }
    window.slot_displayTimerUpdate();
    QCOMPARE(window.displayTicks(), 0);
    QCOMPARE(window.fake(1)->secondTicks, 8);
}

void TestVantreloPlayback::stationTreeColumnsAreKeptAtTheFiveSecondBlock()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    CoreWindow window;
    // The browser's pages come with the deferred start-up.
    window.slot_selectFavs();
    TreeTabsFrame *browser = window.treeTabsFrame();
    QVERIFY(browser);
    // The browser's station tree: the Last.fm list.
    TreeBase *lastFM = nullptr;
    for (TreeBase *tree : browser->stationTrees()) {
        if (tree->objectName() == QLatin1String("TreeBaseStations_21"))
            lastFM = tree;
    }
    QVERIFY(lastFM);
    QVERIFY(lastFM->columnCount() > 1);
    auto stored = [lastFM] { return AppSettings::instance().RestoreTreeState(lastFM); };
    QSettings().remove(QStringLiteral("TreeBaseStations_21_tree"));

    // The Last.fm list's own columns stay its own: widened by the user, it
    // marks no change for the others.
    const int width = lastFM->columnWidth(1);
    lastFM->header()->resizeSection(1, width + 40);
    QVERIFY(!window.areColumnsChanged());

    // Another station tree's column (a list of category 5): the Last.fm
    // list keeps its width, and the change is marked.
    TreeBase other;
    other.setObjectName(QStringLiteral("TreeBaseStations_5"));
    other.setColumnCount(3);
    window.slot_treeStationsColumnResized(&other, 1, 60, 90);
    QCOMPARE(lastFM->columnWidth(1), width + 40);
    QVERIFY(window.areColumnsChanged());

    // The five-second block stores every station tree's columns, once.
    for (int i = 0; i < 4; ++i)
        window.slot_displayTimerUpdate();
    QVERIFY(stored().isEmpty());
    window.slot_displayTimerUpdate();
    QCOMPARE(stored(), lastFM->header()->saveState());
    QVERIFY(!window.areColumnsChanged());

    // A moved column is marked the same way.
    window.slot_treeStationsColumnMoved(&other, 1, 1, 2);
    QVERIFY(window.areColumnsChanged());
    window.slot_treeStationsColumnMoved(lastFM, 1, 1, 2);
    for (int i = 0; i < 5; ++i)
        window.slot_displayTimerUpdate();
    QVERIFY(!window.areColumnsChanged());
}

void TestVantreloPlayback::playWithoutCurrentStreamDoesNothing()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    CoreWindow window;
    window.streamManager().setCurrentStream(nullptr);
    window.slot_Play();
    QCOMPARE(window.playing(), QStringLiteral("1 2 3"));
    QCOMPARE(window.current(), 0);
    QCOMPARE(window.streamManager().pendingStreams().size(), 0);
    QCOMPARE(boxes.count(), 0);
}

void TestVantreloPlayback::toggleStopsAStationThatConnects()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    CoreWindow window;
    for (int i = 1; i <= 3; ++i)
        window.fake(i)->setOpen(false);
    window.fake(2)->setBusy(true);
    QVERIFY(window.isStreamBusy());
    const quint64 serial = window.fake(2)->connectionSerial();
    window.slot_TogglePlay();
    // The connecting station was given up (reset), nothing new started.
    QVERIFY(window.fake(2)->connectionSerial() > serial);
    QCOMPARE(window.streamManager().count(), 3);
    QCOMPARE(window.streamManager().pendingStreams().size(), 0);
    QCOMPARE(boxes.count(), 0);
}

void TestVantreloPlayback::confirmStop_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("timeoutMs");
    const QString recordingText =
        QStringLiteral("You are currently recording. Are you sure you wish to stop playing the station?");
    QTest::newRow("nothing records") << false << true << QString() << 10 << int(QT_EXT::MsgNo) << true << -1;
    QTest::newRow("recording, yes") << true << true << recordingText << 10 << int(QT_EXT::MsgYes) << true << 10000;
    QTest::newRow("recording, no") << true << true << recordingText << 10 << int(QT_EXT::MsgNo) << false << 10000;
    QTest::newRow("recording, not asked") << true << false << QString() << 10 << int(QT_EXT::MsgNo) << true << -1;
    QTest::newRow("own text in milliseconds") << false << true << "Leave?" << 2500 << int(QT_EXT::MsgNo) << false
                                              << 2500;
}

void TestVantreloPlayback::confirmStop()
{
    QFETCH(bool, recording);
    QFETCH(bool, ask);
    QFETCH(QString, text);
    QFETCH(int, time);
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(int, timeoutMs);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    boxes.answer(answer);
    CoreWindow window;
    window.fake(2)->setRecording(recording);
    const QString given = text.startsWith(QLatin1String("You are")) ? QString() : text;
    QCOMPARE(window.confirmStop(ask, given, time), result);
    if (timeoutMs < 0) {
        QCOMPARE(boxes.count(), 0);
        return;
    }
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, text);
    QCOMPARE(boxes.last().timeoutMs, timeoutMs);
    QCOMPARE(boxes.last().defaultButton, int(QT_EXT::MsgYes));
}

void TestVantreloPlayback::recordingActionKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("stopAfterTrack");
    // The split given by the caller is "on"; kinds 2, 4, 5 turn it off.
    QTest::newRow("1 a file per track") << 1 << false << true << true << false;
    QTest::newRow("2 one file") << 2 << false << true << false << false;
    QTest::newRow("3 stop after the track") << 3 << false << true << true << true;
    QTest::newRow("4 one file") << 4 << false << true << false << false;
    QTest::newRow("5 one file") << 5 << false << true << false << false;
    QTest::newRow("disabled") << 1 << true << false << true << false;
}

void TestVantreloPlayback::recordingActionKinds()
{
    QFETCH(int, kind);
    QFETCH(bool, disabled);
    QFETCH(bool, allowed);
    QFETCH(bool, split);
    QFETCH(bool, stopAfterTrack);
    CoreWindow window;
    window.setRecordingAction(7, kind, disabled);
    bool splitPerTrack = true;
    bool stopAfter = false;
    QCOMPARE(window.recordingActionMode(7, splitPerTrack, stopAfter), allowed);
    QCOMPARE(splitPerTrack, split);
    QCOMPARE(stopAfter, stopAfterTrack);
    // An action the window does not know starts nothing, and neither does
    // a recording through it.
    QVERIFY(!window.recordingActionMode(8, splitPerTrack, stopAfter));
    window.fake(2)->setOpen(true);
    QVERIFY(!window.startRecording(window.fake(2), true, true, 8));
    QVERIFY(!window.fake(2)->isRecording());
}

void TestVantreloPlayback::stationListRowPlaysItsStation()
{
    CoreWindow window;
    Preset recent = stationFor(QStringLiteral("S3"), QStringLiteral("Station 3"), QStringLiteral("http://127.0.0.1:9/s3"));
    g_recentStations.add(recent);
    QTreeWidget tree;
    auto *row = new QTreeWidgetItem(&tree, {QStringLiteral("Station 3")});
    row->setData(0, Qt::UserRole, QStringLiteral("S3"));
    // An open station's row makes it current.
    window.slot_stationActivated(row, 0);
    QCOMPARE(window.current(), 3);
    QCOMPARE(window.playing(), QStringLiteral("1 2 3"));
    // A row without a station plays nothing.
    auto *empty = new QTreeWidgetItem(&tree, {QStringLiteral("Genre")});
    window.slot_stationActivated(empty, 0);
    QCOMPARE(window.current(), 3);
}

void TestVantreloPlayback::windowBuildsItsObjectsAndIcons()
{
    PlayWindow window;
    // The shared icons are there once the window is built.
    QVERIFY(!g_iconRadioStation.isNull());
    QVERIFY(!g_iconTray.isNull());
    QVERIFY(!streamTypeIcon(1).isNull());
    QVERIFY(streamTypeIcon(5).isNull());

    // A language file that does not load is reported once by the deferred
    // start-up, and the window goes on with its own texts.
    m_settings->settings().SetLangFile(QStringLiteral("Missing.lng"));
    QT_EXT::ScopedMessageBoxAnswers boxes;
    PlayWindow other;
    QVERIFY(!other.languageError().isEmpty());
    QVERIFY(other.languageError().contains(QStringLiteral("Missing.lng")));
    other.slot_selectFavs();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.last().text, other.languageError());
    other.slot_selectFavs();
    QCOMPARE(boxes.requests().size(), 1);
}

void TestVantreloPlayback::playButtonStopsTheCurrentOfThreeStations()
{
    PlayWindow window;
    window.show();
    QList<AppStream *> streams;
    for (const char *name : {"a", "b", "c"}) {
        const QString letter = QString::fromLatin1(name).toUpper();
        AppStream *stream = startAndWaitPlaying(
            window, stationFor("T" + letter, "Station " + letter, m_icy.url("/" + QString::fromLatin1(name))));
        QVERIFY2(stream, name);
        QVERIFY(!streams.contains(stream));
        streams << stream;
    }
    QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().startsWith(QStringLiteral("Ondavia 1.85 - Station C - ")), 10000);
    QCOMPARE(window.status(), QStringLiteral("Playing"));

    // The play button, while stations play, ends the current one, and only
    // that one.
    QTest::mouseClick(window.button("btPlay"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!streams[2]->isOpen(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.windowTitle().contains(QStringLiteral("Station C")), 10000);
    for (int i : {0, 1}) {
        QVERIFY(streams[i]->isOpen());
        QVERIFY(streams[i]->IsPlaying());
        QCOMPARE(streams[i]->GetPlayState(), int(AppStream::PlayStatePlaying));
    }
    QVERIFY(window.status() != QStringLiteral("Playing"));
    // With others still playing, the Play button's tip is about stopping.
    QCOMPARE(window.button("btPlay")->toolTip(), QStringLiteral("Stop playing (Ctrl+P)"));

    // With Ctrl held it ends every station but the current one: the current
    // one stopped already, so none is left.
    QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
    QTest::mouseClick(window.button("btPlay"), Qt::LeftButton, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!streams[0]->isOpen() && !streams[1]->isOpen(), 10000);
    QCOMPARE(window.windowTitle(), QStringLiteral("Ondavia 1.85"));
    QVERIFY(window.status() != QStringLiteral("Playing"));
    // Nothing plays: the tip names the station played last.
    QCOMPARE(window.button("btPlay")->toolTip(), QStringLiteral("Station C (Ctrl+P)"));
}

void TestVantreloPlayback::stopAllAndExit()
{
    PlayWindow window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto startThree = [&](const QString &round) {
        QList<AppStream *> streams;
        for (const char *name : {"a", "b", "c"}) {
            const QString letter = QString::fromLatin1(name).toUpper();
            AppStream *stream = startAndWaitPlaying(window, stationFor("T" + letter + round, "Station " + letter,
                                                                       m_icy.url("/" + QString::fromLatin1(name))));
            if (!stream)
                return QList<AppStream *>();
            streams << stream;
        }
        return streams;
    };

    // The library's playing list and the "Currently Playing" page.
    TreeLibrary *playingList = window.treeTabsFrame()->library();
    QVERIFY(playingList);
    // The browser's pages come with the deferred start-up.
    window.slot_selectFavs();
    CurrentlyPlayingFrame *playingPage = window.currentlyPlayingFrame();
    QVERIFY(playingPage);
    QLabel *pageLogo = playingPage->stationInfoPanel()->logoLabel();

    // The tool bar's Stop All ends all three.
    QList<AppStream *> streams = startThree(QStringLiteral("1"));
    QCOMPARE(streams.size(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(playingList->topLevelItemCount() > 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!pageLogo->pixmap(Qt::ReturnByValue).isNull(), 5000);
    QToolButton *stopAll = window.toolButton("actionStop_All");
    QVERIFY(stopAll);
    QTest::mouseClick(stopAll, Qt::LeftButton, Qt::NoModifier, QPoint(4, stopAll->height() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(!streams[0]->isOpen() && !streams[1]->isOpen() && !streams[2]->isOpen(), 10000);
    QCOMPARE(window.windowTitle(), QStringLiteral("Ondavia 1.85"));
    // Neither the list nor the page shows a station any more.
    QCOMPARE(playingList->topLevelItemCount(), 0);
    QVERIFY(pageLogo->pixmap(Qt::ReturnByValue).isNull());

    // With Ctrl held, File > Stop All keeps the current station.
    streams = startThree(QStringLiteral("2"));
    QCOMPARE(streams.size(), 3);
    {
        QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("File"), QStringLiteral("Stop All")}));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!streams[0]->isOpen() && !streams[1]->isOpen(), 10000);
    QVERIFY(streams[2]->isOpen());
    QCOMPARE(window.currentStream(), streams[2]);
    // The playing list keeps the one left.
    QCOMPARE(playingList->topLevelItemCount(), 1);
    QCOMPARE(playingList->streamOf(playingList->topLevelItem(0)), streams[2]);
    QVERIFY(pageLogo->pixmap(Qt::ReturnByValue).isNull());

    // File > Exit asks before the program ends (refused here: nothing stops).
    QCOMPARE(window.exitQuestions, 0);
    QVERIFY(pickFromMenuBar(window, {QStringLiteral("File"), QStringLiteral("Exit")}));
    QCOMPARE(window.exitQuestions, 1);
    QVERIFY(streams[2]->isOpen());
    window.stopAll(false, false);
}

void TestVantreloPlayback::storedStreamOptionsKeepTheTitles()
{
    // A stream as a saved station list has it: its options stored as JSON,
    // with no title pattern of its own. The titles still show, after the
    // station stopped and started again from the play button too.
    Preset preset = stationFor(QStringLiteral("JT"), QStringLiteral("Stored FM"), m_icy.url(QStringLiteral("/b")));
    preset.currentStream()->setCustomTag(
        QStringLiteral("{\"CustomMetaDataTag\":\"\",\"UserDefinedStream\":false,\"UserDefinedTags\":\"\"}"));
    PlayWindow window;
    window.show();
    auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    QVERIFY(track);
    AppStream *stream = startAndWaitPlaying(window, preset);
    QVERIFY(stream);
    QTRY_VERIFY_WITH_TIMEOUT(track->text().contains(QStringLiteral("First Song")), 15000);
    QVERIFY(window.stopStream(stream, true, false));
    QTRY_VERIFY_WITH_TIMEOUT(!stream->isOpen(), 10000);

    QTest::mouseClick(window.button("btPlay"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isOpen()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    QCOMPARE(window.currentStream()->GetStation().stationID(), QStringLiteral("JT"));
    QTRY_VERIFY_WITH_TIMEOUT(track->text().contains(QStringLiteral("First Song")), 15000);
    window.stopAll(false, false);
}

void TestVantreloPlayback::playButtonAfterPlayStartRestartsTheLastStation()
{
    const Preset preset = stationFor(QStringLiteral("PA"), QStringLiteral("Play Again FM"),
                                     m_icy.url(QStringLiteral("/again")));
    {
        PlayWindow window;
        QVERIFY(startAndWaitPlaying(window, preset));
        window.stopStream(window.currentStream(), true, false);
    }
    g_recentStations.list().clear();

    PlayWindow window;
    window.show();
    window.setStartArguments({QStringLiteral("/play")});
    window.slot_selectFavs();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->IsPlaying(), 15000);
    AppStream *stream = window.currentStream();
    QCOMPARE(stream->stationID(), QStringLiteral("PA"));
    // Nothing was typed into the status line.
    QVERIFY(!window.nowPlayingPanel()->quickSearch());
    const int connections = m_icy.connections("/again");

    QTest::mouseClick(window.button("btPlay"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!stream->isOpen(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Ondavia 1.85"), 10000);
    QVERIFY(window.status() != QStringLiteral("Playing"));
    // Nothing plays: the Play button offers the last station.
    window.updatePlayButtons();
    QCOMPARE(window.button("btPlay")->toolTip(), QStringLiteral("Play Again FM (Ctrl+P)"));

    // Play with nothing playing starts that station again.
    QTest::mouseClick(window.button("btPlay"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->IsPlaying(), 15000);
    QCOMPARE(window.currentStream()->stationID(), QStringLiteral("PA"));
    QCOMPARE(m_icy.connections("/again"), connections + 1);
    QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().startsWith(QStringLiteral("Ondavia 1.85 - Play Again FM - ")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window.status(), QStringLiteral("Playing"), 10000);
    window.stopStream(window.currentStream(), true, false);
}

// "/play" starts the last played favourite as soon as the lists are read:
// it connects while the window makes the station browser's pages, and the
// rest of the start-up still comes (the pages, the favourites shown, the
// help seen, the station's own record), with the station playing.
void TestVantreloPlayback::playStartConnectsBeforeTheBrowserPages()
{
    Preset preset = stationFor(QStringLiteral("EF"), QStringLiteral("Early FM"), m_icy.url(QStringLiteral("/early")));
    preset.setFavorite(true);
    preset.ensureIds();
    QVERIFY(StationFavoritesDatabase::instance()->saveStation(preset, 1));
    m_settings->settings().SetLastPlayedStation(QStringLiteral("EF"));
    QVERIFY(!m_settings->settings().GetHelpShown());

    PlayWindow window;
    window.show();
    TreeTabsFrame *browser = window.treeTabsFrame();
    QVERIFY(browser);
    QVERIFY(!window.categoryPanel(3));
    FirstPageWatch watch(window, browser);
    qApp->installEventFilter(&watch);
    window.setStartArguments({QStringLiteral("/play")});
    window.slot_selectFavs();
    qApp->removeEventFilter(&watch);

    QVERIFY(watch.seen);
    QCOMPARE(watch.stationId, QStringLiteral("EF"));
    QVERIFY(watch.connecting);
    // The rest of the start-up is there once the start-up returns.
    QVERIFY(window.categoryPanel(3));
    QCOMPARE(browser->currentCategoryId(), 3);
    QVERIFY(m_settings->settings().GetHelpShown());
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->IsPlaying(), 15000);
    AppStream *stream = window.currentStream();
    QCOMPARE(stream->stationID(), QStringLiteral("EF"));
    // The favourite's own record plays: its name, not the address.
    QCOMPARE(stream->GetStation().name(), QStringLiteral("Early FM"));
    QTRY_COMPARE_WITH_TIMEOUT(window.status(), QStringLiteral("Playing"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().startsWith(QStringLiteral("Ondavia 1.85 - Early FM - ")), 10000);
    window.stopStream(stream, true, false);
}

// Without a sound server the engine would fall back to the no-sound device:
// the window reports the sound start as failed and never says "Playing".
void TestVantreloPlayback::soundThatCannotStartNeverClaimsToPlay()
{
    const Preset preset = stationFor(QStringLiteral("NS"), QStringLiteral("Silent FM"), m_icy.url(QStringLiteral("/a")));
    {
        PlayWindow window;
        QVERIFY(startAndWaitPlaying(window, preset));
        window.stopStream(window.currentStream(), true, false);
    }
    g_recentStations.list().clear();

    // No engine, no chosen no-sound device, a sound server that is not there.
    BASS_Free();
    const QByteArray device = qgetenv("ONDAVIA_AUDIO_DEVICE");
    const QByteArray server = qgetenv("PULSE_SERVER");
    qunsetenv("ONDAVIA_AUDIO_DEVICE");
    qputenv("PULSE_SERVER", "unix:/nonexistent/ondavia-test/native");
    auto restore = qScopeGuard([&] {
        BASS_Free();
        qputenv("ONDAVIA_AUDIO_DEVICE", device);
        if (server.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", server);
        BASS_DEVICEINFO info;
        BASS_GetDeviceInfo(0, &info);
    });
    BASS_DEVICEINFO info;
    BASS_GetDeviceInfo(0, &info);

    QT_EXT::ScopedMessageBoxAnswers boxes;
    PlayWindow window;
    window.show();
    QStringList shown;
    window.setStartArguments({QStringLiteral("/play")});
    window.slot_selectFavs();
    QVERIFY(!window.isSoundReady());
    // The attempts left, made at once instead of a second apart.
    while (window.soundAttempts() < Vantrelo::MaxSoundAttempts) {
        shown << window.status();
        window.initSoundSystem();
    }
    // The retry the ninth failure left on its timer has come and gone: all
    // that the failures start has run.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isSoundRetryPending(), 5000);
    QCOMPARE(window.soundAttempts(), Vantrelo::MaxSoundAttempts);
    shown << window.status();
    QVERIFY(!window.isSoundReady());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Critical);
    QCOMPARE(boxes.last().text, QStringLiteral("Failed to initialize sound libraries\n\nCan't find a free/valid driver"));
    QVERIFY2(!shown.contains(QStringLiteral("Playing")), qPrintable(shown.join(", ")));
    QVERIFY(!window.streamManager().anyOpen());
    QVERIFY(window.currentStream() == nullptr || !window.currentStream()->IsPlaying());
    QCOMPARE(window.windowTitle(), QStringLiteral("Ondavia 1.85"));

    // The no-sound device chosen in the settings is used.
    m_settings->settings().SetSoundDevice(0);
    PlayWindow chosen;
    QVERIFY(chosen.initSoundSystem());
    QCOMPARE(BASS_GetDevice(), DWORD(0));
}

void TestVantreloPlayback::lastFmAddressReplacesThePlayingLastFmStation_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("another Last.fm station") << "lastfm://artist/Beta" << true;
    QTest::newRow("the Last.fm site") << "http://www.last.fm/listen/artist/Beta" << true;
    QTest::newRow("a radio station") << "http://127.0.0.1:9/other" << false;
}

void TestVantreloPlayback::lastFmAddressReplacesThePlayingLastFmStation()
{
    QFETCH(QString, address);
    QFETCH(bool, replaced);
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgNo);
    // Several stations may play at once; the first is a Last.fm station.
    CoreWindow window;
    FakeAppStream *lastFm = window.fake(1);
    lastFm->setStation(QStringLiteral("L1"), QStringLiteral("lastfm://artist/Alpha"));
    QVERIFY(lastFm->isLastFM());
    const int stopsBefore = lastFm->stops;

    AppStream *started = window.connectURL(address);
    QCOMPARE(lastFm->stops - stopsBefore, replaced ? 1 : 0);
    QCOMPARE(lastFm->isOpen(), !replaced);
    QVERIFY(window.fake(2)->isOpen() && window.fake(3)->isOpen());
    QCOMPARE(window.isLastFMReplacePending(), replaced);
    if (!replaced)
        return;
    // Nothing connects until the stop has gone through: the address comes
    // back as the window's connect event, and then a stream takes it.
    QVERIFY(!started);
    auto streamFor = [&window, &address] {
        for (const auto &stream : window.streamManager().streams()) {
            if (stream->currentUrl() == address)
                return stream.data();
        }
        return static_cast<AppStream *>(nullptr);
    };
    QVERIFY(!streamFor());
    QCoreApplication::sendPostedEvents(&window, EventTypeConnectURL);
    QVERIFY(!window.isLastFMReplacePending());
    QVERIFY(streamFor());
    // The Last.fm station stopped once only.
    QCOMPARE(lastFm->stops - stopsBefore, 1);
    window.stopAll(false, false);
}

QTEST_MAIN(TestVantreloPlayback)
#include "tst_vantreloplayback.moc"
