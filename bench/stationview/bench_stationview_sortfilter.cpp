// The HTML station list's sorting and the collection of its filter values
// over 10,000 stations with two streams each, against one 60 Hz frame
// (16.7 ms) each, wall time in this process. Prints the runs' ratios to the
// frame per sort column and for the collection, their minimum and median
// (the goal) and their sum against as many frames: a first sort (every key made)
// and a re-sort of the unchanged list with the view's kept keys, as the
// user's clicks on a column header sort it.
#include "htmlviews/treestationview.h"
#include "htmlviews/stationsortkeys.h"
#include "presets/preset.h"
#include "presets/presetstream.h"

#include "settingsfixture.h"
#include "benchrounds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int StationCount = 10000;
constexpr double FrameMs = 1000.0 / 60.0;
constexpr int Runs = 7;

QList<PresetPtr> makeStations()
{
    static const int bitrates[] = {32, 48, 64, 96, 128, 160, 192, 256, 320};
    static const char *countries[] = {"Spain", "France", "Italy", "Germany", "Chile", "Peru", "Japan",
                                      "Kenya", "Canada", "Brazil", "India", "Norway", "United States"};
    static const char *states[] = {"", "", "Texas", "", "Ohio", "", "", "Oregon"};
    static const char *genres[] = {"Rock, Classic Rock", "Jazz", "News", "Pop, Top 40", "Classical", "Talk",
                                   "Dance, House", "Blues", "Country", "Ambient"};
    static const char *words[] = {"Radio", "FM", "Sound", "Wave", "Music", "Live", "City", "Hits"};
    QList<PresetPtr> out;
    out.reserve(StationCount);
    for (int i = 0; i < StationCount; ++i) {
        PresetPtr preset(new Preset);
        // Names in no particular order, so that sorting has work to do.
        const int scrambled = int((quint64(i) * 7919u) % StationCount);
        preset->setStationName(QStringLiteral("%1 %2 %3").arg(QLatin1String(words[scrambled % 8])).arg(scrambled)
                                   .arg(QLatin1String(words[(scrambled / 8) % 8])));
        preset->setGenre(QLatin1String(genres[scrambled % 10]));
        preset->setTags(QStringLiteral("tag%1, tag%2").arg(i % 50).arg(i % 13));
        preset->setCountry(QLatin1String(countries[scrambled % 13]));
        if (scrambled % 13 == 12)
            preset->setCountryState(QLatin1String(states[scrambled % 8]));
        preset->setPlayed(scrambled % 97);
        preset->setLastPlayed(QDateTime(QDate(2020, 1, 1), QTime()).addSecs(qint64(scrambled) * 3600));
        for (int s = 0; s < 2; ++s) {
            PresetStream stream;
            stream.setUrl(QStringLiteral("http://radio.example/%1/%2").arg(i).arg(s));
            stream.setStreamId(QStringLiteral("S%1_%2").arg(i).arg(s));
            stream.setBitrate(bitrates[(scrambled + s) % 9]);
            stream.setStreamType(1 + (scrambled + s) % 4);
            stream.setMetadata(scrambled % 3 == 0);
            preset->addStream(stream, s == 0);
        }
        preset->setStationId(QStringLiteral("ST%1").arg(i));
        out << preset;
    }
    return out;
}

// The timings against one 60 Hz frame: per run, their minimum and median
// (goal: the median within a frame) and their sum against as many frames.
void report(QTextStream &out, const QString &what, const std::vector<double> &times)
{
    out.flush();
    BenchRounds::report(qPrintable(what + QStringLiteral(" / 60 Hz frame")), BenchRounds::fromCosts(times, FrameMs),
                        1.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SettingsFixture settings;
    QTextStream out(stdout);

    const QList<PresetPtr> stations = makeStations();
    TreeStationView view;
    view.setObjectName(QStringLiteral("BenchView"));
    for (const PresetPtr &p : stations)
        view.addEntry(p);
    view.setLoaded(true);
    out << "Stations: " << view.stationCount() << ", two streams each\n";

    const QList<QPair<int, QString>> columns = {
        {TreeStationView::SortName, QStringLiteral("Name")},
        {TreeStationView::SortCountry, QStringLiteral("Country")},
        {TreeStationView::SortGenre, QStringLiteral("Genre")},
        {TreeStationView::SortBitrate, QStringLiteral("Bitrate")},
        {TreeStationView::SortMetadata, QStringLiteral("Metadata")},
        {TreeStationView::SortStreamType, QStringLiteral("Stream Type")},
        {TreeStationView::SortLastPlayed, QStringLiteral("Date Last Played")},
        {TreeStationView::SortPlayed, QStringLiteral("Played")},
    };
    for (const auto &column : columns) {
        for (int order : {1, 2}) {
            std::vector<double> times;
            for (int run = 0; run < Runs; ++run) {
                // From the same unsorted list every run, in a list of its
                // own as the view's is (a copy shares the unsorted one's
                // items until it is changed).
                QList<PresetPtr> list = stations;
                list.detach();
                QElapsedTimer timer;
                timer.start();
                TreeStationView::sortPresets(list, column.first, order);
                times.push_back(timer.nsecsElapsed() / 1e6);
            }
            report(out,
                   QStringLiteral("sortStations %1 %2")
                       .arg(column.second, order == 1 ? QStringLiteral("ascending") : QStringLiteral("descending")),
                   times);
            // Re-sorts with the keys kept from a sort before.
            StationSortKeys kept;
            std::vector<double> again;
            for (int run = 0; run <= Runs; ++run) {
                QList<PresetPtr> list = stations;
                list.detach();
                QElapsedTimer timer;
                timer.start();
                TreeStationView::sortPresets(list, column.first, order, &kept);
                if (run > 0)
                    again.push_back(timer.nsecsElapsed() / 1e6);
            }
            report(out,
                   QStringLiteral("  re-sort %1 %2, keys kept")
                       .arg(column.second, order == 1 ? QStringLiteral("ascending") : QStringLiteral("descending")),
                   again);
        }
    }

    std::vector<double> first;
    std::vector<double> again;
    for (int run = 0; run < Runs; ++run) {
        // A new view each run: its filter actions do not exist yet.
        view.resetFilterValues(true);
        QElapsedTimer timer;
        timer.start();
        view.collectFilterValues();
        again.push_back(timer.nsecsElapsed() / 1e6);
    }
    report(out, QStringLiteral("collectFilterValues"), again);
    {
        TreeStationView fresh;
        for (const PresetPtr &p : stations)
            fresh.addEntry(PresetPtr(new Preset(*p)));
        fresh.setLoaded(true);
        QElapsedTimer timer;
        timer.start();
        fresh.collectFilterValues();
        first.push_back(timer.nsecsElapsed() / 1e6);
    }
    report(out, QStringLiteral("collectFilterValues (first)"), first);
    out << "Filter values: " << view.filterValues(TreeStationView::FilterCountry).size() << " countries, "
        << view.filterValues(TreeStationView::FilterGenre).size() << " genres, "
        << view.filterValues(TreeStationView::FilterState).size() << " states\n";
    return 0;
}
