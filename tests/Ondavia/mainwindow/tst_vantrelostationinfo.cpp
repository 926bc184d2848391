// The currently-playing frame of the window: a started station's
// information page links a web search for its name, the name shown as text
// however it is written, and the found logo comes with it; the playing
// track is marked in the station information, a track activated there
// reaches the window, the cover reaches the track information, and the
// menu beside the track's buttons searches the track and opens the
// station's site.
#include "categories/treetabsframe.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/stationinfopanel.h"
#include "htmlviews/treebrowserframe.h"
#include "htmlviews/treebrowserinfo.h"
#include "htmlviews/treebrowserview.h"
#include "htmlviews/trackspanel.h"
#include "artistinfo.h"
#include "inputdialogs.h"
#include "webserviceconfig.h"
#include "widgets/labelclick.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "urlcapture.h"
#include "requirements.h"
#include "widgets/logolabel.h"
#include "windowplaytesthelpers.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QScopeGuard>
#include <QUrlQuery>
#include <QStackedWidget>
#include <QWebElement>
#include <QtTest>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

class TestVantreloStationInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playingStationIsLinkedAsText();
    void playingTrackIsMarkedAfterATitleChange();
    void trackActivatedInTheStationInformationReachesTheWindow();
    void coverReachesTheTrackInformationAndTheLastStopClearsTheFrame();
    void menuBesideTheButtonsSearchesTheTrackAndOpensTheSite();
    void artistInformationFromTheViewMenuLooksTheArtistUpAgain();

private:
    // The window with its "Currently Playing" page made.
    static CurrentlyPlayingFrame *playingFrame(ProgramWindow &window);

    FakeIcyServer m_icy;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloStationInfo::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    m_icy.stream("/live", threeTitleStation(m_audio, 128000));
    // Alpha's song, then Beta's four seconds later.
    m_icy.stream("/quick", threeTitleStation(m_audio, 64000));
}

CurrentlyPlayingFrame *TestVantreloStationInfo::playingFrame(ProgramWindow &window)
{
    window.scheduleDeferredStart();
    CurrentlyPlayingFrame *frame = nullptr;
    if (!QTest::qWaitFor([&] { return (frame = window.currentlyPlayingFrame()) != nullptr; }, 10000))
        return nullptr;
    return frame;
}

void TestVantreloStationInfo::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetWebSearchUrl(QStringLiteral("http://search.example/search"));
}

void TestVantreloStationInfo::cleanup()
{
    m_settings.reset();
}

void TestVantreloStationInfo::playingStationIsLinkedAsText()
{
    ProgramWindow window;
    // The frame is the page of the browser's "Currently Playing" category,
    // there once the start-up the program schedules has made the pages.
    window.scheduleDeferredStart();
    CurrentlyPlayingFrame *frame = nullptr;
    QTRY_VERIFY((frame = window.currentlyPlayingFrame()));
    QCOMPARE(window.treeTabsFrame()->titleOf(frame), QStringLiteral("Currently Playing"));
    StationInfoPanel *panel = frame->stationInfoPanel();
    WeatherBrowserPage *page = panel->infoFrame()->infoPage();
    frame->resize(200, 300);
    // Something left from before the start goes.
    panel->infoFrame()->showInfo(QStringLiteral("old text"));

    const QString name = QStringLiteral("<i>Rock & Roll</i> Café");
    AppStream *stream = startAndWaitPlaying(window, stationFor(QStringLiteral("s1"), name, m_icy.url(QStringLiteral("/live"))));
    QVERIFY(stream);

    QWebElement anchor;
    QTRY_VERIFY(!(anchor = page->documentElement().findFirst(QStringLiteral("a"))).isNull());
    QCOMPARE(page->documentElement().findAll(QStringLiteral("i")).count(), 0);
    QCOMPARE(anchor.toPlainText(), name);
    QCOMPARE(QUrl(anchor.attribute(QStringLiteral("href"))).toString(QUrl::FullyEncoded),
             QStringLiteral("http://search.example/search?&q=%3Ci%3ERock%20%26%20Roll%3C%2Fi%3E%20Caf%C3%A9"));
    QVERIFY(!page->documentElement().toPlainText().contains(QStringLiteral("old text")));
    QCOMPARE(panel->infoFrame()->stack()->currentWidget(), page);
    // The station's picture (no logo address: the one every station has)
    // reaches the panel's logo.
    QTRY_VERIFY(!panel->logoLabel()->pixmap(Qt::ReturnByValue).isNull());
    window.stopAll(false, false);
}

