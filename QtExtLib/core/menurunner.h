#pragma once
// Every pop-up menu of the program runs through execMenu(), never through
// QMenu::exec. Tests install a hook that sees the menu's entries (text, check
// state, enabled, sub-menus) instead of the menu being shown, and picks an
// entry by its text path; ScopedMenuPicks installs one for a scope and
// records every menu:
//
//     QT_EXT::ScopedMenuPicks picks;
//     picks.pick({"Columns", "Genre"});            // the next menu shown
//     QTest::mouseClick(header, Qt::RightButton);   // "Genre" is triggered
//     QVERIFY(QT_EXT::findMenuEntry(picks.last().entries, {"Columns", "Genre"})->checkable);
//
// A menu with no pick left closes without a choice; picks.missed() lists the
// paths that were not in their menu.

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;

namespace QT_EXT {

// One entry of a menu as the user would see it; the text without its "&".
struct MenuEntry
{
    QString text;
    bool separator = false;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    QList<MenuEntry> children;   // the entries of a sub-menu
};

struct MenuRequest
{
    QMenu *menu = nullptr;
    QPoint pos;
    QList<MenuEntry> entries;
};

// Returns the action to pick, or null for a menu closed without a choice.
using MenuExecHook = std::function<QAction *(const MenuRequest &)>;

// Shows the menu at the global position and returns the chosen action, as
// QMenu::exec does; a chosen action has been triggered.
QAction *execMenu(QMenu *menu, const QPoint &pos, QAction *at = nullptr);

// Test hook; an empty function removes it. Returns the previous hook.
MenuExecHook setMenuExecHook(MenuExecHook hook);

// The visible entries of a menu (separators included), sub-menus expanded.
QList<MenuEntry> menuEntries(const QMenu *menu);
// The action at a text path ("View", "Columns", "Genre"), texts compared
// without "&"; null when there is none.
QAction *findMenuAction(const QMenu *menu, const QStringList &path);
// Finds a path in recorded entries; null when absent.
const MenuEntry *findMenuEntry(const QList<MenuEntry> &entries, const QStringList &path);

// Installs a menu hook for its lifetime: each menu shown takes the next path
// given with pick() (an empty path, or none left, closes it without a
// choice). Every menu is kept in requests().
class ScopedMenuPicks
{
public:
    ScopedMenuPicks();
    ~ScopedMenuPicks();
    ScopedMenuPicks(const ScopedMenuPicks &) = delete;
    ScopedMenuPicks &operator=(const ScopedMenuPicks &) = delete;

    void pick(const QStringList &path) { m_picks.append(path); }
    const QList<MenuRequest> &requests() const { return m_requests; }
    int count() const { return m_requests.size(); }
    MenuRequest last() const { return m_requests.isEmpty() ? MenuRequest() : m_requests.last(); }
    // Paths that were asked for but not found in their menu.
    const QList<QStringList> &missed() const { return m_missed; }
    void clear() { m_requests.clear(); m_missed.clear(); }

private:
    QAction *respond(const MenuRequest &request);
    QList<QStringList> m_picks;
    QList<MenuRequest> m_requests;
    QList<QStringList> m_missed;
    MenuExecHook m_previous;
};

} // namespace QT_EXT
