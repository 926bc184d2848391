// The tree wrappers: every operation reaches whichever of view and tree a
// wrapper holds, the view before the tree; loading and the loaded state ask
// the tree only without a view; a tree alone never claims a station; a
// wrapper holding neither does nothing. Also the category list's
// broadcasts: station views first, then the registered wrappers.
#include "categories/treetabsframe.h"
#include "categories/treewrapper.h"
#include "htmlviews/treestationview.h"
#include "panels/treestations.h"

#include "fakemainwindow.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"

#include <QtTest>

#include <memory>

using namespace TestSupport::StationListFixture;

namespace {

// What reached the tree, each call with whether the view had already taken
// the same change (the view is served first).
struct TreeLog
{
    // The calls in the order they came, so comparing the whole list also checks their sequence.
    // The log must outlive the tree that writes to it.
    QStringList calls;
};

// Stands in for a real tree: the overrides only write down the call and change no station, so a
// test can see exactly what a wrapper passes on and when.
class RecordingTree : public TreeStations
{
public:
    // The view is taken as a reference to the caller's pointer, which is read anew at each call.
    // That variable must outlive the tree and may hold null, which means there is no view to
    // compare with.
    RecordingTree(TreeLog &log, TreeStationView *&view) : m_log(log), m_view(view) {}

    void setRowState(const QString &stationId, int state) override
    {
        // The view's own record is looked up at the moment the tree is called. If the state is
        // already there, as 2 is after setListenImage("ID_Alpha", 2), the view was served first.
        const Preset *shown = m_view ? m_view->findStation(stationId) : nullptr;
        note(QStringLiteral("state"), shown && shown->state() == state);
    }
    void setFavoriteFlag(const QString &stationId, bool on) override
    {
        const Preset *shown = m_view ? m_view->findStation(stationId) : nullptr;
        note(QStringLiteral("favorite"), shown && shown->isFavorite() == on);
    }
    void addStation(const Preset &station) override
    {
        note(QStringLiteral("add"), m_view && m_view->containsStation(station.stationId()));
    }
    void removeStationById(const QString &stationId) override
    {
        // Here the sign of the view's turn is that the station is gone. A station the view never
        // had would look the same, so the test puts Bravo into the view beforehand.
        note(QStringLiteral("remove ") + stationId, m_view && !m_view->containsStation(stationId));
    }
    // Nothing in the view tells whether it was refreshed yet, so this call and the reload are
    // noted without an order.
    void refreshStation(const QString &stationId) override { note(QStringLiteral("refresh ") + stationId); }
    void reloadStations() override { note(QStringLiteral("reload")); }
    void loadFavorites(bool useCurrentList) override
    {
        Q_UNUSED(useCurrentList)
        note(QStringLiteral("load"));
    }
    Preset *stationById(const QString &stationId) const override
    {
        // The tree does know Alpha, which gives the "tree only" row its point: hasStation() must
        // still say no. The caller gets a pointer the tree goes on owning.
        return stationId == QLatin1String("ID_Alpha") ? m_alpha.get() : nullptr;
    }
    void selectStationRow(Preset *station, bool showMenu) override
    {
        Q_UNUSED(showMenu);
        // The station is used without a null check, so a test with a tree may scroll only to a
        // station that stationById() knows, which is Alpha.
        note(QStringLiteral("select ") + station->stationId());
    }

private:
    // A call whose view side can be seen notes whether the view had it
    // already.
    void note(const QString &call, bool viewFirst)
    {
        // Without a view the order means nothing and the bare call is logged: "state" for a tree
        // alone, "state after view" or "state before view" when both are held.
        m_log.calls << (m_view ? call + (viewFirst ? QStringLiteral(" after view") : QStringLiteral(" before view"))
                               : call);
    }
    void note(const QString &call) { m_log.calls << call; }
    TreeLog &m_log;
    TreeStationView *&m_view;
    std::unique_ptr<Preset> m_alpha = record(QStringLiteral("Alpha"));
};

// Lists the view shows, without a page drawn.
class QuietView : public TreeStationView
{
public:
    int loads = 0;
    // Counts the request and marks the view as loaded at once, which is what lets the wrapper's
    // isLoaded() turn true without a page.
    void loadList(bool force) override
    {
        Q_UNUSED(force);
        ++loads;
        markLoadedForTest();
    }
    void markLoadedForTest() { setLoaded(true); }
};

} // namespace

