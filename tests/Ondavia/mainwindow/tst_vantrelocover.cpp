// What the now-playing panel shows around the playing track: the cover
// fitted into its label, the busy picture that clears itself, covers and
// logos of background streams kept off the screen, the station's logo from
// the logos folder or the web server, the station's local time from the
// world-time page, and the texts made from stream data: the track notice,
// the HTML page shell, the share text and the open-streams menu.
#include "streams/appstream.h"
#include "streams/eventstream.h"
#include "core/mainwindowapi.h"
#include "coverart.h"
#include "environment.h"
#include "fakeappstream.h"
#include "fakehttpserver.h"
#include "mainwindow/vantrelo.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "presets/recentstationlist.h"
#include "core/programobjects.h"
#include "streams/httplogo.h"
#include "settingsfixture.h"
#include "song.h"
#include "scrollinglabel.h"
#include "widgets/coverlabel.h"
#include "widgets/minipanel.h"
#include "bassevents.h"
#include "widgets/popupinfo.h"
#include "windowplaytesthelpers.h"
#include "webserviceconfig.h"
#include "worldtime.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using TestSupport::FakeHttpServer;

namespace {

// Encodes a single-colour image as PNG bytes in memory, for use as a server answer or a file's
// content. PNG loses nothing, so a test can compare a decoded pixel with the exact colour it
// passed in.
QByteArray pngBytes(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Makes the same kind of single-colour image, but directly as a pixmap. RGB32 has no transparency,
// so a pixel read back equals the qRgb() value put in, which carries full alpha.
QPixmap picture(int width, int height, QRgb colour = qRgb(10, 20, 30))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return QPixmap::fromImage(image);
}

// Reads the middle pixel of the picture a label holds, which tells which picture is shown without
// comparing whole images. A label with no pixmap, such as one playing a movie, gives 0; no qRgb()
// colour equals that, since qRgb() sets the alpha byte to 255.
QRgb centre(const QLabel *label)
{
    const QImage image = label->pixmap(Qt::ReturnByValue).toImage();
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
}

// A window over fake streams.
class FakeWindow : public Vantrelo
{
public:
    // The window takes ownership of a fake stream manager and publishes itself as the program's
    // main window. The pointer is set to null on destruction, not put back to an earlier value, so
    // two of these windows must not live at the same time.
    FakeWindow() : Vantrelo(std::make_unique<FakeStreamManager>(), nullptr) { g_mainWindow = this; }
    ~FakeWindow() override { g_mainWindow = nullptr; }

    // Opens a fake station in the window without making it the current one; a test calls
    // setCurrentStream() for that, so the same helper also makes background streams.
    FakeAppStream *addStream(const QString &id, const QString &name)
    {
        // The cast is unchecked and relies on the FakeStreamManager passed in the constructor
        // handing out FakeAppStream objects.
        auto *stream = static_cast<FakeAppStream *>(streamManager().createStream(QString()));
        // The signals are wired here because tests emit them by hand on the stream; without the
        // connection the window would not react to them.
        connectStreamSignals(stream);
        stream->setStation(id, QStringLiteral("http://127.0.0.1:1/") + id);
        // The name goes both to the stream and to its station record, so code reading either one
        // finds the same text.
        stream->setName(name);
        stream->GetStation().setName(name);
        stream->setOpen(true);
        return stream;
    }
    // A new current stream playing artist - title.
    FakeAppStream *currentStreamPlaying(const QString &id, const QString &name, const QString &artist,
                                        const QString &title)
    {
        // The stream is made current before it gets its song. No metadata event is sent here: a
        // test that needs the window to react to the track emits or posts that event itself.
        FakeAppStream *stream = addStream(id, name);
        streamManager().setCurrentStream(stream);
        BASS::Song song;
        song.setArtist(artist);
        song.setTitle(title);
        stream->SetCurrentSong(song);
        return stream;
    }
    // Looks a panel label up by its name. The tests check the result before using it, so a renamed
    // label fails the test instead of crashing it.
    QLabel *label(const char *name) const { return displayLabel(QLatin1String(name)); }
};

} // namespace

// Drives a real window over fake streams and a local web server. QtTest calls the slots in the
// order declared, runs init() and cleanup() around each test and each data row, and takes the rows
// of a test from the slot with the same name plus "_data". Tests mostly emit stream signals
// themselves and then read the labels, so no sound or outside service is needed.
class TestVantreloCover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void coverIsFittedIntoItsLabel_data();
    void coverIsFittedIntoItsLabel();
    void coverFromTheCoverServiceIsShownFitted();
    void busyPictureClearsItself();
    void busyPictureRestsWhileNobodySeesIt();
    void failedLookUpTakesTheBusyPictureOff_data();
    void failedLookUpTakesTheBusyPictureOff();
    void backgroundStreamResultsChangeNothing();
    void newTitleGivesTheCoverLookUpItsAttemptsAgain();
    void foundCoverNamesTheAlbumAndStaysWithTheTrack();
    void stoppedStationLeavesNoTraceOnThePanel();
    void newTrackCoverFollowsTheSettings_data();
    void newTrackCoverFollowsTheSettings();
    void coverMenuDownloadsFromTheChosenProvider_data();
    void coverMenuDownloadsFromTheChosenProvider();
    void coverMenuOffersProvidersOnlyWithAStream();
    void stationLogoFromTheFolderOrTheServer_data();
    void stationLogoFromTheFolderOrTheServer();
    void stationTimeFromTheWorldTimePage_data();
    void stationTimeFromTheWorldTimePage();
    void stationTimeOfClosedOrBackgroundStations();
    void noticeShowsStreamTextAsText();
    void orientationChangeMakesTheNextNoticeAfresh();
    void pageShellFonts();
    void shareText();
    void openStreamsMenuKeepsAmpersands();

private:
    // Made anew in init() and released in cleanup(), so a setting changed by one data row does not
    // reach the next.
    std::unique_ptr<SettingsFixture> m_settings;
    // A fresh server for each row, so its routes and its request counts start empty.
    std::unique_ptr<FakeHttpServer> m_http;
    // A copy of the program's font as it was before the first test. The font is reached through a
    // pointer to shared storage, so a test that writes to it changes it for those that follow
    // until cleanup() puts this copy back.
    QFont m_savedFont;
};

// Runs once before the tests. The types are registered by name so that queued signals and signal
// spies can carry them as arguments.
void TestVantreloCover::initTestCase()
{
    qRegisterMetaType<AppStream *>("AppStream*");
    qRegisterMetaType<QTime>("QTime");
    m_savedFont = *Vantrelo::appFont();
}

// Prepares the surroundings of one test. The settings come first because the database templates
// are installed into them, and the server must listen before its base address is handed to the
// settings. No window is made here, so each test can still change settings before it constructs
// one.
void TestVantreloCover::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    WindowPlayTest::installDatabaseTemplates(*m_settings);
    m_http = std::make_unique<FakeHttpServer>();
    // A failure here makes QtTest leave out the test function, so no test runs against a server
    // that is not there.
    QVERIFY(m_http->listen());
    AppSettings &settings = m_settings->settings();
    // The web server's address is given with a closing slash and the world-time address without
    // one. Both point at the local server, where the tests set up paths such as
    // /images/logos/L1.jpg and /current_time_in_PE.aspx.
    AppSettings::SetWebServerUrl(m_http->baseUrl() + QStringLiteral("/"));
    settings.SetWorldTimeUrl(m_http->baseUrl());
    settings.SetDownloadCoverArt(true);
    // The logos folder must exist beforehand: the "logos folder" row opens a file in it for
    // writing, and QFile does not create missing folders.
    QDir().mkpath(settings.GetLogoFilePath(QString()));
    // This list belongs to the whole program and not to a window, so it is emptied both before and
    // after each test.
    g_recentStations.list().clear();
}

