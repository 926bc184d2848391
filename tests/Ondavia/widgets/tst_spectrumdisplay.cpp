// The spectrum areas: bars from the stream's FFT, their sizes, the areas over
// the host frame, colours, and sizes at the edges (one bar, one pixel per
// bar, more bars than pixels, areas taller than 255 rows).
#include "fakeanalysisstream.h"
#include "settingsfixture.h"
#include "widgets/spectrumdisplay.h"
#include "widgets/spectrumpanel.h"
#include "widgets/spectrumwidget.h"

#include <QFrame>
#include <QtTest>

namespace {

// Width and height are per cent of the host frame and matter to the panel tests. A display created
// directly takes its pixel size from the rectangle given to create().
SpectrumSettings settingsWith(int bars, int width = 25, int height = 38)
{
    SpectrumSettings settings;
    settings.bars = bars;
    settings.width = width;
    settings.height = height;
    settings.backgroundColor = QColor(0, 0, 0);
    settings.barColor = QColor(85, 170, 255);
    return settings;
}

// The filled rows of one column, counted from the bottom.
int columnHeight(const CSpectrumDisplay &display, int x)
{
    // Row 0 is the bottom row and pixel value 0 the background, so counting stops at the first
    // background pixel; anything above a hole would not be counted.
    int rows = 0;
    while (rows < display.height() && display.pixel(x, rows) != 0)
        ++rows;
    return rows;
}

// Counts over the whole image, so 0 means that nothing is drawn anywhere, gaps and upper rows
// included.
int filledPixels(const CSpectrumDisplay &display)
{
    int filled = 0;
    for (int row = 0; row < display.height(); ++row)
        for (int x = 0; x < display.width(); ++x)
            filled += display.pixel(x, row) != 0;
    return filled;
}

// A host frame with the spectrum panel, as the panels that carry one are.
class HostFrame : public QFrame, public SpectrumPanel
{
public:
    // Both bases have an update(), which is why the tests call SpectrumPanel::update by its full
    // name.
    explicit HostFrame(QWidget *parent) : QFrame(parent) {}
};

} // namespace

// The tests climb through three layers: the display that turns FFT data into an indexed image, the
// widget that puts this image on the screen, and the panel that places two such widgets over a
// host frame.
class TestSpectrumDisplay : public QObject
{
    Q_OBJECT

private slots:
    // A new fixture for each test and data row, so no test sees settings left by another.
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }

    void twentyFourBarsAreNinePixelsAndAGap();
    void silenceDrawsNothing();
    void loudBinsFillTheWholeHeight();
    void barHeightFollowsTheMagnitude();
    void widthIsAMultipleOfFour_data();
    void widthIsAMultipleOfFour();
    void edgeSizesStayInsideTheImage_data();
    void edgeSizesStayInsideTheImage();
    void tallAreasKeepTheBarColour();
    void areasSitInTheHostsCorners_data();
    void areasSitInTheHostsCorners();
    void eachTickReadsTheFftOncePerArea();
    void barsReachTheScreenBottomUp();
    void recordingColourComesAndGoes();
    void attachTwiceKeepsOnePair();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestSpectrumDisplay::twentyFourBarsAreNinePixelsAndAGap()
{
    CSpectrumDisplay display;
    // 240 pixels over 24 bars give 10 each: nine filled and the last one left as the gap.
    display.create(nullptr, QRect(0, 0, 240, 30), settingsWith(24));
    FakeAnalysisStream stream;
    stream.setAllBins(1.0f);
    display.draw(nullptr, &stream);
    QCOMPARE(display.width(), 240);
    for (int bar = 0; bar < 24; ++bar) {
        for (int column = 0; column < 9; ++column)
            QVERIFY2(display.pixel(bar * 10 + column, 0) != 0, qPrintable(QStringLiteral("bar %1").arg(bar)));
        QCOMPARE(display.pixel(bar * 10 + 9, 0), 0);
    }
}

void TestSpectrumDisplay::silenceDrawsNothing()
{
    CSpectrumDisplay display;
    display.create(nullptr, QRect(0, 0, 240, 30), settingsWith(24));
    FakeAnalysisStream stream;
    stream.setAllBins(1.0f);
    // Loud data goes in first, so that the empty image below proves that a draw clears the bars of
    // the one before.
    display.draw(nullptr, &stream);
    QVERIFY(filledPixels(display) > 0);
    // All magnitudes 0: not even a one-pixel floor.
    stream.setAllBins(0.0f);
    display.draw(nullptr, &stream);
    QCOMPARE(filledPixels(display), 0);
    // No stream at all reads as silence too.
    display.draw(nullptr, nullptr);
    QCOMPARE(filledPixels(display), 0);
}

