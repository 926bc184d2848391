/*
 * Defines the slot log's category and writes slot names to it.
 */
#include "core/slotlog.h"

Q_LOGGING_CATEGORY(lcSlots, "ondavia.slots", QtWarningMsg)

void logSlot(const char *name)
{
    qCDebug(lcSlots, "%s", name);
}
