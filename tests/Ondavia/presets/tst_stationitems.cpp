// The records behind station rows: a tree row with or without a station
// record, its stream address, the order of tree-widget rows, the standard
// item of the grouped model, and a station record made from a row.
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "presets/stationstandarditem.h"
#include "presets/treestationitem.h"
#include "settingsfixture.h"

#include <QTreeWidget>
#include <QtTest>

namespace {

// Builds the record most record-backed tests share. The values differ by stream index, so a check
// can tell which stream a getter read: only the second stream is current, has metadata and carries
// "128 kbps"; the other two carry "64".
QSharedPointer<Preset> threeStreams()
{
    auto preset = QSharedPointer<Preset>::create();
    preset->setStationId(QStringLiteral("S1"));
    preset->setStationName(QStringLiteral("Radio Eins"));
    preset->setCountry(QStringLiteral("Germany"));
    preset->setCountryState(QStringLiteral("Berlin"));
    preset->setGenre(QStringLiteral("Pop"));
    preset->setTags(QStringLiteral("news"));
    preset->setComment(QStringLiteral("Morning show"));
    preset->setWebsite(QStringLiteral("http://radioeins.example/"));
    preset->setLogo(QStringLiteral("/logos/eins.png"));
    preset->setPlayed(12);
    preset->setFavorite(true);
    preset->setDateAdded(QDateTime(QDate(2021, 3, 4), QTime(5, 6)));
    preset->setLastPlayed(QDateTime(QDate(2022, 3, 4), QTime(5, 6)));
    for (int i = 0; i < 3; ++i) {
        PresetStream stream;
        // The "|extra" tail is there to be cut: a row hands out the part before the bar, so index
        // 2 is stored as "/s2|extra" and expected as "/s2".
        stream.setUrl(QStringLiteral("http://127.0.0.1:9/s%1|extra").arg(i));
        // The listen address has its own path, so a getter that mixes up the two addresses of a
        // stream gives a visibly wrong text.
        stream.setListenUrl(QStringLiteral("http://127.0.0.1:9/listen%1").arg(i));
        stream.setBitrateText(i == 1 ? QStringLiteral("128 kbps") : QStringLiteral("64"));
        stream.setMetadata(i == 1);
        stream.setStreamTypeName(QStringLiteral("MP3"));
        // Only i == 1 passes true, which makes the second stream the current one. The fallback
        // cases in streamUrl_data and the listen address in withRecord depend on this.
        preset->addStream(stream, i == 1);
    }
    return preset;
}

} // namespace

// QtTest runs each private slot as a test, and a slot whose name ends in _data fills the table for
// the slot of the same name. Most tests build their rows and records locally and share only the
// settings fixture, so they don't depend on the order they run in.
class TestStationItems : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and again before each row of a data table, so no settings carry over
    // from one case to the next.
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    // Drops the fixture before the next init() builds one. By assignment alone the new fixture
    // would be constructed while the old one was still alive.
    void cleanup() { m_settings.reset(); }

    void withoutRecord();
    void withRecord();
    void streamUrl_data();
    void streamUrl();
    void bitrateNumber_data();
    void bitrateNumber();
    void sourceTests_data();
    void sourceTests();
    void rowOrder_data();
    void rowOrder();
    void groupAndForeignRows();
    void standardItemIsNeverLess();
    void presetFromItem();
    void presetFromDirectoryRow();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