void TestSpectrumDisplay::loudBinsFillTheWholeHeight()
{
    CSpectrumDisplay display;
    display.create(nullptr, QRect(0, 0, 240, 30), settingsWith(24));
    FakeAnalysisStream stream;
    // Far above full scale: for bar 0, sqrt(50 / log10(11)) * 1.7 * 30 - 4 is about 349 rows,
    // which has to be cut to the 30 there are.
    stream.setAllBins(50.0f);
    display.draw(nullptr, &stream);
    for (int bar = 0; bar < 24; ++bar)
        QCOMPARE(columnHeight(display, bar * 10), 30);
    // Row r of a bar holds index r + 1, the bar colour.
    QCOMPARE(display.pixel(0, 0), 1);
    // Index 30 is row 29 plus one. The index differs from row to row, the colour behind it does
    // not.
    QCOMPARE(display.pixel(0, 29), 30);
    QCOMPARE(QColor(display.image().color(30)), QColor(85, 170, 255));
    QCOMPARE(QColor(display.image().color(0)), QColor(0, 0, 0));
}

void TestSpectrumDisplay::barHeightFollowsTheMagnitude()
{
    // Bar 0 holds bin 0 alone: v = m / log10(11) and the height is
    // sqrt(v) * 1.7 * H - 4 rows; 0.08418 gives 10.5 at H = 30.
    CSpectrumDisplay display;
    display.create(nullptr, QRect(0, 0, 240, 30), settingsWith(24));
    FakeAnalysisStream stream;
    stream.fft = QVector<float>(1024, 0.0f);
    // Worked through: 0.08418 / 1.0414 = 0.0808, its root is 0.284, times 1.7 * 30 gives 14.5,
    // less 4 is 10.5.
    stream.fft[0] = 0.08418f;
    display.draw(nullptr, &stream);
    // The half row is dropped, not rounded up.
    QCOMPARE(columnHeight(display, 0), 10);
    // Bar 1 starts at column 10 and its bins are all 0, so nothing of bar 0 may spill into it.
    QCOMPARE(columnHeight(display, 10), 0);
}

void TestSpectrumDisplay::widthIsAMultipleOfFour_data()
{
    QTest::addColumn<int>("areaWidth");
    QTest::addColumn<int>("imageWidth");
    QTest::newRow("103") << 103 << 100;
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("243") << 243 << 240;
    // Rounding 3 down to a multiple of four leaves no width at all, hence no image.
    QTest::newRow("3") << 3 << 0;
}

void TestSpectrumDisplay::widthIsAMultipleOfFour()
{
    QFETCH(int, areaWidth);
    QFETCH(int, imageWidth);
    CSpectrumDisplay display;
    display.create(nullptr, QRect(5, 7, areaWidth, 30), settingsWith(4));
    QCOMPARE(display.width(), imageWidth);
    QCOMPARE(display.image().isNull(), imageWidth == 0);
    // With one byte per pixel and a width divisible by four, QImage's 32-bit line alignment adds
    // no padding, so a row can be addressed by width alone.
    if (imageWidth)
        QCOMPARE(display.image().bytesPerLine(), imageWidth);
    // Drawing without an image only reads the data.
    FakeAnalysisStream stream;
    stream.setAllBins(1.0f);
    display.draw(nullptr, &stream);
    // One read for each draw, also in the row where there is no image to draw into.
    QCOMPARE(stream.fftReads, 1);
}

void TestSpectrumDisplay::edgeSizesStayInsideTheImage_data()
{
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("expectedColumns");   // filled columns in row 0
    // A single bar takes the whole width less its one-pixel gap.
    QTest::newRow("one bar") << 1 << 240 << 30 << 239;
    // At one pixel per bar there is no room for a gap, so all 24 columns are filled.
    QTest::newRow("one pixel per bar") << 24 << 24 << 30 << 24;
    // 20 / 24 is 0 whole pixels per bar, so nothing is drawn.
    QTest::newRow("more bars than pixels") << 24 << 20 << 30 << 0;
    QTest::newRow("no bars") << 0 << 240 << 30 << 0;
    QTest::newRow("negative bars") << -3 << 240 << 30 << 0;
    // The 1500 bars get 2 pixels each but outnumber the bins; -1 asks only that some column is
    // filled.
    QTest::newRow("more bars than bins") << 1500 << 3000 << 30 << -1;
    // 24 bars of nine filled pixels make 216 columns; the height goes beyond what one byte can
    // index.
    QTest::newRow("300 rows") << 24 << 240 << 300 << 216;
}

