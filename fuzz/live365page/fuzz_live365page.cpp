// A Live365 directory page of any text, read for a public listener and for
// a members' one: nothing may crash, every station found is named, lives
// under the configured base and plays through its playlist address, and a
// members' listener sees at least the stations a public one sees.
#define FUZZ_WITH_SETTINGS
#include "../fuzzstart.h"
#include "presets/preset.h"
#include "stationservice/lumetraapi.h"

#include "webserviceconfig.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

namespace {

const QString Base = QStringLiteral("http://127.0.0.1:9/live/");

int readPage(const QString &page, bool member)
{
    AppSettings::instance().SetLive365VIPMember(member);
    static LumetraAPI *api = new LumetraAPI;
    int found = 0;
    const QMetaObject::Connection counting =
        QObject::connect(api, &LumetraAPI::signal_presetFound, api, [&found](const PresetPtr &p) {
        check(p && !p->stationName().isEmpty());
        check(p->website().startsWith(Base + QStringLiteral("stations/")));
        check(p->currentUrl().startsWith(Base + QStringLiteral("cgi-bin/play.pls?stationid=")));
        ++found;
    });
    api->parseLive365Page(page);
    QObject::disconnect(counting);
    return found;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzStart::startGuiApplication(argc, argv);
    FuzzStart::useOwnSettings();
    BASS::WebServiceConfig::global().live365Url = Base;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const int open = readPage(page, false);
    const int members = readPage(page, true);
    check(members >= open);
    return 0;
}
