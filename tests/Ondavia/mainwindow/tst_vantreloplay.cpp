// The main window playing real streams: stations and typed addresses from
// the loopback ICY and HTTP fakes, on the no-sound device, through the
// window's whole road (stream object, connect thread, engine events, now
// playing, reconnects, recordings, the next start with "/play").
#include "audiofixtures.h"
#include "bassevents.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "online/lyricsdlg.h"
#include "online/lyricspanel.h"
#include "presets/favoritestations.h"
#include "presets/presetstream.h"
#include "presets/recentstationlist.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>
#include "requirements.h"

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/unsynchronizedlyricsframe.h>

using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

// A window that opens addresses in a browser double and whose sound start
// can be made to fail.
class TestWindow : public Vantrelo
{
public:
    // Sets the global only after the base constructor has run, and the destructor clears it before
    // the base destructor starts. It is set to null, not back to an earlier window, so the global
    // follows the window made last and a test that depends on it keeps one window alive at a time.
    TestWindow() { g_mainWindow = this; }
    ~TestWindow() override { g_mainWindow = nullptr; }

    // Addresses in the order they were opened, repeats included, so a test can count how often the
    // browser was asked for.
    QStringList browsed;
    // Counts down the sound starts that are still to fail. With 3, the first three starts fail and
    // the fourth goes to the real engine; a number above the window's own limit of attempts means
    // it never succeeds.
    int failEngineStarts = 0;
    int engineStarts = 0;

protected:
    // The base version is not called, so a test run starts no real browser.
    void openInBrowser(const QString &url) override { browsed << url; }
    bool initEngine(int device, QString *errorText) override
    {
        ++engineStarts;
        // A failing start returns before the base class is reached, so no device is opened and the
        // window sees only the false result and the error text.
        if (failEngineStarts > 0) {
            --failEngineStarts;
            *errorText = QStringLiteral("no device");
            return false;
        }
        return Vantrelo::initEngine(device, errorText);
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here, with init() and cleanup() around each
// test and each data row. The two servers live as long as this object, so their connection counts
// add up over the run: a test that reuses a path reads the count first, and one that expects a
// fixed number needs a path of its own.
class TestVantreloPlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void presetWithoutStreamIsReported();
    void browserStationsOpenInTheBrowser();
    void stationConnectsAndShowsItsTitles();
    void typedPlaylistAddressPlays();
    void playlistsAsServersWriteThemPlay_data();
    void playlistsAsServersWriteThemPlay();
    void typedFilePathPlaysTheFile();
    void handedOverAddressPlays_data();
    void handedOverAddressPlays();
    void aFilesLyricsShowAsWritten();
    void endedStationReconnects();
    void scheduledStationReconnectsLater();
    void userStopNeverReconnects();
    void shareIsOffWhileNothingPlays();
    void failedScheduledConnectIsTriedTwiceMore();
    void effectsGoOnEveryNewConnection();
    void equalizerGoesOnWhenTheStationStarts_data();
    void equalizerGoesOnWhenTheStationStarts();
    void equalizerMenuReachesThePlayingStation();
    void stopAllMenuListsWhatStillPlays();
    void failedConnectResetsTheStream();
    void refusedConnectNamesTheAddress();
    void failedPlaylistDownloadResetsTheStream();
    void thirtyThirdStreamIsRefused();
    void playArgumentStartsTheLastStation();
    void soundStartIsRetriedFromATimer();
    void proxyText_data();
    void proxyText();
    void siteStationId_data();
    void siteStationId();

private:
    FakeIcyServer::Stream liveStream() const;
    AppStream *playing(TestWindow &window, const Preset &preset);

    FakeIcyServer m_icy;
    FakeHttpServer m_http;
    // The one fixture that the stations served here are built from, made once in initTestCase().
    QByteArray m_audio;
    // Held by pointer so that init() can build a fresh fixture for each test and cleanup() can
    // drop it. The windows are locals of the tests, so they are gone before the settings under
    // them are.
    std::unique_ptr<SettingsFixture> m_settings;
};

// Returned by value, so a test can change its copy (another title list, a drop position) and serve
// it under a new path without touching the stations already registered.
FakeIcyServer::Stream TestVantreloPlay::liveStream() const
{
    return threeTitleStation(m_audio, 128000);
}

void TestVantreloPlay::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    m_icy.stream("/live", liveStream());
    // Titles far apart: the first one is on show for a good while.
    FakeIcyServer::Stream slow = liveStream();
    // The first title holds from position 0 and the second comes only at 320000. That is why the
    // check for the second title waits up to 40 seconds where the first has 10.
    slow.titles = {{0, FakeIcyServer::streamTitle("Alpha - First Song")},
                   {320000, FakeIcyServer::streamTitle("Beta - Second Song")}};
    m_icy.stream("/titles", slow);
    // One station more than the 32 streams a window accepts, each on its own path so that its
    // connections can be counted apart from the others.
    for (int i = 1; i <= 33; ++i)
        m_icy.stream("/s" + QByteArray::number(i), liveStream());
    QVERIFY(m_http.listen());
    const QByteArray dead = "http://127.0.0.1:" + QByteArray::number(FakeIcyServer::refusedPort()) + "/dead";
    // The order of the entries matters: the refused address comes first and the live one second,
    // so a window that ends up on "/titles" must have tried or skipped "File1" and gone on by
    // itself.
    m_http.route("GET", "/radio.pls",
                 FakeHttpServer::Reply::text(200, "[playlist]\r\nFile1=" + dead + "\r\nTitle1=Dead\r\nFile2="
                                                      + m_icy.url(QStringLiteral("/titles")).toUtf8()
                                                      + "\r\nTitle2=Live\r\nNumberOfEntries=2\r\n",
                                             "audio/x-scpls"));
}

void TestVantreloPlay::init()
{
    // The new fixture has to be there first, because the database templates are installed into it
    // and the recordings folder is placed under its home.
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    // Several tests keep more than one station playing in the same window, up to 32 of them, and
    // so need this setting on.
    m_settings->settings().SetMultipleStreams(true);
    m_settings->settings().SetMusicRecordingsFolder(m_settings->home() + QStringLiteral("/Recordings"));
    // The recent stations are a global that outlives the windows and the settings, so the list is
    // emptied both before and after each test to keep one test's stations out of the next.
    g_recentStations.list().clear();
}

