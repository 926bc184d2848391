// Now-playing text from stream metadata: patterns, title forms, clean-up,
// repeats and the exclusion rules.
#include "metadataexclusionlist.h"
#include "metadatasplitter.h"
#include "tagparser.h"
#include "textchecks.h"
#include "wmatagparser.h"

#include <QRandomGenerator>
#include <QtTest>

using BASS::CMetaData;
using BASS::MetaDataExclusionList;
using BASS::MetaDataListItem;
using BASS::MetaDataSplitter;
using BASS::Song;

using TestSupport::holdsNoText;

namespace {
// Checks how a metadata record turns into the artist and title of a Song. Records are built from a
// title or read from raw block bytes, then go with a pattern and an exclusion list into
// MetaDataSplitter::Process, which updates the song in place and returns whether it changed; on
// false the song has to stay as it was. The pattern matcher and the exclusion list are also tested
// on their own. The lists are local to their tests except in the last one, which works on the
// process-wide list from two threads.
CMetaData shoutcast(const QString &title)
{
    CMetaData record;
    record.setTitle(title);
    record.setRawText(QStringLiteral("StreamTitle='%1';").arg(title));
    return record;
}

// The record the engine makes of a Shoutcast metadata block (its tag
// readers in the engine's order; the block ends at its first NUL byte).
CMetaData recordOf(const QByteArray &block, const QByteArray &codePage)
{
    // indexOf gives -1 when there is no NUL; that is no usable length for left(), so the full size
    // takes its place.
    const QByteArray text = block.left(block.indexOf('\0') < 0 ? block.size() : block.indexOf('\0'));
    CMetaData record;
    // The second reader runs only when the first one finds no Shoutcast fields. If neither
    // recognises the text, the record goes on as they left it.
    if (!BASS::TagParser::parseShoutcastMeta(text, codePage, record))
        BASS::WmaTagParser::parseMeta(text, record);
    return record;
}

// count bytes of 1..255, the same for every run.
QByteArray randomBytes(int count, quint32 seed)
{
    // A fixed seed gives the same sequence in each run, so a failing row can be repeated.
    QRandomGenerator random(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    // bounded(255) yields 0 to 254, so adding 1 keeps NUL out; a NUL would make recordOf() cut the
    // block short there.
    for (char &b : bytes)
        b = char(1 + random.bounded(255));
    return bytes;
}

} // namespace

// QtTest pairs a slot with the _data slot of the same name and runs the tests in the order
// declared. The last one leaves 200 rules in the shared list, so a test put after it that uses
// this list would find them.
class TestMetaDataSplitter : public QObject
{
    Q_OBJECT

private slots:
    void process_data();
    void process();
    void hostileBlocks_data();
    void hostileBlocks();
    void splitArtistSong_data();
    void splitArtistSong();
    void repeatAndRecordFields();
    void exclusionMatch_data();
    void exclusionMatch();
    void exclusionRulesChecked();
    void exclusionListBounded();
    void globalListAndThreads();
};

void TestMetaDataSplitter::process_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("customTag");
    QTest::addColumn<bool>("updated");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("song");

