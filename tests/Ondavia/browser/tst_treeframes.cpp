// The browser's panel frame (its own layout of header bar, top bar and panes,
// the splitter form) and the picture frame.
#include "browser/treebaseframe.h"
#include "browser/treeimageframe.h"
#include "widgets/appwebbrowser.h"

#include "labelex.h"
#include "widgets/panelheader.h"
#include "settingsfixture.h"

#include <QLabel>
#include <QSplitter>
#include <QTest>

namespace {

// Builds a rectangle from its corner pixels, both of which belong to it: edges(0, 0, 299, 17) is
// 300 wide and 18 high. The expected values below therefore read as first and last pixel, not as
// position and size.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

class TestTreeFrames : public QObject
{
    Q_OBJECT
private slots:
    // For the panes, -1 means that the pane is not set at all, 0 that it is set without a size and
    // gets the default, and a larger value is its size. The rectangle of a pane that is not set
    // stays empty and is not compared.
    void layout_data()
    {
        QTest::addColumn<bool>("withHeader");
        QTest::addColumn<bool>("withTop");
        QTest::addColumn<bool>("withMain");
        QTest::addColumn<int>("leftWidth");    // -1: no left pane
        QTest::addColumn<int>("rightWidth");   // -1: no right pane
        QTest::addColumn<int>("bottomHeight"); // -1: no bottom pane
        QTest::addColumn<QRect>("header");
        QTest::addColumn<QRect>("top");
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QRect>("left");
        QTest::addColumn<QRect>("right");
        QTest::addColumn<QRect>("bottom");
        const QRect none;
        // A frame of 300 by 200 throughout.
        QTest::newRow("header, top bar and main pane")
            << true << true << true << -1 << -1 << -1 << edges(0, 0, 299, 17) << edges(0, 17, 299, 65)
            << edges(0, 67, 300, 199) << none << none << none;
        QTest::newRow("top bar without header")
            << false << true << true << -1 << -1 << -1 << none << edges(0, 0, 299, 48) << edges(0, 49, 300, 199)
            << none << none << none;
        // By default the left pane ends at 100, a third of the frame's 300, and the main pane
        // starts at 102 with one free column between them. The main pane's right edge is 300, one
        // past the frame's last column.
        QTest::newRow("left pane of width 0")
            << false << false << true << 0 << -1 << -1 << none << none << edges(102, 0, 300, 199)
            << edges(0, 0, 100, 199) << none << none;
        // The default for the right pane is half the width: 300 / 2 is 150, the pane starts at 151
        // and the main pane ends at 148.
        QTest::newRow("right pane of width 0")
            << false << false << true << -1 << 0 << -1 << none << none << edges(0, 0, 148, 199) << none
            << edges(151, 0, 299, 199) << none;
        // Half the height in the same way: 200 / 2 is 100, the main pane ends at 99 and the bottom
        // pane starts at 101.
        QTest::newRow("bottom pane of height 0")
            << false << false << true << -1 << -1 << 0 << none << none << edges(0, 0, 300, 99) << none << none
            << edges(0, 101, 300, 199);
        // Without a main pane there is no default for the left one: a width of 0 is taken
        // literally, and the pane is a single column from 0 to 0.
        QTest::newRow("no main pane, left pane of width 0")
            << false << false << false << 0 << -1 << -1 << none << none << none << edges(0, 0, 0, 199) << none
            << none;
        // A left width of 50 ends at 50, and the main pane starts at 52. A right width of 80 gives
        // 300 - 80 = 220, so that pane starts at 221 and the main pane ends at 218. The bottom
        // pane lies below the main pane only, while the side panes reach down to the frame's last
        // line.
        QTest::newRow("all panes with sizes")
            << true << true << true << 50 << 80 << 40 << edges(0, 0, 299, 17) << edges(0, 17, 299, 65)
            << edges(52, 67, 218, 159) << edges(0, 67, 50, 199) << edges(221, 67, 299, 199)
            << edges(52, 161, 218, 199);
    }
    void layout()
    {
        QFETCH(bool, withHeader);
        QFETCH(bool, withTop);
        QFETCH(bool, withMain);
        QFETCH(int, leftWidth);
        QFETCH(int, rightWidth);
        QFETCH(int, bottomHeight);
        QFETCH(QRect, header);
        QFETCH(QRect, top);
        QFETCH(QRect, main);
        QFETCH(QRect, left);
        QFETCH(QRect, right);
        QFETCH(QRect, bottom);

        SettingsFixture fx;
        TreeBaseFrame frame(nullptr, withHeader);
        QCOMPARE(frame.header() != nullptr, withHeader);
        // All five labels are children of the frame in every row, but a label takes part in the
        // layout only once it is handed over below. Being a child is not enough.
        auto *topBar = new QLabel(&frame);
        auto *mainPane = new QLabel(&frame);
        auto *leftPane = new QLabel(&frame);
        auto *rightPane = new QLabel(&frame);
        auto *bottomPane = new QLabel(&frame);
        if (withTop)
            frame.setTopWidget(topBar, 0);
        if (withMain)
            frame.setMainWidget(mainPane);
        if (leftWidth >= 0)
            frame.setLeftWidget(leftPane, leftWidth);
        if (rightWidth >= 0)
            frame.setRightWidget(rightPane, rightWidth);
        if (bottomHeight >= 0)
            frame.setBottomWidget(bottomPane, bottomHeight);
        frame.resize(300, 200);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        if (withHeader)
            QCOMPARE(frame.header()->geometry(), header);
        if (withTop)
            QCOMPARE(topBar->geometry(), top);
        if (withMain)
            QCOMPARE(mainPane->geometry(), main);
        if (leftWidth >= 0)
            QCOMPARE(leftPane->geometry(), left);
        if (rightWidth >= 0)
            QCOMPARE(rightPane->geometry(), right);
        if (bottomHeight >= 0)
            QCOMPARE(bottomPane->geometry(), bottom);

        // The defaults live in the layout only: a wider frame works them out
        // again.
        if (rightWidth == 0) {
            // For a width of 400 the half is 200, so the pane has to start at 201. Had the first
            // layout stored its default as a fixed width, the pane would keep its old size here.
            frame.resize(400, 200);
            QCOMPARE(rightPane->geometry(), edges(201, 0, 399, 200 - 1));
        }
    }

