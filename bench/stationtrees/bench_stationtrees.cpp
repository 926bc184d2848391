// The station tree over 5,000 stations (bitrates 32 to 320, comments, no
// logo files): one filter pass grouped by country and flat against one
// 60 Hz frame, an 800 x 600 paint with the tree's row painter against the
// same tree with the standard one, and the resident memory after 200 filter
// passes against that after 10. Timed alike in this process (wall time);
// the filter passes go one a round against the frame, the two painters
// alternate over the rounds; the per-round ratios, their minimum and median
// and the ratio of the summed times are printed with each goal.
#include "../benchrounds.h"
#include "../../tests/support/fakemainwindow.h"
#include "../../tests/support/settingsfixture.h"
#include "panels/treestations.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "panels/stationsmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

using BenchFigures::median;
using BenchFigures::residentKb;

namespace {

constexpr int StationCount = 5000;
constexpr double FrameMs = 1000.0 / 60.0;

std::vector<std::unique_ptr<Preset>> makeStations(QList<Preset *> &list)
{
    static const int bitrates[] = {32, 48, 64, 96, 128, 160, 192, 256, 320};
    static const char *countries[] = {"Spain", "France", "Italy", "Germany", "Chile", "Peru", "Japan",
                                      "Kenya", "Canada", "Brazil", "India", "Norway"};
    static const char *genres[] = {"Rock", "Jazz", "News", "Pop", "Classical", "Talk", "Dance"};
    std::vector<std::unique_ptr<Preset>> records;
    for (int i = 0; i < StationCount; ++i) {
        auto preset = std::make_unique<Preset>();
        preset->setStationName(QStringLiteral("Station %1 %2").arg(i).arg(genres[i % 7]));
        preset->setGenre(QLatin1String(genres[i % 7]));
        preset->setCountry(QLatin1String(countries[i % 12]));
        preset->setComment(QStringLiteral("The best of %1 around the clock, number %2").arg(genres[i % 7]).arg(i));
        preset->setPlayed(i % 700);
        PresetStream stream;
        stream.setUrl(QStringLiteral("http://radio.example/%1").arg(i));
        stream.setBitrate(bitrates[i % 9]);
        stream.setStreamType(1 + i % 4);
        preset->addStream(stream, true);
        preset->setStationId(QStringLiteral("ST%1").arg(i));
        list << preset.get();
        records.push_back(std::move(preset));
    }
    return records;
}

const QStringList kTexts = {"rock", "12", "Spain", "jazz", "128", "the", "9", "Peru", "x", ""};

// One filter pass (the next text of the list), in ms.
double filterPass(TreeStations &tree, int &next)
{
    QElapsedTimer timer;
    timer.start();
    tree.filterStations(kTexts.at(next++ % kTexts.size()));
    return timer.nsecsElapsed() / 1e6;
}

// Five paints of the tree's viewport, in ms a paint.
double paint(TreeStations &tree, QImage &image)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 5; ++i)
        tree.viewport()->render(&image);
    return timer.nsecsElapsed() / 1e6 / 5;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SettingsFixture fixture;
    TestSupport::FakeMainWindow window;
    QList<Preset *> list;
    const auto records = makeStations(list);
    QTextStream out(stdout);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(2);
    bool met = true;

    for (int group : {2, -1}) {
        fixture.settings().SetGroupColumnSearch(group);
        TreeStations tree;
        tree.setObjectName(QStringLiteral("benchTree"));
        tree.initHeader();
        tree.setStations(&list);
        int next = 0;
        for (int i = 0; i < 3; ++i)
            filterPass(tree, next);
        const BenchRounds::Ratios r =
            BenchRounds::againstBudget(30, [&] { return filterPass(tree, next); }, FrameMs);
        out << "filter pass, " << (group == 2 ? "grouped by country" : "flat") << ", against one 60 Hz frame:\n";
        out.flush();
        met = BenchRounds::report("filter pass / 60 Hz frame", r, 1.0) && met;
    }

    {
        fixture.settings().SetGroupColumnSearch(2);
        TreeStations tree;
        tree.setObjectName(QStringLiteral("benchTree"));
        tree.resize(800, 600);
        tree.initHeader();
        tree.setStations(&list);
        tree.show();
        QCoreApplication::processEvents();
        QImage image(tree.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        auto *standard = new QStyledItemDelegate(&tree);
        QAbstractItemDelegate *painter = tree.itemDelegate();
        paint(tree, image);
        tree.setItemDelegate(standard);
        paint(tree, image);
        // The sides alternate, five paints a round each.
        std::vector<double> own, plain;
        const BenchRounds::Ratios r = BenchRounds::alternate(
            11,
            [&] {
                tree.setItemDelegate(painter);
                own.push_back(paint(tree, image));
                return own.back();
            },
            [&] {
                tree.setItemDelegate(standard);
                plain.push_back(paint(tree, image));
                return plain.back();
            });
        tree.setItemDelegate(painter);
        out << "800x600 paint: " << median(own) << " ms with the station rows' painter, " << median(plain)
            << " ms with the standard one (medians)\n";
        out.flush();
        met = BenchRounds::report("station rows' painter / standard painter", r, 2.0) && met;
    }

    {
        fixture.settings().SetGroupColumnSearch(2);
        TreeStations tree;
        tree.setObjectName(QStringLiteral("benchTree"));
        tree.initHeader();
        tree.setStations(&list);
        for (int i = 0; i < 10; ++i)
            tree.filterStations(kTexts.at(i % kTexts.size()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const long after10 = residentKb();
        for (int i = 10; i < 200; ++i)
            tree.filterStations(kTexts.at(i % kTexts.size()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const long after200 = residentKb();
        const double growthMb = (after200 - after10) / 1024.0;
        const bool ok = growthMb <= 2.0;
        met = met && ok;
        out << "memory: " << after10 / 1024.0 << " MB after 10 filter passes, " << after200 / 1024.0
            << " MB after 200 (" << growthMb << " MB more; goal <= 2.00) " << (ok ? "met" : "MISSED") << '\n';
    }
    out << (met ? "all goals met" : "some goals missed") << '\n';
    return 0;
}
