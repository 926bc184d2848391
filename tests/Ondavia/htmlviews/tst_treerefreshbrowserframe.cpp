// The button-bar frame of the browser's web-view panels (which buttons a
// set of flags makes, where the bar stands, what a click does) and the plain
// container pane.
#include "htmlviews/treerefreshbrowserframe.h"
#include "htmlviews/treewidgetview.h"

#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "widgets/panelheader.h"

#include "settingsfixture.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Stands in for the frame in the click test: each overridden hook appends its own name to calls,
// so one list shows which hooks ran, how often and in what order.
class HookFrame : public TreeRefreshBrowserFrame
{
public:
    using TreeRefreshBrowserFrame::TreeRefreshBrowserFrame;
    QStringList calls;
    void refresh() override { calls << QStringLiteral("refresh"); }
    void exportList() override { calls << QStringLiteral("export"); }
    void showLocalStations() override { calls << QStringLiteral("local"); }
};

// Where the panel frame puts a bar of 48 pixels above or below the pane in
// a frame of that size.
QRect referenceBar(const QSize &size, bool onTop)
{
    // The expected rectangle is read from a live base frame with the same 48 pixel bar, so the
    // tests need no hard-coded offsets and follow the base frame's layout if it changes.
    TreeBaseFrame frame(nullptr, true);
    auto *bar = new QFrame(&frame);
    // The bar needs a main pane beside it, because the frames under test also divide their height
    // between the two.
    frame.setMainWidget(new QLabel(&frame));
    if (onTop)
        frame.setTopWidget(bar, 48);
    else
        frame.setBottomWidget(bar, 48);
    frame.resize(size);
    // Child geometry is only settled once the frame is shown and its layout has run; read earlier,
    // the bar would still have its default rectangle.
    frame.show();
    QTest::qWaitForWindowExposed(&frame);
    // The rectangle is returned by value, which matters because the bar is destroyed with the
    // local frame on return.
    return bar->geometry();
}

// QIcon has no equality operator, so icons are compared by the pixels they draw at one fixed size.
// A null icon gives a null image, which lets callers tell "no icon" from a drawn one.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

} // namespace

