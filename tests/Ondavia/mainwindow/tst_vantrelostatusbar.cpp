// The main window's status bar, its label menu and the level meters fed by
// the quick timer, driven the way the user reaches them.
#include "core/programobjects.h"
#include "fakeanalysisstream.h"
#include "mainwindow/vantrelo.h"
#include "menurunner.h"
#include "presets/presets.h"
#include "settingsfixture.h"
#include "widgets/appstatusbar.h"
#include "widgets/favoritestabwidget.h"
#include "widgets/peakmeter.h"

#include <QLabel>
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
    void quickTimerFeedsTheMeters();
    void metersStayOffWhenSwitchedOff();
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
    // The status line came over to the new bar.
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblStatus"));
    QVERIFY(status);
    QCOMPARE(status->parentWidget(), bar);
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
    const QPoint click = bar->mapTo(&window, QPoint(bar->width() / 2, bar->height() / 2));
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

void TestVantreloStatusBar::quickTimerFeedsTheMeters()
{
    MeterWindow window;
    // The now-playing panel's meters, by their names.
    auto *left = new PeakMeter(&window);
    left->setObjectName(QStringLiteral("lblSpectrum1"));
    auto *right = new PeakMeter(&window);
    right->setObjectName(QStringLiteral("lblSpectrum2"));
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

    // Stopped: the meters empty.
    stream->playing = false;
    window.slot_quickTimerUpdate();
    QVERIFY(!left->isLevelShown());
    QVERIFY(!right->isLevelShown());
    stream->handle = 0;
}

void TestVantreloStatusBar::metersStayOffWhenSwitchedOff()
{
    m_settings->settings().SetShowSpectrumBars(false);
    MeterWindow window;
    auto *left = new PeakMeter(&window);
    left->setObjectName(QStringLiteral("lblSpectrum1"));
    FakeAnalysisStream *stream = window.addPlayingStream();
    stream->leftLevel = 16384;
    // Switching it on later counts from the next start of the window.
    m_settings->settings().SetShowSpectrumBars(true);
    window.slot_quickTimerUpdate();
    QVERIFY(!left->isLevelShown());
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
