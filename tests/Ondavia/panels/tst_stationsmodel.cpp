// The station item model: its two ways (flat and grouped) under Qt's model
// checker, the group rows it files stations under, what its cells answer,
// the orders it sorts by, the favourite mark it takes from the window's
// favourites, and the "text/station_id" drag format.
#include "core/programobjects.h"
#include "core/sharedicons.h"
#include "fakemainwindow.h"
#include "presets/favoritestations.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "presets/stationdragdata.h"
#include "panels/stationsmodel.h"
#include "presets/stationsorting.h"
#include "settingsfixture.h"
#include "presets/favoritesindex.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTreeView>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A station described in one line: "name;key=value;..." with keys genre,
// country, state, kbps, played, folder, meta, comment, added, last (days
// after 2020-01-01; "added" and "last" stay unset without a key).
std::unique_ptr<Preset> station(const QString &spec)
{
    // Empty parts are kept, so a text that begins with ";" describes a station without a name.
    const QStringList parts = spec.split(QLatin1Char(';'));
    auto preset = std::make_unique<Preset>();
    preset->setStationName(parts.value(0));
    PresetStream stream;
    // The address is made from the name, so lookups() can find a station by URL. Stations of the
    // same name share both address and id.
    stream.setUrl(QStringLiteral("http://127.0.0.1:9/") + parts.value(0));
    stream.setStreamTypeName(QStringLiteral("MP3"));
    // Noon keeps the time away from midnight. "last=3" means 4 January 2020, which is the day the
    // grouping test expects.
    const QDateTime base(QDate(2020, 1, 1), QTime(12, 0));
    // A new record was played now; these are played only when they say so.
    preset->setLastPlayed(QDateTime());
    for (const QString &part : parts.mid(1)) {
        // The key ends at the first "=" and the value is all that follows, so a value may hold "="
        // itself, as the "<img src=x>" comment does. A key without "=", such as "meta", has an
        // empty value. Unknown keys are passed over, so a mistyped one just leaves its field
        // unset.
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("genre"))
            preset->setGenre(value);
        else if (key == QLatin1String("country"))
            preset->setCountry(value);
        else if (key == QLatin1String("state"))
            preset->setCountryState(value);
        else if (key == QLatin1String("kbps"))
            stream.setBitrateText(value);
        else if (key == QLatin1String("played"))
            preset->setPlayed(value.toInt());
        else if (key == QLatin1String("folder"))
            preset->setFolder(value);
        else if (key == QLatin1String("meta"))
            stream.setMetadata(true);
        else if (key == QLatin1String("comment"))
            preset->setComment(value);
        else if (key == QLatin1String("added"))
            preset->setDateAdded(base.addDays(value.toInt()));
        else if (key == QLatin1String("last"))
            preset->setLastPlayed(base.addDays(value.toInt()));
    }
    // Handed over only after the loop, because "kbps" and "meta" still write to the stream inside
    // it.
    preset->addStream(stream, true);
    preset->setStationId(QStringLiteral("ID_") + parts.value(0));
    return preset;
}

// The stations and the pointer list a model is given by address. The model sorts that very list,
// so a StationList has to be declared before its model and outlive it.
struct StationList
{
    // Owns the stations in the order of the specs. Sorting moves only the pointers in the other
    // list, never these.
    std::vector<std::unique_ptr<Preset>> records;
    QList<Preset *> list;

    // Each station has its own place on the heap, so the pointers stay good while the vector
    // grows.
    explicit StationList(const QStringList &specs)
    {
        for (const QString &spec : specs) {
            records.push_back(station(spec));
            list << records.back().get();
        }
    }
    // Names in the present order of the pointer list. As a sort reorders that list in place, this
    // is how the tests see its result.
    QStringList names() const
    {
        QStringList out;
        for (const Preset *p : list)
            out << p->stationName();
        return out;
    }
};

// Adds ids 0 to 10 in order, so the position of a shown column equals its id. The tests count on
// this when they read, say, cell 8 for the play count.
void addAllColumns(StationsModel &model)
{
    for (int id = 0; id <= 10; ++id)
        model.addColumn(id);
}

// The top level of a grouped model as text: "Group(n)" for a group row with
// n rows under it, "=Name" for a station row.
QStringList topLevel(const StationsModel &model)
{
    // The number in "Group(n)" is that of the direct children. With states under a country it
    // counts the states, not the stations.
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (model.data(index, StationsModel::GroupRowRole).toInt() == 1)
            out << QStringLiteral("%1(%2)").arg(model.data(index).toString()).arg(model.rowCount(index));
        else
            out << QLatin1Char('=') + model.data(index).toString();
    }
    return out;
}

QStringList namesUnder(const StationsModel &model, const QModelIndex &group)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(group); ++row)
        out << model.data(model.index(row, 0, group)).toString();
    return out;
}

// Lets the drag tests write bytes as readable hex digits, two to a byte.
QByteArray hex(const QString &text)
{
    return QByteArray::fromHex(text.toLatin1());
}

// Renders the text as a rich text tooltip would. Markup that was not escaped would vanish here or
// turn into formatting, so comparing the plain result with the original text reveals it.
QString plainOf(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace

class TestStationsModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so every row starts with its own settings.
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }

    // QtTest pairs a slot ending in "_data" with the test of the same name, and runs that test
    // once for each row it adds.
    void checkedByQt_data();
    void checkedByQt();
    void grouping_data();
    void grouping();
    void countryStatesUnderTheirCountry();
    void roles_data();
    void roles();
    void outsideTextsArePlainInTooltips();
    void favoriteMarkFromTheWindowsFavorites();
    void headerAndColumns();
    void lookups();
    void disabledSortKeepsTheList();

    void sorting_data();
    void sorting();
    void ordersAreStrictWeak();

    void dragOfOneRow();
    void dragBytes();
    void readsBothForms();
    void hostileDropData_data();
    void hostileDropData();
    void drops();
    void dropThroughAView();

private:
    // Lives from init() to cleanup(), that is, for a single test row.
    std::unique_ptr<SettingsFixture> m_settings;
};