// With no record, the getters fall back to the texts set on the row itself, and values that have
// no text here come back empty, zero, false or invalid. The setters and getters are named
// differently: the group name is read as name() and the group key as country().
void TestStationItems::withoutRecord()
{
    TreeStationItem item(5);
    QCOMPARE(item.type(), 5);
    QVERIFY(!item.preset());
    QCOMPARE(item.name(), QString());
    QVERIFY(!item.isExternal());
    QVERIFY(!item.hasUserValue());
    item.setGroupName(QStringLiteral("Directory FM"));
    item.setGroupKey(QStringLiteral("Chile"));
    item.setStateText(QStringLiteral("Santiago"));
    item.setGenreText(QStringLiteral("Jazz"));
    item.setCommentText(QStringLiteral("c"));
    item.setLogoText(QStringLiteral("http://x/logo.png"));
    item.setUrlText(QStringLiteral("http://127.0.0.1:9/dir"));
    item.setWebsiteText(QStringLiteral("http://dir.example/"));
    item.setCustomTagText(QStringLiteral("tag"));
    // An empty directory text must not count as one: the row becomes external only after the
    // non-empty text set below.
    item.setDirectoryText(QStringLiteral(""));
    QVERIFY(!item.isExternal());
    item.setDirectoryText(QStringLiteral("shoutcast"));
    item.setUserValue(qint64(42));
    item.setRowState(4);
    item.setStreamType(2);
    item.setKeyText(QStringLiteral("k"));
    item.setFlag(true);

    QCOMPARE(item.name(), QStringLiteral("Directory FM"));
    QCOMPARE(item.country(), QStringLiteral("Chile"));
    QCOMPARE(item.countryState(), QStringLiteral("Santiago"));
    QCOMPARE(item.genre(), QStringLiteral("Jazz"));
    QCOMPARE(item.tags(), QString());
    QCOMPARE(item.comment(), QStringLiteral("c"));
    QCOMPARE(item.logo(), QStringLiteral("http://x/logo.png"));
    QCOMPARE(item.website(), QStringLiteral("http://dir.example/"));
    QCOMPARE(item.customTag(), QStringLiteral("tag"));
    QCOMPARE(item.listenUrl(), QStringLiteral("http://127.0.0.1:9/dir"));
    // One URL text serves as both the listen address and the stream address when there is no
    // record.
    QCOMPARE(item.streamUrl(), QStringLiteral("http://127.0.0.1:9/dir"));
    QCOMPARE(item.stationId(), QString());
    QCOMPARE(item.bitrateText(), QString());
    QCOMPARE(item.bitrateNumber(), 0);
    QCOMPARE(item.playCount(), 0);
    QVERIFY(!item.dateAdded().isValid());
    QVERIFY(!item.lastPlayed().isValid());
    QVERIFY(!item.hasMetadata());
    QVERIFY(!item.usesLastUrl());
    QVERIFY(!item.isFavorite());
    // The favorite mark lives in the record, so without one this call has no effect. In withRecord
    // the same call changes the record.
    item.setFavorite(true);
    QVERIFY(!item.isFavorite());
    QVERIFY(item.isExternal());
    QVERIFY(!item.commentIsEmpty());
    // These two stay false although listenUrl() and website() return the row's own texts above, so
    // they can't be used to ask whether those getters give a text.
    QVERIFY(!item.hasListenUrl());
    QVERIFY(!item.hasWebsite());
    QVERIFY(item.hasDirectoryText());
    QCOMPARE(item.directoryText(), QStringLiteral("shoutcast"));
    QVERIFY(item.hasUserValue());
    QCOMPARE(item.userValue().toLongLong(), qint64(42));
    QVERIFY(item.isActive());
    QCOMPARE(item.streamType(), 2);
    QCOMPARE(item.keyText(), QStringLiteral("k"));
    QVERIFY(item.flag());
    // Comparing addresses shows that the getter returns a reference to one lasting map, so entries
    // a caller adds are kept. The address of a returned copy could not be taken.
    QCOMPARE(&item.childMap(), &item.childMap());
    QVERIFY(item.childMap2().isEmpty());
    QCOMPARE(&item.childMap2(), &item.childMap2());
    QCOMPARE(item.optionsText(), QString());
    item.setOptionsText(QStringLiteral("{\"volume\":3}"));
    QCOMPARE(item.optionsText(), QStringLiteral("{\"volume\":3}"));
    // The state is compared as a whole value, not as a set of bits: 3 is 1|2, 5 is 1|4 and 6 is
    // 2|4, yet none of them makes the row active as 1, 2 and 4 do.
    for (int state : {0, 3, 5, 6}) {
        item.setRowState(state);
        QVERIFY(!item.isActive());
    }
    for (int state : {1, 2, 4}) {
        item.setRowState(state);
        QVERIFY(item.isActive());
    }
}