// Undoes init() in reverse: the server goes before the settings that hold its address. The shared
// font is restored here and not in the test that changes it, so it is also restored when that test
// stops at a failed check.
void TestVantreloCover::cleanup()
{
    *Vantrelo::appFont() = m_savedFont;
    g_recentStations.list().clear();
    m_http.reset();
    m_settings.reset();
}

// Sizes of a cover and of the picture expected in a label of 150 x 120 pixels.
void TestVantreloCover::coverIsFittedIntoItsLabel_data()
{
    QTest::addColumn<QSize>("cover");
    QTest::addColumn<QSize>("shown");
    // A cover is scaled only if it exceeds the label in both directions, and then to a square of
    // the label's shorter side: min(150, 120) = 120. A cover of 100 x 400 exceeds the height only,
    // since 100 is below 150, and so keeps its size.
    QTest::newRow("larger both ways") << QSize(600, 600) << QSize(120, 120);
    QTest::newRow("taller only") << QSize(100, 400) << QSize(100, 400);
    QTest::newRow("smaller") << QSize(60, 40) << QSize(60, 40);
}

// Hands a cover straight to the window and checks the size of the pixmap in the label. The label
// is resized by hand because the rows are worked out for 150 x 120, and stretching is off because
// it is the unstretched fitting that they describe.
void TestVantreloCover::coverIsFittedIntoItsLabel()
{
    QFETCH(QSize, cover);
    QFETCH(QSize, shown);
    FakeWindow window;
    FakeAppStream *stream = window.addStream(QStringLiteral("C1"), QStringLiteral("Cover FM"));
    window.streamManager().setCurrentStream(stream);
    QLabel *label = window.label("lblCoverArt");
    QVERIFY(label);
    label->resize(150, 120);
    window.setStretchCover(false);
    window.setCoverArt(stream, picture(cover.width(), cover.height()), false);
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), shown);
}

// Follows a cover from the local server through the stream's look-up into the label. The song
// already carries the picture's address, and that address is the only route set up.
void TestVantreloCover::coverFromTheCoverServiceIsShownFitted()
{
    m_http->route("GET", "/covers/album.png", FakeHttpServer::Reply::png(600, 600, 0x20a040));
    FakeWindow window;
    FakeAppStream *stream = window.addStream(QStringLiteral("V1"), QStringLiteral("Cover FM"));
    window.streamManager().setCurrentStream(stream);
    QLabel *label = window.label("lblCoverArt");
    QVERIFY(label);
    label->resize(150, 120);
    window.setStretchCover(false);
    BASS::Song song;
    song.setArtist(QStringLiteral("Alpha"));
    song.setTitle(QStringLiteral("First Song"));
    song.setImageUrl(m_http->baseUrl() + QStringLiteral("/covers/album.png"));
    stream->SetCurrentSong(song);
    // The stream's cover look-up: busy while it runs, then the cover.
    stream->CoverArtLookupFor(song, 9);
    // The wait is for the stream to hold the cover. The checks after it do not wait, so the window
    // must have taken the busy picture off and filled the label by the time the cover is seen on
    // the stream.
    QTRY_VERIFY_WITH_TIMEOUT(!stream->coverArt().isNull(), 5000);
    QVERIFY(!window.isCoverBusy());
    // The 600 x 600 picture exceeds the 150 x 120 label both ways, so it is reduced to 120 x 120.
    // The reply's colour 0x20a040 is the same as qRgb(0x20, 0xa0, 0x40).
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(120, 120));
    QCOMPARE(centre(label), qRgb(0x20, 0xa0, 0x40));
    QCOMPARE(label->toolTip(), QStringLiteral("Alpha - First Song"));
}

// A search that starts and then falls silent must not leave the busy picture up for good; the
// window's own clean-up timer removes it.
void TestVantreloCover::busyPictureClearsItself()
{
    FakeWindow window;
    FakeAppStream *stream = window.addStream(QStringLiteral("B1"), QStringLiteral("Busy FM"));
    window.streamManager().setCurrentStream(stream);
    QLabel *label = window.label("lblCoverArt");
    QVERIFY(label);
    // The clean-up time is cut to 50 ms so the test is quick; the wait below allows 2000 ms, which
    // leaves room for a slow machine.
    window.setCoverBusyClearMs(50);
    // A cover search starts and never reports.
    emit stream->sig_coverArtReady(stream, BASS::CoverArt::COVER_ART_START);
    QVERIFY(window.isCoverBusy());
    QVERIFY(label->movie());
    // Waiting this way runs the event loop, without which the clean-up timer could not fire.
    // Afterwards the label holds neither movie nor pixmap.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isCoverBusy(), 2000);
    QVERIFY(!label->movie());
    QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
}

// The busy picture's own timer stops while the window is hidden or
// minimised; the search still counts as running, and the picture moves
// again once the window shows.
void TestVantreloCover::busyPictureRestsWhileNobodySeesIt()
{
    FakeWindow window;
    FakeAppStream *stream = window.addStream(QStringLiteral("R1"), QStringLiteral("Rest FM"));
    window.streamManager().setCurrentStream(stream);
    // Ten minutes, 600000 ms, is far longer than the test, so the clean-up cannot end the search
    // and be mistaken for the pause under test.
    window.setCoverBusyClearMs(10 * 60 * 1000);
    // A search that starts before the window shows: the picture rests, and
    // nothing is painted, so the events waiting meanwhile wait for the loop.
    bool waitingRan = false;
    // A zero timer fires only when events are processed. The signal below is emitted directly, so
    // if the window ran the event loop while putting up the busy picture, the flag would already
    // be true at the next check.
    QTimer::singleShot(0, &window, [&waitingRan] { waitingRan = true; });
    emit stream->sig_coverArtReady(stream, BASS::CoverArt::COVER_ART_START);
    QVERIFY(!waitingRan);
    auto *movie = window.findChild<QMovie *>();
    QVERIFY(movie);
    QVERIFY(window.isCoverBusy());
    // Paused, not stopped: a paused movie keeps its frame and can resume, and isCoverBusy() stays
    // true meanwhile.
    QCOMPARE(movie->state(), QMovie::Paused);
    QTRY_VERIFY(waitingRan);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(movie->state(), QMovie::Running);
    window.hide();
    // Hiding and showing take effect within the call, so the state is compared at once. Minimising
    // goes through the window system, so the checks further down wait for it.
    QCOMPARE(movie->state(), QMovie::Paused);
    QVERIFY(window.isCoverBusy());
    window.show();
    QCOMPARE(movie->state(), QMovie::Running);

    window.showMinimized();
    QTRY_COMPARE(movie->state(), QMovie::Paused);
    QVERIFY(window.isCoverBusy());
    window.showNormal();
    QTRY_COMPARE(movie->state(), QMovie::Running);
}