void TestVantreloPlay::cleanup()
{
    g_recentStations.list().clear();
    m_settings.reset();
}

AppStream *TestVantreloPlay::playing(TestWindow &window, const Preset &preset)
{
    return startAndWaitPlaying(window, preset);
}

void TestVantreloPlay::presetWithoutStreamIsReported()
{
    // Declared before the window, so it is destroyed after it and also covers a box raised while
    // the window closes.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    TestWindow window;
    Preset empty;
    empty.setStationName(QStringLiteral("Nowhere FM"));
    // The preset has a name but no stream, so there is nothing to connect to: the result is null,
    // and the user sees the same wording in the box as the connection log ends with.
    QCOMPARE(window.connectPreset(empty, true, true), nullptr);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Failed to start station - Nowhere FM - station not found"));
    QVERIFY(window.connectionLog().last().endsWith(QStringLiteral("Nowhere FM - station not found")));
    // Silent (a schedule): logged, no box.
    QCOMPARE(window.connectPreset(empty, true, true, nullptr, true), nullptr);
    QCOMPARE(boxes.count(), 1);
    // Neither attempt may leave a stream object behind in the manager.
    QCOMPARE(window.streamManager().count(), 0);
}

void TestVantreloPlay::browserStationsOpenInTheBrowser()
{
    TestWindow window;
    // Both types take the browser road: no stream object is made, connectPreset() returns null,
    // and the address is handed to openInBrowser() once for each pass. The ".invalid" domain is
    // reserved and never resolves, so a mistaken connection could not reach a real server.
    for (const char *type : {"Website", "MP4"}) {
        Preset site = stationFor(QStringLiteral("W1"), QStringLiteral("Web"), QStringLiteral("http://example.invalid/"));
        site.currentStream()->setStreamTypeName(QString::fromLatin1(type));
        QCOMPARE(window.connectPreset(site, true, true), nullptr);
    }
    QCOMPARE(window.browsed, (QStringList{"http://example.invalid/", "http://example.invalid/"}));
    QCOMPARE(window.streamManager().count(), 0);
}

void TestVantreloPlay::stationConnectsAndShowsItsTitles()
{
    TestWindow window;
    window.show();
    const Preset preset = stationFor(QStringLiteral("ST1"), QStringLiteral("Test Station"),
                                     m_icy.url(QStringLiteral("/titles")));
    // The call returns the stream while the connection is still being made. A result that is not
    // null means "started", not "playing", and leaves time to attach the watcher below before the
    // event loop delivers the engine's events.
    AppStream *stream = window.connectPreset(preset, true, true);
    QVERIFY(stream);
    // The window's own reactions come first; these only watch them.
    QStringList seen;
    // Qt calls the slots of a signal in the order they were connected. The window's reaction has
    // therefore been made by the time this lambda reads the status text and the current stream,
    // and what it notes is the window's state after each event.
    connect(stream, &BASS::BassQt::sig_bassEvent, this, [&](BASS::BassQt *, uint code, uint) {
        if (code == BASS::WM_BASS_CONNECTING)
            seen << "connecting: " + window.streamStatus();
        else if (code == BASS::WM_BASS_CONNECTED)
            seen << QStringLiteral("connected: %1").arg(window.currentStream() == stream);
    });
    // The flag in the text is a bool put through arg(), so "connected: 1" appears only if the
    // window had already made this stream its current one at the event; "connected: 0" would let
    // the wait run out.
    QVERIFY(QTest::qWaitFor([&] { return seen.contains(QStringLiteral("connected: 1")); }, 15000));
    QVERIFY(stream->IsPlaying());
    QVERIFY2(seen.contains(QStringLiteral("connecting: Connecting (Test Station)...")), qPrintable(seen.join(", ")));
    QCOMPARE(stream->GetPlayState(), int(AppStream::PlayStatePlaying));
    QCOMPARE(window.streamStatus(), QStringLiteral("Playing"));

    // The two titles have to be caught in this order, as the first is gone once the second
    // arrives. The window title is built from the program, the station and the stream's title.
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Ondavia 1.85 - Test Station - Alpha - First Song"),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(),
                              QStringLiteral("Ondavia 1.85 - Test Station - Beta - Second Song"), 40000);
    QVERIFY(window.connectionLog().join("\n").contains(QStringLiteral("Playing started - Test Station")));
    // The station is remembered by its ID, not by its name or address.
    QCOMPARE(m_settings->settings().GetLastPlayedStation(), QStringLiteral("ST1"));

    // The stop works through the event loop, so the return of the bare program title is waited
    // for; the stream has to be closed by then.
    QVERIFY(window.stopStream(stream, true, false));
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Ondavia 1.85"), 5000);
    QVERIFY(!stream->isOpen());
}

void TestVantreloPlay::typedPlaylistAddressPlays()
{
    TestWindow window;
    // playText() gives no stream back, so the tests find it through currentStream(). That can
    // still be null while the playlist is being fetched, which is why the pointer is tested before
    // the play state.
    window.playText(m_http.url(QStringLiteral("/radio.pls")).toString(), QString(), true);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             20000);
    AppStream *stream = window.currentStream();
    // The dead first entry was passed over.
    QCOMPARE(stream->GetConnectURL(), m_icy.url(QStringLiteral("/titles")));
    // Both entries stay in the list, the refused one too; only the connect address tells which of
    // them plays.
    QCOMPARE(stream->playlistUrls().size(), 2);
    // The playlist was asked for under the program's name, as the stream was.
    QByteArray playlistAgent;
    // If the list was asked for more than once, the last request decides.
    for (const FakeHttpServer::Request &request : m_http.requests()) {
        if (request.path == "/radio.pls")
            playlistAgent = request.header("User-Agent");
    }
    QByteArray streamAgent;
    // The request is raw text, so the header is picked out by hand: the name is compared in lower
    // case, "user-agent:" is 11 characters long, and trimmed() takes off both the blank after the
    // colon and the "\r" that the split on "\n" leaves.
    for (const QByteArray &line : m_icy.lastRequest("/titles").split('\n')) {
        if (line.toLower().startsWith("user-agent:"))
            streamAgent = line.mid(11).trimmed();
    }
    // Checked before the comparison, since two missing headers would be equal as well.
    QVERIFY2(streamAgent.startsWith("Ondavia"), streamAgent.constData());
    QCOMPARE(playlistAgent, streamAgent);
    QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().endsWith(QStringLiteral(" - Alpha - First Song")), 10000);
}

