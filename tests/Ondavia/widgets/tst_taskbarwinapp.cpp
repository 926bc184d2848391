// The taskbar buttons' records, their switching with the player's state and
// the routing of their clicks.
#include "widgets/taskbarwinapp.h"

#include <QSignalSpy>
#include <QtTest>

// The bars are made with a null argument and no taskbar behind them, so the tests look at the
// button records and the signals, which work without one.
class TestTaskBarWinApp : public QObject
{
    Q_OBJECT

private slots:
    void initialButtons();
    void playingSwitchesPlayAndRecord();
    void muteKeepsItsTooltip();
    void lastOverlaySetStays();
    void clicksRouteToTheirSignal_data();
    void clicksRouteToTheirSignal();
};

void TestTaskBarWinApp::initialButtons()
{
    // One row per button, in the order the bar gives them, since the two lists are compared index
    // by index.
    struct Row { int id; const char *icon; const char *tip; bool enabled; };
    const Row rows[] = {
        {100, ":/Vantrelo/Resources/speaker_medium_16.png", "Toggle volume mute", true},
        {101, ":/Vantrelo/Resources/play_large.png", "Start playing", true},
        {102, ":/Vantrelo/Resources/Recording_Mini.png", "Start recording", false},
        {105, ":/Vantrelo/Resources/forward.png", "Next track", false},
    };
    const auto buttons = TaskBarWinApp::initialButtons();
    // A failed check leaves the test here, so the loop below does not read past a shorter list.
    QCOMPARE(buttons.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(buttons.at(i)->id, rows[i].id);
        QCOMPARE(buttons.at(i)->iconPath, QLatin1String(rows[i].icon));
        QCOMPARE(buttons.at(i)->tooltip, QLatin1String(rows[i].tip));
        QCOMPARE(buttons.at(i)->enabled, rows[i].enabled);
    }
    TaskBarWinApp bar(nullptr);
    // No taskbar here: adding shows nothing and changes no record.
    bar.addButtons();
    QCOMPARE(bar.thumbnailButtonCount(), 0);
    // The ids 103 and 104 have no button record, yet clicks with them are still routed to a
    // signal, as the click test shows.
    QVERIFY(!bar.button(103));
    QVERIFY(!bar.button(104));
}

void TestTaskBarWinApp::playingSwitchesPlayAndRecord()
{
    TaskBarWinApp bar(nullptr);
    // One call changes two records: 101 gets the stop picture and text, and 102 becomes enabled.
    bar.setPlaying(true);
    QCOMPARE(bar.button(101)->iconPath, QStringLiteral(":/Vantrelo/Resources/stop_large.png"));
    QCOMPARE(bar.button(101)->tooltip, QStringLiteral("Stop playing"));
    QVERIFY(bar.button(102)->enabled);
    bar.setPlaying(false);
    QCOMPARE(bar.button(101)->iconPath, QStringLiteral(":/Vantrelo/Resources/play_large.png"));
    QCOMPARE(bar.button(101)->tooltip, QStringLiteral("Start playing"));
    QVERIFY(!bar.button(102)->enabled);
    bar.setNextEnabled(true);
    QVERIFY(bar.button(105)->enabled);
}

void TestTaskBarWinApp::muteKeepsItsTooltip()
{
    TaskBarWinApp bar(nullptr);
    bar.setMuted(true);
    QCOMPARE(bar.button(100)->iconPath, QStringLiteral(":/Vantrelo/Resources/speaker_mute_16.png"));
    QCOMPARE(bar.button(100)->tooltip, QStringLiteral("Toggle volume mute"));
    bar.setMuted(false);
    QCOMPARE(bar.button(100)->iconPath, QStringLiteral(":/Vantrelo/Resources/speaker_medium_16.png"));
}

void TestTaskBarWinApp::lastOverlaySetStays()
{
    TaskBarWinApp bar(nullptr);
    // There is one overlay for three states, so each call replaces the one before.
    bar.setPlayingOverlay(true);
    bar.setRecordingOverlay(true);
    bar.setMutedOverlay(true);
    QCOMPARE(bar.overlayPath(), QStringLiteral(":/Vantrelo/Resources/speaker_mute_16.png"));
    QCOMPARE(bar.overlayDescription(), QStringLiteral("Toggle volume mute"));
    // Switching the last one off leaves no overlay. The bar does not go back to the playing or
    // recording one, though neither was switched off.
    bar.setMutedOverlay(false);
    QVERIFY(bar.overlayPath().isEmpty());
}

void TestTaskBarWinApp::clicksRouteToTheirSignal_data()
{
    QTest::addColumn<int>("id");
    // The position of the expected signal in the test's list of spies.
    QTest::addColumn<int>("signalIndex"); // -1: none
    QTest::newRow("mute") << 100 << 2;
    QTest::newRow("play") << 101 << 1;
    QTest::newRow("record") << 102 << 0;
    QTest::newRow("wish list") << 103 << 3;
    QTest::newRow("purchase") << 104 << 4;
    QTest::newRow("next") << 105 << 5;
    QTest::newRow("other") << 106 << -1;
}

void TestTaskBarWinApp::clicksRouteToTheirSignal()
{
    QFETCH(int, id);
    QFETCH(int, signalIndex);
    TaskBarWinApp bar(nullptr);
    QSignalSpy record(&bar, &TaskBarWinApp::signal_Record);
    QSignalSpy play(&bar, &TaskBarWinApp::signal_Play);
    QSignalSpy mute(&bar, &TaskBarWinApp::signal_VolumeMute);
    QSignalSpy wish(&bar, &TaskBarWinApp::signal_AddToWishList);
    QSignalSpy purchase(&bar, &TaskBarWinApp::signal_PurchaseTrack);
    QSignalSpy next(&bar, &TaskBarWinApp::signal_NextTrack);
    // This order gives the signalIndex column its meaning: record is 0, play 1, mute 2, wish list
    // 3, purchase 4 and next 5.
    QList<QSignalSpy *> spies{&record, &play, &mute, &wish, &purchase, &next};
    // The click as the taskbar delivers it: the id in the low word.
    bar.handleThumbnailCommand(quintptr(0x18000000u | unsigned(id)), 0);
    // All six spies are looked at, so a click that also fires a second signal fails. With -1 no
    // index matches and each count must be 0.
    for (int i = 0; i < spies.size(); ++i)
        QCOMPARE(spies.at(i)->size(), i == signalIndex ? 1 : 0);
}

QTEST_MAIN(TestTaskBarWinApp)
#include "tst_taskbarwinapp.moc"
