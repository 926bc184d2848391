/*
 * Table-driven Qt Test checks that feed small playlist texts, addresses and byte arrays to the
 * static functions of PlaylistParser and compare the result exactly, order included. Qt Test runs
 * a slot whose name ends in _data first, then calls the slot of the same name without that ending
 * once per row, so a new case usually needs only a new row. The format parsers are tested one by
 * one through an output list, then together through ParseAny, which returns its list and can take
 * the playlist's own address. The remaining slots cover the byte decoding, the address checks and
 * the station id.
 */
#include "playlistparser.h"

#include <QTest>

using BASS::PlaylistParser;

namespace {
// U1 and U2 differ in scheme because the ASX rows treat mms apart from http. U3 ends in .png to
// show that the M3U parser keeps an address whatever its extension says.
const QString U1 = QStringLiteral("http://one.example/live");
const QString U2 = QStringLiteral("mms://two.example/stream");
const QString U3 = QStringLiteral("http://three.example/img.png");

// Ends the last line with a break too, so a one-line list still gives "x\r\n". That matters for
// M3U, where a lone address without a break yields nothing.
QString crlf(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
} // namespace

class TestPlaylistParser : public QObject
{
    Q_OBJECT
private slots:
    void isPlaylistUrl_data()
    {
        // A bare literal fits a QString column because QTestData turns const char * into a
        // QString. Other values must have exactly the column's type, which is why concatenated
        // texts and lists are wrapped in QString(...) and QStringList{...} in the tables below.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("playlist");
        QTest::newRow("pls") << "http://h/radio.pls" << true;
        QTest::newRow("upper-case m3u") << "http://h/RADIO.M3U" << true;
        QTest::newRow("asx") << "http://h/a.asx?x=1" << true;
        QTest::newRow("wax") << "http://h/a.wax" << true;
        QTest::newRow("php page") << "http://h/listen.php" << true;
        // The path ends in .mp3 and .pls stands only in the query, so the query must not decide.
        QTest::newRow("audio first") << "http://h/a.mp3?list.pls" << false;
        QTest::newRow("ogg stream") << "http://h/live.ogg" << false;
        // An extension with nothing before it does not count as a playlist address.
        QTest::newRow("begins with extension") << ".m3u" << false;
        // The extension the path ends in names what it is.
        QTest::newRow("mp3.m3u") << "http://h/live.mp3.m3u" << true;
        QTest::newRow("aac.pls with a query") << "http://h/live.aac.pls?sid=1" << true;
        QTest::newRow("ram") << "http://h/live.ram" << true;
        QTest::newRow("xspf") << "http://h/list.XSPF" << true;
        QTest::newRow("hls") << "http://h/master.m3u8" << true;
        // "program" contains the letters "ram" but no ".ram", so a search for the bare letters
        // would wrongly match here.
        QTest::newRow("ram inside a name") << "http://h/program/live.mp3" << false;
        QTest::newRow("plain stream") << "http://h:8000/" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isPlaylistUrl()
    {
        // QFETCH finds a column by its variable name and type, so both must agree with addColumn;
        // a mismatch shows up only at run time.
        QFETCH(QString, url);
        QFETCH(bool, playlist);
        QCOMPARE(PlaylistParser::IsPlaylistURL(url), playlist);
    }

    void pls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("two entries, length skipped")
            << crlf({"[playlist]", "File1=" + U1, "Title1=One", "Length1=-1", "File2=" + U2, "NumberOfEntries=2"})
            << QStringList{U1, U2};
        // Entries are not sorted by number: with File2 ahead of File1, only File1's address is
        // expected and File2 is lost.
        QTest::newRow("out of order") << crlf({"[playlist]", "File2=" + U2, "File1=" + U1}) << QStringList{U1};
        QTest::newRow("key case and blanks") << crlf({"[Playlist]", "file1 = " + U1, "FILE2=" + U2})
                                             << QStringList{U1, U2};
        // A text without the [playlist] line is still accepted when it opens with NumberOfEntries,
        // here with bare LF breaks as well.
        QTest::newRow("numberofentries header") << QString("NumberOfEntries=1\nFile1=" + U1 + "\n")
                                                << QStringList{U1};
        QTest::newRow("percent-decoded") << crlf({"[playlist]", "File1=http://h/a%20b"})
                                         << QStringList{"http://h/a b"};
        // Refused entries do not end the scan: File1 and File2 are dropped and File3 is still
        // taken.
        QTest::newRow("local files refused")
            << crlf({"[playlist]", "File1=file:///etc/passwd", "File2=/home/u/x.mp3", "File3=" + U1})
            << QStringList{U1};
        QTest::newRow("duplicates once") << crlf({"[playlist]", "File1=" + U1, "File2=" + U1}) << QStringList{U1};
        // A plain address line is no PLS, so the result is an empty list, and the earlier content
        // of the output list must be gone too.
        QTest::newRow("not a pls") << QString(U1 + "\r\n") << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void pls()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
        // The list starts with a leftover entry so that a parser which appends, or returns early
        // without clearing, fails the comparison.
        QStringList got{QStringLiteral("stale")};
        PlaylistParser::ParsePLS(text, got);
        QCOMPARE(got, urls);
    }

