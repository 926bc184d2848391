// Readers of stream tag blocks: header lines, OGG comments, Shoutcast metadata.
#include "tagparser.h"

#include <QtTest>

using BASS::TagParser;

namespace {
// A literal with its inner NULs.
template <int N>
QByteArray raw(const char (&text)[N])
{
    // N counts the literal's own closing NUL, so N - 1 drops that one byte and keeps the inner
    // ones. For "a\0bc" N is 5 and four bytes come out; built from the bare pointer, the array
    // would end after "a".
    return QByteArray(text, N - 1);
}

// Makes a tag block in the form the stream library hands out: strings closed by a NUL each, then
// an empty string as the end mark.
QList<QByteArray> block(const QByteArray &bytes)
{
    QByteArray closed = bytes;
    // The first NUL closes the last line and the second ends the block, so "A\0B" becomes
    // "A\0B\0\0" and splits into two lines.
    closed.append('\0').append('\0');
    return TagParser::splitBlock(closed.constData());
}
} // namespace

// Qt Test runs the private slots in turn; a slot whose name ends in _data fills the table for its
// namesake, which then runs once per row.
class TestTagParser : public QObject
{
    Q_OBJECT

private slots:
    void utf8_data();
    void utf8();
    void codePageFallback();
    void splitBlockBounded();
    void httpHeaders();
    void shoutcast_data();
    void shoutcast();
    void oggMeta_data();
    void oggMeta();
    void oggHeader();
};

void TestTagParser::utf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    // Empty text passes, unlike the null pointer that utf8() checks.
    QTest::newRow("empty") << QByteArray("") << true;
    QTest::newRow("ascii") << QByteArray("Hello\tworld\r\n") << true;
    QTest::newRow("two-byte") << QByteArray("caf\xc3\xa9") << true;
    QTest::newRow("three-byte") << QByteArray("\xe2\x82\xac") << true;
    QTest::newRow("four-byte") << QByteArray("\xf0\x9f\x8e\xb5") << true;
    // C0 AF would decode to 0x2F, a slash, which has a one-byte form; UTF-8 forbids the longer
    // one.
    QTest::newRow("overlong c0") << QByteArray("\xc0\xaf") << false;
    // ED A0 80 would be U+D800, half of a surrogate pair and no character by itself.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
    // F4 90 80 80 would be U+110000, one past the last code point.
    QTest::newRow("above range") << QByteArray("\xf4\x90\x80\x80") << false;
    // E2 announces three bytes and the text stops after two.
    QTest::newRow("truncated") << QByteArray("abc\xe2\x82") << false;
    // Valid by the encoding rules but refused here, as is 7F below; the tab, CR and LF of the
    // "ascii" row pass.
    QTest::newRow("control") << QByteArray("a\x01") << false;
    QTest::newRow("del") << QByteArray("a\x7f") << false;
    // D0 opens a two-byte sequence, but E0 is no continuation byte.
    QTest::newRow("cp1251") << QByteArray("\xd0\xe0\xe4\xe8\xee") << false;
}

void TestTagParser::utf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    // A bare pointer carries no length, so the rows hold no inner NUL and both calls see the same
    // text.
    QCOMPARE(TagParser::isUtf8(bytes.constData()), ok);
    QCOMPARE(TagParser::isUtf8(bytes), ok);
    QVERIFY(!TagParser::isUtf8(static_cast<const char *>(nullptr)));
}

void TestTagParser::codePageFallback()
{
    const QByteArray cp1251("\xd0\xe0\xe4\xe8\xee"); // "Радио"
    QCOMPARE(TagParser::decodeLine(cp1251, "Windows-1251"), QString::fromUtf8("Радио"));
    // Valid UTF-8 wins over the code page.
    QCOMPARE(TagParser::decodeLine(QByteArray("Радио"), "Windows-1251"), QString::fromUtf8("Радио"));
    // An unknown code page falls back to the local one, and loses no line.
    QVERIFY(!TagParser::decodeLine(cp1251, "No-Such-Codec").isEmpty());
    // The local code page differs between machines, so the check asks for some text, not for
    // particular letters.
    QVERIFY(!TagParser::decodeLine(cp1251, QByteArray()).isEmpty());
}

void TestTagParser::splitBlockBounded()
{
    // What follows the double NUL must stay out of the list.
    const QByteArray bytes = raw("a\0bc\0\0ignored");
    QCOMPARE(TagParser::splitBlock(bytes.constData()), (QList<QByteArray>{"a", "bc"}));
    // A block without its closing NUL stops at the known size.
    const QByteArray open = raw("ab\0cd");
    // A scan for a double NUL could run past this buffer, so the size, 5 here, has to end the
    // second string.
    QCOMPARE(TagParser::splitBlock(open.constData(), open.size()), (QList<QByteArray>{"ab", "cd"}));
    QVERIFY(TagParser::splitBlock(nullptr).isEmpty());
}

