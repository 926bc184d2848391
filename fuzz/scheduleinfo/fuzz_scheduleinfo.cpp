// The schedule reader's mapping of TuneIn replies, over any text. The input
// is cut at its first NUL into the tune description (JSON, or a search page)
// and the station page the description may lead to. Each request goes to
// the loopback address, every request through a proxy on it that is not
// there, and the replies are handed to the reader as its downloads end.
// Checks: a chain that ends sets the station's on-now text, which never holds
// a script the reply wrote.
#define FUZZ_WITH_SETTINGS
#include "../fuzzstart.h"
#include "presets/preset.h"
#include "services/httpscheduleinfo.h"
#include "stationservice/lumetraapi.h"

#include "webserviceconfig.h"

#include <QGuiApplication>
#include <QNetworkProxy>

#include <cstdint>
#include <cstdlib>

namespace {

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzStart::startGuiApplication(argc, argv);
    FuzzStart::useOwnSettings();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    BASS::WebServiceConfig::global().tuneInTuneUrl = QStringLiteral("http://127.0.0.1:9/tune/");
    BASS::WebServiceConfig::global().tuneInSearchUrl = QStringLiteral("http://127.0.0.1:9/dir/search");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const int cut = input.indexOf('\0');
    const QString first = QString::fromUtf8(cut < 0 ? input : input.left(cut));
    const QString second = cut < 0 ? QString() : QString::fromUtf8(input.mid(cut + 1));

    HttpScheduleInfo scheduleInfo;
    HttpScheduleInfo *schedule = &scheduleInfo;
    int ready = 0;
    QObject::connect(schedule, &HttpScheduleInfo::signal_Ready, schedule,
                     [&ready](const QSharedPointer<Preset> &) { ++ready; });
    auto station = QSharedPointer<Preset>::create();
    station->setStationId(QStringLiteral("s1"));
    station->setStationName(QStringLiteral("Lantern FM"));
    station->setRadiotimeId(QStringLiteral("12345"));
    QT_EXT::QHttpExt &http = schedule->api()->http();
    int id = schedule->requestFull(station);
    check(id != 0);
    // The first reply, then one reply for each request the chain goes on with.
    for (int step = 0; ready == 0 && step < HttpScheduleInfo::MaxRequests; ++step) {
        QT_EXT::QHttpExt::httpInfo reply;
        reply.id = id;
        reply.text = step == 0 ? first : second;
        reply.data = reply.text.toUtf8();
        schedule->slot_Ready(&reply);
        ++id; // the client's next request
    }
    const bool answered = ready == 1;
    // Requests still open end as failed downloads.
    http.abortAll();
    if (answered) {
        check(!station->onNow().isEmpty());
        check(!station->onNow().contains(QLatin1String("<script"), Qt::CaseInsensitive));
    }
    return 0;
}
