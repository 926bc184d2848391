// Loads and saves a list of 10,000 stations, each with two streams.
#include "../../tests/support/settingsfixture.h"
#include "presets/presets.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

// Fills the list before the clock starts, so only save() is in the first figure, then loads into a
// second, empty list and checks its count. The exit code is 1 when the save fails or the count is
// not 10000.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    SettingsFixture fixture;
    Presets list;
    for (int i = 0; i < 10000; ++i) {
        Preset preset;
        preset.setStationName(QStringLiteral("Station %1").arg(i));
        preset.setGenre(QStringLiteral("Rock, Pop"));
        preset.setPosition(i);
        for (int s = 0; s < 2; ++s) {
            PresetStream stream;
            stream.setUrl(QStringLiteral("http://radio.example/%1/%2").arg(i).arg(s));
            stream.setBitrate(128);
            stream.setStreamType(1);
            stream.setCurrent(s == 0);
            preset.addStream(stream, false);
        }
        preset.ensureIds();
        // The list gets a heap copy because preset itself is destroyed at the end of each pass.
        list.insert(PresetPtr(new Preset(preset)));
    }
    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    if (!list.save())
        return 1;
    out << "save 10000 stations: " << timer.elapsed() << " ms\n";
    // Restarted before loaded is constructed, so its construction and setup count towards the load
    // time.
    timer.restart();
    Presets loaded;
    loaded.setSkipFavoriteIndex(true);
    loaded.load(true);
    out << "load 10000 stations: " << timer.elapsed() << " ms (" << loaded.count() << " read)\n";
    return loaded.count() == 10000 ? 0 : 1;
}
