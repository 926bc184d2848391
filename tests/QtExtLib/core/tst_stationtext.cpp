// The station text between the browser program and the main program: every
// field escaped, split at "|" and decoded in one pass; only stream addresses
// of the web and streaming schemes; a message over 64 KiB refused. And the
// local endpoint's receive limit: a longer message is dropped unread, the
// next one still arrives.
#include "desktop/localsocketpath.h"
#include "ipcsocket.h"
#include "stationtext.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace QT_EXT;

// The first tests call StationText directly on strings; only the last one sends bytes through a
// real local socket, and it relies on the runtime folder that initTestCase() prepares.
class TestStationText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fieldDecoding_data();
    void fieldDecoding();
    void everyFieldRoundTrips();
    void streamAddresses_data();
    void streamAddresses();
    void refusedMessages_data();
    void refusedMessages();
    void endpointDropsWhatIsOverItsLimit();

private:
    QTemporaryDir m_runtime;
};

// Runs once before the other tests, so the runtime folder is already in the environment when the
// last test creates its endpoint.
void TestStationText::initTestCase()
{
    // The XDG rules want a runtime folder that only its owner can enter, hence mode 0700 before
    // the path is exported.
    QVERIFY(m_runtime.isValid());
    ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

// Only two escapes exist, %7C for the bar and %25 for the percent sign; anything else after a
// percent stays as written.
void TestStationText::fieldDecoding_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("bar") << "A%7CB" << "A|B";
    QTest::newRow("bar, lower case") << "A%7cB" << "A|B";
    QTest::newRow("percent") << "100%25" << "100%";
    // The %25 becomes "%" and the "7C" after it is ordinary text. A second pass over the result
    // would wrongly turn it into "|".
    QTest::newRow("escaped escape stays one level") << "%257C" << "%7C";
    QTest::newRow("other percent kept") << "50% off %20" << "50% off %20";
    QTest::newRow("percent at the end") << "abc%" << "abc%";
    // An escape needs two characters after the percent. With fewer left, the text stays as it is
    // and nothing is read beyond its end.
    QTest::newRow("percent and one digit") << "abc%2" << "abc%2";
}

void TestStationText::fieldDecoding()
{
    QFETCH(QString, field);
    QFETCH(QString, decoded);
    QCOMPARE(StationText::decodeField(field), decoded);
}

void TestStationText::everyFieldRoundTrips()
{
    // A "|" or "%" in any field, the addresses too, shifts nothing.
    StationText::Station station;
    station.name = QStringLiteral("Rock | Pop 100%");
    // Looks like an escape but is the real value: it has to travel as "%257C" to come back
    // unchanged.
    station.genre = QStringLiteral("%7C");
    station.location = QStringLiteral("Austin, Texas, USA");
    station.logoUrl = QStringLiteral("http://logo.example/a%20b.png");
    station.streamUrls = QStringList{QStringLiteral("http://127.0.0.1:8000/live?a=1|2"),
                                     QStringLiteral("https://127.0.0.1/b%25")};
    const QString text = StationText::encode(station);
    // Name, genre, location, logo and two addresses make six fields and so five separators. The
    // bars inside the name and the first address travel as %7C and are not counted.
    QCOMPARE(text.count(QLatin1Char('|')), 5);
    StationText::Station back;
    QVERIFY(StationText::decode(text, &back));
    QCOMPARE(back.name, station.name);
    QCOMPARE(back.genre, station.genre);
    QCOMPARE(back.location, station.location);
    QCOMPARE(back.logoUrl, station.logoUrl);
    QCOMPARE(back.streamUrls, station.streamUrls);

    // "No Name" is a station without a name.
    QVERIFY(StationText::decode(QStringLiteral("No Name||Berlin||http://h/x"), &back));
    // back still holds the first station at this point, so an empty name also shows that decode()
    // overwrites the old value.
    QVERIFY(back.name.isEmpty());
}

void TestStationText::streamAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("http") << "http://radio.example:8000/live" << true;
    QTest::newRow("https") << "https://radio.example/live" << true;
    QTest::newRow("mms") << "mms://radio.example/live" << true;
    QTest::newRow("mmsh") << "mmsh://radio.example/live" << true;
    // The scheme is compared without regard to letter case.
    QTest::newRow("rtsp") << "RTSP://radio.example/live" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("other program") << "ftp://radio.example/live" << false;
    // An accepted scheme is not enough: the address must name a host as well.
    QTest::newRow("no host") << "http:///live" << false;
    QTest::newRow("path") << "/home/user/music.mp3" << false;
}

