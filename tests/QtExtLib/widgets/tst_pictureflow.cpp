// The cover-flow view: slides, moves and their easing, keys and the mouse,
// lazy loading from the loopback web host, the software renderer at odd
// sizes, list mode and its model.
#include "pictureflow.h"

#include "fakehttpserver.h"
#include "labelex.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWheelEvent>

using QT_EXT::CoverFlowModel;
using QT_EXT::PictureFlow;
using TestSupport::FakeHttpServer;

namespace {

// 32 MiB, handed to pictureRoutes() in init(). It is 32 times the 1 MiB limit that
// webPictureAnswers() sets, so a picture of this size has to run into that limit.
constexpr qint64 kHugeBytes = 32 * 1024 * 1024;

QImage solid(int w, int h, QColor colour)
{
    // A QImage made from a size holds uninitialised pixels, so the fill has to come before the
    // image is compared or drawn.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Slide i gets the caption "Slide i" and the user data i. When the flow was empty before, the
// index, the caption number and the user data agree, which lets tests compare them with plain
// numbers.
void addSlides(PictureFlow &flow, int count)
{
    for (int i = 0; i < count; ++i)
        flow.addSlide(solid(40, 40, Qt::red), QStringLiteral("Slide %1").arg(i), i);
}

// Runs the move to its end, one animation tick at a time.
int finishMove(PictureFlow &flow)
{
    int ticks = 0;
    // The ticks are called directly, so a move needs no event loop and no real time. The limit of
    // 5000 ends the loop should the timer stay active; navigation() checks the timer afterwards to
    // tell the two endings apart. With no move running the result is 0.
    while (flow.animator()->animateTimer.isActive() && ticks < 5000) {
        flow.updateAnimation();
        ++ticks;
    }
    return ticks;
}

// What the next paint shows once the queued render ran.
void paintNow(PictureFlow &flow)
{
    // grab() paints the widget synchronously, so the renderer's frame buffer can be read as soon
    // as this returns, without waiting for a paint event.
    flow.render();
    flow.grab();
}

bool hasWhitePixel(const QImage &image)
{
    // The mask drops the alpha byte, so only the colour counts. Just pure white matches: a
    // softened text edge such as 0xfefefe does not, and an empty image gives false.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == 0xffffff)
                return true;
    return false;
}

// The slide numbers ("n" in the query) of the picture requests so far.
QList<int> requestedSlides(const FakeHttpServer &server)
{
    // The numbers stay in order of arrival and duplicates are kept, so a slide asked for twice
    // shows up twice. A picture request without "n" would count as slide 0, because toInt() of an
    // empty string is 0.
    QList<int> numbers;
    for (const FakeHttpServer::Request &r : server.requests()) {
        if (r.path == "/picture.png")
            numbers.append(r.urlQuery().queryItemValue(QStringLiteral("n")).toInt());
    }
    return numbers;
}

} // namespace

// Qt Test calls init() before and cleanup() after every test function and every data row, so each
// starts with a new web host and no recorded requests. Animation is mostly stepped by hand through
// updateAnimation(), which makes positions exact; the event loop is needed only for exposure,
// network answers and the list mode's delayed updates.
class TestPictureFlow : public QObject
{
    Q_OBJECT

private slots:
    void fixedPoint_data()
    {
        // Angles count 1024 to a full turn, so 256 is a quarter. Results are scaled so that about
        // 1024 stands for 1.0, and they are the exact values of the approximation: 0 gives 3, not
        // 0, and the two quarter turns give 1023 and -1024. Replacing the table by a rounded sine
        // would fail here.
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("sine");
        QTest::newRow("0") << 0 << 3;
        QTest::newRow("quarter turn") << 256 << 1023;
        QTest::newRow("negative quarter") << -256 << -1024;
        QTest::newRow("between entries") << 8 << 53;
        QTest::newRow("past a full turn") << 1024 + 8 << 53;
    }
    void fixedPoint()
    {
        QFETCH(int, angle);
        QFETCH(int, sine);
        QCOMPARE(QT_EXT::PictureFlowMath::fixedSin(angle), sine);
        // A cosine is the sine a quarter turn further on, so cos(angle - 256) must equal
        // sin(angle). For angle 0 this asks for the cosine of -256 and expects the same 3.
        QCOMPARE(QT_EXT::PictureFlowMath::fixedCos(angle - 256), sine);
    }

    // Speed in frame units per tick: 16 944 one slide from the target,
    // 33 264 from two slides on, 512 at the target.
    void movesEaseInAndOut()
    {
        PictureFlow flow;
        addSlides(flow, 10);
        flow.setCenterIndex(2);
        flow.showNext();
        QCOMPARE(flow.animator()->target, 3);
        flow.updateAnimation();
        // One slide is 65 536 frame units. The move starts at 2 * 65 536 = 131 072 and the first
        // tick adds 16 944, giving 148 016, about a quarter of the way to slide 3.
        QCOMPARE(flow.animator()->frame, 2 * 65536 + 16944);
        finishMove(flow);
        QCOMPARE(flow.centerIndex(), 3);

        flow.showSlide(8);
        flow.updateAnimation();
        // The target is five slides away, yet the first tick adds the same 33 264 as it would at
        // two slides: 3 * 65 536 + 33 264 = 229 872. The speed no longer grows with the distance
        // from there on.
        QCOMPARE(flow.animator()->frame, 3 * 65536 + 33264);
        finishMove(flow);
        QCOMPARE(flow.centerIndex(), 8);
        // A step of 0 means that the flow is at rest; other tests use it to show that an input
        // started no move.
        QCOMPARE(flow.animator()->step, 0);
    }