    void panesChangeAndMainPanesStayLaidOut()
    {
        SettingsFixture fx;
        TreeBaseFrame frame(nullptr, false);
        auto *first = new QLabel(&frame);
        auto *second = new QLabel(&frame);
        auto *top = new QLabel(&frame);
        frame.setTopWidget(top, 30);
        frame.setMainWidget(first);
        frame.resize(300, 200);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.topHeight(), 30);

        // A new main pane hides the earlier one but does not drop it: both stay in the content
        // list, in the order in which they were set.
        frame.setMainWidget(second);
        QVERIFY(!first->isVisible());
        QVERIFY(second->isVisible());
        QCOMPARE(frame.mainWidget(), second);
        QCOMPARE(frame.contentWidgetList(), (QList<QWidget *>{first, second}));
        frame.resize(320, 220);
        QCOMPARE(first->geometry(), edges(0, 31, 320, 219));
        QCOMPARE(second->geometry(), first->geometry());

        // The focus goes on to the main pane.
        second->setFocusPolicy(Qt::StrongFocus);
        // The frame needs a focus policy to take the focus, and its window has to be active for
        // focusWidget() to report it. The focus is given to the frame and must arrive at the
        // second pane.
        frame.setFocusPolicy(Qt::StrongFocus);
        frame.activateWindow();
        frame.setFocus();
        QCOMPARE(QApplication::focusWidget(), second);

