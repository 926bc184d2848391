#include "logcategories.h"

Q_LOGGING_CATEGORY(lcWindow, "ondavia.window", QtInfoMsg)
Q_LOGGING_CATEGORY(lcKeys, "ondavia.keys", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSql, "ondavia.sql", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEngine, "ondavia.engine", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStations, "ondavia.stations", QtInfoMsg)
Q_LOGGING_CATEGORY(lcServices, "ondavia.services", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSchedules, "ondavia.schedules", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWidgets, "ondavia.widgets", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDesktop, "ondavia.desktop", QtInfoMsg)

namespace QT_EXT {

void quietDefaultLogging()
{
    // Rules set here come before QT_LOGGING_CONF and QT_LOGGING_RULES, which
    // still turn any of them on.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

} // namespace QT_EXT