    // N = showNext, P = showPrevious, t = one animation tick.
    void navigation_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("centre");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("finalCentre");
        QTest::newRow("next") << 10 << 3 << "N" << 4 << 4;
        QTest::newRow("previous") << 10 << 3 << "P" << 2 << 2;
        // A tick covers 16 944 of the 65 536 units to the next slide, so the second N comes in
        // mid-move. The first N aims at 4, the second raises the target to 5.
        QTest::newRow("next while moving right reaches two on") << 10 << 3 << "NtN" << 5 << 5;
        // Two on from 3 would be 5, but five slides end at index 4.
        QTest::newRow("two on is capped at the last") << 5 << 3 << "NtN" << 4 << 4;
        QTest::newRow("previous while moving left reaches two back") << 10 << 4 << "PtP" << 2 << 2;
        // The first P already aims at 0; two back from 1 would be -1, which is held at 0.
        QTest::newRow("two back stops at the first") << 10 << 1 << "PtP" << 0 << 0;
        // A key against the direction does not go on to slide 2: it only takes back the move to 4,
        // so the flow returns to the slide it came from.
        QTest::newRow("against a move right turns back") << 10 << 3 << "NtP" << 3 << 3;
        QTest::newRow("against a move left turns back") << 10 << 3 << "PtN" << 3 << 3;
        QTest::newRow("previous at the first") << 10 << 0 << "P" << 0 << 0;
        QTest::newRow("next at the last") << 5 << 4 << "N" << 4 << 4;
    }
    void navigation()
    {
        QFETCH(int, count);
        QFETCH(int, centre);
        QFETCH(QString, actions);
        QFETCH(int, target);
        QFETCH(int, finalCentre);
        PictureFlow flow;
        addSlides(flow, count);
        flow.setCenterIndex(centre);
        QSignalSpy changed(&flow, &PictureFlow::centerIndexChanged);
        for (const QChar &a : actions) {
            if (a == 'N')
                flow.showNext();
            else if (a == 'P')
                flow.showPrevious();
            else
                flow.updateAnimation();
        }
        // The target is read before the move is finished, so a wrong target shows up separately
        // from a move that ends in the wrong place.
        QCOMPARE(flow.animator()->target, target);
        finishMove(flow);
        QVERIFY(!flow.animator()->animateTimer.isActive());
        QCOMPARE(flow.centerIndex(), finalCentre);
        // A move to another slide must report that slide last. A move that turns back or never
        // starts may emit nothing; if it does emit, the last report has to be the starting slide.
        if (finalCentre != centre)
            QCOMPARE(changed.last().at(0).toInt(), finalCentre);
        else
            QVERIFY(changed.isEmpty() || changed.last().at(0).toInt() == centre);
    }

    void centreChangesAreSignalledByTheMoveOnly()
    {
        PictureFlow flow;
        addSlides(flow, 12);
        QSignalSpy changed(&flow, &PictureFlow::centerIndexChanged);
        flow.setCenterIndex(5);
        QCOMPARE(flow.centerIndex(), 5);
        // setCenterIndex() jumps without animation and without a signal, so code that calls it has
        // to update its own state.
        QVERIFY(changed.isEmpty());

        flow.showSlide(8);
        finishMove(flow);
        QList<int> seen;
        for (const QList<QVariant> &args : qAsConst(changed))
            seen.append(args.at(0).toInt());
        // The move from 5 to 8 reports every slide as it becomes the centre, not only the last
        // one.
        QCOMPARE(seen, (QList<int>{6, 7, 8}));

        flow.setCenterIndex(99);
        // Indexes out of range are clamped: 99 becomes 11, the last of twelve slides, and -4
        // becomes 0.
        QCOMPARE(flow.centerIndex(), 11);
        flow.setCenterIndex(-4);
        QCOMPARE(flow.centerIndex(), 0);
        // Still the three signals of the move: the clamped jumps were silent as well.
        QCOMPARE(changed.count(), 3);
    }