void TestTagParser::httpHeaders()
{
    BASS::StreamHeaders h;
    // The lines mix a status line, an upper-case key, a space before a value and a line with no
    // colon; none of them may stop the parsing.
    QVERIFY(TagParser::parseHttpHeaders(
        block(raw("ICY 200 OK\0icy-name:My Station\0ICY-BR: 128\0icy-genre:Rock\0icy-url:http://x/\0"
                  "icy-metaint:8192\0junk line")),
        QByteArray(), h));
    QCOMPARE(h.stationName(), QStringLiteral("My Station"));
    // One icy-name line fills the title as well as the station name.
    QCOMPARE(h.title(), QStringLiteral("My Station"));
    QCOMPARE(h.bitrate(), 128);
    QCOMPARE(h.genre(), QStringLiteral("Rock"));
    QCOMPARE(h.stationUrl(), QStringLiteral("http://x/"));
    // The raw text keeps the lines in order and unchanged, a newline after each, the junk line
    // included.
    QCOMPARE(h.rawText(), QStringLiteral("ICY 200 OK\nicy-name:My Station\nICY-BR: 128\nicy-genre:Rock\n"
                                         "icy-url:http://x/\nicy-metaint:8192\njunk line\n"));

    BASS::StreamHeaders ice;
    TagParser::parseHttpHeaders(
        block("ice-audio-info: ice-samplerate=44100;ice-bitrate=192;ice-channels=2"), QByteArray(), ice);
    QCOMPARE(ice.bitrateText(), QStringLiteral("192"));

    BASS::StreamHeaders cyr;
    // The bytes are not valid UTF-8, so the name is right only if the code page reaches the
    // decoding of the values.
    TagParser::parseHttpHeaders(block("icy-name:\xd0\xe0\xe4\xe8\xee"), "Windows-1251", cyr);
    QCOMPARE(cyr.stationName(), QString::fromUtf8("Радио"));
}

void TestTagParser::shoutcast_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << QByteArray("StreamTitle='Artist - Song';StreamUrl='';") << true << "Artist - Song" << "";
    // The first semicolon does not end a quoted value.
    QTest::newRow("semicolon in title") << QByteArray("StreamTitle='Song;Part';") << true << "Song;Part" << "";
    QTest::newRow("url") << QByteArray("StreamTitle='A - B';StreamUrl='http://x/a.jpg';") << true << "A - B"
                         << "http://x/a.jpg";
    QTest::newRow("unterminated") << QByteArray("StreamTitle='A - B'") << true << "A - B" << "";
    QTest::newRow("unquoted") << QByteArray("StreamTitle=A - B;") << true << "A - B" << "";
    QTest::newRow("empty") << QByteArray("StreamTitle='';") << true << "" << "";
    QTest::newRow("lower-case key") << QByteArray("streamtitle='x';") << true << "x" << "";
    // Success hangs on StreamTitle being present: an address alone is refused, while the bare key
    // in the next row is accepted with an empty title.
    QTest::newRow("no title") << QByteArray("StreamUrl='http://x/';") << false << "" << "";
    QTest::newRow("bare key") << QByteArray("StreamTitle=") << true << "" << "";
}

void TestTagParser::shoutcast()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QString, title);
    QFETCH(QString, url);
    BASS::CMetaData meta;
    QCOMPARE(TagParser::parseShoutcastMeta(bytes, QByteArray(), meta), ok);
    // A refused block must leave the target as it was, so the title and url columns are not looked
    // at.
    if (!ok) {
        QVERIFY(meta.rawText().isEmpty());
        return;
    }
    QCOMPARE(meta.title(), title);
    QCOMPARE(meta.streamUrl(), url);
    QCOMPARE(meta.rawText(), QString::fromUtf8(bytes));
}

void TestTagParser::oggMeta_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::newRow("both") << raw("ARTIST=A\0TITLE=B") << "A - B";
    QTest::newRow("title only") << QByteArray("TITLE=B") << "B";
    QTest::newRow("artist only") << QByteArray("artist=A") << "A";
    // The title is cut at the double colon, and the space before it goes too.
    QTest::newRow("double colon") << raw("ARTIST=A\0TITLE=Song :: Station") << "A - Song";
    // Comments with neither artist nor title still count as parsed; the title just stays empty.
    QTest::newRow("nothing") << QByteArray("GENRE=x") << "";
}

void TestTagParser::oggMeta()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    BASS::CMetaData meta;
    QVERIFY(TagParser::parseOggMeta(block(bytes), QByteArray(), meta));
    QCOMPARE(meta.title(), title);
    QVERIFY(meta.rawText().endsWith(QLatin1Char('\n')));
}

void TestTagParser::oggHeader()
{
    BASS::StreamHeaders h;
    // The spaces around the key and the value are ignored for matching and trimmed from the name,
    // but they stay in the raw text.
    QVERIFY(TagParser::parseOggComments(block(raw("ENCODER=x\0 TITLE = Radio One")), QByteArray(), h));
    QCOMPARE(h.stationName(), QStringLiteral("Radio One"));
    QCOMPARE(h.title(), QStringLiteral("Radio One"));
    QCOMPARE(h.rawText(), QStringLiteral("ENCODER=x\n TITLE = Radio One\n"));
}

// The .moc include has to follow because the Q_OBJECT class is defined in this source file;
// without it the program does not link.
QTEST_MAIN(TestTagParser)
#include "tst_tagparser.moc"
