/*
 * Drives a tree header with a corner symbol, an icon list view, a text browser and a track frame
 * with made-up mouse, wheel and context menu events, and checks what they emit, call or compute.
 * The helpers mouse() and wheel() deliver an event before they return, so signal spies and
 * recorded rows can be compared on the very next line. RecordingListView replaces the handlers of
 * the list view and keeps what they were given. The tests share no state: each one builds its own
 * widgets, and where the layout of rows, header or text matters it waits for the window to be
 * exposed first.
 */
#include "widgets/applistview.h"
#include "widgets/frametrackpanel.h"
#include "widgets/headerviewex.h"
#include "widgets/textbrowserex.h"

#include "menurunner.h"
#include "treewidgetbase.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryFile>
#include <QTest>
#include <QWheelEvent>

namespace {

class RecordingListView : public AppListView
{
public:
    using AppListView::AppListView;
    // Plain row numbers are kept instead of indexes, because a QModelIndex is not meant to be
    // stored beyond the call that delivers it.
    QList<int> shownRows;
    QList<int> restedRows;
    QList<QPair<int, QPoint>> contextRequests;
    void onShowIconMenu(QModelIndex &index, QT_EXT::IconMenu *) override { shownRows.append(index.row()); }
    void onSelectionTimeout(const QModelIndex &index) override { restedRows.append(index.row()); }
    void showContextMenu(const QModelIndex &index, const QPoint &pos) override
    {
        // A request over the empty part of the list arrives with an invalid index and is recorded
        // as row -1, so it can be told from one over row 0.
        contextRequests.append({index.isValid() ? index.row() : -1, pos});
    }
};

// The position is in the widget's own coordinates and the global one is derived from it. The
// buttons argument is the state after the event: a press includes its own button, a release no
// longer does. The real cursor does not move.
void mouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Only the vertical angle is set and the pixel delta stays empty. Angles count in eighths of a
// degree, so 120 is one 15 degree notch of an ordinary mouse wheel.
void wheel(QWidget *widget, int delta)
{
    QWheelEvent event(QPointF(5, 5), QPointF(widget->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestAppViews : public QObject
{
    Q_OBJECT
private slots:
    void headerMenuSymbolFollowsRightEnd()
    {
        QT_EXT::TreeWidgetBase tree;
        tree.setObjectName(QStringLiteral("browserTree"));
        auto *header = new HeaderViewEx(&tree);
        tree.setHeader(header);
        tree.setHeaderLabels({"Station", "Genre"});
        tree.initHeader();
        // This connection carries the press on the symbol to the tree, which then opens its menu;
        // the checks on the picks below depend on it.
        connect(header, &HeaderViewEx::signal_mouseButtonLeft, &tree, &QT_EXT::TreeWidgetBase::slot_mouseButtonLeft);
        tree.resize(300, 200);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));

        QLabel *symbol = header->menuSymbol();
        QVERIFY(!symbol->pixmap(Qt::ReturnByValue).isNull());
        // Growing and then shrinking the tree shows that the symbol follows in both directions.
        // Both edges of a QRect count as inside it, so from right - 16 to right makes 17 pixels:
        // with a right edge of 297 that is 281 to 297.
        for (int width : {300, 420, 250}) {
            tree.resize(width, 200);
            QCoreApplication::processEvents();
            const QRect g = header->geometry();
            QCOMPARE(symbol->geometry(), QRect(QPoint(g.right() - 16, g.top()), g.bottomRight()));
            QCOMPARE(symbol->width(), 17);
            QCOMPARE(symbol->height(), header->height());
        }

        // A click on the symbol opens the tree's header menu.
        QSignalSpy clicked(header, &HeaderViewEx::signal_mouseButtonLeft);
        // Must exist before the press, since the menu opens while the press is still being
        // delivered.
        QT_EXT::ScopedMenuPicks picks;
        mouse(symbol, QEvent::MouseButtonPress, QPoint(8, 8), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().at(0).value<QWidget *>(), static_cast<QWidget *>(header));
        QCOMPARE(clicked.first().at(1).toPoint(), symbol->mapToGlobal(QPoint(8, 8)));
        QCOMPARE(picks.count(), 1);
        QVERIFY(QT_EXT::findMenuEntry(picks.last().entries, {"Genre"}));
        QCOMPARE(picks.last().pos, symbol->mapToGlobal(QPoint(8, 8)));
    }

    void listViewIconStripAndSelectionDelay()
    {
        RecordingListView view;
        QStringListModel model({"First wish", "Second wish", "Third wish"});
        view.setModel(&model);
        view.setIconSize(QSize(8, 8));
        view.resize(300, 200);

        QTemporaryFile png(QDir::tempPath() + QStringLiteral("/iconXXXXXX.png"));
        QVERIFY(png.open());
        // The 4:3 shape makes the scaling visible: the view's icon size of 8 is raised to 16, and
        // 32 x 24 fitted into 16 x 16 gives 16 x 12, as 24 * 16 / 32 = 12.
        QImage picture(32, 24, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(&png, "PNG"));
        // Closing writes out what is still buffered, so the view finds a complete picture when it
        // opens the file by name.
        png.close();
        QAction play(QStringLiteral("Play"));
        QT_EXT::IconMenuItem *item = view.addIconMenuAction(&play, png.fileName(), 0);
        // Icons are at least 16 pixels, aspect kept.
        QCOMPARE(item->image.size(), QSize(16, 12));
        QCOMPARE(item->action, &play);

        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Row positions are read only after the window is exposed, when the rows have their final
        // layout.
        const int y0 = view.visualRect(model.index(0)).center().y();
        const int y2 = view.visualRect(model.index(2)).center().y();
        for (int x : {3, 150, 280})
            mouse(view.viewport(), QEvent::MouseMove, QPoint(x, y0), Qt::NoButton, Qt::NoButton);
        mouse(view.viewport(), QEvent::MouseMove, QPoint(40, y2), Qt::NoButton, Qt::NoButton);
        // Three moves within row 0 lead to one call and the move to row 2 to another: the icons
        // are announced when the row changes, not with each move.
        QCOMPARE(view.shownRows, (QList<int>{0, 2}));
        QCOMPARE(view.iconMenuIndex().row(), 2);
        QSignalSpy played(&play, &QAction::triggered);
        QWidget *strip = view.iconMenu()->toolbar();
        QVERIFY(strip->isVisible());
        // The press alone triggers the action; no release is sent.
        mouse(strip, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(played.count(), 1);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&view, &leave);
        QVERIFY(!strip->isVisible());

        // A selection is reported once the user rested on it.
        view.setCurrentIndex(model.index(1));
        QTimer *delay = view.selectionDelayTimer();
        QVERIFY(delay->isActive());
        QCOMPARE(delay->interval(), 500);
        QVERIFY(view.restedRows.isEmpty());
        // Calling the slot directly saves the wait of 500 ms. The slot must also stop the timer,
        // or row 1 would be reported a second time when it ran out.
        view.slot_timerSelChanged();
        QCOMPARE(view.restedRows, QList<int>{1});
        QVERIFY(!delay->isActive());
        // Removing the selection starts nothing.
        view.clearSelection();
        QVERIFY(!delay->isActive());

        QContextMenuEvent overRow(QContextMenuEvent::Mouse, QPoint(20, y0));
        QApplication::sendEvent(view.viewport(), &overRow);
        // Three short rows do not reach down to y = 190 in a view 200 pixels high, so this point
        // lies below the last one.
        QContextMenuEvent overEmpty(QContextMenuEvent::Mouse, QPoint(20, 190));
        QApplication::sendEvent(view.viewport(), &overEmpty);
        QCOMPARE(view.contextRequests.size(), 2);
        QCOMPARE(view.contextRequests.at(0).first, 0);
        QCOMPARE(view.contextRequests.at(0).second, QPoint(20, y0));
        QCOMPARE(view.contextRequests.at(1).first, -1);
    }

    void textBrowserReportsPresses()
    {
        TextBrowserEx browser;
        browser.setHtml(QStringLiteral("<a href=\"http://radio.example/\">Radio Example</a>"));
        browser.resize(300, 100);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        QSignalSpy left(&browser, &TextBrowserEx::signal_mouseButtonLeft);
        QSignalSpy right(&browser, &TextBrowserEx::signal_mouseButtonRight);
        QSignalSpy anchor(&browser, &QTextBrowser::anchorClicked);
        QWidget *area = browser.viewport();
        // find() returns a cursor that stands at the end of "Radio", so its rectangle lies in the
        // middle of the link text and not at its edge. It is given in viewport coordinates, as the
        // events need it.
        const QPoint onLink = browser.cursorRect(browser.document()->find(QStringLiteral("Radio"))).center();

        mouse(area, QEvent::MouseButtonPress, onLink, Qt::LeftButton, Qt::LeftButton);
        mouse(area, QEvent::MouseButtonRelease, onLink, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(left.count(), 1);
        QCOMPARE(left.first().at(1).toPoint(), area->mapToGlobal(onLink));
        // A press and release on a link would make a plain QTextBrowser emit anchorClicked; here
        // the press is reported through the widget's own signal instead.
        QCOMPARE(anchor.count(), 0);

        mouse(area, QEvent::MouseButtonPress, onLink, Qt::RightButton, Qt::RightButton);
        QCOMPARE(right.count(), 1);

        // With both buttons held, neither signal may fire, whichever button was pressed last; the
        // two counts therefore stay at 1.
        mouse(area, QEvent::MouseButtonPress, onLink, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        mouse(area, QEvent::MouseButtonPress, onLink, Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
        QCOMPARE(left.count(), 1);
        QCOMPARE(right.count(), 1);
    }

    void trackPanelAreas_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QRect>("left");
        QTest::addColumn<QRect>("right");
        // Both areas are 91 x 23 and sit on the bottom edge: 60 - 23 = 37. The left one starts at
        // x = 200, the right one 64 pixels before the frame's width: 600 - 64 = 536.
        QTest::newRow("600 x 60") << QRect(0, 0, 600, 60) << QRect(200, 37, 91, 23) << QRect(536, 37, 91, 23);
        // The frame's y counts but its x does not: 100 + 40 - 23 = 117, while the right area
        // starts at 400 - 64 = 336 although the frame begins at x = 10.
        QTest::newRow("moved down") << QRect(10, 100, 400, 40) << QRect(200, 117, 91, 23) << QRect(336, 117, 91, 23);
    }
    void trackPanelAreas()
    {
        QFETCH(QRect, geometry);
        QFETCH(QRect, left);
        QFETCH(QRect, right);
        QWidget host;
        // Declared after its parent and so destroyed before it; in the opposite order the parent
        // would try to delete an object on the stack.
        FrameTrackPanel panel(&host);
        panel.setGeometry(geometry);
        QRect l, r;
        panel.computeAreas(l, r);
        QCOMPARE(l, left);
        QCOMPARE(r, right);
        // The right area reaches 26 pixels beyond the frame.
        QCOMPARE(r.right() - geometry.width(), 26);
    }

    void trackPanelMouse()
    {
        FrameTrackPanel panel;
        panel.resize(400, 40);
        QSignalSpy left(&panel, &FrameTrackPanel::signal_mouseButtonLeft);
        QSignalSpy right(&panel, &FrameTrackPanel::signal_mouseButtonRight);
        QSignalSpy up(&panel, &FrameTrackPanel::signal_mouseWheelUp);
        QSignalSpy down(&panel, &FrameTrackPanel::signal_mouseWheelDown);

        mouse(&panel, QEvent::MouseButtonPress, QPoint(7, 9), Qt::MiddleButton, Qt::MiddleButton);
        QCOMPARE(left.count() + right.count(), 0);
        mouse(&panel, QEvent::MouseButtonPress, QPoint(7, 9), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(left.count(), 1);
        // The global position is the first argument here, whereas the text browser passes it as
        // the second.
        QCOMPARE(left.first().at(0).toPoint(), panel.mapToGlobal(QPoint(7, 9)));
        mouse(&panel, QEvent::MouseButtonPress, QPoint(7, 9), Qt::RightButton, Qt::RightButton);
        QCOMPARE(right.count(), 1);

        // Turned towards the user (negative) is "up".
        wheel(&panel, -120);
        QCOMPARE(up.count(), 1);
        QCOMPARE(down.count(), 0);
        wheel(&panel, 120);
        // A wheel event without vertical movement counts as "down", which is why two are expected
        // below.
        wheel(&panel, 0);
        QCOMPARE(up.count(), 1);
        QCOMPARE(down.count(), 2);
    }
};

QTEST_MAIN(TestAppViews)
#include "tst_appviews.moc"
