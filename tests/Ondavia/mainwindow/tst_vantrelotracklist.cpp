// The track list of a stream in the real window, offscreen on the no-sound
// device: "Play all" of the wish list makes the "WishList" stream hold the
// wish list's tracks; the window's track event plays the list's next entry
// from the file the fake audio-file search finds (a loopback MP3) and the
// now-playing panel names it; the panel's Next button stops it and plays the
// entry after it, whose end plays the next; a track whose search finds only
// other tracks' files plays nothing. An entry that stalls while it records
// goes on to the next entry, asking nothing.
#include "audiofixtures.h"
#include "browser/treelibrary.h"
#include "categories/treetabsframe.h"
#include "menurunner.h"
#include "streams/appstream.h"
#include "streams/eventstream.h"
#include "fakemusicservices.h"
#include "messageboxes.h"
#include "requirements.h"
#include "scrollinglabel.h"
#include "streams/lastfmtracks.h"
#include "settingsfixture.h"
#include "trackinfo.h"
#include "environment.h"
#include "windowplaytesthelpers.h"

#include <QAction>
#include <QPushButton>
#include <QUrlQuery>
#include "settings/serviceaddresses.h"

#include <QStatusBar>
#include <QtTest>

#include <memory>

using TestSupport::FakeMusicServices;
using namespace WindowPlayTest;

class TestVantreloTrackList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wishListPlaysThroughItsStream();
    void playAllWithoutBookmarksSaysSo();
    void playAllWithoutTheVideoFeedSaysSoAndEnds();
    void stalledEntryGoesOnToTheNext();

private:
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeMusicServices> m_music;
};

void TestVantreloTrackList::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
}

void TestVantreloTrackList::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetDownloadCoverArt(false);
    m_music = std::make_unique<FakeMusicServices>();
    m_music->server().setOwnThread(true); // the sound engine reads the file while the window waits
    for (const char *name : {"tide.mp3", "dusk.mp3", "foam.mp3", "reef.mp3"})
        m_music->serveFile(QString::fromLatin1(name), m_audio);
    QFile shortFile(AudioFixtures::sine(QStringLiteral("mp3"), 0.5));
    QVERIFY(shortFile.open(QIODevice::ReadOnly));
    m_music->serveFile(QStringLiteral("short.mp3"), shortFile.readAll());
    QVERIFY(m_music->listen());
    m_music->applyTo(m_settings->settings());
    LastFMTracks::storeAudioSearchAccounts(FakeMusicServices::accountsText());
}

void TestVantreloTrackList::cleanup()
{
    m_music.reset();
    m_settings.reset();
}

// "Play all" of the Playing list with no bookmarked song: it says so and
// opens nothing.
void TestVantreloTrackList::playAllWithoutBookmarksSaysSo()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.treeTabsFrame() && window.treeTabsFrame()->library());
    TreeLibrary *cards = window.treeTabsFrame()->library();
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({QStringLiteral("Play all")});
    const QPoint beside(4, cards->viewport()->height() - 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, beside, cards->viewport()->mapToGlobal(beside));
    QCoreApplication::sendEvent(cards->viewport(), &event);
    QVERIFY(picks.missed().isEmpty());
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("No bookmarked songs to play"));
    QVERIFY(!window.streamManager().anyOpen());
    QCOMPARE(boxes.count(), 0);
}

// "Play all" without the video feed's address: the first track cannot be
// looked up; nothing stays "Downloading..." and the status bar keeps naming
// the address, whatever title another station sends.
void TestVantreloTrackList::playAllWithoutTheVideoFeedSaysSoAndEnds()
{
    m_settings->settings().SetVideoFeedUrl(QString());
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
    ProgramWindow window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TrackInfo track;
    track.setName(QStringLiteral("Lanterns - Tide"));
    window.slot_addToWishList(&track);
    window.playWishList();
    const QString missing = ServiceAddresses::missingText(QStringLiteral("VideoFeedUrl"));
    QCOMPARE(window.statusBar()->currentMessage(), missing);
    QVERIFY(window.nowPlayingPanel());
    QVERIFY2(!window.nowPlayingPanel()->statusText().startsWith(QStringLiteral("Downloading")),
             qPrintable(window.nowPlayingPanel()->statusText()));
    QCOMPARE(window.statusBar()->currentMessage(), missing);
}

