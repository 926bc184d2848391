#pragma once

#include <QString>

#include <functional>

// Where the settings report the few errors they show to the user (a failed
// copy of a template database). The program shows an error box; tests collect
// the texts. Without a handler the text goes to the warning log.
using SettingsErrorHandler = std::function<void(const QString &message)>;
void setSettingsErrorHandler(SettingsErrorHandler handler);
void reportSettingsError(const QString &message);
