#pragma once

#include <QString>

#include <functional>

// What the databases need from the rest of the program: where their files
// live, the history length, the logo address of a station, and how a message
// reaches the user. Kept in one place so the databases do not reach into the
// settings store themselves.
namespace DatabaseEnvironment {

// The live file of a named database ("stationfavorites", "stationhistory",
// "Application"). When the file does not exist yet, the template of the same
// name is copied from the program's "Database" folder first; a failed copy is
// reported and the path is returned anyway.
QString databasePath(const QString &name);

// The program's folder of template databases.
QString templateFolder();

// Copies a template to a live file that does not exist yet: through a
// temporary file, so a half-written copy never takes the live name, and with
// the live file made writable for its owner. False when no copy was made.
bool copyTemplate(const QString &templatePath, const QString &livePath);

// Length of the station history list (0 means no limit).
int maxStationHistory();

// The station's logo on the makers' web server.
QString stationLogoUrl(const QString &stationId);

// An information box (or the log, without a GUI).
void showInformation(const QString &text);
// An error box (or the log, without a GUI).
void showError(const QString &text);

// While set, every message above goes to the hook instead of a box (tests).
using MessageHook = std::function<void(const QString &text)>;
void setMessageHook(MessageHook hook);

} // namespace DatabaseEnvironment
