/*
 * Extends a list view with a hover icon strip and hooks for subclasses. Mouse moves feed the
 * strip, whose signal comes back through slot_showIconMenu(). Selection changes restart a timer,
 * and its timeout calls onSelectionTimeout() with the current row.
 */
#include "widgets/applistview.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QImage>

namespace {
constexpr int kSelectionDelayMs = 500;
constexpr int kMinimumIconSide = 16;
}

AppListView::AppListView(QWidget *parent)
    : QListView(parent)
{
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // show the strip.
    setMouseTracking(true);
    connect(&selectionTimer, &QTimer::timeout, this, &AppListView::slot_timerSelChanged);
    connect(&rowIconMenu, &QT_EXT::IconMenu::signal_showIconMenu, this, &AppListView::slot_showIconMenu);
}

void AppListView::onShowIconMenu(QModelIndex &, QT_EXT::IconMenu *) {}
void AppListView::showContextMenu(const QModelIndex &, const QPoint &) {}
void AppListView::onSelectionTimeout(const QModelIndex &) {}

QT_EXT::IconMenuItem *AppListView::addIconMenuAction(QAction *action, const QString &imagePath, int x)
{
    auto *item = new QT_EXT::IconMenuItem(&rowIconMenu);
    QSize size = iconSize();
    // An unset icon size is -1 by -1 and so becomes 16 by 16. One short side replaces both: 12 by
    // 40 also gives 16 by 16.
    if (size.width() < kMinimumIconSide || size.height() < kMinimumIconSide)
        size = QSize(kMinimumIconSide, kMinimumIconSide);
    const QImage image(imagePath);
    if (!image.isNull())
        item->image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    item->action = action;
    item->x = x;
    addIconMenuItem(item);
    return item;
}

void AppListView::addIconMenuItem(QT_EXT::IconMenuItem *item)
{
    rowIconMenu.addItem(this, item, iconSize());
}

void AppListView::slot_showIconMenu(QModelIndex &index, QT_EXT::IconMenu *menu)
{
    onShowIconMenu(index, menu);
}

void AppListView::slot_timerSelChanged()
{
    // The timer is not single-shot, so it would fire again every 500 ms unless stopped here.
    if (selectionTimer.isActive())
        selectionTimer.stop();
    const QModelIndex index = currentIndex();
    if (index.isValid())
        onSelectionTimeout(index);
}

void AppListView::mouseMoveEvent(QMouseEvent *event)
{
    if (iconMenuEnabled)
        rowIconMenu.handleMouseMove(this, event);
    QListView::mouseMoveEvent(event);
}

void AppListView::leaveEvent(QEvent *event)
{
    rowIconMenu.hideMenu(this);
    QWidget::leaveEvent(event);
}

void AppListView::contextMenuEvent(QContextMenuEvent *event)
{
    showContextMenu(indexAt(event->pos()), event->pos());
}

void AppListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QListView::selectionChanged(selected, deselected);
    // Each change cancels the pending timeout, so quick moves through the list trigger the hook
    // once, at the end. A pure deselection starts no new wait.
    selectionTimer.stop();
    if (!selected.indexes().isEmpty())
        selectionTimer.start(kSelectionDelayMs);
}
