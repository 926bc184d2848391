// The status bar's label menu and the tab widgets: the stored label bits,
// the search tabs' stored order and the favourites tabs' page.
#include "menurunner.h"
#include "settingsfixture.h"
#include "widgets/appstatusbar.h"
#include "widgets/apptabwidget.h"
#include "widgets/favoritestabwidget.h"
#include "widgets/tabwidgetsearch.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

namespace {

// The order counts: it is the order expected in the menu, and the one in which the entries are
// unticked one after another further down.
const QStringList LabelEntries = {
    QStringLiteral("Show time played"),   QStringLiteral("Show time remaining"),
    QStringLiteral("Show time recorded"), QStringLiteral("Show size recorded"),
    QStringLiteral("Show scrobbling status"),
};

// Sends the event straight to the widget, so the menu has been handled by the time this returns. A
// pick therefore has to be queued before the call.
void rightClick(QWidget *widget)
{
    const QPoint pos(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QCoreApplication::sendEvent(widget, &event);
}

QStringList tabTexts(const QTabWidget &tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs.count(); ++i)
        texts << tabs.tabText(i);
    return texts;
}

} // namespace

class TestStatusBarTabs : public QObject
{
    Q_OBJECT

private slots:
    // Gives each test and data row its own settings. The unticking tests rely on this, since they
    // start from the value in which all labels are ticked.
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }

    void labelMenuTicksFromTheSetting_data();
    void labelMenuTicksFromTheSetting();
    void untickingStoresTheOtherBits_data();
    void untickingStoresTheOtherBits();
    void untickingEveryEntryStoresZero();
    void secondClickShowsTheSameMenu();
    void storedTabOrder_data();
    void storedTabOrder();
    void movedTabsAreStoredWithoutBrowse();
    void searchTabsNeedTwoPages();
    void tabBarHiddenOnRequest();
    void favoritesTabsKeepTheirPageAndFont();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestStatusBarTabs::labelMenuTicksFromTheSetting_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("ticked");
    // 0 reads as every label ticked, just like the full sum 2 + 4 + 8 + 16 + 32 = 62.
    QTest::newRow("0: all") << 0 << LabelEntries;
    // 36 = 4 + 32, the bits of the time played and of scrobbling.
    QTest::newRow("36: played and scrobbling")
        << 36 << QStringList{QStringLiteral("Show time played"), QStringLiteral("Show scrobbling status")};
    QTest::newRow("2: remaining") << 2 << QStringList{QStringLiteral("Show time remaining")};
}

void TestStatusBarTabs::labelMenuTicksFromTheSetting()
{
    QFETCH(int, stored);
    QFETCH(QStringList, ticked);
    // Stored before the bar is built, so the ticks can only come from the setting.
    m_settings->settings().SetStatusBarLabels(stored);
    AppStatusBar bar;
    // No pick is queued here, so the menu is only recorded.
    QT_EXT::ScopedMenuPicks picks;
    rightClick(&bar);
    QCOMPARE(picks.count(), 1);
    QStringList texts;
    QStringList checked;
    for (const QT_EXT::MenuEntry &entry : picks.last().entries) {
        texts << entry.text;
        QVERIFY(entry.checkable);
        if (entry.checked)
            checked << entry.text;
    }
    // Compares the order as well as the texts.
    QCOMPARE(texts, LabelEntries);
    QCOMPARE(checked, ticked);
}

void TestStatusBarTabs::untickingStoresTheOtherBits_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("stored");
    // Each row is 62 less the bit of its entry: remaining 2, played 4, recorded 8, size 16,
    // scrobbling 32. The sums need no brackets, as + binds tighter than <<.
    QTest::newRow("played") << QStringLiteral("Show time played") << 2 + 8 + 16 + 32;
    QTest::newRow("remaining") << QStringLiteral("Show time remaining") << 4 + 8 + 16 + 32;
    QTest::newRow("recorded") << QStringLiteral("Show time recorded") << 54;
    QTest::newRow("size") << QStringLiteral("Show size recorded") << 2 + 4 + 8 + 32;
    QTest::newRow("scrobbling") << QStringLiteral("Show scrobbling status") << 2 + 4 + 8 + 16;
}

