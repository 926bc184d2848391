#pragma once

class QObject;

// The main window as the object that custom events go to; null before the
// window exists and after it is gone.
QObject *mainWindowObject();
