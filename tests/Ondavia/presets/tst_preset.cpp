/*
 * Checks a station record and its streams: ids derived from URLs, copying, the choice of the
 * current stream, and the text forms in which a record is stored. Small helpers build streams,
 * turn a compact notation such as "A*,B" into a stream list and back, and pass a record through
 * XML in memory. The tests set values through the setters, send them through a copy or a written
 * form, and compare what the getters return. Each test makes its own records, so they share no
 * state and need no order.
 */
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "station.h"
#include "stationstream.h"
#include "stringhash.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {
// The id stays empty unless the caller gives one, which lets a test see whether an id is derived
// later on.
PresetStream stream(const QString &url, const QString &id = QString(), bool current = false)
{
    PresetStream s;
    s.setUrl(url);
    s.setStreamId(id);
    s.setCurrent(current);
    return s;
}

// "A*,B": streams of ids A and B, A flagged current.
void setStreams(Preset &preset, const QString &text)
{
    // Empty parts are skipped, so an empty text gives a record without streams rather than one
    // stream with an empty id.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        PresetStream s;
        s.setStreamId(QString(part).remove(QLatin1Char('*')));
        s.setCurrent(part.endsWith(QLatin1Char('*')));
        // Appended to the list directly, because addStream does not take a second stream with an
        // id already present, and some rows need lists such as "A*,B,B".
        preset.streams().append(PresetStreamPtr::create(s));
    }
}

// The reverse of setStreams. It shows the flags as stored, so a list in which no stream is flagged
// comes out without a star.
QString streamsText(const Preset &preset)
{
    QStringList parts;
    for (const PresetStreamPtr &s : preset.streams())
        parts << s->streamId() + (s->isCurrent() ? QStringLiteral("*") : QString());
    return parts.join(QLatin1Char(','));
}

// Wraps the record in a document of its own, so the bytes can be given straight to readOne.
QByteArray writeOne(Preset &preset)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.writeStartDocument();
    preset.writeXml(writer);
    writer.writeEndDocument();
    return buffer.data();
}

// Reads every start element of the document into the record, as the list
// reader does.
void readOne(const QByteArray &xml, Preset &preset)
{
    QXmlStreamReader reader(xml);
    // atEnd is also true after a parse error, so malformed text ends the loop. Each token is
    // handed on, end elements and text included, and readXml has to pass over those it has no use
    // for.
    while (!reader.atEnd()) {
        reader.readNext();
        preset.readXml(reader);
    }
}
} // namespace

// A slot whose name ends in _data supplies the rows for the test of the same name, which Qt Test
// then runs once per row. The columns are fetched by name and type, so both must agree with
// QFETCH.
class TestPreset : public QObject
{
    Q_OBJECT

private slots:
    void ids_data();
    void ids();
    void ensureIds();
    void storedDateTexts_data();
    void storedDateTexts();
    void storedDateGoesWithCopiesAndGivesWayToANewOne();
    void newRecord();
    void copyAndAssign();
    void smallSetters();
    void clearKeepsSome();
    void streamList();
    void followCurrentStream_data();
    void followCurrentStream();
    void derivedTexts();
    void customTag();
    void streamTypes();
    void options_data();
    void options();
    void optionsRoundTrip();
    void xmlRoundTrip();
    void xmlReading();
    void xmlDates_data();
    void xmlDates();
    void fromStation();
};

void TestPreset::ids_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("id");
    // Upper and lower case give the same id, so URLs that differ in case alone share one.
    QTest::newRow("upper") << "ABC" << "F4046";
    QTest::newRow("lower") << "abc" << "F4046";
    // The character code 0xE9 is taken as a signed byte, -23, which as an unsigned 32-bit number
    // is FFFFFFE9. Ids already stored depend on this, so a change to unsigned bytes would alter
    // them.
    QTest::newRow("e-acute") << QString(QChar(0xE9)) << "FFFFFFE9";
    // Characters outside Latin-1 count as zero, so these two give the same id as an empty URL.
    QTest::newRow("above-latin1") << QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87") << "0";
    QTest::newRow("empty") << QString() << "0";
}

void TestPreset::ids()
{
    QFETCH(QString, url);
    QFETCH(QString, id);
    QCOMPARE(makeIdFromUrl(url), id);
    // 999494 is F4046 in hexadecimal: the id is the hash written in upper-case hex without leading
    // zeros.
    QCOMPARE(hashString(QStringLiteral("abc")), quint32(999494));
}

