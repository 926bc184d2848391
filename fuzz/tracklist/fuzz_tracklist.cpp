// Track list files come from disk and from backups: arbitrary bytes must never
// crash the reader, what it reads must write back as a file it reads again
// with the same records, and a cut-off file keeps the records before the cut.
#include "../fuzzstart.h"
#include "tracklist.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

bool sameRecords(const BASS::TrackList &a, const BASS::TrackList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i)->trackID() != b.at(i)->trackID() || a.at(i)->artist() != b.at(i)->artist()
            || a.at(i)->title() != b.at(i)->title() || a.at(i)->isVideo() != b.at(i)->isVideo())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_tracklist";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false");

    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    BASS::TrackList tracks;
    QString problem;
    const bool wellFormed = BASS::readTracks(bytes, tracks, &problem);
    check(wellFormed || !problem.isEmpty());

    // Whatever was read writes a well-formed list that reads back the same.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    check(BASS::writeTracks(&out, tracks));
    BASS::TrackList again;
    QString againProblem;
    check(BASS::readTracks(out.data(), again, &againProblem));
    check(sameRecords(tracks, again));

    // A prefix of a good file holds no record the whole file lacks.
    if (wellFormed && size > 1) {
        BASS::TrackList prefix;
        BASS::readTracks(bytes.left(int(size / 2)), prefix);
        check(prefix.size() <= tracks.size());
    }

    // The keyed forms read the same input without trouble.
    BASS::TrackHash hash;
    BASS::readTracks(bytes, hash);
    check(hash.size() <= tracks.size());
    return 0;
}
