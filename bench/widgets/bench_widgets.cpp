// One tick of the 75 ms quick timer as the displays see it: both spectrum
// areas of a host (240 x 30 pixels, 24 bars) drawn from a stream's FFT and
// repainted, and both level meters repainted with new levels. Prints the
// time of a tick against its budget (1/50 of the tick), in 10 rounds of 300
// ticks (the per-round ratios, their minimum and median and the ratio of
// the summed times), and the heap
// allocations per tick, counted by the replaced global operator new: those
// of the program's own work (FFT read and bar fill) and those of the whole
// tick with Qt's painting.
#include "benchrounds.h"
#include "cbass.h"
#include "widgets/peakmeter.h"
#include "widgets/spectrumdisplay.h"
#include "widgets/spectrumpanel.h"
#include "widgets/spectrumwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QVector>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long long> g_allocations{0};

void *allocate(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void *operator new(std::size_t size) { return allocate(size); }
void *operator new[](std::size_t size) { return allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept { return operator new(size, tag); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

// A stream whose FFT cycles through prepared tables, as music would change.
class TableStream : public BASS::CBass
{
public:
    TableStream()
    {
        for (int t = 0; t < Tables; ++t) {
            for (int bin = 0; bin < 1024; ++bin)
                m_tables[t][bin] = float(0.6 / (1.0 + bin * 0.02) * (0.5 + 0.5 * std::sin(t * 0.7 + bin * 0.05)));
        }
    }
    DWORD ChannelGetData(void *buffer, DWORD length) override
    {
        if (length != BASS_DATA_FFT2048)
            return 0;
        std::memcpy(buffer, m_tables[m_next], sizeof(m_tables[0]));
        return sizeof(m_tables[0]);
    }
    void advance() { m_next = (m_next + 1) % Tables; }

private:
    static constexpr int Tables = 8;
    float m_tables[Tables][1024];
    int m_next = 0;
};

class HostFrame : public QFrame, public SpectrumPanel
{
public:
    explicit HostFrame(QWidget *parent) : QFrame(parent) {}
};

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QWidget window;
    window.resize(1000, 220);
    auto *host = new HostFrame(&window);
    host->setGeometry(0, 0, 960, 100);
    auto *left = new PeakMeter(&window);
    auto *right = new PeakMeter(&window);
    left->setGeometry(965, 0, 13, 100);
    right->setGeometry(978, 0, 13, 100);
    left->setSeparatorWidth(1);
    left->setColors(QColor(0x59, 0x59, 0x59), QColor(0xff, 0xaa, 0x00), QColor(0xff, 0xff, 0x7f));
    right->setColors(QColor(0x59, 0x59, 0x59), QColor(0xff, 0xaa, 0x00), QColor(0xff, 0xff, 0x7f));
    host->attach(host, &window);
    SpectrumSettings settings;
    settings.bars = 24;
    settings.width = 25;
    settings.height = 32;
    host->applySettings(settings, false);
    window.show();
    QCoreApplication::processEvents();
    host->SpectrumPanel::layout();

    const CSpectrumDisplay *display = host->leftSpectrum()->display();
    std::printf("spectrum areas %d x %d and %d x %d pixels, %d bars\n", display->width(), display->height(),
                host->rightSpectrum()->display()->width(), host->rightSpectrum()->display()->height(),
                settings.bars);

    TableStream stream;
    int level = 0;
    auto tick = [&]() {
        stream.advance();
        host->SpectrumPanel::update(&stream);
        level = (level + 7) % 101;
        left->setLevel(level, true);
        right->setLevel(100 - level, true);
    };

    for (int i = 0; i < 200; ++i)
        tick();

    const int ticks = 3000;
    // The program's own work: FFT read and bar fill of both areas.
    CSpectrumDisplay *displays[] = {host->leftSpectrum()->display(), host->rightSpectrum()->display()};
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < ticks; ++i) {
        stream.advance();
        displays[0]->draw(nullptr, &stream);
        displays[1]->draw(nullptr, &stream);
    }
    g_counting = false;
    const double fillAllocations = double(g_allocations.load()) / ticks;

    // The ticks in rounds of 300, each round's mean tick against the budget.
    const double budgetMs = 75.0 / 50.0;
    g_allocations = 0;
    g_counting = true;
    std::vector<double> roundMs;
    for (int done = 0; done < ticks; done += 300) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 300; ++i)
            tick();
        roundMs.push_back(double(timer.nsecsElapsed()) / 300 / 1e6);
    }
    g_counting = false;
    const double tickAllocations = double(g_allocations.load()) / ticks;

    // Where Qt's painting allocates: the spectrum areas alone, the meters
    // alone.
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < ticks; ++i) {
        stream.advance();
        host->SpectrumPanel::update(&stream);
    }
    g_counting = false;
    const double spectrumAllocations = double(g_allocations.load()) / ticks;
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < ticks; ++i) {
        level = (level + 7) % 101;
        left->setLevel(level, true);
        right->setLevel(100 - level, true);
    }
    g_counting = false;
    const double meterAllocations = double(g_allocations.load()) / ticks;

    const BenchRounds::Ratios r = BenchRounds::fromCosts(roundMs, budgetMs);
    const double perTickMs = BenchFigures::median(roundMs);
    std::printf("one tick: %.4f ms (median of 10 rounds of 300 ticks, wall time), budget %.2f ms\n", perTickMs,
                budgetMs);
    BenchRounds::report("tick / budget", r, 1.0);
    std::printf("heap allocations per tick: %.2f in the FFT read and bar fill, %.2f with Qt's painting\n",
                fillAllocations, tickAllocations);
    std::printf("  of these: %.2f in the two spectrum repaints, %.2f in the two meter repaints\n",
                spectrumAllocations, meterAllocations);
    return fillAllocations == 0.0 && perTickMs <= budgetMs ? 0 : 1;
}
