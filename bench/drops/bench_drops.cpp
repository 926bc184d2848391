// A dropped station-list text of 2,000 lines taken into an empty favourites
// database (Vantrelo::addDroppedStations: the text read, a status text and
// the favourite check per station, the list refreshed once), against 2,000
// direct Vantrelo::addToFavorites calls with the same stations, both as CPU
// time of the GUI thread (the database's waits for the disk count on
// neither side). Rounds alternate the two sides; prints the per-round ratio
// and the goal (median at most 1.2).
#include "benchrounds.h"
#include "core/programobjects.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "presets/preset.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

constexpr int StationCount = 2000;
constexpr int Rounds = 5;

QString stationText()
{
    QString text = QStringLiteral("{");
    for (int i = 0; i < StationCount; ++i)
        text += QStringLiteral("DROP%1|Dropped station %1|Freedonia|Jazz|http://site.example/%1|"
                               "http://radio.example/%1/a,http://radio.example/%1/b\r\n")
                    .arg(i);
    return text + QLatin1Char('}');
}

// An empty favourites database and no favourites in memory.
void emptyFavourites(const QString &templatePath)
{
    const QString path = StationFavoritesDatabase::instance()->path();
    QFile::remove(path);
    QFile::copy(templatePath, path);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    g_favoriteStations.stations().clear();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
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
    const QString text = stationText();
    const QList<Preset> stations = Vantrelo::stationsFromDroppedText(text);
    if (stations.size() != StationCount) {
        std::fprintf(stderr, "the text gave %d stations, not %d\n", int(stations.size()), StationCount);
        return 1;
    }

    int dropped = 0;
    int direct = 0;
    const auto dropSide = [&] {
        emptyFavourites(favouritesTemplate);
        const qint64 start = BenchFigures::threadCpuNanos();
        dropped = window.addDroppedStations(text);
        return (BenchFigures::threadCpuNanos() - start) / 1e6;
    };
    const auto directSide = [&] {
        emptyFavourites(favouritesTemplate);
        const qint64 start = BenchFigures::threadCpuNanos();
        direct = 0;
        for (Preset station : stations)
            direct += window.addToFavorites(station, true) ? 1 : 0;
        return (BenchFigures::threadCpuNanos() - start) / 1e6;
    };
    std::printf("bench_drops: %d-line station text into the favourites against %d addToFavorites calls\n",
                StationCount, StationCount);
    const BenchRounds::Ratios ratios = BenchRounds::alternate(Rounds, dropSide, directSide);
    std::printf("  added: %d by the drop, %d directly\n", dropped, direct);
    BenchRounds::report("dropped text / direct adds", ratios, 1.2);
    setMainWindowApi(nullptr);
    g_mainWindow = nullptr;
    return 0;
}