// Somewhere among the six, each field but the name is empty or missing, and the names mix upper
// and lower case. Play counts run from 0 to 5000 and bitrates from none to 320, so grouping by any
// of these columns yields several groups.
static const QStringList kMixed = {
    QStringLiteral("Alpha;genre=Rock;country=France;state=;kbps=64;played=3;folder=Work;last=1;added=5;comment=Morning"),
    QStringLiteral("bravo;genre=Jazz;country=Germany;state=Bavaria;kbps=128;played=700;meta"),
    QStringLiteral("Charlie;genre=Rock;country=;kbps=320;played=60;folder=Home;last=3"),
    QStringLiteral("delta;genre=Pop;country=France;state=Alsace;kbps=96;played=5000;folder=Work;last=1;added=2"),
    QStringLiteral("Echo;genre=;country=Spain;kbps=;played=0;meta;comment=Evening"),
    QStringLiteral("alpha two;genre=Pop;country=Germany;state=Bavaria;kbps=256;played=50;last=2"),
};

void TestStationsModel::checkedByQt_data()
{
    // The column whose values make the groups, given by its id; -1 asks for a flat list.
    QTest::addColumn<int>("groupColumn");
    QTest::newRow("flat") << -1;
    QTest::newRow("letter") << 0;
    QTest::newRow("genre") << 1;
    QTest::newRow("country") << 2;
    QTest::newRow("bitrate") << 5;
    QTest::newRow("last played") << 6;
    QTest::newRow("played") << 8;
    QTest::newRow("folder") << 9;
}

// Every change the owner drives (a new list, sorts by every column in both
// orders, an emptied list) keeps the model consistent for its views.
void TestStationsModel::checkedByQt()
{
    QFETCH(int, groupColumn);
    StationList stations(kMixed);
    StationsModel model;
    // Attached before the columns and the list are set, so it watches every signal of the model
    // from the start. In this mode a broken rule fails the running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    addAllColumns(model);
    model.setSource(&stations.list, QFont(), groupColumn, true);
    for (int column = 0; column <= 10; ++column) {
        model.sort(column, Qt::AscendingOrder);
        model.sort(column, Qt::DescendingOrder);
    }
    // stationCount() counts stations, not rows, so it is 6 in the flat way and in every grouped
    // one.
    QCOMPARE(model.stationCount(), kMixed.size());
    // The model keeps working on the list it was given, so this one must stay alive until
    // setSource() replaces it below.
    QList<Preset *> empty;
    model.setSource(&empty, QFont(), groupColumn, false);
    // In the grouped way the rows are read only after a sort, here and in the other tests:
    // setSource() first, then sort(), then the rows.
    model.sort(0);
    QCOMPARE(model.rowCount(), 0);
    model.setSource(&stations.list, QFont(), groupColumn, false);
    model.sort(2);
    QVERIFY(model.rowCount() > 0);
}

void TestStationsModel::grouping_data()
{
    QTest::addColumn<QStringList>("stations");
    QTest::addColumn<int>("groupColumn");
    QTest::addColumn<int>("sortColumn");
    // The sort order travels as an int and is cast back in grouping(), which spares the test a
    // metatype for the enum.
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");

    // 96 falls in Low, 128 in Medium and 320 in High. Sorted by name the stations would bring up
    // High first, yet the bands are expected from low to high: their order is their own and not
    // that of the stations.
    const QStringList bitrates = {"a;kbps=320", "b;kbps=96", "c;kbps=128"};
    QTest::newRow("bitrate bands") << bitrates << 5 << 0 << int(Qt::AscendingOrder)
                                   << QStringList{"Low(1)", "Medium(1)", "High(1)"};
    // Only when the bitrate column itself is sorted downwards do the bands turn round.
    QTest::newRow("bitrate bands by bitrate, descending")
        << bitrates << 5 << 5 << int(Qt::DescendingOrder) << QStringList{"High(1)", "Medium(1)", "Low(1)"};

    // 10 counts as Low, 100 as Medium and 1000 as High. Unlike the bitrate bands, these keep High
    // on top for both directions and for another sort column, as the three rows show.
    const QStringList counts = {"a;played=10", "b;played=100", "c;played=1000"};
    QTest::newRow("play counts ascending") << counts << 8 << 8 << int(Qt::AscendingOrder)
                                           << QStringList{"High(1)", "Medium(1)", "Low(1)"};
    QTest::newRow("play counts descending") << counts << 8 << 8 << int(Qt::DescendingOrder)
                                            << QStringList{"High(1)", "Medium(1)", "Low(1)"};
    QTest::newRow("play counts by name") << counts << 8 << 0 << int(Qt::AscendingOrder)
                                         << QStringList{"High(1)", "Medium(1)", "Low(1)"};

    // Sorted by bitrate, "ABC" comes first and names the group.
    QTest::newRow("first letter, any case") << QStringList{"abc;kbps=128", "ABC;kbps=64", "bcd;kbps=32"} << 0 << 5
                                            << int(Qt::AscendingOrder) << QStringList{"A(2)", "b(1)"};
    // Now "abc" has the lower bitrate, comes first and gives the group its small "a". The title is
    // the letter of the first station filed, not a folded one.
    QTest::newRow("first letter, any case, other way round")
        << QStringList{"abc;kbps=64", "ABC;kbps=128"} << 0 << 5 << int(Qt::AscendingOrder) << QStringList{"a(2)"};

    // Stations without a country get no group. They stand as rows of their own at the top, and the
    // countries follow by name although Spain belongs to the first station.
    QTest::newRow("no country above the groups")
        << QStringList{"a;country=Spain", "b;country=", "c;country=France", "d;country="} << 2 << 0
        << int(Qt::AscendingOrder) << QStringList{"=b", "=d", "France(1)", "Spain(1)"};

    // Unlike a missing country, a missing folder makes a group, with an empty title. It is placed
    // as if named "z", so after Yellow upwards and before it downwards.
    QTest::newRow("no folder sorts as z") << QStringList{"a;folder=Yellow", "b;folder=", "c;folder=Apple"} << 9 << 0
                                          << int(Qt::AscendingOrder) << QStringList{"Apple(1)", "Yellow(1)", "(1)"};
    QTest::newRow("no folder sorts as z, descending")
        << QStringList{"a;folder=Yellow", "b;folder=", "c;folder=Apple"} << 9 << 9 << int(Qt::DescendingOrder)
        << QStringList{"(1)", "Yellow(1)", "Apple(1)"};

    // "Rock" and "rock" share one group. Its title is taken from the station at 64 kbps, which the
    // sort by bitrate puts before the one at 128.
    QTest::newRow("genres, one group per genre")
        << QStringList{"a;genre=Rock;kbps=64", "b;genre=Jazz", "c;genre=rock;kbps=128", "d;genre="} << 1 << 5
        << int(Qt::AscendingOrder) << QStringList{"=d", "Jazz(1)", "Rock(2)"};

    // A group is one calendar day: last=1 is 2 January and last=3 is 4 January, with two stations.
    // The days run from the oldest even though the names are sorted downwards, and the station
    // never played stays above them. The titles are built with the system locale, so the row holds
    // in any language.
    QTest::newRow("last played days, oldest first")
        << QStringList{"a;last=3", "b;last=1", "c", "d;last=3"} << 6 << 0 << int(Qt::DescendingOrder)
        << QStringList{"=c", QLocale::system().toString(QDate(2020, 1, 2), QStringLiteral("dd-MMM-yyyy")) + "(1)",
                       QLocale::system().toString(QDate(2020, 1, 4), QStringLiteral("dd-MMM-yyyy")) + "(2)"};

    // Column 3 makes no groups, so the stations come out as a flat, sorted list.
    QTest::newRow("no grouping for other columns") << QStringList{"b", "a"} << 3 << 0 << int(Qt::AscendingOrder)
                                                    << QStringList{"=a", "=b"};
}

