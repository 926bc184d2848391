// The station tree's context menus: which entries a station gets, that each
// entry reaches the main window with the right call for the right station,
// that "Stop - <station>" stops that station's own stream, that a record
// from outside the tree is the station its menu acts on, that only web
// addresses reach the desktop, the streams sub-menu, and folder drops.
#include "panels/treestations.h"

#include "settings/userinfo.h"
#include "fakemainwindow.h"
#include "menurunner.h"
#include "presets/stationdragdata.h"
#include "panels/stationsmodel.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "urlcapture.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using TestSupport::StationListFixture::Stations;

namespace {

// Lists one menu level: entries marked invisible are left out, a separator becomes "-", and
// sub-menus are not entered.
QStringList entryTexts(const QList<QT_EXT::MenuEntry> &entries)
{
    QStringList out;
    for (const QT_EXT::MenuEntry &entry : entries) {
        if (!entry.visible)
            continue;
        out << (entry.separator ? QStringLiteral("-") : entry.text);
    }
    return out;
}

// The entries as a user sees them: runs of separators shown as one, none
// at either end.
QStringList shownTexts(const QList<QT_EXT::MenuEntry> &entries)
{
    QStringList out;
    for (const QString &text : entryTexts(entries)) {
        // A separator is skipped at the start and after another one. For example "-", "A", "-",
        // "-", "B", "-" becomes "A", "-", "B", "-" here, and the loop below takes off the last
        // one.
        if (text == QLatin1String("-") && (out.isEmpty() || out.last() == QLatin1String("-")))
            continue;
        out << text;
    }
    while (!out.isEmpty() && out.last() == QLatin1String("-"))
        out.removeLast();
    return out;
}

struct Menu
{
    Menu()
    {
        AppSettings::instance().SetGroupColumnSearch(-1);
        tree.setObjectName(QStringLiteral("menuTree"));
        tree.initHeader();
    }
    void show(const QStringList &lines)
    {
        for (const QString &line : lines)
            stations.add(line);
        tree.setStations(&stations.list);
    }
    // Right-click equivalent: the row becomes the current one, then the menu.
    void open(const QString &name, const QStringList &pick = {})
    {
        // The id is "ID_" plus the name the station was added with. It stays the key even after a
        // test has renamed the station.
        const QModelIndex index = tree.stationsModel()->indexOfStation(QStringLiteral("ID_") + name);
        tree.setCurrentIndex(index);
        // The choice has to be queued before the menu opens. Without one the menu is just
        // recorded, and its entries can be read from picks.last().
        if (!pick.isEmpty())
            picks.pick(pick);
        // The position is the same for every station: the menu goes by the current row set above,
        // not by the point.
        tree.showContextMenu(QPoint(20, 20));
    }
    // Members are destroyed from the bottom up, so the tree goes before the stations it points at,
    // and the menu picks go last.
    QT_EXT::ScopedMenuPicks picks;
    Stations stations;
    TreeStations tree;
};

} // namespace

// The tests share one pattern: put the fake window into a state (favourites, open stations,
// toolbars), open a menu with a queued choice, then compare the calls the window logged and the
// signals the tree sent.
class TestTreeStationsMenu : public QObject
{
    Q_OBJECT
private slots:
    // The favourite signals carry a Preset pointer, which QSignalSpy can record once the type is
    // registered.
    void initTestCase() { qRegisterMetaType<Preset *>(); }

