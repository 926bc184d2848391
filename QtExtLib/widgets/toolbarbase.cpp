/*
 * Turns a right click into showContextMenu() followed by signal_contextMenu. The constructor with
 * a title selects the custom policy, so the click arrives as a signal; the other keeps the default
 * policy, so it arrives in contextMenuEvent().
 */
#include "toolbarbase.h"
#include "logcategories.h"

#include <QContextMenuEvent>
#include <QDebug>

namespace QT_EXT {

ToolBarBase::ToolBarBase(const QString &title, QWidget *parent)
    : QToolBar(title, parent)
{
    qCDebug(lcWidgets) << "ToolBarBase::ToolBarBase";
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            &ToolBarBase::slot_customContextMenuRequested);
}

ToolBarBase::ToolBarBase(QWidget *parent)
    : QToolBar(parent)
{
    qCDebug(lcWidgets) << "ToolBarBase::ToolBarBase";
}

ToolBarBase::~ToolBarBase()
{
    qCDebug(lcWidgets) << "ToolBarBase::~ToolBarBase";
}

// Empty by default; toolbars without an override still send the signal.
void ToolBarBase::showContextMenu(const QPoint &)
{
}

void ToolBarBase::contextMenuEvent(QContextMenuEvent *event)
{
    showContextMenu(event->globalPos());
    emit signal_contextMenu(event->globalPos());
}

void ToolBarBase::slot_customContextMenuRequested(const QPoint &pos)
{
    // Qt gives this position in widget coordinates, unlike the event's globalPos().
    const QPoint globalPos = mapToGlobal(pos);
    showContextMenu(globalPos);
    emit signal_contextMenu(globalPos);
}

} // namespace QT_EXT
