/*
 * Keeps a chain of menus going left: when a menu lies to the left of the one that opened it, its
 * sub-menu is moved to its left side too. One object per menu, owned by that menu, filters the
 * menu's events to find sub-menus added later and each direct sub-menu's events to catch its Show.
 * Deeper levels are not watched, so each needs its own keep().
 */
#include "widgets/submenuside.h"

#include <QApplication>
#include <QChildEvent>
#include <QMenu>
#include <QScreen>

SubmenuSide::SubmenuSide(QMenu *menu)
    : QObject(menu), m_menu(menu)
{
    menu->installEventFilter(this);
    for (QMenu *child : menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
        watch(child);
}

// Repeated calls are harmless, as an existing child object is found first; a null menu is ignored.
void SubmenuSide::keep(QMenu *menu)
{
    if (menu && !menu->findChild<SubmenuSide *>(QString(), Qt::FindDirectChildrenOnly))
        new SubmenuSide(menu);
}

void SubmenuSide::watch(QObject *child)
{
    if (auto *submenu = qobject_cast<QMenu *>(child))
        submenu->installEventFilter(this);
}

bool SubmenuSide::eventFilter(QObject *watched, QEvent *event)
{
    // ChildPolished is used because at ChildAdded the child may still be under construction, and
    // the cast to QMenu would fail.
    if (watched == m_menu) {
        // A menu made with the menu as parent is one of its sub-menus.
        if (event->type() == QEvent::ChildPolished)
            watch(static_cast<QChildEvent *>(event)->child());
    } else if (event->type() == QEvent::Show) {
        if (auto *submenu = qobject_cast<QMenu *>(watched))
            place(submenu);
    }
    return QObject::eventFilter(watched, event);
}

void SubmenuSide::place(QMenu *submenu)
{
    if (!m_menu->isVisible())
        return;
    // The shown menu that holds this menu's entry opened it.
    QMenu *opener = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *menu = qobject_cast<QMenu *>(widget);
        if (menu && menu != m_menu && menu != submenu && menu->isVisible()
            && menu->actions().contains(m_menu->menuAction()))
            opener = menu;
    }
    if (!opener)
        return;
    const QRect parent = m_menu->geometry();
    const bool parentOnTheLeft = parent.center().x() < opener->geometry().center().x();
    const bool onTheRight = submenu->geometry().center().x() > parent.center().x();
    if (!parentOnTheLeft || !onTheRight)
        return;
    // With the opener at x 400 to 599, this menu at 200 to 399 and a 150 wide sub-menu at 400, the
    // sub-menu moves to 50. If the screen's usable area began at 100, it would stay put.
    const int left = parent.left() - submenu->width();
    const QScreen *screen = m_menu->screen();
    if (screen && left < screen->availableGeometry().left())
        return;
    submenu->move(left, submenu->y());
}