    const QString none;
    // Builds the raw text around the title, since Process() makes no update from a record whose
    // raw text is empty. The custom tag stays empty, so these rows test the built-in title forms.
    const auto row = [](const char *name, const QString &title, bool ok, const QString &artist,
                        const QString &song) {
        QTest::newRow(name) << QStringLiteral("StreamTitle='%1';").arg(title) << title << QString() << ok
                            << artist << song;
    };
    row("dash", QStringLiteral("Ann - Go"), true, QStringLiteral("Ann"), QStringLiteral("Go"));
    // With two spaced dashes the first part is dropped, but with three, as in the A-ha row below,
    // the first part is the artist and all the rest is the song.
    row("two spaced dashes", QStringLiteral("Ann - Go - Live"), true, QStringLiteral("Go"), QStringLiteral("Live"));
    // Only a dash with blanks around it separates here; the one inside Jay-Z belongs to the name.
    row("dash in artist", QStringLiteral("Jay-Z - Song"), true, QStringLiteral("Jay-Z"), QStringLiteral("Song"));
    row("three spaced dashes", QStringLiteral("A-ha - Take On Me - Live - 1985"), true, QStringLiteral("A-ha"),
        QStringLiteral("Take On Me - Live - 1985"));
    // Text without a separator goes whole into the artist, with an empty song, and still counts as
    // an update.
    row("no dash", QStringLiteral("Radio Jingle"), true, QStringLiteral("Radio Jingle"), QString());
    row("tilde", QStringLiteral("Ann~Go~"), true, QStringLiteral("Ann"), QStringLiteral("Go"));
    // This text also has three spaced dashes, which would give "Now On: Ann" as the artist, so the
    // now/next form has to win over the dash count.
    row("now on next", QStringLiteral("Now On: Ann - Go - Next: Bo - Hi"), true, QStringLiteral("Ann"),
        QStringLiteral("Go"));
    row("semicolon kept", QStringLiteral("Ann - Song;Part"), true, QStringLiteral("Ann"), QStringLiteral("Song;Part"));
    row("last, first", QStringLiteral("Smith, John - Hello"), true, QStringLiteral("John Smith"),
        QStringLiteral("Hello"));
    // The names on both sides of the ampersand are turned separately. In the row after this, "Doe,
    // Jane, Sr" has two commas and stays as it is while the first name is still turned.
    row("two turned names", QStringLiteral("Smith, John & Doe, Jane - Hello"), true,
        QStringLiteral("John Smith & Jane Doe"), QStringLiteral("Hello"));
    row("second name not turned", QStringLiteral("Smith, John & Doe, Jane, Sr - Hello"), true,
        QStringLiteral("John Smith & Doe, Jane, Sr"), QStringLiteral("Hello"));
    row("percent artist", QStringLiteral("Ann%20Lee - Go"), true, QStringLiteral("Ann Lee"), QStringLiteral("Go"));
    // The escapes C3 B6 are one UTF-8 character and have to be decoded together, while the é that
    // is already decoded comes through unchanged.
    row("percent keeps utf8", QStringLiteral("Bj%C3%B6rk \u00e9 - Go"), true, QStringLiteral("Bj\u00f6rk \u00e9"),
        QStringLiteral("Go"));
    row("plus artist", QStringLiteral("Ann+Lee - Go"), true, QStringLiteral("Ann Lee"), QStringLiteral("Go"));
    row("time removed", QStringLiteral("Ann - Go 3:45"), true, QStringLiteral("Ann"), QStringLiteral("Go"));
    // The cut falls right at the bracket, so the blank before it stays in the expected song. The
    // time row above expects no such blank.
    row("cut before bracket", QStringLiteral("Ann - Go (Radio Edit)"), true, QStringLiteral("Ann"),
        QStringLiteral("Go "));
    // A colon in the artist part takes over as the separator: Ann before it, Go up to the dash,
    // and the x is dropped.
    row("artist colon", QStringLiteral("Ann: Go - x"), true, QStringLiteral("Ann"), QStringLiteral("Go"));
    // Nothing stands before the dash, so there is no artist and no update.
    row("only dash", QStringLiteral(" - Go"), false, none, none);

