// The Live365 now-playing poller against the loopback directory: the
// station handle, the playlist entry read into metadata, the refresh count
// and the later retries of a poll that brought nothing.
#include "fakestationservice.h"
#include "services/live365metadata.h"

#include "webserviceconfig.h"

#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeStationService;

// Polls a fake station directory over loopback and checks what the poller sends, what it signals
// and how long it waits between polls. Each test sets the directory's answer, starts the poller
// through startOn(), which stops the real timer after the first playlist request, and then calls
// the timer slot by hand, so minutes of waiting pass at once. The web service addresses are global
// state: init() saves them and points them at the fake, and cleanup() puts them back.
Q_DECLARE_METATYPE(BASS::CMetaData)

class TestLive365MetaData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void handleFromTheStreamAddress_data();
    void handleFromTheStreamAddress();
    void entryBecomesMetaData_data();
    void entryBecomesMetaData();
    void refreshCountsTicks_data();
    void refreshCountsTicks();
    void failedPollsRetryLater();

private:
    // Starts the poller on the handle and waits for its first playlist
    // answer; the timer is stopped so the test ticks by hand.
    void startOn(Live365MetaData &poller, const QString &url);
    std::unique_ptr<FakeStationService> m_service;
    // A full copy of the global configuration, because applyTo() writes into the global object
    // itself.
    BASS::WebServiceConfig m_savedConfig;
};

void TestLive365MetaData::initTestCase()
{
    // The metadata signal is recorded by QSignalSpy, which can keep the argument only if its type
    // is registered.
    qRegisterMetaType<BASS::CMetaData>();
}

void TestLive365MetaData::init()
{
    m_savedConfig = BASS::WebServiceConfig::global();
    m_service = std::make_unique<FakeStationService>();
    QVERIFY(m_service->listen());
    m_service->applyTo(BASS::WebServiceConfig::global());
}

void TestLive365MetaData::cleanup()
{
    m_service.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
}

// Waits until the playlist request has arrived, not until its answer is read, so callers still
// have to wait for the signal or the refresh count they need. Stopping the timer keeps real ticks
// from adding to those the test makes.
void TestLive365MetaData::startOn(Live365MetaData &poller, const QString &url)
{
    const int before = m_service->hits(FakeStationService::Live365Playlist);
    poller.start(url);
    QTRY_COMPARE(m_service->hits(FakeStationService::Live365Playlist), before + 1);
    poller.timer()->stop();
}

// Everything after stationid= is the handle, an ampersand included; without that parameter the
// whole address is used. The afl form puts a prefix on what is sent but leaves handle() bare.
void TestLive365MetaData::handleFromTheStreamAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("afl");
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QString>("sent");
    QTest::newRow("station id") << "http://live365.com/play/x?stationid=jazz&co" << false << "jazz&co" << "jazz&co";
    QTest::newRow("no station id") << "http://live365.com/play/jazz" << false << "http://live365.com/play/jazz"
                                   << "http://live365.com/play/jazz";
    QTest::newRow("afl form") << "http://live365.com/play/x?stationid=jazz" << true << "jazz" << "afl:jazz";
    // A handle the address carries encoded is the same station: encoded
    // once on its way, not twice.
    QTest::newRow("encoded handle") << "http://live365.com/play/x?stationid=jazz%20%26%20blues" << false
                                    << "jazz & blues" << "jazz & blues";
    // The characters after this percent sign are not two hex digits, so there is nothing to decode
    // and the sign has to stay.
    QTest::newRow("a percent sign of its own") << "http://live365.com/play/x?stationid=100%hits" << false
                                               << "100%hits" << "100%hits";
}

void TestLive365MetaData::handleFromTheStreamAddress()
{
    QFETCH(QString, url);
    QFETCH(bool, afl);
    QFETCH(QString, handle);
    QFETCH(QString, sent);
    Live365MetaData poller;
    poller.setAfl(afl);
    QCOMPARE(poller.isAfl(), afl);
    QSignalSpy station(&poller, &Live365MetaData::signal_updateStation);
    // Set before the poller starts, since the station page is asked for during the start. Of the
    // title "Live365 - Jazz Cafe" only the part after the service's name may reach the signal.
    m_service->answer(FakeStationService::Live365StationPage,
                      FakeStationService::xmlReply(FakeStationService::live365StationPageHtml("Live365 - Jazz Cafe")));
    startOn(poller, url);
    QCOMPARE(poller.handle(), handle);
    // The handle travels whole, encoded.
    const auto requests = m_service->requestsTo(FakeStationService::Live365Playlist);
    QCOMPARE(requests.last().fields.value(QStringLiteral("handle")), sent);
    QTRY_COMPARE(station.size(), 1);
    QCOMPARE(station.at(0).at(0).toString(), QStringLiteral("Jazz Cafe"));
}