// Sets the row's own texts first and the record afterwards, then checks that the getters answer
// from the record. The row shares the record and does not copy it, so a change on either side
// shows on the other.
void TestStationItems::withRecord()
{
    TreeStationItem item(0);
    // The record's values win over the row's own texts.
    item.setGroupName(QStringLiteral("own"));
    item.setUrlText(QStringLiteral("http://own"));
    item.setDirectoryText(QStringLiteral("directory"));
    const QSharedPointer<Preset> preset = threeStreams();
    item.setPreset(preset);
    // Comparing shared pointers compares the objects they point to, so this holds only if the row
    // kept the very same record.
    QCOMPARE(item.presetRef(), preset);
    QCOMPARE(item.name(), QStringLiteral("Radio Eins"));
    QCOMPARE(item.country(), QStringLiteral("Germany"));
    QCOMPARE(item.countryState(), QStringLiteral("Berlin"));
    QCOMPARE(item.genre(), QStringLiteral("Pop"));
    QCOMPARE(item.tags(), QStringLiteral("news"));
    QCOMPARE(item.comment(), QStringLiteral("Morning show"));
    QCOMPARE(item.logo(), QStringLiteral("/logos/eins.png"));
    QCOMPARE(item.website(), QStringLiteral("http://radioeins.example/"));
    // The address comes from the current stream, the second of three, hence "listen1".
    QCOMPARE(item.listenUrl(), QStringLiteral("http://127.0.0.1:9/listen1"));
    QCOMPARE(item.stationId(), QStringLiteral("S1"));
    QCOMPARE(item.bitrateText(), QStringLiteral("128 kbps"));
    QCOMPARE(item.playCount(), 12);
    QCOMPARE(item.dateAdded(), preset->dateAdded());
    QCOMPARE(item.lastPlayed(), preset->lastPlayed());
    QVERIFY(item.hasMetadata());
    QVERIFY(item.isFavorite());
    // Goes through the row to the shared record, which is why the next line asks the record and
    // not the row.
    item.setFavorite(false);
    QVERIFY(!preset->isFavorite());
    // The row has a directory text, which made the row external in withoutRecord. Here the
    // record's own external mark decides, and it is not set.
    QVERIFY(!item.isExternal());
    QVERIFY(!item.commentIsEmpty());
    QVERIFY(item.hasListenUrl());
    QVERIFY(item.hasWebsite());
    // Changes the record behind the row's back: the row must look at the comment when asked and
    // not remember an earlier answer.
    preset->setComment(QString());
    QVERIFY(item.commentIsEmpty());
}

// An index selects a stream only in some cases: 2 gives the third stream, while 0, a negative
// index and one past the end all give the current stream. Index 0 therefore means "/s1" here, not
// the first stream's "/s0".
void TestStationItems::streamUrl_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("url");
    // The current stream is the second; every URL holds "|extra".
    QTest::newRow("index 0: current") << 0 << "http://127.0.0.1:9/s1";
    // The one case whose answer differs from the current stream, so it alone shows that the index
    // is used at all.
    QTest::newRow("index 2: third") << 2 << "http://127.0.0.1:9/s2";
    QTest::newRow("index 5: past the end, current") << 5 << "http://127.0.0.1:9/s1";
    QTest::newRow("index -1: current") << -1 << "http://127.0.0.1:9/s1";
}

void TestStationItems::streamUrl()
{
    QFETCH(int, index);
    QFETCH(QString, url);
    TreeStationItem item(0);
    item.setPreset(threeStreams());
    item.setStreamIndex(index);
    QCOMPARE(item.streamUrl(), url);
}

// The number is read from the front of the text, so "128 kbps" gives 128, and a text without a
// number gives 0 and no error.
void TestStationItems::bitrateNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << "128" << 128;
    QTest::newRow("with unit") << "128 kbps" << 128;
    QTest::newRow("no number") << "fast" << 0;
    QTest::newRow("empty") << "" << 0;
    // The number is returned unscaled. Bringing bits down to kilobits belongs to the row order,
    // where 128000 ranks as 128.
    QTest::newRow("bits") << "128000" << 128000;
}

void TestStationItems::bitrateNumber()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    auto preset = QSharedPointer<Preset>::create();
    PresetStream stream;
    stream.setUrl(QStringLiteral("http://127.0.0.1:9/a"));
    stream.setBitrateText(text);
    // The stream is added as the current one because the row takes its bitrate from there.
    preset->addStream(stream, true);
    TreeStationItem item(0);
    item.setPreset(preset);
    QCOMPARE(item.bitrateNumber(), number);
}

