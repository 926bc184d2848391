#pragma once

#include "iconmenu.h"

#include <QListView>
#include <QModelIndex>
#include <QTimer>

class QAction;

// Base of the wish-list and artist-track lists: the hover icon strip, a
// context-menu hook and a selection hook that runs once the user has rested
// on a selection for 500 ms.
class AppListView : public QListView
{
    Q_OBJECT
public:
    explicit AppListView(QWidget *parent = nullptr);

    virtual void onShowIconMenu(QModelIndex &index, QT_EXT::IconMenu *menu);
    virtual void showContextMenu(const QModelIndex &index, const QPoint &pos);
    virtual void onSelectionTimeout(const QModelIndex &index);

    QT_EXT::IconMenuItem *addIconMenuAction(QAction *action, const QString &imagePath, int x);
    void addIconMenuItem(QT_EXT::IconMenuItem *item);
    QModelIndex iconMenuIndex() const { return rowIconMenu.currentIndex(); }
    QT_EXT::IconMenu *iconMenu() { return &rowIconMenu; }
    // The delay of the selection hook (tests drive it).
    QTimer *selectionDelayTimer() { return &selectionTimer; }

public slots:
    void slot_showIconMenu(QModelIndex &index, QT_EXT::IconMenu *menu);
    void slot_timerSelChanged();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    QTimer selectionTimer;
    bool iconMenuEnabled = true;
    QT_EXT::IconMenu rowIconMenu;
};
