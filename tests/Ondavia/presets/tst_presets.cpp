/*
 * Checks the station lists that are kept as XML files, the recent list that is filled from the
 * play history, and the store of favourites. Each test function and data row gets a new sandbox
 * and a new set of message box answers from init(), and cleanup() drops them in reverse order.
 * Records mostly come from station(); the tests then change a list and either read its file as raw
 * bytes or load it into a second list. Several tests delete the file first, so that its return, or
 * its absence, shows whether a call saved.
 */
#include "../settings/databasesandbox.h"

#include "presets/favoritestations.h"
#include "presets/preset.h"
#include "presets/presets.h"
#include "presets/recentstationlist.h"
#include "settings/userinfo.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/stationhistorydatabase.h"

#include "messageboxes.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QtTest>

namespace {
Preset station(const QString &name, int played = 0)
{
    Preset preset;
    preset.setStationName(name);
    preset.setPlayed(played);
    preset.setStreamUrl(QStringLiteral("http://radio.example/") + name);
    // Ids are made last, once name and address are set. No caller passes an id in; the tests read
    // it back with stationId().
    preset.ensureIds();
    return preset;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so tests that
    // compare contents over time first check that the bytes are not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY leaves only this helper when it fails: the failure is recorded, but the calling test
    // goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray stationsXml(int count)
{
    QByteArray xml = "<?xml version=\"1.0\"?><stations>";
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral("<Preset station_id=\"S%1\" station_name=\"Station %1\"><Stream url=\"http://s/%1\" "
                              "current=\"yes\"/></Preset>")
                   .arg(i)
                   .toUtf8();
    return xml + "</stations>";
}

// A list whose writer fails half-way, as on a full disk.
class FailingPresets : public Presets
{
public:
    bool writeXml(QIODevice *device) override
    {
        // Some bytes go out before the failure is reported, so a save that wrote straight into the
        // target would leave a visibly damaged file behind.
        device->write("<?xml version=\"1.0\"?><stations><Preset");
        return false;
    }
};
} // namespace

class TestPresets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileNames();
    void emptyListDocument();
    void roundTripWithBackup();
    void skipsEmptyRecords();
    void addAndUpdate();
    void slots26();
    void slotsFromFile_data();
    void slotsFromFile();
    void failedWriteKeepsFiles();
    void failedStoreKeepsTheSlot();
    void malformedFileIsKeptAndReported();
    void emptyFileIsSilent();
    void keysAndLookups();
    void sortedViews();
    void recentFromHistory();
    void favorites();
    void favoriteLookupFollowsChanges();

private:
    std::unique_ptr<DatabaseSandbox> m_sandbox;
    std::unique_ptr<QT_EXT::ScopedMessageBoxAnswers> m_boxes;
};

void TestPresets::init()
{
    m_sandbox.reset(new DatabaseSandbox);
    // A new object for each test keeps count() from carrying over, so the tests can compare it
    // with 0 or 1 directly.
    m_boxes.reset(new QT_EXT::ScopedMessageBoxAnswers);
}

void TestPresets::cleanup()
{
    m_boxes.reset();
    m_sandbox.reset();
}

void TestPresets::fileNames()
{
    Presets presets;
    QCOMPARE(presets.fileName(), QStringLiteral("presets.xml"));
    QCOMPARE(presets.filePath(), AppSettings::instance().GetDataFilePath(QStringLiteral("presets.xml")));
    RecentStationList recent;
    // The user's own list lies in the data folder, never among the caches.
    QCOMPARE(recent.filePath(), AppSettings::instance().GetDataFilePath(QStringLiteral("recent.xml")));
    QCOMPARE(Presets::backupPath(QStringLiteral("/d/presets.xml")), QStringLiteral("/d/presets_bak.xml"));

    UserInfo user;
    user.userName = QStringLiteral("Ann:Lee");
    // The user changes while both lists already exist, and their names follow: the file name is
    // worked out on each call and not fixed when a list is built. The colon in Ann:Lee becomes a
    // dash in the file name.
    AppSettings::instance().SetUserInfo(user);
    QCOMPARE(presets.fileName(), QStringLiteral("presets_Ann-Lee.xml"));
    QVERIFY(recent.filePath().endsWith(QStringLiteral("/recent_Ann-Lee.xml")));
    // A name set by hand is taken as the whole path and replaces the one made from the user.
    presets.setFileName(QStringLiteral("/tmp/x.xml"));
    QCOMPARE(presets.filePath(), QStringLiteral("/tmp/x.xml"));
    // A list keeps a backup file unless told otherwise.
    QVERIFY(presets.backup());
    presets.setBackup(false);
    QVERIFY(!presets.backup());
}