// Each new title of the playing station marks its track in the station
// information's tracks panel, the one before going back to plain text.
void TestVantreloStationInfo::playingTrackIsMarkedAfterATitleChange()
{
    ProgramWindow window;
    CurrentlyPlayingFrame *frame = playingFrame(window);
    QVERIFY(frame);
    TracksPanel *tracks = frame->stationInfoPanel()->infoFrame()->tracksPanel();
    QVERIFY(tracks->currentTrack().name.isEmpty());
    AppStream *stream =
        startAndWaitPlaying(window, stationFor(QStringLiteral("s2"), QStringLiteral("Quick FM"), m_icy.url("/quick")));
    QVERIFY(stream);
    // The station's songs, by title.
    const QHash<QString, QString> artists{{QStringLiteral("First Song"), QStringLiteral("Alpha")},
                                          {QStringLiteral("Second Song"), QStringLiteral("Beta")},
                                          {QStringLiteral("Third Song"), QStringLiteral("Gamma")}};
    QTRY_VERIFY_WITH_TIMEOUT(!tracks->currentTrack().name.isEmpty(), 10000);
    const QString first = tracks->currentTrack().name;
    QVERIFY2(artists.contains(first), qPrintable(first));
    QCOMPARE(tracks->currentTrack().artist.name, artists.value(first));
    // The next title moves the mark.
    QTRY_VERIFY_WITH_TIMEOUT(tracks->currentTrack().name != first, 15000);
    const QString next = tracks->currentTrack().name;
    QVERIFY2(artists.contains(next), qPrintable(next));
    QCOMPARE(tracks->currentTrack().artist.name, artists.value(next));
    QCOMPARE(window.currentStream()->GetCurrentSong().title(), next);
    window.stopAll(false, false);
}

// A track the station information's list hands on plays: with no track
// list playing, on demand, which first asks the on-demand question.
void TestVantreloStationInfo::trackActivatedInTheStationInformationReachesTheWindow()
{
    QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
    ProgramWindow window;
    CurrentlyPlayingFrame *frame = playingFrame(window);
    QVERIFY(frame);
    LastFMTracks::Track track;
    track.name = QStringLiteral("Second Song");
    track.artist.name = QStringLiteral("Beta");
    emit frame->stationInfoPanel()->infoFrame()->tracksPanel()->signal_trackActivated(&track);
    QTRY_COMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Only YouTube videos are now supported when playing on demand audio "
                                               "tracks. Do You wish to continue?"));
}

// Without cover downloads the station's picture stands in the cover's place,
// in the track information as well; once the last stream stops, the
// station information is empty again.
void TestVantreloStationInfo::coverReachesTheTrackInformationAndTheLastStopClearsTheFrame()
{
    AppSettings::instance().SetDownloadCoverArt(false);
    ProgramWindow window;
    CurrentlyPlayingFrame *frame = playingFrame(window);
    QVERIFY(frame);
    auto *trackInfo = qobject_cast<TreeBrowserFrame *>(frame->trackPane());
    QVERIFY(trackInfo);
    AppStream *stream =
        startAndWaitPlaying(window, stationFor(QStringLiteral("s3"), QStringLiteral("Cover FM"), m_icy.url("/quick")));
    QVERIFY(stream);
    QTRY_VERIFY_WITH_TIMEOUT(!trackInfo->info()->coverLabel()->pixmap(Qt::ReturnByValue).isNull(), 10000);
    WeatherBrowserPage *page = frame->stationInfoPanel()->infoFrame()->infoPage();
    QTRY_VERIFY(!page->documentElement().findFirst(QStringLiteral("a")).isNull());
    QVERIFY(window.stopCurrent(false));
    QTRY_VERIFY(page->documentElement().findFirst(QStringLiteral("a")).isNull());
    QTRY_VERIFY(frame->stationInfoPanel()->logoLabel()->pixmap(Qt::ReturnByValue).isNull());
}

