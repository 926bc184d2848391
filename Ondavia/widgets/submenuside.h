#pragma once

#include <QObject>

class QMenu;

// Keeps the sub-menus of a menu on the side the menu itself opened to. A
// menu that had no room on the right of the menu before it opens on that
// menu's left; Qt opens its sub-menus on the right again wherever they fit,
// which is back over the menu before. With this they open on the left too.
class SubmenuSide : public QObject
{
    Q_OBJECT
public:
    // For every sub-menu of the menu, those it has and those it gets later;
    // the keeper is the menu's child.
    static void keep(QMenu *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SubmenuSide(QMenu *menu);
    void watch(QObject *child);
    // A sub-menu about to show: moved to its parent's left when the parent
    // lies left of the menu it was opened from.
    void place(QMenu *submenu);

    QMenu *m_menu;
};