void TestStationsModel::grouping()
{
    QFETCH(QStringList, stations);
    QFETCH(int, groupColumn);
    QFETCH(int, sortColumn);
    QFETCH(int, order);
    QFETCH(QStringList, expected);

    StationList list(stations);
    StationsModel model;
    addAllColumns(model);
    model.setSource(&list.list, QFont(), groupColumn, false);
    // The spy starts after setSource(), so it counts only what the sort sends: one reset for one
    // sort.
    QSignalSpy reset(&model, &StationsModel::signal_Reset);
    model.sort(sortColumn, Qt::SortOrder(order));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(topLevel(model), expected);
}

void TestStationsModel::countryStatesUnderTheirCountry()
{
    StationList list({"a;country=USA;state=Texas", "b;country=USA;state=Ohio", "c;country=USA;state=Texas"});
    StationsModel model;
    addAllColumns(model);
    model.setSource(&list.list, QFont(), 2, false);
    // Sorted by location, states get rows of their own under the country.
    model.sort(2, Qt::AscendingOrder);
    // The 2 stands for the two states. The stations are one level further down.
    QCOMPARE(topLevel(model), QStringList{"USA(2)"});
    const QModelIndex usa = model.index(0, 0);
    QCOMPARE(namesUnder(model, usa), (QStringList{"Ohio", "Texas"}));
    // Row 1 under the country is Texas, as the states are sorted by name, and it holds the two
    // stations that name it.
    QCOMPARE(namesUnder(model, model.index(1, 0, usa)), (QStringList{"a", "c"}));
    // Sorted by another column, the stations sit right under the country.
    model.sort(0, Qt::AscendingOrder);
    // The three stations are now direct children, since the state rows are gone.
    QCOMPARE(topLevel(model), QStringList{"USA(3)"});

    // The station index finds a grouped station's own row.
    const QModelIndex c = model.indexOfStation(QStringLiteral("ID_c"));
    // The index is asked for after the last sort, because a reset makes earlier ones worthless. It
    // lies under the country, not at the top level.
    QVERIFY(c.isValid());
    QCOMPARE(model.presetFromIndex(c)->stationName(), QStringLiteral("c"));
    QVERIFY(!model.presetFromIndex(usa));
    // Every cell of a station's row leads to the same station. The list was last sorted by name,
    // so c is at position 2.
    QCOMPARE(model.presetFromIndex(c.sibling(c.row(), 5)), list.list.at(2));
}

void TestStationsModel::roles_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("largeRows");
    QTest::addColumn<bool>("textHidden");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alignment");

    const int left = int(Qt::AlignTop | Qt::AlignLeft);
    // Up to 999 the number is shown as it is. From 1000 on it is cut to whole thousands, never
    // rounded up: 1500 gives "1k" and 12999 gives "12k".
    QTest::newRow("played below 1000") << "a;played=999" << 8 << false << false << "999" << QSize(20, 20) << left;
    QTest::newRow("played 1k") << "a;played=1500" << 8 << false << false << "1k" << QSize(20, 20) << left;
    QTest::newRow("played 12k") << "a;played=12999" << 8 << false << false << "12k" << QSize(20, 20) << left;
    QTest::newRow("large rows") << "a" << 0 << true << false << "a" << QSize(40, 40) << left;
    // A comment makes the size hint 38 by 38 instead of 40 by 40. The "text hidden" row shows the
    // same value with small rows and in another column.
    QTest::newRow("comment row") << "a;comment=c" << 0 << true << false << "a" << QSize(38, 38) << left;
    QTest::newRow("bitrate right") << "a;kbps=128" << 5 << false << false << "128"
                                   << QSize(20, 20) << int(Qt::AlignTop | Qt::AlignRight);
    // The cell has an empty text but still a valid value, unlike a cell whose text is hidden.
    QTest::newRow("meta centred") << "a;meta" << 4 << false << false << ""
                                  << QSize(20, 20) << int(Qt::AlignTop | Qt::AlignHCenter);
    // The "loud" comes from the user tags that roles() sets on every station. Only the genre
    // column adds them to its text.
    QTest::newRow("genre with user tags") << "a;genre=Rock" << 1 << false << false << "Rock, loud"
                                          << QSize(20, 20) << left;
    QTest::newRow("text hidden") << "a;kbps=128;comment=x" << 5 << false << true << ""
                                 << QSize(38, 38) << int(Qt::AlignTop | Qt::AlignRight);
    QTest::newRow("text hidden, name") << "a" << 0 << true << true << "" << QSize(40, 40) << left;
}

