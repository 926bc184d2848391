// The mini player alone, its main window a recording double: its two
// layouts and their place on the screen, what the window's calls show on
// it, and what its controls, the wheel, the mouse and the close box ask of
// the window.
#include "fakemainwindow.h"
#include "settingsfixture.h"
#include "widgets/infopanel.h"
#include "widgets/minipanel.h"
#include "settings/spectrumsettings.h"
#include "widgets/spectrumwidget.h"

#include "environment.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

using TestSupport::FakeMainWindow;

class TestMiniPanel : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_settings.reset(new SettingsFixture); }
    void cleanup() { m_settings.reset(); }
    void layoutSizeAndPlace_data();
    void layoutSizeAndPlace();
    void openStreamsCounterAndTips();
    void volumeReadOut();
    void longInfoTextIsLeftAligned();
    void controlsAskTheWindow();
    void wheelSelectsStreams();
    void mouseOverMakesItOpaque();
    void closeBoxHidesAndRestoresLater();
    void minimizeSlotHidesThePanel();
    void trayMenuAndMinimiseToTray_data();
    void trayMenuAndMinimiseToTray();

private:
    QScopedPointer<SettingsFixture> m_settings;
};

void TestMiniPanel::layoutSizeAndPlace_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bars");
    QTest::newRow("horizontal") << 1 << "frmMiniPanel" << QSize(374, 84) << 24;
    QTest::newRow("vertical") << 2 << "frmMiniPanelVertical" << QSize(140, 275) << 16;
}

void TestMiniPanel::layoutSizeAndPlace()
{
    QFETCH(int, orientation);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, bars);
    FakeMainWindow window;
    MiniPanel panel(orientation);
    QCOMPARE(panel.objectName(), name);
    QCOMPARE(panel.size(), size);
    QCOMPARE(panel.minimumSize(), size);
    QCOMPARE(panel.maximumSize(), size);
    // The bottom-right corner of the primary screen's free area.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(panel.pos(), QPoint(free.right() + 1 - size.width(), free.bottom() + 1 - size.height()));
    // Shown, the window's frame with it stays in the corner of the free area.
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTRY_COMPARE(panel.frameGeometry().bottomRight(), free.bottomRight());
    QVERIFY(free.contains(panel.frameGeometry()));
    QVERIFY(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(panel.windowFlags().testFlag(Qt::Tool));

    // The bar count belongs to the layout, whatever the record says.
    SpectrumSettings settings;
    settings.bars = 30;
    panel.setSpectrumSettings(settings);
    auto *frame = panel.findChild<InfoPanel *>(QStringLiteral("frameInfo"));
    QVERIFY(frame && frame->leftSpectrum());
    QCOMPARE(frame->leftSpectrum()->settings().bars, bars);
    QCOMPARE(frame->rightSpectrum()->settings().bars, bars);
}

void TestMiniPanel::openStreamsCounterAndTips()
{
    FakeMainWindow window;
    MiniPanel panel(2);
    panel.show();
    auto *previous = panel.findChild<QPushButton *>(QStringLiteral("btLyrics"));
    auto *next = panel.findChild<QPushButton *>(QStringLiteral("btArtistInfo"));
    auto *counter = panel.findChild<QPushButton *>(QStringLiteral("btAddFav"));
    QVERIFY(previous && next && counter);
    panel.setPlaying(true);

    // Three streams with the second current, as the window hands them over.
    const QString list = QStringLiteral("One FM\nTwo FM\nThree FM");
    panel.setStreamCount(QStringLiteral("2/3"), list, QStringLiteral("One FM"), QStringLiteral("Three FM"));
    QCOMPARE(counter->text(), QStringLiteral("2/3"));
    QCOMPARE(counter->toolTip(), list);
    QCOMPARE(previous->toolTip(), QStringLiteral("One FM"));
    QCOMPARE(next->toolTip(), QStringLiteral("Three FM"));
    QVERIFY(previous->isVisible() && next->isVisible() && counter->isVisible());

    // One stream: the three buttons go.
    panel.setStreamCount(QString(), QString(), QString(), QString());
    QVERIFY(!previous->isVisible());
    QVERIFY(!next->isVisible());
    QVERIFY(!counter->isVisible());
}

void TestMiniPanel::volumeReadOut()
{
    FakeMainWindow window;
    MiniPanel panel(1);
    auto *slider = panel.findChild<QSlider *>(QStringLiteral("sldVolume"));
    QVERIFY(slider);
    panel.setVolume(40, 0);
    QCOMPARE(slider->toolTip(), QStringLiteral("Volume: 40%"));
    QCOMPARE(slider->value(), 40);
    // The window's own read-out does not come back as a change.
    QVERIFY(window.calls(QStringLiteral("setMiniPlayerVolume")).isEmpty());
    // The user's move does.
    slider->setValue(55);
    QCOMPARE(window.calls(QStringLiteral("setMiniPlayerVolume")), QList<QVariantList>{{55}});
}

