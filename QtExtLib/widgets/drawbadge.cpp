/*
 * Paints a text badge into an item view cell, taking size, position and colours from one
 * BadgeInfo.
 */
#include "drawbadge.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>

namespace QT_EXT {

void drawBadge(const BadgeInfo &badge)
{
    if (!badge.option || !badge.painter)
        return;
    QPainter *painter = badge.painter;
    const QRect cell = badge.option->rect;
    const QFontMetrics metrics(painter->font());
    // Measured with the font the painter has on entry, so callers set it first. A text 30 px wide
    // in a font 14 px high gives a 40 by 16 badge.
    const int width = metrics.horizontalAdvance(badge.text) + 10;
    const int height = metrics.height() + 2;

    const Qt::Alignment alignment = badge.alignment;
    int left = cell.left() + 2;
    int top = cell.top() + (cell.height() - height) / 2;
    // An exact comparison: AlignTop joined with a horizontal flag takes the other branch and sits
    // 4 px down.
    if (alignment == Qt::AlignTop) {
        top = cell.top() + 2;
    } else {
        if (alignment & Qt::AlignHCenter)
            left = cell.left() + (cell.width() - width) / 2;
        if (alignment & Qt::AlignTop)
            top = cell.top() + 4;
    }
    const QRect rect(left, top, width, height);

    painter->save();
    QFont font = badge.option->font;
    font.setBold(true);
    painter->setFont(font);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(badge.background);
    // The outline takes the fill colour; the pen changes to the text colour only after the shape
    // is drawn.
    painter->setPen(badge.background);
    painter->drawRoundedRect(rect, 8, 8);
    painter->setPen(badge.textColor);
    painter->drawText(rect, Qt::AlignCenter, badge.text);
    painter->restore();
}

} // namespace QT_EXT