void TestStationsModel::roles()
{
    QFETCH(QString, spec);
    QFETCH(int, column);
    QFETCH(bool, largeRows);
    QFETCH(bool, textHidden);
    QFETCH(QString, display);
    QFETCH(QSize, size);
    QFETCH(int, alignment);

    StationList list({spec});
    list.list.first()->setUserTags(QStringLiteral("loud"));
    StationsModel model;
    addAllColumns(model);
    // setSource() is later given a default QFont, and the cells must still use the family set
    // here.
    QFont font(QStringLiteral("Sans"), 9);
    model.setFonts(font);
    model.setLargeRows(largeRows);
    model.setTextHidden(textHidden);
    model.setSource(&list.list, QFont(), -1, false);
    const QModelIndex cell = model.index(0, column);

    QCOMPARE(model.data(cell).toString(), display);
    // Hidden text means an invalid value, not an empty string. The meta row, empty but valid,
    // needs this second check.
    QCOMPARE(model.data(cell).isValid(), !textHidden);
    // Without text, no icon either.
    if (textHidden)
        QVERIFY(!model.data(cell, Qt::DecorationRole).isValid());
    QCOMPARE(model.data(cell, Qt::SizeHintRole).toSize(), size);
    // The icon size follows the large rows setting alone. A comment changes the row's size hint
    // but not this.
    QCOMPARE(model.data(cell, StationsModel::DecorationSizeRole).toSize(),
             largeRows ? QSize(40, 40) : QSize(20, 20));
    QCOMPARE(model.data(cell, Qt::TextAlignmentRole).toInt(), alignment);
    const QFont cellFont = qvariant_cast<QFont>(model.data(cell, Qt::FontRole));
    // Only the name column is bold.
    QCOMPARE(cellFont.bold(), column == 0);
    QCOMPARE(cellFont.family(), font.family());
    // This role carries the address of the station as a number, so it is good only as long as the
    // station lives.
    QCOMPARE(model.data(cell, StationsModel::PresetRole).value<quint64>(),
             quint64(reinterpret_cast<quintptr>(list.list.first())));
    // A role the model does not know gives an invalid value.
    QVERIFY(!model.data(cell, Qt::UserRole + 10).isValid());
}

// The name cell's icon marks the favourites of the window the model serves,
// not the program's own list, which counts only while no window is there.
void TestStationsModel::favoriteMarkFromTheWindowsFavorites()
{
    loadSharedIcons(0);
    // Without this check the test could pass for nothing: with null or equal icons, a marked row
    // and an unmarked one would give the same key.
    QVERIFY(!g_iconFavorites.isNull() && g_iconFavorites.cacheKey() != g_iconRadioStation.cacheKey());
    StationList list({"a", "b"});
    // The program's list gets station a and the window's list gets b, so the row that is marked
    // tells which of the two was asked.
    g_favoriteStations.add(*list.list.at(0));
    // Builds a new model on each call, so the icons are those for the window present at that
    // moment. Copies of an icon share its cache key, which makes the key fit for comparing.
    auto iconKeys = [&](bool markFavorites) {
        StationsModel model;
        addAllColumns(model);
        model.setSource(&list.list, QFont(), -1, markFavorites);
        QList<qint64> keys;
        for (int row = 0; row < model.rowCount(); ++row)
            keys << qvariant_cast<QIcon>(model.data(model.index(row, 0), Qt::DecorationRole)).cacheKey();
        return keys;
    };
    const qint64 favorite = g_iconFavorites.cacheKey();
    const qint64 plain = g_iconRadioStation.cacheKey();
    {
        // The window lives only inside this block. After it the program's own list counts again.
        TestSupport::FakeMainWindow window;
        FavoriteStations windowFavorites;
        windowFavorites.add(*list.list.at(1));
        window.favoritesStore = &windowFavorites;
        QCOMPARE(iconKeys(true), (QList<qint64>{plain, favorite}));
        QCOMPARE(iconKeys(false), (QList<qint64>{plain, plain}));
        // A window without favourites marks nothing. The program's list must not step in while a
        // window is there, or a would be marked.
        window.favoritesStore = nullptr;
        QCOMPARE(iconKeys(true), (QList<qint64>{plain, plain}));
    }
    QCOMPARE(iconKeys(true), (QList<qint64>{favorite, plain}));
    // The list is global and outlives the test. Left in, station a would still be a favourite for
    // the tests that follow.
    g_favoriteStations.stations().clear();
}

// Comments, genres and tags come from station directories: a tooltip shows
// them as the text they are.
void TestStationsModel::outsideTextsArePlainInTooltips()
{
    // The markup holds no ";", which would end the field. Its "=" does no harm, as only the first
    // one splits key from value.
    StationList list({"a;genre=<b>Rock</b>;comment=<img src=x>Hi</img> & <i>you</i>;played=7"});
    list.list.first()->setTags(QStringLiteral("<u>loud</u>"));
    StationsModel model;
    addAllColumns(model);
    model.setSource(&list.list, QFont(), -1, false);
    QCOMPARE(plainOf(model.data(model.index(0, 0), Qt::ToolTipRole).toString()),
             QStringLiteral("<img src=x>Hi</img> & <i>you</i>"));
    // The genre tooltip joins genre and tags with a comma. These tags are set with setTags(),
    // while the cell text checked in roles() takes its addition from the user tags.
    QCOMPARE(plainOf(model.data(model.index(0, 1), Qt::ToolTipRole).toString()),
             QStringLiteral("<b>Rock</b>, <u>loud</u>"));
    QCOMPARE(model.data(model.index(0, 8), Qt::ToolTipRole).toString(), QStringLiteral("Played 7 times"));
    // Compared without plainOf(): the status tip carries the raw text, so it is not escaped as the
    // tooltip is.
    QCOMPARE(model.data(model.index(0, 10), Qt::StatusTipRole).toString(),
             QStringLiteral("<img src=x>Hi</img> & <i>you</i>"));
    QCOMPARE(model.data(model.index(0, 5), Qt::ToolTipRole).toString(), QString());
}

