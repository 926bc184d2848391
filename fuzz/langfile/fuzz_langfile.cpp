// Feeds one input to the language-file reader and, as a countries table and a
// capitals table, to the countries file; then runs their look-ups.
#include "../fuzzstart.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
// Made once at start-up and never deleted; each input overwrites the same file inside it.
QTemporaryDir *g_dir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzStart::startGuiApplication(argc, argv);
    g_dir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = g_dir->filePath(QStringLiteral("input.lng"));
    {
        // The inner block matters: the file's destructor flushes and closes it, so the loads below
        // read the complete input from disk.
        QFile file(path);
        // Truncating keeps the tail of a longer earlier input out of a shorter one.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }

    CLangManager &lang = CLangManager::instance();
    lang.load(path);
    // Malformed text is no excuse: any error reported after loading counts as a crash.
    if (!lang.lastError().isEmpty())
        std::abort();
    QString text = lang.lookup(QStringLiteral("Play"));
    lang.translateGenre(text);
    lang.originalGenre(text);
    lang.directoryName(lang.originalCountry(QStringLiteral("Germany")));

    // Built afresh for each input, unlike the language manager, which is one shared instance.
    NS_COUNTRIES::CCountriesFile countries;
    countries.load(path);
    countries.loadCapitals(path);
    QList<NS_COUNTRIES::CountryApp *> list;
    for (const QString &region : countries.regionMap().keys())
        countries.countriesOfRegion(region, list);
    for (NS_COUNTRIES::CountryApp *country : countries.countryMap()) {
        countries.findCountry(country->name());
        // A null map means there are no states to look up.
        if (const NS_COUNTRIES::StateMap *states = country->statesByName()) {
            for (const NS_COUNTRIES::CountryState &state : *states) {
                // Keys come from the loaded tables themselves, and results are dropped, since only
                // a crash matters here.
                countries.stateCode(country->name(), state.name);
                countries.stateName(country->name(), state.code);
                countries.countryOfState(state.name);
            }
        }
    }
    countries.capitalOf(QStringLiteral("UK"));
    lang.load(QString());
    return 0;
}