    void emptyFlowDrawsTheBackgroundOnly()
    {
        PictureFlow flow;
        flow.setBackgroundColor(QColor(10, 20, 30));
        flow.setCenterIndex(5);
        QCOMPARE(flow.centerIndex(), 0);
        flow.showSlide(3);
        // With no slides the target becomes -1, so it cannot be used as a slide index without a
        // check.
        QCOMPARE(flow.animator()->target, -1);
        finishMove(flow);

        flow.resize(200, 100);
        flow.show();
        paintNow(flow);
        const QImage frame = flow.renderer()->frameBuffer();
        QCOMPARE(frame.size(), QSize(200, 100));
        // Every seventh pixel in both directions is enough to notice a stray slide: 29 columns by
        // 15 rows, 435 samples of the 200 by 100 frame.
        for (int y = 0; y < frame.height(); y += 7)
            for (int x = 0; x < frame.width(); x += 7)
                QCOMPARE(QColor(frame.pixel(x, y)), QColor(10, 20, 30));
    }

    void resizeMakesSquareSlides_data()
    {
        // The rule changes between 89 and 90: at 89 the side takes the full height, at 90 it falls
        // to 46. A slightly taller widget can therefore have much smaller slides.
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("side");
        QTest::newRow("180") << 180 << 92;
        QTest::newRow("89") << 89 << 89;
        QTest::newRow("90") << 90 << 46;
    }
    void resizeMakesSquareSlides()
    {
        QFETCH(int, height);
        QFETCH(int, side);
        PictureFlow flow;
        flow.resize(300, height);
        flow.show();
        // Qt delivers the resize event of a hidden widget when it is shown, so the slide size is
        // read only after the window is up.
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        QCOMPARE(flow.slideSize(), QSize(side, side));
    }

