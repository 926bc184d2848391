// The genre list filled from 5,000 reported genres (every name sent twice,
// some with the words the list leaves out) against a list that appends the
// same reports unchecked, both timed alike in this process; the sides
// alternate over the rounds (the one argument, 7 when none) and the
// per-round ratios, their minimum and median (goal: at most 2) and the
// ratio of the summed times are printed.
#include "../benchrounds.h"
#include "../../tests/support/settingsfixture.h"
#include "browser/listwidgetbase.h"
#include "genre.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <vector>

using BenchFigures::median;

namespace {

constexpr int GenreCount = 5000;
constexpr int DefaultRounds = 7;

std::vector<BASS::Genre> makeGenres()
{
    std::vector<BASS::Genre> genres(GenreCount);
    for (int i = 0; i < GenreCount; ++i) {
        const int n = i / 2;
        QString name = QStringLiteral("Genre %1").arg(n);
        if (n % 50 == 0)
            name = QStringLiteral("Radio %1").arg(n);
        genres[size_t(i)].setName(name);
    }
    return genres;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SettingsFixture settings;
    const std::vector<BASS::Genre> genres = makeGenres();

    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : DefaultRounds;
    std::vector<double> checked;
    std::vector<double> unchecked;
    const BenchRounds::Ratios r = BenchRounds::alternate(
        rounds,
        [&] {
            ListGenres list;
            QElapsedTimer clock;
            clock.start();
            for (const BASS::Genre &genre : genres)
                list.slot_genreFound(&genre);
            checked.push_back(clock.nsecsElapsed() / 1e6);
            return checked.back();
        },
        [&] {
            ListWidgetBase list;
            const QIcon icon(QStringLiteral(":/Vantrelo/Resources/Track.png"));
            QElapsedTimer clock;
            clock.start();
            for (const BASS::Genre &genre : genres)
                list.addItem(icon, genre.name(), 2);
            unchecked.push_back(clock.nsecsElapsed() / 1e6);
            return unchecked.back();
        });
    std::printf("genre list, %d reports: %.2f ms; unchecked appends: %.2f ms (medians, wall time in this process)\n",
                GenreCount, median(checked), median(unchecked));
    BenchRounds::report("genre list / unchecked appends", r, 2.0);
    return 0;
}