// Each row is one way a look-up can fail. A status above 0 makes the test set up the /store route
// with that status and answer; a status of 0 sets up no route. @BASE@ is replaced by the local
// server's address, whose port is known only at run time.
void TestVantreloCover::failedLookUpTakesTheBusyPictureOff_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    // A well-formed album answer whose picture address has no route, so the first request succeeds
    // and the failure comes with the second one.
    const QByteArray missingPicture =
        "<albums><album><artist>Alpha</artist><image>@BASE@/img/none.png</image><title>Loops</title></album></albums>";
    // An empty service address: the look-up has nowhere to ask, yet the busy picture must still
    // come off.
    QTest::newRow("no cover service") << QString() << 0 << QByteArray();
    QTest::newRow("not found") << "@BASE@/store?a={1}&t={2}&c={3}" << 404 << QByteArray("not here");
    QTest::newRow("server error") << "@BASE@/store?a={1}&t={2}&c={3}" << 500 << QByteArray();
    QTest::newRow("no album") << "@BASE@/store?a={1}&t={2}&c={3}" << 200 << QByteArray("<albums></albums>");
    QTest::newRow("picture missing") << "@BASE@/store?a={1}&t={2}&c={3}" << 200 << missingPicture;
    // Nothing is expected to listen on port 1 of this machine, so the connection itself fails and
    // there is no answer to read.
    QTest::newRow("nobody listening") << "http://127.0.0.1:1/store?a={1}&t={2}&c={3}" << 0 << QByteArray();
}

// Runs a look-up that must fail and checks that the failure itself removes the busy picture and
// leaves the stream without a cover.
void TestVantreloCover::failedLookUpTakesTheBusyPictureOff()
{
    QFETCH(QString, service);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    const QString base = m_http->baseUrl();
    if (status > 0)
        m_http->route("GET", "/store",
                      FakeHttpServer::Reply::text(status, QByteArray(answer).replace("@BASE@", base.toUtf8()),
                                                  "text/xml; charset=utf-8"));
    BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
    // The service configuration is shared by the whole program, so a copy is kept and put back at
    // the end.
    const BASS::WebServiceConfig saved = config;
    config.storeCoverArtTemplate = QString(service).replace(QStringLiteral("@BASE@"), base);
    // The Last.fm address is emptied so that the row's outcome does not depend on a service
    // outside the test.
    config.lastFmServiceUrl.clear();

    FakeWindow window;
    FakeAppStream *stream = window.addStream(QStringLiteral("N1"), QStringLiteral("No Cover FM"));
    window.streamManager().setCurrentStream(stream);
    QLabel *label = window.label("lblCoverArt");
    QVERIFY(label);
    // Only the failure may take the picture off: its own clean-up is far.
    window.setCoverBusyClearMs(10 * 60 * 1000);
    auto *movie = window.findChild<QMovie *>();
    QVERIFY(movie);
    // The spy is set before the look-up starts because a quick failure can show and remove the
    // busy picture between two polls. A recorded start signal proves that it appeared, where
    // asking isCoverBusy() could come too late.
    QSignalSpy started(movie, &QMovie::started);
    BASS::Song song;
    song.setArtist(QStringLiteral("Alpha"));
    song.setTitle(QStringLiteral("First Song"));
    stream->SetCurrentSong(song);
    stream->CoverArtLookupFor(song, BASS::CoverArt::SourceStoreUS);

    // The busy picture showed, and goes once the look-up has nothing open.
    QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 1, 5000);
    BASS::CoverArt *lookUp = stream->GetCoverArt();
    QVERIFY(lookUp);
    // All three conditions must hold at once: the picture is off and both counts of open downloads
    // are zero. Otherwise a gap between the album answer and the picture's download could pass for
    // the end.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isCoverBusy() && lookUp->openDownloads() == 0 && lookUp->openFileDownloads() == 0,
                             5000);
    QVERIFY(!label->movie());
    QVERIFY(stream->coverArt().isNull());
    config = saved;
}

// Gives the current stream a red cover and a green logo, then sends a background stream's results
// of every kind used here and checks that both labels keep their colours.
void TestVantreloCover::backgroundStreamResultsChangeNothing()
{
    FakeWindow window;
    FakeAppStream *current = window.addStream(QStringLiteral("F1"), QStringLiteral("Front FM"));
    FakeAppStream *background = window.addStream(QStringLiteral("K1"), QStringLiteral("Back FM"));
    window.streamManager().setCurrentStream(current);
    QLabel *cover = window.label("lblCoverArt");
    QLabel *logo = window.label("lblLogo");
    QVERIFY(cover && logo);
    cover->resize(150, 120);
    // The colours tell the sources apart: red and green belong to the current stream, blue and
    // dark grey to the background one, so the middle pixel shows whose picture won.
    window.setCoverArt(current, picture(50, 50, qRgb(200, 0, 0)), false);
    window.slot_logoFound(current->httpLogo(), QString(), current, picture(30, 30, qRgb(0, 200, 0)));
    QCOMPARE(centre(cover), qRgb(200, 0, 0));
    QCOMPARE(centre(logo), qRgb(0, 200, 0));

    // The background stream's search starts, finds nothing, gives up.
    emit background->sig_coverArtReady(background, BASS::CoverArt::COVER_ART_START);
    QVERIFY(!window.isCoverBusy());
    // A cover that does arrive for the background stream, then the logo offered in the cover's
    // place, and then the end of the file download: none of the three may touch the labels.
    window.setCoverArt(background, picture(50, 50, qRgb(0, 0, 200)), true);
    window.showLogoAsCover(background);
    emit background->sig_coverArtReady(background, BASS::CoverArt::COVER_ART_FILE_END);
    // Its logo is kept on the stream, not shown.
    window.slot_logoFound(background->httpLogo(), QString(), background, picture(30, 30, qRgb(9, 9, 9)));
    QCOMPARE(centre(cover), qRgb(200, 0, 0));
    QCOMPARE(centre(logo), qRgb(0, 200, 0));
    // The logo is still stored on its own stream, so it is there if that station becomes the
    // current one.
    QCOMPARE(background->logo().toImage().pixel(0, 0), qRgb(9, 9, 9));
}

