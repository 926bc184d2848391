#include "toolbarbase.h"

#include <QContextMenuEvent>
#include <QDebug>

namespace QT_EXT {

ToolBarBase::ToolBarBase(const QString &title, QWidget *parent)
    : QToolBar(title, parent)
{
    qDebug() << "ToolBarBase::ToolBarBase";
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            &ToolBarBase::slot_customContextMenuRequested);
}

ToolBarBase::ToolBarBase(QWidget *parent)
    : QToolBar(parent)
{
    qDebug() << "ToolBarBase::ToolBarBase";
}

ToolBarBase::~ToolBarBase()
{
    qDebug() << "ToolBarBase::~ToolBarBase";
}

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
    const QPoint globalPos = mapToGlobal(pos);
    showContextMenu(globalPos);
    emit signal_contextMenu(globalPos);
}

} // namespace QT_EXT
