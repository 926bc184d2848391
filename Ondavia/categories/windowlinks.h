#pragma once

#include <QObject>

// Connects a page's signal to a slot of the main window by their
// signatures ("signal_menuActive(bool)"), only when both exist: pages and
// window slots come in one by one, and a missing end leaves the link out
// quietly. True when connected.
bool connectToWindow(QObject *sender, const char *signal, QObject *window, const char *slot,
                     Qt::ConnectionType type = Qt::AutoConnection);