void TestPreset::ensureIds()
{
    Preset preset;
    preset.setStreamUrl(QStringLiteral("ABC"));
    // With both ids empty, the station and its stream each get the id made from the URL, here the
    // same F4046.
    preset.ensureIds();
    QCOMPARE(preset.stationId(), QStringLiteral("F4046"));
    QCOMPARE(preset.currentStream()->streamId(), QStringLiteral("F4046"));

    Preset other;
    other.setStationId(QStringLiteral("keep"));
    other.setStreamUrl(QStringLiteral("ABC"));
    // An id already present is kept: ensureIds fills gaps and does not recompute.
    other.ensureIds();
    QCOMPARE(other.stationId(), QStringLiteral("keep"));

    PresetStream s = stream(QStringLiteral("http://a"), QStringLiteral("ID1"));
    // Changing the URL leaves the id alone, so a stream can move to another address and still be
    // found by its id.
    s.setUrl(QStringLiteral("http://b"));
    s.ensureId();
    QCOMPARE(s.streamId(), QStringLiteral("ID1"));
}

void TestPreset::newRecord()
{
    const QDateTime before = QDateTime::currentDateTime();
    Preset preset;
    QCOMPARE(preset.position(), -1);
    QVERIFY(!preset.dateAdded().isValid());
    // A new record counts as played just now, while its date of adding is still unset. One second
    // of tolerance allows for a time kept without milliseconds.
    QVERIFY(preset.lastPlayed() >= before.addSecs(-1));
    QVERIFY(preset.currentStream().isNull());
    QVERIFY(preset.currentUrl().isEmpty());
    QVERIFY(preset.isEmpty(false));
    // Setting a URL on a record without streams makes one and flags it as current.
    preset.setStreamUrl(QStringLiteral("http://x"));
    QCOMPARE(preset.streamCount(), 1);
    QVERIFY(preset.currentStream()->isCurrent());
}

void TestPreset::copyAndAssign()
{
    Preset source;
    source.setStationName(QStringLiteral("A"));
    source.setShortcut(5);
    source.setFolder(QStringLiteral("Jazz"));
    source.addStream(stream(QStringLiteral("http://one")), false);
    source.addStream(stream(QStringLiteral("http://two"), QString(), true), false);
    source.addStream(stream(QStringLiteral("http://one")), false); // collapses

    QCOMPARE(source.streamCount(), 2);
    Preset copy(source);
    // The shortcut belongs to the place a record stands in, not to the station. A copy starts with
    // 0 although the source has 5.
    QCOMPARE(copy.shortcut(), 0);
    QCOMPARE(copy.streamCount(), 2);
    QCOMPARE(copy.streams().at(0)->url(), QStringLiteral("http://one"));
    QVERIFY(copy.streams().at(1)->isCurrent());
    // The pointers are compared here: each copied stream is an object of its own, so the change to
    // the copy below must not reach the source.
    QVERIFY(copy.streams().at(0) != source.streams().at(0));
    copy.streams().at(0)->setUrl(QStringLiteral("changed"));
    QCOMPARE(source.streams().at(0)->url(), QStringLiteral("http://one"));
    QCOMPARE(copy.folder(), QStringLiteral("Jazz"));

    Preset slot;
    slot.setShortcut(2);
    // Assignment replaces the contents but keeps the target's own shortcut, 2, instead of taking
    // the source's 5.
    slot = source;
    QCOMPARE(slot.shortcut(), 2);
    QCOMPARE(slot.stationName(), QStringLiteral("A"));
    // Assigning a record to itself must not lose its streams, as would happen if the list were
    // emptied before being copied.
    slot = slot;
    QCOMPARE(slot.streamCount(), 2);

    // The id decides, not the URL: a stream with a new URL but an id already in the list is
    // refused, and the null result tells the caller so.
    QVERIFY(source.addStream(stream(QStringLiteral("other"), source.streams().at(0)->streamId()), false).isNull());
}

