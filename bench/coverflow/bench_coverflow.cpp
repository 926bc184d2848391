// One frame of a cover-flow move at 800 x 300 with 13 slides: the row
// half-way between two centres, drawn into the frame buffer from the cached
// slide surfaces. Prints the time of a frame as a share of the 30 ms
// animation tick (goal: at most 1/6), and the time of the same frame when the
// surface cache is emptied before it (goal: at least 3 times the cached one,
// which says the cache carries the frame). The two alternate over 7 rounds;
// the per-round ratios, their minimum and median (the goals) and the ratio
// of the summed times are printed. With a file name as argument the frame is
// also saved there as a picture.
#include "benchrounds.h"
#include "pictureflow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int Rounds = 7;

QImage cover(int i)
{
    QImage image(240, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 240, 240);
    gradient.setColorAt(0, QColor::fromHsv((i * 27) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((i * 27 + 120) % 360, 180, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Cover %1").arg(i + 1));
    return image;
}

// Mean milliseconds of one call, over at least 300 ms and 20 calls.
template <typename F>
double timePerCall(F &&call)
{
    call(); // warm up
    QElapsedTimer clock;
    clock.start();
    int calls = 0;
    while (calls < 20 || clock.elapsed() < 300) {
        call();
        ++calls;
    }
    return double(clock.nsecsElapsed()) / calls / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QT_EXT::PictureFlow flow;
    flow.resize(800, 300);
    flow.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < 13; ++i)
        flow.addSlide(cover(i), QStringLiteral("Cover %1").arg(i + 1), i);
    flow.setCenterIndex(6);

    // Half-way through a move to the next slide.
    flow.showNext();
    while (flow.animator()->frame < 6 * 65536 + 32768 && flow.animator()->animateTimer.isActive())
        flow.updateAnimation();
    flow.animator()->animateTimer.stop();

    QT_EXT::PictureFlowSoftwareRenderer *renderer = flow.renderer();
    renderer->render();
    std::printf("frame %d x %d, %d slides of %d x %d, %d surfaces cached\n", renderer->frameBuffer().width(),
                renderer->frameBuffer().height(), flow.slideCount(), flow.slideSize().width(),
                flow.slideSize().height(), renderer->cachedSurfaceCount());

    // The cached and the emptied-cache frame alternate over the rounds, each
    // round the mean of a frame over at least 300 ms.
    std::vector<double> cached, uncached;
    const BenchRounds::Ratios slow = BenchRounds::alternate(
        Rounds,
        [&] {
            uncached.push_back(timePerCall([&] {
                flow.clearCache();
                renderer->render();
            }));
            return uncached.back();
        },
        [&] {
            cached.push_back(timePerCall([&] { renderer->render(); }));
            return cached.back();
        });
    const double cachedMs = BenchFigures::median(cached);
    const double uncachedMs = BenchFigures::median(uncached);
    if (argc > 1)
        renderer->frameBuffer().save(QString::fromLocal8Bit(argv[1]));

    const double tickMs = 30.0;
    std::printf("cached frame: %.3f ms, after clearCache: %.3f ms (medians, wall time in this process)\n", cachedMs,
                uncachedMs);
    const bool shareOk =
        BenchRounds::report("cached frame / 30 ms tick", BenchRounds::fromCosts(cached, tickMs), 1.0 / 6.0);
    const bool cacheOk = BenchRounds::reportAtLeast("frame after clearCache / cached frame", slow, 3.0);
    return shareOk && cacheOk ? 0 : 1;
}
