#pragma once

#include <QString>

// What the databases take from the rest of the program: where their files
// live, the history length, the logo address of a station, and the boxes that
// tell the user about a problem.
namespace DatabaseEnvironment {

// The live file of a named database ("stationfavorites", "stationhistory",
// "Application"), copied from the template of that name when missing.
QString databasePath(const QString &name);

// Length of the station history list (0 means no limit).
int maxStationHistory();

// The station's logo on the makers' web server; empty while the server has
// no address.
QString stationLogoUrl(const QString &stationId);

void showInformation(const QString &text);
void showError(const QString &text);

} // namespace DatabaseEnvironment