// A right click beside the track's buttons: the web search of the playing
// track and the station's site load in the view, the store search opens in
// the browser, and a typed address without a scheme loads as http.
void TestVantreloStationInfo::menuBesideTheButtonsSearchesTheTrackAndOpensTheSite()
{
    TestSupport::FakeHttpServer site;
    QVERIFY(site.listen());
    site.route("GET", "/search", TestSupport::FakeHttpServer::Reply::text(200, "<html>found</html>"));
    site.route("GET", "/home", TestSupport::FakeHttpServer::Reply::text(200, "<html>home</html>"));
    site.route("GET", "/typed", TestSupport::FakeHttpServer::Reply::text(200, "<html>typed</html>"));
    m_settings->settings().SetWebSearchUrl(site.url("/search").toString());
    TestSupport::UrlCapture urls;
    ProgramWindow window;
    CurrentlyPlayingFrame *frame = playingFrame(window);
    QVERIFY(frame);
    auto *trackInfo = qobject_cast<TreeBrowserFrame *>(frame->trackPane());
    QVERIFY(trackInfo);
    Preset station = stationFor(QStringLiteral("s4"), QStringLiteral("Site FM"), m_icy.url("/quick"));
    station.setWebsite(site.url("/home").toString());
    AppStream *stream = startAndWaitPlaying(window, station);
    QVERIFY(stream);
    QTRY_VERIFY_WITH_TIMEOUT(!stream->GetCurrentSong().artist().isEmpty(), 10000);
    const QString artist = stream->GetCurrentSong().artist();
    const QString title = stream->GetCurrentSong().title();

    QWidget *buttons = trackInfo->info()->innerFrame();
    auto rightClick = [buttons](const QStringList &entry) {
        QT_EXT::ScopedMenuPicks picks;
        picks.pick(entry);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), buttons->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(buttons, &event);
        return picks.missed().isEmpty() && picks.count() == 1;
    };
    QVERIFY(rightClick({QStringLiteral("Search the web")}));
    QVERIFY(site.waitForRequests(1));
    QCOMPARE(site.lastRequest().urlQuery().queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
             artist + QStringLiteral(" - ") + title);
    QCOMPARE(trackInfo->innerFrame()->headerText(), artist + QStringLiteral(" - ") + title);

    QVERIFY(rightClick({QStringLiteral("Station website")}));
    QVERIFY(site.waitForRequests(2));
    QCOMPARE(site.lastRequest().path, QByteArray("/home"));

    QVERIFY(rightClick({QStringLiteral("Search the music store")}));
    QCOMPARE(urls.urls().size(), 1);
    QVERIFY(urls.urls().first().toString(QUrl::FullyDecoded).contains(artist));

    {
        QT_EXT::ScopedInputAnswers inputs;
        inputs.answerText(QStringLiteral("127.0.0.1:%1/typed").arg(site.url("/").port()));
        QVERIFY(rightClick({QStringLiteral("Open address...")}));
    }
    QVERIFY(site.waitForRequests(3));
    QCOMPARE(site.lastRequest().path, QByteArray("/typed"));
    window.stopAll(false, false);
}

// View -> Show artist information panel: the playing song's artist is
// looked up again, even when it was looked up before.
void TestVantreloStationInfo::artistInformationFromTheViewMenuLooksTheArtistUpAgain()
{
    TestSupport::FakeHttpServer lastFm;
    QVERIFY(lastFm.listen());
    lastFm.route("GET", "/2.0/",
                 TestSupport::FakeHttpServer::Reply::text(
                     200, "<lfm status=\"ok\"><artist><bio><summary>Short</summary><content>Long</content></bio>"
                          "</artist></lfm>"));
    const BASS::WebServiceConfig saved = BASS::WebServiceConfig::global();
    const auto restore = qScopeGuard([saved] { BASS::WebServiceConfig::global() = saved; });
    m_settings->settings().SetLastFMServiceUrl(lastFm.url("/").toString());
    m_settings->settings().SetLastFMApiKey(QStringLiteral("0123456789abcdef0123456789abcdef"));
    ProgramWindow window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    AppStream *stream =
        startAndWaitPlaying(window, stationFor(QStringLiteral("s5"), QStringLiteral("Info FM"), m_icy.url("/quick")));
    QVERIFY(stream);
    QTRY_VERIFY_WITH_TIMEOUT(!stream->GetCurrentSong().artist().isEmpty(), 10000);
    const QString artist = stream->GetCurrentSong().artist();
    auto artistRequests = [&lastFm, artist] {
        int count = 0;
        for (const auto &request : lastFm.requests()) {
            const QUrlQuery query = request.urlQuery();
            count += query.queryItemValue(QStringLiteral("method")) == QLatin1String("artist.getinfo")
                && query.queryItemValue(QStringLiteral("artist"), QUrl::FullyDecoded) == artist;
        }
        return count;
    };
    const int before = artistRequests();
    QVERIFY(pickFromMenuBar(window, {QStringLiteral("View"), QStringLiteral("Show artist information panel")}));
    QTRY_VERIFY_WITH_TIMEOUT(artistRequests() > before, 10000);
    QCOMPARE(window.lastInfoArtist(), artist);
    // Asked again for the same artist, the look-up runs again (the cover's
    // own look-up never asks twice for one artist).
    const int once = artistRequests();
    QVERIFY(pickFromMenuBar(window, {QStringLiteral("View"), QStringLiteral("Show artist information panel")}));
    QTRY_COMPARE_WITH_TIMEOUT(artistRequests(), once + 1, 10000);
    QTRY_COMPARE(stream->artistInfo()->summary(), QStringLiteral("Short"));
    window.stopAll(false, false);
}

QTEST_MAIN(TestVantreloStationInfo)
#include "tst_vantrelostationinfo.moc"
