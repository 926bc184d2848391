/*
 * Lays a strip of small icons over the row under the mouse in an item view and turns clicks on it
 * into QAction triggers. Mouse moves handed in by the view pick the row, place the strip and emit
 * a signal through which the owner can adjust the icons. At least one item has to be added
 * together with a view first, because that call creates the strip widget. The strip then handles
 * its own mouse, tooltip and paint events and asks the menu where each icon lies.
 */
#include "iconmenu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QTreeView>

namespace QT_EXT {

IconMenu::IconMenu(QObject *parent)
    : QObject(parent)
{
}

// The strip becomes a child of the first view passed in; views given later do not move it. Only
// the first item can bring its own x, later ones are put behind their predecessor. Two icons 16
// wide get x 4 and 24, and the strip becomes 24 + 16 + 4 - 4 = 40 wide.
void IconMenu::addItem(QAbstractItemView *view, IconMenuItem *item, const QSize &size)
{
    if (!item)
        return;
    if (!strip && view) {
        strip = new MiniToolbar(view);
        strip->setIconMenu(this);
        strip->hide();
    }
    item->index = items.size();
    if (!items.isEmpty()) {
        const IconMenuItem *previous = items.last();
        item->x = previous->x + previous->width + spacing;
    } else if (item->x == 0) {
        item->x = 4;
    }
    // Without a usable size the image's own is taken, so the image has to be set before the item
    // is added.
    if (size.width() > 0 && size.height() > 0) {
        item->width = size.width();
        item->height = size.height();
    } else {
        item->width = item->image.width();
        item->height = item->image.height();
    }
    items.append(item);

    // The strip covers every item, from the first one's left edge to the
    // newest one's right edge plus the gap.
    const int left = items.first()->x;
    const int height = qMax(stripRect.isNull() ? 0 : stripRect.height(), item->height);
    stripRect = QRect(left, 0, item->x + item->width + spacing - left, height);
    if (strip)
        strip->resize(stripRect.size());
}

// Subtracting the first item's x turns menu positions into strip coordinates: 4 and 24 become 0
// and 20.
QRect IconMenu::itemRect(const IconMenuItem *item) const
{
    if (!item || items.isEmpty())
        return QRect();
    return QRect(item->x - items.first()->x, 0, item->width, item->height);
}

// Among the items only x decides, so a low icon reacts over the strip's full height. A point in a
// gap gives null: with icons 16 wide at 0 and 20, x 17 finds nothing.
IconMenuItem *IconMenu::hitTest(int x, int y) const
{
    if (x < 0 || x >= stripRect.width() || y < 0 || y >= stripRect.height())
        return nullptr;
    for (IconMenuItem *item : items) {
        const QRect r = itemRect(item);
        if (r.left() < x && x < r.left() + r.width())
            return item;
    }
    return nullptr;
}

bool IconMenu::handleMouseMove(QAbstractItemView *view, QMouseEvent *event)
{
    if (!view || !event)
        return false;
    const QPoint pos = event->pos();
    // Looking at the viewport's left edge makes the row depend on the mouse's y alone.
    const QModelIndex index = view->indexAt(QPoint(0, pos.y()));
    if (!index.isValid()) {
        hideMenu(view);
        return false;
    }

    const QRect visual = view->visualRect(index);
    QHeaderView *header = nullptr;
    if (auto *tree = qobject_cast<QTreeView *>(view))
        header = tree->header();
    // visualRect() counts from the viewport, which starts below a tree's header, while the strip
    // is placed in the view itself; the header height makes up the difference.
    const int headerHeight = header ? header->height() : 0;
    QRect rowRect = visual;
    rowRect.setTop(visual.top() + headerHeight + 2);
    rowRect.setLeft(visual.left() + 1);
    const int relX = pos.x();

    int column = 0;
    // A left-aligned strip belongs to logical column 0. Entering another column hides it, and the
    // move ends below, still reported as being on a row; so does one past the last section, where
    // the header answers -1.
    if (header && !alignRight) {
        column = header->logicalIndexAt(relX);
        if (column >= 0 && column != currentColumn) {
            currentColumn = column;
            hideStrip();
        }
    }
    if (column != 0)
        return true;
    if (alignRight) {
        rowRect.setRight(view->viewport()->width() - 1);
        // Over the strip's place only: a row entered elsewhere shows it
        // once the pointer gets there.
        const bool over = relX >= rowRect.right() - stripRect.width() && relX <= rowRect.right();
        if (showOverStripOnly && !over) {
            if (hoverIndex.isValid() && hoverIndex.row() == index.row()) {
                // Forgetting the row lets it show the strip again when the pointer comes back;
                // otherwise the same-row check below would return first.
                hoverIndex = QModelIndex();
                hideStrip();
            }
            return true;
        }
    }
    // Further moves within a handled row stop here, so the signal is not repeated for every pixel.
    if (hoverIndex.isValid() && hoverIndex.row() == index.row())
        return true;

    hoverIndex = index;
    // Unlike hoverIndex this survives hideMenu(), so currentIndex() still names the last row after
    // the strip is gone. Being a plain QModelIndex, it holds only until the model changes.
    shownIndex = index;
    placeStrip(rowRect);
    if (alignRight
        || !showOverStripOnly || (relX >= stripRect.left() && relX <= stripRect.right())) {
        showStrip();
        // The signal takes a non-const reference, hence the copy; what a receiver writes to it is
        // dropped.
        QModelIndex shown = index;
        emit signal_showIconMenu(shown, this);
    }
    return true;
}

void IconMenu::hideMenu(QAbstractItemView *)
{
    hoverIndex = QModelIndex();
    hideStrip();
}

void IconMenu::hideStrip()
{
    if (strip)
        strip->hide();
}

void IconMenu::showStrip()
{
    if (strip) {
        strip->show();
        strip->raise();
    }
}

void IconMenu::repaintStrip()
{
    if (strip)
        strip->repaint();
}

void IconMenu::placeStrip(const QRect &rowRect)
{
    // With a row ending at 299 and a strip 40 wide the left edge is 299 + 1 - 40 = 260, covering
    // 260 to 299. A row narrower than the strip starts at 0.
    const int placedLeft = alignRight ? qMax(0, rowRect.right() + 1 - stripRect.width()) : stripRect.left();
    if (strip)
        strip->setGeometry(placedLeft, rowRect.top(), stripRect.width(), stripRect.height());
}

// Compares the normal action only, never the alternate one; if two items share an action, the
// first added is found.
IconMenuItem *IconMenu::itemForAction(QAction *action) const
{
    for (IconMenuItem *item : items) {
        if (item->action == action)
            return item;
    }
    return nullptr;
}

// Sets the flag without repainting: a strip already painted keeps its old image until
// repaintStrip() or another paint. Returns null when no item has the action.
IconMenuItem *IconMenu::setItemAlternate(QAction *action, bool alternate)
{
    IconMenuItem *item = itemForAction(action);
    if (item)
        item->alternate = alternate;
    return item;
}

// ---------------------------------------------------------------------------

MiniToolbar::MiniToolbar(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hover.
    setMouseTracking(true);
}

bool MiniToolbar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && iconMenu) {
        auto *help = static_cast<QHelpEvent *>(event);
        IconMenuItem *item = iconMenu->hitTest(help->pos().x(), help->pos().y());
        // hitTest() also returns hidden items, so each caller has to filter them out.
        if (item && !item->hidden)
            QToolTip::showText(help->globalPos(), item->toolTip, this);
    }
    return QWidget::event(event);
}

