// The "Track History" page of the real window: a station whose title
// changes lists its tracks there, newest first, and a row's menu acts.
#include "browser/browsercategory.h"
#include "browser/treetabsframe.h"
#include "fakeicyserver.h"
#include "fakelyricsservice.h"
#include "services/lyricsdlg.h"
#include "htmlviews/treebrowserframe.h"
#include "htmlviews/treebrowserinfo.h"
#include "htmlviews/treebrowserview.h"
#include <QPushButton>
#include <QWebFrame>
#include "services/lyricspanel.h"
#include "requirements.h"
#include "tracks/trackhistoryframe.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/treetrackhistory.h"
#include "urlcapture.h"
#include "windowplaytesthelpers.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QRegularExpression>
#include <QtTest>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

class TestVantreloTrackHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playedTracksAreListedNewestFirst();
    void playlistTrackShownWithoutStream();

private:
    FakeIcyServer m_icy;
    TestSupport::FakeLyricsService m_lyrics;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloTrackHistory::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    QVERIFY(m_lyrics.listen());
    m_lyrics.addWikiSong("Gamma", "Third Song",
                         TestSupport::FakeLyricsService::wikiPage("Wiki <b>line</b> one<br />line two"));
    m_lyrics.setSearchReply("gamma", TestSupport::FakeLyricsService::searchResults("Gamma <b>words</b>"));
    FakeIcyServer::Stream live = threeTitleStation(m_audio, 0);
    // The titles change every two seconds; one whose artist part is a key and
    // value is no track.
    live.titles = {{16384, FakeIcyServer::streamTitle("Alpha - First Song")},
                   {40000, FakeIcyServer::streamTitle("A=B - x")},
                   {64000, FakeIcyServer::streamTitle("Beta - Second Song")},
                   {96000, FakeIcyServer::streamTitle("Gamma - Third Song")}};
    m_icy.stream("/live", live);
}

void TestVantreloTrackHistory::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetLastFMWebUrl(QStringLiteral("http://lastfm.example"));
    m_settings->settings().SetStationSiteUrl(m_lyrics.baseUrl());
    m_settings->settings().SetLyricsWikiUrl(m_lyrics.baseUrl());
}

void TestVantreloTrackHistory::cleanup()
{
    m_settings.reset();
}

// Opens the row's menu as a right-click does and picks an entry.
static bool pickRowMenu(TreeTrackHistory *tree, int row, const QString &entry)
{
    const QPoint at = tree->visualItemRect(tree->topLevelItem(row)).center();
    auto picked = std::make_shared<bool>(false);
    QTimer::singleShot(0, [picked, entry] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text().remove(QLatin1Char('&')) == entry) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                *picked = true;
                return;
            }
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &event);
    QCoreApplication::processEvents();
    return *picked;
}

