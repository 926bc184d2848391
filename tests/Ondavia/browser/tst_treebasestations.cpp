// The station-list tree: station rows and their columns, stations that get
// no row, the station-id map the broadcasts use, grouping by stream type,
// the "Nothing found" row, row icons by play state, favourites through the
// window and the service, and dragging a station out (nothing dropped in).
#include "browser/treebasestations.h"

#include "fakeappstream.h"
#include "fakemainwindow.h"
#include "fakestationservice.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "presets/treestationitem.h"
#include "settingsfixture.h"
#include "station.h"
#include "webserviceconfig.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeMainWindow;
using TestSupport::FakeStationService;

namespace {

// Builds a station with exactly one stream, so type, bitrate and address of that stream decide
// what the tree shows. As the tests below use them, type 1 appears as MP3 and type 3 as AAC.
// Genre, location and country are the same for every station, which is why the column checks can
// expect fixed texts.
BASS::Station station(const QString &id, const QString &name, int type, int bitrate,
                      const QString &url = QStringLiteral("http://127.0.0.1:9/s"))
{
    BASS::Station s;
    s.setStationID(id);
    s.setName(name);
    s.setGenre(QStringLiteral("Jazz"));
    s.setLocation(QStringLiteral("Paris, France"));
    s.setCountry(QStringLiteral("France"));
    BASS::StationStream stream;
    stream.setStreamType(type);
    stream.setBitrate(bitrate);
    stream.setUrl(url);
    s.addStream(stream, true);
    return s;
}

// QIcon has no comparison of its own, so icons are rendered at 16 by 16 and compared pixel by
// pixel as images.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

// The expected picture for a resource. It is rendered once, wrapped in a new icon and rendered
// again, so what is compared has been through a pixmap-backed icon of 16 by 16 and no longer
// depends on other sizes the resource may hold.
QImage resourceImage(const QString &name)
{
    return QIcon(QIcon(QStringLiteral(":/Vantrelo/Resources/") + name).pixmap(16, 16)).pixmap(16, 16).toImage();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name, so a new test has to be declared here to run. Each test builds its own
// settings, window and tree in that order; locals are destroyed in reverse, so the tree goes while
// the window and the settings still exist.
class TestTreeBaseStations : public QObject
{
    Q_OBJECT

private slots:
    void resetColumnsNamesItsOption();
    void bitrateColumn_data();
    void bitrateColumn();
    void stationsWithoutRows();
    void duplicateIdsAndBroadcasts();
    void groupedByStreamType();
    void nothingFoundOnce();
    void failedRequestIsOneNoticeInTheList_data();
    void failedRequestIsOneNoticeInTheList();
    void iconsByPlayState();
    void playAndStopGoToTheWindow();
    void draggingAndDropping();
    void localFavourites();
    void onlineFavourites();
};

void TestTreeBaseStations::bitrateColumn_data()
{
    // A bitrate of 0 leaves the cell empty and 1024 is still shown, while 1500 is left empty
    // again. The rows pin down the values on both sides of the upper limit, not the exact place
    // where it lies between 1024 and 1500.
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("128") << 128 << QStringLiteral("128");
    QTest::newRow("1024") << 1024 << QStringLiteral("1024");
    QTest::newRow("1500") << 1500 << QString();
}

// The header menu's "Reset columns": the stored columns go, and the notice
// names the option that wants the restart.
void TestTreeBaseStations::resetColumnsNamesItsOption()
{
    SettingsFixture fx;
    FakeMainWindow window;
    TreeBaseStations tree;
    tree.setObjectName(QStringLiteral("resetTree"));
    tree.setupTree();
    // As the station lists have it.
    tree.setHeaderMenuEnabled(true);
    tree.show();
    // Both the menu pick and the message box answers are set up before the menu is opened, because
    // the menu and the notice come and go inside execHeaderMenu(). The counts are read straight
    // after that call, with no waiting.
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({QStringLiteral("Reset columns")});
    QT_EXT::ScopedMessageBoxAnswers boxes;
    tree.execHeaderMenu(QPoint(10, 10));
    QCOMPARE(picks.count(), 1);
    QVERIFY(picks.missed().isEmpty());
    QCOMPARE(boxes.count(), 1);
    // The notice carries the label of the menu entry in quotes, so renaming the entry changes this
    // text as well as the pick above.
    QCOMPARE(boxes.last().text, QStringLiteral("A restart is required for this option: \"Reset columns\""));
}

void TestTreeBaseStations::bitrateColumn()
{
    QFETCH(int, bitrate);
    QFETCH(QString, shown);
    SettingsFixture fx;
    FakeMainWindow window;
    TreeBaseStations tree;
    tree.setupTree();
    // Only the bitrate varies between the rows: 128 has to come out as "128" in column 1, 1500 as
    // an empty text, and the other columns must stay the same in both cases.
    const BASS::Station s = station(QStringLiteral("B1"), QStringLiteral("Bitrate FM"), 1, bitrate);
    QVERIFY(tree.addStation(&s));
    QCOMPARE(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *row = tree.topLevelItem(0);
    // The column order is fixed by index: 0 is the name, 1 the bitrate, 2 the stream type as text,
    // 3 the location and 5 the genre. Moving a column in the tree means changing these numbers
    // too.
    QCOMPARE(row->text(0), QStringLiteral("Bitrate FM"));
    QCOMPARE(row->text(1), shown);
    QCOMPARE(row->text(2), QStringLiteral("MP3"));
    QCOMPARE(row->text(3), QStringLiteral("Paris, France"));
    QCOMPARE(row->text(5), QStringLiteral("Jazz"));
    // Columns 6 and 7 exist but are hidden once setupTree() has run; a row can still hold text in
    // them.
    QVERIFY(tree.isColumnHidden(6));
    QVERIFY(tree.isColumnHidden(7));
}

void TestTreeBaseStations::stationsWithoutRows()
{
    SettingsFixture fx;
    FakeMainWindow window;
    TreeBaseStations tree;
    // The count is taken before the first station is added, so the later check compares with what
    // an empty tree owns instead of assuming that this is zero.
    const int owned = tree.ownedItemCount();
    // RealPlayer (5) and web-site (10) stations get no row, and their row's
    // record does not stay behind.
    for (int type : {5, 10}) {
        const BASS::Station s = station(QStringLiteral("R%1").arg(type), QStringLiteral("Skipped"), type, 64);
        // addStation() reports a skipped station by returning null, so a caller has to check the
        // result before using the item.
        QCOMPARE(tree.addStation(&s), nullptr);
    }
    QCOMPARE(tree.topLevelItemCount(), 0);
    QCOMPARE(tree.ownedItemCount(), owned);
    // The id map must not learn a skipped station either, or a later broadcast for "R5" would look
    // for a row that does not exist.
    QVERIFY(!tree.hasStationRow(QStringLiteral("R5")));
}

void TestTreeBaseStations::duplicateIdsAndBroadcasts()
{
    SettingsFixture fx;
    FakeMainWindow window;
    TreeBaseStations tree;
    // Two stations with the same id are both listed, but the map holds one row for each id and the
    // station added last takes the place. Looking up "D1" therefore gives the row called "Second".
    const BASS::Station first = station(QStringLiteral("D1"), QStringLiteral("First"), 1, 128);
    const BASS::Station second = station(QStringLiteral("D1"), QStringLiteral("Second"), 1, 128);
    tree.addStation(&first);
    tree.addStation(&second);
    QCOMPARE(tree.topLevelItemCount(), 2);
    QCOMPARE(tree.stationRow(QStringLiteral("D1"))->text(0), QStringLiteral("Second"));

    FakeAppStream stream;
    stream.setStation(QStringLiteral("D1"), QStringLiteral("http://127.0.0.1:9/s"));
    stream.SetPlayState(3);
    // The stream is matched to a row by its station id through the map, so just the row found
    // there takes on state 3 and the other row with the same id stays at 0.
    tree.showStreamState(&stream);
    // The map no longer leads to the first row, so it is looked for by its text among the two
    // top-level rows. Nothing here relies on the order in which the tree keeps them.
    QTreeWidgetItem *firstRow = tree.topLevelItem(0)->text(0) == QLatin1String("First") ? tree.topLevelItem(0)
                                                                                          : tree.topLevelItem(1);
    QTreeWidgetItem *secondRow = tree.stationRow(QStringLiteral("D1"));
    QCOMPARE(tree.stationItem(secondRow)->rowState(), 3);
    QCOMPARE(tree.stationItem(firstRow)->rowState(), 0);

    // The time last played ends up in column 6. As with the play state, it reaches the mapped row
    // and leaves the other one empty.
    stream.GetStation().setLastPlayed(QDateTime(QDate(2020, 5, 6), QTime(7, 8)));
    tree.showPlayingStation(&stream);
    QVERIFY(!secondRow->text(6).isEmpty());
    QVERIFY(firstRow->text(6).isEmpty());
}

void TestTreeBaseStations::groupedByStreamType()
{
    SettingsFixture fx;
    // Grouping has to be switched on before the tree is constructed: the indentation of 10 is
    // checked before any station has been added, so the constructor must already have read the
    // setting.
    fx.settings().SetGroupByStreamType(true);
    FakeMainWindow window;
    TreeBaseStations tree;
    QCOMPARE(tree.indentation(), 10);
    // Types 1, 3 and 1 in this order make the third station return to a group that already exists.
    // Two groups are expected, MP3 with two children and AAC with one, and not a third group.
    const BASS::Station mp3a = station(QStringLiteral("G1"), QStringLiteral("Mp3 one"), 1, 128);
    const BASS::Station aac = station(QStringLiteral("G2"), QStringLiteral("Aac one"), 3, 64);
    const BASS::Station mp3b = station(QStringLiteral("G3"), QStringLiteral("Mp3 two"), 1, 128);
    for (const BASS::Station *s : {&mp3a, &aac, &mp3b})
        tree.addStation(s);
    QCOMPARE(tree.topLevelItemCount(), 2);
    QStringList groups;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem *group = tree.topLevelItem(i);
        // Each group is reduced to name and child count, for example "MP3:2". The list is sorted
        // before it is compared, so the order of the groups in the tree is not part of the test.
        groups << QStringLiteral("%1:%2").arg(group->text(0)).arg(group->childCount());
        QVERIFY(group->isExpanded());
        QVERIFY(!group->icon(0).isNull());
        // A group row has an item of its own too, marked by its type, so code that walks over the
        // rows can tell it from a station.
        QCOMPARE(tree.stationItem(group)->type(), int(TreeBaseStations::StreamTypeGroupRow));
    }
    groups.sort();
    QCOMPARE(groups, (QStringList{"AAC:1", "MP3:2"}));
}

void TestTreeBaseStations::nothingFoundOnce()
{
    SettingsFixture fx;
    FakeMainWindow window;
    TreeBaseStations tree;
    const BASS::Station parentStation = station(QStringLiteral("P1"), QStringLiteral("Parent"), 1, 128);
    TreeStationItem *parentItem = tree.addStation(&parentStation);
    QTreeWidgetItem *parent = tree.stationRow(QStringLiteral("P1"));
    // The flag is raised by hand first, so finding it lowered after the request has finished shows
    // that the finish handler cleared it. Otherwise the later check would pass without anything
    // having happened.
    parentItem->setLoaded(true);
    tree.setResultParent(parent);
    tree.slot_lmAPIFinished(LumetraAPI::SyncStepId, false);
    QCOMPARE(parent->childCount(), 1);
    QCOMPARE(parent->child(0)->text(0), QStringLiteral("Nothing found"));
    QVERIFY(!parentItem->isLoaded());
    // A parent that has children gets no second one.
    tree.slot_lmAPIFinished(LumetraAPI::SyncStepId, false);
    // The notice is itself a child, so after the first call the parent counts as having children
    // and the second call adds nothing.
    QCOMPARE(parent->childCount(), 1);
}

void TestTreeBaseStations::failedRequestIsOneNoticeInTheList_data()
{
    QTest::addColumn<bool>("down");
    QTest::newRow("the service answers 500") << false;
    QTest::newRow("the service is down") << true;
}

// A search the station service fails: no box over the window, one row in
// the list naming the service, its address and where to change it.
void TestTreeBaseStations::failedRequestIsOneNoticeInTheList()
{
    QFETCH(bool, down);
    SettingsFixture fx;
    FakeMainWindow window;
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // The service lives on the heap so that it can be destroyed in the middle of the test, which
    // is how the "down" row gets an address where nobody answers.
    auto service = std::make_unique<FakeStationService>();
    QVERIFY(service->listen());
    // The service configuration is global to the process and shared with the other tests, so it is
    // copied here and put back at the end.
    const BASS::WebServiceConfig saved = BASS::WebServiceConfig::global();
    service->applyTo(BASS::WebServiceConfig::global());
    fx.settings().SetStationServiceUrl(service->baseUrl());
    // The address is kept as a separate string because the service object may be gone by the time
    // the shown text is checked against it.
    const QString address = service->baseUrl();
    // The condition accepts every request to the station page, so the search gets the 500 whatever
    // fields it sends.
    service->answer(FakeStationService::StationPage, [](const FakeStationService::ServiceRequest &) { return true; },
                    TestSupport::FakeHttpServer::Reply::text(500, "Internal Server Error"));
    if (down)
        service.reset();
    TreeBaseStations tree;
    // A result other than 0 means that the request was started. The answer arrives through the
    // event loop, so the test first waits until the client is idle and then for the row to appear.
    QVERIFY(tree.client().search(QStringLiteral("jazz"), 1) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(!tree.client().isBusy(), 10000);
    QTRY_COMPARE(tree.topLevelItemCount(), 1);
    const QString shown = tree.topLevelItem(0)->text(0);
    // The same wording is expected whether the service answers with an error or does not answer at
    // all. Both parts must be there: the name of the setting with the address, and the reason.
    QVERIFY2(shown.contains(QStringLiteral("(StationServiceUrl: ")) && shown.contains(QStringLiteral("could not be reached")),
             qPrintable(shown));
    QVERIFY2(shown.contains(QUrl(address).host()), qPrintable(shown));
    // The service's reason as text.
    QVERIFY2(!shown.contains(QLatin1Char('<')), qPrintable(shown));
    QCOMPARE(boxes.count(), 0);
    BASS::WebServiceConfig::global() = saved;
}

void TestTreeBaseStations::iconsByPlayState()
{
    SettingsFixture fx;
    FakeMainWindow window;
    TreeBaseStations tree;
    const BASS::Station plain = station(QStringLiteral("I1"), QStringLiteral("Plain"), 1, 128);
    const BASS::Station lastFm = station(QStringLiteral("I2"), QStringLiteral("Tag"), 1, 128,
                                         QStringLiteral("lastfm://globaltags/jazz"));
    tree.addStation(&plain);
    tree.addStation(&lastFm);
    QTreeWidgetItem *plainRow = tree.stationRow(QStringLiteral("I1"));
    QTreeWidgetItem *lastFmRow = tree.stationRow(QStringLiteral("I2"));
    QCOMPARE(iconImage(plainRow->icon(0)), resourceImage("RadioStation.png"));
    QCOMPARE(iconImage(lastFmRow->icon(0)), resourceImage("lastfm.png"));

    FakeAppStream stream;
    stream.setStation(QStringLiteral("I1"), QStringLiteral("http://127.0.0.1:9/s"));
    struct Step { int state; const char *icon; };
    // The stopped state 0 sits between the playing ones, so the speaker has to give way to the
    // station icon and then come back. From 3 to 2 the icon stays the same, which is why the
    // stored state is checked beside it.
    for (const Step &step : {Step{3, "speaker_medium_16.png"}, Step{2, "speaker_medium_16.png"},
                             Step{0, "RadioStation.png"}, Step{1, "speaker_medium_16.png"}}) {
        stream.SetPlayState(step.state);
        tree.updateStreamState(&stream);
        QCOMPARE(iconImage(plainRow->icon(0)), resourceImage(QLatin1String(step.icon)));
        QCOMPARE(tree.stationItem(plainRow)->rowState(), step.state);
    }
    // A favourite shows the favourite icon when stopped.
    tree.stationItem(plainRow)->setFavorite(true);
    // The last step left the row in state 1 with the speaker, so the icons are set again for state
    // 0. This shows that a favourite takes precedence over the plain station icon.
    tree.setRowIcons(plainRow, 0);
    QCOMPARE(iconImage(plainRow->icon(0)), resourceImage("favorites.ico"));
}

void TestTreeBaseStations::playAndStopGoToTheWindow()
{
    SettingsFixture fx;
    FakeMainWindow window;
    TreeBaseStations tree;
    const BASS::Station s = station(QStringLiteral("S1"), QStringLiteral("Play me"), 1, 128);
    tree.addStation(&s);
    QTreeWidgetItem *row = tree.stationRow(QStringLiteral("S1"));
    tree.playItem(row);
    tree.stopItem(row);
    // This row is made directly and not through addStation(), so it stands for no station. Playing
    // or stopping it must not reach the window, and the lists below hold one call each for that
    // reason.
    auto *plain = new QTreeWidgetItem(&tree);
    tree.playItem(plain);
    tree.stopItem(plain);
    // Playing hands over the row itself, recorded here as its pointer value, while stopping hands
    // over just the station id and a flag.
    QCOMPARE(window.calls("playTreeRow"), QList<QVariantList>{{quintptr(row)}});
    QCOMPARE(window.calls("stopStationId"), (QList<QVariantList>{{QStringLiteral("S1"), true}}));
}

void TestTreeBaseStations::draggingAndDropping()
{
    SettingsFixture fx;
    fx.settings().SetGroupByStreamType(true);
    FakeMainWindow window;
    TreeBaseStations tree;
    const BASS::Station a = station(QStringLiteral("M1"), QStringLiteral("Drag one"), 1, 128);
    const BASS::Station b = station(QStringLiteral("M2"), QStringLiteral("Drag two"), 1, 128);
    tree.addStation(&a);
    tree.addStation(&b);
    QTreeWidgetItem *group = tree.topLevelItem(0);
    // With grouping on, both stations are children of the one MP3 group, and this hand-made notice
    // becomes its third child. Its text imitates the row the tree adds for an empty result.
    auto *nothing = new QTreeWidgetItem(group);
    nothing->setText(0, QStringLiteral("Nothing found"));

    QCOMPARE(tree.mimeTypes(), QStringList{QStringLiteral("text/station_id")});
    // The caller owns what mimeData() returns, hence the unique_ptr. Two rows are passed, M2
    // first, but a drag carries a single station.
    std::unique_ptr<QMimeData> data(
        tree.mimeData({tree.stationRow(QStringLiteral("M2")), tree.stationRow(QStringLiteral("M1"))}));
    QVERIFY(data);
    QByteArray bytes = data->data(QStringLiteral("text/station_id"));
    QDataStream in(&bytes, QIODevice::ReadOnly);
    QString id;
    in >> id;
    QCOMPARE(id, QStringLiteral("M2"));
    // After one string has been read the stream must be at its end: M1 was left out, and nothing
    // follows the id.
    QVERIFY(in.atEnd());
    // Rows that are no station, and an empty selection, give null instead of an empty object. Qt's
    // item views do not start a drag without data.
    QCOMPARE(tree.mimeData({group}), nullptr);
    QCOMPARE(tree.mimeData({nothing}), nullptr);
    QCOMPARE(tree.mimeData({}), nullptr);

    // A drag of station ids over the tree is not taken.
    tree.show();
    QMimeData offered;
    offered.setData(QStringLiteral("text/station_id"), bytes);
    // The events go to the viewport, because that is where a scroll area receives its drags. They
    // offer the very bytes the tree produced above, so the refusal is not caused by a foreign
    // format.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &move);
    QVERIFY(!move.isAccepted());
    // Two stations and the notice, the same three children as before the drag.
    QCOMPARE(group->childCount(), 3);
}

void TestTreeBaseStations::localFavourites()
{
    SettingsFixture fx;
    FakeMainWindow window;
    TreeBaseStations tree;
    QSignalSpy added(&tree, &TreeBaseStations::signal_favoriteAdded);
    QSignalSpy removed(&tree, &TreeBaseStations::signal_favoriteRemoved);
    const BASS::Station tag = station(QStringLiteral("L1"), QStringLiteral("Jazz tag"), 1, 128,
                                      QStringLiteral("lastfm://globaltags/jazz"));
    tree.addStation(&tag);
    QTreeWidgetItem *row = tree.stationRow(QStringLiteral("L1"));
    TreeStationItem *item = tree.stationItem(row);
    QVERIFY(item->preset());   // the shared record of the station index
    // toggleFavoriteAsked() is given no row and works on the current one, so the row has to be
    // made current first.
    tree.setCurrentItem(row);

    // Asked, and the answer is No: nothing changes.
    QT_EXT::setMessageBoxAnswerHook([](const QT_EXT::MessageBoxRequest &) { return int(QT_EXT::MsgNo); });
    tree.toggleFavoriteAsked(true);
    QVERIFY(window.calls("addToFavorites").isEmpty());

    QT_EXT::setMessageBoxAnswerHook([](const QT_EXT::MessageBoxRequest &) { return int(QT_EXT::MsgYes); });
    tree.toggleFavoriteAsked(true);
    QT_EXT::setMessageBoxAnswerHook({});
    // Exactly one call is recorded although the question was asked twice, so the No never reached
    // the window. The flag is true for adding and false for removing.
    QCOMPARE(window.calls("addToFavorites"), (QList<QVariantList>{{QStringLiteral("L1"), true}}));
    QVERIFY(item->isFavorite());
    QCOMPARE(added.count(), 1);
    QCOMPARE(iconImage(row->icon(0)), resourceImage("favorites.ico"));

    // Again: a favourite is removed.
    tree.addFavoriteItem(row);
    QCOMPARE(window.calls("addToFavorites").last(), (QVariantList{QStringLiteral("L1"), false}));
    QVERIFY(!item->isFavorite());
    QCOMPARE(removed.count(), 1);
    // Once it is no favourite any more, the row goes back to the icon of its own kind, which for
    // this address is the Last.fm one and not the plain station icon.
    QCOMPARE(iconImage(row->icon(0)), resourceImage("lastfm.png"));
}

void TestTreeBaseStations::onlineFavourites()
{
    SettingsFixture fx;
    FakeStationService service;
    QVERIFY(service.listen());
    const BASS::WebServiceConfig saved = BASS::WebServiceConfig::global();
    service.applyTo(BASS::WebServiceConfig::global());
    UserInfo user;
    user.userId = QStringLiteral("U1");
    user.userName = QStringLiteral("alice");
    const UserInfo savedUser = BASS::BaseRadioAPI::userAccount();
    // With a user account set, favourites are kept by the service and the window is not asked. The
    // account is static state like the configuration, so the earlier value is saved above and
    // restored at the end.
    BASS::BaseRadioAPI::setUserAccount(user);
    FakeMainWindow window;
    {
        // The inner block makes the tree go before the account and the configuration are restored,
        // so it works with the test's values for its whole life.
        TreeBaseStations tree;
        // The file name contains the user name, so another account would have another stored list.
        const QString cache = fx.settings().GetCacheFilePath(QStringLiteral("favorites_alice.vtr"));
        // Puts a file of five bytes in place of the stored list and reports whether all of them
        // were written. Its content does not matter, just whether the file is still there
        // afterwards.
        auto writeCache = [&cache] {
            QFile file(cache);
            return file.open(QIODevice::WriteOnly) && file.write("stale") == 5;
        };
        QVERIFY(writeCache());
        const BASS::Station s = station(QStringLiteral("O1"), QStringLiteral("Service FM"), 1, 128);
        tree.addStation(&s);
        TreeStationItem *item = tree.stationItem(tree.stationRow(QStringLiteral("O1")));
        QSignalSpy added(&tree, &TreeBaseStations::signal_favoriteAdded);
        QSignalSpy removed(&tree, &TreeBaseStations::signal_favoriteRemoved);

        // Both answers are registered in advance and chosen by the action field, so the request
        // the tree sends decides which one it gets.
        service.answer(FakeStationService::StationPage, FakeStationService::whenField("action", "add_favorite"),
                       FakeStationService::envelopeReply("ok", QString()));
        service.answer(FakeStationService::StationPage, FakeStationService::whenField("action", "remove_favorite"),
                       FakeStationService::envelopeReply("ok", QString()));
        // The same call adds or removes, depending on whether the item is a favourite at that
        // moment. The results are checked right after it without waiting, so the answer has been
        // dealt with by the time it returns.
        tree.addFavorite(item);
        QCOMPARE(service.lastRequest().field("station_id"), QStringLiteral("O1"));
        QVERIFY(item->isFavorite());
        QCOMPARE(added.count(), 1);
        QVERIFY(!QFile::exists(cache));   // the stored list went with the change
        QVERIFY(window.calls("addToFavorites").isEmpty());

        // Removed online: that counts, and the stored list goes again.
        QVERIFY(writeCache());
        tree.addFavorite(item);
        QCOMPARE(service.lastRequest().field("action"), QStringLiteral("remove_favorite"));
        QVERIFY(!item->isFavorite());
        QCOMPARE(removed.count(), 1);
        QVERIFY(!QFile::exists(cache));
        QVERIFY(window.calls("addToFavorites").isEmpty());

        // The service refuses: the user hears of it, nothing changes.
        service.clearAnswers();
        service.answer(FakeStationService::StationPage, FakeStationService::whenField("action", "add_favorite"),
                       FakeStationService::envelopeReply("failed", QStringLiteral("No such station")));
        QStringList shown;
        // The hook stands in for the user and collects the text of each box, so the test can check
        // both that there was exactly one and that it repeats the service's own message.
        QT_EXT::setMessageBoxAnswerHook([&shown](const QT_EXT::MessageBoxRequest &r) {
            shown << r.text;
            return int(QT_EXT::MsgOk);
        });
        tree.addFavorite(item);
        QT_EXT::setMessageBoxAnswerHook({});
        QVERIFY(!item->isFavorite());
        // Still 1, from the successful addition earlier: the signal is sent after the service has
        // agreed, not when the request is made.
        QCOMPARE(added.count(), 1);
        QCOMPARE(shown, QStringList{QStringLiteral("No such station")});
    }
    BASS::BaseRadioAPI::setUserAccount(savedUser);
    BASS::WebServiceConfig::global() = saved;
}

// The test class is declared in this source file, so the moc output has to be included after it;
// without that line the class would have no meta-object code to link.
QTEST_MAIN(TestTreeBaseStations)
#include "tst_treebasestations.moc"
