/*
 * Gives the window one action per stored key; each action reports its number, not its key, so
 * changed settings need only another createActions().
 */
#include "mainwindow/keyboardshortcuts.h"

#include "mainwindow/vantrelo.h"
#include "settings/appsettings.h"

#include <QAction>

KeyboardShortcuts::KeyboardShortcuts(Vantrelo *window) : QObject(window), m_window(window) {}

void KeyboardShortcuts::createActions()
{
    // Deleting an action also takes it off the window, so no old key stays active; pointers got
    // earlier from action() become invalid.
    qDeleteAll(m_actions);
    m_actions.clear();
    AppSettings &settings = AppSettings::instance();
    for (int number = 1; number <= Count; ++number) {
        auto *action = new QAction(m_window);
        action->setObjectName(QStringLiteral("actionKeyboardShortcut%1").arg(number));
        action->setShortcut(QKeySequence(settings.GetKeyboardShortcut(number)));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, m_window, [this, number] { m_window->keyboardShortcutTriggered(number); });
        m_window->addAction(action);
        m_actions.append(action);
    }
}

QAction *KeyboardShortcuts::action(int number) const
{
    // Number 1 sits at index 0; before the first createActions() every number gives null.
    return number >= 1 && number <= m_actions.size() ? m_actions.at(number - 1) : nullptr;
}

QKeySequence KeyboardShortcuts::defaultKey(int number)
{
    return QKeySequence(AppSettings::DefaultKeyboardShortcut(number));
}