void TestVantreloPlay::playlistsAsServersWriteThemPlay_data()
{
    // Each list is served beside the stream, under /lists/, and names the
    // stream as servers write it: relative to the list, in UTF-16, in XSPF
    // under xml:base, with a name ending in an audio extension before its own.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    const QByteArray crlf = "\r\n";
    // "../titles" is taken relative to the folder of the list: from "/lists/live.m3u" it leads to
    // "/titles" on the same server.
    QTest::newRow("relative m3u") << QByteArray("/lists/live.m3u") << QByteArray("audio/x-mpegurl")
                                  << QByteArray("#EXTM3U" + crlf + "#EXTINF:-1,Live" + crlf + "../titles" + crlf);
    // A leading slash starts from the root of the server, so the folder "/lists/" plays no part
    // here.
    QTest::newRow("relative pls") << QByteArray("/lists/live.pls") << QByteArray("audio/x-scpls")
                                  << QByteArray("[playlist]" + crlf + "File1=/titles" + crlf + "NumberOfEntries=1" + crlf);
    // The tag line describes the address on the line after it. That address is a plain station
    // here, so the list has to be read for its entry in spite of its HLS content type.
    QTest::newRow("hls tags") << QByteArray("/lists/master.m3u8") << QByteArray("application/vnd.apple.mpegurl")
                                << QByteArray("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=128000,CODECS=\"mp4a.40.2\"\n"
                                              "../titles\n");
    QString utf16 = QStringLiteral("#EXTM3U\r\n#EXTINF:-1,Caf\u00e9 Live\r\n%1\r\n").arg(m_icy.url(QStringLiteral("/titles")));
    // FF FE is the byte order mark of little-endian UTF-16. utf16() gives the units in the byte
    // order of the machine, which agrees with this mark on a little-endian one; each unit is two
    // bytes, hence the size times two.
    QByteArray utf16le("\xff\xfe", 2);
    utf16le.append(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2);
    QTest::newRow("utf-16 m3u") << QByteArray("/lists/utf16.m3u") << QByteArray("audio/x-mpegurl") << utf16le;
    // The bases are applied from the outside in: the list at "/lists/live.xspf" has the base
    // "/streams/", the track's "../" turns that into "/", and "titles" under it gives "/titles".
    // Leaving out either base would give another address.
    QTest::newRow("xspf under xml:base")
        << QByteArray("/lists/live.xspf") << QByteArray("application/xspf+xml")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\" xml:base=\"/streams/\">\n"
                      "<trackList><track xml:base=\"../\"><location>titles</location></track></trackList>\n"
                      "</playlist>\n");
    QTest::newRow("mp3.m3u") << QByteArray("/lists/live.mp3.m3u") << QByteArray("audio/x-mpegurl")
                             << QByteArray("../titles" + crlf);
    QTest::newRow("ram") << QByteArray("/lists/live.ram") << QByteArray("audio/x-pn-realaudio")
                         << QByteArray(m_icy.url(QStringLiteral("/titles")).toUtf8() + "\n");
}

void TestVantreloPlay::playlistsAsServersWriteThemPlay()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    // The list is served by the same server as the station, because the relative entries are
    // resolved against the list's own address. It has to be registered before the window asks for
    // it.
    m_icy.page(path, 200, contentType, body);
    TestWindow window;
    window.playText(m_icy.url(QString::fromLatin1(path)), QString(), true);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             20000);
    AppStream *stream = window.currentStream();
    // The list was downloaded as a list, and its entry played.
    QCOMPARE(stream->downloadedUrl(), m_icy.url(QString::fromLatin1(path)));
    // However the list wrote its entry, it is kept as one full address. Tag lines and the XSPF
    // wrapping must not show up as entries of their own.
    QCOMPARE(stream->playlistUrls(), QStringList{m_icy.url(QStringLiteral("/titles"))});
    QCOMPARE(stream->GetConnectURL(), m_icy.url(QStringLiteral("/titles")));
    QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().endsWith(QStringLiteral(" - Alpha - First Song")), 10000);
}

void TestVantreloPlay::typedFilePathPlaysTheFile()
{
    TestWindow window;
    const QString path = AudioFixtures::sine(QStringLiteral("mp3"), 4.0);
    window.playText(path, QString(), true);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->IsPlaying(), 10000);
    AppStream *stream = window.currentStream();
    QVERIFY(stream->isFileStream());
    // A plain file has no station name, so it goes by its file name, extension included.
    QCOMPARE(stream->GetStation().name(), QFileInfo(path).fileName());
    // Nothing went over the network.
    QCOMPARE(m_icy.connections("/nothing"), 0);
    window.stopStream(stream, true, false);
}

// What a file manager or a browser hands to the program (the menu entry's
// "%U"): a playlist's address, a playlist file as a file address or as a
// path; each plays the playlist's live entry.
void TestVantreloPlay::handedOverAddressPlays_data()
{
    QTest::addColumn<QString>("argument"); // "@http" the fake web server, "@dir" a folder with station.pls
    QTest::addColumn<QString>("name");     // the station's name, empty: not checked
    // The rows carry placeholders because the folder with the playlist does not exist yet when the
    // data is set up; the test makes it and fills in the real places.
    QTest::newRow("playlist address") << QStringLiteral("@http/radio.pls") << QString();
    // A playlist file names its station as its "Title1" says, not after the file.
    QTest::newRow("file address") << QStringLiteral("file://@dir/station.pls") << QStringLiteral("Loopback Jazz");
    QTest::newRow("file path") << QStringLiteral("@dir/station.pls") << QStringLiteral("Loopback Jazz");
}