    void keys_data()
    {
        // Ctrl alone jumps ten slides and is clamped at both ends: 25 + 10 = 35 becomes 29, and 4
        // - 10 = -6 becomes 0. With Shift held as well the key moves a single slide, so testing
        // for the Ctrl bit alone would break the last two rows.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("centre");
        QTest::addColumn<int>("target");
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << 15 << 16;
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << 15 << 14;
        QTest::newRow("ctrl right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << 15 << 25;
        QTest::newRow("ctrl left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << 15 << 5;
        QTest::newRow("ctrl right near the end") << int(Qt::Key_Right) << int(Qt::ControlModifier) << 25 << 29;
        QTest::newRow("ctrl left near the start") << int(Qt::Key_Left) << int(Qt::ControlModifier) << 4 << 0;
        QTest::newRow("ctrl shift right") << int(Qt::Key_Right) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                          << 15 << 16;
        QTest::newRow("ctrl shift left") << int(Qt::Key_Left) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                         << 15 << 14;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, centre);
        QFETCH(int, target);
        PictureFlow flow;
        addSlides(flow, 30);
        flow.setCenterIndex(centre);
        // keyClick() delivers the event before it returns, so the target can be read at once,
        // before any tick has run.
        QTest::keyClick(&flow, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(flow.animator()->target, target);
        finishMove(flow);
        QCOMPARE(flow.centerIndex(), target);
    }

    void typedLetterFindsACaption()
    {
        PictureFlow flow;
        // The empty caption has no first letter and must be passed over. Both "apple" and "Alpha"
        // begin with the letter typed later, which makes the order of the search visible.
        const QStringList captions{"Beta", "", "apple", "Alpha", "Zed"};
        for (const QString &c : captions)
            flow.addSlide(solid(8, 8, Qt::red), c, c);
        flow.setCenterIndex(4);

        // A letter typed with Shift starts no search: the flow stays at rest on slide 4.
        QKeyEvent shifted(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
        QApplication::sendEvent(&flow, &shifted);
        QCOMPARE(flow.animator()->step, 0);

        QTest::keyClick(&flow, 'a');
        // Index 2 is found although "Alpha" at 3 is nearer to the centre at 4, so the search does
        // not simply walk back from the centre.
        QCOMPARE(flow.animator()->target, 2);
        finishMove(flow);
        QCOMPARE(flow.centerIndex(), 2);

        QSignalSpy activated(&flow, &PictureFlow::centerIndexActivated);
        // Qt has separate key codes for the main Return key and the keypad's Enter; both must
        // activate the centre slide.
        QTest::keyClick(&flow, Qt::Key_Return);
        QTest::keyClick(&flow, Qt::Key_Enter);
        QCOMPARE(activated.count(), 2);
        QCOMPARE(activated.at(0).at(0).toInt(), 2);
    }

    void mouseAndWheel()
    {
        PictureFlow flow;
        addSlides(flow, 10);
        flow.resize(400, 200);
        flow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        const QSize slide = flow.slideSize();
        QCOMPARE(slide, QSize(112, 112));
        flow.setCenterIndex(4);
        // The centre rectangle, edges included.
        const QPoint topLeft((400 - slide.width()) / 2, (200 - slide.height()) / 2);
        // With slides of 112 the corners are (144, 44) and (256, 156). A QRect of that size placed
        // at (144, 44) has its last pixel at (255, 155), so the right click lands one pixel beyond
        // it and still has to count as a hit.
        const QPoint bottomRight = topLeft + QPoint(slide.width(), slide.height());

        QSignalSpy activated(&flow, &PictureFlow::centerIndexActivated);
        QSignalSpy menu(&flow, &PictureFlow::centerIndexContextMenu);
        QSignalSpy doubled(&flow, &PictureFlow::centerIndexDoubleClick);
        QTest::mouseClick(&flow, Qt::LeftButton, Qt::NoModifier, topLeft);
        QTest::mouseClick(&flow, Qt::RightButton, Qt::NoModifier, bottomRight);
        // mouseDClick() also sends ordinary presses and releases, which may activate the slide
        // too. That is why the number of activations is checked below with a lower bound, while
        // menu and double click are counted exactly.
        QTest::mouseDClick(&flow, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.first().at(0).toInt(), 4);
        QCOMPARE(doubled.count(), 1);
        QVERIFY(activated.count() >= 1);
        QCOMPARE(activated.first().at(0).toInt(), 4);
        // Clicks on the centre slide report it but start no move.
        QCOMPARE(flow.animator()->step, 0);

        // x = 395 lies right of the centre rectangle's edge at 256 and moves one on; x = 5, left
        // of 144, moves one back. At y = 10 both points are above the rectangle, so the side alone
        // decides.
        QTest::mouseClick(&flow, Qt::LeftButton, Qt::NoModifier, QPoint(395, 10));
        QCOMPARE(flow.animator()->target, 5);
        finishMove(flow);
        QTest::mouseClick(&flow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
        QCOMPARE(flow.animator()->target, 4);
        finishMove(flow);

        // The event is built by hand with an empty pixel delta and only a vertical angle delta.
        // 120 is the usual value for one notch of a wheel.
        auto wheel = [&flow](int delta) {
            QWheelEvent event(QPointF(200, 100), flow.mapToGlobal(QPoint(200, 100)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&flow, &event);
        };
        wheel(120);
        QCOMPARE(flow.animator()->target, 5);
        // The move has to end before the next wheel event, since an input during a move is handled
        // differently, as navigation() shows.
        finishMove(flow);
        wheel(-120);
        QCOMPARE(flow.animator()->target, 4);
        finishMove(flow);
        QCOMPARE(flow.centerIndex(), 4);
    }

    void slideOperations()
    {
        PictureFlow flow;
        flow.addSlide(solid(8, 8, Qt::red), QStringLiteral("zero"), QStringLiteral("id0"));
        flow.addSlide(QPixmap::fromImage(solid(8, 8, Qt::green)), QStringLiteral("one"), 1);
        // Adding a path only stores it. The file is not touched until loadSlide(), which is why
        // the slide does not count as requested yet.
        flow.addSlide(QStringLiteral("/nowhere/two.png"), QStringLiteral("two"), QStringLiteral("id2"));
        // Without caption and user data the slide's entry is an invalid QVariant, seen as the last
        // element of the list of ids below.
        flow.addSlide(solid(8, 8, Qt::blue));
        QCOMPARE(flow.slideCount(), 4);
        QCOMPARE(flow.dataFromIndex(0), QVariant(QStringLiteral("id0")));
        // Index 4 is one past the last of four slides. Both this and -1 give an invalid QVariant.
        QVERIFY(!flow.dataFromIndex(4).isValid());
        QVERIFY(!flow.dataFromIndex(-1).isValid());
        QCOMPARE(flow.indexFromData(QStringLiteral("id2")), 2);
        QCOMPARE(flow.indexFromData(QStringLiteral("none")), -1);
        QCOMPARE(flow.slideUrl(2), QStringLiteral("/nowhere/two.png"));
        QVERIFY(!flow.isSlideRequested(2));

        flow.setSlideText(0, QStringLiteral("first"));
        flow.setText(1, QStringLiteral("second"));
        flow.setSlideUserData(0, 100);
        // There is no slide 7, and the call must change nothing.
        flow.setSlideText(7, QStringLiteral("ignored"));
        QCOMPARE(flow.slideText(0), QStringLiteral("first"));
        QCOMPARE(flow.slideText(1), QStringLiteral("second"));
        QVector<QVariant> ids;
        flow.getUserDataIndexes(ids);
        // The list follows slide order and has one entry per slide, so a position in it is a slide
        // index.
        QCOMPARE(ids, (QVector<QVariant>{100, 1, QStringLiteral("id2"), QVariant()}));

        flow.removeSlide(1);
        flow.removeSlide(9);
        QCOMPARE(flow.slideCount(), 3);
        // Slides behind a removed one move up: "two" was at 2 and is now at 1. Index 9 removed
        // nothing. Indexes stored before a removal are no longer valid.
        QCOMPARE(flow.slideText(1), QStringLiteral("two"));

        flow.setSlide(0, solid(8, 8, Qt::yellow));
        QCOMPARE(QColor(flow.slide(0).pixel(0, 0)), QColor(Qt::yellow));

        // A file path is read into the picture; a missing file leaves it.
        QVERIFY(flow.loadSlide(1));
        // The attempt itself marks the slide, even though the file does not exist. The next call
        // therefore returns false instead of trying again.
        QVERIFY(flow.isSlideRequested(1));
        QVERIFY(!flow.loadSlide(1));
        // After the removal three slides are left, so 3 is out of range and nothing is loaded.
        QVERIFY(!flow.loadSlide(3));

        flow.clear();
        QCOMPARE(flow.slideCount(), 0);
    }

    void placeholderAndBlankSurface()
    {
        PictureFlow flow;
        flow.resize(400, 200);
        flow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        // A null image without a default pixmap makes the renderer fall back to its own blank
        // surface.
        flow.addSlide(QImage(), QStringLiteral("blank"), 0);
        paintNow(flow);
        const QRgb blank = flow.renderer()->frameBuffer().pixel(200, 100);
        // The blank surface is a grey gradient, neither background nor a colour.
        QCOMPARE(qRed(blank), qGreen(blank));
        QCOMPARE(qGreen(blank), qBlue(blank));
        // The bounds exclude near black and near white, so a surface that was never filled or was
        // filled with plain white would be noticed.
        QVERIFY2(qRed(blank) > 20 && qRed(blank) < 235, qPrintable(QString::number(qRed(blank))));

        // The default pixmap is set before the slide is added, and the slide with a null image
        // then shows it in place of the blank surface.
        flow.setDefaultPixmap(QPixmap::fromImage(solid(20, 20, Qt::green)));
        flow.addSlide(QImage(), QStringLiteral("placeholder"), 1);
        flow.setCenterIndex(1);
        paintNow(flow);
        const QColor centre(flow.renderer()->frameBuffer().pixel(200, 100));
        // Pure green is (0, 255, 0). The limits leave room for small changes of the colour in
        // scaling and drawing.
        QVERIFY2(centre.green() > 200 && centre.red() < 60, qPrintable(centre.name()));
    }

    // The renderer at sizes where its divisions meet zero or its columns
    // run far: every frame of a move draws without a fault.
    void rendererSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1x1") << QSize(1, 1);
        QTest::newRow("3x200") << QSize(3, 200);
        QTest::newRow("2000x60") << QSize(2000, 60);
        QTest::newRow("800x300") << QSize(800, 300);
    }
    void rendererSizes()
    {
        QFETCH(QSize, size);
        PictureFlow flow;
        for (int i = 0; i < 13; ++i) {
            // Slides 3, 7 and 11 have no picture and use the blank surface. The others run from 30
            // by 50 at slide 0 to 42 by 38 at slide 12, so taller and wider pictures are both
            // drawn.
            if (i % 4 == 3)
                flow.addSlide(QImage(), QStringLiteral("blank %1").arg(i), i);
            else
                flow.addSlide(solid(30 + i, 50 - i, i % 2 ? Qt::red : Qt::blue), QStringLiteral("s%1").arg(i), i);
        }
        flow.resize(size);
        flow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        flow.setCenterIndex(6);
        paintNow(flow);
        QCOMPARE(flow.renderer()->frameBuffer().size(), size);

        flow.showSlide(12);
        // Each tick is followed by a direct render, so every intermediate position of the move
        // from 6 to 12 goes through the renderer. The limit of 400 bounds the time spent at large
        // sizes.
        for (int i = 0; i < 400 && flow.animator()->animateTimer.isActive(); ++i) {
            flow.updateAnimation();
            flow.renderer()->render();
        }
        flow.showSlide(0);
        for (int i = 0; i < 400 && flow.animator()->animateTimer.isActive(); ++i) {
            flow.updateAnimation();
            // On the way back the frames are drawn through the widget's own paint, but only at
            // every fifth tick.
            if (i % 5 == 0)
                paintNow(flow);
        }
        finishMove(flow);
        // Slides of other sizes than the widget suggests.
        for (const QSize &slide : {QSize(1, 1), QSize(0, 5), QSize(500, 3)}) {
            // Surfaces are made for a certain slide size, so the cache is cleared after each
            // change to have them built anew. The sizes cover a single pixel, a width of zero and
            // a slide far wider than high.
            flow.setSlideSize(slide);
            flow.clearCache();
            flow.renderer()->render();
        }
        // The frame buffer follows the widget's size and must not change with the slide size.
        QCOMPARE(flow.renderer()->frameBuffer().size(), size);
    }

    void centreSlideFacesTheViewer()
    {
        PictureFlow flow;
        flow.resize(800, 300);
        flow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        for (int i = 0; i < 13; ++i)
            flow.addSlide(solid(64, 64, i == 6 ? Qt::red : Qt::blue), QString(), i);
        // The red slide 6 of 13 has six blue ones on either side, so the colour tells at each
        // point whether the centre or a side slide was drawn.
        flow.setCenterIndex(6);
        paintNow(flow);
        QColor centre(flow.renderer()->frameBuffer().pixel(400, 150));
        QVERIFY2(centre.red() > 200 && centre.blue() < 60, qPrintable(centre.name()));
        // Side slides show to the left and right of the centre one.
        auto blueBetween = [&flow](int from, int to) {
            // Scans the middle row of the last rendered frame. One clearly blue pixel is enough,
            // because the exact place of a side slide depends on its tilt and spacing.
            for (int x = from; x < to; ++x) {
                const QColor c(flow.renderer()->frameBuffer().pixel(x, 150));
                if (c.blue() > 100 && c.red() < 60)
                    return true;
            }
            return false;
        };
        // The columns from 300 to 499 are left out: they surround the centre slide at x = 400.
        QVERIFY(blueBetween(0, 300));
        QVERIFY(blueBetween(500, 800));
        QVERIFY(flow.renderer()->cachedSurfaceCount() > 0);

        flow.clearCache();
        QCOMPARE(flow.renderer()->cachedSurfaceCount(), 0);
        // The new picture has to appear in the next paint; a surface kept from the red one would
        // show here.
        flow.setSlide(6, solid(64, 64, Qt::green));
        paintNow(flow);
        centre = QColor(flow.renderer()->frameBuffer().pixel(400, 150));
        QVERIFY2(centre.green() > 200 && centre.red() < 60, qPrintable(centre.name()));

        // Idle flush: a cache tick after a move only clears the mark; the next one
        // drops the surfaces.
        flow.showNext();
        flow.slot_cacheTimeout();
        QVERIFY(flow.renderer()->cachedSurfaceCount() > 0);
        flow.slot_cacheTimeout();
        QCOMPARE(flow.renderer()->cachedSurfaceCount(), 0);
        // With ticks 60 000 ms apart, surfaces go between one and two minutes after the last move:
        // up to a minute until the mark is cleared, then one more.
        QCOMPARE(flow.cacheTimer()->interval(), 60000);
    }

    void listMode()
    {
        PictureFlow flow;
        flow.resize(300, 180);
        flow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        // Set before the switch to list mode, because the list takes its icon size from the slide
        // size.
        flow.setSlideSize(QSize(48, 48));
        QVERIFY(!flow.isListMode());
        flow.setListMode(true);
        QVERIFY(flow.isListMode());
        PictureListView *list = flow.listView();
        QVERIFY(list);
        QCOMPARE(list->viewMode(), QListView::IconMode);
        QCOMPARE(list->iconSize(), QSize(48, 48));
        QCOMPARE(list->spacing(), 2);
        QCOMPARE(list->contextMenuPolicy(), Qt::CustomContextMenu);
        for (int i = 0; i < 3; ++i)
            flow.addSlide(solid(10, 10, Qt::red), QStringLiteral("Station %1").arg(i), i);
        // The list gets its model from the event loop, not during addSlide(), so the test has to
        // wait for the rows.
        QTRY_VERIFY(list->model() && list->model()->rowCount() == 3);
        QCOMPARE(list->model()->data(list->model()->index(1, 0)).toString(), QStringLiteral("Station 1"));

        QSignalSpy changed(&flow, &PictureFlow::centerIndexChanged);
        QSignalSpy activated(&flow, &PictureFlow::centerIndexActivated);
        QSignalSpy menu(&flow, &PictureFlow::centerIndexContextMenu);
        list->setCurrentIndex(list->model()->index(2, 0));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toInt(), 2);
        // The key goes to the flow, not to the list, and must still activate the list's current
        // row 2.
        QTest::keyClick(&flow, Qt::Key_Return);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().at(0).toInt(), 2);
        // The signal is emitted directly, so no item position is needed. The activated slide is
        // the index passed, 1, while the context menu below reports the current row, 2.
        emit list->doubleClicked(list->model()->index(1, 0));
        QCOMPARE(activated.last().at(0).toInt(), 1);
        emit list->customContextMenuRequested(QPoint(1, 1));
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.first().at(0).toInt(), 2);

        flow.setBackgroundColor(QColor(0x12, 0x34, 0x56));
        // QColor names are written as lower-case "#rrggbb", so the three components appear in the
        // style sheet as 123456.
        QVERIFY(list->styleSheet().contains(QStringLiteral("#123456")));
        flow.resize(320, 90);
        QTRY_COMPARE(list->size(), QSize(320, 90));
        // In list mode a resize leaves the slide size alone. In flow mode a height of 90 would
        // have made it 46.
        QCOMPARE(flow.slideSize(), QSize(48, 48));

        // A refill gives the list a new model with the new slides.
        flow.clear();
        flow.addSlide(solid(10, 10, Qt::red), QStringLiteral("Only"), 9);
        // A count of 1 can only come from the refill, since the old model had three rows. The
        // pointer is checked first because the list may be without a model for a moment.
        QTRY_VERIFY(list->model() && list->model()->rowCount() == 1);
    }

    void listModel()
    {
        CoverFlowModel model;
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.data(model.index(0, 0), Qt::DisplayRole).isValid());

        QT_EXT::ImageInfo wide;
        wide.picture = QPixmap::fromImage(solid(300, 100, Qt::red));
        wide.caption = QStringLiteral("Wide");
        QT_EXT::ImageInfo empty;
        empty.caption = QStringLiteral("No picture");
        // The model is given the address of a vector that itself holds addresses. All of them are
        // locals that live until the end of the test, beyond the last call to the model.
        const QVector<QT_EXT::ImageInfo *> slides{&wide, &empty};
        model.setSlides(&slides, 48, 48);

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 1);
        QVERIFY(!model.parent(model.index(0, 0)).isValid());
        const QModelIndex first = model.index(0, 0);
        // The 300 by 100 picture comes back as the full 48 by 48 cell. Scaling in proportion alone
        // would give 48 by 16 and leave the items unevenly sized.
        QCOMPARE(model.data(first, Qt::DecorationRole).value<QPixmap>().size(), QSize(48, 48));
        QCOMPARE(model.data(first, Qt::DisplayRole).toString(), QStringLiteral("Wide"));
        const QModelIndex second = model.index(1, 0);
        // A slide without a picture gives an invalid value, not an empty pixmap, while its caption
        // is still served.
        QVERIFY(!model.data(second, Qt::DecorationRole).isValid());
        for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole)})
            QCOMPARE(model.data(second, role).toString(), QStringLiteral("No picture"));
        QVERIFY(!model.data(second, Qt::UserRole).isValid());
        QVERIFY(!model.data(model.index(5, 0), Qt::DisplayRole).isValid());
        // The model is read-only: setData() refuses, the caption stays, and the flags below do not
        // include editing.
        QVERIFY(!model.setData(first, QStringLiteral("x")));
        QCOMPARE(model.data(first).toString(), QStringLiteral("Wide"));
        QCOMPARE(model.flags(first), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    }

    // ------------------------------------------------------------ web pictures

    void init()
    {
        // Replacing the server also drops its record of requests, so the counts in each test begin
        // at zero.
        server.reset(new FakeHttpServer);
        QVERIFY(server->listen());
        server->pictureRoutes(kHugeBytes);
        server->route("GET", "/marker.png", FakeHttpServer::Reply::png(4, 4));
    }
    // Runs after the test function has returned and its flow is gone, so the host outlives the
    // widget that talks to it.
    void cleanup() { server.reset(); }

    // Each move loads the centre slide and the nine after it, each slide once.
    void atMostTenRequestsPerMove()
    {
        PictureFlow flow;
        for (int i = 0; i < 30; ++i)
            flow.addSlide(server->url(QStringLiteral("/picture.png?n=%1").arg(i)).toString(), QString(), i);
        // Adding slides by address sends nothing; requests begin with the first move.
        QCOMPARE(server->requestCount(), 0);

        // A marker request after each move: whatever the move asked for went
        // out before it.
        auto requestsOfMove = [&](QList<int> &numbers) {
            // setSlideUrl() asks for its picture at once, even though slide 0 may have been
            // requested before. That makes it usable as a marker.
            flow.setSlideUrl(0, server->url(QStringLiteral("/marker.png")).toString());
            const bool marked = QTest::qWaitFor([&] { return server->requestCount("/marker.png") == 1; }, 5000);
            numbers = requestedSlides(*server);
            // Requests may arrive over several connections in another order than they were sent,
            // so only the set of numbers is compared. Sorting keeps duplicates, so a slide loaded
            // twice still fails.
            std::sort(numbers.begin(), numbers.end());
            // Without this the marker count would pass 1 on the second move and the wait would run
            // into its timeout.
            server->clearRequests();
            return marked;
        };
        QList<int> numbers;

        flow.showNext();
        QVERIFY(requestsOfMove(numbers));
        QCOMPARE(numbers, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

        flow.setCenterIndex(5);
        flow.showNext();
        QVERIFY(requestsOfMove(numbers));
        // The ten slides from 5 on are 5 to 14. Slides 5 to 9 were asked for by the first move,
        // which leaves 10 to 14.
        QCOMPARE(numbers, (QList<int>{10, 11, 12, 13, 14}));

        // A long jump loads from where the move starts.
        flow.setCenterIndex(15);
        flow.showSlide(2);
        QVERIFY(requestsOfMove(numbers));
        QCOMPARE(numbers, (QList<int>{15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));

        flow.setCenterIndex(26);
        flow.showSlide(0);
        QVERIFY(requestsOfMove(numbers));
        // Ten from 26 on would reach 35, but the last slide is 29, so four requests remain.
        QCOMPARE(numbers, (QList<int>{26, 27, 28, 29}));

        // Moving back loads nothing more.
        flow.setCenterIndex(3);
        flow.showSlide(1);
        QVERIFY(requestsOfMove(numbers));
        // The move starts at 3 and covers 3 to 12, all of them requested by the first two moves.
        QCOMPARE(numbers, QList<int>());
        QTRY_COMPARE(flow.pendingRequestCount(), 0);
    }

    void webPictureAnswers_data()
    {
        // "loaded" means that the picture replaces the placeholder and "kept" that the placeholder
        // stays. "text" and "refused" share one branch, where the error is drawn onto the
        // placeholder.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("png") << "/picture.png" << "loaded";
        QTest::newRow("404") << "/missing.png" << "text";
        QTest::newRow("not a picture") << "/not-a-picture.png" << "kept";
        QTest::newRow("announced too large") << "/huge.png" << "refused";
        QTest::newRow("unannounced too large") << "/huge-unannounced.png" << "refused";
    }
    void webPictureAnswers()
    {
        QFETCH(QString, path);
        QFETCH(QString, outcome);
        PictureFlow flow;
        QCOMPARE(flow.maxImageBytes(), QT_EXT::LabelEx::defaultMaxImageBytes());
        flow.setMaxImageBytes(1024 * 1024);
        QCOMPARE(flow.maxImageBytes(), 1024 * 1024);
        // Dark green contains no white, so a white pixel found later can only come from the error
        // text.
        const QImage placeholder = solid(96, 96, Qt::darkGreen);
        flow.setDefaultPixmap(QPixmap::fromImage(placeholder));
        flow.addSlide(server->url(path).toString(), QStringLiteral("one"), 1);
        // Until an answer arrives, a slide added by address shows the default pixmap.
        QCOMPARE(flow.slide(0), placeholder);
        flow.loadVisibleSlides();
        QCOMPARE(flow.pendingRequestCount(), 1);
        // A size that is not announced can only be noticed while the data comes in, so the wait is
        // longer than the usual five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(flow.pendingRequestCount(), 0, 10000);

        const QImage picture = flow.slide(0);
        if (outcome == "loaded") {
            QCOMPARE(picture.size(), QSize(16, 16));
        } else if (outcome == "kept") {
            // The answer arrived but could not be decoded, and the slide keeps the identical
            // picture without any error text.
            QCOMPARE(picture, placeholder);
        } else {
            // The error is written on the slide.
            QCOMPARE(picture.size(), placeholder.size());
            QVERIFY(hasWhitePixel(picture));
        }
        // A failed slide is not asked for again.
        flow.loadVisibleSlides();
        QCOMPARE(flow.pendingRequestCount(), 0);
        QCOMPARE(server->requestCount(path.toLatin1()), 1);
    }

    void httpsAddressesAreFetched()
    {
        FakeHttpServer tls;
        QVERIFY2(tls.listenTls(), "the TLS fake needs the openssl program");
        tls.pictureRoutes();
        // The certificate has to be known before the first request, otherwise the client could not
        // verify the fake host and both slides would stay empty.
        QT_EXT::QHttpExt::addCaCertificate(FakeHttpServer::certificate());
        PictureFlow flow;
        flow.addSlide(tls.url("/picture.png").toString(), QString(), 0);
        flow.addSlide(QImage(), QString(), 1);
        flow.loadVisibleSlides();
        // loadVisibleSlides() found no address on slide 1, so this call has to send the request
        // itself. The query makes the address differ, but the host counts by path, hence two
        // requests below.
        flow.setSlideUrl(1, tls.url("/picture.png?again").toString());
        QTRY_COMPARE(flow.pendingRequestCount(), 0);
        QCOMPARE(tls.requestCount("/picture.png"), 2);
        QCOMPARE(flow.slide(0).size(), QSize(16, 16));
        QCOMPARE(flow.slide(1).size(), QSize(16, 16));
    }

    void answersForRemovedSlidesAreIgnored()
    {
        PictureFlow flow;
        for (int i = 0; i < 3; ++i)
            flow.addSlide(server->url(QStringLiteral("/picture.png?n=%1").arg(i)).toString(), QString(), i);
        // The spy watches the HTTP client, not the flow, so answers that the flow ignores are
        // counted too.
        QSignalSpy finished(flow.httpClient(), &QT_EXT::QHttpExt::sig_Finished);
        flow.loadVisibleSlides();
        QCOMPARE(flow.pendingRequestCount(), 3);
        flow.removeSlide(0);
        // Removing the slide drops its pending request from the count at once, but the transfer
        // still ends with a signal, which is why three are expected.
        QCOMPARE(flow.pendingRequestCount(), 2);
        QTRY_COMPARE(finished.count(), 3);
        QCOMPARE(flow.slideCount(), 2);
        // The former slide 1 is now at index 0. Its answer must find it there, although the
        // request was sent while it had another index.
        QCOMPARE(flow.dataFromIndex(0).toInt(), 1);
        QCOMPARE(flow.slide(0).size(), QSize(16, 16));

        flow.clear();
        flow.addSlide(server->url(QStringLiteral("/picture.png?n=9")).toString(), QString(), 9);
        flow.loadVisibleSlides();
        flow.clear();
        QCOMPARE(flow.pendingRequestCount(), 0);
        // The three earlier answers plus the one for the cleared slide. It arrives at an empty
        // flow and must neither add a slide nor touch a deleted one.
        QTRY_COMPARE(finished.count(), 4);
        QCOMPARE(flow.slideCount(), 0);
    }

private:
    // Created in init() and deleted in cleanup(), so it is null outside a test function.
    QScopedPointer<FakeHttpServer> server;
};

// QTEST_MAIN supplies main() with a QApplication, which the widgets need. The test class is
// declared in a .cpp file, so its moc file has to be included after it.
QTEST_MAIN(TestPictureFlow)
#include "tst_pictureflow.moc"
