// The main window's status bar, its labels and label menu, and the level
// meters fed by the quick timer, driven the way the user reaches them.
#include "core/programobjects.h"
#include "fakeanalysisstream.h"
#include "mainwindow/vantrelo.h"
#include "menurunner.h"
#include "presets/presets.h"
#include "settingsfixture.h"
#include "widgets/appstatusbar.h"
#include "widgets/favoritestabwidget.h"
#include "widgets/maininfopanel.h"
#include "widgets/peakmeter.h"

#include <QLabel>
#include <QTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A window whose streams are analysis doubles.
class MeterWindow : public Vantrelo
{
public:
    MeterWindow() : Vantrelo(std::make_unique<FakeAnalysisStreamManager>(), nullptr) {}

    FakeAnalysisStream *addPlayingStream()
    {
        auto *stream = static_cast<FakeAnalysisStream *>(streamManager().createStream(QString()));
        stream->handle = 1;
        stream->playing = true;
        streamManager().setCurrentStream(stream);
        return stream;
    }
};

// Counts the key presses an object receives.
class KeyWatcher : public QObject
{
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(event)->key();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestVantreloStatusBar : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        g_quickPresets.clear(false);
        g_toolbarPresets.clear(false);
        g_toolbarPresets.setName(QStringLiteral("presets"), true);
    }
    void cleanup() { m_settings.reset(); }

    void rightClickChoosesTheShownLabels();
    void statusLabelsInTheirOrder_data();
    void statusLabelsInTheirOrder();
    void aMissingLabelIsSkipped();
    void quickTimerFeedsTheMeters();
    void metersStayOffWhenSwitchedOff();
    void quickTimerRunsWhileTheWindowShows();
    void quickTimerRestsWhileTheMetersHaveNothingToShow();
    void favoritesTabsHandKeysToTheWindow();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloStatusBar::rightClickChoosesTheShownLabels()
{
    Vantrelo window;
    auto *bar = qobject_cast<AppStatusBar *>(window.statusBar());
    QVERIFY(bar);
    QCOMPARE(bar->objectName(), QStringLiteral("statusBar"));
    QCOMPARE(bar->maximumHeight(), 24);
    auto *recorded = window.findChild<QLabel *>(QStringLiteral("lblRecordTime"));
    auto *played = window.findChild<QLabel *>(QStringLiteral("lblTime"));
    auto *size = window.findChild<QLabel *>(QStringLiteral("lblRecordSize"));
    QVERIFY(recorded && played && size);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(recorded->isVisible());
    QSignalSpy changed(bar, &AppStatusBar::signal_statusLabelChanged);
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({QStringLiteral("Show time recorded")});
    // An empty part of the bar, left of the read-outs.
    const QPoint click = bar->mapTo(&window, QPoint(10, bar->height() / 2));
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier, click);
    QCOMPARE(picks.count(), 1);
    QVERIFY(picks.missed().isEmpty());
    QCOMPARE(m_settings->settings().GetStatusBarLabels(), 54);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!recorded->isVisible());
    QVERIFY(played->isVisible());
    QVERIFY(size->isVisible());

    // Ticking it again brings it back.
    picks.pick({QStringLiteral("Show time recorded")});
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier, click);
    QCOMPARE(m_settings->settings().GetStatusBarLabels(), 62);
    QVERIFY(recorded->isVisible());
}

void TestVantreloStatusBar::statusLabelsInTheirOrder_data()
{
    QTest::addColumn<int>("labels");
    QTest::addColumn<QStringList>("shown");
    // 0 shows all five: remaining, recorded, size, played, scrobbling.
    QTest::newRow("all") << 0
                         << QStringList{QStringLiteral("lblRemainTime"), QStringLiteral("lblRecordTime"),
                                        QStringLiteral("lblRecordSize"), QStringLiteral("lblTime"),
                                        QStringLiteral("lblScrobbling")};
    QTest::newRow("played and scrobbling") << 36 << QStringList{QStringLiteral("lblTime"), QStringLiteral("lblScrobbling")};
    QTest::newRow("remaining only") << 2 << QStringList{QStringLiteral("lblRemainTime")};
    QTest::newRow("recorded and size") << 24
                                       << QStringList{QStringLiteral("lblRecordTime"), QStringLiteral("lblRecordSize")};
}