// Each case gives a stream address and a listen address, since either can mark a station as
// belonging to a directory. The lastFm column is the fixed answer for the row that has a record.
void TestStationItems::sourceTests_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("listen");
    QTest::addColumn<bool>("lastFm");
    QTest::newRow("last.fm scheme") << "lastfm://artist/x" << "" << true;
    QTest::newRow("last.fm listen address") << "http://127.0.0.1:9/a" << "lastfm://user/x" << true;
    // The last.fm test is case-sensitive: the same address in lower case is true in the first case
    // and false here.
    QTest::newRow("upper case scheme") << "LASTFM://artist/x" << "" << false;
    QTest::newRow("live365") << "http://www.live365.com/play/x" << "" << false;
    QTest::newRow("live365 listen") << "http://127.0.0.1:9/a" << "http://www.live365.com/play/x" << false;
    QTest::newRow("shoutcast") << "http://www.shoutcast.com/sbin/tunein-station.pls?id=1" << "" << false;
    QTest::newRow("shoutcast upper case") << "http://www.SHOUTCAST.com/sbin/x" << "" << false;
    QTest::newRow("plain") << "http://127.0.0.1:9/a" << "http://127.0.0.1:9/b" << false;
}

// The directory tests of a row say what the station record's own tests say
// of the same addresses.
void TestStationItems::sourceTests()
{
    QFETCH(QString, url);
    QFETCH(QString, listen);
    QFETCH(bool, lastFm);
    // This row has no record and knows only the URL text, while listenRow has a record with both
    // addresses. The expected answers below differ for that reason.
    TreeStationItem row(0);
    row.setUrlText(url);
    TreeStationItem listenRow(0);
    auto preset = QSharedPointer<Preset>::create();
    PresetStream stream;
    stream.setUrl(url);
    stream.setListenUrl(listen);
    preset->addStream(stream, true);
    listenRow.setPreset(preset);

    QCOMPARE(listenRow.isLastFM(), lastFm);
    // The expected value is worked out by the record's own static tests, so row and record can't
    // drift apart. One matching address of the two is enough.
    QCOMPARE(listenRow.isLive365(), Preset::isLive365Url(url) || Preset::isLive365Url(listen));
    QCOMPARE(listenRow.isShoutcast(), Preset::isShoutcastUrl(url) || Preset::isShoutcastUrl(listen));
    QCOMPARE(row.isLive365(), Preset::isLive365Url(url));
    QCOMPARE(row.isShoutcast(), Preset::isShoutcastUrl(url));
    // The comparisons above would also pass if both sides always said false. These named cases
    // demand a true answer and so close that gap.
    if (QTest::currentDataTag() == QLatin1String("live365") || QTest::currentDataTag() == QLatin1String("live365 listen"))
        QVERIFY(listenRow.isLive365());
    if (QTest::currentDataTag() == QLatin1String("shoutcast"))
        QVERIFY(listenRow.isShoutcast());
}

// Both directions are listed, because "not less" one way does not tell equal from greater: false
// and false means the rows rank equally.
void TestStationItems::rowOrder_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("firstLess");
    QTest::addColumn<bool>("secondLess");
    // first/second: "name;kbps;country;meta;genre;last;added" (days).
    QTest::newRow("names") << 0 << "Alpha;64;;0;;0;0" << "beta;64;;0;;0;0" << true << false;
    // 128000 is scaled down to 128 for ranking, which makes the two rows equal.
    QTest::newRow("bitrate 128000 ranks as 128") << 1 << "a;128000;;0;;0;0" << "b;128;;0;;0;0" << false << false;
    QTest::newRow("bitrate 128000 above 96") << 1 << "a;128000;;0;;0;0" << "b;96;;0;;0;0" << false << true;
    // Scaling starts at 1000: 999 stays 999 while 1000 becomes 1, so the second row ranks below
    // the first.
    QTest::newRow("bitrate 999 stays") << 1 << "a;999;;0;;0;0" << "b;1000;;0;;0;0" << false << true;
    QTest::newRow("countries") << 3 << "a;0;Chile;0;;0;0" << "b;0;Peru;0;;0;0" << true << false;
    QTest::newRow("metadata") << 4 << "a;0;;0;;0;0" << "b;0;;1;;0;0" << true << false;
    QTest::newRow("metadata equal") << 4 << "a;0;;1;;0;0" << "b;0;;1;;0;0" << false << false;
    QTest::newRow("genres") << 5 << "a;0;;0;Rock;0;0" << "b;0;;0;Jazz;0;0" << false << true;
    QTest::newRow("last played") << 6 << "a;0;;0;;3;0" << "b;0;;0;;5;0" << true << false;
    // A last-played value of -1 becomes an invalid date in make(), and a station never played
    // ranks before a played one.
    QTest::newRow("never played first") << 6 << "a;0;;0;;-1;0" << "b;0;;0;;5;0" << true << false;
    QTest::newRow("date added") << 7 << "a;0;;0;;0;9" << "b;0;;0;;0;2" << false << true;
    // Column 2 has no station value of its own to compare, so the cell's text decides; make() puts
    // the name there.
    QTest::newRow("other column: the cell text") << 2 << "a;0;;0;;0;0" << "b;0;;0;;0;0" << true << false;
}