    // The title is empty in this row and in the three forms after it, so artist and song can come
    // only from the raw text.
    QTest::newRow("url form") << QStringLiteral("x&artist=Ann&title=Go&y") << QString() << QString() << true
                              << QStringLiteral("Ann") << QStringLiteral("Go");
    // The plus in the artist becomes a blank, while the expected song ends before the %21.
    QTest::newRow("url form with plus") << QStringLiteral("id=1&artist=Ann+Lee&title=Go%21+Now&d=2") << QString()
                                        << QString() << true << QStringLiteral("Ann Lee") << QStringLiteral("Go");
    QTest::newRow("xml form") << QStringLiteral("<songtitle>Go</songtitle><artistname>Ann</artistname>")
                              << QString() << QString() << true << QStringLiteral("Ann") << QStringLiteral("Go");
    // Here a dash without blanks does separate, unlike in a plain title such as the Jay-Z row.
    QTest::newRow("caption form") << QStringLiteral("caption=Ann-Go") << QString() << QString() << true
                                  << QStringLiteral("Ann") << QStringLiteral("Go");
    // The quoted text= value takes the place of the x that follows the dash; the artist still
    // comes from before the dash.
    QTest::newRow("text form") << QStringLiteral("Ann - x text=\"Hello\"") << QString() << QString() << true
                               << QStringLiteral("Ann") << QStringLiteral("Hello");
    // The title alone would split into Ann and Go, but raw text that starts with an XML
    // declaration has to block the update.
    QTest::newRow("xml declaration") << QStringLiteral("<?xml version=\"1.0\"?><a>Ann - Go</a>")
                                     << QStringLiteral("Ann - Go") << QString() << false << none << none;
    QTest::newRow("empty metadata") << QString() << QStringLiteral("Ann - Go") << QString() << false << none << none;
    // The pattern has neither an artist nor a song tag and its literal is not in the title, so no
    // update is expected although the plain title would split.
    QTest::newRow("custom tag same result")
        << QStringLiteral("StreamTitle='Ann - Go';") << QStringLiteral("Ann - Go") << QStringLiteral("<s>zzz=")
        << false << none << none;
    QTest::newRow("custom tag on title")
        << QStringLiteral("StreamTitle='Go|Ann';") << QStringLiteral("Go|Ann")
        << QStringLiteral("<Song>|<Artist>") << true << QStringLiteral("Ann") << QStringLiteral("Go");
    // A quote in the pattern makes it run over the raw text instead of the title. The artist, Ann,
    // stands only in StreamUrl, so matching the title could not find it.
    QTest::newRow("custom tag with quote reads raw")
        << QStringLiteral("StreamTitle='Go';StreamUrl='Ann';") << QStringLiteral("Go")
        << QStringLiteral("<s>StreamTitle='<Song>'<s>StreamUrl='<Artist>'") << true << QStringLiteral("Ann")
        << QStringLiteral("Go");
}

void TestMetaDataSplitter::process()
{
    QFETCH(QString, raw);
    QFETCH(QString, title);
    QFETCH(QString, customTag);
    QFETCH(bool, updated);
    QFETCH(QString, artist);
    QFETCH(QString, song);

    CMetaData record;
    record.setRawText(raw);
    record.setTitle(title);
    MetaDataExclusionList none;
    Song current;
    // Values that no row expects: they show an update that did not happen as well as a refusal
    // that still touched the song.
    current.setArtist(QStringLiteral("Before"));
    current.setTitle(QStringLiteral("Earlier"));
    QCOMPARE(MetaDataSplitter::Process(record, customTag, none, current), updated);
    // In rows without an update the artist and song cells are empty fillers and are not compared;
    // the old values are checked instead.
    if (updated) {
        QCOMPARE(current.artist(), artist);
        QCOMPARE(current.title(), song);
    } else {
        QCOMPARE(current.artist(), QStringLiteral("Before"));
        QCOMPARE(current.title(), QStringLiteral("Earlier"));
    }
}

