// The artist playlist taking 2,000 tracks of which 1,000 are listed already
// (TreeArtistPlaylistFrame::addTracks: the duplicates left out, the others
// copied into the playlist's own records, the view refilled with the 3,000
// rows), against one model of 4,000 tracks made from the same kind of input
// (each track copied into a record of the view's own, the view filled once
// with TreeWishListView::setTracks), both as CPU time of the GUI thread.
// Rounds alternate the two sides; prints both times, the per-round ratio and
// the goal (median at most 3). The one argument is the number of rounds
// (7 when none).
#include "benchrounds.h"
#include "messageboxes.h"
#include "settingsfixture.h"
#include "trackinfo.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/treeartisttracks.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int PlaylistCount = 2000;
constexpr int AddedCount = 2000;
constexpr int DefaultRounds = 7;

QSharedPointer<TrackInfo> record(int number)
{
    auto track = QSharedPointer<TrackInfo>::create();
    track->setName(QStringLiteral("Artist %1 - Title of song %1").arg(number));
    return track;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QT_EXT::setMessageBoxAnswerHook([](const QT_EXT::MessageBoxRequest &) { return int(QT_EXT::MsgNo); });
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type >= QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    SettingsFixture settings;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRounds;

    // The playlist's own 2,000 tracks; the added ones: its second half again
    // and 1,000 new ones.
    TreeArtistPlaylistFrame::TrackList listed;
    for (int i = 0; i < PlaylistCount; ++i)
        listed.append(record(i));
    TreeArtistPlaylistFrame::TrackHash added;
    for (int i = PlaylistCount - AddedCount / 2; i < PlaylistCount + AddedCount / 2; ++i) {
        const QSharedPointer<TrackInfo> track = record(i);
        added.insert(track->trackID(), track);
    }
    TreeArtistPlaylistFrame::TrackList sources;
    for (int i = 0; i < PlaylistCount + AddedCount; ++i)
        sources.append(record(i));

    int rows = 0;
    std::vector<double> addMs;
    std::vector<double> modelMs;
    const auto addSide = [&] {
        TreeArtistPlaylistFrame frame;
        frame.addTracks(listed);
        const qint64 start = BenchFigures::threadCpuNanos();
        frame.addTracks(added, false);
        const double ms = (BenchFigures::threadCpuNanos() - start) / 1e6;
        rows = frame.playlist().size();
        addMs.push_back(ms);
        return ms;
    };
    const auto modelSide = [&] {
        TreeArtistTracks view(nullptr, true, true);
        const qint64 start = BenchFigures::threadCpuNanos();
        TreeArtistPlaylistFrame::TrackList model;
        model.reserve(sources.size());
        for (const auto &source : sources) {
            auto copy = QSharedPointer<TrackInfo>::create();
            copy->setTrackID(source->trackID());
            copy->setName(source->name(), false);
            copy->setFile(source->file());
            model.append(copy);
        }
        view.setTracks(model, false);
        const double ms = (BenchFigures::threadCpuNanos() - start) / 1e6;
        modelMs.push_back(ms);
        return ms;
    };
    std::printf("bench_tracks: %d tracks (%d listed) added to a %d-track playlist against one model of %d\n",
                AddedCount, AddedCount / 2, PlaylistCount, PlaylistCount + AddedCount);
    const BenchRounds::Ratios ratios = BenchRounds::alternate(rounds, addSide, modelSide);
    std::printf("  playlist rows after the add: %d (expected %d)\n", rows, PlaylistCount + AddedCount / 2);
    std::printf("  median CPU ms: add %.2f, one model %.2f\n", BenchFigures::median(addMs),
                BenchFigures::median(modelMs));
    BenchRounds::report("playlist add / one model", ratios, 3.0);
    return rows == PlaylistCount + AddedCount / 2 ? 0 : 1;
}
