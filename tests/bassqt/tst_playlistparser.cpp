#include "playlistparser.h"

#include <QTest>

using BASS::PlaylistParser;

namespace {
const QString U1 = QStringLiteral("http://one.example/live");
const QString U2 = QStringLiteral("mms://two.example/stream");
const QString U3 = QStringLiteral("http://three.example/img.png");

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
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("playlist");
        QTest::newRow("pls") << "http://h/radio.pls" << true;
        QTest::newRow("upper-case m3u") << "http://h/RADIO.M3U" << true;
        QTest::newRow("asx") << "http://h/a.asx?x=1" << true;
        QTest::newRow("wax") << "http://h/a.wax" << true;
        QTest::newRow("php page") << "http://h/listen.php" << true;
        QTest::newRow("audio first") << "http://h/a.mp3?list.pls" << false;
        QTest::newRow("ogg stream") << "http://h/live.ogg" << false;
        QTest::newRow("begins with extension") << ".m3u" << false;
        QTest::newRow("plain stream") << "http://h:8000/" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isPlaylistUrl()
    {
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
        QTest::newRow("out of order") << crlf({"[playlist]", "File2=" + U2, "File1=" + U1}) << QStringList{U1};
        QTest::newRow("key case and blanks") << crlf({"[Playlist]", "file1 = " + U1, "FILE2=" + U2})
                                             << QStringList{U1, U2};
        QTest::newRow("numberofentries header") << QString("NumberOfEntries=1\nFile1=" + U1 + "\n")
                                                << QStringList{U1};
        QTest::newRow("percent-decoded") << crlf({"[playlist]", "File1=http://h/a%20b"})
                                         << QStringList{"http://h/a b"};
        QTest::newRow("local files refused")
            << crlf({"[playlist]", "File1=file:///etc/passwd", "File2=/home/u/x.mp3", "File3=" + U1})
            << QStringList{U1};
        QTest::newRow("duplicates once") << crlf({"[playlist]", "File1=" + U1, "File2=" + U1}) << QStringList{U1};
        QTest::newRow("not a pls") << QString(U1 + "\r\n") << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void pls()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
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
        QTest::newRow("extinf, lines after the last") << crlf({"#EXTINF:-1,One", U1, U2, U3})
                                                      << QStringList{U1, U2, U3};
        QTest::newRow("extm3u header only") << crlf({"#EXTM3U", U1, "stream.mp3", U2}) << QStringList{U1, U2};
        QTest::newRow("plain lines") << crlf({U1, "relative/stream.mp3", U2}) << QStringList{U1, U2};
        QTest::newRow("single line without break") << U1 << QStringList{};
        QTest::newRow("single line with break") << QString(U1 + "\n") << QStringList{U1};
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
        QTest::newRow("clientskip drops non-mms")
            << crlf({"<asx>", "<entry clientskip=\"no\"><ref href=\"http://h/ad\" clientskip/></entry>", "</asx>"})
            << QStringList{};
        QTest::newRow("upper case, clientskip keeps mms")
            << crlf({"<ASX>", "<ENTRY><REF HREF=\"" + U2 + "\" CLIENTSKIP=\"no\"/></ENTRY>", "</ASX>"})
            << QStringList{U2};
        QTest::newRow("entryref") << crlf({"<asx>", "<entryref href = \"" + U1 + "\"/>", "</asx>"})
                                  << QStringList{U1};
        QTest::newRow("bare mms line") << crlf({"<asx>", "<param value=\"mms://h/x\"/>", "</asx>"})
                                       << QStringList{"mms://h/x"};
        QTest::newRow("comments skipped") << crlf({"<asx>", "<!-- <ref href=\"" + U1 + "\"/> -->", "</asx>"})
                                          << QStringList{};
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
        QCOMPARE(PlaylistParser::ParseAny(crlf({"[playlist]", "File1=" + U1})), QStringList{U1});
        QCOMPARE(PlaylistParser::ParseAny(crlf({"<asx>", "<ref href=\"" + U2 + "\"/>", "</asx>"})), QStringList{U2});
        QCOMPARE(PlaylistParser::ParseAny(crlf({"#EXTM3U", U1})), QStringList{U1});
        QCOMPARE(PlaylistParser::ParseAny(QString("<media src=\"" + U1 + "\"/>")), QStringList{U1});
        QVERIFY(PlaylistParser::ParseAny(QStringLiteral("garbage")).isEmpty());
    }

    // A playlist file's bytes: UTF-8 when they are valid UTF-8, else the
    // Windows Western code page (where 0x80 is the euro sign, unlike Latin-1).
    void decodeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("File1=http://h/a") << QStringLiteral("File1=http://h/a");
        QTest::newRow("utf-8") << QByteArray("Caf\xc3\xa9 \xe2\x82\xac") << QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac");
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
        QTest::newRow("scheme only") << "http://" << false;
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
        QCOMPARE(PlaylistParser::ParseStationID(QString()), QString());
        QCOMPARE(PlaylistParser::ParseStationID(QStringLiteral("http://h/p?station_id=123&k=v")), QStringLiteral("123"));
        QCOMPARE(PlaylistParser::ParseStationID(QStringLiteral("http://h/p")), QStringLiteral("http://h/p"));
    }
};

QTEST_GUILESS_MAIN(TestPlaylistParser)
#include "tst_playlistparser.moc"