// The number of further look-ups is limited per track: two not-found results are tried again and
// the third gives up. The test uses up both attempts on one title and checks that a new title
// starts the count afresh.
void TestVantreloCover::newTitleGivesTheCoverLookUpItsAttemptsAgain()
{
    // Look-ups go nowhere: the test says what each one found.
    BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
    const BASS::WebServiceConfig saved = config;
    config.storeCoverArtTemplate.clear();
    config.lastFmServiceUrl.clear();
    config.imageSearchUrl.clear();
    FakeWindow window;
    FakeAppStream *stream = window.currentStreamPlaying(QStringLiteral("A1"), QStringLiteral("Again FM"),
                                                        QStringLiteral("Alpha"), QStringLiteral("First Song"));
    window.setCoverBusyClearMs(10 * 60 * 1000);
    // The look-ups asked again are only counted: what they find is said here.
    stream->quietCoverLookUps = true;
    // Changes the song and then announces it with the metadata event, as both are needed: the song
    // alone is only stored on the stream, and the event is what makes the window look at it.
    auto newTitle = [&](const QString &title) {
        BASS::Song song;
        song.setArtist(QStringLiteral("Alpha"));
        song.setTitle(title);
        stream->SetCurrentSong(song);
        emit stream->sig_bassEvent(stream, BASS::WM_BASS_METADATA, 0);
    };
    // Where the look-up gives up, the station's logo is the track's picture.
    auto gaveUp = [&] { return stream->trackInfo().file() == QStringLiteral("logo.jpg"); };
    // Reports a failed search by hand, so the test decides how many failures each title gets.
    auto notFound = [&] { emit stream->sig_coverArtReady(stream, BASS::CoverArt::COVER_ART_NOT_FOUND); };

    newTitle(QStringLiteral("First Song"));
    // Nothing found twice: tried again each time.
    notFound();
    // The second failure uses up the first title's attempts. If the next title did not reset the
    // count, its first failure below would already give up.
    notFound();
    QVERIFY(!gaveUp());
    // One entry per renewed look-up, so two entries mean that both failures led to another try.
    QCOMPARE(stream->coverRetries, (QList<int>{10, 10}));
    // The next track's search shows its busy picture; its title comes.
    emit stream->sig_coverArtReady(stream, BASS::CoverArt::COVER_ART_START);
    QVERIFY(window.isCoverBusy());
    // The new title ends the display of the search still under way, so the busy picture goes even
    // though that search has reported nothing.
    newTitle(QStringLiteral("Second Song"));
    QVERIFY(!window.isCoverBusy());
    QCOMPARE(stream->trackInfo().title(), QStringLiteral("Second Song"));
    // Its look-up has its two further attempts, then gives up.
    notFound();
    QVERIFY(!gaveUp());
    notFound();
    QVERIFY(!gaveUp());
    notFound();
    QVERIFY(gaveUp());
    // Two renewed look-ups for the first title and two for the second make four. The fifth failure
    // adds none, because it is the third for its title.
    QCOMPARE(stream->coverRetries.size(), 4);
    QVERIFY(!stream->trackInfo().isCoverArtEmpty());
    config = saved;
}

// Follows a found cover through all its stages: the store's answer names an album and a picture
// address, the picture is fetched, and then the track record, the song and the mini player all
// show the result.
void TestVantreloCover::foundCoverNamesTheAlbumAndStaysWithTheTrack()
{
    const QString base = m_http->baseUrl();
    m_http->route("GET", "/img/loops.png", FakeHttpServer::Reply::text(200, pngBytes(40, 40, qRgb(0, 0, 220)), "image/png"));
    // The picture's address is built from the running server's base address, so the second request
    // of the look-up comes back to the same server.
    const QByteArray album = "<albums><album><artist>Alpha</artist><image>" + base.toUtf8()
        + "/img/loops.png</image><title>Loops</title></album></albums>";
    m_http->route("GET", "/store", FakeHttpServer::Reply::text(200, album, "text/xml; charset=utf-8"));
    BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
    const BASS::WebServiceConfig saved = config;
    config.storeCoverArtTemplate = base + QStringLiteral("/store?a={1}&t={2}&c={3}");
    config.lastFmServiceUrl.clear();
    AppSettings &settings = m_settings->settings();
    // The store address is given to the settings as well as to the shared configuration, so both
    // hold the same value whichever of them the window reads.
    settings.SetCoverArtStoreUrl(config.storeCoverArtTemplate);
    settings.SetDownloadCoverArtLyrics(true);
    settings.SetCoverArtProvider(int(BASS::CoverArt::SourceStoreUS));

    FakeWindow window;
    FakeAppStream *stream = window.currentStreamPlaying(QStringLiteral("C1"), QStringLiteral("Cover FM"),
                                                        QStringLiteral("Alpha"), QStringLiteral("First Song"));
    // The mini player, as its menu entry opens it.
    window.slot_miniPanel();
    // The mini player is opened before the track is announced, so it has to be updated by the
    // cover's arrival and cannot simply read the finished result when it opens.
    MiniPanel *mini = window.miniPanel();
    QVERIFY(mini);
    emit stream->sig_bassEvent(stream, BASS::WM_BASS_METADATA, 0);
    // Delivers the window's waiting metadata event at once. Only this event type is sent, so other
    // waiting events stay in the queue.
    QCoreApplication::sendPostedEvents(&window, EventTypeMetaData);
    // The cover of the album comes: the track's record names its picture,
    // the song its album, and the mini player the album.
    QTRY_COMPARE_WITH_TIMEOUT(stream->trackInfo().file(), base + QStringLiteral("/img/loops.png"), 5000);
    QCOMPARE(stream->GetCurrentSong().album(), QStringLiteral("Loops"));
    auto *info = mini->findChild<QLabel *>(QStringLiteral("lblInfo"));
    // The check for a missing label gives an empty text, so the comparison fails with a message
    // instead of dereferencing null.
    QTRY_COMPARE_WITH_TIMEOUT(info ? info->text() : QString(), QStringLiteral("Alpha - Loops"), 5000);
    QCOMPARE(window.nowPlayingTrack().file(), base + QStringLiteral("/img/loops.png"));
    // The same title again (a status change shows it anew) keeps the record.
    window.updateNowPlaying(stream);
    // Showing the same title again must not build a new record, as that would lose the picture's
    // address found by the look-up.
    QCOMPARE(stream->trackInfo().file(), base + QStringLiteral("/img/loops.png"));
    // A stream reset for another station has no track.
    stream->Reset();
    QVERIFY(stream->trackInfo().isTrackIDEmpty());
    config = saved;
}