void TestStationsModel::headerAndColumns()
{
    StationsModel model;
    // Positions with no column answer -1. Here that is even position 0, as no column has been
    // added yet.
    QCOMPARE(model.columnAt(0), -1);
    model.addColumn(StationsModel::ColumnName);
    model.addColumn(StationsModel::ColumnBitrate);
    model.addColumn(StationsModel::ColumnComment);
    QCOMPARE(model.shownColumnCount(), 3);
    // columnAt() turns a shown position into a column id. With only three columns added the two
    // differ, which a model with all columns would not reveal.
    QCOMPARE(model.columnAt(1), int(StationsModel::ColumnBitrate));
    QCOMPARE(model.columnAt(3), -1);
    QCOMPARE(model.columnAt(-1), -1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Bitrate"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Comment"));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::SizeHintRole).toSize(), QSize(60, 0));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    // The signal has a Qt::Orientation argument, and the spy can store it only if the type is
    // registered.
    qRegisterMetaType<Qt::Orientation>();
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    // The call reports success and sends the signal, but the header text stays that of the column.
    QVERIFY(model.setHeaderData(2, Qt::Horizontal, QStringLiteral("x")));
    QCOMPARE(header.count(), 1);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Comment"));

    StationList list({"a", "b"});
    model.setSource(&list.list, QFont(), -1, false);
    QCOMPARE(model.columnCount(), 3);
    // Rows and texts cannot be edited through the model. They change through setSource(), sort()
    // and refreshStation().
    QVERIFY(!model.insertRows(0, 1));
    QVERIFY(!model.removeRows(0, 1));
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("x")));
    QCOMPARE(model.stationCount(), 2);
    // A station row can be dragged but takes no drop; only group rows have the drop flag, see
    // drops().
    QCOMPARE(model.flags(model.index(0, 0)),
             Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    // The invalid index stands for the empty space of a view. Without flags it takes no drop,
    // which agrees with dropMimeData() refusing an invalid parent.
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QCOMPARE(model.supportedDropActions(), Qt::CopyAction | Qt::LinkAction);
    QCOMPARE(model.mimeTypes(), QStringList{"text/station_id"});
}

void TestStationsModel::lookups()
{
    // The third station has the name and so the id of the first. presetById() must give the first
    // of the two.
    StationList list({"a;kbps=64", "b", "a"});
    StationsModel model;
    addAllColumns(model);
    // Lookups have to work before any list is set.
    QVERIFY(!model.presetAt(0));
    QCOMPARE(model.stationCount(), 0);
    model.setSource(&list.list, QFont(), -1, false);
    QCOMPARE(model.presetAt(1), list.list.at(1));
    QVERIFY(!model.presetAt(3));
    QVERIFY(!model.presetAt(-1));
    QCOMPARE(model.presetById(QStringLiteral("ID_a")), list.list.at(0));
    QCOMPARE(model.presetByUrl(QStringLiteral("http://127.0.0.1:9/b")), list.list.at(1));
    QVERIFY(!model.presetByUrl(QStringLiteral("http://127.0.0.1:9/c")));
    QVERIFY(model.containsStation(QStringLiteral("ID_b")));
    QVERIFY(!model.containsStation(QStringLiteral("ID_c")));
    // A flat row is found by its station as well.
    QCOMPARE(model.indexOfStation(QStringLiteral("ID_b")), model.index(1, 0));
    QVERIFY(!model.indexOfStation(QStringLiteral("ID_c")).isValid());
    QCOMPARE(model.firstIndex(), model.index(0, 0));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // A refresh reports one change, for the row of that station. An id that is not in the list
    // reports nothing, so the count stays at 1 below.
    model.refreshStation(QStringLiteral("ID_b"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1, 0));
    model.refreshStation(QStringLiteral("ID_none"));
    QCOMPARE(changed.count(), 1);

    // The index's shared record of the station is copied over the list's.
    auto shared = PresetPtr::create(*list.list.at(1));
    shared->setStationName(QStringLiteral("b renamed"));
    shared->setPlayed(41);
    // The copy has the id ID_b too, and by that id the refresh finds it. Its name and play count
    // differ from the list's record, so the values below can only have come from it.
    registerFavoriteStation(shared);
    model.refreshStation(QStringLiteral("ID_b"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("b renamed"));
    // The record in the list is itself overwritten and the pointer stays the same, so others
    // holding it see the new values too.
    QCOMPARE(list.list.at(1)->played(), 41);
    QCOMPARE(list.list.at(0)->stationName(), QStringLiteral("a"));
    model.emitDataChanged(model.index(0, 3));
    QCOMPARE(changed.count(), 3);
}

void TestStationsModel::disabledSortKeepsTheList()
{
    StationList list({"c", "a", "b"});
    StationsModel model;
    addAllColumns(model);
    model.setSource(&list.list, QFont(), -1, false);
    // While disabled, a sort leaves the owner's list in its order. This matters because a sort
    // otherwise rewrites that list.
    model.setSortingDisabled(true);
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(list.names(), (QStringList{"c", "a", "b"}));
    model.setSortingDisabled(false);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(list.names(), (QStringList{"a", "b", "c"}));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("a"));

    // Grouped and disabled, the standard sort meets station items that
    // never claim to be less than another.
    model.setSource(&list.list, QFont(), 0, false);
    // This sort, still enabled, builds the groups. All genres are empty, so the names decide and
    // the list stays a, b, c.
    model.sort(1);
    model.setSortingDisabled(true);
    model.sort(0, Qt::DescendingOrder);
    // Sorted downwards the list would read c, b, a. It keeps its order, so the disabled sort did
    // not touch it in the grouped way either.
    QCOMPARE(list.names(), (QStringList{"a", "b", "c"}));
}

