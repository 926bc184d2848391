// The clean-up's date search (every recording below the folder, its birth
// and change times, the cutoff test) over 20,000 files in 200 folders,
// against a bare recursive QDirIterator walk with the same name filters.
// Prints the median times and their ratio with the goal (at most 1.5).
#include "recordings/cleanuprecordings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int FolderCount = 200;
constexpr int FilesPerFolder = 100;
constexpr int Rounds = 7;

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

qint64 median(std::vector<qint64> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Recordings"));
    makeTree(root);
    const QDate cutoff = QDate::currentDate().addDays(-7);

    std::vector<qint64> searchTimes;
    std::vector<qint64> walkTimes;
    int found = 0;
    int walked = 0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        walked = bareWalk(root);
        walkTimes.push_back(timer.nsecsElapsed());
        timer.restart();
        found = dateSearch(root, cutoff);
        searchTimes.push_back(timer.nsecsElapsed());
    }
    const double search = median(searchTimes) / 1e6;
    const double walk = median(walkTimes) / 1e6;
    const double ratio = search / walk;
    QTextStream out(stdout);
    out << "files: " << FolderCount * FilesPerFolder << " in " << FolderCount << " folders; recordings walked "
        << walked << ", older than the cutoff " << found << "\n";
    out << QStringLiteral("date search: %1 ms, bare QDirIterator walk: %2 ms\n").arg(search, 0, 'f', 2).arg(walk, 0, 'f', 2);
    out << QStringLiteral("ratio %1 (goal <= 1.50): %2\n").arg(ratio, 0, 'f', 2).arg(ratio <= 1.5 ? "met" : "missed");
    return 0;
}