// Fills the panel with everything a playing station can leave behind, stops the station and checks
// that each trace is gone.
void TestVantreloCover::stoppedStationLeavesNoTraceOnThePanel()
{
    FakeWindow window;
    window.setCoverBusyClearMs(10 * 60 * 1000);
    FakeAppStream *stream = window.currentStreamPlaying(QStringLiteral("S1"), QStringLiteral("Stop FM"),
                                                        QStringLiteral("Alpha"), QStringLiteral("First Song"));
    stream->setStationTime(QTime(7, 5), QStringLiteral("Lima"), 0);
    window.updateNowPlaying(stream);
    auto *info = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblInfo"));
    QLabel *type = window.label("lblStreamType");
    QVERIFY(info && type);
    QCOMPARE(info->text(), QStringLiteral("Stop FM"));
    // The tips and the cursor are set by hand, so the checks after the stop prove that they were
    // cleared and not merely unset from the start.
    info->setToolTip(QStringLiteral("http://127.0.0.1:1/S1"));
    info->setCursor(Qt::PointingHandCursor);
    type->setStatusTip(QStringLiteral("MP3"));
    // A cover search is under way when the user stops the station.
    emit stream->sig_coverArtReady(stream, BASS::CoverArt::COVER_ART_START);
    QVERIFY(window.isCoverBusy());

    // The stream is read again below, so the object must still exist after the stop; its station
    // time must be cleared with the labels.
    QVERIFY(window.stopStream(stream, true, false));
    QCOMPARE(info->text(), QString());
    QCOMPARE(info->toolTip(), QString());
    QCOMPARE(info->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(type->statusTip(), QString());
    // Busy and pending are separate states: the first is the animation in the label, the second a
    // cover still expected for the track. The stop has to end both.
    QVERIFY(!window.isCoverBusy());
    QVERIFY(!window.isCoverPending());
    QVERIFY(!stream->stationTime().isValid());
    QCOMPARE(window.windowTitle(), QStringLiteral("Ondavia 1.85"));
}

// Builds 21 rows: the same seven combinations of settings for each of three ways to ask for a
// cover. Expected are the look-up's text, its provider and whether the station's logo replaces the
// cover.
void TestVantreloCover::newTrackCoverFollowsTheSettings_data()
{
    QTest::addColumn<bool>("coverAndLyrics");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<bool>("artistOnly");
    QTest::addColumn<bool>("localFile");
    QTest::addColumn<int>("providerSetting");
    // The look-up asked ("" none), its provider, and whether the logo took
    // the cover's place.
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("provider");
    QTest::addColumn<bool>("logoAsCover");
    // What asks: the new track (0), or the cover label for a kind of cover
    // (8 its refresh, 10 the Last.fm cover).
    QTest::addColumn<int>("kind");
    for (const int kind : {0, 8, 10}) {
        // The kind goes in front of the row's name, for example "cover label kind 8: artist only",
        // so the names stay distinct across the three rounds.
        const QByteArray by = kind == 0 ? QByteArray("new track") : "cover label kind " + QByteArray::number(kind);
        // Returns the row by reference so that the values can be streamed into it on the same
        // line.
        auto row = [&](const char *name) -> QTestData & { return QTest::newRow((by + ": " + name).constData()); };
        // With the provider setting at 0 a new track is looked up with provider 9, while the cover
        // label uses its own kind, 8 or 10, as the provider.
        const int chosen = kind == 0 ? 9 : kind;
        row("downloads on") << true << true << false << false << 0 << "Alpha - First Song" << chosen << false << kind;
        // A provider setting of 3 counts for a new track only: kind 0 expects 3, whereas kinds 8
        // and 10 still expect 8 and 10.
        row("chosen provider") << true << true << false << false << 3 << "Alpha - First Song" << (kind ? kind : 3)
                               << false << kind;
        // With the artist alone the title part is empty but the separator stays, so the text asked
        // is "Alpha - ".
        row("artist only") << true << true << true << false << 0 << "Alpha - " << chosen << false << kind;
        // With the cover setting off nothing is asked and the logo takes the cover's place,
        // whatever the combined cover and lyrics setting says; the next row has both off with the
        // same result.
        row("covers off") << true << false << false << false << 0 << "" << 0 << true << kind;
        row("everything off") << false << false << false << false << 0 << "" << 0 << true << kind;
        // The case between: no look-up, because the combined setting is off, and no logo either,
        // because covers as such are on. The old cover stays.
        row("lyrics and covers off, covers on") << false << true << false << false << 0 << "" << 0 << false << kind;
        // A stream that plays a local file is not looked up even with all downloads on, and it
        // keeps its cover.
        row("local file") << true << true << false << true << 0 << "" << 0 << false << kind;
    }
}

// Applies the row's settings, lets either a new track or the cover label ask for a cover, and
// compares what the fake stream recorded with what the row expects.
void TestVantreloCover::newTrackCoverFollowsTheSettings()
{
    QFETCH(bool, coverAndLyrics);
    QFETCH(bool, cover);
    QFETCH(bool, artistOnly);
    QFETCH(bool, localFile);
    QFETCH(int, providerSetting);
    QFETCH(QString, asked);
    QFETCH(int, provider);
    QFETCH(bool, logoAsCover);
    QFETCH(int, kind);
    AppSettings &settings = m_settings->settings();
    settings.SetDownloadCoverArtLyrics(coverAndLyrics);
    settings.SetDownloadCoverArt(cover);
    settings.SetCoverArtArtistOnly(artistOnly);
    settings.SetCoverArtProvider(providerSetting);
    // Look-ups go nowhere: only what was asked counts here.
    BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
    const BASS::WebServiceConfig saved = config;
    config.storeCoverArtTemplate.clear();
    config.lastFmServiceUrl.clear();
    config.imageSearchUrl.clear();

    FakeWindow window;
    FakeAppStream *stream = window.addStream(QStringLiteral("T1"), QStringLiteral("Track FM"));
    if (localFile)
        stream->setFileStream(true);
    window.streamManager().setCurrentStream(stream);
    QLabel *logo = window.label("lblLogo");
    QVERIFY(logo);
    // The logo and the cover are put on the stream only, not into the labels. A green logo label
    // further down therefore proves that the window showed the logo during the test.
    stream->setLogo(picture(30, 30, qRgb(0, 200, 0)));
    stream->setCoverArt(picture(50, 50, qRgb(200, 0, 0)));
    BASS::Song song;
    song.setArtist(QStringLiteral("Alpha"));
    song.setTitle(QStringLiteral("First Song"));
    stream->SetCurrentSong(song);

    if (kind == 0) {
        // The stream's new track reaches the window as its metadata event.
        QCoreApplication::postEvent(&window, new EventStream(stream, QEvent::Type(EventTypeMetaData)));
        // Delivers the posted event before returning, so the stream's record can be read straight
        // away without waiting.
        QCoreApplication::sendPostedEvents(&window, EventTypeMetaData);
    } else {
        // The now-playing panel's cover label asks for its kind of cover.
        const ScopedMainWindowApi api(&window);
        // The label is needed as its real type because the signal belongs to CoverLabel and not to
        // QLabel. The cast gives null for any other class, which the check below reports.
        auto *coverLabel = qobject_cast<CoverLabel *>(window.label("lblCoverArt"));
        QVERIFY(coverLabel);
        emit coverLabel->signal_DownloadCoverArt(kind);
    }

    const QStringList seen = stream->coverLookUps;
    // The whole list is compared, so a second look-up for the same track would fail the test as
    // much as a missing one.
    QCOMPARE(seen, asked.isEmpty() ? QStringList() : QStringList{asked});
    if (!asked.isEmpty())
        QCOMPARE(stream->coverProviders, QList<int>{provider});
    // A cover is pending exactly when a look-up was asked; the rows without one must not leave the
    // window waiting.
    QCOMPARE(window.isCoverPending(), !asked.isEmpty());
    // The station's logo stands in: the stream's cover goes and the logo
    // label shows the stream's logo. Without a look-up and without the logo
    // the old cover stays.
    if (asked.isEmpty())
        QCOMPARE(stream->coverArt().isNull(), logoAsCover);
    // Comparing two truth values checks both directions: the logo must appear when the row expects
    // it and must not appear otherwise.
    QCOMPARE(centre(logo) == qRgb(0, 200, 0), logoAsCover);

    // A stop of the stream takes the pending cover with it.
    window.clearNowPlaying();
    QVERIFY(!window.isCoverPending());
    config = saved;
}

// Pairs each provider entry of the menu with the number that must reach the look-up, for example
// "Google Any Size" with 9.
void TestVantreloCover::coverMenuDownloadsFromTheChosenProvider_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("id");
    QTest::newRow("LastFM") << "LastFM" << 10;
    QTest::newRow("Amazon") << "Amazon" << 1;
    QTest::newRow("Google Small") << "Google Small" << 8;
    QTest::newRow("Google Any Size") << "Google Any Size" << 9;
}