void TestStationsModel::sorting_data()
{
    QTest::addColumn<QStringList>("stations");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("groupColumn");
    QTest::addColumn<QStringList>("ascending");
    QTest::addColumn<QStringList>("descending");

    QTest::newRow("names") << QStringList{"b", "c", "a"} << 0 << -1 << QStringList{"a", "b", "c"}
                           << QStringList{"c", "b", "a"};
    // In a flat list only the name breaks the tie: x comes before z although its country, Zambia,
    // comes after Albania.
    QTest::newRow("equal genres, flat: names")
        << QStringList{"z;genre=Rock;country=Albania", "y;genre=Jazz", "x;genre=Rock;country=Zambia"} << 1 << -1
        << QStringList{"y", "x", "z"} << QStringList{"z", "x", "y"};
    // Within a genre group the tie goes through country, state and name: Albania before Zambia,
    // North before South, then c before d.
    QTest::newRow("equal genres, grouped by genre: country, state, name")
        << QStringList{"a;genre=Rock;country=Zambia", "b;genre=Rock;country=Albania;state=South",
                       "c;genre=Rock;country=Albania;state=North", "d;genre=Rock;country=Albania;state=North"}
        << 1 << 1 << QStringList{"c", "d", "b", "a"} << QStringList{"a", "b", "d", "c"};
    // Chile comes before Peru. Within Peru a missing state goes before Lima, and of the two
    // without a state Jazz goes before Rock.
    QTest::newRow("countries, then states, then genres in a flat list")
        << QStringList{"a;country=Peru;genre=Rock", "b;country=Chile", "c;country=Peru;genre=Jazz",
                       "d;country=Peru;state=Lima"}
        << 2 << -1 << QStringList{"b", "c", "a", "d"} << QStringList{"d", "a", "c", "b"};
    // The one order here that is not simply reversed: downwards, those with metadata come first,
    // but a stays before c and b before d.
    QTest::newRow("metadata") << QStringList{"a;meta", "b", "c;meta", "d"} << 4 << -1
                              << QStringList{"b", "d", "a", "c"} << QStringList{"a", "c", "b", "d"};
    // Compared as numbers. As texts, 128 and 320 would both come before 64.
    QTest::newRow("bitrates") << QStringList{"a;kbps=64", "b;kbps=320", "c;kbps=128"} << 5 << -1
                              << QStringList{"a", "c", "b"} << QStringList{"b", "c", "a"};
    // A station never played counts as older than any date, so it is first upwards and last
    // downwards.
    QTest::newRow("last played, never first") << QStringList{"a;last=5", "b", "c;last=1"} << 6 << -1
                                               << QStringList{"b", "c", "a"} << QStringList{"a", "c", "b"};
    QTest::newRow("equal play counts, flat: names")
        << QStringList{"c;played=5", "a;played=5", "b;played=9"} << 8 << -1 << QStringList{"a", "c", "b"}
        << QStringList{"b", "c", "a"};
    // Grouped by play count, equal counts are ordered by country, Chile before Peru. The flat list
    // in the row above goes by name instead.
    QTest::newRow("equal play counts, grouped: countries")
        << QStringList{"a;played=5;country=Peru", "b;played=5;country=Chile"} << 8 << 8
        << QStringList{"b", "a"} << QStringList{"a", "b"};
    QTest::newRow("folders, then names") << QStringList{"b;folder=Work", "a;folder=Work", "c;folder=Home"} << 9 << -1
                                         << QStringList{"c", "a", "b"} << QStringList{"b", "a", "c"};
    QTest::newRow("date added, unset first") << QStringList{"a;added=9", "b", "c;added=2"} << 7 << -1
                                              << QStringList{"b", "c", "a"} << QStringList{"a", "c", "b"};
    QTest::newRow("comments") << QStringList{"a;comment=Night", "b;comment=Day", "c"} << 10 << -1
                              << QStringList{"c", "b", "a"} << QStringList{"a", "b", "c"};
}

void TestStationsModel::sorting()
{
    QFETCH(QStringList, stations);
    QFETCH(int, column);
    QFETCH(int, groupColumn);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);

    StationList list(stations);
    StationsModel model;
    addAllColumns(model);
    model.setSource(&list.list, QFont(), groupColumn, false);
    // The second sort starts from the result of the first, as both work on the same list.
    model.sort(column, Qt::AscendingOrder);
    QCOMPARE(list.names(), ascending);
    model.sort(column, Qt::DescendingOrder);
    QCOMPARE(list.names(), descending);
}

// No comparison answers both a < b and b < a, none is less than itself, and
// "not less" is transitive for every column, flat and grouped, over records
// that tie on some fields and not on others.
void TestStationsModel::ordersAreStrictWeak()
{
    // The first two stations differ only in case and in "64" against "064" where both have a
    // value, and the third and sixth differ only in name. There are also a nameless station and an
    // accented name, written as its UTF-8 bytes so that it does not depend on the encoding of the
    // source.
    StationList list({"a;genre=Rock;country=Peru;kbps=64;played=5;meta;last=2;added=1;folder=W;comment=x",
                      "A;genre=rock;country=peru;kbps=064;played=5;last=2",
                      "b;genre=Rock;country=Peru;state=Lima;kbps=128;played=5;folder=W;comment=y",
                      "b;genre=Jazz;country=Chile;kbps=;played=0;meta;added=1",
                      ";genre=;country=;kbps=320;played=5000;last=9;comment=x",
                      "c;genre=Rock;country=Peru;state=Lima;kbps=128;played=5;folder=W;comment=y",
                      "\xc3\xa9;genre=Pop;country=Zambia;kbps=96;played=50;folder=V"});
    // -1 is the flat list. The others are groupings by genre, country and play count, under which
    // ties can be broken by other fields.
    for (int groupColumn : {-1, 1, 2, 8}) {
        // One more than the last column of the model, 10: an id without a column must still give a
        // consistent order.
        for (int column = 0; column <= 11; ++column) {
            const StationOrder order(column, groupColumn);
            for (const Preset *a : list.list) {
                QCOMPARE(order.compare(*a, *a), 0);
                for (const Preset *b : list.list) {
                    const int ab = order.compare(*a, *b);
                    const int ba = order.compare(*b, *a);
                    // Only the signs count, not the sizes. If a comes before b, then b must come
                    // after a, and a tie must be a tie from both sides.
                    QVERIFY2((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0),
                             qPrintable(QStringLiteral("column %1 group %2: %3 / %4")
                                            .arg(column).arg(groupColumn)
                                            .arg(a->stationName(), b->stationName())));
                    // All 7 x 7 x 7 = 343 triples are tried for each pair of column and grouping.
                    // Ties have to carry over as well as "less"; otherwise the result of a sort
                    // would depend on the order it started from.
                    for (const Preset *c : list.list) {
                        if (ab < 0 && order.compare(*b, *c) < 0)
                            QVERIFY(order.compare(*a, *c) < 0);
                        if (ab == 0 && order.compare(*b, *c) == 0)
                            QCOMPARE(order.compare(*a, *c), 0);
                    }
                }
            }
        }
    }
}

