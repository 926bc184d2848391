#include "widgets/headerviewex.h"

#include "widgets/labelclick.h"
#include "settings/themestylesheet.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

// The pictures live in the static core library; the resource macro must be
// used outside any namespace.
static void initHeaderResources()
{
    Q_INIT_RESOURCE(ondavia_icons);
}

HeaderViewEx::HeaderViewEx(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    static const bool resourcesReady = (initHeaderResources(), true);
    Q_UNUSED(resourcesReady);
    // The symbol lies over the header, so it is a child of the header's
    // parent (the tree); without one it sits in the header itself.
    auto *symbol = new LabelClick(parentWidget() ? parentWidget() : this);
    menuLabel = symbol;
    setScopedStyleSheet(menuLabel, headerSectionStyleSheet(), false);
    menuLabel->setPixmap(QPixmap(QStringLiteral(":/Vantrelo/Resources/menusymbol.png")));
    menuLabel->setCursor(Qt::PointingHandCursor);
    connect(symbol, &LabelClick::signal_mouseButtonLeft, this, &HeaderViewEx::slot_mouseButtonLeft);
    if (handCursorOn)
        setCursor(handCursor);
}

void HeaderViewEx::slot_mouseButtonLeft(QWidget *, const QPoint &globalPos)
{
    emit signal_mouseButtonLeft(this, globalPos);
}

void HeaderViewEx::mouseMoveEvent(QMouseEvent *event)
{
    QHeaderView::mouseMoveEvent(event);
}

void HeaderViewEx::resizeEvent(QResizeEvent *event)
{
    QHeaderView::resizeEvent(event);
    if (!menuLabel)
        return;
    QRect area = menuLabel->parentWidget() == this ? rect() : geometry();
    area.setLeft(area.right() - 16);
    menuLabel->setGeometry(area);
    menuLabel->raise();
}

void HeaderViewEx::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
}