void TestStationItems::rowOrder()
{
    QFETCH(int, column);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, firstLess);
    QFETCH(bool, secondLess);

    QTreeWidget tree;
    tree.setColumnCount(8);
    // Turns one text into a record, a station item and a tree row. Empty parts are kept by
    // split(), so the positions hold: "a;0;;0;;3;0" has an empty country at 2 and genre at 4, and
    // the 3 at position 5 means played on 4 January 2020.
    auto make = [&](const QString &spec, TreeStationItem &item) {
        const QStringList f = spec.split(QLatin1Char(';'));
        auto preset = QSharedPointer<Preset>::create();
        preset->setStationName(f.at(0));
        preset->setCountry(f.at(2));
        preset->setGenre(f.at(4));
        const QDateTime base(QDate(2020, 1, 1), QTime(0, 0));
        preset->setLastPlayed(f.at(5).toInt() >= 0 ? base.addDays(f.at(5).toInt()) : QDateTime());
        preset->setDateAdded(base.addDays(f.at(6).toInt()));
        PresetStream stream;
        stream.setUrl(QStringLiteral("http://127.0.0.1:9/") + f.at(0));
        stream.setBitrateText(f.at(1));
        stream.setMetadata(f.at(3) == QLatin1String("1"));
        preset->addStream(stream, true);
        item.setPreset(preset);
        // The tree is the row's parent and deletes it. The station item belongs to the caller and
        // must stay alive as long as the row is compared.
        auto *row = new StationTreeWidgetItem(&tree, &item);
        row->setText(2, f.at(0));
        return row;
    };
    TreeStationItem a(0), b(0);
    StationTreeWidgetItem *rowA = make(first, a);
    StationTreeWidgetItem *rowB = make(second, b);
    QCOMPARE(tree.topLevelItemCount(), 2);
    // The less-than operator takes no column; it goes by the tree's sort column, which this call
    // sets. Without it the cases could not choose what is compared.
    tree.sortItems(column, Qt::AscendingOrder);
    QCOMPARE(*rowA < *rowB, firstLess);
    QCOMPARE(*rowB < *rowA, secondLess);
}

// Covers the comparisons that can't use two station records: a group row against a station row, a
// row of a plain class, and a row whose station item was taken away.
void TestStationItems::groupAndForeignRows()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    TreeStationItem group(1), station(0);
    auto preset = QSharedPointer<Preset>::create();
    preset->setStationName(QStringLiteral("a"));
    station.setPreset(preset);
    auto *groupRow = new StationTreeWidgetItem(&tree, &group);
    auto *stationRow = new StationTreeWidgetItem(&tree, &station);
    // A row can also be made under another row, and two rows may refer to the same station item.
    auto *childRow = new StationTreeWidgetItem(stationRow, &station);
    QCOMPARE(childRow->parent(), stationRow);
    QCOMPARE(childRow->stationItem(), &station);
    tree.sortItems(0, Qt::AscendingOrder);
    // Neither is less than the other, so a sort sees a group row and a station row as equal.
    QVERIFY(!(*groupRow < *stationRow));
    QVERIFY(!(*stationRow < *groupRow));

    // Rows of another class, or without a station item, compare by the text.
    auto *plain = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("b")});
    stationRow->setText(0, QStringLiteral("a"));
    QVERIFY(*stationRow < *plain);
    // With its station item gone the row falls back to the cell text, so "c" now ranks after "a",
    // where the two rows were equal before.
    groupRow->setStationItem(nullptr);
    groupRow->setText(0, QStringLiteral("c"));
    QVERIFY(!(*groupRow < *stationRow));
    QVERIFY(*stationRow < *groupRow);
}

void TestStationItems::standardItemIsNeverLess()
{
    StationStandardItem a, b;
    QStandardItem plain(QStringLiteral("z"));
    QVERIFY(!(a < b));
    QVERIFY(!(b < a));
    QVERIFY(!(a < plain));
    // Calls the operator through the base class, as a model does when it sorts, so the derived
    // answer must come from the virtual override.
    const QStandardItem &asBase = a;
    QVERIFY(!(asBase < b));
    QCOMPARE(a.text(), QString());
}