void TestPreset::clearKeepsSome()
{
    Preset preset;
    preset.setStationName(QStringLiteral("n"));
    preset.setFolder(QStringLiteral("f"));
    preset.setTags(QStringLiteral("t"));
    preset.setPosition(4);
    preset.setStreamUrl(QStringLiteral("u"));
    // Clearing empties the station's data but leaves folder and tags in place. The position goes
    // back to -1, the value of a new record.
    preset.clear();
    QCOMPARE(preset.folder(), QStringLiteral("f"));
    QCOMPARE(preset.tags(), QStringLiteral("t"));
    QVERIFY(preset.stationName().isEmpty());
    QCOMPARE(preset.position(), -1);
    QCOMPARE(preset.streamCount(), 0);
}

void TestPreset::streamList()
{
    Preset preset;
    preset.addStream(stream(QStringLiteral("a"), QStringLiteral("A"), true), false);
    PresetStream user = stream(QStringLiteral("b"), QStringLiteral("B"));
    user.setUserDefined(true);
    preset.addStream(user, false);
    preset.addStream(stream(QStringLiteral("c"), QStringLiteral("C")), false);
    // An id not in the list leaves the current stream as it was, so the record does not end up
    // without one.
    preset.setCurrentStream(QStringLiteral("none"));
    QCOMPARE(preset.currentStream()->streamId(), QStringLiteral("A"));
    preset.setCurrentStream(QStringLiteral("C"));
    QCOMPARE(preset.currentStream()->streamId(), QStringLiteral("C"));
    // The flag has moved, not been added: the stream that was current before loses it.
    QVERIFY(!preset.streams().at(0)->isCurrent());

    PresetStream changed = stream(QStringLiteral("c2"), QStringLiteral("C"));
    // The stream to replace is found by its id, so C takes the new URL and no stream is added.
    preset.updateStream(changed, false);
    QCOMPARE(preset.findStream(QStringLiteral("C"))->url(), QStringLiteral("c2"));

    // A and C go, while B stays because it is user defined. Removing a stream by its id, as below,
    // takes out a user-defined one too.
    preset.clearStreams(false);
    QCOMPARE(preset.streamCount(), 1);
    QCOMPARE(preset.streams().at(0)->streamId(), QStringLiteral("B"));
    preset.removeStream(QStringLiteral("B"));
    QCOMPARE(preset.streamCount(), 0);

    PresetStreamPtr shared(new PresetStream(stream(QStringLiteral("x"))));
    // The very object passed in goes into the list, not a copy, and its empty id is left empty.
    // Later changes through the caller's pointer therefore show in the record.
    QCOMPARE(preset.addStreamRecord(shared, true), shared);
    QCOMPARE(preset.streams().at(0), shared);
    QVERIFY(shared->streamId().isEmpty());
}

// Each row gives the record's own streams, those of the other record, and the own streams
// afterwards. The id of the other's current stream is looked up here and the flag moves to it.
// Where no stream is flagged, the first one counts as current.
void TestPreset::followCurrentStream_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the other's second stream") << "A*,B" << "A,B*" << "A,B*";
    QTest::newRow("the same one already") << "A,B*" << "A,B*" << "A,B*";
    // Both sides have A as current by position, so nothing needs to change and no flag is written.
    QTest::newRow("no flags: the first streams agree") << "A,B" << "A,B" << "A,B";
    QTest::newRow("no flag there: its first stream") << "A*,B" << "B,A" << "A,B*";
    QTest::newRow("no flag here: the first stream is current") << "A,B" << "B*,A" << "A,B*";
    // When the wanted id is missing here, the flag stays on A instead of being dropped.
    QTest::newRow("no stream of that id here") << "A*,B" << "C*" << "A*,B";
    QTest::newRow("no streams there") << "A*,B" << "" << "A*,B";
    QTest::newRow("no streams here") << "" << "A*" << "";
    // With two streams of the wanted id, the flag goes to the first of them.
    QTest::newRow("the first of that id") << "A*,B,B" << "B*" << "A,B*,B";
    // The current stream already has the wanted id, so the flag is not moved forward to the
    // earlier B.
    QTest::newRow("a later one of that id is current") << "A,B,B*" << "B*" << "A,B,B*";
}

void TestPreset::followCurrentStream()
{
    QFETCH(QString, own);
    QFETCH(QString, other);
    QFETCH(QString, expected);
    Preset preset;
    setStreams(preset, own);
    Preset favourite;
    setStreams(favourite, other);
    preset.followCurrentStream(favourite);
    QCOMPARE(streamsText(preset), expected);
    // The record being followed is only read: its flags must come out as they went in.
    QCOMPARE(streamsText(favourite), other);
}