        // A pane set to null leaves the layout; one deleted by its owner too.
        frame.setTopWidget(nullptr, 0);
        QVERIFY(!top->isVisible());
        QVERIFY(!frame.topWidget());
        QCOMPARE(second->geometry(), edges(0, 0, 320, 219));
        delete first;
        frame.resize(300, 200);
        // A deleted pane leaves a null entry in the list instead of shortening it, so code that
        // goes through the list has to check each entry.
        QCOMPARE(frame.contentWidgetList(), (QList<QWidget *>{nullptr, second}));
        QCOMPARE(second->geometry(), edges(0, 0, 300, 199));

        // The fonts of the panes follow the frame's.
        QFont big = frame.font();
        big.setPointSize(big.pointSize() + 5);
        // The new size is relative to the current font, so the check works whatever default size
        // the platform has. The pane gets the font without being told itself.
        frame.setFont(big);
        QCOMPARE(second->font().pointSize(), big.pointSize());
    }

    void headerTextNeedsAHeaderBar()
    {
        SettingsFixture fx;
        TreeBaseFrame bare(nullptr, false);
        // Without a header bar the text is dropped: nothing keeps it for later, and headerText()
        // stays empty.
        bare.setHeaderText(QStringLiteral("Favorites"));
        QCOMPARE(bare.headerText(), QString());
        QVERIFY(!bare.header());

        TreeBaseFrame titled(nullptr, true);
        titled.setHeaderText(QStringLiteral("Favorites"));
        QCOMPARE(titled.headerText(), QStringLiteral("Favorites"));
    }

    void splitterForm()
    {
        SettingsFixture fx;
        {
            TreeBaseFrame frame(nullptr, false);
            // The name ties the stored sizes to this splitter; the second frame further down uses
            // the same name to get them back.
            frame.createSplitter(QStringLiteral("stationsSplitter"), Qt::Horizontal);
            QSplitter *splitter = frame.splitter();
            QVERIFY(splitter);
            // A second call changes nothing: the first splitter stays, with its orientation, even
            // though another name and direction are asked for.
            frame.createSplitter(QStringLiteral("other"), Qt::Vertical);
            QCOMPARE(frame.splitter(), splitter);
            QCOMPARE(splitter->handleWidth(), 2);
            QCOMPARE(splitter->orientation(), Qt::Horizontal);
            // With fewer than two widgets the main pane is the splitter itself.
            QCOMPARE(frame.mainWidget(), static_cast<QWidget *>(splitter));
            // A widget created with the splitter as its parent is added to it as the next pane, so
            // creating the labels is all that is needed. With two panes the second is both the
            // main and the right one.
            auto *a = new QLabel(splitter);
            auto *b = new QLabel(splitter);
            QCOMPARE(frame.leftWidget(), a);
            QCOMPARE(frame.mainWidget(), b);
            QCOMPARE(frame.rightWidget(), b);
            // With three panes the middle one is the main pane. First and last answer for both
            // directions, as left or top and as right or bottom.
            auto *c = new QLabel(splitter);
            QCOMPARE(frame.mainWidget(), b);
            QCOMPARE(frame.rightWidget(), c);
            QCOMPARE(frame.bottomWidget(), c);
            QCOMPARE(frame.topWidget(), a);
            frame.resize(600, 200);
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            // The sizes add up to 597. Together with two handles of 2 pixels that makes 601, the
            // width from 0 to 600 that a main pane gets in a frame of 600, so the splitter has
            // nothing to redistribute and returns them unchanged.
            frame.setSplitterSizes({100, 300, 197});
            QCOMPARE(splitter->sizes(), (QList<int>{100, 300, 197}));
            // Set on the splitter directly, as when a user drags the handles. These are the sizes
            // that have to survive the frame.
            splitter->setSizes({200, 200, 197});
            // The frame saves the splitter when it goes.
        }
        TreeBaseFrame frame(nullptr, false);
        frame.createSplitter(QStringLiteral("stationsSplitter"), Qt::Horizontal);
        for (int i = 0; i < 3; ++i)
            new QLabel(frame.splitter());
        frame.resize(600, 200);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // The same call as before, but now sizes are stored under this name and they win. The
        // values passed here serve as defaults for a splitter that has nothing stored yet.
        frame.setSplitterSizes({100, 300, 197});
        QCOMPARE(frame.splitter()->sizes(), (QList<int>{200, 200, 197}));
    }