class TestTreeWrapper : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<TestSupport::FakeMainWindow> m_window;

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        m_window = std::make_unique<TestSupport::FakeMainWindow>();
    }

    void cleanup()
    {
        // The window goes before the settings it was made under, the reverse of init().
        m_window.reset();
        m_settings.reset();
    }

    void operationsReachWhatIsHeld_data()
    {
        QTest::addColumn<bool>("withView");
        QTest::addColumn<bool>("withTree");
        QTest::addColumn<QStringList>("treeCalls");
        QTest::addColumn<bool>("hasAlpha");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("viewLoads");
        // The order follows the calls in the test below. Its updatePlayCount(),
        // setScheduledState() and updateStation() calls leave no entry, so eleven operations give
        // eight lines.
        const QStringList treeOnly = {QStringLiteral("state"),          QStringLiteral("favorite"),
                                      QStringLiteral("add"),            QStringLiteral("remove ID_Bravo"),
                                      QStringLiteral("reload"),         QStringLiteral("refresh ID_Alpha"),
                                      QStringLiteral("select ID_Alpha"), QStringLiteral("load")};
        // The same list without the closing "load", and with the order noted where the view can
        // show it.
        const QStringList both = {QStringLiteral("state after view"),          QStringLiteral("favorite after view"),
                                  QStringLiteral("add after view"),            QStringLiteral("remove ID_Bravo after view"),
                                  QStringLiteral("reload"),                    QStringLiteral("refresh ID_Alpha"),
                                  QStringLiteral("select ID_Alpha")};
        QTest::newRow("neither") << false << false << QStringList() << false << false << 0;
        QTest::newRow("view only") << true << false << QStringList() << true << true << 1;
        // A tree alone claims no station; it loads itself.
        QTest::newRow("tree only") << false << true << treeOnly << false << false << 0;
        // Both: the view loads, the tree is not asked to.
        QTest::newRow("both") << true << true << both << true << true << 1;
    }

    void operationsReachWhatIsHeld()
    {
        QFETCH(bool, withView);
        QFETCH(bool, withTree);
        QFETCH(QStringList, treeCalls);
        QFETCH(bool, hasAlpha);
        QFETCH(bool, loaded);
        QFETCH(int, viewLoads);

        TreeLog log;
        // Filled in before the tree is made or called; the tree refers to this variable and not to
        // the view itself.
        TreeStationView *viewPointer = nullptr;
        std::unique_ptr<QuietView> view;
        if (withView) {
            view = std::make_unique<QuietView>();
            for (const QString &line : {QStringLiteral("Alpha"), QStringLiteral("Bravo")})
                view->addStationEntry(PresetPtr(record(line).release()), false);
            viewPointer = view.get();
        }
        std::unique_ptr<RecordingTree> tree;
        if (withTree)
            tree = std::make_unique<RecordingTree>(log, viewPointer);

        // Declared after the view and the tree, so it is destroyed before them. For a side that is
        // not held, get() gives null, and the wrapper is set to null.
        TreeWrapperFavorites wrapper;
        wrapper.setView(view.get());
        wrapper.setTree(tree.get());
        // Entries alone do not make a view loaded: Alpha and Bravo are already in it, yet the
        // answer is no until load() has run.
        QCOMPARE(wrapper.isLoaded(), false);
        QCOMPARE(wrapper.hasStation(QStringLiteral("ID_Alpha")), hasAlpha);

        // Charlie is not in the view and Bravo is, so both the adding and the removing leave a
        // visible change.
        const std::unique_ptr<Preset> charlie = record(QStringLiteral("Charlie"));
        const std::unique_ptr<Preset> bravo = record(QStringLiteral("Bravo"));
        wrapper.setListenImage(QStringLiteral("ID_Alpha"), 2);
        wrapper.setFavoriteState(QStringLiteral("ID_Alpha"), true);
        wrapper.addStation(*charlie, false);
        wrapper.removeStation(*bravo, false);
        wrapper.refresh();
        wrapper.refreshFavoriteData(QStringLiteral("ID_Alpha"));
        wrapper.scrollToStation(QStringLiteral("ID_Alpha"), false);
        // This call and the next two have no result checked afterwards; they are run so that each
        // combination, down to a wrapper holding nothing, goes through them.
        wrapper.updatePlayCount(QStringLiteral("ID_Alpha"));
        wrapper.setScheduledState(QStringLiteral("ID_Alpha"), true);
        wrapper.updateStation(*charlie);
        wrapper.load(false);

        QCOMPARE(log.calls, treeCalls);
        QCOMPARE(wrapper.isLoaded(), loaded);
        if (view) {
            QCOMPARE(view->loads, viewLoads);
            // Alpha must still be in the view here, since the result of findStation() is used
            // directly.
            QCOMPARE(view->findStation(QStringLiteral("ID_Alpha"))->state(), 2);
            QVERIFY(view->findStation(QStringLiteral("ID_Alpha"))->isFavorite());
            QVERIFY(view->containsStation(QStringLiteral("ID_Charlie")));
            QVERIFY(!view->containsStation(QStringLiteral("ID_Bravo")));
        }
    }

    void aStationWithoutIdIsRemovedByItsAddress()
    {
        TreeLog log;
        TreeStationView *noView = nullptr;
        RecordingTree tree(log, noView);
        TreeWrapperNewStations wrapper;
        wrapper.setTree(&tree);
        std::unique_ptr<Preset> station = record(QStringLiteral("Delta"));
        station->clearStationId();
        // Copied after the id was cleared, so ensureIds() has to work out an id from what is left,
        // while the station handed to the wrapper stays without one.
        Preset withIds(*station);
        withIds.ensureIds();
        QVERIFY(!withIds.stationId().isEmpty());
        wrapper.removeStation(*station, false);
        // The logged id can only have been worked out by the wrapper's side. The test relies on
        // equal station data giving an equal id each time.
        QCOMPARE(log.calls, QStringList{QStringLiteral("remove ") + withIds.stationId()});
    }

    void broadcastsReachViewsThenWrappers()
    {
        TreeTabsFrame frame;
        frame.createPanels();
        // The favourites wrappers are registered by their page's maker.
        QCOMPARE(frame.registeredWrappers().size(), 2);
        // The new stations and featured pages list their views.
        const QList<TreeStationView *> pageViews = frame.stationViews();
        QCOMPARE(pageViews.size(), 2);

        QuietView first;
        QuietView second;
        for (QuietView *view : {&first, &second})
            view->addStationEntry(PresetPtr(record(QStringLiteral("Alpha")).release()), false);
        frame.addStationView(&first);
        frame.addStationView(&second);
        // Adding a view a second time changes nothing: it keeps its first place, so the list is
        // the two page views, then first, then second.
        frame.addStationView(&first);
        QCOMPARE(frame.stationViews(), pageViews + (QList<TreeStationView *>{&first, &second}));

        TreeLog log;
        // The tree watches the last view in the list. Watching the first would not notice a tree
        // that was served between the two.
        TreeStationView *seen = &second;
        RecordingTree tree(log, seen);
        frame.registeredWrappers().first()->setTree(&tree);
        frame.notifyViewsText(QStringLiteral("ID_Alpha"), 2);
        frame.notifyViews(QStringLiteral("ID_Alpha"), true);
        QCOMPARE(first.findStation(QStringLiteral("ID_Alpha"))->state(), 2);
        // The wrapper's tree hears of it after the last view.
        QCOMPARE(log.calls, (QStringList{QStringLiteral("state after view"), QStringLiteral("favorite after view")}));
        // An empty id asks for everything and reaches the tree as a reload; a given id refreshes
        // that one station.
        frame.filterViews(QString());
        frame.filterViews(QStringLiteral("ID_Alpha"));
        // The first two entries come from the notifications above and are skipped.
        QCOMPARE(log.calls.mid(2), (QStringList{QStringLiteral("reload"), QStringLiteral("refresh ID_Alpha")}));
        // The frame was declared first and so outlives the tree; its wrapper must let go of the
        // tree before that is destroyed.
        frame.registeredWrappers().first()->setTree(nullptr);

        // The colours reach every listed view and the favourites' HTML view,
        // which is not listed; without it they reach the listed ones only.
        ColorSet colors;
        colors.theme.background = QColor(Qt::darkBlue);
        QuietView favorites;
        frame.setViewColors(colors);
        QCOMPARE(first.colors().theme.background, QColor(Qt::darkBlue));
        frame.registeredWrappers().at(1)->setView(&favorites);
        // A second colour, so that a value left from the first round cannot pass for a new one.
        colors.theme.background = QColor(Qt::darkRed);
        frame.setViewColors(colors);
        QCOMPARE(favorites.colors().theme.background, QColor(Qt::darkRed));
        QCOMPARE(second.colors().theme.background, QColor(Qt::darkRed));
        // Giving a view to a wrapper does not list it: the count stays at 2 + 2 = 4.
        QCOMPARE(frame.stationViews().size(), pageViews.size() + 2);
        frame.registeredWrappers().at(1)->setView(nullptr);

        // Ids without a page give nothing; 7 has an empty wrapper.
        QVERIFY(frame.wrapper(7) && !frame.wrapper(7)->view() && !frame.wrapper(7)->tree());
        QVERIFY(!frame.wrapper(8));
        // Having a page is not enough to have a wrapper: Browse has the one and not the other.
        QVERIFY(!frame.wrapper(BrowserCategory::Browse));
        QCOMPARE(frame.wrapper(BrowserCategory::Favorites), frame.registeredWrappers().first());
    }
};

QTEST_MAIN(TestTreeWrapper)
#include "tst_treewrapper.moc"
