#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

class QPainter;
class QStyleOptionViewItem;

namespace QT_EXT {

// What a badge is drawn from: the cell's style option, the painter, the
// text, the fill and text colours, and where in the cell it sits.
struct BadgeInfo
{
    const QStyleOptionViewItem *option = nullptr;
    QPainter *painter = nullptr;
    QString text;
    QColor background;
    QColor textColor;
    // Qt::AlignTop alone: 2 px in from the cell's top left corner. Otherwise
    // (left or centre flags): 2 px in from the left (centred with the
    // horizontal centre flag), 4 px down with the top flag, else centred
    // vertically.
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Paints the text as a rounded badge in the option's rectangle: as wide as
// the text in the painter's current font plus 10, as high as that font plus
// 2, filled and outlined in the background colour with 8 px corners, the
// text centred in bold in the text colour. The painter is left as it was.
void drawBadge(const BadgeInfo &badge);

} // namespace QT_EXT
