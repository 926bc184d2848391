#pragma once

// The programs' diagnostics by area. Their debug messages are off unless
// QT_LOGGING_RULES turns them on, e.g. QT_LOGGING_RULES="ondavia.sql.debug=true"
// or "ondavia.*.debug=true" for all of them; warnings (a file that cannot be
// written, an encoder that does not start) are on. No category logs a key
// pressed, a query text or a path of the user's unless its debug is on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWindow)     // "ondavia.window": the main window, its events and commands
Q_DECLARE_LOGGING_CATEGORY(lcKeys)       // "ondavia.keys": keys pressed in the windows
Q_DECLARE_LOGGING_CATEGORY(lcSql)        // "ondavia.sql": database files opened and statements run
Q_DECLARE_LOGGING_CATEGORY(lcEngine)     // "ondavia.engine": streams, recordings, encoders
Q_DECLARE_LOGGING_CATEGORY(lcStations)   // "ondavia.stations": station lists, favourites, the station service
Q_DECLARE_LOGGING_CATEGORY(lcServices)   // "ondavia.services": Last.fm, videos, lyrics and the other services
Q_DECLARE_LOGGING_CATEGORY(lcSchedules)  // "ondavia.schedules": schedules and scheduled tasks
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)    // "ondavia.widgets": widgets, toolbars, pictures from outside
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)    // "ondavia.desktop": desktop services, speech, media keys

namespace QT_EXT {
// Debug messages of Qt's default category (a plain qDebug()) are off too,
// unless QT_LOGGING_RULES or a logging configuration turns them on. Called
// once at the start of each program, before its first message.
void quietDefaultLogging();
}