void TestMetaDataSplitter::hostileBlocks_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<bool>("updated");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("song");

    const QString none;
    const QByteArray noPage;
    // The largest block the ICY framing carries: 255 units of 16 bytes.
    QTest::newRow("random block") << randomBytes(255 * 16, 1) << noPage << false << none << none;
    QTest::newRow("random block, other bytes") << randomBytes(255 * 16, 77) << noPage << false << none << none;
    // 4064 random bytes plus the 13 of StreamTitle=' and the 2 of the ending make 4079, one below
    // the 4080 that a block can hold.
    QTest::newRow("random title") << "StreamTitle='" + randomBytes(255 * 16 - 16, 2) + "';" << noPage << false
                                  << none << none;
    // In an 8-bit code page most high bytes decode to letters, so this noise looks more like text
    // than in the rows above, and still has to be refused.
    QTest::newRow("random title, code page") << "StreamTitle='" + randomBytes(400, 3) + "';"
                                             << QByteArray("Windows-1251") << false << none << none;
    // 09 and 0A are left out of the run because tab and line feed turn into blanks instead of
    // vanishing, as a later row shows.
    QTest::newRow("only control bytes") << QByteArray("StreamTitle='\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c';")
                                        << noPage << false << none << none;
    // Dropped bytes leave no blank behind. When editing such literals, note that a hex escape in
    // C++ takes in each hex digit that follows: the H of Home ends 7f, but a letter from a to f
    // would be swallowed.
    QTest::newRow("control bytes dropped")
        << QByteArray("StreamTitle='Ann Lee\x07 - Go \x7fHome';StreamUrl='';") << noPage << true
        << QStringLiteral("Ann Lee") << QStringLiteral("Go Home");
    // The CR and LF after Ann become blanks too, yet the artist is expected without any at its
    // end.
    QTest::newRow("line breaks and tabs become blanks")
        << QByteArray("StreamTitle='Ann\r\n - Go\tHome\nNow';") << noPage << true << QStringLiteral("Ann")
        << QStringLiteral("Go Home Now");
    // Not UTF-8 and no code page for the station's country: the local
    // 8-bit decoding gives the bytes it cannot read as nothing.
    QTest::newRow("invalid utf-8 dropped")
        << QByteArray("StreamTitle='Bj\xf6rk Gudmundsdottir - J\xf3ga Live';") << noPage << true
        << QStringLiteral("Bjrk Gudmundsdottir") << QStringLiteral("Jga Live");
    // F6 and F3 are ö and ó in Windows-1250. The row above has the same kind of bytes without a
    // code page and loses them.
    QTest::newRow("country code page") << QByteArray("StreamTitle='Bj\xf6rk - J\xf3ga';")
                                       << QByteArray("Windows-1250") << true << QStringLiteral("Bj\u00f6rk")
                                       << QStringLiteral("J\u00f3ga");
    // The code page is given here as well, but valid UTF-8 has to win: read as Windows-1250, the
    // pair C3 B6 would become two wrong characters.
    QTest::newRow("well-formed utf-8") << QByteArray("StreamTitle='Bj\xc3\xb6rk - J\xc3\xb3ga';")
                                       << QByteArray("Windows-1250") << true << QStringLiteral("Bj\u00f6rk")
                                       << QStringLiteral("J\u00f3ga");
    // C0 AF is an overlong form of the slash, ED A0 80 encodes a surrogate and EF BF BE is U+FFFE.
    // All three have to vanish without harming the text around them.
    QTest::newRow("overlong, surrogate and noncharacter")
        << QByteArray("StreamTitle='Ann \xc0\xafLee - Go \xed\xa0\x80Home \xef\xbf\xbe';") << noPage << true
        << QStringLiteral("Ann Lee") << QStringLiteral("Go Home");
    // In the block these escapes are plain ASCII, so cleaning the block's bytes would not catch
    // them. The text has to be clean after percent decoding too: FF and 01 vanish and 20 becomes
    // the blank.
    QTest::newRow("percent escapes of no text")
        << QByteArray("StreamTitle='Ann%FF%01%20Lee - Go';") << noPage << true << QStringLiteral("Ann Lee")
        << QStringLiteral("Go");
    // 1350 times three characters, less the trimmed blank, is 4049. With the 19 bytes before it
    // and the 2 after it the block has 4070, still within 4080.
    const QString longSong = QStringLiteral("La ").repeated(1350).trimmed();
    QTest::newRow("4 KB title kept whole") << "StreamTitle='Ann - " + longSong.toUtf8() + "';" << noPage << true
                                           << QStringLiteral("Ann") << longSong;
}