    void lazySetUpFlags()
    {
        SettingsFixture fx;
        TreeBaseFrame frame(nullptr, false);
        // The two flags are independent marks: initPanel() sets the first and setLoaded() the
        // second, and a new frame has neither.
        QVERIFY(!frame.isInitialized());
        QVERIFY(!frame.isLoaded());
        frame.initPanel();
        QVERIFY(frame.isInitialized());
        frame.setLoaded();
        QVERIFY(frame.isLoaded());
    }

    // The frame's web views report their pages' status texts and hovered
    // links once the frame is set up, both the main and the right one.
    void setUpFrameTurnsOnItsViewsStatusMessages()
    {
        SettingsFixture fx;
        TreeBaseFrame frame(nullptr, false);
        auto *main = new AppWebBrowser;
        auto *right = new AppWebBrowser;
        frame.setMainWidget(main);
        frame.setRightWidget(right);
        // Handing a view to the frame does not switch its messages on yet. That happens in
        // initPanel(), so the views have to be in place before it is called.
        QVERIFY(!main->statusMessagesEnabled());
        QVERIFY(!right->statusMessagesEnabled());
        frame.initPanel();
        QVERIFY(main->statusMessagesEnabled());
        QVERIFY(right->statusMessagesEnabled());
    }

    void pictureFrameCentresItsLabel_data()
    {
        QTest::addColumn<int>("imageWidth");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("expected");
        // The height of 100 less the margin of 2 gives a width of 98, and (300 - 98) / 2 = 101 is
        // the left edge.
        QTest::newRow("square from the height") << 0 << QSize(300, 100) << edges(101, 2, 101 + 98 - 1, 98);
        // A fixed width replaces the one taken from the height: (300 - 60) / 2 = 120, and 60
        // columns from there end at 179. Top and bottom stay as they were.
        QTest::newRow("fixed width") << 60 << QSize(300, 100) << edges(120, 2, 179, 98);
        // The picture is not shrunk to fit: (50 - 98) / 2 = -24, so it sticks out by 24 columns on
        // both sides and stays centred.
        QTest::newRow("narrower than the picture") << 0 << QSize(50, 100) << edges(-24, 2, -24 + 98 - 1, 98);
    }
    void pictureFrameCentresItsLabel()
    {
        QFETCH(int, imageWidth);
        QFETCH(QSize, size);
        QFETCH(QRect, expected);
        SettingsFixture fx;
        TreeImageFrame frame;
        QVERIFY(!frame.header());
        QCOMPARE(frame.imageMargin(), 2);
        QVERIFY(frame.imageWidget());
        // The picture label is the frame's main pane, so code that works on the main pane reaches
        // the picture too.
        QCOMPARE(frame.imageWidget(), frame.mainWidget());
        QVERIFY(frame.styleSheet().contains(QStringLiteral("background-color: black")));
        frame.setImageWidth(imageWidth);
        frame.resize(size);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QRect g = frame.imageWidget()->geometry();
        QCOMPARE(g, expected);
        // Spells out the first data row in plain numbers, independently of edges(), so a mistake
        // in that helper could not hide behind matching values.
        if (imageWidth == 0 && size == QSize(300, 100)) {
            QCOMPARE(g.left(), 101);
            QCOMPARE(g.top(), 2);
            QCOMPARE(g.width(), 98);
            QCOMPARE(g.bottom(), 98);
        }
    }
};

QTEST_MAIN(TestTreeFrames)
#include "tst_treeframes.moc"
