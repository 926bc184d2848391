// The clean-up's date search (every recording below the folder, its birth
// and change times, the cutoff test) over 20,000 files in 200 folders,
// against a bare recursive QDirIterator walk with the same name filters,
// both timed alike in this process; the sides alternate over the rounds (the
// one argument, 7 when none) and the per-round ratios, their minimum and
// median (goal: at most 1.5) and the ratio of the summed times are printed.
#include "benchrounds.h"
#include "recordings/cleanuprecordings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <vector>

namespace {

constexpr int FolderCount = 200;
constexpr int FilesPerFolder = 100;
constexpr int DefaultRounds = 7;

void makeTree(const QString &root)
{
    const char *suffixes[] = {"mp3", "ogg", "wma", "aac", "flac"};
    const QDateTime base = QDateTime::currentDateTime();
    for (int f = 0; f < FolderCount; ++f) {
        // Station folders, some with a year folder below them.
        const QString folder = f % 4 == 0 ? QStringLiteral("%1/Station %2/2026").arg(root).arg(f)
                                          : QStringLiteral("%1/Station %2").arg(root).arg(f);
        QDir().mkpath(folder);
        for (int i = 0; i < FilesPerFolder; ++i) {
            QFile file(QStringLiteral("%1/Recording %2.%3").arg(folder).arg(i).arg(QLatin1String(suffixes[i % 5])));
            file.open(QIODevice::WriteOnly);
            file.write("x");
            file.flush();
            file.setFileTime(base.addDays(-(i % 30)), QFileDevice::FileModificationTime);
        }
    }
}

int dateSearch(const QString &root, const QDate &cutoff)
{
    int old = 0;
    const qint64 limit = cutoff.startOfDay().toMSecsSinceEpoch();
    const QList<CleanupRecordings::Recording> files = CleanupRecordings::findRecordings(root);
    for (const CleanupRecordings::Recording &file : files) {
        if (CleanupRecordings::createdBefore(file.birthMs, file.modifiedMs, limit))
            ++old;
    }
    return old;
}

int bareWalk(const QString &root)
{
    int count = 0;
    QDirIterator it(root, QStringList{QStringLiteral("*.mp3"), QStringLiteral("*.ogg"), QStringLiteral("*.wma"), QStringLiteral("*.aac")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Recordings"));
    makeTree(root);
    const QDate cutoff = QDate::currentDate().addDays(-7);

    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : DefaultRounds;
    std::vector<double> searchTimes;
    std::vector<double> walkTimes;
    int found = 0;
    int walked = 0;
    const BenchRounds::Ratios r = BenchRounds::alternate(
        rounds,
        [&] {
            QElapsedTimer timer;
            timer.start();
            found = dateSearch(root, cutoff);
            searchTimes.push_back(timer.nsecsElapsed() / 1e6);
            return searchTimes.back();
        },
        [&] {
            QElapsedTimer timer;
            timer.start();
            walked = bareWalk(root);
            walkTimes.push_back(timer.nsecsElapsed() / 1e6);
            return walkTimes.back();
        });
    std::printf("files: %d in %d folders; recordings walked %d, older than the cutoff %d\n",
                FolderCount * FilesPerFolder, FolderCount, walked, found);
    std::printf("date search: %.2f ms, bare QDirIterator walk: %.2f ms (medians, wall time in this process)\n",
                BenchFigures::median(searchTimes), BenchFigures::median(walkTimes));
    BenchRounds::report("date search / bare walk", r, 1.5);
    return 0;
}