void TestStationsModel::dragOfOneRow()
{
    StationList list({"abc", "other"});
    // Replaces the id "ID_abc" made from the name, so the expected id below is the bare "abc".
    list.list.first()->setStationId(QStringLiteral("abc"));
    StationsModel model;
    addAllColumns(model);
    model.setSource(&list.list, QFont(), -1, false);
    // Without indexes there is no data at all, and a view given none starts no drag.
    QVERIFY(!model.mimeData({}));
    // A selected row arrives as one index per cell. Three cells of the same row must give the
    // station once, both as id and as URL. The caller owns the returned object, hence the
    // unique_ptr.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(0, 0), model.index(0, 3), model.index(0, 5)}));
    QVERIFY(data);
    QCOMPARE(StationDragData::decode(data->data(StationsModel::mimeType())).ids, QStringList{"abc"});
    QCOMPARE(data->urls(), QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/abc"))});
    QVERIFY(!data->hasFormat(QStringLiteral("text/plain")));

    // Grouped, the same: a group row gives nothing, and two stations keep
    // the order of the indexes.
    model.setSource(&list.list, QFont(), 0, false);
    model.sort(0);
    const QModelIndex groupA = model.index(0, 0);
    const QModelIndex groupO = model.index(1, 0);
    // The cell of "other" is named first although its group stands second, so the ids follow the
    // indexes and not the rows. The group row between them adds nothing.
    data.reset(model.mimeData({model.index(0, 0, groupO), groupA, model.index(0, 2, groupA)}));
    QCOMPARE(StationDragData::decode(data->data(StationsModel::mimeType())).ids,
             (QStringList{"ID_other", "abc"}));
}

void TestStationsModel::dragBytes()
{
    // A text is a four-byte length, high byte first, and then its UTF-16 units. The length counts
    // bytes, so the three letters of "abc" give 6.
    QCOMPARE(StationDragData::encode({QStringLiteral("abc")}), hex("00000006006100620063"));
    // Several ids simply follow one another. No number of ids is written ahead of them.
    QCOMPARE(StationDragData::encode({QStringLiteral("a"), QStringLiteral("b")}), hex("00000002006100000002" "0062"));
    QCOMPARE(StationDragData::encodeButton(QStringLiteral("F4046")), QByteArray("StationButton|F4046"));
}

void TestStationsModel::readsBothForms()
{
    // The second text is 4 bytes long and reads "12". The literals are split only for reading; the
    // compiler joins them.
    StationDragData::Ids two = StationDragData::decode(hex("00000006006100620063" "000000040031" "0032"));
    QCOMPARE(two.ids, (QStringList{"abc", "12"}));
    QVERIFY(!two.fromButton);
    StationDragData::Ids button = StationDragData::decode(QByteArray("StationButton|F4046"));
    QCOMPARE(button.ids, QStringList{"F4046"});
    QVERIFY(button.fromButton);
    // Ids beyond the first "|" belong to the id.
    QCOMPARE(StationDragData::decode(QByteArray("StationButton|a|b")).ids, QStringList{"a|b"});
}

void TestStationsModel::hostileDropData_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("empty") << QByteArray() << QStringList();
    // Two bytes are not enough for a four-byte length.
    QTest::newRow("cut count") << hex("0000") << QStringList();
    // Six bytes are announced and four follow. The part that is there must not become an id "ab".
    QTest::newRow("cut string") << hex("0000000600610062") << QStringList();
    // A broken entry ends the reading but the ids before it stand. Byte 7C is "|", the mark of the
    // button form, and must not make these bytes be read as one.
    QTest::newRow("cut second string") << hex("00000002006100000006007C") << QStringList{"a"};
    // A length of nearly 4 GB with four bytes behind it: the number must be checked against what
    // is left, not used as it is.
    QTest::newRow("count FFFFFFF0") << hex("FFFFFFF0007C0062") << QStringList();
    QTest::newRow("count FFFFFFF0 after an id") << hex("000000020061FFFFFFF0") << QStringList{"a"};
    // A UTF-16 text cannot have an odd number of bytes, so a length of 3 is refused even though
    // enough bytes follow.
    QTest::newRow("odd count") << hex("00000003007C0062") << QStringList();
    QTest::newRow("odd count after an id") << hex("00000002006100000003007C00") << QStringList{"a"};
    // FFFFFFFF is the length QDataStream writes for a null string. At the start it voids the data,
    // although a complete text comes after it.
    QTest::newRow("null string first") << hex("FFFFFFFF00000002007C") << QStringList();
    QTest::newRow("empty string first") << hex("00000000" "00000002007C") << QStringList();
    // An empty string at the start gives no ids at all, as in the row above, but one further on is
    // skipped and the reading goes on to b.
    QTest::newRow("empty string later") << hex("000000020061" "00000000" "000000020062") << QStringList{"a", "b"};
    // The button form needs the word "StationButton", the bar and a non-empty id. If one of them
    // is missing, no id comes out.
    QTest::newRow("button without bar") << QByteArray("StationButton") << QStringList();
    QTest::newRow("button without id") << QByteArray("StationButton|") << QStringList();
    QTest::newRow("other text with a bar") << QByteArray("Something|abc") << QStringList();
    QTest::newRow("bar first") << QByteArray("|abc") << QStringList();
    // 0x202 is 514 bytes, or 257 characters, and all of them are really there. So it is the length
    // of the id that has to be refused, not a cut text.
    QByteArray tooLong = hex("00000202");
    tooLong += QByteArray(0x202, 'A');
    QTest::newRow("id too long") << tooLong << QStringList();
    QTest::newRow("button id too long") << QByteArray("StationButton|") + QByteArray(300, 'a') << QStringList();
}