void TestVantreloStatusBar::statusLabelsInTheirOrder()
{
    QFETCH(int, labels);
    QFETCH(QStringList, shown);
    Vantrelo window;
    // Read-outs with something in them, so that each takes its own room.
    for (const char *name : {"lblRemainTime", "lblRecordTime", "lblRecordSize", "lblTime", "lblScrobbling"})
        window.findChild<QLabel *>(QLatin1String(name))->setText(QStringLiteral("00:00"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A different choice first, so that the labels move.
    m_settings->settings().SetStatusBarLabels(labels == 0 ? 36 : 0);
    window.slot_statusLabelChanged();
    m_settings->settings().SetStatusBarLabels(labels);
    window.slot_statusLabelChanged();
    QCoreApplication::processEvents();

    const QStringList all{QStringLiteral("lblRemainTime"), QStringLiteral("lblRecordTime"),
                          QStringLiteral("lblRecordSize"), QStringLiteral("lblTime"), QStringLiteral("lblScrobbling")};
    QList<QPair<int, QString>> visible;
    for (const QString &name : all) {
        QWidget *label = window.findChild<QWidget *>(name);
        QVERIFY2(label, qPrintable(name));
        if (label->isVisible()) {
            QCOMPARE(label->parentWidget(), window.statusBar());
            visible << qMakePair(label->mapTo(window.statusBar(), QPoint(0, 0)).x(), name);
        }
    }
    std::sort(visible.begin(), visible.end());
    for (int i = 1; i < visible.size(); ++i)
        QVERIFY(visible.at(i).first > visible.at(i - 1).first);
    QStringList leftToRight;
    for (const auto &entry : qAsConst(visible))
        leftToRight << entry.second;
    QCOMPARE(leftToRight, shown);
    // They stand at the bar's right end, after the equaliser button.
    QWidget *equalizer = window.findChild<QWidget *>(QStringLiteral("btEqualizer"));
    QVERIFY(equalizer);
    QVERIFY(visible.first().first > equalizer->geometry().left());
}

void TestVantreloStatusBar::aMissingLabelIsSkipped()
{
    Vantrelo window;
    window.showStatusLabel(nullptr);
    window.hideStatusLabel(nullptr);
    // Labels the window owns come and go; a label that is not there changes
    // nothing.
    auto *played = window.findChild<QWidget *>(QStringLiteral("lblTime"));
    window.hideStatusLabel(played);
    QVERIFY(played->isHidden());
    QVERIFY(played->parentWidget() != window.statusBar() || played->isHidden());
    window.showStatusLabel(played);
    QVERIFY(!played->isHidden());
}

void TestVantreloStatusBar::quickTimerFeedsTheMeters()
{
    MeterWindow window;
    // The now-playing panel's meters.
    PeakMeter *left = window.levelMeter(0);
    PeakMeter *right = window.levelMeter(1);
    QVERIFY(left && right);
    QVERIFY(left->parentWidget() && right->parentWidget());
    QVERIFY(window.nowPlayingPanel()->isAncestorOf(left));
    window.slot_quickTimerUpdate();
    QVERIFY(!left->isLevelShown());
    // Their colours come from the settings (no background stored: the dark
    // theme's "#595959"); the strip between them is the left meter's.
    m_settings->settings().SetPeakBarColorTop(QStringLiteral("#102030"));
    window.setupLevelMeters();
    QCOMPARE(left->backgroundColor(), QColor(0x59, 0x59, 0x59));
    QCOMPARE(left->barTopColor(), QColor(0x10, 0x20, 0x30));
    QCOMPARE(right->barBottomColor(), QColor(0xff, 0xff, 0x7f));
    QCOMPARE(left->separatorWidth(), 1);
    QCOMPARE(right->separatorWidth(), 0);

    FakeAnalysisStream *stream = window.addPlayingStream();
    stream->leftLevel = 16384;
    stream->rightLevel = 8192;
    window.slot_quickTimerUpdate();
    QCOMPARE(left->level(), 50);
    QCOMPARE(right->level(), 25);
    QVERIFY(left->isLevelShown());
    QVERIFY(right->isLevelShown());

    // Paused (the channel open, not playing): the meters keep what they
    // showed.
    stream->playing = false;
    stream->leftLevel = 0;
    stream->rightLevel = 0;
    window.slot_quickTimerUpdate();
    QCOMPARE(left->level(), 50);
    QCOMPARE(right->level(), 25);
    QVERIFY(left->isLevelShown());

    // Nothing playing any more: the panel empties and the meters with it.
    window.clearNowPlaying();
    QVERIFY(!left->isLevelShown());
    QVERIFY(!right->isLevelShown());
    stream->handle = 0;
}

void TestVantreloStatusBar::metersStayOffWhenSwitchedOff()
{
    m_settings->settings().SetShowSpectrumBars(false);
    MeterWindow window;
    PeakMeter *left = window.levelMeter(0);
    QVERIFY(left);
    FakeAnalysisStream *stream = window.addPlayingStream();
    stream->leftLevel = 16384;
    // Switching it on later counts from the next start of the window.
    m_settings->settings().SetShowSpectrumBars(true);
    window.slot_quickTimerUpdate();
    QVERIFY(!left->isLevelShown());
    QCOMPARE(left->level(), 0);
    stream->handle = 0;
}

void TestVantreloStatusBar::quickTimerRunsWhileTheWindowShows()
{
    Vantrelo window;
    QTimer *quick = window.quickTimer();
    QVERIFY(quick);
    QCOMPARE(quick->interval(), 75);
    QCOMPARE(window.displayTimer()->interval(), 1000);
    QVERIFY(window.displayTimer()->isActive());
    // Not shown yet: nobody sees the meters.
    QVERIFY(!quick->isActive());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(quick->isActive());
    window.hide();
    QVERIFY(!quick->isActive());
    // The display timer goes on (the streams' seconds, the read-outs).
    QVERIFY(window.displayTimer()->isActive());
    window.show();
    QVERIFY(quick->isActive());
    window.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!quick->isActive());
    window.setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(quick->isActive());
}

void TestVantreloStatusBar::quickTimerRestsWhileTheMetersHaveNothingToShow()
{
    MeterWindow window;
    QTimer *quick = window.quickTimer();
    PeakMeter *left = window.levelMeter(0);
    QVERIFY(quick && left);
    FakeAnalysisStream *stream = window.addPlayingStream();
    stream->leftLevel = 16384;
    stream->rightLevel = 16384;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(left->level(), 50);
    QVERIFY(quick->isActive());

    // Silence: the meters fall to nothing and stay there without a tick.
    stream->leftLevel = 0;
    stream->rightLevel = 0;
    QTRY_VERIFY(!quick->isActive());
    QCOMPARE(left->level(), 0);
    QVERIFY(left->isLevelShown());
    // Still silent: the display tick leaves the timer resting.
    window.slot_displayTimerUpdate();
    QVERIFY(!quick->isActive());
    // A sound again: the next display tick starts the meters moving.
    stream->leftLevel = 8192;
    window.slot_displayTimerUpdate();
    QVERIFY(quick->isActive());
    QTRY_COMPARE(left->level(), 25);

    // Paused: the levels stay as they were, with no tick to keep them.
    stream->playing = false;
    QTRY_VERIFY(!quick->isActive());
    QCOMPARE(left->level(), 25);
    window.slot_displayTimerUpdate();
    QVERIFY(!quick->isActive());
    // Playing again while hidden: nobody sees the meters.
    stream->playing = true;
    window.hide();
    window.slot_displayTimerUpdate();
    QVERIFY(!quick->isActive());
    window.show();
    QVERIFY(quick->isActive());

    // Resting with nothing playing, then the stream plays: the meters move
    // at once, with no display tick between.
    stream->playing = false;
    QTRY_VERIFY(!quick->isActive());
    stream->playing = true;
    window.setStreamState(stream, AppStream::PlayStatePlaying, true);
    QVERIFY(quick->isActive());
    stream->handle = 0;
}

void TestVantreloStatusBar::favoritesTabsHandKeysToTheWindow()
{
    Vantrelo window;
    g_mainWindow = &window;
    auto *tabs = new FavoritesTabWidget(window.centralWidget());
    tabs->addTab(new QWidget, QStringLiteral("a"));
    KeyWatcher watcher;
    window.installEventFilter(&watcher);
    QTest::keyClick(tabs, Qt::Key_F5);
    g_mainWindow = nullptr;
    // Once, not again on the way up.
    QCOMPARE(watcher.keys, QList<int>{Qt::Key_F5});
}

QTEST_MAIN(TestVantreloStatusBar)
#include "tst_vantrelostatusbar.moc"
