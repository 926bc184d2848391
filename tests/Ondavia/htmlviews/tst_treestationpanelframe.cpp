// The station details pane: a frame without header whose main pane is a
// station panel of the orientation it was made with.
#include "htmlviews/stationpanel.h"
#include "htmlviews/treestationpanelframe.h"
#include "settingsfixture.h"
#include "widgets/labelclick.h"

#include <QtTest>

// Each data row builds a frame with one orientation, first checks the panel's identity and logo
// limit, then shows the frame to check that the panel fills it from the top.
class TestTreeStationPanelFrame : public QObject
{
    Q_OBJECT

private slots:
    void holdsPanelOfItsOrientation_data();
    void holdsPanelOfItsOrientation();
};

void TestTreeStationPanelFrame::holdsPanelOfItsOrientation_data()
{
    // Only 0 gives the narrow logo limit of 64 in these rows; 1 and 2 both give 256.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("logoMaximum");
    QTest::newRow("right of the list") << 0 << 64;
    QTest::newRow("below the list") << 1 << 256;
    QTest::newRow("any other value is wide") << 2 << 256;
}

void TestTreeStationPanelFrame::holdsPanelOfItsOrientation()
{
    QFETCH(int, orientation);
    QFETCH(int, logoMaximum);
    // Declared before the frame so that it is destroyed after it, and the settings are there for
    // the frame's whole life.
    SettingsFixture settings;
    TreeStationPanelFrame frame(nullptr, orientation);
    QCOMPARE(frame.objectName(), QStringLiteral("TreeStationPanelFrame"));
    QVERIFY(!frame.header());
    QVERIFY(frame.view());
    QCOMPARE(frame.mainWidget(), frame.view());
    QCOMPARE(frame.view()->parentWidget(), &frame);
    // The value is kept as given and not normalised: 2 is sized like 1 but still reads back as 2.
    QCOMPARE(frame.view()->orientation(), orientation);
    QCOMPARE(frame.view()->logoLabel()->maximumWidth(), logoMaximum);
    frame.resize(300, 200);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(frame.view()->isVisible());
    QCOMPARE(frame.view()->geometry().topLeft(), QPoint(0, 0));
    // With no header above it, the panel starts at the origin and gets the full 200 pixels of the
    // frame.
    QCOMPARE(frame.view()->height(), 200);
}

QTEST_MAIN(TestTreeStationPanelFrame)
#include "tst_treestationpanelframe.moc"