    // One row per menu entry. favorite and open put Jazz FM into the state in which the entry is
    // offered, call is the window method expected, and arguments are its leading arguments.
    void entriesReachTheWindow_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<bool>("favorite");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QVariantList>("arguments");
        const QString jazz = QStringLiteral("ID_Jazz FM");
        QTest::newRow("play") << QStringList{"Play - Jazz FM"} << false << false << "connectPreset"
                              << QVariantList{jazz, true, true};
        QTest::newRow("stop") << QStringList{"Stop - Jazz FM"} << false << true << "stopStationId"
                              << QVariantList{jazz, true};
        QTest::newRow("presets") << QStringList{"Add to presets"} << false << false << "addToQuickPresets"
                                 << QVariantList{jazz};
        QTest::newRow("toolbar") << QStringList{"Add to toolbar"} << false << false << "addStationToToolbar"
                                 << QVariantList{jazz};
        QTest::newRow("schedule") << QStringList{"Schedule recording..."} << false << false << "addSchedule"
                                  << QVariantList{jazz};
        // Offered for favourites, so the row sets the favorite flag.
        QTest::newRow("clear play count") << QStringList{"Clear play count"} << true << false << "clearPlayCount"
                                          << QVariantList{jazz};
        // Qt reads a single ampersand in an action's text as the mark of a shortcut letter. The
        // entry must still read "Smooth & Jazz", and the genre must reach the search unchanged.
        QTest::newRow("genre") << QStringList{"Search for 'Smooth & Jazz'"} << false << false << "searchByGenre"
                               << QVariantList{QStringLiteral("Smooth & Jazz"), true};
        QTest::newRow("update") << QStringList{"Check for updated station"} << false << false << "lookUpStation"
                                << QVariantList{jazz, true};
        QTest::newRow("like") << QStringList{"Like the station"} << false << false << "likeStation"
                              << QVariantList{jazz};
        QTest::newRow("problem") << QStringList{"Report a problem"} << false << false << "reportStationProblem"
                                 << QVariantList{jazz};
        QTest::newRow("properties") << QStringList{"Station Properties..."} << false << false
                                    << "showStationProperties" << QVariantList{jazz, true};
        // The same window call as for the properties of an ordinary station; the second argument
        // is false for a favourite and true otherwise.
        QTest::newRow("edit favourite") << QStringList{"Edit station..."} << true << false << "showStationProperties"
                                        << QVariantList{jazz, false};
    }
    void entriesReachTheWindow()
    {
        QFETCH(QStringList, path);
        QFETCH(bool, favorite);
        QFETCH(bool, open);
        QFETCH(QString, call);
        QFETCH(QVariantList, arguments);
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Menu m;
        // The wanted station stands between two others, so an entry acting on the first or last
        // row would deliver the wrong id.
        m.show({"Rock FM;genre=Rock", "Jazz FM;genre=Smooth & Jazz;website=https://jazz.example/",
                "Pop FM;genre=Pop"});
        Preset *jazz = m.stations.byName(QStringLiteral("Jazz FM"));
        if (favorite) {
            // The record is marked and the window gets a copy under the same id, so both places
            // agree that this is a favourite.
            jazz->setFavorite(true);
            window.favorites.insert(jazz->stationId(), QSharedPointer<Preset>::create(*jazz));
        }
        // Rock FM is open as well and was added last; the stop entry still has to name Jazz FM.
        if (open)
            window.openStations << jazz->stationId() << QStringLiteral("ID_Rock FM");
        QSignalSpy active(&m.tree, &TreeStations::signal_menuActive);

        m.open(QStringLiteral("Jazz FM"), path);
        // An entry that was not found shows up in missed(), and the message then lists what the
        // menu did offer.
        QVERIFY2(m.picks.missed().isEmpty(), qPrintable(entryTexts(m.picks.last().entries).join('|')));
        QCOMPARE(window.calls(call).size(), 1);
        // Just as many arguments are compared as the row lists; further ones are ignored.
        QCOMPARE(window.calls(call).first().mid(0, arguments.size()), arguments);
        QCOMPARE(m.tree.menuStationId(), jazz->stationId());
        // signal_menuActive comes twice, with true when the menu opens and with false when it is
        // done.
        QCOMPARE(active.count(), 2);
        QCOMPARE(active.at(0).at(0).toBool(), true);
        QCOMPARE(active.at(1).at(0).toBool(), false);
        // Nothing else reached the window.
        for (const QString &name : window.names())
            QVERIFY2(name == call, qPrintable(name));
    }

    void favouritesSignalsAndTheEditedRecord()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Menu m;
        m.show({"Rock FM", "Jazz FM"});
        Preset *jazz = m.stations.byName(QStringLiteral("Jazz FM"));
        QSignalSpy added(&m.tree, &TreeStations::signal_addFavorite);
        QSignalSpy removed(&m.tree, &TreeStations::signal_removeFavorite);
        // For favourites the tree sends signals and leaves the work to its owner; each carries the
        // tree's own record.
        m.open(QStringLiteral("Jazz FM"), {"Add to Favorites"});
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().at(0).value<Preset *>(), jazz);

        // The window's favourites decide which of the two entries appears, so the station is put
        // there by hand.
        window.favorites.insert(jazz->stationId(), QSharedPointer<Preset>::create(*jazz));
        m.open(QStringLiteral("Jazz FM"), {"Remove from favorites"});
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(0).value<Preset *>(), jazz);

        // Properties changed by the user are taken over; refused, nothing.
        window.propertiesAnswer = true;
        // The fake properties dialog is set to accept and to supply this new name.
        window.propertiesNewName = QStringLiteral("Jazz FM Deluxe");
        // The entry reads "Edit station..." because the station is still among the window's
        // favourites: the removal above was a signal that nobody acted on.
        m.open(QStringLiteral("Jazz FM"), {"Edit station..."});
        QCOMPARE(jazz->stationName(), QStringLiteral("Jazz FM Deluxe"));
        window.propertiesAnswer = false;
        window.propertiesNewName = QStringLiteral("Other");
        // The station is opened by its old name, as its id did not change with the rename. The
        // dialog is refused this time, so "Other" must not be taken over.
        m.open(QStringLiteral("Jazz FM"), {"Edit station..."});
        QCOMPARE(jazz->stationName(), QStringLiteral("Jazz FM Deluxe"));
    }

    void stopStopsThatStationsOwnStream()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Menu m;
        m.show({"Alpha FM", "Beta FM"});
        // Both play; Beta is the current stream.
        window.openStations << QStringLiteral("ID_Alpha FM") << QStringLiteral("ID_Beta FM");
        m.open(QStringLiteral("Alpha FM"), {"Stop - Alpha FM"});
        // The id in the call must be that of the menu's station, not that of the station that is
        // current.
        QCOMPARE(window.calls("stopStationId"), (QList<QVariantList>{{QStringLiteral("ID_Alpha FM"), true}}));
        // Beta FM stays open, and the next menus are built from this changed list.
        QCOMPARE(window.openStations, QStringList{QStringLiteral("ID_Beta FM")});
        // Alpha now offers Play again; Beta still offers Stop.
        m.open(QStringLiteral("Alpha FM"));
        QVERIFY(QT_EXT::findMenuEntry(m.picks.last().entries, {"Play - Alpha FM"}));
        m.open(QStringLiteral("Beta FM"));
        QVERIFY(QT_EXT::findMenuEntry(m.picks.last().entries, {"Stop - Beta FM"}));
    }

    void aRecordFromOutsideTheTreeIsTheMenusStation()
    {
        // A toolbar button's or a recent station's record is none of the
        // tree's rows; the menu shown for it acts on that record.
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Menu m;
        m.show({"Rock FM"});
        // This list is not given to the tree, so the station has no row and cannot be found
        // through the model.
        Stations outside;
        outside.add(QStringLiteral("Gamma FM"));
        Preset *gamma = outside.byName(QStringLiteral("Gamma FM"));
        // showStationMenu() is called directly, so the choice is queued here and not through
        // open().
        m.picks.pick({"Play - Gamma FM"});
        m.tree.showStationMenu(gamma, QPoint(20, 20));
        QVERIFY(m.picks.missed().isEmpty());
        QCOMPARE(window.calls("connectPreset").size(), 1);
        QCOMPARE(window.calls("connectPreset").first().at(0).toString(), QStringLiteral("ID_Gamma FM"));

        window.propertiesAnswer = true;
        window.propertiesNewName = QStringLiteral("Gamma FM Two");
        m.picks.pick({"Station Properties..."});
        m.tree.showStationMenu(gamma, QPoint(20, 20));
        QVERIFY(m.picks.missed().isEmpty());
        // The new name is written into the record the menu was opened for; the tree's one row
        // keeps its own.
        QCOMPARE(gamma->stationName(), QStringLiteral("Gamma FM Two"));
        QCOMPARE(m.stations.byName(QStringLiteral("Rock FM"))->stationName(), QStringLiteral("Rock FM"));
    }

    // Three stations in different states get the menus that fit them. Texts and order are both
    // compared, so a moved entry fails the test as well.
    void whatAStationIsOffered()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Menu m;
        m.show({"Plain FM;genre=Rock",
                "Fav FM;genre=Jazz;website=http://fav.example/",
                "Kept FM;genre=Pop;website=https://kept.example/"});
        // Neither favourite nor preset, no website, not on a toolbar.
        m.open(QStringLiteral("Plain FM"));
        QCOMPARE(shownTexts(m.picks.last().entries),
                 (QStringList{"Play - Plain FM", "-", "Schedule recording...", "-", "Add to Favorites",
                              "Add to presets", "Add to toolbar", "-", "Search for 'Rock'", "-",
                              "Check for updated station", "-", "Like the station", "-", "Report a problem", "-",
                              "Station Properties..."}));

        // A playing favourite.
        Preset *fav = m.stations.byName(QStringLiteral("Fav FM"));
        window.favorites.insert(fav->stationId(), QSharedPointer<Preset>::create(*fav));
        window.openStations << fav->stationId();
        m.open(QStringLiteral("Fav FM"));
        // Compared with the plain station, the play entry has become Stop, and the website and the
        // clearing of the play count have been added. The favourite entry now removes, and the
        // properties are now called editing.
        QCOMPARE(shownTexts(m.picks.last().entries),
                 (QStringList{"Stop - Fav FM", "-", "Schedule recording...", "-", "Remove from favorites",
                              "Add to presets", "Add to toolbar", "-", "Open website", "-", "Clear play count", "-",
                              "Search for 'Jazz'", "-", "Check for updated station", "-", "Like the station", "-",
                              "Report a problem", "-", "Edit station..."}));
        // The status tip shows the address the website entry would open.
        QCOMPARE(m.tree.actionById(TreeStations::ActionWebsite)->statusTip(), QStringLiteral("http://fav.example/"));

        // A preset on a toolbar.
        window.presetStations << QStringLiteral("ID_Kept FM");
        window.toolbarStations << QStringLiteral("ID_Kept FM");
        m.open(QStringLiteral("Kept FM"));
        // Kept FM is already a preset and on a toolbar, so the entries that would add it there are
        // missing.
        const QStringList kept = shownTexts(m.picks.last().entries);
        QVERIFY(!kept.contains(QStringLiteral("Add to presets")));
        QVERIFY(!kept.contains(QStringLiteral("Add to toolbar")));
        QVERIFY(!kept.contains(QStringLiteral("Search Tunein")));

        // "Search Tunein" only for the service's privileged users.
        AppSettings::instance().SetAdminUsers({QStringLiteral("boss")});
        // A user counts as privileged when the name is in the list of admin users, so both
        // settings carry the same name.
        UserInfo user;
        user.userName = QStringLiteral("boss");
        AppSettings::instance().SetUserInfo(user);
        m.open(QStringLiteral("Kept FM"), {"Search Tunein"});
        QCOMPARE(window.calls("searchTuneIn"), (QList<QVariantList>{{QStringLiteral("ID_Kept FM")}}));
        // This station was given a single stream, so there is nothing to choose from and the
        // sub-menu is left out.
        QVERIFY(!QT_EXT::findMenuEntry(m.picks.last().entries, {"Streams"}));
    }

    void streamsSubMenu()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Menu m;
        // Multi FM has two MP3 streams and Three FM has three different types, so the two differ
        // in whether a stream is left out.
        m.show({"Multi FM;type=MP3;kbps=128;type2=AAC;kbps2=64;type3=MP3;kbps3=32",
                "Three FM;type=MP3;kbps=128;type2=AAC;kbps2=64;type3=OGG;kbps3=96"});
        m.open(QStringLiteral("Multi FM"));
        const QT_EXT::MenuEntry *streams = QT_EXT::findMenuEntry(m.picks.last().entries, {"Streams"});
        QVERIFY(streams);
        // One entry per stream type: the second MP3 stream, with 32 kbps, is not listed.
        QCOMPARE(entryTexts(streams->children), (QStringList{"MP3 (128 kbps)", "AAC (64 kbps)"}));
        // Each action carries the position of its stream as data.
        QCOMPARE(m.tree.streamsSubMenu()->actions().at(0)->data().toInt(), 0);
        QCOMPARE(m.tree.streamsSubMenu()->actions().at(1)->data().toInt(), 1);

        // Another station gets entries of its own; its third stream plays,
        // with no station action.
        Preset *three = m.stations.byName(QStringLiteral("Three FM"));
        // The station is already playing, so the check at the end can show that changing the
        // stream does not stop it first.
        window.openStations << three->stationId();
        // The path has one text per menu level: the sub-menu, then the entry in it.
        m.open(QStringLiteral("Three FM"), {"Streams", "OGG (96 kbps)"});
        QCOMPARE(entryTexts(QT_EXT::findMenuEntry(m.picks.last().entries, {"Streams"})->children),
                 (QStringList{"MP3 (128 kbps)", "AAC (64 kbps)", "OGG (96 kbps)"}));
        QCOMPARE(three->currentStream()->streamId(), three->streams().at(2)->streamId());
        QCOMPARE(window.calls("connectPreset").size(), 1);
        // The second argument is false here, while the Play entry passes true.
        QCOMPARE(window.calls("connectPreset").first().mid(0, 3), (QVariantList{three->stationId(), false, true}));
        QCOMPARE(window.count("stopStationId"), 0);
    }

    void severalRowsGetTheExpandMenu()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Menu m;
        m.show({"A FM", "B FM", "C FM"});
        m.tree.selectAll();
        m.picks.pick({"Collapse all"});
        // Called directly, as open() would make one row current and so lose the selection of all
        // three. With several rows selected the menu has no station to act on and offers just the
        // tree's own entries.
        m.tree.showContextMenu(QPoint(5, 5));
        QCOMPARE(entryTexts(m.picks.last().entries), (QStringList{"Expand all", "-", "Collapse all"}));
        // Expanding and collapsing is the tree's own affair, so the window's log stays empty.
        QVERIFY(window.log.isEmpty());
    }

    // An empty second column means the address must be refused.
    void onlyWebAddressesReachTheDesktop_data()
    {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("opened");
        QTest::newRow("http") << "http://radio.example/live" << "http://radio.example/live";
        QTest::newRow("https") << "https://radio.example/" << "https://radio.example/";
        // Scheme and host are compared without regard to case, and the address is passed on in
        // small letters.
        QTest::newRow("capitals") << "HTTPS://RADIO.EXAMPLE/" << "https://radio.example/";
        QTest::newRow("no scheme") << "www.radio.example" << "http://www.radio.example";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("ftp") << "ftp://radio.example/" << "";
        QTest::newRow("mail") << "mailto:dj@radio.example" << "";
        QTest::newRow("program") << "/usr/bin/xterm" << "";
        // The right scheme is not enough; there must be a host as well.
        QTest::newRow("no host") << "http://" << "";
    }
    void onlyWebAddressesReachTheDesktop()
    {
        QFETCH(QString, website);
        QFETCH(QString, opened);
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        // The refused schemes are captured too, so that an address let through by mistake would
        // show up here instead of being handed to the desktop.
        TestSupport::UrlCapture urls({"http", "https", "file", "ftp", "javascript", "mailto"});
        Menu m;
        m.show({QStringLiteral("Site FM;website=") + website});
        m.open(QStringLiteral("Site FM"), {"Open website"});
        QVERIFY(m.picks.missed().isEmpty());
        if (opened.isEmpty()) {
            QVERIFY2(urls.urls().isEmpty(), qPrintable(urls.texts().join(' ')));
            // A refusal is not silent: the user gets one status message.
            QCOMPARE(window.count("showStatusMessage"), 1);
        } else {
            QCOMPARE(urls.texts(), QStringList{opened});
        }
    }

    void dropsOnFolderRows()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        // Set before the tree is filled, so that the rows are grouped by genre. The Menu helper is
        // not used here, as it makes the tree flat.
        AppSettings::instance().SetGroupColumnSearch(1);
        Stations stations({"Rock FM;genre=Rock", "Jazz FM;genre=Jazz", "Jazz Two;genre=Jazz"});
        TreeStations tree;
        tree.initHeader();
        tree.setStations(&stations.list);
        StationsModel *model = tree.stationsModel();
        QVERIFY(model->isGrouped());
        QSignalSpy dropped(&tree, &TreeStations::signal_dropFolder);

        // The folder row is looked up by its text, so the test does not depend on the order of the
        // groups.
        QModelIndex jazzGroup;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == QLatin1String("Jazz"))
                jazzGroup = model->index(row, 0);
        }
        QVERIFY(jazzGroup.isValid());

        // Two stations, in drag order.
        QMimeData data;
        data.setData(StationsModel::mimeType(), StationDragData::encode({"ID_Rock FM", "ID_Jazz Two"}));
        // Row and column -1 with a valid parent is how Qt reports a drop on an item itself, not
        // between two items.
        QVERIFY(model->dropMimeData(&data, Qt::CopyAction, -1, -1, jazzGroup));
        QCOMPARE(dropped.count(), 1);
        // Drag order is kept, and Jazz Two is reported although it is in the Jazz folder already.
        QCOMPARE(dropped.first().at(0).toStringList(), (QStringList{"ID_Rock FM", "ID_Jazz Two"}));
        QCOMPARE(dropped.first().at(1).toString(), QStringLiteral("Jazz"));
        QCOMPARE(tree.lastDroppedIds(), (QStringList{"ID_Rock FM", "ID_Jazz Two"}));

        // A toolbar button's station.
        QMimeData button;
        // A toolbar button encodes its single station with a function of its own; the drop must
        // understand both forms.
        button.setData(StationsModel::mimeType(), StationDragData::encodeButton(QStringLiteral("ID_Button")));
        QVERIFY(model->dropMimeData(&button, Qt::CopyAction, -1, -1, jazzGroup));
        QCOMPARE(dropped.last().at(0).toStringList(), QStringList{"ID_Button"});

        // Cut bytes give what was whole before the cut, and no more.
        QByteArray cut = StationDragData::encode({"ID_A", "ID_B"});
        // Three bytes fewer leave ID_B incomplete, so ID_A alone may come out.
        cut.chop(3);
        QMimeData broken;
        broken.setData(StationsModel::mimeType(), cut);
        model->dropMimeData(&broken, Qt::CopyAction, -1, -1, jazzGroup);
        QCOMPARE(dropped.last().at(0).toStringList(), QStringList{"ID_A"});

        // A station row takes no drop.
        const QModelIndex station = model->indexOfStation(QStringLiteral("ID_Jazz FM"));
        QVERIFY(!model->dropMimeData(&data, Qt::CopyAction, -1, -1, station));
        // Two stations, the button and the cut data make three drops; the refused one on a station
        // row must not be reported.
        QCOMPARE(dropped.count(), 3);

        // The holder files the stations and shows the list again from the
        // drop itself: the model reporting the drop outlives the call.
        connect(&tree, &TreeStations::signal_dropFolder, &tree, [&] { tree.reloadStations(); });
        // Watches the model that handles the drop. The handler connected above replaces it in the
        // tree while its dropMimeData() is still running.
        QPointer<StationsModel> reporting = model;
        QVERIFY(model->dropMimeData(&data, Qt::CopyAction, -1, -1, jazzGroup));
        // The tree has its new model by now, but the old one may not be deleted directly, because
        // control still had to return into it.
        QVERIFY(tree.stationsModel() != reporting.data());
        // No event loop runs in the test, so the pending deletion is carried out by hand. After
        // this, model and jazzGroup refer to a deleted object and must not be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(reporting.isNull());
    }
};

QTEST_MAIN(TestTreeStationsMenu)
#include "tst_treestationsmenu.moc"
