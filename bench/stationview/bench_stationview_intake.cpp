// Station intake of the HTML station list: 5,000 stations, 500 of them
// favourites, entering the view while its loading page shows (the favourite
// check and the loading message for every entry) against the same intake
// with the check and the message off. Goal: at most 1.5 x. Prints both
// medians and the ratio.
#include "../benchfigures.h"
#include "fakemainwindow.h"
#include "htmlviews/treestationview.h"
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
constexpr int Runs = 7;

// Fresh entries for one run: the view takes what it is given.
QList<PresetPtr> copies(const QList<PresetPtr> &stations)
{
    QList<PresetPtr> out;
    out.reserve(stations.size());
    for (const PresetPtr &p : stations)
        out << PresetPtr::create(*p);
    return out;
}

// One intake, in ms: with `checked` every entry is checked against the
// favourites; with `loadingPage` the view shows its loading page and counts
// the stations on it, without it the view counts as drawn (no message).
double intake(const QList<PresetPtr> &stations, bool checked, bool loadingPage)
{
    TreeStationView view;
    view.resize(900, 700);
    if (loadingPage) {
        QSignalSpy finished(&view, &QWebView::loadFinished);
        view.showLoadingPage();
        if (finished.isEmpty())
            finished.wait(10000);
    } else {
        view.setLoaded(true);
    }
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
    TestSupport::FakeMainWindow window;
    QTextStream out(stdout);

    const QList<PresetPtr> stations = TestSupport::StationListFixture::manyStations(StationCount, 2);
    // Every tenth station is a favourite whose chosen stream is the second.
    for (int i = 0; i < StationCount; i += StationCount / FavoriteCount) {
        PresetPtr favorite = PresetPtr::create(*stations.at(i));
        favorite->setCurrentStream(favorite->streams().last()->streamId());
        window.favorites.insert(favorite->stationId(), favorite);
    }

    std::vector<double> withCheck;
    std::vector<double> without;
    std::vector<double> checkOnly;
    std::vector<double> messageOnly;
    for (int run = 0; run < Runs; ++run) {
        withCheck.push_back(intake(stations, true, true));
        without.push_back(intake(stations, false, false));
        checkOnly.push_back(intake(stations, true, false));
        messageOnly.push_back(intake(stations, false, true));
    }
    const double a = median(withCheck);
    const double b = median(without);
    out << "intake of " << StationCount << " stations, " << FavoriteCount << " favourites\n";
    out << "  favourite check and loading message: " << QString::number(a, 'f', 2) << " ms\n";
    out << "  check and message off:               " << QString::number(b, 'f', 2) << " ms\n";
    out << "  (the check alone " << QString::number(median(checkOnly), 'f', 2) << " ms, the message alone "
        << QString::number(median(messageOnly), 'f', 2) << " ms)\n";
    out << "  ratio " << QString::number(b > 0 ? a / b : 0, 'f', 2) << " (goal <= 1.5)\n";
    return 0;
}