// A right click on the now-playing cover, "Download cover art" and a
// provider: the playing song's cover is looked up for that provider, and
// the picture the service finds takes the label.
void TestVantreloCover::coverMenuDownloadsFromTheChosenProvider()
{
    QFETCH(QString, provider);
    QFETCH(int, id);
    const QByteArray album = "<albums><album><artist>Alpha</artist><image>@BASE@/img/found.png</image>"
                             "<title>Loops</title></album></albums>";
    m_http->route("GET", "/store",
                  FakeHttpServer::Reply::text(200, QByteArray(album).replace("@BASE@", m_http->baseUrl().toUtf8()),
                                              "text/xml; charset=utf-8"));
    m_http->route("GET", "/img/found.png", FakeHttpServer::Reply::png(300, 300, 0x3060c0));
    // The window takes the cover service's address from the settings into
    // the program-wide configuration; the next test gets the one it had.
    const BASS::WebServiceConfig saved = BASS::WebServiceConfig::global();
    m_settings->settings().SetCoverArtStoreUrl(m_http->baseUrl() + QStringLiteral("/store?a={1}&t={2}&c={3}"));

    FakeWindow window;
    const ScopedMainWindowApi api(&window);
    // The click goes to a real position in the label, so the window needs a usable size and must
    // be on the screen before the mouse event is sent.
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FakeAppStream *stream = window.currentStreamPlaying(QStringLiteral("P1"), QStringLiteral("Provider FM"),
                                                        QStringLiteral("Alpha"), QStringLiteral("First Song"));
    QLabel *cover = window.label("lblCoverArt");
    QVERIFY(cover && cover->isVisible());
    // The found picture's colour must not be there yet, or the wait for it at the end would prove
    // nothing.
    QVERIFY(centre(cover) != qRgb(0x30, 0x60, 0xc0));

    QT_EXT::ScopedMenuPicks menus;
    // The path through the menu is laid down before the click because the menu opens and is
    // answered while the click is being handled; the count is read right after it.
    menus.pick({QStringLiteral("Download cover art"), provider});
    QTest::mouseClick(cover, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(menus.count(), 1);
    // An empty list of misses means that both steps of the path, the submenu and the provider,
    // were found.
    QVERIFY(menus.missed().isEmpty());
    // The providers in their order, below what the menu always has.
    const QT_EXT::MenuEntry *download =
        QT_EXT::findMenuEntry(menus.last().entries, {QStringLiteral("Download cover art")});
    QVERIFY(download);
    QStringList offered;
    for (const QT_EXT::MenuEntry &entry : download->children)
        offered << entry.text;
    // Compares the whole list, so an added, lost or reordered provider is noticed.
    QCOMPARE(offered, (QStringList{"LastFM", "Amazon", "Google Small", "Google Any Size"}));
    QVERIFY(QT_EXT::findMenuEntry(menus.last().entries, {QStringLiteral("Refresh")}));

    // The chosen entry must cause exactly one look-up, with the number from the data row.
    QCOMPARE(stream->coverProviders, QList<int>{id});
    QCOMPARE(stream->coverLookUps, QStringList{QStringLiteral("Alpha - First Song")});
    QTRY_COMPARE_WITH_TIMEOUT(centre(cover), qRgb(0x30, 0x60, 0xc0), 5000);
    // At least one request, not exactly one: the test requires that the picture came from the
    // server, not how often it was fetched.
    QVERIFY(m_http->requestCount("/img/found.png") >= 1);
    BASS::WebServiceConfig::global() = saved;
}

// Without a current stream the cover menu has nothing to download for.
void TestVantreloCover::coverMenuOffersProvidersOnlyWithAStream()
{
    FakeWindow window;
    const ScopedMainWindowApi api(&window);
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel *cover = window.label("lblCoverArt");
    QVERIFY(cover);
    // A picture is put into the label by hand, so the menu has something to copy while there is
    // still no stream to look a cover up for.
    cover->setPixmap(picture(40, 40));
    QT_EXT::ScopedMenuPicks menus;
    QTest::mouseClick(cover, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // No pick was set, so the menu is only opened and its entries recorded for the checks below.
    QCOMPARE(menus.count(), 1);
    QVERIFY(QT_EXT::findMenuEntry(menus.last().entries, {QStringLiteral("Copy to clipboard")}));
    QVERIFY(!QT_EXT::findMenuEntry(menus.last().entries, {QStringLiteral("Download cover art")}));
    QVERIFY(!QT_EXT::findMenuEntry(menus.last().entries, {QStringLiteral("Refresh")}));
}

// The second column tells whether the station's own logo is expected or the built-in one. The
// source "missing" matches no branch of the test, so neither a file nor a route is made for it.
void TestVantreloCover::stationLogoFromTheFolderOrTheServer_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("ownColour");
    QTest::newRow("logos folder") << QStringLiteral("folder") << true;
    QTest::newRow("web server") << QStringLiteral("server") << true;
    QTest::newRow("web server: missing") << QStringLiteral("missing") << false;
    QTest::newRow("web server: not a picture") << QStringLiteral("text") << false;
}

// Supplies the logo from the row's source, asks for it as a started station does, and checks the
// label, the stream and, after a failure, the logos folder.
void TestVantreloCover::stationLogoFromTheFolderOrTheServer()
{
    QFETCH(QString, source);
    QFETCH(bool, ownColour);
    const QRgb colour = qRgb(250, 120, 0);
    // PNG data is stored and served under the name L1.jpg, so the picture has to be recognised by
    // its content and not by its file extension.
    const QByteArray png = pngBytes(64, 64, colour);
    if (source == QLatin1String("folder")) {
        // The file object ends with this block, which flushes and closes the file before the
        // window reads it.
        QFile file(m_settings->settings().GetLogoFilePath(QStringLiteral("L1.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png);
    } else if (source == QLatin1String("server")) {
        m_http->route("GET", "/images/logos/L1.jpg", FakeHttpServer::Reply::text(200, png, "image/png"));
    } else if (source == QLatin1String("text")) {
        m_http->route("GET", "/images/logos/L1.jpg", FakeHttpServer::Reply::text(200, "<html></html>", "text/html"));
    }
    FakeWindow window;
    FakeAppStream *stream = window.addStream(QStringLiteral("L1"), QStringLiteral("Logo FM"));
    window.streamManager().setCurrentStream(stream);
    QLabel *logo = window.label("lblLogo");
    QVERIFY(logo);
    // What a started station does for its logo.
    window.requestStreamLogo(stream);
    if (ownColour) {
        QTRY_COMPARE_WITH_TIMEOUT(centre(logo), colour, 5000);
        QCOMPARE(stream->logo().toImage().pixel(0, 0), colour);
        // A new title without cover look-ups keeps the logo; the cover
        // label shows the no-cover picture.
        m_settings->settings().SetDownloadCoverArt(false);
        window.newMetaData(stream);
        QCOMPARE(centre(logo), colour);
        QLabel *cover = window.label("lblCoverArt");
        // The expected size is worked out from the built-in picture itself, so replacing that
        // picture does not break the test.
        const QSize noCover = QImage(QStringLiteral(":/Vantrelo/Resources/nocover.png")).size();
        const int side = qMin(cover->width(), cover->height());
        // The same fitting rule as for downloaded covers: a square of the shorter side only if the
        // picture exceeds the label both ways. In a label of 150 x 120, 200 x 200 would become 120
        // x 120, while 140 x 200 would stay as it is.
        const QSize fitted = noCover.width() > cover->width() && noCover.height() > cover->height()
            ? QSize(side, side) : noCover;
        QCOMPARE(cover->pixmap(Qt::ReturnByValue).size(), fitted);
        QVERIFY(centre(cover) != colour);
        // The logo's reload (a click on it) brings it back after clearing.
        window.reloadLogo(true);
        // The wait is needed because the reload clears the label first and the picture may come
        // back later.
        QTRY_COMPARE_WITH_TIMEOUT(centre(logo), colour, 5000);
    } else {
        // The logo loader holds its stream while a request runs, so a null pointer means that the
        // failure has been handled. The cast is there because QCOMPARE needs both sides to have
        // the same type.
        QTRY_COMPARE_WITH_TIMEOUT(stream->httpLogo()->pendingStream(), static_cast<AppStream *>(nullptr), 5000);
        const QImage builtIn(QStringLiteral(":/Vantrelo/Resources/RadioStation.png"));
        QCOMPARE(stream->logo().size(), builtIn.size());
        // A failed or unusable answer must not be written to the logos folder, where a later start
        // would find it and take it for the station's logo.
        QVERIFY(!QFile::exists(m_settings->settings().GetLogoFilePath(QStringLiteral("L1.jpg"))));
    }
}

// Pages with the time inside a span of class "font7", and what the clock label and its tip must
// show for them.
void TestVantreloCover::stationTimeFromTheWorldTimePage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    // The page has spaces around 07:05, so they must be trimmed before the time is read. The label
    // shows it in the 12-hour form without a leading zero.
    QTest::newRow("five past seven") << QByteArray("<p>now <span class=\"font7\"> 07:05 </span></p>")
                                     << QStringLiteral("Peru") << QStringLiteral("7:05 AM")
                                     << QStringLiteral("Current Station Time (Peru)");
    QTest::newRow("evening") << QByteArray("<span class=\"font7\">21:40</span>") << QStringLiteral("Peru")
                             << QStringLiteral("9:40 PM") << QStringLiteral("Current Station Time (Peru)");
    // Without a country the tip must leave out the brackets instead of showing an empty pair.
    QTest::newRow("no country") << QByteArray("<span class=\"font7\">07:05</span>") << QString()
                                << QStringLiteral("7:05 AM") << QStringLiteral("Current Station Time");
    // When no time is found the label is empty and the tip says so in place of the country, even
    // though the country is known here.
    QTest::newRow("empty page") << QByteArray() << QStringLiteral("Peru") << QString()
                                << QStringLiteral("Current Station Time (Time not found)");
    // Control characters and a closing tag without an opening one: such a page must be treated
    // like the empty one.
    QTest::newRow("garbage") << QByteArray("<html>\x01\x02 no time here </span>") << QStringLiteral("Peru")
                             << QString() << QStringLiteral("Current Station Time (Time not found)");
}

// Asks for the station's time over the local server and compares the label, its tip and the values
// stored on the stream.
void TestVantreloCover::stationTimeFromTheWorldTimePage()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, country);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    m_http->route("GET", "/current_time_in_PE.aspx", FakeHttpServer::Reply::text(200, page, "text/html"));
    QT_EXT::WorldTime::setServiceUrl(m_http->baseUrl());
    FakeWindow window;
    FakeAppStream *stream = window.addStream(QStringLiteral("T1"), QStringLiteral("Lima FM"));
    window.streamManager().setCurrentStream(stream);
    QLabel *clock = window.label("lblStationTime");
    QVERIFY(clock);
    // An old text is put in so that the request can be seen to clear it; a label that starts empty
    // would not show that.
    clock->setText(QStringLiteral("old"));

    if (!country.isEmpty()) {
        // What a started station does: its country's code from the
        // countries table.
        stream->GetStation().setCountry(country);
        window.requestStationTime(stream);
        // Checked without waiting: the old time must go when the request starts, not when the
        // answer comes.
        QVERIFY(clock->text().isEmpty());
    } else {
        // The window's usual request finds the code from the country's name, so the row without a
        // name asks the world-time service directly with the code PE and leaves the country empty.
        QT_EXT::WorldTime::CountryInfo info;
        info.stationId = QStringLiteral("T1");
        info.countryCode = QStringLiteral("PE");
        QVERIFY(window.worldTime()->lookup(info));
    }
    // The wait is on the tip because it has a text in every row. The label's text is empty in the
    // failing rows and already empty after the request, so waiting on it would end before the
    // answer arrived.
    QTRY_COMPARE_WITH_TIMEOUT(clock->toolTip(), tip, 5000);
    QCOMPARE(m_http->lastRequest().path, QByteArray("/current_time_in_PE.aspx"));
    QCOMPARE(clock->text(), text);
    QCOMPARE(stream->stationTimeText(), tip);
    QCOMPARE(stream->stationTime().isValid(), !text.isEmpty());
}

// Emits the world-time service's answers by hand for a closed station and for a background one,
// and checks that the label keeps the current station's 10:00 throughout.
void TestVantreloCover::stationTimeOfClosedOrBackgroundStations()
{
    FakeWindow window;
    FakeAppStream *current = window.addStream(QStringLiteral("A1"), QStringLiteral("Front FM"));
    FakeAppStream *background = window.addStream(QStringLiteral("B1"), QStringLiteral("Back FM"));
    window.streamManager().setCurrentStream(current);
    QLabel *clock = window.label("lblStationTime");
    QVERIFY(clock);
    // Stores the time on the stream and then shows it, so both the label and the stream have a
    // known value that a stray answer would change.
    current->setStationTime(QTime(10, 0), QStringLiteral("Current Station Time (Chile)"), 0);
    window.showStationTime(current->stationTime(), current->stationTimeText());

    QT_EXT::WorldTime::CountryInfo info;
    info.country = QStringLiteral("Peru");
    info.time = QStringLiteral("07:05");
    // A station that is no longer open: nothing changes, no other stream
    // takes its time.
    info.stationId = QStringLiteral("GONE");
    emit window.worldTime()->signal_Ready(info);
    QCOMPARE(clock->text(), QStringLiteral("10:00 AM"));
    QCOMPARE(current->stationTime(), QTime(10, 0));
    // A background station keeps its own time; the label stays.
    info.stationId = QStringLiteral("B1");
    emit window.worldTime()->signal_Ready(info);
    QCOMPARE(clock->text(), QStringLiteral("10:00 AM"));
    // The answer's text "07:05" is stored on the station it names, although the label does not
    // show it.
    QCOMPARE(background->stationTime(), QTime(7, 5));
    // Its failure clears its own time only.
    info.time.clear();
    emit window.worldTime()->signal_Ready(info);
    QCOMPARE(clock->text(), QStringLiteral("10:00 AM"));
    QCOMPARE(current->stationTime(), QTime(10, 0));
    QVERIFY(!background->stationTime().isValid());
    // The background stream's tick does not reach the label either.
    emit background->signal_UpdateStationTime(background, QTime(7, 6), QStringLiteral("x"));
    QCOMPARE(clock->text(), QStringLiteral("10:00 AM"));
}

// Names and titles come from the stream and may contain markup. The notice must show them
// literally, so the test puts tags into each of them.
void TestVantreloCover::noticeShowsStreamTextAsText()
{
    FakeWindow window;
    // The name is 64 characters long: 4 for "<b>x", 56 times n and 4 for TAIL. Cut to 50 it keeps
    // "<b>x" and 46 n, so TAIL must not appear.
    const QString longName = QStringLiteral("<b>x") + QString(56, QLatin1Char('n')) + QStringLiteral("TAIL");
    FakeAppStream *stream = window.currentStreamPlaying(QStringLiteral("N1"), longName, QStringLiteral("Art <i>"),
                                                        QStringLiteral("Song & <a href=\"http://x\">link</a>"));
    window.showTrackNotice(stream, nullptr, true);
    QVERIFY(window.trackNotice());
    // The plain text is what a reader sees. Had the tags been taken as markup, "<b>" and "<i>"
    // would be missing from it.
    const QString shown = window.trackNotice()->textBrowser()->toPlainText();
    // The first 50 characters of the name, as they are.
    QVERIFY2(shown.startsWith(longName.left(50)), qPrintable(shown));
    QVERIFY(!shown.contains(QLatin1String("TAIL")));
    QVERIFY2(shown.contains(QStringLiteral("Art <i> - Song & <a href=\"http://x\">link</a>")), qPrintable(shown));
    // The text builder bolds the station's name and puts the track on a line of its own; with the
    // last argument true the name is in italics as well.
    QCOMPARE(Vantrelo::trackNoticeText(QStringLiteral("Jazz"), QStringLiteral("A - B"), false),
             QStringLiteral("<b>Jazz</b><br>A - B"));
    QCOMPARE(Vantrelo::trackNoticeText(QStringLiteral("Jazz"), QStringLiteral("A - B"), true),
             QStringLiteral("<b><i>Jazz</i></b><br>A - B"));
}

void TestVantreloCover::orientationChangeMakesTheNextNoticeAfresh()
{
    // The notice in the old orientation is destroyed (not merely forgotten)
    // when the menu item changes it, and the next one is made anew.
    FakeWindow window;
    FakeAppStream *stream = window.currentStreamPlaying(QStringLiteral("N2"), QStringLiteral("Notice FM"),
                                                        QStringLiteral("Artist"), QStringLiteral("Title"));
    window.showTrackNotice(stream, nullptr, true);
    // A QPointer turns null when its object is deleted. The check after the trigger runs no event
    // loop in between, so the notice must be deleted within the menu action and not merely
    // scheduled for later.
    QPointer<PopupInfo> old = window.trackNotice();
    QVERIFY(old);
    auto *horizontal = window.findChild<QAction *>(QStringLiteral("actionShow_new_track_message_horizontally"));
    QVERIFY(horizontal);
    horizontal->trigger();
    QVERIFY(!old);
    QVERIFY(!window.trackNotice());
    window.showTrackNotice(stream, nullptr, true);
    QVERIFY(window.trackNotice());
    QVERIFY(window.trackNotice()->textBrowser()->toPlainText().contains(QStringLiteral("Artist - Title")));
}

// Checks how the program's font and theme are filled into the HTML shell, first with the system's
// dialog font and then with a family name that contains CSS and HTML characters.
void TestVantreloCover::pageShellFonts()
{
    // Matches a numbered marker such as %1 that was left unfilled in the page.
    const QRegularExpression placeholder(QStringLiteral("%[0-9]"));
    m_settings->settings().SetStyleTheme(1);
    // This family is the exception: the page gets a fixed list of web fonts and 9pt, and the size
    // of 14 set here is not used.
    QFont shellFont(QStringLiteral("MS Shell Dlg 2"), 14);
    *Vantrelo::appFont() = shellFont;
    QString page = Vantrelo::pageTemplate();
    QVERIFY(page.contains(QStringLiteral("font-family: Segoe UI, Tahoma, Verdana, Arial, Sans-Serif;")));
    QVERIFY(page.contains(QStringLiteral("font-size: 9pt;")));
    QVERIFY(!page.contains(placeholder));
    // The font markers must all be filled, while {BODY} has to stay, since the page's content is
    // put in its place afterwards.
    QVERIFY(!page.contains(QLatin1String("{FONT_")));
    QVERIFY(page.contains(QLatin1String("{BODY}")));
    QVERIFY(page.startsWith(QStringLiteral("<html>\n\t\t<head>\n\t\t<title></title>\n\t\t<style>")));
    // The light theme's colours.
    QVERIFY(page.contains(QStringLiteral("background-color: #3477AF;")));
    QVERIFY(page.contains(QStringLiteral("a:link { color: orange;")));

    QFont chosen(QStringLiteral("Sans"), 11);
    // The characters ; { } < > are dropped and the spaces around them stay, so "Evil; } body {
    // <x>" becomes "Evil  body  x" with double spaces. It is then quoted, so the name cannot end
    // the style rule or open a tag.
    chosen.setFamily(QStringLiteral("Evil; } body { <x>"));
    *Vantrelo::appFont() = chosen;
    page = Vantrelo::pageTemplate();
    QVERIFY2(page.contains(QStringLiteral("font-family: \"Evil  body  x\";")), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("font-size: 11pt;")));
    QVERIFY(!page.contains(placeholder));
}