void TestSpectrumDisplay::edgeSizesStayInsideTheImage()
{
    QFETCH(int, bars);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, expectedColumns);
    CSpectrumDisplay display;
    display.create(nullptr, QRect(0, 0, width, height), settingsWith(bars));
    FakeAnalysisStream stream;
    // Loud enough to fill the bars, so the bottom row alone shows which columns are in use.
    stream.setAllBins(50.0f);
    display.draw(nullptr, &stream);
    int columns = 0;
    for (int x = 0; x < display.width(); ++x)
        columns += display.pixel(x, 0) != 0;
    if (expectedColumns >= 0)
        QCOMPARE(columns, expectedColumns);
    else
        QVERIFY(columns > 0);
}

void TestSpectrumDisplay::tallAreasKeepTheBarColour()
{
    CSpectrumDisplay display;
    display.create(nullptr, QRect(0, 0, 240, 300), settingsWith(24));
    FakeAnalysisStream stream;
    stream.setAllBins(50.0f);
    display.draw(nullptr, &stream);
    QCOMPARE(columnHeight(display, 0), 300);
    // The index is the row plus one, held at 255: row 253 has 254, row 254 has 255, and the rows
    // above stay at 255 instead of wrapping round to 0, the background.
    QCOMPARE(display.pixel(0, 299), 255);
    QCOMPARE(display.pixel(0, 254), 255);
    QCOMPARE(display.pixel(0, 253), 254);
    // Every index but 0 carries the bar colour, so holding the index at 255 is not visible in the
    // bar.
    for (int index = 1; index < 256; ++index)
        QCOMPARE(QColor(display.image().color(index)), QColor(85, 170, 255));
}

void TestSpectrumDisplay::areasSitInTheHostsCorners_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<bool>("roundedBottom");
    QTest::addColumn<QRect>("left");
    QTest::addColumn<QRect>("right");
    // Host 400 x 200 at (10, 20) of its parent; 25 % and 38 %: W = 100,
    // H = 76; 101 pixels cut to 96 for 24 bars.
    QTest::newRow("plain") << QString() << false << QRect(13, 144, 96, 74) << QRect(312, 144, 96, 74);
    // The flag changes nothing on a plain host. With a border radius it costs two rows, 73 instead
    // of 75. The top is the same in all four cases: 20 + 200 - 76 = 144.
    QTest::newRow("plain, rounded flag") << QString() << true << QRect(13, 144, 96, 74)
                                         << QRect(312, 144, 96, 74);
    QTest::newRow("border-radius") << QStringLiteral("QFrame { border-radius: 4px; }") << false
                                   << QRect(16, 144, 96, 75) << QRect(309, 144, 96, 75);
    QTest::newRow("border-radius, rounded") << QStringLiteral("QFrame { border-radius: 4px; }") << true
                                            << QRect(16, 144, 96, 73) << QRect(309, 144, 96, 73);
}

void TestSpectrumDisplay::areasSitInTheHostsCorners()
{
    QFETCH(QString, styleSheet);
    QFETCH(bool, roundedBottom);
    QFETCH(QRect, left);
    QFETCH(QRect, right);
    QWidget parent;
    parent.resize(500, 300);
    auto *host = new HostFrame(&parent);
    host->setGeometry(10, 20, 400, 200);
    // The style sheet decides the margin, 3 or 6 pixels, so it has to be set before the settings
    // are applied.
    host->setStyleSheet(styleSheet);
    // Attaching comes first, because applySettings does nothing on a panel without areas. The
    // areas are placed in the coordinates of the parent, not of the host.
    host->attach(host, &parent);
    host->applySettings(settingsWith(24), roundedBottom);
    QCOMPARE(host->leftSpectrum()->geometry(), left);
    QCOMPARE(host->rightSpectrum()->geometry(), right);
    // The right area ends m pixels before the host's right edge.
    QCOMPARE(right.right() - 10, 400 - (styleSheet.isEmpty() ? 3 : 6));
    QCOMPARE(host->leftSpectrum()->display()->width(), 96);
    // The offset in the parent belongs to the widget; inside it the display starts at its own
    // corner.
    QCOMPARE(host->leftSpectrum()->display()->position(), QPoint(0, 0));
}

