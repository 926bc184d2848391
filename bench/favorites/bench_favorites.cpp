// The favourites tree's filter over 5,000 favourites, one pass per typed
// letter of a few words (the list shown again each time), against a bare
// case-insensitive scan of the same eight fields over the same records, both
// timed alike in this process; the sides alternate over the rounds (the one
// argument, 7 when none) and the per-round ratios, their minimum and median
// (goal: at most 2) and the ratio of the summed times are printed.
#include "../benchrounds.h"
#include "../../tests/support/fakemainwindow.h"
#include "../../tests/support/settingsfixture.h"
#include "core/mainwindowapi.h"
#include "messageboxes.h"
#include "panels/treefavorites.h"
#include "presets/favoritestations.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "panels/stationsmodel.h"
#include "settings/clangmanager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

using BenchFigures::median;

namespace {

constexpr int StationCount = 5000;
constexpr int DefaultRounds = 7;

void fillFavorites()
{
    static const char *countries[] = {"Spain", "France", "Italy", "Germany", "Chile", "Peru", "Japan",
                                      "Kenya", "Canada", "Brazil", "India", "Norway"};
    static const char *genres[] = {"Rock", "Jazz", "News", "Pop", "Classical", "Talk", "Dance"};
    static const char *folders[] = {"", "Morning", "Work", "Rock classics"};
    FavoriteStations *store = WindowObjects::favorites();
    for (int i = 0; i < StationCount; ++i) {
        Preset preset;
        preset.setStationName(QStringLiteral("Station %1 %2").arg(i).arg(genres[i % 7]));
        preset.setGenre(QLatin1String(genres[i % 7]));
        preset.setTags(QStringLiteral("%1,radio,live").arg(QString::fromLatin1(genres[(i + 3) % 7]).toLower()));
        preset.setCountry(QLatin1String(countries[i % 12]));
        preset.setCity(QStringLiteral("City %1").arg(i % 97));
        preset.setFolder(QLatin1String(folders[i % 4]));
        preset.setComment(QStringLiteral("The best of %1 around the clock, number %2").arg(genres[i % 7]).arg(i));
        preset.setPlayed(i % 700);
        PresetStream stream;
        stream.setUrl(QStringLiteral("http://radio.example/%1").arg(i));
        stream.setBitrate(128);
        stream.setStreamType(1 + i % 4);
        preset.addStream(stream, true);
        preset.setStationId(QStringLiteral("FAV%1").arg(i));
        store->add(preset);
    }
}

// The same eight fields, plainly.
int bareScan(const QList<Preset *> &list, const QString &text, QList<Preset *> &out)
{
    out.clear();
    const CLangManager &lang = CLangManager::instance();
    for (Preset *p : list) {
        if (p->stationName().contains(text, Qt::CaseInsensitive) || p->tags().contains(text, Qt::CaseInsensitive)
            || p->folder().contains(text, Qt::CaseInsensitive) || p->comment().contains(text, Qt::CaseInsensitive)
            || lang.translateCountry(p->country()).contains(text, Qt::CaseInsensitive)
            || p->streamTypeName().contains(text, Qt::CaseInsensitive)
            || p->genre().contains(text, Qt::CaseInsensitive) || p->city().contains(text, Qt::CaseInsensitive))
            out.append(p);
    }
    return out.size();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SettingsFixture fixture;
    // No favourites database here: its message is answered.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    TestSupport::FakeMainWindow window;
    fillFavorites();

    TreeFavorites tree;
    tree.initHeader();
    tree.loadFavorites(false);
    const QList<Preset *> all = tree.favoriteList();

    QStringList typed;
    for (const QString &word : {QStringLiteral("rock"), QStringLiteral("germany"), QStringLiteral("city 4"),
                                QStringLiteral("wma"), QStringLiteral("morning")}) {
        for (int n = 1; n <= word.size(); ++n)
            typed << word.left(n);
    }

    // A round types every letter once on one side; the sides alternate.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : DefaultRounds;
    std::vector<double> filterTimes;
    std::vector<double> scanTimes;
    QList<Preset *> scratch;
    int checksum = 0;
    bool differ = false;
    const BenchRounds::Ratios r = BenchRounds::alternate(
        rounds,
        [&] {
            QElapsedTimer timer;
            timer.start();
            for (const QString &text : typed)
                tree.filterFavorites(text);
            filterTimes.push_back(timer.nsecsElapsed() / 1e6 / typed.size());
            return filterTimes.back();
        },
        [&] {
            QElapsedTimer timer;
            timer.start();
            for (const QString &text : typed)
                checksum += bareScan(all, text, scratch);
            scanTimes.push_back(timer.nsecsElapsed() / 1e6 / typed.size());
            return scanTimes.back();
        });
    // Both find the same stations.
    for (const QString &text : typed) {
        tree.filterFavorites(text);
        if (bareScan(all, text, scratch) != tree.filteredFavoriteList().size()) {
            QTextStream(stderr) << "filter and scan differ for \"" << text << "\"\n";
            differ = true;
        }
    }
    QTextStream out(stdout);
    out << "favourites filter, " << StationCount << " favourites, per typed letter: " << median(filterTimes)
        << " ms; bare case-insensitive scan of the same eight fields: " << median(scanTimes)
        << " ms (medians, wall time in this process)\n";
    out.flush();
    BenchRounds::report("favourites filter / bare scan", r, 2.0);
    std::printf("  (matches counted: %d)\n", checksum);
    if (differ)
        return 1;
    WindowObjects::favorites()->stations().clear();
    return 0;
}