void TestStatusBarTabs::untickingStoresTheOtherBits()
{
    QFETCH(QString, entry);
    QFETCH(int, stored);
    AppStatusBar bar;
    QSignalSpy changed(&bar, &AppStatusBar::signal_statusLabelChanged);
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({entry});
    rightClick(&bar);
    // Without this a misspelt entry would look like a click that changed nothing.
    QVERIFY(picks.missed().isEmpty());
    QCOMPARE(m_settings->settings().GetStatusBarLabels(), stored);
    QCOMPARE(changed.count(), 1);
}

void TestStatusBarTabs::untickingEveryEntryStoresZero()
{
    AppStatusBar bar;
    QSignalSpy changed(&bar, &AppStatusBar::signal_statusLabelChanged);
    QT_EXT::ScopedMenuPicks picks;
    QList<int> stored;
    for (const QString &entry : LabelEntries) {
        picks.pick({entry});
        rightClick(&bar);
        stored << m_settings->settings().GetStatusBarLabels();
    }
    // From 62 the bits go in menu order: less 4 is 58, less 2 is 56, less 8 is 48, less 16 is 32,
    // less 32 is 0.
    QCOMPARE(stored, (QList<int>{58, 56, 48, 32, 0}));
    QCOMPARE(changed.count(), 5);
}

void TestStatusBarTabs::secondClickShowsTheSameMenu()
{
    AppStatusBar bar;
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({QStringLiteral("Show size recorded")});
    rightClick(&bar);
    // Nothing is picked this time; the click only shows what the first one left behind.
    rightClick(&bar);
    QCOMPARE(picks.count(), 2);
    // The same menu object must be used again, not a second one built for each click.
    QCOMPARE(picks.requests().at(0).menu, picks.requests().at(1).menu);
    const QT_EXT::MenuEntry *size = QT_EXT::findMenuEntry(picks.last().entries, {QStringLiteral("Show size recorded")});
    QVERIFY(size);
    QVERIFY(!size->checked);
    // One connection only: one click, one store, one signal.
    QSignalSpy changed(&bar, &AppStatusBar::signal_statusLabelChanged);
    // Building again with the bar's own menu, or with null, must add neither entries nor
    // connections. A doubled connection would show as two signals for one click, doubled entries
    // as more than five actions.
    bar.buildLabelMenu(bar.labelMenu());
    bar.buildLabelMenu(nullptr);
    picks.pick({QStringLiteral("Show time played")});
    rightClick(&bar);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(bar.labelMenu()->actions().size(), 5);
}

void TestStatusBarTabs::storedTabOrder_data()
{
    QTest::addColumn<QString>("stored");
    // For each tab position, the index of the page expected there.
    QTest::addColumn<QList<int>>("kinds");
    const QList<int> natural{0, 1, 2, 3};
    QTest::newRow("3,0,1,2") << QStringLiteral("3,0,1,2") << QList<int>{3, 0, 1, 2};
    // A list that is too short, out of range or has a page twice is dropped as a whole, and the
    // natural order is used; no part of it is kept.
    QTest::newRow("three numbers") << QStringLiteral("3,0,1") << natural;
    QTest::newRow("holds a 4") << QStringLiteral("4,0,1,2") << natural;
    QTest::newRow("a page twice") << QStringLiteral("0,0,1,2") << natural;
    // The word turns into 0, which gives 3,0,1,2. That holds each page once, so the list is
    // accepted.
    QTest::newRow("a word counts as 0") << QStringLiteral("3,x,1,2") << QList<int>{3, 0, 1, 2};
    QTest::newRow("empty") << QString() << natural;
}

void TestStatusBarTabs::storedTabOrder()
{
    QFETCH(QString, stored);
    QFETCH(QList<int>, kinds);
    // Has to be stored before setPages, which is where the order is applied.
    m_settings->settings().SetSearchTabsOrder(stored);
    TabWidgetSearch tabs;
    QList<QWidget *> pages;
    for (int i = 0; i < 4; ++i)
        pages << new QWidget;
    tabs.setPages(pages);
    QCOMPARE(tabs.count(), 4);
    const QStringList looks{QStringLiteral("Stations"), QStringLiteral("Stations (Country)"),
                            QStringLiteral("Stations (Genre)"), QStringLiteral("Stations (Network)")};
    QStringList expected;
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tabs.widget(i), pages.at(kinds.at(i)));
        // The kind is the place in the list given to setPages and stays with the page wherever its
        // tab ends up. The title must move along with it.
        QCOMPARE(tabs.pageKind(pages.at(kinds.at(i))), kinds.at(i));
        expected << looks.at(kinds.at(i));
    }
    QCOMPARE(tabTexts(tabs), expected);
}