void TestVantreloTrackHistory::playedTracksAreListedNewestFirst()
{
    ProgramWindow window;
    window.scheduleDeferredStart();
    TrackHistoryFrame *frame = nullptr;
    QTRY_VERIFY((frame = qobject_cast<TrackHistoryFrame *>(window.categoryPanel(BrowserCategory::TrackHistory))));
    QCOMPARE(window.treeTabsFrame()->titleOf(frame), QStringLiteral("Track History"));

    AppStream *stream = startAndWaitPlaying(window, stationFor("s1", "Loopback FM", m_icy.url("/live")));
    QVERIFY(stream);
    // The titles arrive while another page is shown.
    QTRY_COMPARE_WITH_TIMEOUT(window.trackHistoryList().size(), 3, 20000);

    window.showPanel(BrowserCategory::TrackHistory);
    QVERIFY(window.isTrackHistoryShown());
    TreeTrackHistory *tree = frame->tree();
    QCOMPARE(tree->topLevelItemCount(), 3);
    const QStringList artists{tree->topLevelItem(0)->text(0), tree->topLevelItem(1)->text(0),
                              tree->topLevelItem(2)->text(0)};
    QCOMPARE(artists, QStringList({"Gamma", "Beta", "Alpha"}));
    QCOMPARE(tree->topLevelItem(0)->text(1), QString("Third Song"));
    QCOMPARE(tree->topLevelItem(0)->text(2), QString("Loopback FM"));
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d$").match(tree->topLevelItem(0)->text(3)).hasMatch());

    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(pickRowMenu(tree, 1, "Copy track name"));
    QCOMPARE(QApplication::clipboard()->text(), QString("Beta - Second Song"));

    TestSupport::UrlCapture urls;
    QVERIFY(pickRowMenu(tree, 0, "Artist Information"));
    QTRY_COMPARE(urls.texts(), QStringList{"http://lastfm.example/music/Gamma/+wiki"});

    // A click on the now-playing track line opens the track menu.
    QWidget *trackLine = window.nowPlayingPanel()->findChild<QWidget *>("lblTrack");
    QVERIFY(trackLine);
    QStringList entries;
    QTimer::singleShot(0, [&entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                entries << action->text().remove('&');
            if (action->text().remove('&') == "Copy track name") {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    QTest::mouseClick(trackLine, Qt::LeftButton, Qt::NoModifier, QPoint(4, trackLine->height() / 2));
    QTRY_COMPARE(entries, QStringList({"Artist tracks", "Lyrics", "Bookmark Song", "Google", "YouTube",
                                       "Artist Information", "Copy track name"}));
    QCOMPARE(QApplication::clipboard()->text(), QString("Gamma - Third Song"));

    // "Currently Playing" shows the track; its Lyrics button shows the
    // wiki's lyrics beside it, as text.
    window.showPanel(BrowserCategory::CurrentlyPlaying);
    TreeBrowserFrame *info = window.trackInfoFrame();
    QVERIFY(info);
    QTRY_COMPARE(info->info()->innerFrame()->headerText(), QString("Gamma - Third Song"));
    QPushButton *lyricsButton = info->info()->button(TreeBrowserInfo::LyricsButton);
    QTRY_VERIFY(lyricsButton->isVisible());
    QTest::mouseClick(lyricsButton, Qt::LeftButton);
    QTRY_VERIFY(info->view()->page()->mainFrame()->toPlainText().contains("Wiki line one"));

    // The lyrics window of the playing track: its link asks the search page,
    // the words show as text and stay with the song.
    // "Lyrics" left the View menu; its action stays connected.
    auto *showLyrics = window.findChild<QAction *>("actionLyrics");
    QVERIFY(showLyrics);
    showLyrics->trigger();
    auto *lyrics = window.findChild<LyricsDlg *>();
    QVERIFY(lyrics);
    QTRY_VERIFY(lyrics->isVisible());
    LyricsPanel *panel = lyrics->panel();
    QCOMPARE(panel->toPlainText(), QString("Show lyrics"));
    QTextCursor cursor(panel->document());
    cursor.setPosition(2);
    const QPoint link = panel->cursorRect(cursor).center();
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, Qt::NoModifier, link);
    QTRY_VERIFY(panel->toPlainText().contains("Gamma <b>words</b>"));
    QCOMPARE(m_lyrics.searchRequests(), 1);
    lyrics->close();
    showLyrics->trigger();
    QVERIFY(lyrics->panel()->toPlainText().contains("Gamma <b>words</b>"));
    QCOMPARE(m_lyrics.searchRequests(), 1);
    window.stopAll(false, false);
}

void TestVantreloTrackHistory::playlistTrackShownWithoutStream()
{
    // Nothing plays: "Currently Playing" shows the artist playlist's current
    // track, its bracketed part left out.
    ProgramWindow window;
    window.scheduleDeferredStart();
    QTRY_VERIFY(window.trackInfoFrame() && window.playlistPanel());
    auto track = QSharedPointer<BASS::TrackInfo>::create();
    track->setName("Queen - Innuendo (Live)");
    window.playlistPanel()->addTracks(BASS::TrackList{track});
    QVERIFY(window.playlistPanel()->nextTrack(true));
    window.showPanel(BrowserCategory::CurrentlyPlaying);
    QCOMPARE(window.trackInfoFrame()->info()->innerFrame()->headerText(), QString("Queen - Innuendo"));
}

QTEST_MAIN(TestVantreloTrackHistory)
#include "tst_vantrelotrackhistory.moc"
