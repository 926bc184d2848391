// Compiled into every suite that links the program's core: a window a test
// builds does not run its deferred start-up a second after it was made, in
// the middle of whatever the test does then; the test asks for it
// (scheduleDeferredStart, slot_selectFavs) where it wants it, and a suite
// about the start-up itself releases the hold.
#include "mainwindow/vantrelo.h"

#include <QCoreApplication>

namespace {

void holdDeferredStart()
{
    Vantrelo::holdDeferredStart(true);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(holdDeferredStart)