void TestStatusBarTabs::movedTabsAreStoredWithoutBrowse()
{
    TabWidgetSearch tabs;
    auto *browse = new QWidget;
    tabs.addBrowseTab(browse);
    QList<QWidget *> pages;
    for (int i = 0; i < 4; ++i)
        pages << new QWidget;
    tabs.setPages(pages);
    QCOMPARE(tabs.tabText(0), QStringLiteral("Browse"));
    // The tabs were Browse,0,1,2,3 and become Browse,3,0,1,2; without Browse that is 3,0,1,2.
    tabs.tabBar()->moveTab(4, 1);   // the network page next to Browse
    QCOMPARE(m_settings->settings().GetSearchTabsOrder(), QStringLiteral("3,0,1,2"));
    // The four pages keep their order among themselves, so the stored text must not change,
    // although all their tab indexes do.
    tabs.tabBar()->moveTab(0, 4);   // Browse to the end
    QCOMPARE(m_settings->settings().GetSearchTabsOrder(), QStringLiteral("3,0,1,2"));
    tabs.setPageText(pages.at(1), QStringLiteral("Stations (12)"));
    QCOMPARE(tabs.tabText(tabs.indexOf(pages.at(1))), QStringLiteral("Stations (12)"));
    QWidget stray;
    // A page that is not among the tabs is ignored: there are still Browse and the four pages.
    tabs.setPageText(&stray, QStringLiteral("x"));
    QCOMPARE(tabs.count(), 5);

    // The arrangement returns the next time.
    TabWidgetSearch again;
    QList<QWidget *> pages2;
    for (int i = 0; i < 4; ++i)
        pages2 << new QWidget;
    again.setPages(pages2);
    // The second widget has no Browse tab, so the stored 3 stands at index 0.
    QCOMPARE(again.widget(0), pages2.at(3));
}

void TestStatusBarTabs::searchTabsNeedTwoPages()
{
    TabWidgetSearch tabs;
    // A single page is not taken in as a tab, so it gets the tab widget as its parent from the
    // start and is deleted with it.
    tabs.setPages({new QWidget(&tabs)});
    QCOMPARE(tabs.count(), 0);
}

void TestStatusBarTabs::tabBarHiddenOnRequest()
{
    AppTabWidget hidden(nullptr, true);
    AppTabWidget shown(nullptr, false);
    hidden.addTab(new QWidget, QStringLiteral("a"));
    shown.addTab(new QWidget, QStringLiteral("a"));
    // Both have to be shown first, because isVisible() is false for any child of a window that is
    // not.
    hidden.show();
    shown.show();
    QVERIFY(!hidden.tabBar()->isVisible());
    QVERIFY(shown.tabBar()->isVisible());
}

void TestStatusBarTabs::favoritesTabsKeepTheirPageAndFont()
{
    {
        // The inner block matters: the current page is stored when the tab widget is destroyed.
        // Before the closing brace the setting is still 0, after it 1.
        FavoritesTabWidget tabs;
        QWidget *first = new QWidget;
        QWidget *second = new QWidget;
        tabs.addTab(first, QStringLiteral("a"));
        tabs.addTab(second, QStringLiteral("b"));
        tabs.setCurrentIndex(1);
        // A page's own font gives way to the tab widget's.
        QFont own = first->font();
        // A size set on the page itself normally wins over the one inherited from its parent, so
        // passing on the new font takes more than Qt's usual inheritance.
        own.setPointSize(3);
        first->setFont(own);
        QFont font = tabs.font();
        // Five points more than before, so pages that merely kept the old size would fail the
        // check.
        font.setPointSize(font.pointSize() + 5);
        tabs.setFont(font);
        QCOMPARE(first->font().pointSize(), font.pointSize());
        QCOMPARE(second->font().pointSize(), font.pointSize());
        QCOMPARE(m_settings->settings().GetFavsView(), 0);
    }
    QCOMPARE(m_settings->settings().GetFavsView(), 1);
}

QTEST_MAIN(TestStatusBarTabs)
#include "tst_statusbartabs.moc"
