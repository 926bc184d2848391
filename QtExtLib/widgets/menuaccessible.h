#pragma once

#include <QMenu>

class QAction;

namespace QT_EXT {

// A menu for keyboard users: a letter moves the highlight to the next entry
// whose text starts with it (repeated presses step through all of them and
// wrap around), without opening sub-menus on the way; Backspace closes the
// menu; arrows, page keys, Home and End work as in any menu. Optionally the
// menu scrolls when it is taller than the screen.
class MenuAccessible : public QMenu
{
    Q_OBJECT
public:
    explicit MenuAccessible(QWidget *parent = nullptr, bool scrollable = false);

    // Sets the menu's scrolling through its style sheet; the sheet keeps
    // at most one such clause.
    void setScrollable(bool on);
    bool isScrollable() const { return scrollable; }
    // The entry the last letter chose, made active a moment later.
    QAction *pendingEntry() const { return pendingAction; }

public slots:
    void slot_selectAction();
    void slot_hovered(QAction *action);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QAction *pendingAction;
    bool scrollable = false;
};

} // namespace QT_EXT
