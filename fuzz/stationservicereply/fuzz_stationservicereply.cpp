// A station service reply of any bytes, read by the client's reply loop
// once whole and once in pieces of random sizes (the first four bytes seed
// the sizes, the fifth picks the list the request asks for): nothing may
// crash, and the pieces must give exactly what the whole reply gives (a
// request that fails keeps the text read up to its failure).
#define FUZZ_WITH_SETTINGS
#include "../fuzzstart.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Kind
{
    int kind;
    int type;
};

const Kind kinds[] = {
    {BASS::BaseRadioAPI::KindStations, 0},  {BASS::BaseRadioAPI::KindFavorites, 0},
    {BASS::BaseRadioAPI::KindGenres, 0},    {BASS::BaseRadioAPI::KindNetworks, 0},
    {BASS::BaseRadioAPI::KindCustom, 1000}, {BASS::BaseRadioAPI::KindCustom, 1007},
    {BASS::BaseRadioAPI::KindCustom, 1012}, {BASS::BaseRadioAPI::KindStationEdit, 0},
    {2, 0},
};

QString describe(const BASS::Station &s)
{
    QStringList streams;
    for (const BASS::StationStream *stream : s.streams())
        streams << stream->url() + QLatin1Char('/') + QString::number(stream->streamType());
    return QStringList{s.stationID(), s.name(), s.genre(), s.location(), s.website(), s.comment(), s.customTag(),
                       s.dateAdded().toString(Qt::ISODate), QString::number(s.playCount()),
                       streams.join(QLatin1Char(',')), s.currentStream().url()}
        .join(QLatin1Char('|'));
}

// What one reading reports, in order, and how the request ends.
QStringList readReply(const QByteArray &reply, const Kind &kind, const QList<int> &sizes, QString *kept)
{
    LumetraAPI client;
    QStringList log;
    QObject::connect(&client, &BASS::BaseRadioAPI::signal_stationFound, &client,
                     [&log](const BASS::Station *s) { log << QStringLiteral("station ") + describe(*s); });
    QObject::connect(&client, &BASS::BaseRadioAPI::signal_genreFound, &client, [&log](const BASS::Genre *g) {
        log << QStringLiteral("genre ") + g->name() + QLatin1Char('|') + g->sourceName();
    });
    QObject::connect(&client, &BASS::BaseRadioAPI::signal_networkFound, &client,
                     [&log](const BASS::Network *n) { log << QStringLiteral("network ") + n->name(); });
    QObject::connect(&client, &LumetraAPI::signal_tagFound, &client,
                     [&log](const QString &tag) { log << QStringLiteral("tag ") + tag; });
    QObject::connect(&client, &BASS::BaseRadioAPI::signal_customFound, &client,
                     [&log](int type, const QObject *record) {
                         const auto *rule = qobject_cast<const BASS::MetaDataListItem *>(record);
                         log << QStringLiteral("rule %1 ").arg(type)
                                    + (rule ? rule->Text() + QLatin1Char('|') + rule->Type() : QString());
                     });
    BASS::BaseRadioXmlRequest request(&client);
    request.prepare(kind.kind, true);
    request.setRequestType(kind.type);
    request.setId(7);
    if (sizes.isEmpty()) {
        request.appendData(reply);
    } else {
        int at = 0;
        for (int i = 0; at < reply.size(); i = (i + 1) % sizes.size()) {
            request.appendData(reply.mid(at, sizes.at(i)));
            at += sizes.at(i);
        }
    }
    request.flushData();
    log << QStringLiteral("end %1 %2 ").arg(request.resultCode()).arg(request.kind()) + request.errorMessage();
    if (!request.errorMessage().isEmpty()) {
        // A failed request reads no further: of a reply cut in pieces, it
        // keeps what came up to the failing piece.
        *kept = request.data();
        return log;
    }
    log << request.data();
    // The text-only envelope reader, on the same text.
    BASS::BaseRadioXmlRequest envelope(&client);
    client.parseError(request.data(), &envelope);
    return log;
}

} // namespace

// Found stations become presets, which hold pictures: the GUI side of Qt
// must be up. The settings live in a temporary home.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzStart::startGuiApplication(argc, argv);
    FuzzStart::useOwnSettings();
    installFavoriteIndex();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    quint32 seed = (quint32(data[0]) << 24) | (quint32(data[1]) << 16) | (quint32(data[2]) << 8) | data[3];
    const Kind &kind = kinds[data[4] % (sizeof(kinds) / sizeof(kinds[0]))];
    const QByteArray reply(reinterpret_cast<const char *>(data + 5), int(size - 5));

    QList<int> sizes;
    for (int i = 0; i < 64; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const quint32 r = seed >> 8;
        sizes << int(r % 8 == 0 ? 1 + r % 1400 : 1 + r % 24);
    }
    QString wholeKept;
    QString piecesKept;
    const QStringList whole = readReply(reply, kind, QList<int>(), &wholeKept);
    const QStringList pieces = readReply(reply, kind, sizes, &piecesKept);
    if (whole != pieces || !wholeKept.startsWith(piecesKept)) {
        std::fprintf(stderr, "whole:\n%s\n%s\npieces:\n%s\n%s\n", qPrintable(whole.join(QLatin1Char('\n'))),
                     wholeKept.toUtf8().toHex().constData(), qPrintable(pieces.join(QLatin1Char('\n'))),
                     piecesKept.toUtf8().toHex().constData());
        abort();
    }
    return 0;
}
