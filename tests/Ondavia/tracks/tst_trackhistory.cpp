// The track history: what enters it, the history page's rows and the
// actions of a row.

#include "fakemainwindow.h"
#include "settingsfixture.h"
#include "urlcapture.h"

#include "presets/treeitem.h"
#include "iconmenu.h"
#include "widgets/headerviewex.h"
#include "tracks/trackhistoryframe.h"
#include "tracks/trackhistorylist.h"
#include "tracks/treetrackhistory.h"

#include "trackinfo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QtTest>

namespace {

// Tests the track history in three layers: the rules by which TrackHistoryList takes in or drops a
// track, the rows that the frame and tree build from such a list, and the menu of a row. What a
// menu action does is read from the fake main window, the clipboard or the captured addresses.
// Records come from this helper, which makes "artist/title" the id when none is given, so equal
// names have equal ids unless a test says otherwise. Open menus run their own event loop, so
// menuTexts() has to arrange its look at the menu before opening it.
BASS::TrackInfo track(const QString &artist, const QString &title, const QString &id = QString(),
                      const QString &station = QStringLiteral("Radio One"))
{
    BASS::TrackInfo record;
    record.setArtist(artist);
    record.setTitle(title);
    record.setStation(station);
    record.setTrackID(id.isEmpty() ? artist + QLatin1Char('/') + title : id);
    return record;
}

// The fixed date and the default time of 09:05 keep the Time column predictable. The pointer is
// shared because the tree's rows and the test hold the same record.
QSharedPointer<BASS::TrackInfo> shared(const QString &artist, const QString &title, const QTime &time = QTime(9, 5))
{
    auto record = QSharedPointer<BASS::TrackInfo>::create(track(artist, title));
    record->setDateTime(QDateTime(QDate(2026, 3, 1), time));
    return record;
}

// The texts of the menu that opens next (separators as "-"), then closes it
// choosing the entry named `choose` (none when empty).
QStringList menuTexts(const std::function<void()> &open, const QString &choose = QString())
{
    QStringList texts;
    // Queued before open() is called, because open() does not return while the menu is up; the
    // menu's own loop runs this. It refers to local variables, so it must have run before the
    // function ends, which the processEvents() call below ensures when no menu came up.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            // The "&" that marks a shortcut letter is removed, so callers compare and choose by
            // the plain text.
            const QString text = action->isSeparator() ? QStringLiteral("-") : action->text().remove('&');
            texts << text;
            if (text == choose)
                chosen = action;
        }
        // The choice is triggered only after the loop, so the texts are complete before an action
        // can change anything.
        if (chosen)
            chosen->trigger();
        menu->close();
    });
    open();
    // With no menu opened the look runs now, finding none.
    QCoreApplication::processEvents();
    return texts;
}

} // namespace

class TestTrackHistory : public QObject
{
    Q_OBJECT

private slots:
    void history_data();
    void history();
    void limitBelowOneOnEmptyHistory();
    void rowsNewestFirst();
    void menuAndActions_data();
    void menuAndActions();
    void addresses();
    void rowKeepsRecordDroppedUnderOpenMenu();
};

void TestTrackHistory::history_data()
{
    // Each arriving track: artist, title, track id (empty: from the name).
    QTest::addColumn<QList<QStringList>>("arriving");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("limit 3, four tracks: the oldest goes")
        << QList<QStringList>{{"A", "1", ""}, {"B", "2", ""}, {"C", "3", ""}, {"D", "4", ""}} << 3
        << QStringList{"B - 2", "C - 3", "D - 4"};
    // The ids differ but the artist and title agree, so the name alone is enough to recognise a
    // repeated track.
    QTest::newRow("one track under two ids is kept once")
        << QList<QStringList>{{"A", "1", "id1"}, {"A", "1", "id2"}} << 20 << QStringList{"A - 1"};
    QTest::newRow("an artist with = never enters")
        << QList<QStringList>{{"StreamTitle=x", "y", ""}, {"A", "1", ""}} << 20 << QStringList{"A - 1"};
    QTest::newRow("no artist, no entry") << QList<QStringList>{{"", "Only title", ""}} << 20 << QStringList{};
    QTest::newRow("an empty title: the artist alone") << QList<QStringList>{{"Solo", "", ""}} << 20
                                                      << QStringList{"Solo"};
}

void TestTrackHistory::history()
{
    QFETCH(QList<QStringList>, arriving);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    TrackHistoryList::List history;
    // The tracks are added one by one with the same limit, and the result is oldest first: with a
    // limit of 3, adding "D - 4" removes "A - 1" from the front.
    for (const QStringList &fields : arriving)
        TrackHistoryList::add(history, track(fields.at(0), fields.at(1), fields.at(2)), limit, {});
    QStringList names;
    for (const auto &entry : history) {
        names << entry->name();
        // track() sets no time, so a valid one shows that the entry was stamped when it was added.
        QVERIFY(entry->dateTime().isValid());
    }
    QCOMPARE(names, expected);
}