void TestMetaDataSplitter::hostileBlocks()
{
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, codePage);
    QFETCH(bool, updated);

    const CMetaData record = recordOf(block, codePage);
    MetaDataExclusionList none;
    Song current;
    current.setArtist(QStringLiteral("Before"));
    current.setTitle(QStringLiteral("Earlier"));
    QCOMPARE(MetaDataSplitter::Process(record, QString(), none, current), updated);
    if (updated) {
        QTEST(current.artist(), "artist");
        QTEST(current.title(), "song");
    } else {
        QCOMPARE(current.artistTitle(), QStringLiteral("Before - Earlier"));
    }
    // Checked after both outcomes, so a refused block must not have left unprintable remains in
    // the song either.
    QVERIFY2(!holdsNoText(current.artist()) && !holdsNoText(current.title()), qPrintable(current.artistTitle()));
}

void TestMetaDataSplitter::splitArtistSong_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("song");
    // The s tag skips to the literal after it, and an artist or song tag reads up to the literal
    // after it. Here "x&" is skipped, Ann ends at the ampersand, then title= is sought and Go ends
    // at the next ampersand.
    QTest::newRow("url") << QStringLiteral("x&artist=Ann&title=Go&y")
                         << QStringLiteral("<s>artist=<Artist>&<s>title=<Song>&") << QStringLiteral("Ann")
                         << QStringLiteral("Go");
    QTest::newRow("caption") << QStringLiteral("caption=Ann-Go") << QStringLiteral("<s>caption=<Artist>-<Song>")
                             << QStringLiteral("Ann") << QStringLiteral("Go");
    // The literal ignores case as well: caption= has to be found as CAPTION=.
    QTest::newRow("tag names ignore case") << QStringLiteral("CAPTION=Ann-Go")
                                           << QStringLiteral("<S>caption=<artist>-<SONG>") << QStringLiteral("Ann")
                                           << QStringLiteral("Go");
    // The song ends at the first blank. The " by" between there and the bar goes into neither
    // field.
    QTest::newRow("blank seeks") << QStringLiteral("Go  by|Ann") << QStringLiteral("<Song> |<Artist>")
                                 << QStringLiteral("Ann") << QStringLiteral("Go");
    // A blank before a tag seeks the tag's "<" in the input.
    QTest::newRow("blank before tag") << QStringLiteral("Go by Ann") << QStringLiteral("<Song> by <Artist>")
                                      << QString() << QStringLiteral("Go");
    // The sc tag passes over a single character, here the #, with no literal to look for.
    QTest::newRow("skip char") << QStringLiteral("#Ann|Go") << QStringLiteral("<sc><Artist>|<Song>")
                               << QStringLiteral("Ann") << QStringLiteral("Go");
    // The quotes right before Ann have to be skipped before reading starts; otherwise the artist
    // would end at the first single quote and hold just the double one.
    QTest::newRow("quotes skipped") << QStringLiteral("a=\"'Ann' b='Go'")
                                    << QStringLiteral("a=<Artist>'<s>b='<Song>'") << QStringLiteral("Ann")
                                    << QStringLiteral("Go");
    // A literal that is not found moves nothing: reading goes on from the start of the input, so
    // Ann and Go still come out.
    QTest::newRow("literal missing") << QStringLiteral("Ann-Go") << QStringLiteral("<s>zz=<Artist>-<Song>")
                                     << QStringLiteral("Ann") << QStringLiteral("Go");
    // A tag without its closing bracket still counts as the artist tag and, with no literal after
    // it, takes the whole input.
    QTest::newRow("unclosed tag") << QStringLiteral("Ann-Go") << QStringLiteral("<Artist") << QStringLiteral("Ann-Go")
                                  << QString();
    QTest::newRow("empty pattern") << QStringLiteral("Ann-Go") << QString() << QString() << QString();
}