void TestPresets::emptyListDocument()
{
    Presets presets;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(presets.writeXml(&buffer));
    // Trimming drops a line end after the root element, so only the declaration and the empty root
    // are compared.
    QCOMPARE(buffer.data().trimmed(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><stations/>"));
}

void TestPresets::roundTripWithBackup()
{
    Presets presets;
    // Cyrillic and Chinese names show that the text survives the trip through the file's encoding.
    Preset a = station(QString::fromUtf8("Ретро FM"), 3);
    a.setPosition(0);
    Preset b = station(QString::fromUtf8("電台"), 5);
    b.setPosition(1);
    presets.insert(PresetPtr(new Preset(a)));
    presets.insert(PresetPtr(new Preset(b)));
    QVERIFY(presets.save());
    const QString path = presets.filePath();
    // The backup holds the same bytes as the file just written, not the version before it.
    QCOMPARE(readAll(path), readAll(Presets::backupPath(path)));

    // No name is given to this list, so it falls back to the same default file that the first one
    // saved.
    Presets back;
    back.load(true);
    QCOMPARE(back.count(), 2);
    QCOMPARE(back.atPosition(1)->stationName(), QString::fromUtf8("電台"));
    QCOMPARE(back.find(a.stationId())->played(), 3);

    Presets toolbar;
    // With false as the second argument the list still saves its own file but leaves no backup
    // beside it.
    toolbar.setName(QStringLiteral("toolbar"), false);
    toolbar.insert(PresetPtr(new Preset(a)));
    QVERIFY(toolbar.save());
    QVERIFY(QFileInfo::exists(toolbar.filePath()));
    QVERIFY(!QFileInfo::exists(Presets::backupPath(toolbar.filePath())));
}

void TestPresets::skipsEmptyRecords()
{
    Presets presets;
    // Slot 1 stays empty between two filled ones. The file keeps only the filled slots, so "third"
    // goes in at 2 and comes back at 1.
    presets.createEmpty(3);
    presets.storeAt(0, station(QStringLiteral("first")));
    presets.storeAt(2, station(QStringLiteral("third")));
    // This record has a stream address and went through ensureIds(), yet the missing name alone is
    // enough to keep it out of the file.
    Preset nameless = station(QString());
    presets.insert(PresetPtr(new Preset(nameless)));
    QVERIFY(presets.save());
    Presets back;
    back.load(true);
    QCOMPARE(back.count(), 2);
    QCOMPARE(back.atPosition(0)->stationName(), QStringLiteral("first"));
    QCOMPARE(back.atPosition(1)->stationName(), QStringLiteral("third"));
}

void TestPresets::addAndUpdate()
{
    Presets presets;
    Preset a = station(QStringLiteral("a"), 1);
    presets.add(a);
    QCOMPARE(presets.count(), 1);
    // The copy keeps the id, so the list sees a station it already holds.
    Preset again = a;
    again.setPlayed(50);
    again.setLastPlayed(QDateTime(QDate(2030, 1, 1), QTime(1, 2, 3)));
    // Removed so that the check at the end of this block proves that add() saved again.
    QFile::remove(presets.filePath());
    presets.add(again);
    QCOMPARE(presets.count(), 1);
    // Adding a known station takes over only its time of last play here: the count stays 1
    // although the new record says 50. It is update(), further down, that brings the 50 in.
    QCOMPARE(presets.find(a.stationId())->played(), 1);
    QCOMPARE(presets.find(a.stationId())->lastPlayed(), again.lastPlayed());
    QVERIFY(QFileInfo::exists(presets.filePath()));

    QFile::remove(presets.filePath());
    // A station the list does not hold is not added by update(), and nothing is written either.
    presets.update(station(QStringLiteral("stranger")));
    QVERIFY(!QFileInfo::exists(presets.filePath()));
    presets.update(again);
    QCOMPARE(presets.find(a.stationId())->played(), 50);
    QVERIFY(QFileInfo::exists(presets.filePath()));
}

void TestPresets::slots26()
{
    Presets presets;
    presets.createEmpty(26);
    QCOMPARE(presets.count(), 26);
    // Position -1 asks for the first empty slot, and the return value is the slot that was used.
    QCOMPARE(presets.storeAt(-1, station(QStringLiteral("one"))), 0);
    QCOMPARE(presets.atPosition(0)->stationName(), QStringLiteral("one"));
    // The shortcut belongs to the slot: the station stored next sets none of its own, and the 9
    // must still be there afterwards.
    presets.atPosition(4)->setShortcut(9);
    QCOMPARE(presets.storeAt(4, station(QStringLiteral("five"))), 4);
    QCOMPARE(presets.atPosition(4)->shortcut(), 9);
    for (int i = 0; i < 26; ++i)
        presets.storeAt(i, station(QStringLiteral("s%1").arg(i)));
    QFile::remove(presets.filePath());
    // All 26 slots are taken by now, so -1 finds no room. The call returns -1 and must not write
    // the file that was just removed.
    QCOMPARE(presets.storeAt(-1, station(QStringLiteral("extra"))), -1);
    QVERIFY(!QFileInfo::exists(presets.filePath()));
    // Valid slots run from 0 to 25, so 26 is the first index past the end and is refused instead
    // of making the list longer.
    QCOMPARE(presets.storeAt(26, station(QStringLiteral("extra"))), -1);

    presets.resetAt(3, false);
    QVERIFY(presets.atPosition(3)->isEmpty(true));
    QCOMPARE(presets.firstEmptyPosition(), 3);
}

void TestPresets::slotsFromFile_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("filled");
    // Records 26 to 29 find no slot and are dropped; with 3 records the other 23 slots stay empty.
    QTest::newRow("30 records") << 30 << 26;
    QTest::newRow("3 records") << 3 << 3;
}

void TestPresets::slotsFromFile()
{
    QFETCH(int, records);
    QFETCH(int, filled);
    Presets presets;
    writeAll(presets.filePath(), stationsXml(records));
    // The slots are made before the load, which then fills them in place: the count stays 26
    // whatever the file holds.
    presets.createEmpty(26);
    presets.load(false);
    QCOMPARE(presets.count(), 26);
    int full = 0;
    for (int i = 0; i < 26; ++i) {
        if (!presets.atPosition(i)->isEmpty(true)) {
            ++full;
            QCOMPARE(presets.atPosition(i)->stationName(), QStringLiteral("Station %1").arg(i));
            QCOMPARE(presets.atPosition(i)->streamCount(), 1);
        }
    }
    QCOMPARE(full, filled);
    // Surplus records are no error, so no message may appear even for the file of 30.
    QCOMPARE(m_boxes->count(), 0);
}

void TestPresets::failedWriteKeepsFiles()
{
    Presets good;
    // add() saves by itself, so both the file and its backup exist before the failing list is
    // tried.
    good.add(station(QStringLiteral("kept")));
    const QString path = good.filePath();
    const QByteArray before = readAll(path);
    QVERIFY(!before.isEmpty());
    QCOMPARE(readAll(Presets::backupPath(path)), before);

    // Like the list above it is given no file name, so its save aims at the very files that must
    // stay unchanged.
    FailingPresets failing;
    failing.insert(PresetPtr(new Preset(station(QStringLiteral("lost")))));
    QVERIFY(!failing.save());
    QCOMPARE(readAll(path), before);
    QCOMPARE(readAll(Presets::backupPath(path)), before);

    // A folder that cannot take the new file: the write fails as a whole.
    Presets elsewhere;
    // The parent folders are never created, so the new file cannot be opened at all, unlike the
    // case above where the writing itself breaks off.
    elsewhere.setFileName(m_sandbox->filePath(QStringLiteral("missing/folder/list.xml")));
    elsewhere.insert(PresetPtr(new Preset(station(QStringLiteral("x")))));
    QVERIFY(!elsewhere.save());
}

void TestPresets::failedStoreKeepsTheSlot()
{
    Presets presets;
    presets.createEmpty(26);
    QCOMPARE(presets.storeAt(2, station(QStringLiteral("saved"))), 2);
    const QString saved = presets.filePath();
    const QByteArray onDisk = readAll(saved);
    QVERIFY(!onDisk.isEmpty());

    // The file can no longer be written: storing reports the failure and
    // the slots stay as the file has them, the empty slot too.
    presets.setFileName(m_sandbox->filePath(QStringLiteral("missing/folder/presets.xml")));
    // The slot must be put back when the save fails: name and position are those from before the
    // call. The -1 is the same value a full list gives, so callers cannot tell the two apart by
    // it.
    QCOMPARE(presets.storeAt(2, station(QStringLiteral("over"))), -1);
    QCOMPARE(presets.atPosition(2)->stationName(), QStringLiteral("saved"));
    QCOMPARE(presets.atPosition(2)->position(), 2);
    QCOMPARE(presets.storeAt(-1, station(QStringLiteral("new"))), -1);
    QVERIFY(presets.atPosition(0)->isEmpty(true));
    QCOMPARE(presets.firstEmptyPosition(), 0);
    // The path was changed before the failing calls, so the first file must still hold the bytes
    // of the one good save.
    QCOMPARE(readAll(saved), onDisk);
}

void TestPresets::malformedFileIsKeptAndReported()
{
    Presets presets;
    // Puts a stray < inside the start tag of the second record. The first record stays whole,
    // which is why one station is still loaded below.
    const QByteArray broken = stationsXml(2).replace("</Preset><Preset", "</Preset><Preset <");
    writeAll(presets.filePath(), broken);
    presets.load(true);
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(!presets.lastError().isEmpty());
    QCOMPARE(presets.count(), 1);
    // The list may change in memory, but add() must not save over a file that could not be read in
    // full, or the records behind the error would be lost.
    presets.add(station(QStringLiteral("new")));
    QCOMPARE(readAll(presets.filePath()), broken);
    QVERIFY(presets.isWriteBlocked(presets.filePath()));

    // Once the file reads again, saving works again.
    writeAll(presets.filePath(), stationsXml(1));
    // The good load lifts the block on this path; without it the save below would still be
    // refused.
    presets.load(true);
    QVERIFY(presets.save());
}

void TestPresets::emptyFileIsSilent()
{
    Presets presets;
    writeAll(presets.filePath(), QByteArray());
    presets.load(true);
    QCOMPARE(presets.count(), 0);
    // Header and first record take 31 + 98 = 129 bytes, so the cut falls 21 bytes into the second
    // record, inside its id attribute. A file that merely ends too early brings no message and
    // does not block saving, unlike the stray character in the test above.
    writeAll(presets.filePath(), stationsXml(3).left(150));
    presets.load(true);
    QCOMPARE(m_boxes->count(), 0);
    QVERIFY(presets.save());
}

void TestPresets::keysAndLookups()
{
    Presets presets;
    Preset noId;
    noId.setStationName(QStringLiteral("n"));
    // Without an id the record is stored under its position written as text, here "7", and
    // contains() and positionOf() have to find it by that same key.
    noId.setPosition(7);
    presets.insert(PresetPtr(new Preset(noId)));
    QVERIFY(presets.list().contains(QStringLiteral("7")));
    QVERIFY(presets.contains(noId));
    QCOMPARE(presets.positionOf(noId), 7);

    QObject owner;
    Preset owned = station(QStringLiteral("o"));
    owned.setOwner(&owner);
    owned.setShortcut(4);
    PresetPtr stored(new Preset(owned));
    stored->setShortcut(4);
    presets.insert(stored);
    QVERIFY(presets.findByOwner(&owner));
    // The first record was never given an owner, yet asking for a null owner must not return it.
    QVERIFY(!presets.findByOwner(nullptr));
    // Compares pointers: the list hands out the stored record itself and not a copy.
    QCOMPARE(presets.findByOwnerPtr(&owner), stored);
    QList<int> shortcuts;
    presets.shortcuts(shortcuts);
    // Only the 4 is listed; the record that was given no shortcut adds no entry.
    QCOMPARE(shortcuts, QList<int>{4});
    QVERIFY(presets.containsId(owned.stationId()));
}

void TestPresets::sortedViews()
{
    Presets presets;
    int position = 0;
    for (auto pair : {qMakePair(QStringLiteral("b"), 5), qMakePair(QStringLiteral("A"), 5),
                      qMakePair(QStringLiteral("c"), 9)}) {
        Preset p = station(pair.first, pair.second);
        // Positions run against the order of insertion: b gets 2, A gets 1 and c gets 0, so a view
        // that merely kept the insertion order would fail.
        p.setPosition(2 - position++);
        p.setToolbar(pair.first == QLatin1String("c") ? QString() : QStringLiteral("Top"));
        presets.insert(PresetPtr(new Preset(p)));
    }
    QList<Preset *> out;
    presets.sortedByPlayCount(out);
    QCOMPARE(out.at(0)->stationName(), QStringLiteral("c"));
    // A and b both have 5 plays, and the tie goes by name, although b was inserted first.
    QCOMPARE(out.at(1)->stationName(), QStringLiteral("A"));
    presets.sortedByPosition(out);
    QCOMPARE(out.at(0)->stationName(), QStringLiteral("c"));
    // The same list is passed to each call without being cleared, so the size of 2 also shows that
    // old entries are replaced and not added to.
    presets.presetsForToolbarName(QStringLiteral("Top"), out);
    QCOMPARE(out.size(), 2);
    QCOMPARE(out.at(0)->stationName(), QStringLiteral("A"));
    QWidget bar;
    bar.setObjectName(QStringLiteral("Top"));
    presets.presetsForToolbar(&bar, out);
    QCOMPARE(out.size(), 2);
    // Records name their toolbar by object name: a titled toolbar finds
    // them too, and by its title as well.
    bar.setWindowTitle(QStringLiteral("Top Toolbar"));
    presets.presetsForToolbar(&bar, out);
    QCOMPARE(out.size(), 2);
    // Now only the title matches, which must be enough to find both records.
    bar.setObjectName(QStringLiteral("other"));
    bar.setWindowTitle(QStringLiteral("Top"));
    presets.presetsForToolbar(&bar, out);
    QCOMPARE(out.size(), 2);
}

void TestPresets::recentFromHistory()
{
    AppSettings::instance().SetMaxStationHistory(5);
    StationHistoryDatabase *history = StationHistoryDatabase::instance();
    const QDateTime base(QDate(2026, 1, 1), QTime(10, 0));
    for (int i = 0; i < 12; ++i) {
        Preset p = station(QStringLiteral("h%1").arg(i));
        // Five minutes apart, from h0 at 10:00 to h11 at 10:55, so the newest five are h11 down to
        // h7.
        p.setLastPlayed(base.addSecs(i * 300));
        QVERIFY(history->saveStation(p, 1));
    }
    Preset replay = station(QStringLiteral("h3"));
    // Saved last but dated 09:59, before all the others: the time of play decides what is recent,
    // not the order of saving, so h3 must stay out.
    replay.setLastPlayed(base.addSecs(-60));
    QVERIFY(history->saveStation(replay, 1));

    RecentStationList recent;
    // No recent list has been saved in this test, so its entries come from the history database,
    // cut to the limit of 5 set above.
    recent.load(true);
    QCOMPARE(recent.count(), 5);
    QList<Preset *> menu;
    recent.sortedForMenu(menu);
    QCOMPARE(menu.at(0)->stationName(), QStringLiteral("h11"));
    QCOMPARE(menu.at(4)->stationName(), QStringLiteral("h7"));

    Preset played = station(QStringLiteral("h8"));
    // A day later than the rest, so h8 moves from the middle to the front while the list stays at
    // 5.
    played.setLastPlayed(base.addDays(1));
    recent.add(played);
    QCOMPARE(recent.count(), 5);
    recent.sortedForMenu(menu);
    QCOMPARE(menu.at(0)->stationName(), QStringLiteral("h8"));
    QVERIFY(QFileInfo::exists(recent.filePath()));
    QVERIFY(QFileInfo::exists(Presets::backupPath(recent.filePath())));
    // Empties the list in memory; the file on disk must remain.
    recent.clear(false);
    QCOMPARE(recent.count(), 0);
    QVERIFY(QFileInfo::exists(recent.filePath()));
}

void TestPresets::favorites()
{
    StationFavoritesDatabase *db = StationFavoritesDatabase::instance();
    for (auto pair : {qMakePair(QStringLiteral("three"), 3), qMakePair(QStringLiteral("ten"), 10),
                      qMakePair(QStringLiteral("seven"), 7)}) {
        Preset p = station(pair.first, pair.second);
        QVERIFY(db->saveStation(p, 1));
    }
    FavoriteStations favorites;
    favorites.load();
    // Loading twice must not double the entries: still 3, not 6.
    favorites.load();
    QCOMPARE(favorites.stations().size(), 3);
    QVERIFY(favorites.stations().first()->isFavorite());
    QCOMPARE(favorites.at(0)->stationName(), QStringLiteral("ten"));
    // Index 3 is one past the last of three favourites and gives a null pointer.
    QVERIFY(favorites.at(3).isNull());
    QList<Preset *> list;
    favorites.toList(list, false);
    QCOMPARE(list.at(2)->played(), 3);

    const Preset ten = *favorites.at(0);
    // Holds on to the stored record, to show the difference below: update() changes that record in
    // place, so this pointer sees the new comment, while add() puts a new record under the id and
    // leaves this one as it was.
    const QSharedPointer<Preset> earlier = favorites.find(ten.stationId());
    Preset changed = ten;
    changed.setComment(QStringLiteral("updated"));
    favorites.update(changed);
    QCOMPARE(earlier->comment(), QStringLiteral("updated"));
    changed.setComment(QStringLiteral("added"));
    favorites.add(changed);
    QCOMPARE(earlier->comment(), QStringLiteral("updated"));
    QCOMPARE(favorites.find(ten.stationId())->comment(), QStringLiteral("added"));

    favorites.remove(station(QStringLiteral("absent")));
    QCOMPARE(favorites.stations().size(), 3);
    Preset noId;
    // A record without an id has no key to be stored under, so add() ignores it.
    favorites.add(noId);
    QCOMPARE(favorites.stations().size(), 3);

    // Presets from the most played favourites.
    Presets quick;
    quick.fillFromFavorites(favorites);
    QCOMPARE(quick.count(), 3);

    // Random picks: all of them come up, and two picks in a row may differ.
    QSet<QString> seen;
    // The loop stops as soon as all three ids were seen. With even picks, the chance of missing
    // one in 200 tries is about 3 * (2/3)^200, too small to make the test unsteady.
    for (int i = 0; i < 200 && seen.size() < 3; ++i) {
        Preset pick;
        favorites.randomStation(pick);
        seen << pick.stationId();
    }
    QCOMPARE(seen.size(), 3);
    FavoriteStations none;
    Preset untouched = station(QStringLiteral("u"));
    // With no favourites to choose from, the record passed in must come back unchanged.
    none.randomStation(untouched);
    QCOMPARE(untouched.stationName(), QStringLiteral("u"));
}

// Looks every id up after each kind of change: what find() answers is what
// the store holds under that id, whichever way the store was changed.
void TestPresets::favoriteLookupFollowsChanges()
{
    auto entry = [](const QString &id) {
        QSharedPointer<Preset> preset = QSharedPointer<Preset>::create();
        preset->setStationId(id);
        preset->setStationName(QStringLiteral("Station ") + id);
        return preset;
    };
    FavoriteStations favorites;
    // The checks read the map through this const reference, apart from the non-const access the
    // test uses for its changes, so that checking does not pass for another change.
    const FavoriteStations &store = favorites;
    QStringList ids;
    for (int i = 0; i < 300; ++i)
        ids << QString::number(i * 7919);
    // Ids of every length up to twelve, letters outside Latin-1 among them.
    for (const QString &id : {QStringLiteral("12345678"), QStringLiteral("estación ñ"), QStringLiteral("станция-12"),
                              QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("abcdefghijkl")})
        ids << id;
    // Near misses: "abcd" continues the stored "abc", and the last one differs from a stored id
    // only in its final character. They are compared with the map and not assumed missing, so the
    // empty id may be entered later on.
    const QStringList absent = {QStringLiteral("none"), QStringLiteral("1"), QString(), QStringLiteral("abcd"),
                                QStringLiteral("станция-13")};
    // The first id whose look-up differs from what the store holds.
    auto mismatch = [&] {
        for (const QString &id : ids + absent) {
            if (favorites.find(id) != store.stations().value(id))
                return QStringLiteral("id '%1'").arg(id);
        }
        return QString();
    };

    // Asked while the store is still empty, so a remembered "not found" for "0" would show up once
    // the map is filled.
    QVERIFY(favorites.find(QStringLiteral("0")).isNull());
    for (const QString &id : ids)
        favorites.stations().insert(id, entry(id));
    QCOMPARE(mismatch(), QString()); // filled through the map
    QCOMPARE(favorites.find(QStringLiteral("7919"))->stationName(), QStringLiteral("Station 7919"));

    Preset added;
    added.setStationId(QStringLiteral("new"));
    favorites.add(added);
    ids << QStringLiteral("new");
    QCOMPARE(mismatch(), QString()); // added
    QVERIFY(favorites.find(QStringLiteral("new")));

    // An import: a look-up and then the add, hundreds of times over, and an
    // id added again takes its new record.
    for (int i = 0; i < 400; ++i) {
        const QString id = QStringLiteral("imp%1").arg(i);
        // Each look-up that finds nothing comes right before the add of the same id, so neither
        // the earlier miss nor the state before the add may be kept.
        QVERIFY(favorites.find(id).isNull());
        Preset imported;
        imported.setStationId(id);
        imported.setStationName(id);
        favorites.add(imported);
        ids << id;
        QCOMPARE(favorites.find(id)->stationName(), id);
    }
    QCOMPARE(mismatch(), QString()); // imported one by one
    Preset again;
    again.setStationId(QStringLiteral("imp7"));
    again.setStationName(QStringLiteral("Again"));
    favorites.add(again);
    QCOMPARE(favorites.find(QStringLiteral("imp7"))->stationName(), QStringLiteral("Again"));
    QCOMPARE(mismatch(), QString()); // added again

    favorites.remove(*favorites.find(QStringLiteral("7919")));
    QCOMPARE(mismatch(), QString()); // removed
    QVERIFY(favorites.find(QStringLiteral("7919")).isNull());

    // Replaced, taken out and entered under an empty id through the map.
    const QSharedPointer<Preset> replacement = entry(QStringLiteral("15838"));
    // This swaps a record under an existing key, and the next two lines take one entry out and put
    // one in. The map ends up as large as before, so noticing a change by size alone would not be
    // enough.
    favorites.stations()[QStringLiteral("15838")] = replacement;
    favorites.stations().remove(QStringLiteral("23757"));
    favorites.stations().insert(QString(), entry(QString()));
    QCOMPARE(mismatch(), QString()); // changed through the map
    QCOMPARE(favorites.find(QStringLiteral("15838")), replacement);
    QVERIFY(favorites.find(QStringLiteral("23757")).isNull());
    QVERIFY(favorites.find(QString()));

    // A favourite taken out is gone at once, not kept by the look-up.
    QWeakPointer<Preset> gone = favorites.find(QStringLiteral("31676"));
    QVERIFY(!gone.isNull());
    favorites.stations().remove(QStringLiteral("31676"));
    QVERIFY(gone.isNull());

    favorites.stations().clear();
    // The id list still names everything ever stored, so this asks for each of them and must find
    // none.
    QCOMPARE(mismatch(), QString()); // cleared
    QVERIFY(favorites.find(QStringLiteral("new")).isNull());
}

// The toolbar test creates a QWidget, which needs the widget application object that this macro
// sets up.
QTEST_MAIN(TestPresets)
#include "tst_presets.moc"
