// The genre list filled from 5,000 reported genres (every name sent twice,
// some with the words the list leaves out) against a list that appends the
// same reports unchecked. Prints the median of each and the ratio; goal: at
// most 2.
#include "../benchfigures.h"
#include "../../tests/support/settingsfixture.h"
#include "browser/listwidgetbase.h"
#include "genre.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

using BenchFigures::median;

namespace {

constexpr int GenreCount = 5000;
constexpr int Rounds = 7;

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

    std::vector<double> checked;
    std::vector<double> unchecked;
    for (int round = 0; round < Rounds; ++round) {
        {
            ListGenres list;
            QElapsedTimer clock;
            clock.start();
            for (const BASS::Genre &genre : genres)
                list.slot_genreFound(&genre);
            checked.push_back(clock.nsecsElapsed() / 1e6);
        }
        {
            ListWidgetBase list;
            const QIcon icon(QStringLiteral(":/Vantrelo/Resources/Track.png"));
            QElapsedTimer clock;
            clock.start();
            for (const BASS::Genre &genre : genres)
                list.addItem(icon, genre.name(), 2);
            unchecked.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    const double a = median(checked);
    const double b = median(unchecked);
    QTextStream out(stdout);
    out << "genre list, 5000 reports: " << a << " ms; unchecked appends: " << b << " ms; ratio " << a / b
        << " (goal at most 2)\n";
    return 0;
}