void TestPreset::derivedTexts()
{
    Preset preset;
    preset.setGenre(QStringLiteral("Rock , Pop"));
    QCOMPARE(preset.firstGenre(), QStringLiteral("Rock"));
    // The separator is a comma followed by a space. Without the space the text remains a single
    // genre, so names containing a bare comma are not split.
    preset.setGenre(QStringLiteral("Rock,Pop"));
    QCOMPARE(preset.genreList(), QStringList{QStringLiteral("Rock,Pop")});
    preset.setGenre(QStringLiteral("Rock, Pop"));
    preset.setTags(QStringLiteral("pop, Jazz"));
    // Tags follow the genres, and one already present is left out whatever its case: "pop" is
    // dropped because "Pop" is there, and the genre's spelling stays.
    QCOMPARE(preset.genresAndTags(), QStringLiteral("Rock, Pop, Jazz"));

    // Thousands are cut off, not rounded: 1999 plays still show as 1k, and 999 is written in full.
    const QList<QPair<int, QString>> counts{{999, "999"}, {1000, "1k"}, {1999, "1k"}};
    for (const auto &pair : counts) {
        preset.setPlayed(pair.first);
        QCOMPARE(preset.playedShort(), pair.second);
    }
    preset.setLogo(QStringLiteral("file:///C:/logos/a.png"));
    QCOMPARE(preset.logoPath(false), QStringLiteral("C:/logos/a.png"));
    preset.setComment(QStringLiteral("abcdef"));
    // The limit counts the characters kept, and the dots come on top of it. A comment exactly as
    // long as the limit is returned whole.
    QCOMPARE(preset.shortComment(3), QStringLiteral("abc..."));
    QCOMPARE(preset.shortComment(6), QStringLiteral("abcdef"));
}

void TestPreset::customTag()
{
    PresetStream s;
    s.setUserDefined(true);
    // A text that is not JSON is kept as it stands and does not undo the user-defined flag set
    // before.
    s.setCustomTag(QStringLiteral("word"));
    QCOMPARE(s.customTag(), QStringLiteral("word"));
    QVERIFY(s.isUserDefined());

    PresetStream t;
    t.setCustomTag(QStringLiteral("{\"CustomMetaDataTag\":\"TIT\",\"UserDefinedTags\":\"x\"}"));
    // A second JSON text is merged into the first: keys it does not name keep their values. The
    // combined text lists its keys in alphabetical order.
    t.setCustomTag(QStringLiteral("{\"UserDefinedStream\":true}"));
    QVERIFY(t.isUserDefined());
    QCOMPARE(t.customMetaDataTag(), QStringLiteral("TIT"));
    QCOMPARE(t.customTagText(),
             QStringLiteral("{\"CustomMetaDataTag\":\"TIT\",\"UserDefinedStream\":true,\"UserDefinedTags\":\"x\"}"));
    t.clear();
    QVERIFY(!t.customTag().isEmpty());

    PresetStream a = stream(QStringLiteral("http://A"));
    PresetStream b = stream(QStringLiteral("http://a"));
    // Comparing streams respects the case of the URL, although the ids made from two such URLs
    // would be equal.
    QVERIFY(a != b);
}

void TestPreset::streamTypes()
{
    PresetStream s;
    // The name stored and the name shown may differ: MP4 is held as type 8, whose shown name is
    // Website. A record whose current stream has this type is browser-only, as the end of the test
    // checks.
    s.setStreamTypeName(QStringLiteral("MP4"));
    QCOMPARE(s.streamTypeName(), QStringLiteral("Website"));
    QCOMPARE(s.streamType(), 8);
    // A number without a name of its own is accepted and reads as Unknown, and the stream then
    // counts as lacking details.
    s.setStreamType(42);
    QCOMPARE(s.storedTypeName(), QStringLiteral("Unknown"));
    QVERIFY(s.lacksDetails());

    Preset preset;
    preset.currentOrNewStream()->setStreamTypeName(QStringLiteral("MP4"));
    QVERIFY(preset.isBrowserOnly());
}

