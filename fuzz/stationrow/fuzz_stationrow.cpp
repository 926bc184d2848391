// The HTML station list's row filler over a station whose texts are any
// text (the input cut at NUL bytes into id, name, comment, genre, country,
// state, city, address and logo), in the list and in the grid layout.
// Checks: every tag of the row template is filled, and no text of the
// station makes a tag of its own in the row.
#define FUZZ_WITH_SETTINGS
#include "../fuzzstart.h"
#include "htmlviews/treestationview.h"
#include "presets/preset.h"
#include "presets/presetstream.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Put before every text of the station: it must never reach the row as markup.
const QString Marker = QStringLiteral("<zq ");

void check(bool ok, const QString &row)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(row));
        abort();
    }
}

TreeStationView *g_view = nullptr;

} // namespace

// The web engine and the font stack keep allocations to the end (as the
// suites' suppression file has it); what the row filler leaks is still found.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt5WebKit\nleak:libfontconfig\nleak:libqoffscreen\nleak:libQt5Gui\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzStart::startWidgetsApplication(argc, argv);
    FuzzStart::useOwnSettings();
    g_view = new TreeStationView;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QStringList parts = input.split(QChar(0));
    while (parts.size() < 9)
        parts << QString();
    Preset preset;
    preset.setStationId(parts.at(0));
    preset.setStationName(Marker + parts.at(1));
    preset.setComment(Marker + parts.at(2));
    preset.setGenre(Marker + parts.at(3));
    preset.setCountry(Marker + parts.at(4));
    preset.setCountryState(Marker + parts.at(5));
    preset.setCity(Marker + parts.at(6));
    PresetStream stream;
    stream.setUrl(parts.at(7));
    preset.addStream(stream, true);
    preset.setLogo(parts.at(8));

    for (bool list : {true, false}) {
        g_view->setListLayout(list);
        QString row;
        g_view->buildStationRow(row, preset, 1);
        check(!row.contains(Marker), row);
        check(!row.contains(QLatin1String("{STATION_")) && !row.contains(QLatin1String("{ID_")), row);
    }
    return 0;
}
