#pragma once

#include <QKeySequence>
#include <QObject>
#include <QVector>

class QAction;
class Vantrelo;

// The ten configurable keyboard shortcuts of the main window: one action
// each on the window, its key read from the settings ("KeyboardShortcut_1"
// to "_10"). A pressed shortcut hands its number to the window, which runs
// the key table's row of the key the shortcut stands for; a shortcut set to
// another key keeps its action.
class KeyboardShortcuts : public QObject
{
    Q_OBJECT
public:
    static constexpr int Count = 10;

    explicit KeyboardShortcuts(Vantrelo *window);

    // Makes the actions anew from the settings (after the shortcuts were
    // changed, too).
    void createActions();
    // The action of shortcut 1 to 10; null for another number.
    QAction *action(int number) const;
    // The key a shortcut stands for: its default (1 F2, 2 F3, 3 F7, 4 F8,
    // 5 F9, 6 Escape, 7 Ctrl+P, 8 Ctrl+R, 9 Ctrl+H, 10 Ctrl+0); empty for
    // another number.
    static QKeySequence defaultKey(int number);

private:
    Vantrelo *m_window = nullptr;
    QVector<QAction *> m_actions;
};
