/*
 * Sends made-up mouse events to item views and checks the strip of icons that IconMenu lays over
 * the row under the mouse. HoverView passes its moves and leaves on to a menu of its own and
 * counts the show signal, so the tests see both when the strip appears and how often that is
 * reported. Painting and clicking are checked against each other: the strip is rendered into an
 * image, an icon is found there by its colour, and the press goes to that spot. Events are
 * delivered at once, so results can be read right after each call.
 */
#include "iconmenu.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QTreeWidget>

using QT_EXT::IconMenu;
using QT_EXT::IconMenuItem;

namespace {

// Views that hand their mouse moves and leave events to an icon menu, as the
// program's trees and lists do.
template <class View>
class HoverView : public View
{
public:
    IconMenu menu;
    int shown = 0;
    HoverView()
    {
        // QApplication drops moves with no button held for a widget without mouse tracking, even
        // when they are sent by hand; a scroll area passes the setting on to its viewport. The
        // this-> is needed because the base class depends on the template parameter.
        this->setMouseTracking(true);
        QObject::connect(&menu, &IconMenu::signal_showIconMenu, [this] { ++shown; });
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        menu.handleMouseMove(this, event);
        View::mouseMoveEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        menu.hideMenu(this);
        View::leaveEvent(event);
    }
};

void moveTo(QAbstractItemView &view, const QPoint &pos)
{
    // Positions are in the viewport's coordinates, the same as visualRect() gives. The scroll area
    // hands the viewport's mouse events to the view's own handlers.
    QMouseEvent move(QEvent::MouseMove, pos, view.viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
}

QImage solid(const QColor &colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The centre of the pixels of one colour in a picture of the strip.
QPoint centreOf(const QImage &image, QRgb colour)
{
    // Starts with an empty box, left past right, so the first match sets all four edges. Columns 4
    // to 19 give (4 + 19) / 2 = 11.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // An exact match, alpha included, so an icon must be painted opaque and unblended to
            // be found.
            if (image.pixel(x, y) == colour) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    // No pixel matched; no real position is negative, so the caller can tell.
    if (right < 0)
        return QPoint(-1, -1);
    return QPoint((left + right) / 2, (top + bottom) / 2);
}

// button is the one that went down, buttons all that are held, including it; a test sets them
// apart to act out two held buttons. Only presses are sent, so the actions are triggered without a
// release.
void press(QWidget *widget, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(QEvent::MouseButtonPress, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestIconMenu : public QObject
{
    Q_OBJECT
private slots:
    void oneEmissionPerRow()
    {
        HoverView<QListView> view;
        QStringListModel model({"One", "Two", "Three"});
        view.setModel(&model);
        view.resize(300, 200);
        auto *item = new IconMenuItem(&view.menu);
        item->image = solid(Qt::red);
        view.menu.addItem(&view, item, QSize(16, 16));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        int &shownCount = view.shown;

        const QRect row0 = view.visualRect(model.index(0));
        const QRect row1 = view.visualRect(model.index(1));
        // Four places in one row, one report: moves within the row add nothing.
        for (int x : {2, 60, 150, 290})
            moveTo(view, QPoint(x, row0.center().y()));
        QCOMPARE(shownCount, 1);
        QCOMPARE(view.menu.currentIndex().row(), 0);
        QVERIFY(view.menu.toolbar()->isVisible());
        // No header: the strip sits on the row and keeps its left edge.
        QCOMPARE(view.menu.toolbar()->x(), 4);

        moveTo(view, QPoint(40, row1.center().y()));
        moveTo(view, QPoint(80, row1.center().y()));
        QCOMPARE(shownCount, 2);
        QCOMPARE(view.menu.currentIndex().row(), 1);

        // Leaving the view and coming back to the same row reports it again.
        QEvent leave(QEvent::Leave);
        // Sent to the view itself, not its viewport, since the view's leaveEvent() is what calls
        // hideMenu().
        QApplication::sendEvent(&view, &leave);
        QVERIFY(!view.menu.toolbar()->isVisible());
        moveTo(view, QPoint(80, row1.center().y()));
        QCOMPARE(shownCount, 3);

        // Below the last row: the strip goes.
        moveTo(view, QPoint(80, 190));
        QVERIFY(!view.menu.toolbar()->isVisible());
        QCOMPARE(shownCount, 3);
    }

    void secondColumnHides()
    {
        HoverView<QTreeWidget> view;
        view.setColumnCount(2);
        view.setHeaderLabels({"Station", "Genre"});
        // Puts x = 20 in the first column and x = 200 in the second.
        view.header()->resizeSection(0, 150);
        for (const char *name : {"One", "Two"})
            view.addTopLevelItem(new QTreeWidgetItem({QString::fromLatin1(name), QStringLiteral("Jazz")}));
        view.resize(400, 200);
        auto *item = new IconMenuItem(&view.menu);
        item->image = solid(Qt::red);
        view.menu.addItem(&view, item, QSize(16, 16));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        int &shownCount = view.shown;

        const int y0 = view.visualItemRect(view.topLevelItem(0)).center().y();
        const int y1 = view.visualItemRect(view.topLevelItem(1)).center().y();
        moveTo(view, QPoint(20, y0));
        QVERIFY(view.menu.toolbar()->isVisible());
        QCOMPARE(shownCount, 1);
        // The strip is a child of the tree: below the header, inside the frame.
        QCOMPARE(view.menu.toolbar()->y(),
                 view.visualItemRect(view.topLevelItem(0)).top() + view.header()->height() + 2);

        moveTo(view, QPoint(200, y0));
        QVERIFY(!view.menu.toolbar()->isVisible());
        // Back in the first column of the same row the strip stays away until the mouse reaches
        // another row. After leaving the view it is different: there the same row is reported
        // again.
        moveTo(view, QPoint(20, y0));
        QVERIFY(!view.menu.toolbar()->isVisible());
        QCOMPARE(shownCount, 1);

        moveTo(view, QPoint(20, y1));
        QVERIFY(view.menu.toolbar()->isVisible());
        QCOMPARE(shownCount, 2);
        QCOMPARE(view.menu.currentIndex().row(), 1);
    }

    void twoItemStripClickedAtPaintedCentres()
    {
        HoverView<QListView> view;
        QStringListModel model({"One", "Two"});
        view.setModel(&model);
        view.resize(300, 200);
        QAction play(QStringLiteral("Play"));
        QAction stop(QStringLiteral("Stop"));
        QAction info(QStringLiteral("Info"));
        auto *first = new IconMenuItem(&view.menu);
        first->image = solid(Qt::red);
        first->alternateImage = solid(Qt::green);
        first->action = &play;
        first->alternateAction = &stop;
        first->toolTip = QStringLiteral("Play");
        auto *second = new IconMenuItem(&view.menu);
        second->image = solid(Qt::blue);
        second->action = &info;
        view.menu.addItem(&view, first, QSize(16, 16));
        view.menu.addItem(&view, second, QSize(16, 16));
        QCOMPARE(view.menu.itemCount(), 2);
        QCOMPARE(view.menu.itemForAction(&info), second);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        moveTo(view, QPoint(100, view.visualRect(model.index(0)).center().y()));
        QWidget *strip = view.menu.toolbar();
        QVERIFY(strip->isVisible());

        QSignalSpy played(&play, &QAction::triggered);
        QSignalSpy stopped(&stop, &QAction::triggered);
        QSignalSpy informed(&info, &QAction::triggered);

        QImage whole(strip->size(), QImage::Format_ARGB32);
        whole.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves the window background out, so the
        // picture stays transparent where the strip paints nothing.
        strip->render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
        const QPoint red = centreOf(whole, qRgb(255, 0, 0));
        const QPoint blue = centreOf(whole, qRgb(0, 0, 255));
        QVERIFY(red.x() >= 0);
        QVERIFY(blue.x() > red.x());

        press(strip, red, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(played.count(), 1);
        QCOMPARE(informed.count(), 0);
        press(strip, blue, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(informed.count(), 1);
        QCOMPARE(played.count(), 1);

        // Only the right half of the strip repainted: the blue icon is still
        // where a click finds it.
        const QRect rightPart(blue.x() - 4, 0, strip->width() - blue.x() + 4, strip->height());
        QImage part(strip->size(), QImage::Format_ARGB32);
        part.fill(Qt::transparent);
        // render() puts the region's corner at the given offset, so that corner is passed to keep
        // strip coordinates. For an icon drawn 16 wide from x, the centre is x + 7, the clip
        // starts at x + 3, and the visible part's centre is (x + 3 + x + 15) / 2 = x + 9, still on
        // the icon.
        strip->render(&part, rightPart.topLeft(), QRegion(rightPart), QWidget::DrawChildren);
        const QPoint bluePart = centreOf(part, qRgb(0, 0, 255));
        QVERIFY(bluePart.x() >= 0);
        press(strip, bluePart, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(informed.count(), 2);

        // Two buttons held together trigger nothing.
        press(strip, red, Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
        // The right button alone does nothing either.
        press(strip, red, Qt::RightButton, Qt::RightButton);
        QCOMPARE(played.count(), 1);

        // The alternate state shows its own picture and triggers its own action.
        QCOMPARE(view.menu.setItemAlternate(&play, true), first);
        view.menu.repaintStrip();
        whole.fill(Qt::transparent);
        strip->render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
        // The alternate picture takes the same place, so the old click position is still good.
        QCOMPARE(centreOf(whole, qRgb(0, 255, 0)), red);
        QCOMPARE(centreOf(whole, qRgb(255, 0, 0)), QPoint(-1, -1));
        press(strip, red, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(played.count(), 1);
        // In the alternate state a missing alternate action means no action: the click does not
        // fall back to play.
        first->alternateAction = nullptr;
        press(strip, red, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(played.count(), 1);

        // A hidden icon is not painted and takes no clicks.
        second->hidden = true;
        whole.fill(Qt::transparent);
        strip->render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(centreOf(whole, qRgb(0, 0, 255)), QPoint(-1, -1));
        // The icon's old centre, where a click worked before; the count stays at 2.
        press(strip, blue, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(informed.count(), 2);
    }

    void hitTestEdges()
    {
        QListView view;
        IconMenu menu;
        auto *item = new IconMenuItem(&menu);
        item->image = solid(Qt::red);
        // The view is not shown in this test: hitTest() works from the places set by addItem(),
        // with no painting needed.
        menu.addItem(&view, item, QSize(16, 16));
        QCOMPARE(item->x, 4);
        // Both ends are outside: 0 and 16 miss, 1 and 15 hit. Negative positions on either axis
        // miss as well.
        QCOMPARE(menu.hitTest(0, 5), nullptr);
        QCOMPARE(menu.hitTest(1, 5), item);
        QCOMPARE(menu.hitTest(15, 5), item);
        QCOMPARE(menu.hitTest(16, 5), nullptr);
        QCOMPARE(menu.hitTest(5, -1), nullptr);
        QCOMPARE(menu.hitTest(-3, 5), nullptr);
    }
};

QTEST_MAIN(TestIconMenu)
#include "tst_iconmenu.moc"
