#pragma once

#include <QCursor>
#include <QImage>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>

class QAbstractItemView;
class QAction;
class QMouseEvent;

namespace QT_EXT {

class IconMenu;
class MiniToolbar;

// One icon of the hover strip; owned by its IconMenu.
class IconMenuItem : public QObject
{
    Q_OBJECT
public:
    explicit IconMenuItem(QObject *parent = nullptr) : QObject(parent) {}

    QAction *action = nullptr;           // triggered by a click; the owner's key
    QAction *alternateAction = nullptr;  // triggered instead while alternate
    bool hidden = false;
    int index = -1;
    int x = 0;
    int width = 0;
    int height = 0;
    float opacity = 1.0f;
    bool alternate = false;
    QImage image;
    QImage alternateImage;
    QString toolTip;
};

// Places a strip of small clickable icons on the row under the mouse of an
// item view. The view hands its mouse moves, leave and wheel events in; the
// menu reports each new row through signal_showIconMenu before the strip is
// seen, so the owner can switch icons to their alternate state.
class IconMenu : public QObject
{
    Q_OBJECT
public:
    explicit IconMenu(QObject *parent = nullptr);

    void addItem(QAbstractItemView *view, IconMenuItem *item, const QSize &size);
    // True when a row lies under the mouse.
    bool handleMouseMove(QAbstractItemView *view, QMouseEvent *event);
    void hideMenu(QAbstractItemView *view = nullptr);
    QModelIndex currentIndex() const { return shownIndex; }

    void hideStrip();
    void showStrip();
    void repaintStrip();
    void placeStrip(const QRect &rowRect);

    IconMenuItem *itemForAction(QAction *action) const;
    IconMenuItem *setItemAlternate(QAction *action, bool alternate);

    int itemCount() const { return items.size(); }
    IconMenuItem *itemAt(int index) const { return items.value(index); }
    QRect getStripRect() const { return stripRect; }
    void setShowOverStripOnly(bool on) { showOverStripOnly = on; }
    bool isShowOverStripOnly() const { return showOverStripOnly; }
    // The strip at the right end of the row, over whatever column lies
    // there, instead of over the first column's start: the row's first
    // text stays readable.
    void setAlignRight(bool on) { alignRight = on; }
    MiniToolbar *toolbar() const { return strip; }

    // Where an item sits in strip coordinates; painting and clicks both use it.
    QRect itemRect(const IconMenuItem *item) const;
    // The item under a point in strip coordinates (hidden ones included), or null.
    IconMenuItem *hitTest(int x, int y) const;

signals:
    void signal_showIconMenu(QModelIndex &index, IconMenu *menu);

private:
    QList<IconMenuItem *> items;
    QRect stripRect;
    int spacing = 4;
    bool showOverStripOnly = false;
    bool alignRight = false;
    MiniToolbar *strip = nullptr;
    int currentColumn = -1;
    QModelIndex shownIndex;
    QModelIndex hoverIndex;
};

// The strip itself: a child of the view that paints the icons, shows their
// tooltips and triggers an icon's action on a left click.
class MiniToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit MiniToolbar(QWidget *parent = nullptr);
    void setIconMenu(IconMenu *menu) { iconMenu = menu; }

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    IconMenu *iconMenu = nullptr;
    QCursor arrowCursor{Qt::ArrowCursor};
    QCursor handCursor{Qt::PointingHandCursor};
    IconMenuItem *hoveredItem = nullptr;
    bool handShown = false;
};

} // namespace QT_EXT
