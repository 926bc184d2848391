// The program-wide index of stations: one shared preset per station id,
// filled by the preset lists as they are read, and the favourite folders.
#include "presets/presets.h"
#include "settingsfixture.h"
#include "presets/favoritesindex.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Builds a preset with one stream whose URL is a loopback prefix plus the id, so presets with
// different ids also differ in their stream. The default folder is a null string, which stands for
// a station in no folder.
PresetPtr makePreset(const QString &id, const QString &name, const QString &folder = QString())
{
    PresetPtr preset = PresetPtr::create();
    preset->setStationId(id);
    preset->setStationName(name);
    preset->setFolder(folder);
    PresetStream stream;
    stream.setUrl(QStringLiteral("http://127.0.0.1:9/") + id);
    preset->addStream(stream, true);
    return preset;
}

} // namespace

// Qt Test runs initTestCase first and then the other slots in the order declared. The index is
// program-wide and is not emptied between them, so the tests use ids of their own and compare
// sizes with a count taken beforehand.
class TestFavoritesIndex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theLaterRegistrationWins();
    void foldersOnceInTheOrderFirstMet();
    void sharedPresetIsTheRegisteredOne();
    void sharedPresetOfANewStationIsEntered();
    void stationsWithoutIdStayApart();
    void listsReadFromFilesEnterTheirOwnRecords();

private:
    // Held by the test object so that the settings made in initTestCase last through the tests
    // that follow.
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestFavoritesIndex::initTestCase()
{
    m_settings = std::make_unique<SettingsFixture>();
    installFavoriteIndex();
}

void TestFavoritesIndex::theLaterRegistrationWins()
{
    const PresetPtr first = makePreset(QStringLiteral("dup-1"), QStringLiteral("First"));
    const PresetPtr second = makePreset(QStringLiteral("dup-1"), QStringLiteral("Second"));
    const int before = favoriteIndexSize();
    registerFavoriteStation(first);
    registerFavoriteStation(second);
    // Two registrations under one id add one entry: the second replaces the first instead of
    // standing beside it.
    QCOMPARE(favoriteIndexSize(), before + 1);
    QCOMPARE(findFavoriteStation(QStringLiteral("dup-1")).data(), second.data());
    // Holders of the replaced object keep it.
    QCOMPARE(first->stationName(), QStringLiteral("First"));
    // An id never met and a null id both give a null pointer, so a caller has to test the result
    // before using it.
    QVERIFY(!findFavoriteStation(QStringLiteral("never-seen")));
    QVERIFY(!findFavoriteStation(QString()));
}

void TestFavoritesIndex::foldersOnceInTheOrderFirstMet()
{
    // The check at the end compares the whole list, so folders left by earlier registrations have
    // to go first.
    favoriteFolders().clear();
    registerFavoriteStation(makePreset(QStringLiteral("f-1"), QStringLiteral("A"), QStringLiteral("Rock")));
    registerFavoriteStation(makePreset(QStringLiteral("f-2"), QStringLiteral("B"), QStringLiteral("Jazz")));
    registerFavoriteStation(makePreset(QStringLiteral("f-3"), QStringLiteral("C"), QStringLiteral("Rock")));
    // A preset without a folder must not put an empty name into the list.
    registerFavoriteStation(makePreset(QStringLiteral("f-4"), QStringLiteral("D")));
    addFavoriteFolder(QStringLiteral("rock")); // exact comparison: a folder of its own
    QCOMPARE(favoriteFolders(), QStringList({QStringLiteral("Rock"), QStringLiteral("Jazz"), QStringLiteral("rock")}));
}