void TestVantreloTrackList::wishListPlaysThroughItsStream()
{
    // The on-demand question of the first track is answered No: the list
    // plays through its stream only.
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgNo);
    ProgramWindow window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // As the window's start-up does.
    QVERIFY(window.initSoundSystem());

    QMap<QString, QString> byId; // the wish list's order: by track id
    for (const char *name : {"Lanterns - Tide", "Lanterns - Dusk", "Lanterns - Foam", "Lanterns - Reef"}) {
        TrackInfo track;
        track.setName(QString::fromLatin1(name));
        window.slot_addToWishList(&track);
        byId.insert(track.trackID(), track.title());
    }
    const QStringList order = byId.values();
    // Every track's search finds its own file (other letter case); the
    // third one is half a second long.
    const auto fileOf = [&](const QString &title) {
        return m_music->url(QStringLiteral("/audio/%1.mp3")
                                .arg(title == order.at(2) ? QStringLiteral("short") : title.toLower()));
    };
    for (const QString &title : order) {
        m_music->setFilesForQuery(QStringLiteral("Lanterns ") + title,
                                  {{"Harbour", title, m_music->url("/audio/tide.mp3"), 100},
                                   {"LANTERNS", title, fileOf(title), 100}});
    }
    // A right click beside the cards of the Playing list offers its own
    // commands; "Play all" plays the bookmarked tracks.
    TreeLibrary *cards = window.treeTabsFrame() ? window.treeTabsFrame()->library() : nullptr;
    QVERIFY(cards);
    {
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Play all")});
        const QPoint beside(4, cards->viewport()->height() - 4);
        QVERIFY(!cards->itemAt(beside));
        QContextMenuEvent event(QContextMenuEvent::Mouse, beside, cards->viewport()->mapToGlobal(beside));
        QCoreApplication::sendEvent(cards->viewport(), &event);
        QCOMPARE(picks.count(), 1);
        QVERIFY(picks.missed().isEmpty());
        for (const char *entry : {"Export", "Import", "Upload", "Download"})
            QVERIFY2(QT_EXT::findMenuEntry(picks.last().entries, {QLatin1String(entry)}), entry);
    }
    QList<AppStream *> streams;
    window.streamManager().allStreams(streams);
    AppStream *stream = nullptr;
    for (AppStream *candidate : qAsConst(streams)) {
        if (candidate->isTrackList())
            stream = candidate;
    }
    QVERIFY(stream);
    LastFMTracks *list = stream->trackList();
    QCOMPARE(list->trackCount(), 4);
    QCOMPARE(list->currentIndex(), 0);

    auto *shown = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    auto *next = window.findChild<QPushButton *>(QStringLiteral("btForward"));
    QVERIFY(shown && next);
    const auto plays = [&](const QString &title) -> bool {
        const QString url = fileOf(title);
        return QTest::qWaitFor(
            [&] {
                return window.currentStream() == stream && stream->GetPlayState() == AppStream::PlayStatePlaying
                    && stream->GetConnectURL() == url && shown->text() == QStringLiteral("LANTERNS - ") + title;
            },
            20000);
    };
    // The window's track event for the stream (as its Next posts it) plays
    // the entry after the first; the panel names the file's artist and title.
    QCoreApplication::postEvent(&window, new EventTrack(stream, nullptr));
    QVERIFY2(plays(order.at(1)), qPrintable(shown->text()));

    // Next: the playing track stops and the entry after it plays.
    QTest::mouseClick(next, Qt::LeftButton);
    QVERIFY2(plays(order.at(2)), qPrintable(shown->text()));
    QCOMPARE(list->currentIndex(), 2);

    // That short track's end plays the last entry.
    QVERIFY2(plays(order.at(3)), qPrintable(shown->text()));
    QCOMPARE(list->currentIndex(), 3);

    // A track whose search finds only other tracks' files plays nothing
    // and asks nothing: the stream goes on with what it played.
    m_music->setFilesForQuery(QStringLiteral("Lanterns Shore"),
                              {{"Harbour", "Shore", m_music->url("/audio/foam.mp3"), 100},
                               {"Lanterns", "Tide", m_music->url("/audio/foam.mp3"), 100}});
    const int searches = m_music->requestsTo("/api.php").size();
    const int asked = boxes.count();
    TrackEntry other;
    other.artist.name = QStringLiteral("Lanterns");
    other.name = QStringLiteral("Shore");
    QCoreApplication::postEvent(&window, new EventTrack(stream, &other));
    QTRY_COMPARE_WITH_TIMEOUT(m_music->requestsTo("/api.php").size(), searches + 1, 20000);
    QVERIFY(plays(order.at(3)));
    QCOMPARE(boxes.count(), asked);
}

void TestVantreloTrackList::stalledEntryGoesOnToTheNext()
{
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgNo);
    ProgramWindow window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.initSoundSystem());
    m_settings->settings().SetMusicRecordingsFolder(m_settings->home() + QStringLiteral("/Recordings"));

    QMap<QString, QString> byId;
    for (const char *name : {"Lanterns - Tide", "Lanterns - Dusk", "Lanterns - Foam"}) {
        TrackInfo track;
        track.setName(QString::fromLatin1(name));
        window.slot_addToWishList(&track);
        byId.insert(track.trackID(), track.title());
    }
    const QStringList order = byId.values();
    for (const QString &title : order)
        m_music->setFilesForQuery(QStringLiteral("Lanterns ") + title,
                                  {{"Lanterns", title, m_music->url(QStringLiteral("/audio/%1.mp3").arg(title.toLower())), 100}});
    window.playWishList();
    QList<AppStream *> streams;
    window.streamManager().allStreams(streams);
    AppStream *stream = nullptr;
    for (AppStream *candidate : qAsConst(streams)) {
        if (candidate->isTrackList())
            stream = candidate;
    }
    QVERIFY(stream);
    const auto plays = [&](const QString &title) {
        const QString url = m_music->url(QStringLiteral("/audio/%1.mp3").arg(title.toLower()));
        return QTest::qWaitFor(
            [&] {
                return window.currentStream() == stream && stream->GetPlayState() == AppStream::PlayStatePlaying
                    && stream->GetConnectURL() == url;
            },
            20000);
    };
    QCoreApplication::postEvent(&window, new EventTrack(stream, nullptr));
    QVERIFY(plays(order.at(1)));
    window.slot_StartRecording();
    QTRY_VERIFY_WITH_TIMEOUT(stream->isRecording(), 5000);
    const int asked = boxes.count();

    // Help > About with Ctrl held: the program's own time-out of the
    // stream, as after half a minute without sound.
    {
        QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
        QVERIFY(pickFromMenuBar(window, menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionAbout")))));
    }
    QVERIFY(plays(order.at(2)));
    QCOMPARE(stream->trackList()->currentIndex(), 2);
    QCOMPARE(boxes.count(), asked);
}

QTEST_MAIN(TestVantreloTrackList)
#include "tst_vantrelotracklist.moc"