// The record starts with the comment "old", volume 30 and no boost. A text that cannot be read as
// an object with members becomes the comment as a whole. Otherwise the keys present are applied
// and the other fields stay.
void TestPreset::options_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("boost");
    QTest::newRow("plain words") << "two words" << "two words" << 30 << false;
    QTest::newRow("digits then letters") << "12abc" << "12abc" << 30 << false;
    QTest::newRow("empty") << "" << "" << 30 << false;
    QTest::newRow("list") << "[1,2]" << "[1,2]" << 30 << false;
    QTest::newRow("volume only") << "{\"volume\":70}" << "old" << 70 << false;
    QTest::newRow("boost 2") << "{\"dynamic_boost\":2}" << "old" << 30 << true;
    // The boost must be a number: 2 switches it on, but the text "yes" does not, and neither does
    // a JSON true in the "last of two" row.
    QTest::newRow("boost yes") << "{\"dynamic_boost\":\"yes\"}" << "old" << 30 << false;
    // A volume that is no number becomes 0. The key is present, so the old 30 is not kept.
    QTest::newRow("volume text") << "{\"volume\":\"loud\",\"comment\":\"c\"}" << "c" << 0 << false;
    // The reader is lenient: stray commas are skipped and text after the closing brace is ignored.
    QTest::newRow("white space, stray commas, text after")
        << " { , \"volume\" : 45 ,, \"comment\":\"x\" } more" << "x" << 45 << false;
    QTest::newRow("escaped key") << "{\"vol\\u0075me\":60}" << "old" << 60 << false;
    QTest::newRow("escaped value") << "{\"comment\":\"a\\\"b\\n\"}" << "a\"b\n" << 30 << false;
    // A nested object gives an empty comment, but it has to be skipped in full so that the volume
    // after it is still read.
    QTest::newRow("object as a value") << "{\"comment\":{\"a\":1},\"volume\":40}" << "" << 40 << false;
    QTest::newRow("last of two") << "{\"volume\":10,\"volume\":20,\"dynamic_boost\":true}" << "old" << 20 << false;
    // Nothing is applied until the object is complete. The volume of 50 comes before the break,
    // yet the record keeps 30 and the whole text becomes the comment.
    QTest::newRow("broken") << "{\"volume\":50,\"comment\":\"x" << "{\"volume\":50,\"comment\":\"x" << 30 << false;
    // An object without members is treated like plain text, so the braces themselves become the
    // comment.
    QTest::newRow("empty object") << "{}" << "{}" << 30 << false;
    QTest::newRow("null comment") << "{\"comment\":null,\"dynamic_boost\":1}" << "" << 30 << true;
}

void TestPreset::options()
{
    QFETCH(QString, text);
    QFETCH(QString, comment);
    QFETCH(int, volume);
    QFETCH(bool, boost);
    Preset preset;
    preset.setComment(QStringLiteral("old"));
    preset.setVolume(30);
    preset.setFolder(QStringLiteral("f"));
    preset.optionsFromText(text);
    QCOMPARE(preset.comment(), comment);
    QCOMPARE(preset.volume(), volume);
    QCOMPARE(preset.dynamicBoost(), boost);
    // None of the rows names a folder, so the one set beforehand has to survive each of them.
    QCOMPARE(preset.folder(), QStringLiteral("f"));
}

void TestPreset::optionsRoundTrip()
{
    Preset empty;
    // An unset record still writes each of its keys, in alphabetical order and without spaces. The
    // boost is written as 0 or 1 because the reader wants a number there.
    QCOMPARE(empty.optionsToText(),
             QStringLiteral("{\"comment\":\"\",\"dynamic_boost\":0,\"equalizer\":\"\",\"folder\":\"\",\"radiotime_id\":\"\","
                            "\"recording_date_format\":\"\",\"recording_folder\":\"\",\"recording_format\":\"\","
                            "\"toolbar\":\"\",\"user_tags\":\"\",\"volume\":0}"));
    Preset full;
    // The quotes and the line break have to be escaped on writing and restored on reading.
    full.setComment(QStringLiteral("say \"hi\"\n"));
    full.setToolbar(QStringLiteral("T"));
    full.setVolume(55);
    full.setEqualizer(QStringLiteral("Rock"));
    full.setDynamicBoost(true);
    full.setFolder(QStringLiteral("Jazz"));
    full.setUserTags(QStringLiteral("mine"));
    full.setRecordingFormat(QStringLiteral("mp3"));
    full.setRecordingFolder(QStringLiteral("/rec"));
    full.setRecordingDateFormat(QStringLiteral("yyyy"));
    full.setRadiotimeId(QStringLiteral("s123"));
    Preset back;
    back.optionsFromText(full.optionsToText());
    // The text carries all eleven options, so comparing the two texts compares every one of them
    // at once.
    QCOMPARE(back.optionsToText(), full.optionsToText());
    QCOMPARE(back.comment(), full.comment());
    QCOMPARE(back.radiotimeId(), QStringLiteral("s123"));
    QVERIFY(back.dynamicBoost());
}

