// Reads a station list reply of 5000 stations (two streams each) the way
// the station service client does: whole (as a stored list is read), and in
// 1400-byte pieces as they come off the network; and, for scale, with a bare
// QXmlStreamReader pass over the same bytes, as CPU time of this thread. The
// two sides of each ratio alternate over the rounds, and the per-round
// ratios, their minimum and median and the ratio of the summed times are
// printed with the goals: pieces at most 1.3 times the whole reply, the
// whole reply at most 4 times the bare pass. The goals are the reading's:
// the stations are counted, not handed on; the whole road with the hand-off
// to shared presets is printed for scale. Exits 1 when a goal is missed.
#include "../benchrounds.h"
#include "../../tests/support/fakestationservice.h"
#include "../../tests/support/settingsfixture.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"

#include <QGuiApplication>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

using BenchFigures::CpuTimer;
using TestSupport::FakeStationService;

namespace {

const int Stations = 5000;
const int PieceSize = 1400;
const int Rounds = 7;

QByteArray makeReply()
{
    QList<FakeStationService::Station> stations;
    for (int i = 0; i < Stations; ++i) {
        FakeStationService::Station s;
        s.id = QString::number(100000 + i);
        s.name = QStringLiteral("Radio Zürich %1").arg(i);
        s.genre = QStringLiteral("Jazz, Blues");
        s.country = QStringLiteral("Switzerland");
        s.state = QStringLiteral("Zurich");
        s.city = QStringLiteral("Zürich");
        s.website = QStringLiteral("http://radio%1.example/").arg(i);
        s.comment = QStringLiteral("Live from the lake & the mountains");
        s.tags = QStringLiteral("jazz, live");
        s.dateAdded = QDate(2012, 8, 31).addDays(i % 1500).toString(QStringLiteral("yyyy-MM-dd"));
        s.playCount = i;
        s.streams << FakeStationService::Stream{QStringLiteral("a%1").arg(i),
                                                QStringLiteral("http://radio%1.example/aac").arg(i),
                                                QStringLiteral("64"), 3, true};
        s.streams << FakeStationService::Stream{QStringLiteral("m%1").arg(i),
                                                QStringLiteral("http://radio%1.example/mp3").arg(i),
                                                QStringLiteral("128"), 1, true};
        stations << s;
    }
    return FakeStationService::stationsXml(stations);
}

// The client with its parsers as they are, each finished station counted
// and dropped instead of becoming a shared preset: the reading alone.
class ParsingClient : public LumetraAPI
{
public:
    void emitPreset() override
    {
        ++found;
        station().clear();
    }
    int found = 0;
};

// One reading by the client; the stations it reported.
int readByClient(LumetraAPI &client, const QByteArray &reply, int pieceSize, qint64 &nsecs)
{
    auto *parsing = dynamic_cast<ParsingClient *>(&client);
    if (parsing)
        parsing->found = 0;
    int found = 0;
    const auto connection = QObject::connect(&client, &BASS::BaseRadioAPI::signal_stationFound, &client,
                                             [&found](const BASS::Station *) { ++found; });
    BASS::BaseRadioXmlRequest request(&client);
    request.prepare(BASS::BaseRadioAPI::KindStations, true);
    request.setId(7);
    CpuTimer timer;
    timer.start();
    if (pieceSize <= 0) {
        // A reply read whole, as a stored list is: the text at once, then
        // the token loop.
        request.setData(QString::fromUtf8(reply));
        client.parseReply(&request);
    } else {
        for (int at = 0; at < reply.size(); at += pieceSize)
            request.appendData(reply.mid(at, pieceSize));
    }
    request.flushData();
    nsecs = timer.nsecsElapsed();
    QObject::disconnect(connection);
    return parsing ? parsing->found : found;
}

int readBare(const QByteArray &reply, qint64 &nsecs)
{
    CpuTimer timer;
    timer.start();
    QXmlStreamReader reader(reply);
    int records = 0;
    qsizetype text = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::EndElement:
            if (reader.name() == QLatin1String("RadioStations"))
                ++records;
            break;
        case QXmlStreamReader::Characters:
            text += reader.text().size();
            break;
        default:
            break;
        }
    }
    nsecs = timer.nsecsElapsed();
    return text > 0 ? records : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    SettingsFixture fixture;
    installFavoriteIndex();
    const QByteArray reply = makeReply();
    ParsingClient client;

    int wholeFound = 0, piecesFound = 0, bareFound = 0;
    const bool wholeOnly = qEnvironmentVariableIsSet("ONDAVIA_BENCH_WHOLE_ONLY");
    if (wholeOnly) {
        for (int round = 0; round < Rounds; ++round) {
            qint64 ns = 0;
            readByClient(client, reply, 0, ns);
        }
        return 0;
    }
    auto wholeSide = [&] {
        qint64 ns = 0;
        wholeFound = readByClient(client, reply, 0, ns);
        return ns / 1e6;
    };
    auto piecesSide = [&] {
        qint64 ns = 0;
        piecesFound = readByClient(client, reply, PieceSize, ns);
        return ns / 1e6;
    };
    auto bareSide = [&] {
        qint64 ns = 0;
        bareFound = readBare(reply, ns);
        return ns / 1e6;
    };
    std::printf("station list of %d stations, %d bytes (thread CPU time, %d rounds, sides alternating)\n", Stations,
                int(reply.size()), Rounds);
    const BenchRounds::Ratios piecesRatio = BenchRounds::alternate(Rounds, piecesSide, wholeSide);
    const BenchRounds::Ratios wholeRatio = BenchRounds::alternate(Rounds, wholeSide, bareSide);
    std::printf("stations read: whole %d, in %d-byte pieces %d, bare reader %d\n", wholeFound, PieceSize,
                piecesFound, bareFound);
    const bool piecesMet = BenchRounds::report("in pieces / whole", piecesRatio, 1.3);
    const bool wholeMet = BenchRounds::report("whole / bare reader", wholeRatio, 4.0);
    // For scale: the whole road, every station handed on as its shared
    // preset (not part of the goals).
    LumetraAPI handingOn;
    qint64 handOff = -1;
    int handOffFound = 0;
    for (int round = 0; round < 3; ++round) {
        qint64 ns = 0;
        handOffFound = readByClient(handingOn, reply, PieceSize, ns);
        handOff = handOff < 0 ? ns : std::min(handOff, ns);
    }

    std::printf("with every station handed on as its shared preset: %.2f ms in pieces (%d stations, %.1f us each)\n",
                handOff / 1e6, handOffFound, handOff / 1e3 / qMax(1, handOffFound));
    const bool complete =
        wholeFound == Stations && piecesFound == Stations && bareFound == Stations && handOffFound == Stations;
    return complete && piecesMet && wholeMet ? 0 : 1;
}