void TestSpectrumDisplay::eachTickReadsTheFftOncePerArea()
{
    QWidget parent;
    parent.resize(500, 300);
    auto *host = new HostFrame(&parent);
    host->setGeometry(0, 0, 400, 200);
    host->attach(host, &parent);
    host->applySettings(settingsWith(24), false);
    FakeAnalysisStream stream;
    stream.setAllBins(1.0f);
    host->SpectrumPanel::update(&stream);
    // One read for the left area and one for the right.
    QCOMPARE(stream.fftReads, 2);
    QCOMPARE(stream.lastRequest, DWORD(0x80000003));
    QVERIFY(filledPixels(*host->leftSpectrum()->display()) > 0);
    QVERIFY(filledPixels(*host->rightSpectrum()->display()) > 0);

    // A panel that was never attached does nothing.
    HostFrame lone(nullptr);
    // None of the three calls may touch the stream or fail for want of the areas, so the count
    // stays at 2.
    lone.SpectrumPanel::update(&stream);
    lone.applySettings(settingsWith(24), false);
    lone.showSpectrum();
    QCOMPARE(stream.fftReads, 2);
}

void TestSpectrumDisplay::barsReachTheScreenBottomUp()
{
    SpectrumWidget widget;
    widget.setSettings(settingsWith(24));
    widget.setGeometry(0, 0, 240, 30);
    // Showing sends the resize, which lays the display out.
    widget.show();
    QCOMPARE(widget.display()->width(), 240);
    FakeAnalysisStream stream;
    stream.fft = QVector<float>(1024, 0.0f);
    stream.fft[0] = 0.08418f;   // bar 0: ten rows
    widget.updateSpectrum(&stream);
    const QImage shot = widget.grab().toImage();
    const QColor bar(85, 170, 255);
    // Row 0 of the display is the bottom line of the screen, y = 29, so ten rows reach up to y =
    // 20.
    QCOMPARE(QColor(shot.pixel(0, 29)), bar);        // bottom row
    QCOMPARE(QColor(shot.pixel(8, 20)), bar);        // tenth row up
    QVERIFY(QColor(shot.pixel(8, 19)) != bar);       // eleventh row
    QVERIFY(QColor(shot.pixel(9, 29)) != bar);       // the gap
    QVERIFY(QColor(shot.pixel(10, 29)) != bar);      // bar 1 is silent
}

void TestSpectrumDisplay::recordingColourComesAndGoes()
{
    QWidget parent;
    parent.resize(500, 300);
    auto *host = new HostFrame(&parent);
    host->setGeometry(0, 0, 400, 200);
    QPalette palette = host->palette();
    // An unusual colour, so that finding it in the image can only mean that it came from the host.
    palette.setColor(QPalette::Window, QColor(1, 2, 3));
    host->setPalette(palette);
    host->attach(host, &parent);
    SpectrumSettings settings = settingsWith(24);
    // An invalid colour asks for the host's own background.
    settings.backgroundColor = QColor();
    host->applySettings(settings, false);
    const CSpectrumDisplay *display = host->leftSpectrum()->display();
    // The background is the host's Window colour.
    QCOMPARE(QColor(display->image().color(0)), QColor(1, 2, 3));
    QCOMPARE(QColor(display->image().color(1)), QColor(85, 170, 255));

    // Only the bar entries turn red; the settings keep the normal colour for later.
    host->useRecordingColor();
    QCOMPARE(QColor(display->image().color(1)), QColor(255, 0, 0));
    // A settings change while recording is the colour restored later.
    settings.barColor = QColor(0, 200, 0);
    host->applySettings(settings, false);
    // Must bring back the green applied during the recording, not the blue from before it, and in
    // both areas.
    host->restoreBarColor();
    QCOMPARE(QColor(host->leftSpectrum()->display()->image().color(1)), QColor(0, 200, 0));
    QCOMPARE(QColor(host->rightSpectrum()->display()->image().color(1)), QColor(0, 200, 0));
}

void TestSpectrumDisplay::attachTwiceKeepsOnePair()
{
    QWidget parent;
    auto *host = new HostFrame(&parent);
    host->attach(host, &parent);
    SpectrumWidget *left = host->leftSpectrum();
    SpectrumWidget *right = host->rightSpectrum();
    // A second attach has to keep the existing pair: the pointers stay the same and the parent
    // still holds just two areas.
    host->attach(host, &parent);
    QCOMPARE(host->leftSpectrum(), left);
    QCOMPARE(host->rightSpectrum(), right);
    QCOMPARE(parent.findChildren<SpectrumWidget *>().size(), 2);
    QCOMPARE(left->host(), host);
}

QTEST_MAIN(TestSpectrumDisplay)
#include "tst_spectrumdisplay.moc"
