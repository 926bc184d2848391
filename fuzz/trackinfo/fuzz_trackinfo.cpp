// One "track" element of any text read by the track record, as the list
// readers hand it over (the reader stands on the start element). Checks:
// what it read writes as a track element that reads back the same, and its
// derived texts (name, time, duration) never fail.
#include "../fuzzstart.h"
#include "trackinfo.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QStringList fields(const BASS::TrackInfo &t)
{
    return {t.storedUniqueID(), t.trackID(), t.artist(), t.title(), t.url(), t.station(), t.file(),
            t.genre(), t.preview(), t.duration(), t.videoID(), QString::number(t.isWishList()),
            QString::number(t.isVideo())};
}

// Reads the first track element of the bytes into the record.
void readFirst(const QByteArray &bytes, BASS::TrackInfo &track)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("track")) {
            track.readXml(reader);
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzStart::startCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    BASS::TrackInfo track;
    readFirst(bytes, track);
    (void)track.name(true);
    (void)track.timeText();
    (void)track.durationValue();
    QString artist, title;
    track.artistTitle(artist, title);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QXmlStreamWriter writer(&out);
        writer.writeStartDocument();
        track.writeXml(writer);
        writer.writeEndDocument();
    }
    BASS::TrackInfo again;
    readFirst(out.data(), again);
    if (fields(again) != fields(track)) {
        const QStringList a = fields(track), b = fields(again);
        for (int i = 0; i < a.size(); ++i) {
            if (a.at(i) != b.at(i))
                std::fprintf(stderr, "field %d: \"%s\" read back as \"%s\"\n", i, qPrintable(a.at(i)),
                             qPrintable(b.at(i)));
        }
        abort();
    }
    check(again.dateTime().isValid() == track.dateTime().isValid());

    BASS::TrackInfo named;
    named.setName(QString::fromUtf8(bytes));
    (void)named.name(false);
    return 0;
}