void TestPreset::xmlRoundTrip()
{
    Preset preset;
    preset.setStationId(QStringLiteral("ID1"));
    preset.setStationName(QString::fromUtf8("Радио Ñandú 中文 & <x>"));
    preset.setLogo(QStringLiteral("/logos/a.png"));
    preset.setWebsite(QStringLiteral("http://w"));
    preset.setCountry(QStringLiteral("Chile"));
    preset.setCountryState(QStringLiteral("RM"));
    preset.setGenre(QStringLiteral("Rock, Pop"));
    preset.setComment(QStringLiteral("line\nbreak \"q\""));
    // Whole seconds are used because the written date has no milliseconds, and with them the
    // comparison after reading would fail.
    preset.setLastPlayed(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    preset.setDateAdded(QDateTime(QDate(1998, 5, 20), QTime(3, 40, 13)));
    preset.setPlayed(17);
    preset.setToolbar(QStringLiteral("Top"));
    preset.setExternal(true);
    preset.setFavorite(true);
    preset.setShortcut(3);
    preset.setTags(QStringLiteral("writer tags"));
    PresetStream s = stream(QStringLiteral("http://s/1"), QStringLiteral("S1"), true);
    s.setListenUrl(QStringLiteral("http://l"));
    s.setMetadata(true);
    s.setBitrate(128);
    s.setStreamTypeName(QStringLiteral("MP4"));
    s.setUseLastUrl(true);
    s.setCustomTag(QStringLiteral("{\"CustomMetaDataTag\":\"X\",\"UserDefinedStream\":true}"));
    preset.addStream(s, false);
    preset.addStream(stream(QStringLiteral("http://s/2")), false);

    const QByteArray xml = writeOne(preset);
    Preset back;
    // Tags do not travel in the XML. The reader's own must still be there afterwards, neither
    // replaced by the writer's nor emptied.
    back.setTags(QStringLiteral("reader tags"));
    readOne(xml, back);
    QCOMPARE(back.stationId(), preset.stationId());
    QCOMPARE(back.stationName(), preset.stationName());
    QCOMPARE(back.logoLocation(), preset.logoLocation());
    QCOMPARE(back.website(), preset.website());
    QCOMPARE(back.country(), preset.country());
    QCOMPARE(back.countryState(), preset.countryState());
    QCOMPARE(back.genre(), preset.genre());
    QCOMPARE(back.comment(), preset.comment());
    QCOMPARE(back.lastPlayed(), preset.lastPlayed());
    QCOMPARE(back.dateAdded(), preset.dateAdded());
    QCOMPARE(back.played(), 17);
    QCOMPARE(back.toolbar(), preset.toolbar());
    QVERIFY(back.isExternal() && back.isFavorite());
    // Unlike copying, which resets the shortcut, the XML form carries it.
    QCOMPARE(back.shortcut(), 3);
    QCOMPARE(back.tags(), QStringLiteral("reader tags"));
    QCOMPARE(back.streamCount(), 2);
    // The pointers are dereferenced so that the streams are compared by value: the records hold
    // separate objects.
    QCOMPARE(*back.streams().at(0), *preset.streams().at(0));
    QCOMPARE(*back.streams().at(1), *preset.streams().at(1));
    QVERIFY(back.streams().at(0)->isUserDefined());
    QCOMPARE(back.streams().at(0)->customMetaDataTag(), QStringLiteral("X"));

    Preset bare;
    QVERIFY(!writeOne(bare).contains("<Stream"));
    // An unset date is written as an empty attribute instead of being left out, and an empty text
    // reads back as an invalid date.
    QVERIFY(writeOne(bare).contains("dateAdded=\"\""));
}

void TestPreset::xmlReading()
{
    Preset preset;
    // Flags and numbers that do not fit fall back instead of failing: "YES" is not taken as true,
    // "x" counts as 0 plays, and the unknown attribute is passed over.
    readOne("<Preset favorite=\"YES\" unknown=\"1\" played=\"x\" station_name=\"n\">"
            "<Stream url=\"http://a\" custom_tag=\"plain\"/><Stream url=\"http://a\"/><Stream/></Preset>",
            preset);
    QVERIFY(!preset.isFavorite());
    QCOMPARE(preset.played(), 0);
    // Of the three stream elements, the second has the same URL, and so the same id, as the first
    // and is dropped. The empty one stays.
    QCOMPARE(preset.streamCount(), 2);
    QCOMPARE(preset.streams().at(0)->streamId(), makeIdFromUrl(QStringLiteral("http://a")));
    QCOMPARE(preset.streams().at(0)->customTag(), QStringLiteral("plain"));
    // A stream without a URL gets no id, although makeIdFromUrl would return "0" for an empty
    // text.
    QVERIFY(preset.streams().at(1)->streamId().isEmpty());
    const QByteArray again = writeOne(preset);
    // A plain custom tag can be read but is not written back as it was: the output holds the JSON
    // form with the user-defined key.
    QVERIFY(!again.contains("custom_tag=\"plain\""));
    QVERIFY(again.contains("UserDefinedStream"));
}

void TestPreset::xmlDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("when");
    const QDateTime when(QDate(1998, 5, 20), QTime(3, 40, 13));
    // Both forms are read, but writing uses the first one, with English names for day and month.
    QTest::newRow("text form") << "Wed May 20 03:40:13 1998" << when;
    QTest::newRow("iso") << "1998-05-20T03:40:13" << when;
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("garbage") << "not a date" << QDateTime();
}