void TestMetaDataSplitter::splitArtistSong()
{
    QFETCH(QString, input);
    QFETCH(QString, pattern);
    QString artist;
    QString song;
    MetaDataSplitter::SplitArtistSong(input, pattern, artist, song);
    QTEST(artist, "artist");
    QTEST(song, "song");
}

void TestMetaDataSplitter::repeatAndRecordFields()
{
    MetaDataExclusionList none;
    Song current;
    CMetaData record = shoutcast(QStringLiteral("Ann - Go"));
    record.setDuration(215);
    record.setImageUrl(QStringLiteral("http://img.example/a.jpg"));
    // Besides the split names, Process() has to carry the duration and the image address from the
    // record into the song.
    QVERIFY(MetaDataSplitter::Process(record, QString(), none, current));
    QCOMPARE(current.duration(), 215);
    QCOMPARE(current.imageUrl(), QStringLiteral("http://img.example/a.jpg"));
    // The same song again is no new track.
    QVERIFY(!MetaDataSplitter::Process(record, QString(), none, current));

    // The new record has no duration or image, so anything of these still in the song afterwards
    // would be left over from Ann - Go.
    record = shoutcast(QStringLiteral("Bo - Hi"));
    record.setAlbum(QStringLiteral("First"));
    QVERIFY(MetaDataSplitter::Process(record, QString(), none, current));
    QCOMPARE(current.artist(), QStringLiteral("Bo"));
    QCOMPARE(current.album(), QStringLiteral("First"));
    QVERIFY(current.imageUrl().isEmpty()); // cleared with the old song
    QCOMPARE(current.duration(), 0);

    // A station's own split goes through the given function.
    int calls = 0;
    const auto split = [&calls](const QString &, const QString &, QString &artist, QString &song) {
        ++calls;
        artist = QStringLiteral("Own");
        song = QStringLiteral("Split");
    };
    // The title x with this pattern could never give "Own - Split", so that result proves that the
    // given function did the split in place of the built-in one.
    QVERIFY(MetaDataSplitter::Process(shoutcast(QStringLiteral("x")), QStringLiteral("<Artist>"), none, current,
                                      split));
    QCOMPARE(calls, 1);
    QCOMPARE(current.artistTitle(), QStringLiteral("Own - Split"));
}

void TestMetaDataSplitter::exclusionMatch_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("excluded");
    // A Chars rule is a set: one of its characters anywhere in the text is enough, and case
    // counts.
    QTest::newRow("chars bar") << QStringLiteral("Chars") << QStringLiteral("|") << QStringLiteral("A|B") << true;
    QTest::newRow("chars none") << QStringLiteral("Chars") << QStringLiteral("|#") << QStringLiteral("A - B") << false;
    QTest::newRow("chars case") << QStringLiteral("Chars") << QStringLiteral("x") << QStringLiteral("X") << false;
    // An empty type means that the text contains the rule, in any case. Abs needs the whole text
    // to be equal, and RegEx searches anywhere but minds case.
    QTest::newRow("contains any case") << QString() << QStringLiteral("advert") << QStringLiteral("ADVERTISEMENT")
                                       << true;
    QTest::newRow("contains none") << QString() << QStringLiteral("advert") << QStringLiteral("Ann - Go") << false;
    QTest::newRow("abs equal") << QStringLiteral("Abs") << QStringLiteral("Jingle") << QStringLiteral("Jingle") << true;
    QTest::newRow("abs longer") << QStringLiteral("Abs") << QStringLiteral("Jingle") << QStringLiteral("Jingles")
                                << false;
    QTest::newRow("regex anywhere") << QStringLiteral("RegEx") << QStringLiteral("[0-9]{3}-[0-9]{4}")
                                    << QStringLiteral("Call 555-1234 now") << true;
    QTest::newRow("regex case") << QStringLiteral("RegEx") << QStringLiteral("^ad") << QStringLiteral("Ad break")
                                << false;
    QTest::newRow("empty text") << QString() << QStringLiteral("a") << QString() << false;
}