// Builds the text in three stages: with nothing playing, with a station but no song, and with
// both.
void TestVantreloCover::shareText()
{
    FakeWindow window;
    {
        // The inner block limits the answered message boxes to the first stage, the one in which a
        // box is expected.
        QT_EXT::ScopedMessageBoxAnswers boxes;
        QCOMPARE(window.shareText(), QString());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Nothing playing"));
    }
    FakeAppStream *stream = window.addStream(QStringLiteral("S1"), QStringLiteral("Jazz FM"));
    window.streamManager().setCurrentStream(stream);
    // Without a song the text names the station alone; once there is a song, the artist and title
    // come first and the station follows after "on".
    QCOMPARE(window.shareText(), QStringLiteral("I'm listening to Jazz FM using Ondavia 1.85"));
    BASS::Song song;
    song.setArtist(QStringLiteral("Miles Davis"));
    song.setTitle(QStringLiteral("So What"));
    stream->SetCurrentSong(song);
    QCOMPARE(window.shareText(), QStringLiteral("I'm listening to Miles Davis - So What on Jazz FM using Ondavia 1.85"));
}

// Qt takes a single & in an action's text as the mark of a shortcut key and hides it, so a
// station's name must have it doubled to be shown as it is.
void TestVantreloCover::openStreamsMenuKeepsAmpersands()
{
    FakeWindow window;
    FakeAppStream *rock = window.addStream(QStringLiteral("R1"), QStringLiteral("Rock & Roll"));
    window.addStream(QStringLiteral("R2"), QStringLiteral("Blues"));
    window.streamManager().setCurrentStream(rock);
    window.fillStreamMenu();
    auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    auto *stopAll = window.findChild<QAction *>(QStringLiteral("actionStop_All"));
    QVERIFY(toolBar && stopAll);
    // The list of open streams hangs as a menu on the toolbar button of the "stop all" action, so
    // it is reached through the widget the toolbar made for that action.
    auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(stopAll));
    QVERIFY(button && button->menu());
    const QList<QAction *> entries = button->menu()->actions();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0)->text(), QStringLiteral("Rock && Roll"));
    // Bold marks the current stream. The second entry is checked as well, so a menu with every
    // entry in bold would fail.
    QVERIFY(entries.at(0)->font().bold());
    QCOMPARE(entries.at(1)->text(), QStringLiteral("Blues"));
    QVERIFY(!entries.at(1)->font().bold());
}

// Creates main() with the application object that widgets and pixmaps need. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestVantreloCover)
#include "tst_vantrelocover.moc"
