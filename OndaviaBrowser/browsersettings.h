#pragma once
// The browser program's settings: "Quenvale/OndaviaBrowser.ini" in the
// user's configuration folder. None of the service addresses has a built-in
// value; an empty one switches its feature off. The main program hands over
// its two TuneIn addresses when it starts the helper
// (QT_EXT::CompanionSettings).

#include <QSettings>
#include <QString>

#include <memory>

namespace BrowserSettings {

constexpr const char *TuneInTuneUrl = "TuneInTuneUrl";           // the tune service's base address
constexpr const char *TuneInDirectoryUrl = "TuneInDirectoryUrl"; // the TuneIn directory (its host counts)
constexpr const char *ShoutcastTuneInHost = "ShoutcastTuneInHost";
constexpr const char *HomePageUrl = "HomePageUrl";
constexpr const char *SearchUrl = "SearchUrl";

std::unique_ptr<QSettings> open();
QString value(const char *key);
// The host of the TuneIn directory (from TuneInDirectoryUrl, which may also
// be a bare host name); empty when not set.
QString tuneInDirectoryHost();

} // namespace BrowserSettings