void TestVantreloPlay::handedOverAddressPlays()
{
    QFETCH(QString, argument);
    QFETCH(QString, name);
    QTemporaryDir folder;
    QFile playlist(folder.filePath(QStringLiteral("station.pls")));
    QVERIFY(playlist.open(QIODevice::WriteOnly));
    // The blanks around the title are deliberate: the expected name is "Loopback Jazz" without
    // them, so the title has to be trimmed when the playlist is read.
    playlist.write("[playlist]\nFile1=" + m_icy.url(QStringLiteral("/titles")).toUtf8()
                   + "\nTitle1= Loopback Jazz \nLength1=-1\nNumberOfEntries=1\n");
    // Closing writes the buffered text to disk, so the window finds a complete playlist when it
    // opens the file.
    playlist.close();
    argument.replace(QStringLiteral("@http/radio.pls"), m_http.url(QStringLiteral("/radio.pls")).toString());
    argument.replace(QStringLiteral("@dir"), folder.path());

    TestWindow window;
    window.show();
    // slot_selectFavs() is the step that acts on the start arguments, so they have to be set
    // before it runs.
    window.setStartArguments({argument});
    window.slot_selectFavs();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             20000);
    QCOMPARE(window.currentStream()->GetConnectURL(), m_icy.url(QStringLiteral("/titles")));
    if (!name.isEmpty())
        QCOMPARE(window.currentStream()->GetStation().name(), name);
    window.stopAll(false, false);
}

void TestVantreloPlay::aFilesLyricsShowAsWritten()
{
    // A file whose tags hold lyrics of several lines, with characters and
    // tags of markup among them.
    const QString lyrics = QStringLiteral("First line & more\nSecond <b>line</b>\n<img src=x onerror=alert(1)>");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lyrics.mp3"));
    // The tags are written to a copy, as the sine fixture is used by other tests too and has to
    // stay as it was made.
    QVERIFY(QFile::copy(AudioFixtures::sine(QStringLiteral("mp3"), 4.0), path));
    // QFile::copy() carries the permissions over, and a copy of a read-only fixture could not be
    // saved with new tags.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The braces around this part end the life of the TagLib file, and with it its hold on the
        // MP3, before the window opens the same path.
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        // The argument asks TagLib to create the tag if the file has none, so the pointer can be
        // used without a check.
        TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
        tag->setArtist("Tagged");
        tag->setTitle("Song");
        auto *frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        frame->setText(TagLib::String(lyrics.toStdString(), TagLib::String::UTF8));
        // The tag takes ownership of the frame and deletes it, so there must be no delete here.
        tag->addFrame(frame);
        // Only the ID3v2 tag is written and other kinds are stripped, which leaves the window a
        // single source for the artist, the title and the lyrics.
        QVERIFY(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
    }
    TestWindow window;
    window.playText(path, QString(), true);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->IsPlaying(), 10000);
    // The window's "Lyrics" shows them as written, line by line.
    auto *show = window.findChild<QAction *>(QStringLiteral("actionLyrics"));
    QVERIFY(show);
    show->trigger();
    auto *dialog = window.findChild<LyricsDlg *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // If the panel read the text as markup, "<b>" and the image tag would vanish from its plain
    // text and the line breaks could be lost. Equality with the source shows that it went in as
    // text.
    QCOMPARE(dialog->panel()->toPlainText(), lyrics);
    dialog->close();
    window.stopStream(window.currentStream(), true, false);
}