void TestTrackHistory::limitBelowOneOnEmptyHistory()
{
    // Mended: the oldest entry of an empty history is never removed.
    for (int limit : {0, -1}) {
        TrackHistoryList::List history;
        QCOMPARE(TrackHistoryList::add(history, track("A", "1"), limit, {}), TrackHistoryList::Change::Added);
        // Even with a limit of 0 or -1 the new entry stays: a limit below one never leaves the
        // history empty after an addition.
        QCOMPARE(history.size(), 1);
    }
    // The same track again with a new file only hands the file on; the wish
    // list is asked about new entries only.
    TrackHistoryList::List history;
    int asked = 0;
    // Always answers true, since the counter is raised before the comparison, and counts the
    // questions as it does so. Three additions follow, but only the first makes a new entry, so
    // the count must end at 1.
    const auto wishListed = [&asked] { return ++asked > 0; };
    TrackHistoryList::add(history, track("A", "1"), 5, wishListed);
    BASS::TrackInfo again = track("A", "1");
    again.setFile("/rec/A - 1.mp3");
    // The first repeat brings a file that the entry lacks, so the result is FileChanged. The
    // second brings the same file again, so nothing changes. The history keeps its one entry
    // throughout.
    QCOMPARE(TrackHistoryList::add(history, again, 5, wishListed), TrackHistoryList::Change::FileChanged);
    QCOMPARE(TrackHistoryList::add(history, again, 5, wishListed), TrackHistoryList::Change::None);
    QCOMPARE(asked, 1);
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first()->file(), QString("/rec/A - 1.mp3"));
    QVERIFY(history.first()->isWishList());
    // "A/1" is the id that track() made from the artist and title. The list returns its own entry,
    // not a copy.
    QCOMPARE(TrackHistoryList::find(history, "A/1"), history.first());
}

void TestTrackHistory::rowsNewestFirst()
{
    SettingsFixture settings;
    TrackHistoryFrame frame;
    QCOMPARE(frame.objectName(), QString("TrackHistoryFrame"));
    QCOMPARE(frame.headerText(), QString("Track History"));
    TreeTrackHistory *tree = frame.tree();
    QVERIFY(tree);
    QVERIFY(qobject_cast<HeaderViewEx *>(tree->header()));

    QList<QSharedPointer<BASS::TrackInfo>> list;
    // Ten tracks, one minute apart: "A" at 10:00 up to "J" at 10:09. The last one handed over is
    // therefore expected in the top row.
    for (char letter = 'A'; letter <= 'J'; ++letter)
        list << shared(QString(QChar(letter)), "Song", QTime(10, letter - 'A'));
    // An eleventh record without an artist gets no row, so the tree shows 10 rows for 11 records.
    list << shared("", "No artist");
    frame.setTracks(list);
    frame.setTracks(list); // a second hand-over replaces the rows
    QCOMPARE(tree->topLevelItemCount(), 10);
    QTreeWidgetItem *first = tree->topLevelItem(0);
    QCOMPARE(QStringList({first->text(0), first->text(1), first->text(2), first->text(3)}),
             QStringList({"J", "Song", "Radio One", "10:09"}));
    QCOMPARE(tree->topLevelItem(9)->text(0), QString("A"));
    // The row leads back to the very record that was handed in, here index 9 for "J", and not to a
    // copy of it.
    QCOMPARE(tree->trackOf(first), list.at(9).data());
    QCOMPARE(tree->headerItem()->text(3), QString("Time"));

    frame.setTracks({});
    QCOMPARE(tree->topLevelItemCount(), 0);
    // An empty history still counts as loaded, so it can be told from a tree that has not been
    // given its tracks yet.
    QVERIFY(tree->isLoaded());
}

void TestTrackHistory::menuAndActions_data()
{
    QTest::addColumn<bool>("login");
    QTest::addColumn<QStringList>("menu");
    // These entries are the same in both cases. A stored login adds a separator and four Last.fm
    // entries between them and "Copy track name".
    const QStringList head{"Artist tracks", "-", "Google", "YouTube", "Artist Information", "-", "Bookmark Song",
                           "Play"};
    QTest::newRow("no login: no Last.fm entries") << false << head + QStringList{"-", "Copy track name"};
    QTest::newRow("login stored") << true
                                  << head + QStringList{"-", "Last.fm track", "Last.fm artist", "Love track",
                                                        "Add to playlist", "-", "Copy track name"};
}

