// The Shoutcast directory's station list of any bytes, read through the
// client's reply loop: nothing may crash, every station found is tuned in
// under the directory's site by its id, and a second client reads the
// same stations from it. (That a reply cut into
// pieces reads as the whole one is the reply loop's own, and its own
// target checks it.)
#define FUZZ_WITH_SETTINGS
#include "../fuzzstart.h"
#include "stationservice/shoutcastapi.h"

#include "baseradioxmlrequest.h"
#include "webserviceconfig.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString Site = QStringLiteral("http://127.0.0.1:9/sc/");

QStringList readReply(ShoutcastAPI &client, const QByteArray &reply)
{
    QStringList log;
    const QMetaObject::Connection logging = QObject::connect(
        &client, &BASS::BaseRadioAPI::signal_stationFound, &client, [&log](const BASS::Station *s) {
            check(s->currentStream().url().startsWith(Site));
            check(s->currentStream().url().contains(QLatin1String("?id=")));
            log << QStringList{s->stationID(), s->name(), s->genre(), s->currentStream().url(),
                               QString::number(s->currentStream().streamType()),
                               QString::number(s->currentStream().bitrate())}
                       .join(QLatin1Char('|'));
        });
    BASS::BaseRadioXmlRequest request(&client);
    request.prepare(BASS::BaseRadioAPI::KindStations, true);
    request.setId(3);
    request.appendData(reply);
    request.flushData();
    QObject::disconnect(logging);
    log << QStringLiteral("end %1 ").arg(request.resultCode()) + request.errorMessage();
    return log;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzStart::startGuiApplication(argc, argv);
    FuzzStart::useOwnSettings();
    BASS::WebServiceConfig::global().shoutcastWebUrl = Site;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), int(size));
    ShoutcastAPI client;
    ShoutcastAPI other;
    const QStringList first = readReply(client, reply);
    const QStringList again = readReply(other, reply);
    if (first != again) {
        std::fprintf(stderr, "first:\n%s\nagain:\n%s\n", qPrintable(first.join(QLatin1Char('\n'))),
                     qPrintable(again.join(QLatin1Char('\n'))));
        abort();
    }
    return 0;
}