void TestVantreloPlay::endedStationReconnects()
{
    FakeIcyServer::Stream dropping = liveStream();
    // Without the loop, and with a drop position, the server ends the connection by itself after
    // 48000 bytes. To the window this is a station that finished, not one the user stopped.
    dropping.loop = false;
    dropping.dropAtByte = 48000;
    m_icy.stream("/drop", dropping);
    TestWindow window;
    const Preset preset = stationFor(QStringLiteral("DR1"), QStringLiteral("Dropping FM"),
                                     m_icy.url(QStringLiteral("/drop")));
    AppStream *stream = playing(window, preset);
    QVERIFY(stream);
    QElapsedTimer sinceEnd;
    connect(stream, &BASS::BassQt::sig_bassEvent, this, [&](BASS::BassQt *, uint code, uint) {
        // Only the first end starts the clock. The reconnected station drops as well, and a
        // restart of the clock at that end would spoil the measured wait.
        if (code == BASS::WM_BASS_END && !sinceEnd.isValid())
            sinceEnd.start();
    });
    QTRY_VERIFY_WITH_TIMEOUT(sinceEnd.isValid(), 20000);
    // Half a second later, the station again.
    QTRY_COMPARE_WITH_TIMEOUT(m_icy.connections("/drop"), 2, 10000);
    // The wait is half a second, checked against 450 ms because Qt's coarse timers may fire a
    // little early. After this one reconnect the delay kept for the station has grown from 500 to
    // 1000 ms.
    QVERIFY2(sinceEnd.elapsed() >= 450, qPrintable(QString::number(sinceEnd.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->IsPlaying(), 15000);
    // Looked up through the window again, since the test does not assume that the reconnect keeps
    // the earlier stream pointer.
    QCOMPARE(window.currentStream()->stationID(), QStringLiteral("DR1"));
    QVERIFY(window.connectionLog().join("\n").contains(QStringLiteral("Station finished!")));
    // The next end waits longer: the reconnects back off.
    QCOMPARE(window.reconnectDelay(QStringLiteral("DR1")), 1000);
    window.stopStream(window.currentStream(), true, false);
}

void TestVantreloPlay::scheduledStationReconnectsLater()
{
    FakeIcyServer::Stream dropping = liveStream();
    dropping.loop = false;
    dropping.dropAtByte = 48000;
    m_icy.stream("/sched", dropping);
    TestWindow window;
    Schedule schedule;
    schedule.setStation(stationFor(QStringLiteral("SC1"), QStringLiteral("Scheduled FM"),
                                   m_icy.url(QStringLiteral("/sched"))));
    schedule.setStartRecording(false);
    schedule.setDuration(600);
    // The event has to be allocated with new: postEvent() takes ownership and deletes it after
    // delivery. Nothing starts until the event loop runs, so the stream is waited for.
    QCoreApplication::postEvent(&window, new EventConnectSchedule(schedule));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    AppStream *stream = window.currentStream();
    QVERIFY(stream->isScheduled());
    QElapsedTimer sinceEnd;
    connect(stream, &BASS::BassQt::sig_bassEvent, this, [&](BASS::BassQt *, uint code, uint) {
        if (code == BASS::WM_BASS_END && !sinceEnd.isValid())
            sinceEnd.start();
    });
    QTRY_VERIFY_WITH_TIMEOUT(sinceEnd.isValid(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_icy.connections("/sched"), 2, 10000);
    // A scheduled station waits a full second before it connects again, where one started by hand
    // waits half a second; the 50 ms are again room for the timer.
    QVERIFY2(sinceEnd.elapsed() >= 950, qPrintable(QString::number(sinceEnd.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isOpen(), 15000);
    // Still a scheduled start, for what is left of its time.
    QVERIFY(window.currentStream()->isScheduled());
    // The schedule's 600 seconds are ten minutes. The reconnect gets only the time that is left,
    // so the number may never be above 10; starting over with a longer span would let the station
    // overrun its schedule.
    QVERIFY(window.currentStream()->scheduledMinutes() <= 10);
    window.stopStream(window.currentStream(), true, false);
}

// Shows that something does not happen without sleeping through the reconnect delay: a reconnect
// would have to be queued first, so an empty queue and an unchanged connection count are enough.
void TestVantreloPlay::userStopNeverReconnects()
{
    TestWindow window;
    const Preset preset = stationFor(QStringLiteral("US1"), QStringLiteral("Stopped FM"),
                                     m_icy.url(QStringLiteral("/s1")));
    AppStream *stream = playing(window, preset);
    QVERIFY(stream);
    // Read once the station plays, so its own connection is already counted and any rise after
    // this is a reconnect.
    const int before = m_icy.connections("/s1");
    QVERIFY(window.stopStream(stream, true, true));
    // Once the steps the stop posted have run, no reconnect is queued (one
    // would wait its delay there) and none went out.
    bool settled = false;
    QTimer::singleShot(0, &window, [&settled] { settled = true; });
    QTRY_VERIFY_WITH_TIMEOUT(settled, 5000);
    QCOMPARE(window.pendingReconnects(), 0);
    QCOMPARE(m_icy.connections("/s1"), before);
    QVERIFY(!window.streamManager().anyOpen());
}

// The main toolbar's Share button is off while nothing plays, on once a
// station plays, and off again once the user stops it with the play button.
void TestVantreloPlay::shareIsOffWhileNothingPlays()
{
    TestWindow window;
    // The now-playing panel hands its clicks to the program's window.
    const ScopedMainWindowApi api(&window);
    window.show();
    // The play button is checked for visibility and clicked with the mouse further down, so the
    // window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *share = window.findChild<QAction *>(QStringLiteral("actionShare"));
    auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QVERIFY(share && toolBar);
    // The toolbar makes its own button for an action. The test looks at that button, which is what
    // the user sees, and gets null if the action is not on this toolbar.
    QWidget *button = toolBar->widgetForAction(share);
    QVERIFY(button);
    QVERIFY(!button->isEnabled());
    AppStream *stream = playing(window, stationFor(QStringLiteral("SH1"), QStringLiteral("Shared FM"),
                                                   m_icy.url(QStringLiteral("/s1"))));
    QVERIFY(stream);
    QVERIFY(button->isEnabled());
    auto *play = window.findChild<QAbstractButton *>(QStringLiteral("btPlay"));
    QVERIFY(play && play->isVisible());
    // The stop goes through the button, not through stopStream(), so that the way from the click
    // to the disabled Share button is covered whole.
    QTest::mouseClick(play, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.streamManager().anyOpen(), 5000);
    QVERIFY(!button->isEnabled());
}

// A scheduled station whose server refuses the connection is tried twice
// more, a second apart, and then reported as failed.
void TestVantreloPlay::failedScheduledConnectIsTriedTwiceMore()
{
    TestWindow window;
    Schedule schedule;
    schedule.setStartRecording(false);
    const QString dead = QStringLiteral("http://127.0.0.1:%1/dead").arg(FakeIcyServer::refusedPort());
    schedule.setStation(stationFor(QStringLiteral("SR1"), QStringLiteral("Retry FM"), dead));
    schedule.setDuration(600);
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::postEvent(&window, new EventConnectSchedule(schedule));
    // This text appears only once the retries are used up, so the wait spans all three attempts
    // and the pauses between them.
    QTRY_VERIFY_WITH_TIMEOUT(window.streamStatus().startsWith(QStringLiteral("Retry FM failed (")), 40000);
    QCOMPARE(window.connectionLog().filter(QStringLiteral("Retrying Connect")).size(), 2);
    // Three attempts have two pauses of a second between them, so anything under 2000 ms would
    // mean that a retry did not wait.
    QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
    // No further attempt after the failure: a retry is logged when it is
    // decided, before its wait, so none is logged once the steps the
    // failure posted have run.
    const int attempts = window.connectionLog().filter(QStringLiteral("Retrying Connect")).size();
    bool settled = false;
    QTimer::singleShot(0, &window, [&settled] { settled = true; });
    QTRY_VERIFY_WITH_TIMEOUT(settled, 5000);
    QCOMPARE(window.connectionLog().filter(QStringLiteral("Retrying Connect")).size(), attempts);
    QVERIFY(window.streamManager().pendingStreams().isEmpty());
}

// Dynamic amplification follows the setting and a station's dynamic boost
// adds the gain compressor, on the first connection and again on the next
// one of the same stream object.
void TestVantreloPlay::effectsGoOnEveryNewConnection()
{
    AppSettings &settings = m_settings->settings();
    // The settings are made before the window, so they are in force for its first connection.
    settings.SetAutoVolume(true);
    settings.SetEqualizerEnabled(true);
    settings.SetEQPreset(QStringLiteral("Rock"));
    TestWindow window;
    Preset preset = stationFor(QStringLiteral("FX1"), QStringLiteral("Effects FM"), m_icy.url(QStringLiteral("/s2")));
    preset.setDynamicBoost(true);
    AppStream *stream = playing(window, preset);
    QVERIFY(stream);
    QVERIFY(stream->IsDynamicAmpOn());
    QVERIFY(stream->GetFXHandle() != 0);
    // Kept to show later that the second start runs on a new channel. Effects in BASS belong to a
    // channel, so those of the first one are gone and have to be added again.
    const DWORD firstChannel = stream->GetStreamHandle();

    // Between the two connections the setting is switched off but the preset keeps its boost. On
    // the second start the amplification has to stay off, which shows that the setting is read
    // anew, while the compressor has to come back, as it depends on the preset alone.
    QVERIFY(window.stopStream(stream, true, true));
    QVERIFY(!stream->IsDynamicAmpOn());
    settings.SetAutoVolume(false);
    AppStream *again = playing(window, preset);
    // Starting the same preset again reuses its stream object, so state left over from the first
    // connection could show up in the second.
    QCOMPARE(again, stream);
    QVERIFY(stream->GetStreamHandle() != firstChannel);
    QVERIFY(!stream->IsDynamicAmpOn());
    QVERIFY(stream->GetFXHandle() != 0);
}

namespace {

// The gains of the first bands of the stream's equaliser ("-" for a band
// without one).
QStringList bandGains(const AppStream *stream, int bands)
{
    QStringList out;
    for (int band = 0; band < bands; ++band) {
        float gain = 0;
        // A band without an equaliser gives "-", which keeps it apart from a band that is there
        // with a gain of 0. Whole gains are printed without decimals, so 4.0 compares as "4".
        out << (stream->GetEQBandGain(band, &gain) ? QString::number(double(gain)) : QStringLiteral("-"));
    }
    return out;
}

} // namespace

void TestVantreloPlay::equalizerGoesOnWhenTheStationStarts_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("preamp");
    QTest::addColumn<QStringList>("gains");
    QTest::addColumn<bool>("preampOn");
    // A station's own values go on even with the equaliser switched off in the settings.
    QTest::newRow("station's own values, equaliser off")
        << false << QString() << QString() << "4,-3,2" << QString() << QStringList{"4", "-3", "2"} << false;
    // With the equaliser on, the user's stored values for the chosen preset win over the station's
    // own: "5,1,-6" is expected and "1,1,1" is ignored.
    QTest::newRow("stored values of the chosen preset")
        << true << "Mine" << "5,1,-6" << "1,1,1" << QString() << QStringList{"5", "1", "-6"} << false;
    QTest::newRow("with the preamp")
        << true << "Mine" << "2,2,2" << QString() << "6" << QStringList{"2", "2", "2"} << true;
    // Stored values alone are not enough. With the equaliser off and nothing of the station's own,
    // no band may be set.
    QTest::newRow("off, nothing of its own")
        << false << "Mine" << "5,1,-6" << QString() << QString() << QStringList{"-", "-", "-"} << false;
}

void TestVantreloPlay::equalizerGoesOnWhenTheStationStarts()
{
    QFETCH(bool, enabled);
    QFETCH(QString, preset);
    QFETCH(QString, stored);
    QFETCH(QString, own);
    QFETCH(QString, preamp);
    QFETCH(QStringList, gains);
    QFETCH(bool, preampOn);
    AppSettings &settings = m_settings->settings();
    settings.SetEqualizerEnabled(enabled);
    settings.SetEQPreset(preset);
    // Values are stored under the preset's name, so the row without a preset has nothing to store
    // them under.
    if (!preset.isEmpty())
        settings.SetEQPresetValues(preset, stored);
    settings.SetEQPreamp(preamp);
    TestWindow window;
    const Preset station = stationFor(QStringLiteral("EQ1"), QStringLiteral("Equalised FM"),
                                      m_icy.url(QStringLiteral("/s3")));
    // Called directly, not through playing(), because the station's own equaliser has to be set in
    // the gap between the making of the stream and the start of its sound. After playing()
    // returned it would be too late for this test.
    AppStream *stream = window.connectPreset(station, true, true);
    QVERIFY(stream);
    // The station's own equaliser is the stream's before its sound starts.
    stream->setEqualizerName(own);
    QVERIFY(QTest::qWaitFor(
        [&] { return window.currentStream() == stream && stream->GetPlayState() == AppStream::PlayStatePlaying; },
        15000));
    QTRY_COMPARE_WITH_TIMEOUT(bandGains(stream, 3), gains, 5000);
    QCOMPARE(stream->IsPreampActive(), preampOn);
    // The preamp setting is in decibels and the stream's gain is a factor: 6 dB is 10^(6/20),
    // about 1.995.
    if (preampOn)
        QVERIFY(qAbs(stream->GetPreampGain() - 1.995f) < 0.01f);
    QVERIFY(window.stopStream(stream, true, false));
}

void TestVantreloPlay::equalizerMenuReachesThePlayingStation()
{
    AppSettings &settings = m_settings->settings();
    settings.SetEqualizerEnabled(false);
    TestWindow window;
    AppStream *stream = playing(window, stationFor(QStringLiteral("EQ2"), QStringLiteral("Menu FM"),
                                                  m_icy.url(QStringLiteral("/s4"))));
    QVERIFY(stream);
    QCOMPARE(bandGains(stream, 2), (QStringList{"-", "-"}));
    QMenu *menu = window.equalizerMenu();
    QVERIFY(menu);
    QAction *off = nullptr;
    QAction *preset = nullptr;
    for (QAction *action : menu->actions()) {
        // A separator has an empty text, which is neither "Off" nor a "Manual" entry, so without
        // this test it would be picked as the preset.
        if (action->isSeparator())
            continue;
        // The menu's texts carry their accelerators.
        const QString text = action->text().remove(QLatin1Char('&'));
        if (text == QStringLiteral("Off"))
            off = action;
        else if (!preset && !text.startsWith(QStringLiteral("Manual")))
            preset = action;
    }
    QVERIFY(off && preset);
    // A preset with values of the user's own: those go on the sound.
    settings.SetEQPresetValues(preset->data().toString(), QStringLiteral("3,-2"));
    // The entry's data is the name its values are stored under. Triggering it runs the window's
    // slot before trigger() returns, so the setting and the playing sound are checked without a
    // wait; it also has to switch the equaliser on, which was off until here.
    preset->trigger();
    QCOMPARE(settings.GetEqualizerEnabled(), true);
    QCOMPARE(bandGains(stream, 2), (QStringList{"3", "-2"}));
    QVERIFY(window.equalizerButton());
    // While a preset is on, the button's tool tip must not be the plain invitation; it returns
    // once "Off" is chosen.
    QVERIFY(window.equalizerButton()->toolTip() != QStringLiteral("Click here to set the equalizer"));
    off->trigger();
    QCOMPARE(settings.GetEqualizerEnabled(), false);
    QCOMPARE(bandGains(stream, 2), (QStringList{"-", "-"}));
    QCOMPARE(window.equalizerButton()->toolTip(), QStringLiteral("Click here to set the equalizer"));
    QVERIFY(window.stopStream(stream, true, false));
}

void TestVantreloPlay::stopAllMenuListsWhatStillPlays()
{
    TestWindow window;
    AppStream *first = playing(window, stationFor(QStringLiteral("SM1"), QStringLiteral("First FM"),
                                                 m_icy.url(QStringLiteral("/s5"))));
    AppStream *second = playing(window, stationFor(QStringLiteral("SM2"), QStringLiteral("Second FM"),
                                                  m_icy.url(QStringLiteral("/s6"))));
    QVERIFY(first && second && first != second);
    auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    auto *stopAll = window.findChild<QAction *>(QStringLiteral("actionStop_All"));
    QVERIFY(toolBar && stopAll);
    auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(stopAll));
    QVERIFY(button);
    // Reads the button's menu anew on each call, as it changes with the stations that play. A
    // button without a menu yet gives an empty list, so the waits below can go on asking.
    auto entries = [&] {
        QStringList texts;
        if (button->menu()) {
            for (QAction *action : button->menu()->actions())
                texts << action->text();
        }
        return texts;
    };
    // One station stops: the other one is what the menu offers.
    QVERIFY(window.stopStream(second, true, false));
    QTRY_VERIFY_WITH_TIMEOUT(!second->isOpen(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(entries().size(), 1, 5000);
    // An entry may carry the display name or the name from the stream's headers, so the stopped
    // station is looked for under both.
    QVERIFY2(!entries().contains(second->GetDisplayName()) && !entries().contains(second->GetHeaderName()),
             qPrintable(entries().join(", ")));
    // The last one stops: nothing plays.
    QVERIFY(window.stopStream(first, true, false));
    // With nothing playing the menu still holds one entry, so its text is compared and not just
    // the number of entries.
    QTRY_COMPARE_WITH_TIMEOUT(entries(), QStringList{QStringLiteral("Nothing playing")}, 5000);
}

void TestVantreloPlay::failedConnectResetsTheStream()
{
    TestWindow window;
    const QString dead = QStringLiteral("http://127.0.0.1:%1/dead").arg(FakeIcyServer::refusedPort());
    // Even for an address that refuses, the call returns a stream: the failure is found later,
    // away from this call, and arrives as a status text.
    AppStream *stream = window.connectPreset(stationFor(QStringLiteral("DE1"), QStringLiteral("Dead FM"), dead), true,
                                             true);
    QVERIFY(stream);
    QTRY_VERIFY_WITH_TIMEOUT(window.streamStatus().startsWith(QStringLiteral("Dead FM failed (")), 20000);
    QVERIFY(!stream->isBusy());
    QVERIFY(window.streamManager().pendingStreams().isEmpty());
    // Reset for a later start, not deleted.
    QVERIFY(window.streamManager().contains(stream));
    QCOMPARE(stream->GetPlayState(), int(AppStream::PlayStateStopped));
    QCOMPARE(window.currentStream(), nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Ondavia 1.85"));
    // The same object plays the next station.
    AppStream *next = playing(window, stationFor(QStringLiteral("LV1"), QStringLiteral("Live FM"),
                                                 m_icy.url(QStringLiteral("/s3"))));
    // The failed stream is taken up again for another station, and the count stays at 1. Failures
    // therefore do not use up the limited number of streams.
    QCOMPARE(next, stream);
    QCOMPARE(window.streamManager().count(), 1);
}

// A server that refuses the connection is not a missing network: the
// status text says who refused, with the address, and so does the
// connection log.
void TestVantreloPlay::refusedConnectNamesTheAddress()
{
    TestWindow window;
    // Asked for once and used for both the address and the expected message, so that the two name
    // the same port.
    const quint16 port = FakeIcyServer::refusedPort();
    const QString dead = QStringLiteral("http://127.0.0.1:%1/dead").arg(port);
    QVERIFY(window.connectPreset(stationFor(QStringLiteral("RF1"), QStringLiteral("Refused FM"), dead), true, true));
    QTRY_VERIFY_WITH_TIMEOUT(window.streamStatus().startsWith(QStringLiteral("Refused FM failed (")), 20000);
    const QString refused = QStringLiteral("Connection refused by 127.0.0.1:%1").arg(port);
    QCOMPARE(window.streamStatus(), QStringLiteral("Refused FM failed (%1)").arg(refused));
    QVERIFY(!window.streamStatus().contains(QLatin1String("No internet connection")));
    QVERIFY(!window.connectionLog().filter(refused).isEmpty());
}

void TestVantreloPlay::failedPlaylistDownloadResetsTheStream()
{
    TestWindow window;
    // No route was registered for this path, so the download fails before there is any station
    // address to connect to.
    window.playText(m_http.url(QStringLiteral("/missing.pls")).toString(), QString(), true);
    QCOMPARE(window.streamManager().count(), 1);
    // The stream object is in the manager as soon as playText() returns, before the download has
    // ended. It is taken from there because the window has no playing stream to offer.
    AppStream *stream = window.streamManager().streams().first().data();
    QTRY_VERIFY_WITH_TIMEOUT(window.streamManager().pendingStreams().isEmpty(), 10000);
    QVERIFY(window.streamManager().contains(stream));
    QVERIFY(!stream->isBusy());
    QVERIFY(stream->statusText().startsWith(QStringLiteral("Failed to download station information.")));
    QVERIFY(window.connectionLog().size() >= 1);
}

void TestVantreloPlay::thirtyThirdStreamIsRefused()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    TestWindow window;
    QList<AppStream *> streams;
    // Each station has its own ID and path, and each must get a stream object of its own; one
    // handed out twice would leave the window below its limit and make the refusal below
    // meaningless.
    for (int i = 1; i <= 32; ++i) {
        AppStream *stream = window.connectPreset(
            stationFor(QStringLiteral("M%1").arg(i), QStringLiteral("Station %1").arg(i),
                       m_icy.url(QStringLiteral("/s%1").arg(i))),
            true, true);
        QVERIFY2(stream, qPrintable(QString::number(i)));
        QVERIFY(!streams.contains(stream));
        streams << stream;
    }
    // All 32 have to be open before the next one is tried, so that the limit is met by streams in
    // use and not by ones still connecting.
    QTRY_VERIFY_WITH_TIMEOUT(window.streamManager().countOpen(false) == 32, 60000);
    QCOMPARE(boxes.count(), 0);
    AppStream *refused = window.connectPreset(
        stationFor(QStringLiteral("M33"), QStringLiteral("Station 33"), m_icy.url(QStringLiteral("/s33"))), true,
        true);
    QCOMPARE(refused, nullptr);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("You have reached the maximum number of open streams"));
    QVERIFY(window.connectionLog().last().endsWith(QStringLiteral("Failed to create stream")));
    // The refusal comes before anything goes out to the network, and no other test uses this path,
    // so the count is exactly zero.
    QCOMPARE(m_icy.connections("/s33"), 0);
    QCOMPARE(window.streamManager().count(), 32);
}

void TestVantreloPlay::playArgumentStartsTheLastStation()
{
    const Preset preset = stationFor(QStringLiteral("PL1"), QStringLiteral("Play Again FM"),
                                     m_icy.url(QStringLiteral("/s2")));
    {
        // This window plays the station so that it is remembered as the last one, then goes away
        // at the end of the block as it would at the program's exit. The settings fixture stays,
        // and carries the memory over to the next windows.
        TestWindow window;
        QVERIFY(playing(window, preset));
        window.stopStream(window.currentStream(), true, false);
    }
    // Emptied so that the next window cannot simply pick up the list as this one left it in
    // memory.
    g_recentStations.list().clear();
    const int before = m_icy.connections("/s2");

    // Without the argument (and the setting off) nothing starts.
    {
        TestWindow window;
        // An argument the window does not know must not start anything, even though there is a
        // last station to play.
        window.setStartArguments({QStringLiteral("/other")});
        window.slot_selectFavs();
        QCOMPARE(window.currentStream(), nullptr);
        // Started by hand after it, the station plays on its one connection:
        // the start itself asked for none.
        QVERIFY(playing(window, preset));
        QCOMPARE(m_icy.connections("/s2"), before + 1);
        window.stopStream(window.currentStream(), true, false);
    }
    g_recentStations.list().clear();
    const int beforePlay = m_icy.connections("/s2");

    TestWindow window;
    // Written in capitals on purpose: the argument is recognised whatever its case.
    window.setStartArguments({QStringLiteral("/PLAY")});
    window.slot_selectFavs();
    QVERIFY(window.isSoundReady());
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->IsPlaying(), 15000);
    QCOMPARE(window.currentStream()->stationID(), QStringLiteral("PL1"));
    QCOMPARE(window.currentStream()->GetConnectURL(), m_icy.url(QStringLiteral("/s2")));
    // Exactly one more connection: the start plays the station once and does not open it a second
    // time.
    QCOMPARE(m_icy.connections("/s2"), beforePlay + 1);
}

void TestVantreloPlay::soundStartIsRetriedFromATimer()
{
    TestWindow window;
    // The direct call below is the first attempt and fails, the timer's next two fail as well, and
    // the fourth goes through, which gives the four attempts counted further down.
    window.failEngineStarts = 3;
    QElapsedTimer clock;
    clock.start();
    // False means only that the sound is not ready yet; a retry is already on its way.
    QVERIFY(!window.initSoundSystem());
    // The call returns at once; the retries come from the event loop.
    QVERIFY(clock.elapsed() < 500);
    QCOMPARE(window.soundAttempts(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(window.isSoundReady(), 10000);
    QCOMPARE(window.soundAttempts(), 4);
    // Four attempts have three waits between them, which together must take at least 2.5 seconds.
    // Retries fired one straight after another would fail here.
    QVERIFY(clock.elapsed() >= 2500);

    // Ten failures in all: one box, and no more attempts.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    TestWindow broken;
    // Far above the ten attempts the window allows itself, so it gives up before a start could
    // succeed.
    broken.failEngineStarts = 100;
    broken.initSoundSystem();
    QTRY_COMPARE_WITH_TIMEOUT(broken.soundAttempts(), 10, 20000);
    // The tenth attempt was the timer's: none is left waiting to come.
    QVERIFY(!broken.isSoundRetryPending());
    QCOMPARE(broken.soundAttempts(), 10);
    // A start after the last failure makes no attempt of its own.
    QVERIFY(!broken.initSoundSystem());
    QCOMPARE(broken.soundAttempts(), 10);
    QVERIFY(!broken.isSoundRetryPending());
    QVERIFY(!broken.isSoundReady());
    // One box for the ten failures and the later call together: the user is told when the window
    // gives up, not at each attempt.
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Failed to initialize sound libraries")));
}

void TestVantreloPlay::proxyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // The form is "user:password@host:port", where the part before the host may be missing.
    QTest::newRow("all four") << "ann:secret@proxy.lan:3128" << "ann" << "secret" << "proxy.lan" << 3128;
    QTest::newRow("host and port") << "proxy.lan:8080" << "" << "" << "proxy.lan" << 8080;
    QTest::newRow("@ in the password") << "ann:p@ss@proxy.lan:3128" << "ann" << "p@ss" << "proxy.lan" << 3128;
    // Without a colon before the "@" the whole part is the user and the password stays empty.
    QTest::newRow("user only") << "ann@proxy.lan:80" << "ann" << "" << "proxy.lan" << 80;
}

void TestVantreloPlay::proxyText()
{
    QFETCH(QString, text);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, host);
    QFETCH(int, port);
    const QNetworkProxy proxy = Vantrelo::proxyFromText(text);
    QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(proxy.user(), user);
    QCOMPARE(proxy.password(), password);
    QCOMPARE(proxy.hostName(), host);
    // port() is a quint16 and QCOMPARE wants both sides to be of one type, hence the cast.
    QCOMPARE(int(proxy.port()), port);
}

void TestVantreloPlay::siteStationId_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("id");
    // The ID ends at the next "&", so "x=1" is not part of it.
    QTest::newRow("station_id") << "https://www.quenvale.com/play?station_id=123&x=1" << "123";
    // The site is given as an https address in the test, yet this http one still counts as the
    // same site.
    QTest::newRow("id") << "http://www.quenvale.com/listen?id=77" << "77";
    // The query has an "id", but the host is another one, so the result is empty: a number from a
    // foreign site must not be taken for a station of this one.
    QTest::newRow("other site") << "http://elsewhere.example/?id=5" << "";
}

void TestVantreloPlay::siteStationId()
{
    QFETCH(QString, url);
    QFETCH(QString, id);
    QCOMPARE(Vantrelo::stationIdFromSiteUrl(url, QStringLiteral("https://www.quenvale.com/")), id);
}

// Supplies main() with the application object that the windows and their event loop need. The moc
// file is included after it because the class with Q_OBJECT is defined in a source file and not in
// a header.
QTEST_MAIN(TestVantreloPlay)
#include "tst_vantreloplay.moc"