void TestStationText::streamAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(StationText::isAllowedStreamUrl(url), allowed);
}

// A message is name, genre, location and logo, followed by one or more stream addresses, separated
// by bars.
void TestStationText::refusedMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("streams");
    QTest::addColumn<QString>("logo");
    // Stops after the logo, so there is no address to play and the message is refused.
    QTest::newRow("four fields") << "Jazz|Jazz|London, UK|http://l/x.png" << false << QStringList() << "";
    // Has enough fields, but both addresses are filtered out, and a station left without an
    // address is refused like one that never had any.
    QTest::newRow("only hostile addresses") << "Jazz|Jazz|Here||file:///etc/passwd|javascript:x" << false
                                             << QStringList() << "";
    // A file address as logo only empties the logo; the station is still accepted. Of the four
    // addresses the file one goes and the repeated one is kept once, in the order they arrived.
    QTest::newRow("hostile address left out, twice once")
        << "Jazz|Jazz|Here|file:///tmp/logo.png|file:///etc/passwd|http://h/a|http://h/a|mms://h/b" << true
        << QStringList{"http://h/a", "mms://h/b"} << "";
    QTest::newRow("web logo kept") << "Jazz|Jazz|Here|https://l/x.png|http://h/a" << true << QStringList{"http://h/a"}
                                    << "https://l/x.png";
    // 70 KiB: refused, however well formed.
    QTest::newRow("70 KiB") << QStringLiteral("Jazz|%1|Here||http://h/a").arg(QString(70 * 1024, QLatin1Char('g')))
                            << false << QStringList() << "";
    // 60 * 1024 is 61440 characters, and the few around them still leave the message below 65536.
    QTest::newRow("just under the limit")
        << QStringLiteral("Jazz|%1|Here||http://h/a").arg(QString(60 * 1024, QLatin1Char('g'))) << true
        << QStringList{"http://h/a"} << "";
}

void TestStationText::refusedMessages()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QStringList, streams);
    QFETCH(QString, logo);
    StationText::Station station;
    QCOMPARE(StationText::decode(text, &station), accepted);
    // After a refusal nothing is asserted about station, so callers should go by the return value
    // and not by its contents.
    if (accepted) {
        QCOMPARE(station.streamUrls, streams);
        QCOMPARE(station.logoUrl, logo);
    }
}

void TestStationText::endpointDropsWhatIsOverItsLimit()
{
    IPCSocket endpoint(nullptr, QStringLiteral("tst-station-endpoint"));
    QVERIFY(endpoint.isListening());
    // Set before a client connects, so the limit of 65536 bytes already holds for the first
    // message.
    endpoint.setReceiveLimit(64 * 1024);
    // Watches from before the first write, so the count at the end would also show a command from
    // the oversized message.
    QSignalSpy commands(&endpoint, &IPCSocket::signal_commandReceived);
    const QString path = PlatformDesktop::LocalSocketPath::forName(endpoint.serverName());

    // 70 KiB: the endpoint stops reading and closes the connection.
    QLocalSocket big;
    big.connectToServer(path);
    QVERIFY(big.waitForConnected(2000));
    // Four bytes of command and bar plus 71680 of filler make 71684, above the limit of 65536.
    big.write(QByteArray("100|") + QByteArray(70 * 1024, 'x'));
    // Endpoint and clients share this thread. The QTRY macros keep the event loop running while
    // they wait, which lets the endpoint read and close.
    QTRY_COMPARE(endpoint.droppedMessages(), 1);
    QTRY_COMPARE(big.state(), QLocalSocket::UnconnectedState);

    // The next message arrives whole; it is the only one.
    QLocalSocket small;
    small.connectToServer(path);
    QVERIFY(small.waitForConnected(2000));
    small.write("100|A%7CB");
    QVERIFY(small.waitForBytesWritten(2000));
    small.disconnectFromServer();
    QTRY_COMPARE(commands.size(), 1);
    // The number before the first bar is the command, and the rest is its text.
    QCOMPARE(commands.at(0).at(0).toUInt(), 100u);
    // The endpoint hands the text on still escaped; decoding the fields is left to StationText.
    QCOMPARE(commands.at(0).at(1).toString(), QStringLiteral("A%7CB"));
}

// No window is needed, but the sockets do need the event loop of the core application this
// creates.
QTEST_GUILESS_MAIN(TestStationText)
#include "tst_stationtext.moc"
