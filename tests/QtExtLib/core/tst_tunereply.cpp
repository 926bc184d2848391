// The tune service's side of a TuneIn look-up: the ids a link names, the
// address asked for, and the rows a reply gives.
#include "tunereply.h"

#include <QTest>

using namespace QT_EXT::TuneReply;

// The calls tested here turn text into values without a server, so the addresses in the data only
// have to look right.
class TestTuneReply : public QObject
{
    Q_OBJECT

    static QStringList rows(const QString &reply, Listing listing)
    {
        // Takes a reply the whole way: read it, pick the streams for the listing, write each as a
        // row. The address is added behind " @ " so that a row paired with the wrong stream shows.
        const Station station = read(reply);
        QStringList out;
        for (const Stream &stream : listed(station, listing))
            out.append(rowText(station, stream) + QStringLiteral(" @ ") + stream.url);
        return out;
    }

private slots:
    void ids_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("names");
        QTest::addColumn<QString>("query");
        // The topic and stream ids would stand between the two ampersands; a page link names
        // neither, so that place stays empty.
        QTest::newRow("station page") << "http://127.0.0.1:1/radio/Name-s24939/" << true
                                      << "StationId=24939&&open=true";
        // "-s" occurs twice, in "-sports" and in "-s77". The id has to come from the one with the
        // number, 77.
        QTest::newRow("station page, sport in its name") << "http://h/radio/Radio-sports-s77/" << true
                                                         << "StationId=77&&open=true";
        // The four values are station, program, topic and stream. A 0 means not given, so the
        // query has no entry for it.
        QTest::newRow("play call, program 0 left out") << "javascript:Play(1,0,3,4)" << true
                                                       << "StationId=1&TopicId=3&StreamId=4&open=true";
        // A bare ampersand inside the id would start a new query field, so it is sent as %26.
        QTest::newRow("an id is encoded") << "javascript:Play(a&b,0,0,0)" << true << "StationId=a%26b&&open=true";
        QTest::newRow("no station") << "http://h/radio/about/" << false << "";
        // A script link without brackets has no values to split and is refused like any link
        // without a station.
        QTest::newRow("no brackets") << "javascript:void" << false << "";
    }
    void ids()
    {
        QFETCH(QString, link);
        QFETCH(bool, names);
        QFETCH(QString, query);
        Ids ids;
        QCOMPARE(idsFromLink(link, &ids), names);
        // After a refusal the test does not look at the ids, so nothing may rely on what they hold
        // then.
        if (names)
            QCOMPARE(tuneUrl(QStringLiteral("http://tune/"), ids),
                     QStringLiteral("http://tune/2.0/json/TuneJson.aspx?") + query);
    }

    void tuneAddress()
    {
        Ids none;
        // The base has no slash at its end here and gets one; the base in ids() has one and gets
        // no second.
        QCOMPARE(tuneUrl(QStringLiteral("http://tune"), none), QStringLiteral("http://tune/2.0/json/TuneJson.aspx?&open=true"));
        // Without a base there is no address at all, not one that starts with the path.
        QVERIFY(tuneUrl(QString(), none).isEmpty());
        QCOMPARE(stationIdFromPopup(QStringLiteral("http://x/play?StationId=123&x=1")), QStringLiteral("123"));
        // The value is the text behind the first equals sign, up to the next ampersand. The key in
        // front is not compared, so "other=9" gives 9.
        QCOMPARE(stationIdFromPopup(QStringLiteral("http://x/play?other=9&StationId=123")), QStringLiteral("9"));
        // Equals signs in a row count as one, so the value is 55 and not empty.
        QCOMPARE(stationIdFromPopup(QStringLiteral("http://x/play?StationId==55")), QStringLiteral("55"));
        QVERIFY(stationIdFromPopup(QStringLiteral("http://x/play")).isEmpty());
    }

    void replies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("listing");
        QTest::addColumn<QStringList>("expected");
        // The first stream gives its bandwidth and reliability as numbers, the second as strings;
        // both forms must end up in the rows.
        const QString streams =
            QStringLiteral("[{\"Url\":\"http://a/1\",\"MediaType\":\"MP3\",\"Bandwidth\":128,\"Reliability\":98},"
                           "{\"Url\":\"http://a/2\",\"MediaType\":\"AAC\",\"Bandwidth\":\"64\",\"Reliability\":\"90\"}]");
        const QStringList two = {"Radio One - MP3 stream - 128 kbps - 98% reliable @ http://a/1",
                                 "Radio One - AAC stream - 64 kbps - 90% reliable @ http://a/2"};
        // The listing travels as an int column, and replies() turns it back into a Listing.
        QTest::newRow("compact") << "{\"Title\":\"Radio One\",\"Streams\":" + streams + "}" << int(WithWebPages) << two;
        QTest::newRow("pretty is compact") << "{\n  \"Title\" : \"Radio One\",\n  \"Streams\" : " + streams + "\n}"
                                           << int(WithWebPages) << two;
        QTest::newRow("keys in small letters") << "{\"title\":\"Radio One\",\"streams\":" + streams + "}"
                                               << int(WithWebPages) << two;
        // The title holds a colon and escaped quotes, so cutting the reply at colons or quotes
        // would break it.
        QTest::newRow("title with colon and quote (mended)")
            << "{\"Title\":\"Jazz: 24/7 \\\"live\\\"\",\"Streams\":[{\"Url\":\"http://a/1\",\"MediaType\":\"MP3\","
               "\"Bandwidth\":\"128\",\"Reliability\":\"98\"}]}"
            << int(WithoutWebPages) << QStringList{"Jazz: 24/7 \"live\" - MP3 stream - 128 kbps - 98% reliable @ http://a/1"};
        // The percent sign is taken out of the title alone; the one behind the reliability is part
        // of the row and stays.
        QTest::newRow("percent out of the title") << "{\"Title\":\"100% Hits\",\"Streams\":[{\"Url\":\"u\",\"MediaType\":"
                                                     "\"OGG\",\"Bandwidth\":\"1\",\"Reliability\":\"2\"}]}"
                                                  << int(WithWebPages)
                                                  << QStringList{"100 Hits - OGG stream - 1 kbps - 2% reliable @ u"};
        // The inner "MediaType" of "X" belongs to the nested object and must not replace the
        // stream's own "MP3".
        QTest::newRow("nested objects stay in their stream")
            << "{\"Title\":\"T\",\"Streams\":[{\"Url\":\"http://a/1\",\"Extra\":{\"MediaType\":\"X\"},\"MediaType\":"
               "\"MP3\",\"Bandwidth\":\"1\",\"Reliability\":\"2\"}]}"
            << int(WithWebPages) << QStringList{"T - MP3 stream - 1 kbps - 2% reliable @ http://a/1"};
        // The first stream has no media type and the second points to a ProgramDetails page;
        // neither is listed in either mode. The last two are web pages, with their type in
        // capitals and in small letters.
        const QString skipped = QStringLiteral(
            "{\"Title\":\"T\",\"Streams\":[{\"Url\":\"http://a/1\",\"Bandwidth\":\"1\"},"
            "{\"Url\":\"http://a/ProgramDetails.aspx\",\"MediaType\":\"MP3\"},"
            "{\"Url\":\"http://a/page\",\"MediaType\":\"HTML\",\"Bandwidth\":\"0\",\"Reliability\":\"99\"},"
            "{\"Url\":\"http://a/page2\",\"MediaType\":\"html\",\"Bandwidth\":\"0\",\"Reliability\":\"99\"}]}");
        QTest::newRow("web pages listed for the TuneIn page")
            << skipped << int(WithWebPages)
            << QStringList{"T - HTML stream - 0 kbps - 99% reliable @ http://a/page",
                           "T - html stream - 0 kbps - 99% reliable @ http://a/page2"};
        // Both spellings of the type count as a web page, so no row is left.
        QTest::newRow("web pages left out of a link look-up") << skipped << int(WithoutWebPages) << QStringList{};
        QTest::newRow("an error page") << "<html>Server Error</html>" << int(WithWebPages) << QStringList{};
    }
    void replies()
    {
        QFETCH(QString, reply);
        QFETCH(int, listing);
        QFETCH(QStringList, expected);
        QCOMPARE(rows(reply, Listing(listing)), expected);
    }

    void stationValues()
    {
        const Station station = read(QStringLiteral(
            "{\"Title\":\"50% FM\",\"Genre\":\"Jazz\",\"Location\":\"Seattle, WA\",\"Logo\":\"http://l/x.png\","
            "\"Streams\":[]}"));
        // An empty stream list still makes a valid station.
        QVERIFY(station.valid);
        // The title is kept as it was sent; the percent sign goes when stationName makes the name
        // to show.
        QCOMPARE(station.title, QStringLiteral("50% FM"));
        QCOMPARE(stationName(station), QStringLiteral("50 FM"));
        QCOMPARE(station.genre, QStringLiteral("Jazz"));
        QCOMPARE(station.location, QStringLiteral("Seattle, WA"));
        QCOMPARE(station.logo, QStringLiteral("http://l/x.png"));
        QVERIFY(!read(QStringLiteral("nonsense")).valid);
    }
};

// Nothing here needs an event loop or an application object.
QTEST_APPLESS_MAIN(TestTuneReply)
#include "tst_tunereply.moc"
