#include "settings/settingsmessages.h"

#include <QDebug>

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
        qWarning().noquote() << message;
}