void TestMetaDataSplitter::exclusionMatch()
{
    QFETCH(QString, type);
    QFETCH(QString, rule);
    QFETCH(QString, text);
    MetaDataExclusionList list;
    QVERIFY(list.add(MetaDataListItem(rule, type)));
    QTEST(list.matches(text), "excluded");

    // An excluded record leaves the song as it was.
    CMetaData record;
    // The tested text goes into the raw text while the title stays harmless, so an exclusion here
    // can come only from matching the raw text.
    record.setRawText(text);
    record.setTitle(QStringLiteral("Ann - Go"));
    Song current;
    QFETCH(bool, excluded);
    // Empty text matches no rule, but a record with empty raw text gives no update anyway, hence
    // the second condition.
    QCOMPARE(MetaDataSplitter::Process(record, QString(), list, current), !excluded && !text.isEmpty());
}

void TestMetaDataSplitter::exclusionRulesChecked()
{
    MetaDataExclusionList list;
    QVERIFY(!list.add(MetaDataListItem(QStringLiteral("(unclosed"), QStringLiteral("RegEx"))));
    QVERIFY(!list.add(MetaDataListItem(QString(), QStringLiteral("RegEx")))); // would match everything
    QVERIFY(!list.add(MetaDataListItem(QString(MetaDataExclusionList::MaxRuleLength + 1, QLatin1Char('a')),
                                       QString())));
    // A type the list does not know is refused, not treated as the default kind of rule.
    QVERIFY(!list.add(MetaDataListItem(QStringLiteral("x"), QStringLiteral("Glob"))));
    QCOMPARE(list.count(), 0);
    // A refused pattern must not live on as a plain text rule, which would match this very string.
    QVERIFY(!list.matches(QStringLiteral("(unclosed")));

    QVERIFY(list.add(MetaDataListItem(QStringLiteral("advert"), QString())));
    QVERIFY(!list.add(MetaDataListItem(QStringLiteral("advert"), QString()))); // no duplicate
    // Text and type together make a rule, so the same text under another type is not a duplicate.
    QVERIFY(list.add(MetaDataListItem(QStringLiteral("advert"), QStringLiteral("Abs"))));
    QCOMPARE(list.count(), 2);

    // The list keeps its own copy.
    MetaDataListItem item(QStringLiteral("promo"), QStringLiteral("Abs"));
    QVERIFY(list.add(item));
    item.setText(QStringLiteral("other"));
    QVERIFY(list.matches(QStringLiteral("promo")));
    QVERIFY(!list.matches(QStringLiteral("other")));

    MetaDataListItem copy(item);
    QCOMPARE(copy.Text(), QStringLiteral("other"));
    QCOMPARE(copy.property("Type").toString(), QStringLiteral("Abs"));
    // Assignment has to replace both text and type; the item held an Abs rule before.
    copy = MetaDataListItem(QStringLiteral("t"), QStringLiteral("RegEx"));
    QCOMPARE(copy.Type(), QStringLiteral("RegEx"));
}

