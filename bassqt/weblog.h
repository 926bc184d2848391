#pragma once

#include <QLoggingCategory>

// Debug output of the web-service clients and look-ups.
Q_DECLARE_LOGGING_CATEGORY(lcDirectory)
Q_DECLARE_LOGGING_CATEGORY(lcCoverArt)
Q_DECLARE_LOGGING_CATEGORY(lcLastFm)
Q_DECLARE_LOGGING_CATEGORY(lcHttpWire)
