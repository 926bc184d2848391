/*
 * Runs a pop-up menu through QMenu::exec or, when a hook is installed, hands the hook a record of
 * the menu and triggers the action it returns. The hook is one process-wide function kept behind
 * menuHook(). ScopedMenuPicks installs its own respond() there, which turns the next queued path
 * into an action with findMenuAction, and puts the previous hook back when it ends.
 */
#include "menurunner.h"

#include <QAction>
#include <QMenu>

namespace QT_EXT {

namespace {

MenuExecHook &menuHook()
{
    static MenuExecHook hook;
    return hook;
}

QString plainText(QString text)
{
    // "&&" stands for one "&"; a single "&" marks the mnemonic.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    // The pairs are parked as \x01 first so that this removal leaves them alone: "Save &&
    // E&xit\tCtrl+Q" becomes "Save & Exit", the part from the tab on being cut below.
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        text.truncate(tab);
    return text;
}

} // namespace

QList<MenuEntry> menuEntries(const QMenu *menu)
{
    QList<MenuEntry> entries;
    if (!menu)
        return entries;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (!action->isVisible())
            continue;
        MenuEntry entry;
        entry.separator = action->isSeparator();
        entry.text = plainText(action->text());
        entry.checkable = action->isCheckable();
        entry.checked = action->isChecked();
        entry.enabled = action->isEnabled();
        if (action->menu())
            entry.children = menuEntries(action->menu());
        entries.append(entry);
    }
    return entries;
}

QAction *findMenuAction(const QMenu *menu, const QStringList &path)
{
    if (!menu || path.isEmpty())
        return nullptr;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (plainText(action->text()) != path.first())
            continue;
        if (path.size() == 1)
            return action;
        // The first match with a sub-menu decides, even if the rest of the path fails in it; a
        // match without one is passed over.
        if (action->menu())
            return findMenuAction(action->menu(), path.mid(1));
    }
    return nullptr;
}

// The result points into the given list, so it is valid only while that list is alive and
// unchanged.
const MenuEntry *findMenuEntry(const QList<MenuEntry> &entries, const QStringList &path)
{
    if (path.isEmpty())
        return nullptr;
    for (const MenuEntry &entry : entries) {
        if (entry.separator || entry.text != path.first())
            continue;
        if (path.size() == 1)
            return &entry;
        return findMenuEntry(entry.children, path.mid(1));
    }
    return nullptr;
}

QAction *execMenu(QMenu *menu, const QPoint &pos, QAction *at)
{
    if (!menu)
        return nullptr;
    if (!menuHook())
        return menu->exec(pos, at);

    MenuRequest request;
    request.menu = menu;
    request.pos = pos;
    request.entries = menuEntries(menu);
    emit menu->aboutToShow();
    QAction *chosen = menuHook()(request);
    emit menu->aboutToHide();
    if (!chosen || !chosen->isEnabled())
        return nullptr;
    // As a click does: the action triggers, and its menu and the menus
    // above it report it (Qt passes that on by itself).
    chosen->activate(QAction::Trigger);
    return chosen;
}

MenuExecHook setMenuExecHook(MenuExecHook hook)
{
    MenuExecHook previous = menuHook();
    menuHook() = std::move(hook);
    return previous;
}

ScopedMenuPicks::ScopedMenuPicks()
{
    // The lambda holds this object's address, so nested scopes have to end in reverse order, or a
    // hook to a dead object would be put back.
    m_previous = setMenuExecHook([this](const MenuRequest &request) { return respond(request); });
}

ScopedMenuPicks::~ScopedMenuPicks()
{
    setMenuExecHook(m_previous);
}

QAction *ScopedMenuPicks::respond(const MenuRequest &request)
{
    m_requests.append(request);
    if (m_picks.isEmpty())
        return nullptr;
    // The path is used up even when it is not found, so later menus still get their own picks.
    const QStringList path = m_picks.takeFirst();
    if (path.isEmpty())
        return nullptr;
    QAction *action = findMenuAction(request.menu, path);
    if (!action)
        m_missed.append(path);
    return action;
}

} // namespace QT_EXT