    void plsTakesTenEntries()
    {
        QStringList lines{"[playlist]"};
        for (int i = 1; i <= 12; ++i)
            lines << QStringLiteral("File%1=http://h/%1").arg(i);
        QStringList got;
        PlaylistParser::ParsePLS(crlf(lines), got);
        QCOMPARE(got.size(), 10);
        QCOMPARE(got.last(), QStringLiteral("http://h/10"));
    }

    void m3u_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("extinf") << crlf({"#EXTM3U", "#EXTINF:-1,One", U1, "#EXTINF:-1,Two", U2})
                                << QStringList{U1, U2};
        QTest::newRow("extinf, LF only") << QString("#EXTM3U\n#EXTINF:-1,One\n" + U1 + "\n#EXTINF:-1,Two\n" + U2 + "\n")
                                         << QStringList{U1, U2};
        // Address lines after the last #EXTINF entry count as well, although no #EXTINF precedes
        // U2 and U3.
        QTest::newRow("extinf, lines after the last") << crlf({"#EXTINF:-1,One", U1, U2, U3})
                                                      << QStringList{U1, U2, U3};
        // Called without a base address, the parser has nothing to resolve "stream.mp3" against,
        // so it is left out and the scan goes on to U2.
        QTest::newRow("extm3u header only") << crlf({"#EXTM3U", U1, "stream.mp3", U2}) << QStringList{U1, U2};
        QTest::newRow("plain lines") << crlf({U1, "relative/stream.mp3", U2}) << QStringList{U1, U2};
        QTest::newRow("single line without break") << U1 << QStringList{};
        QTest::newRow("single line with break") << QString(U1 + "\n") << QStringList{U1};
        // JSON text has no line break, yet its addresses are found, so the rule of the "single
        // line without break" row does not hold here. The image address is taken too, in order of
        // appearance.
        QTest::newRow("json file key")
            << QString("{\"file\": \"" + U1 + "\", \"image\": \"" + U3 + "\"}") << QStringList{U1, U3};
        QTest::newRow("local paths refused") << crlf({"#EXTM3U", "file:///tmp/x.mp3", "C:\\music\\a.mp3", U1})
                                             << QStringList{U1};
        QTest::newRow("blanks trimmed") << crlf({"#EXTM3U", "  " + U1 + "  "}) << QStringList{U1};
    }
    void m3u()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
        QStringList got{QStringLiteral("stale")};
        PlaylistParser::ParseM3U(text, got);
        QCOMPARE(got, urls);
    }

    void asx_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("two entries, each once")
            << crlf({"<asx version=\"3.0\">", "<entry>", "<ref href=\"" + U1 + "\"/>", "</entry>", "<entry>",
                     "<ref href=\"" + U2 + "\"/>", "</entry>", "</asx>"})
            << QStringList{U1, U2};
        // A ref marked clientskip is dropped when its address is http; the next row has the same
        // mark on an mms address, which stays. Upper-case tags and attributes must work alike.
        QTest::newRow("clientskip drops non-mms")
            << crlf({"<asx>", "<entry clientskip=\"no\"><ref href=\"http://h/ad\" clientskip/></entry>", "</asx>"})
            << QStringList{};
        QTest::newRow("upper case, clientskip keeps mms")
            << crlf({"<ASX>", "<ENTRY><REF HREF=\"" + U2 + "\" CLIENTSKIP=\"no\"/></ENTRY>", "</ASX>"})
            << QStringList{U2};
        QTest::newRow("entryref") << crlf({"<asx>", "<entryref href = \"" + U1 + "\"/>", "</asx>"})
                                  << QStringList{U1};
        // There is no ref and no href here: an mms address is picked up from another attribute of
        // the line.
        QTest::newRow("bare mms line") << crlf({"<asx>", "<param value=\"mms://h/x\"/>", "</asx>"})
                                       << QStringList{"mms://h/x"};
        QTest::newRow("comments skipped") << crlf({"<asx>", "<!-- <ref href=\"" + U1 + "\"/> -->", "</asx>"})
                                          << QStringList{};
        // The two escapes %C3%A4 are the UTF-8 bytes of one character, so decoding has to join
        // them rather than give two Latin-1 characters.
        QTest::newRow("percent-decoded") << crlf({"<asx>", "<ref href=\"http://h/a%C3%A4\"/>", "</asx>"})
                                         << QStringList{QString::fromUtf8("http://h/a\xc3\xa4")};
        QTest::newRow("local file refused") << crlf({"<asx>", "<ref href=\"file:///etc/passwd\"/>", "</asx>"})
                                            << QStringList{};
        QTest::newRow("leading blank line") << QString("\r\n<asx>\r\n<ref href=\"" + U1 + "\"/>\r\n</asx>")
                                            << QStringList{U1};
    }
    void asx()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
        QStringList got{QStringLiteral("stale")};
        PlaylistParser::ParseASX(text, got);
        QCOMPARE(got, urls);
    }

    void asxCapsUrls()
    {
        QStringList lines{"<asx>"};
        // The input must hold at least MaxAsxUrls entries for the size check to pass, so raising
        // that limit above 100 means raising this count.
        for (int i = 0; i < 100; ++i)
            lines << QStringLiteral("<ref href=\"http://h/%1\"/>").arg(i);
        lines << "</asx>";
        QStringList got;
        PlaylistParser::ParseASX(crlf(lines), got);
        QCOMPARE(got.size(), PlaylistParser::MaxAsxUrls);
    }

    void smil_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("first media only")
            << QString("<smil><body><media src=\"" + U1 + "\"/><media src=\"" + U2 + "\"/></body></smil>")
            << QStringList{U1};
        // ParseSMIL differs from the other parsers here: without a media element it leaves the
        // caller's list untouched, so "stale" survives. With a media element whose address is
        // refused, as in the next row, the list ends up empty.
        QTest::newRow("no media keeps the list") << QString("<smil></smil>") << QStringList{"stale"};
        QTest::newRow("local file refused") << QString("<media src=\"file:///x\"/>") << QStringList{};
    }
    void smil()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
        QStringList got{QStringLiteral("stale")};
        PlaylistParser::ParseSMIL(text, got);
        QCOMPARE(got, urls);
    }

    void parseAny()
    {
        // One sample per format, given without a base address, shows that ParseAny picks the
        // parser from the text alone. The SMIL sample is a lone media element with no smil root
        // around it.
        QCOMPARE(PlaylistParser::ParseAny(crlf({"[playlist]", "File1=" + U1})), QStringList{U1});
        QCOMPARE(PlaylistParser::ParseAny(crlf({"<asx>", "<ref href=\"" + U2 + "\"/>", "</asx>"})), QStringList{U2});
        QCOMPARE(PlaylistParser::ParseAny(crlf({"#EXTM3U", U1})), QStringList{U1});
        QCOMPARE(PlaylistParser::ParseAny(QString("<media src=\"" + U1 + "\"/>")), QStringList{U1});
        QVERIFY(PlaylistParser::ParseAny(QStringLiteral("garbage")).isEmpty());
    }

    // Entries relative to the playlist's address, as servers write them,
    // read against it; without the address, or outside the web, none.
    void relativeEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("urls");
        // The port, the directory and the query each matter: resolving drops "live.m3u?x=1" but
        // keeps "/lists/" and, for entries without a host of their own, port 8000.
        const QString base = QStringLiteral("http://radio.example:8000/lists/live.m3u?x=1");
        // The four forms of reference: a name stays in /lists/, a leading slash replaces the whole
        // path, a double slash keeps only the scheme and so loses port 8000, and "../" climbs from
        // /lists/ to the root while the entry keeps its own query.
        QTest::newRow("m3u lines") << crlf({"stream.mp3", "/root/a", "//cdn.example/b", "../up?sid=2"}) << base
                                   << QStringList{"http://radio.example:8000/lists/stream.mp3",
                                                  "http://radio.example:8000/root/a", "http://cdn.example/b",
                                                  "http://radio.example:8000/up?sid=2"};
        QTest::newRow("extinf") << crlf({"#EXTM3U", "#EXTINF:-1,One", "one.aac", "#EXTINF:-1,Two", U1}) << base
                                << QStringList{"http://radio.example:8000/lists/one.aac", U1};
        // HLS lists go through the same entry point: the variant addresses after
        // #EXT-X-STREAM-INF, and the segments after #EXTINF in the next row, come out as ordinary
        // entries, and the other tag lines are passed over.
        QTest::newRow("hls master") << QString("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-STREAM-INF:BANDWIDTH=64000\n"
                                               "low/index.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=128000\nhigh/index.m3u8\n")
                                    << base
                                    << QStringList{"http://radio.example:8000/lists/low/index.m3u8",
                                                   "http://radio.example:8000/lists/high/index.m3u8"};
        QTest::newRow("hls media") << QString("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:7\n"
                                              "#EXTINF:10.0,\nseg7.aac\n#EXTINF:10.0,\nseg8.aac\n")
                                   << base
                                   << QStringList{"http://radio.example:8000/lists/seg7.aac",
                                                  "http://radio.example:8000/lists/seg8.aac"};
        QTest::newRow("pls") << crlf({"[playlist]", "File1=live", "File2=" + U1}) << base
                             << QStringList{"http://radio.example:8000/lists/live", U1};
        QTest::newRow("asx") << crlf({"<asx>", "<entry><ref href=\"a/b.wma\"/></entry>", "</asx>"}) << base
                             << QStringList{"http://radio.example:8000/lists/a/b.wma"};
        QTest::newRow("xspf under xml:base")
            << QString("<?xml version=\"1.0\"?>\n<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\" "
                       "xml:base=\"http://other.example/radio/\">\n<trackList>\n"
                       "<track><location>one.mp3</location></track>\n"
                       "<track xml:base=\"deep/\"><title>t</title><location>two.mp3</location></track>\n"
                       "<track><location>" + U1 + "</location></track>\n"
                       "</trackList>\n</playlist>\n")
            << base
            << QStringList{"http://other.example/radio/one.mp3", "http://other.example/radio/deep/two.mp3", U1};
        QTest::newRow("xspf without xml:base")
            << QString("<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>x.ogg</location>"
                       "</track></trackList></playlist>")
            << base << QStringList{"http://radio.example:8000/lists/x.ogg"};
        QTest::newRow("no address: none taken") << crlf({"stream.mp3", U1}) << QString() << QStringList{U1};
        QTest::newRow("a file's address: none taken") << crlf({"stream.mp3", U1}) << QString("file:///tmp/a.m3u")
                                                      << QStringList{U1};
        // A valid web base is given on purpose: resolving must not turn a drive path, a network
        // share or a foreign scheme into an http address below /lists/.
        QTest::newRow("local entries stay refused")
            << crlf({"#EXTM3U", "file:///etc/passwd", "C:\\music\\a.mp3", "\\\\server\\share\\a.mp3",
                     "javascript:alert(1)", U1})
            << base << QStringList{U1};
        QTest::newRow("xml:base to a file refused")
            << QString("<playlist xmlns=\"http://xspf.org/ns/0/\" xml:base=\"file:///etc/\"><trackList><track>"
                       "<location>passwd</location></track></trackList></playlist>")
            << base << QStringList{};
    }
    void relativeEntries()
    {
        QFETCH(QString, text);
        QFETCH(QString, base);
        QFETCH(QStringList, urls);
        QCOMPARE(PlaylistParser::ParseAny(text, base), urls);
    }

    // A playlist file's bytes: UTF-16 with its mark, or without one when
    // every second byte is zero; UTF-8 when they are valid UTF-8; else the
    // Windows Western code page (where 0x80 is the euro sign, unlike Latin-1).
    void decodeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The accented letter is U+00E9, below 0x100, so in UTF-16 its high byte is zero like that
        // of the ASCII letters. The row without a mark relies on this.
        const QString m3u = QString::fromUtf8("#EXTM3U\r\n#EXTINF:-1,Caf\xc3\xa9\r\nhttp://h/a\r\n");
        // Builds the UTF-16 bytes by hand, so the result does not depend on the byte order of the
        // machine running the test. U+00E9 becomes E9 00 when little is true and 00 E9 otherwise.
        auto utf16 = [&m3u](bool little, bool mark) {
            QByteArray bytes;
            if (mark)
                bytes += little ? QByteArray("\xff\xfe", 2) : QByteArray("\xfe\xff", 2);
            for (const QChar c : m3u) {
                const char low = char(c.unicode() & 0xFF);
                const char high = char(c.unicode() >> 8);
                // The length of 1 is needed: low and high are single chars with no terminator, and
                // a zero byte must be stored rather than read as the end of a string.
                bytes += little ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
            }
            return bytes;
        };
        QTest::newRow("utf-16le with mark") << utf16(true, true) << m3u;
        QTest::newRow("utf-16be with mark") << utf16(false, true) << m3u;
        QTest::newRow("utf-16le without mark") << utf16(true, false) << m3u;
        // The literal is split after \xbf because the F of "File1" is a hex digit and would be
        // read as part of the escape. The mark itself must not appear in the decoded text.
        QTest::newRow("utf-8 with mark") << QByteArray("\xef\xbb\xbf" "File1=http://h/a") << QStringLiteral("File1=http://h/a");
        QTest::newRow("ascii") << QByteArray("File1=http://h/a") << QStringLiteral("File1=http://h/a");
        QTest::newRow("utf-8") << QByteArray("Caf\xc3\xa9 \xe2\x82\xac") << QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac");
        // 0xE9 followed by a space is not valid UTF-8, so the whole array falls back to the code
        // page: E9 gives the accented e and 80 the euro sign, the same text as the row above.
        QTest::newRow("not utf-8") << QByteArray("Caf\xe9 \x80") << QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void decodeText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(PlaylistParser::DecodeText(bytes), text);
    }

    void streamUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::newRow("http") << "http://h/" << true;
        QTest::newRow("HTTPS") << "HTTPS://h/" << true;
        QTest::newRow("icy") << "icy://h:8000" << true;
        QTest::newRow("rtsp") << "rtsp://h/x" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("no scheme") << "/etc/passwd" << false;
        // A permitted scheme is not enough; something has to follow the "://".
        QTest::newRow("scheme only") << "http://" << false;
        // Here something does follow the "://", so it is the scheme alone that gets the address
        // refused.
        QTest::newRow("javascript") << "javascript://x" << false;
    }
    void streamUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, ok);
        QCOMPARE(PlaylistParser::IsStreamURL(url), ok);
    }

    void stationId()
    {
        // Three outcomes: empty input gives an empty string, a station_id value is cut at the next
        // "&" ("station_id=123&k=v" gives "123"), and an address without that key comes back
        // whole. A caller therefore can't take a non-empty result as proof that an id was found.
        QCOMPARE(PlaylistParser::ParseStationID(QString()), QString());
        QCOMPARE(PlaylistParser::ParseStationID(QStringLiteral("http://h/p?station_id=123&k=v")), QStringLiteral("123"));
        QCOMPARE(PlaylistParser::ParseStationID(QStringLiteral("http://h/p")), QStringLiteral("http://h/p"));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include below has to
// stay, because the Q_OBJECT class is declared in this source file and its generated code is
// compiled in from there.
QTEST_GUILESS_MAIN(TestPlaylistParser)
#include "tst_playlistparser.moc"
