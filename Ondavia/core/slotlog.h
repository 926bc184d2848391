#pragma once

#include <QLoggingCategory>

// The slot log: every signal the main window's wiring hands to one of its
// slots writes that slot's name here first ("ondavia.slots", debug level,
// off unless switched on), so that which slot a menu entry, a button or a
// member's signal reached can be read from the log.
Q_DECLARE_LOGGING_CATEGORY(lcSlots)

void logSlot(const char *name);