void TestFavoritesIndex::sharedPresetIsTheRegisteredOne()
{
    const PresetPtr registered = makePreset(QStringLiteral("sh-1"), QStringLiteral("Old name"));
    registerFavoriteStation(registered);
    const int before = favoriteIndexSize();
    const PresetPtr given = makePreset(QStringLiteral("sh-1"), QStringLiteral("New name"), QStringLiteral("Talk"));
    favoriteFolders().clear();
    // The given preset has the id of a registered one. The registered object comes back and takes
    // over the new name, so whoever already holds it sees the change.
    const PresetPtr shared = sharedStationPreset(given.data());
    QCOMPARE(shared.data(), registered.data());
    QCOMPARE(registered->stationName(), QStringLiteral("New name"));
    QCOMPARE(favoriteIndexSize(), before);
    // Handing in the registered object itself changes nothing.
    QCOMPARE(sharedStationPreset(registered.data()).data(), registered.data());
    QCOMPARE(registered->stationName(), QStringLiteral("New name"));
    // The given preset names the folder Talk, yet the list is still empty: sharing a station does
    // not add its folder, while registering does.
    QVERIFY(favoriteFolders().isEmpty());
    QVERIFY(!sharedStationPreset(nullptr));
}

void TestFavoritesIndex::sharedPresetOfANewStationIsEntered()
{
    favoriteFolders().clear();
    const PresetPtr given = makePreset(QStringLiteral("sh-new"), QStringLiteral("Fresh"), QStringLiteral("News"));
    const PresetPtr shared = sharedStationPreset(given.data());
    QVERIFY(shared);
    // The object entered is the returned one, not the caller's. Code that wants its later changes
    // seen through the index has to go on with the returned preset.
    QVERIFY(shared.data() != given.data());
    QCOMPARE(shared->stationName(), QStringLiteral("Fresh"));
    QCOMPARE(findFavoriteStation(QStringLiteral("sh-new")).data(), shared.data());
    // No folder is added on this road.
    QVERIFY(favoriteFolders().isEmpty());
}

void TestFavoritesIndex::stationsWithoutIdStayApart()
{
    // An empty id cannot serve as a key: if it did, B would be taken for A. Registering and
    // sharing such presets must leave the count as it was, while sharing still returns a separate
    // object for each.
    const int before = favoriteIndexSize();
    const PresetPtr a = makePreset(QString(), QStringLiteral("No id A"));
    const PresetPtr b = makePreset(QString(), QStringLiteral("No id B"));
    registerFavoriteStation(a);
    const PresetPtr sharedA = sharedStationPreset(a.data());
    const PresetPtr sharedB = sharedStationPreset(b.data());
    QVERIFY(sharedA && sharedB);
    QVERIFY(sharedA.data() != sharedB.data());
    QCOMPARE(sharedA->stationName(), QStringLiteral("No id A"));
    QCOMPARE(sharedB->stationName(), QStringLiteral("No id B"));
    QCOMPARE(favoriteIndexSize(), before);
}

void TestFavoritesIndex::listsReadFromFilesEnterTheirOwnRecords()
{
    Presets written;
    written.add(*makePreset(QStringLiteral("file-1"), QStringLiteral("One")));
    written.add(*makePreset(QStringLiteral("file-2"), QStringLiteral("Two")));
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    QVERIFY(written.writeXml(&buffer));

    Presets read;
    // Writing leaves the buffer positioned at its end, so it is rewound before each reading.
    buffer.seek(0);
    QVERIFY(read.readXml(&buffer, true));
    QCOMPARE(read.count(), 2);
    // The index holds the list's own records: one object per station.
    QCOMPARE(findFavoriteStation(QStringLiteral("file-1")).data(), read.find(QStringLiteral("file-1")).data());
    QCOMPARE(findFavoriteStation(QStringLiteral("file-2")).data(), read.find(QStringLiteral("file-2")).data());

    // A list read for an import stays out of the index.
    Presets imported;
    // Has to be set before readXml, because the records are entered while the list is being read.
    imported.setSkipFavoriteIndex(true);
    buffer.seek(0);
    QVERIFY(imported.readXml(&buffer, true));
    // The index still answers with the record of the first list, although the second one has read
    // the same id.
    QVERIFY(findFavoriteStation(QStringLiteral("file-1")).data() != imported.find(QStringLiteral("file-1")).data());
}

// The test class is declared in a .cpp file, so its moc output is included below, after the class
// is complete.
QTEST_MAIN(TestFavoritesIndex)
#include "tst_favoritesindex.moc"