void MiniToolbar::mousePressEvent(QMouseEvent *event)
{
    if (iconMenu && event->buttons() == Qt::LeftButton) {
        IconMenuItem *item = iconMenu->hitTest(event->pos().x(), event->pos().y());
        if (item && !item->hidden) {
            // There is no fallback: an alternate item without an alternate action does nothing
            // when clicked.
            QAction *action = item->alternate ? item->alternateAction : item->action;
            if (action) {
                action->trigger();
                event->accept();
            }
        }
    }
    QWidget::mousePressEvent(event);
}

void MiniToolbar::mouseMoveEvent(QMouseEvent *event)
{
    if (iconMenu) {
        IconMenuItem *item = iconMenu->hitTest(event->pos().x(), event->pos().y());
        if (item && item->hidden)
            item = nullptr;
        if (item) {
            hoveredItem = item;
            // handShown remembers which cursor is set, so setCursor() runs on a change and not on
            // each move.
            if (!handShown) {
                setCursor(handCursor);
                handShown = true;
            }
        } else if (hoveredItem && handShown) {
            setCursor(arrowCursor);
            handShown = false;
        } else if (!hoveredItem && !handShown) {
            setCursor(handCursor);
            handShown = true;
        }
    }
    QWidget::mouseMoveEvent(event);
}

void MiniToolbar::leaveEvent(QEvent *event)
{
    if (handShown) {
        setCursor(arrowCursor);
        handShown = false;
    }
    QWidget::leaveEvent(event);
}

void MiniToolbar::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!iconMenu)
        return;
    QPainter painter(this);
    // Items are drawn at the same rectangles the clicks use, whatever part of
    // the strip is being repainted.
    for (int i = 0; i < iconMenu->itemCount(); ++i) {
        const IconMenuItem *item = iconMenu->itemAt(i);
        // Opacity stays set on the painter, so each item has to set its own.
        painter.setOpacity(item->opacity);
        if (item->hidden)
            continue;
        const QImage &image = item->alternate ? item->alternateImage : item->image;
        // The image is drawn in its own size; a size given to addItem() changes the click area and
        // spacing, not the picture.
        if (!image.isNull())
            painter.drawImage(iconMenu->itemRect(item).topLeft(), image);
    }
}

} // namespace QT_EXT
