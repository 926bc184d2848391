#pragma once

#include <QString>

#include <functional>

// Where the settings report the few errors they show to the user (a failed
// copy of a template database). Without a handler the text goes to an error
// box (QT_EXT::msgError); a handler (tests) takes it instead.
using SettingsErrorHandler = std::function<void(const QString &message)>;
void setSettingsErrorHandler(SettingsErrorHandler handler);
void reportSettingsError(const QString &message);
