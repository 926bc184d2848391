// The window's toolbars: the toolbar manager, station buttons and the
// toolbar drop target.
#include "vantrelo.h"

#include <QDropEvent>
#include <QToolBar>

QToolBar *Vantrelo::toolbarAt(QDropEvent *event)
{
    Q_UNUSED(event)
    return nullptr;
}

bool Vantrelo::addToolbarStation(QToolBar *toolbar, const Preset &station, bool checkDuplicate)
{
    Q_UNUSED(toolbar)
    Q_UNUSED(station)
    Q_UNUSED(checkDuplicate)
    return false;
}
