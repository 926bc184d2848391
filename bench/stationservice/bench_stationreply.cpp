// Reads a station list reply of 50,000 stations through the data path of a
// directory request, in the pieces a network reply hands over, and the same
// bytes with a bare QXmlStreamReader pass, as CPU time of this thread, the
// two alternating over the rounds; prints the per-round ratios, their
// minimum and median and the ratio of the summed times, and the highest peak
// memory of the request, against the goals: the request at most 1.5 times
// the bare pass, its peak memory at most twice the reply's size. Then
// one text element of 20 MB read the same way, for the time it takes.
// Exits 1 when a goal is missed.
//
//   bench_stationreply [stations] [text-megabytes]
#include "../benchrounds.h"
#include "../../tests/support/fakestationservice.h"
#include "../../tests/support/settingsfixture.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"

#include <QGuiApplication>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

using TestSupport::FakeStationService;

namespace {

const int PieceSize = 16 * 1024;
const int Rounds = 5;

struct Figures
{
    qint64 nsecs = 0;
    qint64 peakBytes = 0; // above the memory in use when it began
    int records = 0;
};

template<typename Work>
Figures measure(Work work)
{
    BenchFigures::resetPeakResident();
    const qint64 before = BenchFigures::statusBytes("VmRSS:");
    Figures out;
    const qint64 start = BenchFigures::threadCpuNanos();
    out.records = work();
    out.nsecs = BenchFigures::threadCpuNanos() - start;
    out.peakBytes = BenchFigures::peakResidentBytes() - before;
    return out;
}

QByteArray stationList(int count)
{
    QList<FakeStationService::Station> stations;
    for (int i = 0; i < count; ++i) {
        FakeStationService::Station s;
        s.id = QString::number(100000 + i);
        s.name = QStringLiteral("Radio Zürich %1").arg(i);
        s.genre = QStringLiteral("Jazz, Blues");
        s.country = QStringLiteral("Switzerland");
        s.city = QStringLiteral("Zürich");
        s.website = QStringLiteral("http://radio%1.example/").arg(i);
        s.comment = QStringLiteral("Live from the lake & the mountains");
        s.streams << FakeStationService::Stream{QStringLiteral("a%1").arg(i),
                                                QStringLiteral("http://radio%1.example/aac").arg(i),
                                                QStringLiteral("64"), 3, true};
        stations << s;
    }
    return FakeStationService::stationsXml(stations);
}

QByteArray longText(int megabytes)
{
    return "<?xml version=\"1.0\"?><Stations><RadioStations><StationName>" + QByteArray(megabytes << 20, 'x')
        + "</StationName></RadioStations></Stations>";
}

// The client's readers as they are; a finished station is counted and
// dropped instead of becoming a shared preset.
class CountingClient : public LumetraAPI
{
public:
    void emitPreset() override
    {
        ++found;
        station().clear();
    }
    int found = 0;
};

int readByRequest(CountingClient &client, const QByteArray &reply, int maxStations)
{
    client.found = 0;
    BASS::BaseRadioXmlRequest request(&client);
    request.prepare(BASS::BaseRadioAPI::KindStations, true);
    request.setUrl(QStringLiteral("http://127.0.0.1/radiostations3xml.aspx?search=x&max_stations=%1").arg(maxStations));
    request.setId(7);
    for (int at = 0; at < reply.size(); at += PieceSize)
        request.appendData(QByteArray::fromRawData(reply.constData() + at, qMin(PieceSize, reply.size() - at)));
    request.flushData();
    return client.found;
}

int readBare(const QByteArray &reply)
{
    QXmlStreamReader reader;
    int records = 0;
    qsizetype text = 0;
    for (int at = 0; at < reply.size() || !reader.atEnd(); at += PieceSize) {
        if (at < reply.size())
            reader.addData(QByteArray::fromRawData(reply.constData() + at, qMin(PieceSize, reply.size() - at)));
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                break;
            if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("RadioStations"))
                ++records;
            else if (token == QXmlStreamReader::Characters)
                text += reader.text().size();
        }
        if (reader.error() != QXmlStreamReader::NoError && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            break;
        if (at >= reply.size())
            break;
    }
    return text > 0 ? records : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    SettingsFixture fixture;
    installFavoriteIndex();
    const int stations = argc > 1 ? atoi(argv[1]) : 50000;
    const int megabytes = argc > 2 ? atoi(argv[2]) : 20;

    CountingClient client;
    bool ok = true;
    {
        const QByteArray reply = stationList(stations);
        // The two alternate over the rounds; each round's peak is kept.
        Figures bare, read;
        qint64 readPeak = 0;
        const BenchRounds::Ratios r = BenchRounds::alternate(
            Rounds,
            [&] {
                read = measure([&] { return readByRequest(client, reply, stations); });
                readPeak = qMax(readPeak, read.peakBytes);
                return read.nsecs / 1e6;
            },
            [&] {
                bare = measure([&] { return readBare(reply); });
                return bare.nsecs / 1e6;
            });
        const double memory = double(readPeak) / double(reply.size());
        std::printf("station list of %d stations, %.1f MB (thread CPU time, %d rounds, sides alternating)\n", stations,
                    reply.size() / 1048576.0, Rounds);
        std::printf("bare reader: %d stations; request: %d stations, highest peak %.1f MB\n", bare.records,
                    read.records, readPeak / 1048576.0);
        const bool timeMet = BenchRounds::report("request / bare reader", r, 1.5);
        std::printf("  peak memory against the reply: %.2f, goal at most 2.00 (%s)\n", memory,
                    memory <= 2.0 ? "met" : "MISSED");
        ok = timeMet && memory <= 2.0 && read.records == stations && bare.records == stations;
    }
    if (megabytes > 0) {
        const QByteArray reply = longText(megabytes);
        const Figures read = measure([&] { return readByRequest(client, reply, 1); });
        std::printf("one text element of %d MB: %.1f ms, peak %.1f MB\n", megabytes, read.nsecs / 1e6,
                    read.peakBytes / 1048576.0);
    }
    return ok ? 0 : 1;
}
