// The video player's and the tag editor's commands on the real window: what
// is done at once (mute, unmute, next track), what waits in the queue and in
// which order it runs, the answers the player gets, the bookmarks and the
// history the database keeps, and a downloaded video played by track.
#include "fakecompanion.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "fakevideosite.h"
#include "programstarts.h"
#include "windowplaytesthelpers.h"

#include "cbass.h"
#include "ipcsocket.h"
#include "jsonvariant.h"
#include "requirements.h"
#include "messageboxes.h"
#include "settings/video.h"
#include "settings/appdatabase.h"
#include "settings/appsettings.h"
#include "htmlviews/treebrowserframe.h"
#include "htmlviews/treebrowserinfo.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/treeartisttracks.h"
#include "trackinfo.h"
#include "widgets/labelclick.h"

#include <QtTest>

#include <memory>

using namespace WindowPlayTest;
using TestSupport::FakeCompanion;
using TestSupport::FakeIcyServer;

namespace {

const char PlayerEndpoint[] = "MiniVideoPlayerOD";

// The window with its mute calls, next-track requests and connected
// addresses kept.
class RecordingWindow : public ProgramWindow
{
public:
    QList<bool> muted;
    int nextTracks = 0;
    QStringList connected;
    void setMuted(bool on) override
    {
        muted.append(on);
        ProgramWindow::setMuted(on);
    }
    // The player's own requests skip without a stream.
    void nextTrack(AppStream *stream, bool forward) override
    {
        if (!stream && forward)
            ++nextTracks;
    }
    AppStream *connectURL(const QString &url, BASS::Song *song = nullptr) override
    {
        connected.append(url + QLatin1Char('|') + (song ? song->artist() + QLatin1Char('/') + song->title() : QString()));
        return ProgramWindow::connectURL(url, song);
    }
};

QString videoJson(const QString &id, const QString &title = QStringLiteral("Artist - Song"))
{
    return QStringLiteral("{\"id\":\"%1\",\"title\":\"%2\",\"url\":\"http://site/watch?v=%1\",\"thumbnail\":"
                          "\"http://site/vi/%1.jpg\",\"duration\":\"61\"}")
        .arg(id, title);
}

} // namespace

class TestVantreloPlayerCommands : public QObject
{
    Q_OBJECT

    TestSupport::ScopedSocketFolder m_sockets;
    FakeIcyServer m_icy;
    QString m_file;
    std::unique_ptr<SettingsFixture> m_settings;

    // Sends a command as the player does, then the recording folder's
    // question behind it: true once that answer is in, when the command
    // before it has been handled. The player's messages are cleared first.
    bool sendAndSettle(FakeCompanion &player, uint command, const QString &data)
    {
        player.clear();
        player.sendAsync(command, data);
        player.sendAsync(23, QString());
        const QString folder = QStringLiteral("7|") + AppSettings::instance().GetVideoRecordingsFolder();
        return QTest::qWaitFor([&] { return player.messages().contains(folder); }, 10000);
    }

