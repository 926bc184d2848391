/*
 * Single-line and multi-line text inputs that keep their accessible description current for screen
 * readers. In the single-line edit a text change only marks a search as pending; a repeating timer
 * later compares the text with the last reported one and emits signal_Search. Key handlers read
 * the character for Backspace before the base class acts and the one for Delete after it, because
 * only then does the text still hold, or already show, the right character. Each edit remembers
 * its last announcement, which the next one is compared with.
 */
#include "lineeditex.h"

#include "formatting.h"
#include "lineeditfilter.h"
#include "menurunner.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QTextBlock>
#include <QTimer>

namespace QT_EXT {

namespace {

void notifyDescriptionChanged(QObject *object)
{
    QAccessibleEvent event(object, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

// The next character announcement: a repeat of the same character is
// doubled, so a screen reader hears each move.
QString nextAnnouncement(const QString &previous, const QString &ch)
{
    // After "a" a second "a" is announced as "aa", and a third as "a" again, since "aa" differs
    // from "a". The description therefore changes with each announcement.
    return previous == ch ? ch + ch : ch;
}

} // namespace

LineEditEx::LineEditEx(QWidget *parent)
    : QLineEdit(parent)
{
    // The system family at 8 points, for the hint and the edit alike.
    hintFont = font();
    hintFont.setPointSize(8);
    setFont(hintFont);
    connect(this, &QLineEdit::textChanged, this, &LineEditEx::slot_textTextChanged);
    connect(this, &QLineEdit::cursorPositionChanged, this, &LineEditEx::slot_cursorPositionChanged);
}

void LineEditEx::setHintText(const QString &text)
{
    if (hintFont.family().isEmpty())
        hintFont = font();
    hintText = text;
    update();
}

bool LineEditEx::isHintShown() const
{
    // hasFocus() follows the focus proxy (the frame of a filter box).
    return text().isEmpty() && !hintText.isEmpty() && !hasFocus();
}

void LineEditEx::updateAccessibleText(const QString &text)
{
    setAccessibleDescription(text);
    emit signal_updateAccessibleText(text);
    notifyDescriptionChanged(this);
}

void LineEditEx::announceChar(const QString &ch)
{
    accessibleChar = nextAnnouncement(accessibleChar, ch);
    updateAccessibleText(accessibleChar);
}

void LineEditEx::slot_cursorPositionChanged(int, int newPos)
{
    const QString current = text();
    // With the cursor behind the last character, newPos equals the size and there is nothing under
    // it to announce.
    if (!current.isEmpty() && newPos >= 0 && newPos < current.size())
        announceChar(current.mid(newPos, 1));
}

void LineEditEx::slot_textTextChanged(const QString &)
{
    if (searchSuppressed || !autoSearchEnabled)
        return;
    if (!searchTimer) {
        searchTimer = new QTimer(this);
        connect(searchTimer, &QTimer::timeout, this, &LineEditEx::slot_searchTimerUpdate);
        // Started once and left repeating; later changes only set searchPending. Typing at 0, 400
        // and 900 ms gives one report at about 1500 ms.
        searchTimer->start(searchInterval);
    }
    searchPending = true;
}

void LineEditEx::slot_searchTimerUpdate()
{
    if (!searchPending)
        return;
    searchPending = false;
    const QString current = text();
    // Text typed and taken back within one beat equals the last report, so no search is sent.
    if (current == lastSearchText)
        return;
    // A slot connected to signal_Search may change the text itself. While this flag is set
    // slot_textTextChanged ignores such a change, so a search cannot queue the next one.
    searchSuppressed = true;
    lastSearchText = current;
    emit signal_Search(current);
    searchSuppressed = false;
}

void LineEditEx::slot_PasteAndGo()
{
    clear();
    paste();
    emit signal_Go();
}

void LineEditEx::keyPressEvent(QKeyEvent *event)
{
    passedUpEvent = nullptr;
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        updateAccessibleText(text());
    } else if (key == Qt::Key_Backspace) {
        // Read before the base class removes it: in "abc" with the cursor at 2, Backspace
        // announces "b".
        const int pos = cursorPosition();
        if (pos > 0 && pos <= text().size())
            announceChar(text().mid(pos - 1, 1));
    }

    QLineEdit::keyPressEvent(event);
    // Only the address is kept, for the comparison in takePassedUp; it is never followed, as the
    // event may be gone by then.
    passedUpEvent = event->isAccepted() ? nullptr : event;

    if (key == Qt::Key_Delete) {
        // The following character has moved under the cursor: Delete in "abc" at 1 leaves "ac" and
        // announces "c".
        const int pos = cursorPosition();
        if (pos >= 0 && pos < text().size())
            announceChar(text().mid(pos, 1));
    } else if (key == Qt::Key_Escape && !clearOnEscapeDisabled) {
        // The search box around the edit clears itself, after this key.
        if (auto *owner = qobject_cast<LineEditFilter *>(parent()))
            QMetaObject::invokeMethod(owner, &LineEditFilter::slot_Clear, Qt::QueuedConnection);
    }
}

void LineEditEx::paintEvent(QPaintEvent *event)
{
    // The base class paints first, because its background would otherwise cover the hint.
    QLineEdit::paintEvent(event);
    if (!isHintShown())
        return;
    QPainter painter(this);
    painter.setFont(hintFont);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(QRect(4, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, hintText);
}

void LineEditEx::contextMenuEvent(QContextMenuEvent *event)
{
    emit signal_contextMenuEvent(event);
    // createStandardContextMenu leaves the menu to its caller, hence the delete once execMenu has
    // returned.
    QMenu *menu = createStandardContextMenu();
    setMenuAccelerators(menu->actions(), true);
    execMenu(menu, event->globalPos());
    delete menu;
}

// ---------------------------------------------------------------------------

TextEditEx::TextEditEx(QWidget *parent)
    : QTextEdit(parent)
{
    connect(this, &QTextEdit::textChanged, this, &TextEditEx::slot_textTextChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &TextEditEx::slot_cursorPositionChanged);
    setTabChangesFocus(true);
}

void TextEditEx::updateAccessibleText(const QString &text)
{
    setAccessibleDescription(text);
    notifyDescriptionChanged(this);
}

void TextEditEx::slot_cursorPositionChanged()
{
    // toPlainText builds the whole document as one string, a cost spared at each cursor move while
    // no assistive tool is listening.
    if (!QAccessible::isActive())
        return;
    const QString current = toPlainText();
    const int pos = textCursor().position();
    if (current.isEmpty() || pos < 0 || pos >= current.size())
        return;
    accessibleChar = nextAnnouncement(accessibleChar, current.mid(pos, 1));
    updateAccessibleText(accessibleChar);
}

void TextEditEx::slot_textTextChanged() {}

void TextEditEx::slot_PasteAndGo()
{
    clear();
    paste();
    emit signal_Go();
}

void TextEditEx::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const QString current = toPlainText();
    const int pos = textCursor().position();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        updateAccessibleText(current);
    } else if (key == Qt::Key_Backspace && pos > 0 && pos <= current.size()) {
        accessibleChar = nextAnnouncement(accessibleChar, current.mid(pos - 1, 1));
        updateAccessibleText(accessibleChar);
    }

    QTextEdit::keyPressEvent(event);

    if (key == Qt::Key_Delete) {
        // The text is fetched again because the base class has edited the document since current
        // was taken.
        const QString after = toPlainText();
        const int at = textCursor().position();
        if (at >= 0 && at < after.size()) {
            accessibleChar = nextAnnouncement(accessibleChar, after.mid(at, 1));
            updateAccessibleText(accessibleChar);
        }
    }
}

void TextEditEx::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    setMenuAccelerators(menu->actions(), true);
    execMenu(menu, event->globalPos());
    delete menu;
}

} // namespace QT_EXT
