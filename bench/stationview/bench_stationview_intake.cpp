// Station intake of the HTML station list: 5,000 stations, 500 of them
// favourites, entering the view while its loading page shows (the favourite
// check and the loading message for every entry) against the same intake
// with the check and the message off, both timed alike in this process and
// both in a view that has shown its loading page; the sides alternate over
// the runs (the one argument, 31 when none: a run takes about a millisecond,
// and with fewer the median moved from run to run) and the per-round
// ratios, their minimum and median (goal: at most 1.5) and the ratio of the
// summed times are printed. The favourites are the program's
// own store, looked up as the window looks them up.
#include "../benchrounds.h"
#include "core/programobjects.h"
#include "fakemainwindow.h"
#include "htmlviews/treestationview.h"
#include "presets/favoritestations.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTextStream>

#include <algorithm>
#include <vector>

using BenchFigures::median;

namespace {

constexpr int StationCount = 5000;
constexpr int FavoriteCount = 500;
constexpr int Runs = 31;

// The fake window with the running window's favourite look-up: the
// program-wide favourites store.
class StoreWindow : public TestSupport::FakeMainWindow
{
public:
    QSharedPointer<Preset> findFavorite(const QString &stationId) const override
    {
        if (stationId.isEmpty())
            return QSharedPointer<Preset>();
        return g_favoriteStations.find(stationId);
    }
};

// Fresh entries for one run: the view takes what it is given.
QList<PresetPtr> copies(const QList<PresetPtr> &stations)
{
    QList<PresetPtr> out;
    out.reserve(stations.size());
    for (const PresetPtr &p : stations)
        out << PresetPtr::create(*p);
    return out;
}

// One intake, in ms. Both sides go the same road: a new view shows its
// loading page, as a list that asks a service does, and the entries come
// once the page is in. With `checked` every entry is checked against the
// favourites; with `loadingPage` the view keeps the loading page and counts
// the stations on it, without it the view counts as drawn (no message).
double intake(const QList<PresetPtr> &stations, bool checked, bool loadingPage)
{
    TreeStationView view;
    view.resize(900, 700);
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.showLoadingPage();
    if (finished.isEmpty())
        finished.wait(10000);
    if (!loadingPage)
        view.setLoaded(true);
    const QList<PresetPtr> entries = copies(stations);
    QElapsedTimer timer;
    timer.start();
    for (const PresetPtr &entry : entries)
        view.addStationEntry(entry, checked);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SettingsFixture fixture;
    StoreWindow window;
    QTextStream out(stdout);

    const QList<PresetPtr> stations = TestSupport::StationListFixture::manyStations(StationCount, 2);
    // Every tenth station is a favourite whose chosen stream is the second.
    for (int i = 0; i < StationCount; i += StationCount / FavoriteCount) {
        PresetPtr favorite = PresetPtr::create(*stations.at(i));
        favorite->setCurrentStream(favorite->streams().last()->streamId());
        g_favoriteStations.stations().insert(favorite->stationId(), favorite);
    }

    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : Runs;
    std::vector<double> withCheck;
    std::vector<double> without;
    const BenchRounds::Ratios r = BenchRounds::alternate(
        runs,
        [&] {
            withCheck.push_back(intake(stations, true, true));
            return withCheck.back();
        },
        [&] {
            without.push_back(intake(stations, false, false));
            return without.back();
        });
    // Each part alone, for where the time goes (not part of the goal).
    std::vector<double> checkOnly;
    std::vector<double> messageOnly;
    for (int run = 0; run < runs; ++run) {
        checkOnly.push_back(intake(stations, true, false));
        messageOnly.push_back(intake(stations, false, true));
    }
    out << "intake of " << StationCount << " stations, " << FavoriteCount << " favourites (medians, wall time)\n";
    out << "  favourite check and loading message: " << QString::number(median(withCheck), 'f', 2) << " ms\n";
    out << "  check and message off:               " << QString::number(median(without), 'f', 2) << " ms\n";
    out << "  (the check alone " << QString::number(median(checkOnly), 'f', 2) << " ms, the message alone "
        << QString::number(median(messageOnly), 'f', 2) << " ms)\n";
    out.flush();
    BenchRounds::report("intake with check and message / without", r, 1.5);
    return 0;
}
