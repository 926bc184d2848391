// Settings values as a hand-edited or restored settings file gives them back,
// read by the program's getters. The input is cut at NUL bytes: the first
// text is the proxy, the rest fill the numbered lists (the web-site box and
// the recent countries) and the per-view sort value. Checks: the proxy reads
// back the same after it is stored again, and the numbered lists stay within
// their lengths and hold no empty web site.
#define FUZZ_WITH_SETTINGS
#include "../fuzzstart.h"
#include "settings/searchhistory.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzStart::startCoreApplication(argc, argv);
    FuzzStart::useOwnSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QStringList parts = input.split(QChar(0));
    {
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("Proxy"), parts.at(0));
        for (int n = 1; n < parts.size() && n <= 24; ++n) {
            settings.setValue(QStringLiteral("Website%1").arg(n), parts.at(n));
            settings.setValue(QStringLiteral("LastCountry_ListCountries%1").arg(n), parts.at(n));
        }
        settings.setValue(QStringLiteral("StationSortInfoFuzz"), parts.value(1));
    }
    AppSettings &app = AppSettings::instance();

    const QString proxy = app.GetProxy();
    app.SetProxy(proxy);
    if (app.GetProxy() != proxy) {
        std::fprintf(stderr, "proxy \"%s\" read back as \"%s\"\n", qPrintable(proxy), qPrintable(app.GetProxy()));
        abort();
    }

    AppSettings::SavedSearches sites;
    app.GetWebsites(sites);
    check(sites.size() <= 20);
    for (const auto &site : sites)
        check(site && !site->text().isEmpty());
    app.SetWebsites(sites);
    AppSettings::SavedSearches again;
    app.GetWebsites(again);
    check(again.size() == sites.size());

    const QStringList countries = app.GetListCountries();
    check(countries.size() <= 10);
    app.AddListCountry(parts.value(1));
    const QStringList added = app.GetListCountries();
    check(added.size() <= 10 && !added.isEmpty() && added.first() == parts.value(1));

    int kind = -1, order = -1;
    app.GetStationSortInfo(QStringLiteral("Fuzz"), kind, order);
    check((kind == -1 && order == -1) || (kind >= 0 && kind <= 0xffff && order >= 0 && order <= 0xffff));
    return 0;
}