void TestMiniPanel::longInfoTextIsLeftAligned()
{
    FakeMainWindow window;
    MiniPanel panel(1);
    auto *info = panel.findChild<QLabel *>(QStringLiteral("lblInfo"));
    QVERIFY(info);
    const QFontMetrics metrics(info->font());
    // Widen a text until it is just wider than the line.
    QString text = QStringLiteral("i");
    while (metrics.horizontalAdvance(text) <= info->width())
        text += QLatin1Char('i');
    panel.setInfoText(text, QStringLiteral("tip"));
    QCOMPARE(info->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(info->toolTip(), QStringLiteral("tip"));
    text.chop(1);
    panel.setInfoText(text);
    QCOMPARE(info->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(info->toolTip(), QString());
}

void TestMiniPanel::controlsAskTheWindow()
{
    FakeMainWindow window;
    MiniPanel panel(2);
    panel.show();
    panel.setPlaying(true);
    panel.setStreamCount(QStringLiteral("1/2"), QStringLiteral("A\nB"), QStringLiteral("B"), QStringLiteral("B"));
    auto *stop = panel.findChild<QPushButton *>(QStringLiteral("btStop"));
    auto *next = panel.findChild<QPushButton *>(QStringLiteral("btArtistInfo"));
    auto *orientation = panel.findChild<QPushButton *>(QStringLiteral("btOrientation"));
    auto *nextTrack = panel.findChild<QPushButton *>(QStringLiteral("btExpand"));
    QVERIFY(stop && next && orientation && nextTrack);

    // While playing the button stops, and passes Ctrl on to the window,
    // which then stops every stream but the current one.
    {
        QT_EXT::ScopedKeyboardModifiers held(Qt::ControlModifier);
        QTest::mouseClick(stop, Qt::LeftButton, Qt::ControlModifier);
    }
    QCOMPARE(window.calls(QStringLiteral("togglePlay")), QList<QVariantList>{{true}});
    // While nothing plays it plays (the current station again, else the
    // selected one), stopping nothing, with no Ctrl handling.
    panel.setPlaying(false);
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(window.calls(QStringLiteral("play")), QList<QVariantList>{{true}});
    QCOMPARE(window.calls(QStringLiteral("togglePlay")).size(), 1);

    // The next-station button only selects the next stream.
    panel.setPlaying(true);
    window.log.clear();
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(window.log.size(), 1);
    QCOMPARE(window.log.first().first, QStringLiteral("selectNextStream"));

    QTest::mouseClick(orientation, Qt::LeftButton);
    QCOMPARE(window.calls(QStringLiteral("toggleMiniPanelOrientation")).size(), 1);
    QTest::mouseClick(nextTrack, Qt::LeftButton);
    QCOMPARE(window.calls(QStringLiteral("nextTrack")).size(), 1);
}

void TestMiniPanel::wheelSelectsStreams()
{
    FakeMainWindow window;
    MiniPanel panel(1);
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(4, 4), QPointF(4, 4), QPoint(0, 0), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&panel, &event);
    };
    // Towards the user: the previous stream; away: the next.
    wheel(-120);
    QCOMPARE(window.log.size(), 1);
    QCOMPARE(window.log.last().first, QStringLiteral("selectPreviousStream"));
    wheel(120);
    QCOMPARE(window.log.size(), 2);
    QCOMPARE(window.log.last().first, QStringLiteral("selectNextStream"));
}

void TestMiniPanel::mouseOverMakesItOpaque()
{
    FakeMainWindow window;
    MiniPanel panel(1);
    // The window system keeps the opacity in 1/255 steps.
    auto near = [](double a, double b) { return qAbs(a - b) < 0.01; };
    QVERIFY(near(panel.windowOpacity(), 0.75));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&panel, &enter);
    QCOMPARE(panel.windowOpacity(), 1.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&panel, &leave);
    QVERIFY(near(panel.windowOpacity(), 0.75));
}

// The panel's minimise slot: it takes the focus and hides, and the window
// is not told (no close).
void TestMiniPanel::minimizeSlotHidesThePanel()
{
    FakeMainWindow window;
    MiniPanel panel(2);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.slot_Minimize();
    QVERIFY(!panel.isVisible());
    QVERIFY(window.calls(QStringLiteral("restoreFromMiniPlayer")).isEmpty());
}

void TestMiniPanel::closeBoxHidesAndRestoresLater()
{
    FakeMainWindow window;
    auto *panel = new MiniPanel(2);
    QPointer<MiniPanel> alive(panel);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->exitTimer()->interval(), 500);
    panel->exitTimer()->setInterval(1);
    panel->close();
    // Hidden at once, not destroyed; the window hears of it only later.
    QVERIFY(!panel->isVisible());
    QVERIFY(alive);
    QVERIFY(window.calls(QStringLiteral("restoreFromMiniPlayer")).isEmpty());
    QTRY_COMPARE(window.calls(QStringLiteral("restoreFromMiniPlayer")).size(), 1);
    QVERIFY(alive);
    delete panel;
}

void TestMiniPanel::trayMenuAndMinimiseToTray_data()
{
    QTest::addColumn<bool>("toTray");
    QTest::newRow("minimise goes to the tray") << true;
    QTest::newRow("plain minimise") << false;
}

void TestMiniPanel::trayMenuAndMinimiseToTray()
{
    QFETCH(bool, toTray);
    FakeMainWindow window;
    window.minimizeToTrayActive = toTray;
    MiniPanel panel(1);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The right click opens the tray menu as the mini player's own.
    emit panel.customContextMenuRequested(QPoint(5, 6));
    QCOMPARE(window.calls(QStringLiteral("showMiniPlayerTrayMenu")),
             QList<QVariantList>{{panel.mapToGlobal(QPoint(5, 6))}});
    QVERIFY(window.calls(QStringLiteral("showTrayMenu")).isEmpty());
    // Minimised: the window hears of it when minimising goes to the tray.
    panel.showMinimized();
    QCOMPARE(window.count(QStringLiteral("miniPlayerMinimizedToTray")), toTray ? 1 : 0);
}

QTEST_MAIN(TestMiniPanel)
#include "tst_minipanel.moc"