class TestTreeRefreshBrowserFrame : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so a setting written by one row cannot
    // reach the next. As cleanup() has already emptied the pointer, the old fixture is gone before
    // the new one is made.
    void init() { m_settings.reset(new SettingsFixture); }
    void cleanup() { m_settings.reset(); }

    void bars_data()
    {
        // The flags are bits: 2 makes the refresh button, 4 local stations and 8 export, while 1
        // makes a bar without buttons. So 6 is 2 + 4 and 14 is 2 + 4 + 8. With 14, export stands
        // between the other two, so the order from left to right is not the order of the bits.
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<QStringList>("buttons");   // left to right
        QTest::newRow("0: no bar") << 0 << false << QStringList{};
        QTest::newRow("1: empty bar") << 1 << true << QStringList{};
        QTest::newRow("2: refresh") << 2 << true << QStringList{"&Random Stations..."};
        QTest::newRow("6: refresh and local stations")
            << 6 << true << QStringList{"&Random Stations...", "&Local Stations..."};
        QTest::newRow("14: all three")
            << 14 << true << QStringList{"&Random Stations...", "Export...", "&Local Stations..."};
    }
    void bars()
    {
        QFETCH(int, flags);
        QFETCH(bool, bar);
        QFETCH(QStringList, buttons);
        // The third argument places the bar: 1 puts it above the pane, as here, and 0 below it, as
        // in barBelowWithItsColour().
        TreeRefreshBrowserFrame frame(nullptr, flags, 1);
        auto *pane = new QLabel(QStringLiteral("pane"), &frame);
        frame.setMainWidget(pane);
        frame.resize(400, 300);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        QCOMPARE(frame.objectName(), QStringLiteral("TreeRefreshBrowserFrame"));
        QVERIFY(frame.header());
        QCOMPARE(frame.view(), pane);
        // The accessors return null for whatever the flags leave out, so callers have to test them
        // before use.
        QCOMPARE(frame.barLayout() != nullptr, bar);
        // The cast turns the masked bit into a bool so that both sides have one type. For flags 6,
        // 6 & 2 is 2 and gives true, while 6 & 8 is 0 and gives false.
        QCOMPARE(frame.refreshButton() != nullptr, bool(flags & 2));
        QCOMPARE(frame.exportButton() != nullptr, bool(flags & 8));
        QCOMPARE(frame.localStationsButton() != nullptr, bool(flags & 4));
        // Without a bar there is no layout or button to look at, and the checks further down would
        // dereference null pointers.
        if (!bar) {
            QVERIFY(!frame.topWidget());
            QVERIFY(!frame.findChild<QPushButton *>());
            return;
        }
        QWidget *top = frame.topWidget();
        QVERIFY(top);
        QCOMPARE(top->objectName(), QStringLiteral("TreeRefreshBrowserTopFrame"));
        QVERIFY(top->isVisible());
        QCOMPARE(top->geometry(), referenceBar(frame.size(), true));
        // QRect::bottom() is top + height - 1, so a strict comparison still allows the two to
        // touch: a bar of 48 pixels at y = 0 has its bottom at 47, and a pane starting at 48
        // passes.
        QVERIFY(top->geometry().bottom() < pane->geometry().top());

        // findChildren() knows nothing of positions on screen, so the buttons are sorted by x.
        // That works only because the frame has been shown and laid out by now.
        QList<QPushButton *> shown = top->findChildren<QPushButton *>();
        std::sort(shown.begin(), shown.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
        QStringList texts;
        for (QPushButton *button : shown)
            texts << button->text();
        QCOMPARE(texts, buttons);
        // Buttons fill the grid from column 0 without gaps. With flags 6 the local stations button
        // is in column 1, the column that export takes with flags 14.
        for (int column = 0; column < shown.size(); ++column)
            QCOMPARE(frame.barLayout()->itemAtPosition(0, column)->widget(), shown.at(column));
        if (QPushButton *refresh = frame.refreshButton()) {
            QCOMPARE(refresh->toolTip(), QStringLiteral("Click here to populate"));
            QVERIFY(!refresh->icon().isNull());
            QCOMPARE(refresh->maximumWidth(), 250);
        }
        if (frame.exportButton())
            QCOMPARE(frame.exportButton()->maximumWidth(), 100);
        if (frame.localStationsButton())
            QCOMPARE(frame.localStationsButton()->maximumWidth(), 200);
    }

    // Covers the other placement together with the optional colour argument, using one button so
    // that the bar is not empty.
    void barBelowWithItsColour()
    {
        TreeRefreshBrowserFrame frame(nullptr, 2, 0, QStringLiteral("#336699"));
        auto *pane = new QLabel(QStringLiteral("pane"), &frame);
        frame.setMainWidget(pane);
        frame.resize(400, 300);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(!frame.topWidget());
        QWidget *bar = frame.bottomWidget();
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), QStringLiteral("TreeRefreshBrowserTopFrame"));
        // The selector names the object, so the colour applies to the bar alone and is not
        // inherited by frames inside it. The object name and the selector must therefore stay the
        // same text.
        QCOMPARE(bar->styleSheet(), QStringLiteral("QFrame#TreeRefreshBrowserTopFrame { background-color: #336699; }"));
        QVERIFY(bar->geometry().top() > pane->geometry().bottom());
        QCOMPARE(bar->geometry(), referenceBar(frame.size(), false));
    }

    void localStationsIcon_data()
    {
        // An unset country gives a button without an icon, a name missing from the tables falls
        // back to the globe, and a listed country shows its flag.
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("icon");   // "none", "globe", "flag"
        QTest::newRow("no country") << QString() << "none";
        QTest::newRow("unknown country") << "Atlantis" << "globe";
        QTest::newRow("known country") << "France" << "flag";
    }
    void localStationsIcon()
    {
        QFETCH(QString, country);
        QFETCH(QString, icon);
        // The tables are loaded and the country is set before the frame is made, because the icon
        // is read straight after construction.
        QVERIFY(NS_COUNTRIES::loadShippedTables(AppSettings::instance().GetCountriesFile()));
        AppSettings::instance().SetAppCountry(country);
        TreeRefreshBrowserFrame frame(nullptr, 4, 1);
        const QIcon shown = frame.localStationsButton()->icon();
        const QImage globe = iconImage(QIcon(QStringLiteral(":/Vantrelo/Resources/Globe.png")));
        // Had the globe resource failed to load, its image would be null and would equal the image
        // of a button without an icon, so the globe row could pass for the wrong reason.
        QVERIFY(!globe.isNull());
        if (icon == QLatin1String("none")) {
            QVERIFY(shown.isNull());
        } else if (icon == QLatin1String("globe")) {
            QCOMPARE(iconImage(shown), globe);
        } else {
            const NS_COUNTRIES::CountryApp *found = AppSettings::instance().GetCountriesFile().findCountry(country);
            QVERIFY(found);
            QVERIFY(!iconImage(shown).isNull());
            QCOMPARE(iconImage(shown), iconImage(found->flag()));
            // Guards against a flag that is itself the globe, which would satisfy the comparison
            // above without showing that the country was found.
            QVERIFY(iconImage(shown) != globe);
        }
    }

    void clicksReachTheHooksAndFocusThePane()
    {
        HookFrame frame(nullptr, 14, 1);
        auto *pane = new QLabel(QStringLiteral("pane"), &frame);
        // The default focus policy of a QLabel is Qt::NoFocus, so the pane is given one that
        // accepts focus.
        pane->setFocusPolicy(Qt::StrongFocus);
        frame.setMainWidget(pane);
        frame.resize(500, 300);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // A widget has focus only inside the active window. Activation can arrive through the
        // event loop, which is why the focus checks below retry instead of testing once.
        QApplication::setActiveWindow(&frame);

        QTest::mouseClick(frame.refreshButton(), Qt::LeftButton);
        QCOMPARE(frame.calls, QStringList{"refresh"});
        QTRY_VERIFY(pane->hasFocus());
        // Focus is taken away from the pane first; otherwise the next check would pass on the
        // focus left over from the previous click.
        frame.exportButton()->setFocus();
        QTest::mouseClick(frame.exportButton(), Qt::LeftButton);
        QTRY_VERIFY(pane->hasFocus());
        frame.exportButton()->setFocus();
        QTest::mouseClick(frame.localStationsButton(), Qt::LeftButton);
        // The list is never cleared between the clicks, so this also proves that each click called
        // its hook exactly once.
        QCOMPARE(frame.calls, (QStringList{"refresh", "export", "local"}));
    }

    void emptyHooksOnlyMoveTheFocus()
    {
        // Flags 10 are 2 + 8, refresh and export. The plain class is used here, so the pane must
        // get the focus even where no subclass overrides the hooks.
        TreeRefreshBrowserFrame frame(nullptr, 10, 1);
        auto *pane = new QLabel(QStringLiteral("pane"), &frame);
        pane->setFocusPolicy(Qt::StrongFocus);
        frame.setMainWidget(pane);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QApplication::setActiveWindow(&frame);
        // Focus starts on the button that is not clicked, so the pane can only have it as a result
        // of the click.
        frame.exportButton()->setFocus();
        QTest::mouseClick(frame.refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(pane->hasFocus());
        frame.refreshButton()->setFocus();
        QTest::mouseClick(frame.exportButton(), Qt::LeftButton);
        QTRY_VERIFY(pane->hasFocus());
    }

    // The container has its header from the start, but its main widget stays null until one is
    // set, so users of mainWidget() must expect null.
    void containerPane()
    {
        TreeWidgetView view;
        QVERIFY(view.header());
        QVERIFY(!view.mainWidget());
        QVERIFY(qobject_cast<TreeBaseFrame *>(&view));
    }

private:
    // Held by pointer because QTest uses one test object for all functions, while the fixture has
    // to be replaced for each of them.
    std::unique_ptr<SettingsFixture> m_settings;
};

QTEST_MAIN(TestTreeRefreshBrowserFrame)
#include "tst_treerefreshbrowserframe.moc"
