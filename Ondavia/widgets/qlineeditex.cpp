/*
 * Both focus handlers only start a 100 ms one-shot timer that ends in slot_SelectText, which goes
 * by the focus at that later moment, not by the event that started it. The hint is painted over
 * the base class's drawing and never enters text(). Paste-and-go replaces the text before it emits
 * signal_Go, so a listener already reads the pasted text.
 */
#include "widgets/qlineeditex.h"

#include "menurunner.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>

namespace {
constexpr int kSelectDelayMs = 100;
}

QLineEditEx::QLineEditEx(QWidget *parent)
    : QLineEdit(parent)
{
}

void QLineEditEx::setHintText(const QString &text)
{
    hintFont = font();
    hintFont.setPointSizeF(hintFont.pointSizeF() - 1);
    m_hintText = text;
    update();
}

bool QLineEditEx::isHintShown() const
{
    return text().isEmpty() && !hasFocus() && !m_hintText.isEmpty();
}

void QLineEditEx::slot_SelectText()
{
    // One timer run uses up the flag and leaves the selection as it is; the run after it selects
    // or deselects again.
    if (skipNextSelect) {
        skipNextSelect = false;
        return;
    }
    if (hasFocus())
        selectAll();
    else
        deselect();
}

void QLineEditEx::slot_PasteAndGo()
{
    clear();
    paste();
    emit signal_Go();
}

void QLineEditEx::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
}

void QLineEditEx::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    QTimer::singleShot(kSelectDelayMs, this, &QLineEditEx::slot_SelectText);
}

void QLineEditEx::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    QTimer::singleShot(kSelectDelayMs, this, &QLineEditEx::slot_SelectText);
}

void QLineEditEx::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!isHintShown())
        return;
    QPainter painter(this);
    painter.setFont(hintFont);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(rect().adjusted(2, 0, 0, -2), Qt::AlignLeft | Qt::AlignVCenter, m_hintText);
}

void QLineEditEx::contextMenuEvent(QContextMenuEvent *event)
{
    // The caller owns the standard menu, hence the delete once execMenu returns.
    QMenu *menu = createStandardContextMenu();
    QT_EXT::execMenu(menu, event->globalPos());
    delete menu;
}