    // The answers the player got, once a later marker has arrived too.
    QStringList answersBefore(RecordingWindow &window, FakeCompanion &player)
    {
        if (!QTest::qWaitFor([&]() { return window.queuedPlayerCommands() == 0 && window.pendingLinkSends() == 0; },
                             10000))
            return {QStringLiteral("the queue did not run")};
        QT_EXT::IPCSocket marker(nullptr, QString());
        marker.sendCommand(99, QStringLiteral("marker"), QLatin1String(PlayerEndpoint));
        player.waitForMessages(player.messages().size() + 1);
        QStringList answers = player.messages();
        answers.removeAll(QStringLiteral("99|marker"));
        return answers;
    }

private slots:
    void initTestCase()
    {
        const QByteArray audio = prepareWindowPlaying();
        if (audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        m_file = AudioFixtures::sine(QStringLiteral("mp3"), 4.0);
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(audio, 128000));
    }

    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
    }

    void cleanup()
    {
        if (BASS::CBass::IsGlobalMuted())
            BASS::CBass::SetGlobalMute(false);
        m_settings.reset();
    }

    // 23 is answered with the recording folder 200 ms later; a 14 queued
    // just before it (500 ms) is answered first: the queue keeps its order.
    void queueKeepsOrder()
    {
        FakeCompanion player{QString::fromLatin1(PlayerEndpoint)};
        RecordingWindow window;
        window.createPlayerServer();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(player.send(23, QString(), QStringLiteral("Ondavia")));
        QVERIFY(player.waitForMessages(1));
        QVERIFY(clock.elapsed() >= 190);
        const QString folder = AppSettings::instance().GetVideoRecordingsFolder();
        QCOMPARE(player.messages(), QStringList{"7|" + folder});

        player.clear();
        player.sendAsync(14, videoJson(QStringLiteral("v1")));
        player.sendAsync(23, QString());
        QVERIFY(player.waitForMessages(2));
        QCOMPARE(answersBefore(window, player), (QStringList{"25|no", "7|" + folder}));

        player.clear();
        window.handlePlayerCommand(13, QStringLiteral("25"));
        window.handlePlayerCommand(5, QString());
        window.handlePlayerCommand(10, QString());
        QCOMPARE(answersBefore(window, player), QStringList{"13|"});
    }

    void videoChanged_data()
    {
        QTest::addColumn<bool>("bookmarked");
        QTest::addColumn<QString>("answer");
        QTest::newRow("not bookmarked") << false << "25|no";
        QTest::newRow("bookmarked") << true << "25|yes";
    }
    // 14 stores the video in the history and says whether it is bookmarked.
    void videoChanged()
    {
        QFETCH(bool, bookmarked);
        QFETCH(QString, answer);
        FakeCompanion player{QString::fromLatin1(PlayerEndpoint)};
        RecordingWindow window;
        window.createPlayerServer();
        Video video;
        video.fromJson(videoJson(QStringLiteral("vid9")));
        if (bookmarked)
            QVERIFY(AppDatabase::instance()->addWishListVideo(video));
        QVERIFY(!AppDatabase::instance()->isDownload(QStringLiteral("vid9")));
        player.sendAsync(14, videoJson(QStringLiteral("vid9")));
        QVERIFY(player.waitForMessages(1));
        QCOMPARE(answersBefore(window, player), QStringList{answer});
        QVERIFY(AppDatabase::instance()->isDownload(QStringLiteral("vid9")));

        // A text that is no video stores nothing and still answers "no".
        player.clear();
        player.sendAsync(14, QStringLiteral("not json"));
        QVERIFY(player.waitForMessages(1));
        QCOMPARE(answersBefore(window, player), QStringList{"25|no"});
    }

    // 9 bookmarks the video (the player hears the new label); 22 asks first,
    // and No leaves the bookmarks alone.
    void bookmarks()
    {
        FakeCompanion player{QString::fromLatin1(PlayerEndpoint)};
        RecordingWindow window;
        window.createPlayerServer();
        QT_EXT::ScopedMessageBoxAnswers boxes;
        boxes.answer(QT_EXT::MsgNo);
        window.handlePlayerCommand(22, videoJson(QStringLiteral("b1"), QStringLiteral("<b>bold</b>")));
        QCOMPARE(answersBefore(window, player), QStringList());
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;")));
        QVERIFY(boxes.last().text.contains(QStringLiteral("Add to bookmarks?")));
        QVERIFY(!AppDatabase::instance()->isWishListVideo(QStringLiteral("b1")));

        window.handlePlayerCommand(9, videoJson(QStringLiteral("b1")));
        QVERIFY(answersBefore(window, player).contains(QStringLiteral("11|Remove from bookmarks")));
        QVERIFY(AppDatabase::instance()->isWishListVideo(QStringLiteral("b1")));

        window.handlePlayerCommand(9, QStringLiteral("{\"title\":\"no id\"}"));
        answersBefore(window, player);
        QCOMPARE(boxes.last().text, QStringLiteral("Video not found"));
    }

    // Without a video object the player sends the id it was asked to play:
    // the video is looked up on the site by its id and bookmarked; an id
    // the site does not know is reported, an id bookmarked already too.
    void bookmarkByIdLooksTheVideoUp()
    {
        std::unique_ptr<TestSupport::FakeVideoSite> site;
        // The site's own home in place of the suite's.
        m_settings.reset();
        QVERIFY(TestSupport::startVideoSite(m_settings, site));
        installDatabaseTemplates(*m_settings);
        site->setVideo(QStringLiteral("bare1"), QStringLiteral("Bare Title"), QByteArray(1024, 'v'));
        FakeCompanion player{QString::fromLatin1(PlayerEndpoint)};
        RecordingWindow window;
        window.createPlayerServer();
        QT_EXT::ScopedMessageBoxAnswers boxes;
        window.handlePlayerCommand(9, QStringLiteral("bare1"));
        QVERIFY(answersBefore(window, player).contains(QStringLiteral("11|Remove from bookmarks")));
        QVERIFY(AppDatabase::instance()->isWishListVideo(QStringLiteral("bare1")));
        QCOMPARE(boxes.count(), 0);

        window.handlePlayerCommand(9, QStringLiteral("bare1"));
        answersBefore(window, player);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Video already exists in your wish list"));

        // (The look-up itself may report the site's answer first.)
        window.handlePlayerCommand(9, QStringLiteral("unknown2"));
        answersBefore(window, player);
        QVERIFY(boxes.count() >= 2);
        QCOMPARE(boxes.last().text, QStringLiteral("Video not found"));
        QVERIFY(!AppDatabase::instance()->isWishListVideo(QStringLiteral("unknown2")));
    }

    // 3 mutes while a station plays (not without one); 4 unmutes; 8, 24
    // and 26 ask for the next track at once.
    void muteAndNext()
    {
        FakeCompanion player{QString::fromLatin1(PlayerEndpoint)};
        RecordingWindow window;
        window.createPlayerServer();
        window.handlePlayerCommand(3, videoJson(QStringLiteral("m1")));
        QVERIFY(window.muted.isEmpty());
        QVERIFY(startAndWaitPlaying(window, stationFor(QStringLiteral("s1"), QStringLiteral("Loopback FM"),
                                                        m_icy.url("/live"))));
        window.handlePlayerCommand(3, videoJson(QStringLiteral("m1")));
        QCOMPARE(window.muted, QList<bool>{true});
        QVERIFY(BASS::CBass::IsGlobalMuted());
        player.sendAsync(4, videoJson(QStringLiteral("m1")));
        QTRY_COMPARE(window.muted, (QList<bool>{true, false}));
        QVERIFY(!BASS::CBass::IsGlobalMuted());
        for (uint command : {8u, 24u, 26u})
            window.handlePlayerCommand(command, QString());
        QCOMPARE(window.nextTracks, 3);
        QCOMPARE(window.queuedPlayerCommands(), 0);
    }

    // 4 while the artist playlist has a track after the one the player shows:
    // the playlist goes on by itself, so the station stays muted; once the
    // playlist has none, 4 gives the sound back.
    void pauseKeepsMuteWhilePlaylistGoesOn()
    {
        FakeCompanion player{QString::fromLatin1(PlayerEndpoint)};
        RecordingWindow window;
        window.createPlayerServer();
        window.scheduleDeferredStart();
        QVERIFY(startAndWaitPlaying(window, stationFor(QStringLiteral("s1"), QStringLiteral("Loopback FM"),
                                                        m_icy.url("/live"))));
        QTRY_VERIFY_WITH_TIMEOUT(window.playlistPanel(), 10000);
        TreeArtistPlaylistFrame *playlist = window.playlistPanel();
        playlist->addTracksFromText(QStringLiteral("Lanterns - Tide\nSea - Ocean\n"));
        window.handlePlayerCommand(3, videoJson(QStringLiteral("m1")));
        QVERIFY(BASS::CBass::IsGlobalMuted());
        QVERIFY(sendAndSettle(player, 4, videoJson(QStringLiteral("m1"))));
        QCOMPARE(window.muted, QList<bool>{true});
        QVERIFY(BASS::CBass::IsGlobalMuted());

        QList<BASS::TrackInfo *> rows;
        playlist->trackView()->tracks(rows);
        playlist->removeTracks(rows);
        player.sendAsync(4, videoJson(QStringLiteral("m1")));
        QTRY_COMPARE(window.muted, (QList<bool>{true, false}));
        QVERIFY(!BASS::CBass::IsGlobalMuted());
    }

    // 14 while nothing plays: the video's picture becomes the cover of
    // "Currently Playing".
    void videoPictureIsTheCover()
    {
        TestSupport::FakeHttpServer pictures;
        pictures.pictureRoutes();
        QVERIFY(pictures.listen());
        FakeCompanion player{QString::fromLatin1(PlayerEndpoint)};
        RecordingWindow window;
        window.createPlayerServer();
        window.scheduleDeferredStart();
        QTRY_VERIFY_WITH_TIMEOUT(window.trackInfoFrame(), 10000);
        QLabel *cover = window.trackInfoFrame()->info()->coverLabel();
        const QString thumbnail = pictures.url(QStringLiteral("/picture.png")).toString();
        player.sendAsync(14, QT_EXT::toJson(QVariantMap{{"id", "pic1"}, {"title", "A - B"},
                                                        {"url", "http://site/watch?v=pic1"},
                                                        {"thumbnail", thumbnail}, {"duration", "61"}}));
        QTRY_VERIFY_WITH_TIMEOUT(pictures.requestCount("/picture.png") == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!cover->pixmap(Qt::ReturnByValue).isNull(), 10000);
        QCOMPARE(cover->pixmap(Qt::ReturnByValue).toImage().pixelColor(4, 4), QColor(0x3366cc));
    }

    // 12 plays a downloaded file split by track; an address of any other
    // kind is refused.
    void downloadedVideo()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        RecordingWindow window;
        window.handlePlayerCommand(12, QStringLiteral("{\"url\":\"smb://x/video.mp4\",\"title\":\"A - B\"}"));
        QVERIFY(QTest::qWaitFor([&]() { return boxes.count() == 1; }, 5000));
        QCOMPARE(boxes.last().text, QStringLiteral("Failed to find valid URL"));
        QVERIFY(window.connected.isEmpty());

        window.handlePlayerCommand(12, QT_EXT::toJson(QVariantMap{{"url", m_file}, {"title", "Artist - Title"},
                                                                  {"thumbnail", "http://t/1.jpg"}}));
        QVERIFY(QTest::qWaitFor([&]() { return !window.connected.isEmpty(); }, 5000));
        QCOMPARE(window.connected, QStringList{m_file + "|Artist/Title"});
        QVERIFY(QTest::qWaitFor([&]() { return window.currentStream() != nullptr; }, 10000));
        QCOMPARE(window.currentStream()->recordingSplitMode(), 1);
        QCOMPARE(boxes.count(), 1);
    }

    void playableAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("playable");
        QTest::newRow("path") << "/home/u/v.mp4" << true;
        QTest::newRow("file") << "file:///home/u/v.mp4" << true;
        QTest::newRow("http") << "http://host/v.mp4" << true;
        QTest::newRow("https") << "https://host/v.mp4" << true;
        QTest::newRow("smb") << "smb://x" << false;
        QTest::newRow("relative") << "v.mp4" << false;
        QTest::newRow("no host") << "http:///v.mp4" << false;
    }
    void playableAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, playable);
        QCOMPARE(Vantrelo::isPlayableVideoAddress(url), playable);
    }

    // A crash ends the link: the next play starts the player again; the tag
    // editor's 1 ends its link.
    void linksEnd()
    {
        TestSupport::ScopedProgramStarts starts;
        FakeCompanion player{QString::fromLatin1(PlayerEndpoint)};
        RecordingWindow window;
        window.createPlayerServer();
        QVERIFY(player.send(1, QString(), QStringLiteral("Ondavia")));
        QVERIFY(QTest::qWaitFor([&]() { return window.playerServer() == nullptr; }, 5000));
        window.playYouTubeUrl(QStringLiteral("abc"), 2);
        QCOMPARE(starts.programNames(), QStringList{"MiniVideoPlayerOD"});

        window.createTagsServer();
        QVERIFY(window.tagsServer());
        window.handleTagsCommand(2, QString());
        QVERIFY(window.tagsServer());
        window.handleTagsCommand(1, QString());
        QVERIFY(!window.tagsServer());
    }
};

QTEST_MAIN(TestVantreloPlayerCommands)
#include "tst_vantreloplayercommands.moc"
