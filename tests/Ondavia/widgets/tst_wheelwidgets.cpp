// The wheel-aware widgets: the tray menu and the action that report wheel
// turns, the volume slider that steps by one with Ctrl, and the file
// position slider that reports only the user's moves.
#include "settingsfixture.h"
#include "widgets/appaction.h"
#include "widgets/appvolume.h"
#include "widgets/audiofileslider.h"
#include "widgets/traymenu.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QWheelEvent wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(0, 0), QPoint(0, delta), Qt::NoButton, modifiers,
                       Qt::NoScrollPhase, false);
}

// Which of the two wheel signals fired, as "up", "down" or "" .
template <typename T>
QString firedBy(T *object, const std::function<void()> &turn)
{
    QSignalSpy up(object, &T::signal_mouseWheelUp);
    QSignalSpy down(object, &T::signal_mouseWheelDown);
    turn();
    QStringList fired;
    for (int i = 0; i < up.count(); ++i)
        fired << QStringLiteral("up");
    for (int i = 0; i < down.count(); ++i)
        fired << QStringLiteral("down");
    return fired.join(QLatin1Char(','));
}

} // namespace

class TestWheelWidgets : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }

    void wheelRule_data();
    void trayMenuReportsTheWheel();
    void trayMenuReportsTheWheel_data() { wheelRule_data(); }
    void actionReportsTheWheel();
    void actionReportsTheWheel_data() { wheelRule_data(); }
    void volumeStepsByOneWithCtrl_data();
    void volumeStepsByOneWithCtrl();
    void volumeWithoutCtrlIsThePlainSlider();
    void fileSliderReportsOnlyTheUsersMoves();
    void fileSliderReset();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestWheelWidgets::wheelRule_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("fired");
    // A turn towards the user (negative) is "up", anything else "down".
    QTest::newRow("away") << 120 << "down";
    QTest::newRow("towards") << -120 << "up";
    QTest::newRow("small towards") << -15 << "up";
    QTest::newRow("none") << 0 << "down";
}

void TestWheelWidgets::trayMenuReportsTheWheel()
{
    QFETCH(int, delta);
    QFETCH(QString, fired);
    TrayMenu menu;
    menu.addAction(QStringLiteral("Restore"));
    QWheelEvent overMenu = wheel(delta);
    overMenu.ignore();
    QCOMPARE(firedBy(&menu, [&] { QCoreApplication::sendEvent(&menu, &overMenu); }), fired);
    QVERIFY(overMenu.isAccepted());

    // The desktop's wheel over the tray icon reaches the icon object; the
    // menu watching it reports the same turn and keeps it from the icon.
    QSystemTrayIcon icon;
    menu.watchTrayIcon(&icon);
    QWheelEvent overIcon = wheel(delta);
    bool handled = false;
    QCOMPARE(firedBy(&menu, [&] { handled = QCoreApplication::sendEvent(&icon, &overIcon); }), fired);
    QVERIFY(handled);
}

void TestWheelWidgets::actionReportsTheWheel()
{
    QFETCH(int, delta);
    QFETCH(QString, fired);
    AppAction action(QStringLiteral("Toggle volume mute"), nullptr);
    QWheelEvent direct = wheel(delta);
    QCOMPARE(firedBy(&action, [&] { action.wheelEvent(&direct); }), fired);

    // A button showing the action hands its wheel on.
    QToolButton button;
    button.setDefaultAction(&action);
    action.handWheelFrom(&button);
    QSignalSpy triggered(&action, &QAction::triggered);
    QWheelEvent overButton = wheel(delta);
    QCOMPARE(firedBy(&action, [&] { QCoreApplication::sendEvent(&button, &overButton); }), fired);
    QCOMPARE(triggered.count(), 0);
}

void TestWheelWidgets::volumeStepsByOneWithCtrl_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expected");
    QTest::newRow("50 towards") << 50 << -120 << 49;
    QTest::newRow("50 away") << 50 << 120 << 51;
    QTest::newRow("50 half notch away") << 50 << 60 << 51;
    QTest::newRow("at the maximum") << 100 << 120 << 100;
    QTest::newRow("at the minimum") << 0 << -120 << 0;
}

void TestWheelWidgets::volumeStepsByOneWithCtrl()
{
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(int, expected);
    AppVolume slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setPageStep(5);
    slider.setValue(start);
    QWheelEvent event = wheel(delta, Qt::ControlModifier);
    QCoreApplication::sendEvent(&slider, &event);
    QCOMPARE(slider.value(), expected);
}

void TestWheelWidgets::volumeWithoutCtrlIsThePlainSlider()
{
    AppVolume volume;
    QSlider plain;
    for (QSlider *slider : {static_cast<QSlider *>(&volume), &plain}) {
        slider->setOrientation(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(50);
        QWheelEvent event = wheel(120);
        QCoreApplication::sendEvent(slider, &event);
    }
    QCOMPARE(volume.value(), plain.value());
    QVERIFY(volume.value() != 51);
}

void TestWheelWidgets::fileSliderReportsOnlyTheUsersMoves()
{
    AudioFileSlider slider;
    slider.setOrientation(Qt::Horizontal);
    QSignalSpy reports(&slider, &AudioFileSlider::signal_updatePos);
    QVERIFY(!slider.hasTracking());
    QVERIFY(!slider.muted);

    // A new file: set by the program with the reports off.
    slider.setNotify(false);
    slider.setRange(0, 240);
    slider.setValue(0);
    slider.setValue(30);
    slider.setNotify(true);
    QCOMPARE(reports.count(), 0);

    // The user drags the handle: every move, and once more on release.
    slider.setSliderDown(true);
    slider.setSliderPosition(60);
    slider.setSliderPosition(90);
    QCOMPARE(slider.value(), 30);
    slider.setSliderDown(false);
    QCOMPARE(slider.value(), 90);
    QList<int> positions;
    for (const QList<QVariant> &report : qAsConst(reports))
        positions << report.at(0).toInt();
    QCOMPARE(positions, (QList<int>{60, 90, 90}));

    // With the reports off even a drag is silent.
    reports.clear();
    slider.setNotify(false);
    slider.setSliderDown(true);
    slider.setSliderPosition(120);
    slider.setSliderDown(false);
    QCOMPARE(reports.count(), 0);
    QCOMPARE(slider.value(), 120);
}

void TestWheelWidgets::fileSliderReset()
{
    AudioFileSlider slider;
    slider.setNotify(false);
    slider.setRange(0, 100);
    slider.setValue(40);
    slider.reset();
    QCOMPARE(slider.minimum(), 0);
    QCOMPARE(slider.maximum(), 0);
    QCOMPARE(slider.value(), 0);
    QCOMPARE(slider.sliderPosition(), 0);
}

QTEST_MAIN(TestWheelWidgets)
#include "tst_wheelwidgets.moc"