// Fills a record from a row. The station's texts and marks are taken over, the three streams
// shrink to the one the row points at, and values the target alone owns stay as they were.
void TestStationItems::presetFromItem()
{
    // An empty name gives the logo folder itself. It has to exist first, since saving an image
    // does not create folders.
    QDir().mkpath(AppSettings::instance().GetLogoFilePath(QString()));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The file is named after the station id "S1", so a logo could be found for this record; the
    // last check relies on its being there.
    QVERIFY(picture.save(AppSettings::instance().GetLogoFilePath(QStringLiteral("S1.jpg")), "JPG"));

    TreeStationItem item(0);
    const QSharedPointer<Preset> source = threeStreams();
    source->setExternal(true);
    item.setPreset(source);
    item.setStreamIndex(2);
    item.setStreamType(3);

    Preset preset;
    // Set before the call to show what survives it: the source was played 12 times, yet the target
    // keeps 77, and it keeps its folder too.
    preset.setPlayed(77);
    preset.setFolder(QStringLiteral("Kept"));
    preset.setFromStationItem(item);
    QCOMPARE(preset.stationId(), QStringLiteral("S1"));
    QCOMPARE(preset.stationName(), QStringLiteral("Radio Eins"));
    QCOMPARE(preset.genre(), QStringLiteral("Pop"));
    QCOMPARE(preset.tags(), QStringLiteral("news"));
    QCOMPARE(preset.logoLocation(), QStringLiteral("/logos/eins.png"));
    QCOMPARE(preset.website(), QStringLiteral("http://radioeins.example/"));
    QCOMPARE(preset.country(), QStringLiteral("Germany"));
    QCOMPARE(preset.countryState(), QStringLiteral("Berlin"));
    QCOMPARE(preset.comment(), QStringLiteral("Morning show"));
    QVERIFY(preset.isFavorite());
    QVERIFY(preset.isExternal());
    QCOMPARE(preset.played(), 77);
    QCOMPARE(preset.folder(), QStringLiteral("Kept"));

    QCOMPARE(preset.streamCount(), 1);
    const PresetStreamPtr stream = preset.currentStream();
    QVERIFY(stream);
    // The single stream is returned by currentStream() although its own current mark is not set,
    // so the mark can't be used to find it.
    QVERIFY(!stream->isCurrent());
    QCOMPARE(stream->url(), QStringLiteral("http://127.0.0.1:9/s2"));
    // The listen address repeats the stream address; the source's own "listen" addresses are not
    // carried over.
    QCOMPARE(stream->listenUrl(), stream->url());
    // The bitrate and the metadata mark come from the source's current stream, although the URL
    // comes from the third, whose bitrate text is "64".
    QCOMPARE(stream->bitrate(), QStringLiteral("128 kbps"));
    QVERIFY(stream->hasMetadata());
    QCOMPARE(stream->streamType(), 3);
    QVERIFY(!stream->streamId().isEmpty());
    // A logo file is there, but none is loaded.
    QVERIFY(!preset.hasLogoPixmap());
}

void TestStationItems::presetFromDirectoryRow()
{
    TreeStationItem item(0);
    item.setGroupName(QStringLiteral("Directory FM"));
    item.setUrlText(QStringLiteral("http://127.0.0.1:9/dir|x"));
    item.setDirectoryText(QStringLiteral("shoutcast"));
    Preset preset;
    preset.setFromStationItem(item);
    // The station id is not made from the URL here.
    QCOMPARE(preset.stationId(), QString());
    QCOMPARE(preset.stationName(), QStringLiteral("Directory FM"));
    QVERIFY(preset.isExternal());
    // The row's own URL text keeps its "|x" tail, unlike a URL taken from a record, which is cut
    // at the bar.
    QCOMPARE(preset.currentUrl(), QStringLiteral("http://127.0.0.1:9/dir|x"));
    QCOMPARE(preset.currentListenUrl(), preset.currentUrl());
    // No stream type was set on this row, and the record names that case "Unknown".
    QCOMPARE(preset.streamTypeName(), QStringLiteral("Unknown"));
}

// Supplies main() with the application object that the tree widgets need. The moc file is included
// below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestStationItems)
#include "tst_stationitems.moc"