void TestPreset::xmlDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, when);
    QCOMPARE(Preset::xmlDate(text), when);
    // Rows that give no valid date have nothing to write back, so the check of the written form is
    // skipped for them.
    if (when.isValid())
        QCOMPARE(Preset::xmlDateText(when), QStringLiteral("Wed May 20 03:40:13 1998"));
}

void TestPreset::fromStation()
{
    BASS::Station station;
    // The station's id stays empty after the transfer, while its streams do get ids from their
    // URLs.
    station.setStationID(QString());
    station.setName(QStringLiteral("Engine"));
    BASS::StationStream current;
    current.setUrl(QStringLiteral("http://cur"));
    current.setBitrate(64);
    current.setStreamType(1);
    station.setCurrentStream(current);
    BASS::StationStream same;
    same.setUrl(QStringLiteral("http://cur"));
    BASS::StationStream other;
    other.setUrl(QStringLiteral("http://other"));
    // The URL of the current stream is added twice more. Both collapse into the current one, which
    // comes first, so two streams remain with the other one.
    station.addStream(same);
    station.addStream(same);
    station.addStream(other);

    Preset preset;
    // The play count belongs to the record and must survive the transfer from the engine's
    // station.
    preset.setPlayed(9);
    preset.setFromStation(station);
    QCOMPARE(preset.streamCount(), 2);
    QVERIFY(preset.streams().at(0)->isCurrent());
    QCOMPARE(preset.streams().at(0)->streamId(), makeIdFromUrl(QStringLiteral("http://cur")));
    QCOMPARE(preset.streams().at(0)->bitrate(), QStringLiteral("64"));
    QCOMPARE(preset.streams().at(0)->storedTypeName(), QStringLiteral("MP3"));
    QVERIFY(preset.stationId().isEmpty());
    QCOMPARE(preset.stationName(), QStringLiteral("Engine"));
    QCOMPARE(preset.played(), 9);
}