// Dropped bytes come from anywhere: no crash, and no id that was not written.
void TestStationsModel::hostileDropData()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, ids);
    QCOMPARE(StationDragData::decode(bytes).ids, ids);
}

void TestStationsModel::drops()
{
    // More ids than a drag can carry stop at the limit.
    QStringList many;
    // Five more than the limit, so a missing check would show as a larger number.
    for (int i = 0; i < StationDragData::MaxStations + 5; ++i)
        many << QString::number(i);
    QCOMPARE(StationDragData::decode(StationDragData::encode(many)).ids.size(), int(StationDragData::MaxStations));

    StationList list({"a;folder=Work", "b;folder="});
    StationsModel model;
    addAllColumns(model);
    model.setSource(&list.list, QFont(), 9, false);
    model.sort(0);
    // Folder Work is row 0 and the group of stations without a folder, with its empty title, is
    // row 1.
    QCOMPARE(topLevel(model), (QStringList{"Work(1)", "(1)"}));
    QSignalSpy dropped(&model, &StationsModel::signal_dropFolder);
    QMimeData data;
    data.setData(StationsModel::mimeType(), StationDragData::encode({"x", "y"}));

    const QModelIndex work = model.index(0, 0);
    const QModelIndex none = model.index(1, 0);
    // A station row and the empty space both refuse the drop and send no signal. Only a group row
    // has a folder to give.
    QVERIFY(!model.dropMimeData(&data, Qt::CopyAction, -1, -1, model.index(0, 0, work)));
    QVERIFY(!model.dropMimeData(&data, Qt::CopyAction, -1, -1, QModelIndex()));
    QCOMPARE(dropped.count(), 0);
    QVERIFY(model.flags(none) & Qt::ItemIsDropEnabled);
    QVERIFY(!(model.flags(model.index(0, 0, work)) & Qt::ItemIsDropEnabled));

    QVERIFY(model.dropMimeData(&data, Qt::CopyAction, -1, -1, none));
    QCOMPARE(dropped.count(), 1);
    // Dropping on the group without a title hands over an empty folder name and still succeeds.
    QCOMPARE(dropped.first().at(0).toString(), QString());
    // The second argument holds the dropped bytes, which decode to the same ids in the same order.
    QCOMPARE(StationDragData::decode(dropped.first().at(1).toByteArray()).ids, (QStringList{"x", "y"}));
    // The title of this group is empty, so its tooltip names it instead.
    QCOMPARE(model.data(none, Qt::ToolTipRole).toString(), QStringLiteral("None"));
    // Any cell of a group row takes the drop.
    QVERIFY(model.dropMimeData(&data, Qt::LinkAction, -1, -1, work.sibling(0, 4)));
    // A link is accepted as well as a copy, the two actions the model says it supports.
    QCOMPARE(dropped.last().at(0).toString(), QStringLiteral("Work"));
}

// Through a view, stations dropped on a group row, or between the stations
// under it, go to that group; dropped anywhere else they go nowhere.
void TestStationsModel::dropThroughAView()
{
    StationList list({"a;folder=Work", "b;folder="});
    StationsModel model;
    addAllColumns(model);
    model.setSource(&list.list, QFont(), 9, false);
    model.sort(0);
    // dropEvent() is protected in QTreeView. The using line makes it public, so the test can call
    // it without a real drag.
    struct DropView : QTreeView
    {
        using QTreeView::dropEvent;
    } view;
    view.setModel(&model);
    view.setDragDropMode(QAbstractItemView::DragDrop);
    view.resize(400, 300);
    view.show();
    // Station rows have a rectangle only while their group is open, and dropAt() needs one to aim
    // at.
    view.expandAll();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy dropped(&model, &StationsModel::signal_dropFolder);
    QMimeData data;
    data.setData(StationsModel::mimeType(), StationDragData::encode({"x"}));

    // The view works out the target row from the point. The points come from visualRect(), which
    // is in viewport coordinates, as a drop event needs them.
    auto dropAt = [&](const QPoint &at) {
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        view.dropEvent(&drop);
    };
    const QModelIndex work = model.index(0, 0);
    dropAt(view.visualRect(work.sibling(0, 1)).center());
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.last().at(0).toString(), QStringLiteral("Work"));
    // The station itself takes no drops, so the view reads the point as just above or below it and
    // passes the group as the parent. That is how a drop among the stations reaches Work.
    dropAt(view.visualRect(model.index(0, 1, work)).center());
    QCOMPARE(dropped.count(), 2);
    QCOMPARE(dropped.last().at(0).toString(), QStringLiteral("Work"));
    dropAt(view.visualRect(model.index(1, 0)).center());
    QCOMPARE(dropped.count(), 3);
    QCOMPARE(dropped.last().at(0).toString(), QString());
    // Below the last row.
    dropAt(QPoint(10, view.viewport()->height() - 5));
    // Still 3: the point lies 5 pixels above the lower edge, under the few rows, where no group is
    // hit.
    QCOMPARE(dropped.count(), 3);
}

// The view, fonts and icons need the QApplication that this main() creates.
QTEST_MAIN(TestStationsModel)
#include "tst_stationsmodel.moc"
