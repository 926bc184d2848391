// Vantrelo::importStations of 5,000 stations into an empty favourites
// database (status text and pending events per station, the favourite
// checks), against bare StationsDatabase::saveStation calls on the same
// records, both timed alike in this process; the sides alternate over the
// rounds (the one argument, 5 when none) and the per-round ratios, their
// minimum and median (goal: at most 1.3) and the ratio of the summed times
// are printed.
#include "benchrounds.h"
#include "core/programobjects.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int StationCount = 5000;
constexpr int DefaultRounds = 5;

// Ids, names and stream addresses carry the index, so no two records share one: i = 7 gives IMP7,
// "Imported station 7" and a URL ending in /7. Country, genre and bitrate are the same throughout.
// The favourite mark is not set here; the bare side sets it on its own copies.
QList<Preset> makeStations()
{
    QList<Preset> list;
    list.reserve(StationCount);
    for (int i = 0; i < StationCount; ++i) {
        Preset preset;
        preset.setStationId(QStringLiteral("IMP%1").arg(i));
        preset.setStationName(QStringLiteral("Imported station %1").arg(i));
        preset.setCountry(QStringLiteral("Freedonia"));
        preset.setGenre(QStringLiteral("Jazz"));
        PresetStream stream;
        stream.setUrl(QStringLiteral("http://radio.example/%1").arg(i));
        stream.setBitrate(128);
        preset.addStream(stream, true);
        list.append(preset);
    }
    return list;
}

// An empty favourites database and no favourites in memory.
void emptyFavourites(const QString &templatePath)
{
    const QString path = StationFavoritesDatabase::instance()->path();
    // QFile::copy does not overwrite an existing file, so the database of the round before has to
    // go first.
    QFile::remove(path);
    // replace() edits the string it is called on, hence the temporary copy of the path.
    QFile::remove(QString(path).replace(QLatin1String(".sqlite"), QLatin1String(".sqlite.bak")));
    QFile::copy(templatePath, path);
    // QFile::copy carries the template's permissions over, and a read-only template would leave a
    // database that cannot be written.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Without this, stations left in memory by one round could still be there for the next import.
    g_favoriteStations.stations().clear();
}

using BenchFigures::median;

} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so this must be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    // Answers No to each request that reaches the hook, so that the run need not wait for a user.
    QT_EXT::setMessageBoxAnswerHook([](const QT_EXT::MessageBoxRequest &) { return int(QT_EXT::MsgNo); });
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type >= QtWarningMsg && !text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    SettingsFixture settings;
    const QString templates = settings.programFolder() + QStringLiteral("/Database");
    QDir().mkpath(templates);
    for (const char *name : {"stationfavorites", "stationhistory", "Application"})
        QFile::copy(QStringLiteral(ONDAVIA_DATABASE_TEMPLATE_DIR "/") + name + ".sqlite",
                    templates + QLatin1Char('/') + name + ".sqlite");
    const QString favouritesTemplate = templates + QStringLiteral("/stationfavorites.sqlite");

    Vantrelo window;
    g_mainWindow = &window;
    setMainWindowApi(&window);
    window.slot_selectFavs();
    const QList<Preset> stations = makeStations();

    // atoi gives 0 for text that is not a number, and max raises 0 or a negative count to one
    // round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : DefaultRounds;
    std::vector<double> bare;
    std::vector<double> imported;
    int added = 0;
    const BenchRounds::Ratios r = BenchRounds::alternate(
        rounds,
        [&] {
            // The reset comes before the clock starts on both sides, so file copying stays out of
            // the figures.
            emptyFavourites(favouritesTemplate);
            QElapsedTimer clock;
            clock.start();
            added = window.importStations(stations, false);
            imported.push_back(clock.nsecsElapsed() / 1e6);
            return imported.back();
        },
        [&] {
            emptyFavourites(favouritesTemplate);
            QElapsedTimer clock;
            clock.start();
            // Taken by value because the shared list is const; the copy and setFavorite therefore
            // count towards the bare time.
            for (Preset station : stations) {
                station.setFavorite(true);
                StationFavoritesDatabase::instance()->saveStation(station, 0);
            }
            bare.push_back(clock.nsecsElapsed() / 1e6);
            return bare.back();
        });
    // The added count is that of the last import round, while the times are medians over the
    // rounds.
    std::printf("importStations of %d stations (%d added): %.1f ms; bare saveStation: %.1f ms (medians, wall time)\n",
                StationCount, added, median(imported), median(bare));
    BenchRounds::report("importStations / bare saveStation", r, 1.3);
    // The window is a local of main, so both global pointers are cleared before it is destroyed on
    // return.
    setMainWindowApi(nullptr);
    g_mainWindow = nullptr;
    return 0;
}
