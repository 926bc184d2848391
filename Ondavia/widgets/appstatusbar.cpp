/*
 * Adds a clickable message and a menu of label switches to the status bar. A link belongs to one
 * message text and is dropped as soon as another text is shown. The menu's checks are stored in
 * the settings as one number, and a signal reports the change.
 */
#include "widgets/appstatusbar.h"

#include "menurunner.h"
#include "settings/appsettings.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

AppStatusBar::AppStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    connect(this, &QStatusBar::messageChanged, this, &AppStatusBar::slot_messageChanged);
}

// Show the message first: the text is compared with the current message at once, and a mismatch
// clears the link again.
void AppStatusBar::setMessageLink(const QString &text, const QString &link)
{
    m_linkText = text;
    m_link = link;
    slot_messageChanged(currentMessage());
}

QString AppStatusBar::currentMessageLink() const
{
    return !m_link.isEmpty() && currentMessage() == m_linkText ? m_link : QString();
}

void AppStatusBar::slot_messageChanged(const QString &text)
{
    if (!m_link.isEmpty() && text == m_linkText) {
        setCursor(Qt::PointingHandCursor);
        return;
    }
    // Another text took its place: the link is gone with it.
    m_linkText.clear();
    m_link.clear();
    unsetCursor();
}

// A left click on a linked message is used up here; other releases go to the base class.
void AppStatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    const QString link = currentMessageLink();
    if (event->button() == Qt::LeftButton && !link.isEmpty()) {
        event->accept();
        emit signal_messageLinkClicked(link);
        return;
    }
    QStatusBar::mouseReleaseEvent(event);
}

void AppStatusBar::contextMenuEvent(QContextMenuEvent *event)
{
    showLabelMenu(event->pos());
    event->accept();
}

// The menu is built on first use and kept, so its checks carry over between openings.
void AppStatusBar::showLabelMenu(const QPoint &pos)
{
    if (!m_labelMenu) {
        m_labelMenu = new QMenu(this);
        buildLabelMenu(m_labelMenu);
    }
    QT_EXT::execMenu(m_labelMenu, mapToGlobal(pos));
}

void AppStatusBar::buildLabelMenu(QMenu *menu)
{
    if (!menu)
        return;
    menu->clear();
    // Removing the old connection first keeps a rebuilt menu from calling the slot twice for one
    // click.
    disconnect(menu, &QMenu::triggered, this, &AppStatusBar::slot_contextMenu);
    connect(menu, &QMenu::triggered, this, &AppStatusBar::slot_contextMenu);
    const struct {
        const char *text;
        int bit;
    } entries[] = {
        {QT_TR_NOOP("Show time played"), TimePlayed},
        {QT_TR_NOOP("Show time remaining"), TimeRemaining},
        {QT_TR_NOOP("Show time recorded"), TimeRecorded},
        {QT_TR_NOOP("Show size recorded"), SizeRecorded},
        {QT_TR_NOOP("Show scrobbling status"), ScrobblingStatus},
    };
    const int labels = AppSettings::instance().GetStatusBarLabels();
    for (const auto &entry : entries) {
        QAction *action = menu->addAction(tr(entry.text));
        action->setCheckable(true);
        action->setData(entry.bit);
        action->setChecked(isLabelShown(labels, entry.bit));
    }
}

void AppStatusBar::slot_contextMenu(QAction *action)
{
    // sender() is null when the slot is called directly; the action's parent, the menu that
    // created it, is used then.
    QMenu *menu = qobject_cast<QMenu *>(sender());
    if (!menu && action)
        menu = qobject_cast<QMenu *>(action->parent());
    if (!menu)
        return;
    // The number is summed anew from all checked entries: with bits 1 and 4 checked it is 5. This
    // holds as long as each entry has a bit of its own.
    int labels = 0;
    for (const QAction *entry : menu->actions()) {
        if (entry->isChecked())
            labels += entry->data().toInt();
    }
    AppSettings::instance().SetStatusBarLabels(labels);
    emit signal_statusLabelChanged();
}