// The picture address is what follows Img=, with the blanks at its end removed. The noimage
// picture empties the album as well as the image, while an empty visual leaves the album alone.
// Missing seconds give a duration of 0.
void TestLive365MetaData::entryBecomesMetaData_data()
{
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("visual");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("album");
    QTest::addColumn<int>("duration");
    QTest::newRow("picture") << "Miles &amp; Co" << "x|Img=http://img/a.jpg   " << "215" << "Miles & Co - So What"
                             << "http://img/a.jpg" << "Kind of Blue" << 215;
    QTest::newRow("no image") << "Miles" << "http://img/noimage.gif" << "215" << "Miles - So What" << ""
                              << "" << 215;
    // Hyphens go only from the ends of the name: Jay-Z keeps its own, while " -Miles- " becomes
    // Miles.
    QTest::newRow("hyphen inside kept") << "Jay-Z" << "" << "" << "Jay-Z - So What" << "" << "Kind of Blue" << 0;
    QTest::newRow("hyphens at the ends trimmed") << " -Miles- " << "" << "200" << "Miles - So What" << ""
                                                 << "Kind of Blue" << 200;
}

void TestLive365MetaData::entryBecomesMetaData()
{
    QFETCH(QString, artist);
    QFETCH(QString, visual);
    QFETCH(QString, seconds);
    QFETCH(QString, title);
    QFETCH(QString, image);
    QFETCH(QString, album);
    QFETCH(int, duration);
    // The fixture escapes its texts once; the artist here is already
    // escaped, as a directory that double-escapes would send it.
    QByteArray xml = FakeStationService::live365NowPlayingXml(
        {{QStringLiteral("ARTIST"), QStringLiteral("So What"), QStringLiteral("Kind of Blue"), seconds, visual,
          QStringLiteral("f.mp3")},
         {QStringLiteral("Next"), QStringLiteral("One"), QString(), QStringLiteral("100"), QString(), QString()}},
        QStringLiteral("30"));
    // The artist is put in after the XML has been built, so its &amp; is not escaped once more.
    xml.replace("ARTIST", artist.toUtf8());
    m_service->answer(FakeStationService::Live365Playlist, FakeStationService::xmlReply(xml));
    Live365MetaData poller;
    QSignalSpy meta(&poller, &Live365MetaData::signal_updateMetaData);
    startOn(poller, QStringLiteral("http://live365.com/play?stationid=jazz"));
    QTRY_COMPARE(meta.size(), 1);
    const auto data = meta.at(0).at(0).value<BASS::CMetaData>();
    QCOMPARE(data.title(), title);
    QCOMPARE(data.imageUrl(), image);
    QCOMPARE(data.album(), album);
    QCOMPARE(data.duration(), duration);
    QVERIFY(data.rawText().contains(QLatin1String("So What")));
    QVERIFY(!data.rawText().contains(QLatin1String("Next")));
}

// With 30, the first 29 ticks must stay quiet and the thirtieth polls. With 1 the loop does not
// run at all, and the very first tick polls.
void TestLive365MetaData::refreshCountsTicks_data()
{
    QTest::addColumn<int>("refresh");
    QTest::newRow("30") << 30;
    QTest::newRow("1") << 1;
}

void TestLive365MetaData::refreshCountsTicks()
{
    QFETCH(int, refresh);
    m_service->answer(FakeStationService::Live365Playlist,
                      FakeStationService::xmlReply(FakeStationService::live365NowPlayingXml(
                          {{"A", "B", "", "10", "", ""}}, QString::number(refresh))));
    Live365MetaData poller;
    QSignalSpy meta(&poller, &Live365MetaData::signal_updateMetaData);
    startOn(poller, QStringLiteral("http://live365.com/play?stationid=jazz"));
    QTRY_COMPARE(meta.size(), 1);
    QCOMPARE(poller.refresh(), refresh);
    for (int tick = 1; tick < refresh; ++tick)
        poller.slot_metaDataTimerUpdate();
    QCOMPARE(m_service->hits(FakeStationService::Live365Playlist), 1);
    poller.slot_metaDataTimerUpdate();
    QTRY_COMPARE(m_service->hits(FakeStationService::Live365Playlist), 2);
    // The second answer is the same as the first and is signalled all the same; the poller does
    // not hold back an unchanged song.
    QTRY_COMPARE(meta.size(), 2);
}

void TestLive365MetaData::failedPollsRetryLater()
{
    // No answer rule: the playlist page is 404, an empty reply.
    Live365MetaData poller;
    QSignalSpy meta(&poller, &Live365MetaData::signal_updateMetaData);
    startOn(poller, QStringLiteral("http://live365.com/play?stationid=jazz"));
    // The wait doubles after each failed poll up to a limit of 300: 240 would become 480 and is
    // cut to 300, where it stays.
    const QList<int> waits = {30, 60, 120, 240, 300, 300};
    for (int round = 0; round < waits.size(); ++round) {
        // The new wait is set only once the empty reply has been handled, so it is polled for
        // before the ticks are counted out.
        QTRY_COMPARE(poller.refresh(), waits.at(round));
        const int hits = m_service->hits(FakeStationService::Live365Playlist);
        for (int tick = 0; tick < waits.at(round); ++tick)
            poller.slot_metaDataTimerUpdate();
        QTRY_COMPARE(m_service->hits(FakeStationService::Live365Playlist), hits + 1);
        // A wait of 0 would leave no ticks to count down, so every failed poll has to end with
        // another value, the last round's included.
        QTRY_VERIFY(poller.refresh() != 0);
    }
    // Seven polls have failed by now, the one at the start and one in each of the six rounds, and
    // none of them may have sent out empty metadata.
    QCOMPARE(meta.size(), 0);
}

QTEST_MAIN(TestLive365MetaData)
#include "tst_live365metadata.moc"