void TestPreset::storedDateTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("date and time") << "2024-03-01 12:34:56" << QDateTime(QDate(2024, 3, 1), QTime(12, 34, 56));
    QTest::newRow("midnight") << "1999-12-31 00:00:00" << QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0));
    // 2024 is a leap year and 2023 is not, so 29 February is accepted here and refused in the row
    // "no such day".
    QTest::newRow("leap day") << "2024-02-29 23:59:59" << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("no such day") << "2023-02-29 10:00:00" << QDateTime();
    // Hours run from 0 to 23. Midnight written as 24:00:00 is refused, not carried over to the
    // next day.
    QTest::newRow("hour 24") << "2024-03-01 24:00:00" << QDateTime();
    QTest::newRow("minute 60") << "2024-03-01 10:60:00" << QDateTime();
    QTest::newRow("letters") << "2024-0a-01 10:00:00" << QDateTime();
    QTest::newRow("other form") << "01.03.2024 10:00" << QDateTime();
    QTest::newRow("words") << "yesterday" << QDateTime();
}

// The stored form "yyyy-MM-dd hh:mm:ss" reads back as the local date and
// time it says; a text that does not fit gives an invalid date.
void TestPreset::storedDateTexts()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    Preset preset;
    preset.setDateAddedText(text);
    // A new record already has a valid time of last play. A text that does not fit must replace it
    // with an invalid date, not leave it standing.
    preset.setLastPlayedText(text);
    QCOMPARE(preset.dateAdded().isValid(), expected.isValid());
    QCOMPARE(preset.lastPlayed().isValid(), expected.isValid());
    // For a bad text the invalid state is the whole result, so there are no values left to
    // compare.
    if (!expected.isValid())
        return;
    QCOMPARE(preset.dateAdded(), expected);
    QCOMPARE(preset.lastPlayed(), expected);
    QCOMPARE(preset.dateAdded().timeSpec(), Qt::LocalTime);
}

// A date read from its stored text goes with the station's copies and its
// texts, and a date set afterwards replaces the text not yet read.
void TestPreset::storedDateGoesWithCopiesAndGivesWayToANewOne()
{
    const QDateTime stored(QDate(2024, 3, 1), QTime(12, 34, 56));
    const QDateTime later(QDate(2025, 7, 4), QTime(8, 0, 0));
    Preset preset;
    preset.setLastPlayedText(QStringLiteral("2024-03-01 12:34:56"));
    preset.setDateAddedText(QStringLiteral("2024-03-01 12:34:56"));
    // The copies are made before any date has been asked for, so they have to take along the
    // stored text that is still waiting to be read.
    Preset copy(preset);
    Preset assigned;
    assigned = preset;
    QCOMPARE(copy.lastPlayed(), stored);
    QCOMPARE(assigned.dateAdded(), stored);
    QCOMPARE(preset.lastPlayedText(true), QStringLiteral("2024-03-01 12:34:56"));
    QCOMPARE(preset.dateAddedText(true), QStringLiteral("2024-03-01 12:34:56"));

    Preset replaced;
    replaced.setLastPlayedText(QStringLiteral("2024-03-01 12:34:56"));
    // If the waiting text were kept, the next lastPlayed would read it and bring back the older
    // date.
    replaced.setLastPlayed(later);
    QCOMPARE(replaced.lastPlayed(), later);
    replaced.setLastPlayedText(QStringLiteral("2024-03-01 12:34:56"));
    replaced.setLastPlayedNow();
    // This compares with the system clock, so it needs a clock that is already past the later
    // date.
    QVERIFY(replaced.lastPlayed() > later);
    // An empty text is a value too: it unsets the date just given.
    replaced.setLastPlayedText(QString());
    QVERIFY(!replaced.lastPlayed().isValid());
}

// The track-file flag, one more play, the metadata flag of the current
// stream (made when there is none), a list's backup flag.
void TestPreset::smallSetters()
{
    Preset preset;
    QVERIFY(!preset.isTrackFile());
    preset.setTrackFile(true);
    QVERIFY(preset.isTrackFile());
    preset.setPlayed(4);
    preset.incrementPlayed();
    QCOMPARE(preset.played(), 5);
    QVERIFY(preset.streams().isEmpty());
    preset.setStreamMetadata(true);
    QCOMPARE(preset.streams().size(), 1);
    QVERIFY(preset.hasMetadata());
    // Works on the stream made by the call before, so turning the flag off does not need a new
    // one.
    preset.setStreamMetadata(false);
    QVERIFY(!preset.hasMetadata());
}

// Runs without a GUI application, so no display is needed. The moc output below is required
// because the class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPreset)
#include "tst_preset.moc"
