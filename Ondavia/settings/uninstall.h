#pragma once

#include <QString>
#include <QStringList>

class AppSettings;

// "/uninstall": the program's own data, settings and caches of this user go,
// after a question that names every folder and file (No is its default), and
// a notice says what was deleted. Recordings, the program itself and other
// programs' files stay. A portable copy asks nothing and deletes nothing.
namespace Uninstall {

struct Places
{
    QString dataFolder;     // its own entries go (it may be a folder the user chose)
    QString defaultFolder;  // the program's default data folder, which goes as a whole when empty
    QString settingsFolder; // the program's settings folder, as a whole
    QString cacheFolder;    // the program's cache folder, as a whole
    QString keyFile;        // the key that seals the stored passwords
    QString recordings;     // named in the question as staying
};

// Where this user's data is, as the settings say.
Places placesOf(AppSettings &settings);

// Asks, deletes on Yes and tells what went; returns the entries deleted
// (empty when the answer was No or nothing was there).
QStringList run(const Places &places);

} // namespace Uninstall
