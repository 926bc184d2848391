/*
 * Passes each settings error to the handler set last, or to QT_EXT::msgError() while none, or an
 * empty one, is set.
 */
#include "settings/settingsmessages.h"

#include "messageboxes.h"

namespace {

SettingsErrorHandler &handlerSlot()
{
    static SettingsErrorHandler handler;
    return handler;
}

} // namespace

void setSettingsErrorHandler(SettingsErrorHandler handler)
{
    handlerSlot() = std::move(handler);
}

void reportSettingsError(const QString &message)
{
    if (handlerSlot())
        handlerSlot()(message);
    else
        QT_EXT::msgError(message);
}