void TestMetaDataSplitter::exclusionListBounded()
{
    // The bounds: 5000 rules of at most 256 characters.
    QCOMPARE(int(MetaDataExclusionList::MaxRules), 5000);
    QCOMPARE(int(MetaDataExclusionList::MaxRuleLength), 256);
    // One reply: each rule many times, overlong rules, then far more
    // distinct rules than the list holds.
    QVector<MetaDataListItem> reply;
    // 9000 entries that come to two rules: the repeats are duplicates, and the run of x is 257
    // characters long, one over the limit.
    for (int i = 0; i < 3000; ++i) {
        reply << MetaDataListItem(QStringLiteral("advert"), QString())
              << MetaDataListItem(QStringLiteral("jingle"), QStringLiteral("Abs"))
              << MetaDataListItem(QString(MetaDataExclusionList::MaxRuleLength + 1, QLatin1Char('x')), QString());
    }
    reply << MetaDataListItem(QStringLiteral("^Promo [0-9]+$"), QStringLiteral("RegEx"));
    // 15000 distinct rules. The semicolon ends each number: these rules match anywhere in a text,
    // so without it rule-499 would also match rule-4997.
    for (int i = 0; i < 3 * MetaDataExclusionList::MaxRules; ++i)
        reply << MetaDataListItem(QStringLiteral("rule-%1;").arg(i), QString());

    MetaDataExclusionList list;
    // Each distinct rule counts once: the three kept, then the distinct
    // ones while there is room.
    QCOMPARE(list.add(reply), MetaDataExclusionList::MaxRules);
    QCOMPARE(list.count(), MetaDataExclusionList::MaxRules);
    QVERIFY(list.matches(QStringLiteral("ADVERT break")));
    QVERIFY(list.matches(QStringLiteral("jingle")));
    QVERIFY(list.matches(QStringLiteral("Promo 12")));
    QVERIFY(list.matches(QStringLiteral("now rule-0; plays")));
    // advert, jingle and the Promo expression take three places, leaving 4997 for rule-0 to
    // rule-4996. Thus 5000 - 4 is the last number kept, and 4997 is the first one turned away.
    const int lastKept = MetaDataExclusionList::MaxRules - 4;
    QVERIFY(list.matches(QStringLiteral("rule-%1;").arg(lastKept)));
    QVERIFY(!list.matches(QStringLiteral("rule-%1;").arg(lastKept + 1)));
    QVERIFY(!list.matches(QString(MetaDataExclusionList::MaxRuleLength + 1, QLatin1Char('x'))));

    // The same reply again, and a single rule, find the list full.
    QCOMPARE(list.add(reply), 0);
    QVERIFY(!list.add(MetaDataListItem(QStringLiteral("late"), QString())));
    QCOMPARE(list.count(), MetaDataExclusionList::MaxRules);

    // A rule of the longest length is taken.
    MetaDataExclusionList small;
    QVERIFY(small.add(MetaDataListItem(QString(MetaDataExclusionList::MaxRuleLength, QLatin1Char('y')), QString())));
}

void TestMetaDataSplitter::globalListAndThreads()
{
    MetaDataExclusionList &global = MetaDataExclusionList::global();
    QCOMPARE(&global, &MetaDataExclusionList::global());
    // The list belongs to the whole process and need not be empty, so the final count is measured
    // from here.
    const int before = global.count();

    // Rules added while another thread matches.
    std::atomic<bool> stop{false};
    std::atomic<int> hits{0};
    // How often this thread finds a match depends on timing. The fixed outcome is the state of the
    // list once the thread has ended.
    QThread *reader = QThread::create([&] {
        while (!stop.load())
            if (global.matches(QStringLiteral("rule-17 playing")))
                hits.fetch_add(1);
    });
    reader->start();
    // Odd numbers are added as expressions and even ones as plain text, so both kinds go in during
    // matching. The probe text is matched by rule-1 and rule-17, both odd.
    for (int i = 0; i < 200; ++i)
        global.add(MetaDataListItem(QStringLiteral("rule-%1").arg(i), i % 2 ? QStringLiteral("RegEx") : QString()));
    // The reader loops until it sees this flag, so it has to be set before the wait or the wait
    // would never end. The caller owns a thread made by QThread::create and deletes it after that.
    stop.store(true);
    reader->wait();
    delete reader;
    QCOMPARE(global.count(), before + 200);
    QVERIFY(global.matches(QStringLiteral("rule-17 playing")));
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMetaDataSplitter)
#include "tst_metadatasplitter.moc"
