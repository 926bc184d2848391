// Favourites at the scale of a heavy user: 10,000 stations with two streams
// each. Measures loading all of them and the 20 most played, and saving one.

#include "presets/preset.h"
#include "presets/stationfavoritesdatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QFile>
#include <QTemporaryDir>

namespace {
// The fixture stores this many stations and BM_LoadAllFavourites expects the same number back, so
// a lost save ends in an error and not in a flattering time.
constexpr int kStations = 10000;

// The file is filled through the store itself; on a memory file system when
// there is one, so that 10,000 committed saves do not wait for the disk.
QString scratchFolder()
{
    return QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/bench_favourites-XXXXXX")
                                     : QDir::tempPath() + "/bench_favourites-XXXXXX";
}

// The folder is declared before the database, so the database is destroyed first and the folder is
// removed after it.
struct Fixture
{
    QTemporaryDir dir{scratchFolder()};
    QString file;
    StationFavoritesDatabase db;

    Fixture()
    {
        file = dir.filePath("stationfavorites.sqlite");
        QFile::copy(QStringLiteral(ONDAVIA_DATABASE_TEMPLATE_DIR "/stationfavorites.sqlite"), file);
        // QFile::copy carries the template's permissions over, so a read-only template would give
        // a copy that no save could write to.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        db.setPath(file);
        for (int i = 0; i < kStations; ++i)
        {
            Preset preset = station(i);
            db.saveStation(preset, 1);
        }
    }

    static Preset station(int i)
    {
        Preset preset;
        preset.setStationName(QString("Station %1").arg(i));
        preset.setGenre("Rock, Pop");
        preset.setCountry("Germany");
        // 7919 shares no factor with 5000, so the counts come scattered (0, 2919, 838 for the
        // first three) and over 10,000 stations each value from 0 to 4999 occurs exactly twice.
        preset.setPlayed((i * 7919) % 5000);
        preset.setFolder(QString("Folder %1").arg(i % 20));
        preset.setComment("A comment of ordinary length for a station.");
        for (int s = 0; s < 2; ++s) {
            PresetStream stream;
            stream.setUrl(QString("http://radio%1.example/stream%2").arg(i).arg(s));
            stream.setStreamType(s ? 3 : 1);
            stream.setBitrate(s ? 64 : 128);
            preset.addStream(stream, s == 0);
        }
        preset.ensureIds();
        return preset;
    }
};

// The static is filled on the first call and then shared. Each benchmark calls this before its
// timing loop, which keeps the 10,000 saves out of the measured time.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_LoadAllFavourites(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QList<Preset *> list;
        f.db.selectAll(list);
        if (list.size() != kStations)
            state.SkipWithError("wrong count");
        // The caller owns the loaded presets. Freeing them sits inside the loop, so it counts
        // towards the measured time.
        qDeleteAll(list);
    }
    state.SetItemsProcessed(state.iterations() * kStations);
}
BENCHMARK(BM_LoadAllFavourites)->Unit(benchmark::kMillisecond);

void BM_MostPlayed20(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QList<Preset *> list;
        f.db.selectMostPlayed(list, 20);
        if (list.size() != 20)
            state.SkipWithError("wrong count");
        qDeleteAll(list);
    }
}
BENCHMARK(BM_MostPlayed20)->Unit(benchmark::kMillisecond);

void BM_SaveExistingStation(benchmark::State &state)
{
    Fixture &f = fixture();
    // Built once outside the loop, with the same field values the fixture stored for i = 42, so
    // only the save is timed.
    Preset preset = Fixture::station(42);
    for (auto _ : state)
        f.db.saveStation(preset, 1);
}
BENCHMARK(BM_SaveExistingStation)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Silences debug messages, whose output would otherwise add to the timings; warnings still
    // appear.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