void TestTrackHistory::menuAndActions()
{
    QFETCH(bool, login);
    QFETCH(QStringList, menu);
    SettingsFixture settings;
    // Stored before the tree exists, since both the strip of pictures and the menu depend on it.
    if (login)
        AppSettings::instance().SetLastFMLogin("user", "0123456789abcdef0123456789abcdef");
    TestSupport::FakeMainWindow window;
    TreeTrackHistory tree;
    tree.resize(600, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    // "Queen" is handed over last and so becomes row 0, and "Solo" becomes row 1.
    tree.setTracks({shared("Solo", ""), shared("Queen", "Bohemian Rhapsody")});

    // The row's strip of pictures: buy, the three Last.fm ones with a login,
    // artist information, Google, YouTube; every picture is drawn.
    QT_EXT::IconMenu *strip = tree.iconMenuForType(TreeTrackHistory::TrackRow);
    QVERIFY(strip);
    // Four pictures are there in any case: buy, artist information, Google and YouTube. The login
    // adds three, which makes 7.
    QCOMPARE(strip->itemCount(), login ? 7 : 4);
    for (int i = 0; i < strip->itemCount(); ++i)
        QVERIFY2(!strip->itemAt(i)->image.isNull(), qPrintable(strip->itemAt(i)->toolTip));

    // A right-click on empty space opens no menu.
    QCOMPARE(menuTexts([&] { tree.slot_ContextMenu(QPoint(5, 290)); }), QStringList());

    const QPoint onRow = tree.visualItemRect(tree.topLevelItem(0)).center();
    QCOMPARE(menuTexts([&] { tree.slot_ContextMenu(onRow); }, "Google"), menu);
    QCOMPARE(window.calls("searchGoogleForTrack"), (QList<QVariantList>{{"Queen - Bohemian Rhapsody", true}}));
    menuTexts([&] { tree.slot_ContextMenu(onRow); }, "Play");
    // value() gives an empty result when no call was recorded, so a missing call fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(window.calls("playOnDemand").value(0).value(0).toString(), QString("Queen - Bohemian Rhapsody"));
    menuTexts([&] { tree.slot_ContextMenu(onRow); }, "Bookmark Song");
    QCOMPARE(window.calls("addTrackToWishList"), (QList<QVariantList>{{"Queen - Bohemian Rhapsody"}}));
    menuTexts([&] { tree.slot_ContextMenu(onRow); }, "Artist tracks");
    QCOMPARE(window.calls("showArtistTracks"), (QList<QVariantList>{{"Queen"}}));

    // The track with an empty title is named by its artist alone.
    const QPoint onSolo = tree.visualItemRect(tree.topLevelItem(1)).center();
    menuTexts([&] { tree.slot_ContextMenu(onSolo); }, "Copy track name");
    QCOMPARE(QApplication::clipboard()->text(), QString("Solo"));
}

void TestTrackHistory::addresses()
{
    SettingsFixture settings;
    AppSettings::instance().SetLastFMWebUrl("http://127.0.0.1:9/");
    // Mended: the artist is one path segment.
    QCOMPARE(TreeTrackHistory::artistWikiUrl("AC/DC"), QString("http://127.0.0.1:9/music/AC%2FDC/+wiki"));
    QCOMPARE(TreeTrackHistory::artistWikiUrl("Simon & Garfunkel"),
             QString("http://127.0.0.1:9/music/Simon%20%26%20Garfunkel/+wiki"));
    // For the store search the slash and the question mark are dropped, "&" becomes "and", and
    // blanks become "+", so "A/B & C?" turns into "AB+and+C". The "&" after it is the start of the
    // next parameter.
    QVERIFY(TreeTrackHistory::storeSearchUrl("A/B & C?").contains("field-keywords=AB+and+C&"));

    // "Artist Information" takes the row's Artist column.
    TestSupport::FakeMainWindow window;
    // Catches the address the action opens, so no browser is started and the address can be
    // compared.
    TestSupport::UrlCapture urls;
    TreeTrackHistory tree;
    tree.resize(600, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.setTracks({shared("AC/DC", "Thunderstruck")});
    // The shown text is made to differ from the record, whose artist is still "AC/DC". Only an
    // action that reads the column can produce the expected address.
    tree.topLevelItem(0)->setText(0, "Shown Artist");
    menuTexts([&] { tree.slot_ContextMenu(tree.visualItemRect(tree.topLevelItem(0)).center()); },
              "Artist Information");
    QCOMPARE(urls.urls().size(), 1);
    // The encoded form is compared because the blank must go out as %20.
    QCOMPARE(urls.urls().first().toEncoded(), QByteArray("http://127.0.0.1:9/music/Shown%20Artist/+wiki"));
}

void TestTrackHistory::rowKeepsRecordDroppedUnderOpenMenu()
{
    // Mended: the history drops its oldest entry while a row's menu is open;
    // the row still holds the record the action then uses.
    SettingsFixture settings;
    TestSupport::FakeMainWindow window;
    TrackHistoryList::List history;
    // The limit of 1 means that the next addition must push "Old - Song" out.
    TrackHistoryList::add(history, track("Old", "Song"), 1, {});
    TreeTrackHistory tree;
    tree.resize(600, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.setTracks(history);
    // Queued before menuTexts() queues its own step, and run like it by the open menu's loop. The
    // history thus gives up its reference to "Old" while the row still holds one, and the copy
    // action then works on a record that is no longer in the history.
    QTimer::singleShot(0, [&] {
        TrackHistoryList::add(history, track("New", "Song"), 1, {});
        QCOMPARE(history.size(), 1);
    });
    menuTexts([&] { tree.slot_ContextMenu(tree.visualItemRect(tree.topLevelItem(0)).center()); },
              "Copy track name");
    QCOMPARE(QApplication::clipboard()->text(), QString("Old - Song"));
}

QTEST_MAIN(TestTrackHistory)
#include "tst_trackhistory.moc"
