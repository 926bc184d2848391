// The level meter: the bar it paints for a level, its orientation, the
// separator strip, its colours, and the levels a stream hands it.
#include "eventcounter.h"
#include "fakeanalysisstream.h"
#include "widgets/peakmeter.h"

#include <QtTest>

namespace {

const QColor Background(0, 0, 255);
const QColor Top(255, 0, 0);
const QColor Bottom(255, 255, 0);

QImage paintedMeter(PeakMeter &meter, int width, int height, int level, int separator = 0)
{
    meter.resize(width, height);
    meter.setColors(Background, Top, Bottom);
    meter.setSeparatorWidth(separator);
    meter.setLevel(level, true);
    return meter.grab().toImage();
}

bool isBackground(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y)) == Background;
}

} // namespace

class TestPeakMeter : public QObject
{
    Q_OBJECT

private slots:
    void verticalBarHeight_data();
    void verticalBarHeight();
    void separatorStripStaysBackground();
    void squareMeterDrawsHorizontally();
    void gradientSpansTheBar();
    void displayOffPaintsAsALabel();
    void colorNamesKeepWhatIsEmpty();
    void streamLevelsInPercent();
    void repaintsOnlyANewBar();
};

void TestPeakMeter::verticalBarHeight_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("barRows");
    QTest::newRow("100 shows 98 %") << 100 << 98;
    QTest::newRow("150 shows 98 %") << 150 << 98;
    QTest::newRow("98") << 98 << 98;
    QTest::newRow("50") << 50 << 50;
    QTest::newRow("0 shows no bar") << 0 << 0;
}

void TestPeakMeter::verticalBarHeight()
{
    QFETCH(int, level);
    QFETCH(int, barRows);
    PeakMeter meter;
    const QImage shot = paintedMeter(meter, 10, 100, level);
    int rows = 0;
    for (int y = 0; y < 100; ++y)
        rows += !isBackground(shot, 5, y);
    QCOMPARE(rows, barRows);
    // The bar grows from the bottom.
    if (barRows) {
        QVERIFY(!isBackground(shot, 5, 99));
        QVERIFY(isBackground(shot, 5, 99 - barRows));
    }
}

void TestPeakMeter::separatorStripStaysBackground()
{
    PeakMeter meter;
    const QImage shot = paintedMeter(meter, 13, 60, 100, 1);
    for (int x = 0; x < 12; ++x)
        QVERIFY2(!isBackground(shot, x, 59), qPrintable(QStringLiteral("column %1").arg(x)));
    for (int y = 0; y < 60; ++y)
        QVERIFY(isBackground(shot, 12, y));
}

void TestPeakMeter::squareMeterDrawsHorizontally()
{
    PeakMeter meter;
    const QImage shot = paintedMeter(meter, 40, 40, 50);
    // 20 columns from the left, the whole height.
    for (int y = 0; y < 40; ++y) {
        QVERIFY(!isBackground(shot, 0, y));
        QVERIFY(!isBackground(shot, 19, y));
        QVERIFY(isBackground(shot, 20, y));
    }
}

void TestPeakMeter::gradientSpansTheBar()
{
    PeakMeter meter;
    const QImage shot = paintedMeter(meter, 10, 100, 10);
    // A low bar still runs from the top colour to the bottom colour.
    const QColor barTop(shot.pixel(5, 90));
    const QColor barBottom(shot.pixel(5, 99));
    QVERIFY2(barTop.green() < 40, qPrintable(barTop.name()));
    QVERIFY2(barBottom.green() > 215, qPrintable(barBottom.name()));
}

void TestPeakMeter::displayOffPaintsAsALabel()
{
    PeakMeter meter;
    paintedMeter(meter, 10, 100, 80);
    QVERIFY(meter.isLevelShown());
    meter.reset();
    QVERIFY(!meter.isLevelShown());
    QCOMPARE(meter.level(), 0);
    const QImage shot = meter.grab().toImage();
    for (int y = 0; y < 100; y += 10)
        QVERIFY(!isBackground(shot, 5, y));
}

void TestPeakMeter::colorNamesKeepWhatIsEmpty()
{
    PeakMeter meter;
    meter.setColors(Background, Top, Bottom);
    meter.setColorNames(QString(), QStringLiteral("#00ff00"), QString());
    QCOMPARE(meter.backgroundColor(), Background);
    QCOMPARE(meter.barTopColor(), QColor(0, 255, 0));
    QCOMPARE(meter.barBottomColor(), Bottom);
}

void TestPeakMeter::streamLevelsInPercent()
{
    // Each 16-bit level / 32768 * 100, truncated; left in the low half.
    FakeAnalysisStream stream;
    stream.leftLevel = 16384;
    stream.rightLevel = 32767;
    int left = -1;
    int right = -1;
    stream.GetLevels(left, right);
    QCOMPARE(left, 50);
    QCOMPARE(right, 99);
    PeakMeter meter;
    const QImage shot = paintedMeter(meter, 10, 100, right);
    QVERIFY(isBackground(shot, 5, 1));
    QVERIFY(!isBackground(shot, 5, 2));
}

void TestPeakMeter::repaintsOnlyANewBar()
{
    // On a meter 78 pixels tall, 50 and 51 % both fill 39 rows, 99 and 100 %
    // both show 98 %; 52 % fills 40 rows.
    PeakMeter meter;
    meter.setColors(Background, Top, Bottom);
    meter.resize(13, 78);
    meter.setLevel(50, true);
    meter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&meter));
    TestSupport::EventCounter paints(&meter, QEvent::Paint);
    const struct {
        int level;
        int paints;
    } steps[] = {{51, 0}, {52, 1}, {99, 2}, {100, 2}, {0, 3}};
    for (const auto &step : steps) {
        meter.setLevel(step.level, true);
        // The window's update request is delivered here: whatever was
        // asked for is painted by now.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(paints.count, step.paints);
        QCOMPARE(meter.level(), step.level);
    }
    // What a paint shows is the level stored last.
    const QImage shot = meter.grab().toImage();
    QVERIFY(isBackground(shot, 5, 77));
}

QTEST_MAIN(TestPeakMeter)
#include "tst_peakmeter.moc"
