/*
 * Defines the web clients' logging categories; debug messages are off by default.
 */
#include "weblog.h"

Q_LOGGING_CATEGORY(lcDirectory, "ondavia.directory", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCoverArt, "ondavia.coverart", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLastFm, "ondavia.lastfm", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHttpWire, "ondavia.httpwire", QtInfoMsg)
