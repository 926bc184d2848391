/*
 * A menu that finds entries by their first letter. A letter key only notes the matching entry in
 * pendingAction and starts a short timer, whose slot then highlights the entry and closes its
 * sub-menu. The scrolling option lives in the style sheet as one of two fixed clauses.
 */
#include "menuaccessible.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QKeyEvent>
#include <QTimer>

// The menu's diagnostic lines; off unless the category is switched on
// (QT_LOGGING_RULES="qtext.menuaccessible.debug=true").
Q_LOGGING_CATEGORY(lcMenuAccessible, "qtext.menuaccessible", QtInfoMsg)

namespace QT_EXT {

namespace {

// setScrollable finds the old clause by its exact text, so both clauses must be appended and
// removed in this same form.
const QString kScrollOn = QStringLiteral(" QMenu { menu-scrollable: 1; }");
const QString kScrollOff = QStringLiteral(" QMenu { menu-scrollable: 0; }");

} // namespace

MenuAccessible::MenuAccessible(QWidget *parent, bool scrollable)
    : QMenu(parent)
    , pendingAction(nullptr)
{
    connect(this, &QMenu::hovered, this, &MenuAccessible::slot_hovered);
    setScrollable(scrollable);
}

void MenuAccessible::setScrollable(bool on)
{
    QString sheet = styleSheet();
    sheet.remove(kScrollOn);
    sheet.remove(kScrollOff);
    setStyleSheet(sheet + (on ? kScrollOn : kScrollOff));
    scrollable = on;
}

void MenuAccessible::slot_selectAction()
{
    if (!pendingAction)
        return;
    QAction *action = pendingAction;
    // Two quick letters start two timers. The first to fire takes the newest entry, and the second
    // finds null and does nothing.
    pendingAction = nullptr;
    // The entry is only highlighted: its sub-menu, which QMenu may open
    // along with it, closes again.
    setActiveAction(action);
    if (QMenu *sub = action->menu()) {
        if (!sub->actions().isEmpty())
            sub->hide();
    }
}

void MenuAccessible::slot_hovered(QAction *action)
{
    // Looked at only; hovering opens nothing by itself.
    if (action)
        (void)action->menu();
}

void MenuAccessible::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
    case Qt::Key_End:
        QMenu::keyPressEvent(event);
        return;
    case Qt::Key_Backspace:
        hide();
        QMenu::keyPressEvent(event);
        return;
    default:
        break;
    }

    // The entries after the active one, then those before it; without an
    // active entry all of them.
    const QList<QAction *> entries = actions();
    // With Open, Options and Save and Open active, the order is Options, Save, so O goes to
    // Options. From there it is Save, Open, and O goes back to Open.
    QList<QAction *> candidates;
    const int active = entries.indexOf(activeAction());
    if (active >= 0)
        candidates = entries.mid(active + 1) + entries.mid(0, active);
    else
        candidates = entries;

    // Qt's codes for letter keys are those of the capital letters, so the entry's first character
    // is raised to upper case for the comparison.
    const QChar wanted(ushort(key & 0xffff));
    for (QAction *entry : qAsConst(candidates)) {
        const QString text = entry->text();
        if (text.isEmpty())
            continue;
        if (text.at(0).toUpper() == wanted) {
            pendingAction = entry;
            // The slot runs after QMenu has dealt with the same key below, so its highlight is the
            // one that remains.
            QTimer::singleShot(100, this, &MenuAccessible::slot_selectAction);
            event->accept();
            break;
        }
    }
    QMenu::keyPressEvent(event);
}

void MenuAccessible::showEvent(QShowEvent *event)
{
    Q_UNUSED(event);
    qCDebug(lcMenuAccessible) << "MenuAccessible::showEvent ( QShowEvent * event )  ";
}

void MenuAccessible::hideEvent(QHideEvent *event)
{
    QMenu::hideEvent(event);
    if (scrollable) {
        // The sheet ends up as it was, but setting it twice makes Qt apply the style to the menu
        // afresh before it is shown again.
        setScrollable(false);
        setScrollable(true);
    }
    qCDebug(lcMenuAccessible) << "MenuAccessible::hideEvent ( QShowEvent * event )  ";
}

} // namespace QT_EXT
