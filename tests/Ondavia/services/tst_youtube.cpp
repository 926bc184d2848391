// The video feed client and the HTML video list against the loopback video
// site: entries in order, then one end; the upload day without its time; a
// self-closing description; the search text encoded; rows with cut
// descriptions, standard thumbnails, bookmarks without durations and titles
// written as entities; the row commands reaching the window.
#include "fakemainwindow.h"
#include "fakevideosite.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "recordings/treevideorecordings.h"
#include "online/treeyoutube.h"
#include "online/youtubepanels.h"
#include "urlcapture.h"
#include "services/youtubeapi.h"
#include "settingsfixture.h"

#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using TestSupport::FakeMainWindow;
using TestSupport::FakeVideoSite;

namespace {

// Both fixed values matter to the checks. The upload time is not midnight, so a kept time would
// show, and 185 seconds is 3 * 60 + 5, shown as 3:05.
FakeVideoSite::Entry entry(const QString &id, const QString &title, const QString &description = QString())
{
    FakeVideoSite::Entry e;
    e.id = id;
    e.title = title;
    e.description = description;
    e.uploaded = QStringLiteral("2011-03-04T10:20:30.000Z");
    e.seconds = QStringLiteral("185");
    return e;
}

// The value of the first title="..." attribute after a marker.
QString titleAttributeAfter(const QString &html, const QString &marker)
{
    // The 7 is the length of title=" and steps over it to the first character of the value. The
    // marker and a title attribute behind it have to be in the page, as a miss is not reported.
    const int at = html.indexOf(marker);
    const int open = html.indexOf(QStringLiteral("title=\""), at) + 7;
    return html.mid(open, html.indexOf(QLatin1Char('"'), open) - open);
}

} // namespace

// QtTest runs each private slot as a test, with init() before it and cleanup() after it, so no
// test sees the feed, searches or settings of another.
class TestYouTube : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;
    // Declared after the settings, so that it is also destroyed before them, the same order
    // cleanup() takes.
    std::unique_ptr<FakeVideoSite> m_site;

private slots:
    // A failure here makes QtTest skip the test itself, so the tests can use m_site without asking
    // whether it is there.
    void init()
    {
        // Queued signals and signal spies store their arguments by metatype, so the type is
        // registered before a signal carries it. Registering it again for each test does no harm.
        qRegisterMetaType<DownloadVideo>("DownloadVideo");
        QVERIFY(TestSupport::startVideoSite(m_settings, m_site));
    }
    void cleanup()
    {
        m_site.reset();
        m_settings.reset();
    }

    void feedEntriesArriveInOrderThenOneEnd()
    {
        // The first entry has an entity in the title and another in the description, since the two
        // fields are treated differently. The second leaves its description null.
        m_site->setFeed({entry("abc", "First &amp; best", "Line one\nline &amp; two"), entry("def", "Second")});
        YouTubeAPI feed;
        QList<DownloadVideo> found;
        connect(&feed, &YouTubeAPI::signal_VideoFound, this, [&found](DownloadVideo video) { found << video; });
        // The spy and the slot are connected before search() is called, so that no emission can be
        // missed.
        QSignalSpy ready(&feed, &YouTubeAPI::signal_VideosReady);
        const int id = feed.search(QStringLiteral("Rock & Roll #1"));
        QVERIFY(id > 0);
        // wait() counts only signals emitted from here on, so the search has to answer from the
        // event loop and not from inside search().
        QVERIFY(ready.wait(5000));
        QCOMPARE(ready.count(), 1);
        // The end signal carries the number search() returned, which ties an answer to its
        // request.
        QCOMPARE(ready.first().at(0).toInt(), id);
        QCOMPARE(ready.first().at(1).toBool(), false);
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).videoId, QStringLiteral("abc"));
        QCOMPARE(found.at(1).videoId, QStringLiteral("def"));
        // Element texts decoded, the description as it stands.
        QCOMPARE(found.at(0).title, QStringLiteral("First & best"));
        QCOMPARE(found.at(0).description, QStringLiteral("Line one\nline &amp; two"));
        // The feed says 10:20:30 on that day. Only the day is kept, so the time is midnight.
        QCOMPARE(found.at(0).published, QDateTime(QDate(2011, 3, 4), QTime(0, 0)));
        QCOMPARE(found.at(0).duration, QStringLiteral("185"));
        // The address keeps its ampersand as an entity, unlike the title, which is decoded.
        QVERIFY(found.at(0).url.endsWith(QStringLiteral("/watch?v=abc&amp;feature=youtube_gdata")));
        // The whole text reached the site: "&" and "#" did not cut it.
        QCOMPARE(m_site->searches(), QStringList{"Rock & Roll #1"});
    }

    void selfClosingDescriptionTakesTheRestOfTheEntry()
    {
        DownloadVideo record;
        // readEntry() is static and works on the bare text of an entry, so no site is needed. With
        // no closing tag the description runs to the end of the text, yet the id inside that same
        // stretch is still found.
        YouTubeAPI::readEntry(QStringLiteral("<title>T</title><media:description type='plain'/>"
                                             "<yt:videoid>abc</yt:videoid>"),
                              record);
        QCOMPARE(record.description, QStringLiteral("<yt:videoid>abc</yt:videoid>"));
        QCOMPARE(record.videoId, QStringLiteral("abc"));
    }

    void rowsOfTheList()
    {
        FakeMainWindow window;
        // The key is the id of the third video below, and this is what makes its row a bookmark.
        // The window is not passed to the list, which reaches it by itself.
        window.videoWishes.insert(QStringLiteral("bmk"), QSharedPointer<Video>::create());
        TreeYouTube list;
        // Rows are added between beginList() and finishList(), and the page is read after both. No
        // search is involved.
        list.beginList();
        DownloadVideo record;
        record.videoId = QStringLiteral("long");
        record.title = QStringLiteral("Rock <&> \"Roll\"");
        // The b is character 121, so it would show if the text were cut one place too late or not
        // at all.
        record.description = QString(120, QLatin1Char('a')) + QLatin1Char('b');
        record.thumbnailUrl = QStringLiteral("http://elsewhere.example/picture.jpg");
        record.duration = QStringLiteral("185");
        list.addVideo(record);
        // The same record is used again, so title and duration carry over to the next rows. The
        // bookmark therefore has a duration of 185 too, and its row must leave it out.
        record.videoId = QStringLiteral("exact");
        record.description = QString(120, QLatin1Char('c'));
        record.thumbnailUrl = m_site->baseUrl() + QStringLiteral("/vi/exact/0.jpg");
        list.addVideo(record);
        record.videoId = QStringLiteral("bmk");
        record.description = QStringLiteral("kept");
        list.addVideo(record);
        list.finishList(0, false);
        const QString html = list.shownHtml();
        // 121 characters are cut to 120; 120 stay whole.
        QCOMPARE(titleAttributeAfter(html, QStringLiteral("video_id=long")), QString(120, QLatin1Char('a')));
        QCOMPARE(titleAttributeAfter(html, QStringLiteral("video_id=exact")), QString(120, QLatin1Char('c')));
        // A thumbnail of somewhere else gives way to the site's own.
        QVERIFY(html.contains(m_site->baseUrl() + QStringLiteral("/vi/long/default.jpg")));
        QVERIFY(!html.contains(QStringLiteral("elsewhere.example")));
        QVERIFY(html.contains(m_site->baseUrl() + QStringLiteral("/vi/exact/0.jpg")));
        // The title as entities.
        QVERIFY(html.contains(QStringLiteral("Rock &lt;&amp;&gt; &quot;Roll&quot;")));
        QVERIFY(!html.contains(QStringLiteral("Rock <&>")));
        // Durations on the two others, none on the bookmark, which offers
        // its removal.
        QCOMPARE(html.count(QStringLiteral(" 3:05")), 2);
        QCOMPARE(html.count(QStringLiteral("Remove from bookmarks")), 1);
        // The link stands in the markup of the page, so it is looked for in its escaped form. cmd3
        // is the command that takes a video off the wish list.
        QVERIFY(html.contains(TreeYouTube::rowLink(QStringLiteral("bmk"), QStringLiteral("cmd3")).toHtmlEscaped()));
    }

    // A list of videos shown in its order; by title, letter case ignored.
    void videosShownInOrderAndByTitle()
    {
        FakeMainWindow window;
        auto make = [](const char *id, const char *title) {
            DownloadVideo record;
            record.videoId = QLatin1String(id);
            record.title = QLatin1String(title);
            return QSharedPointer<Video>::create(record);
        };
        // The shared pointers own the videos and have to outlive the plain pointers taken from
        // them below.
        const QList<QSharedPointer<Video>> videos{make("v1", "delta"), make("v2", "Alpha"), make("v3", "charlie"),
                                                  make("v4", "Bravo")};
        // Gives the position of each id in the page, always in the order v1 to v4 and with -1 for
        // a missing one. So at[0] is where v1 stands, whatever row that is.
        auto order = [](const QString &html) {
            QList<int> at;
            for (const char *id : {"v1", "v2", "v3", "v4"})
                at << html.indexOf(QStringLiteral("video_id=") + QLatin1String(id));
            return at;
        };
        TreeYouTube list;
        QList<Video *> plain;
        for (const auto &video : videos)
            plain << video.data();
        list.showVideos(plain);
        QList<int> at = order(list.shownHtml());
        // Asked before the order, because -1 is smaller than any position and a missing first row
        // would pass as being in front.
        QVERIFY(!at.contains(-1));
        QVERIFY(at[0] < at[1] && at[1] < at[2] && at[2] < at[3]);

        // The same list object is filled a second time, so the page has to be read again for the
        // new positions.
        list.showVideosByTitle(videos);
        at = order(list.shownHtml());
        QVERIFY(!at.contains(-1));
        // Alpha, Bravo, charlie, delta.
        QVERIFY(at[1] < at[3] && at[3] < at[2] && at[2] < at[0]);
    }

    void rowCommandsReachTheWindow()
    {
        // The list is never given this window but its commands arrive there, so the window has to
        // live as long as the list is used.
        FakeMainWindow window;
        TreeYouTube list;
        QSignalSpy downloads(&list, &TreeYouTube::signal_downloadVideo);
        // Starts as true so that the handler has to clear it. A row link is a command and must not
        // be followed as a page.
        bool accept = true;
        {
            // Answers the menu in place of a user and lasts to the end of the block. Without it
            // the menu would wait for a click.
            QT_EXT::ScopedMenuPicks picks;
            picks.pick({"Mini player"});
            list.handleNavigation(TreeYouTube::rowLink(QStringLiteral("a_b"), QStringLiteral("cmd6")), accept);
            QVERIFY(!accept);
            QCOMPARE(picks.count(), 1);
            QStringList texts;
            for (const auto &e : picks.last().entries)
                texts << (e.separator ? QStringLiteral("-") : e.text);
            QCOMPARE(texts, (QStringList{"Default browser", "-", "VLC player", "-", "Mini player"}));
        }
        // The id has an underscore and must arrive whole. Mini player is passed on as the number
        // 2.
        QCOMPARE(window.calls("playYouTubeUrl"), (QList<QVariantList>{{"a_b", 2}}));
        accept = true;
        // These three commands open no menu. cmd2 and cmd3 call the window directly, while cmd4
        // leaves through the list's own signal with the full watch address.
        list.handleNavigation(TreeYouTube::rowLink(QStringLiteral("abc"), QStringLiteral("cmd2")), accept);
        list.handleNavigation(TreeYouTube::rowLink(QStringLiteral("abc"), QStringLiteral("cmd3")), accept);
        list.handleNavigation(TreeYouTube::rowLink(QStringLiteral("abc"), QStringLiteral("cmd4")), accept);
        QCOMPARE(window.calls("addVideoToWishList"), (QList<QVariantList>{{"abc"}}));
        QCOMPARE(window.calls("removeVideoFromWishList"), (QList<QVariantList>{{"abc"}}));
        QCOMPARE(downloads.count(), 1);
        QCOMPARE(downloads.first().first().toString(), m_site->baseUrl() + QStringLiteral("/watch?v=abc"));
        // A page of another site offers no menu.
        QVERIFY(!list.openVideo(QStringLiteral("http://elsewhere.example/watch?v=abc"), QString(), 0));
        // The id ends at the next parameter, so xyz&t=3 gives xyz. The window may get the command
        // a little later, hence the retrying compare.
        QVERIFY(list.openVideo(m_site->baseUrl() + QStringLiteral("/watch?v=xyz&t=3"), QString(), 3));
        QTRY_COMPARE(window.count("videoPlayerCommand"), 1);
        QCOMPARE(window.calls("videoPlayerCommand").first(), (QVariantList{0u, "xyz", false}));
        QCOMPARE(list.currentTitle(), m_site->baseUrl() + QStringLiteral("/v/xyz"));
    }

    void searchWaitsForThePageAndTheRelatedListForAVideo()
    {
        FakeMainWindow window;
        m_site->setFeed({entry("abc", "First")});
        TreeYouTubeSearch list;
        QSignalSpy status(&list, &TreeYouTube::signal_updateStatusText);
        // Before the page is there the search waits for it.
        list.search(QStringLiteral("Rock & Roll"), true);
        QVERIFY(list.isSearchPending());
        // Comes after search() but before the event loop runs. The search is still pending then,
        // so its Loading... is the first text caught, and an empty text clears it at the end.
        list.enableStatusMessages();
        QTRY_VERIFY(list.shownHtml().contains(QStringLiteral("video_id=abc")));
        QCOMPARE(m_site->searches(), QStringList{"Rock & Roll"});
        QCOMPARE(status.first().at(1).toString(), QStringLiteral("Loading..."));
        QCOMPARE(status.last().at(1).toString(), QString());
        // The related list asks for the window's video; without one it says so.
        TreeYouTubeRelated related;
        // Presses OK on the message box, which would otherwise block the test.
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        related.showRelated();
        QCOMPARE(boxes.last().text, QStringLiteral("No YouTube video found"));
        window.playingVideoId = QStringLiteral("abc");
        related.showRelated();
        QTRY_VERIFY(related.shownHtml().contains(QStringLiteral("video_id=abc")));
        // The list's pictures may be asked for after it.
        QVERIFY(m_site->http().requestCount("/feeds/api/videos/abc/related") >= 1);
    }

    void panelsAboveTheLists()
    {
        YouTubeSearchPanel search;
        QCOMPARE(search.objectName(), QStringLiteral("YouTubeSearchPanel"));
        YouTubeRelatedPanel related;
        related.resize(400, 40);
        QCOMPARE(related.objectName(), QStringLiteral("YouTubeRelatedPanel"));
        // isHidden() is asked because the panel itself is never shown. isVisible() would be false
        // for every child and prove nothing.
        QVERIFY(related.searchEdit()->isHidden());
        QCOMPARE(related.searchButton()->text(), QStringLiteral("Show Related Videos"));
        QCOMPARE(related.searchButton()->geometry().left(), 0);
        QCOMPARE(related.searchButton()->width(), 160);
    }

    void downloadedVideosOpenOnADoubleClick()
    {
        // Catches file addresses, so that the double click below starts no player on the machine
        // running the test.
        TestSupport::UrlCapture urls({"file"});
        const QString folder = AppSettings::instance().GetVideoRecordingsFolder();
        // Creates the recordings folder along with the subfolder. With the file below, that makes
        // the two rows waited for later.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/older")));
        QFile file(folder + QStringLiteral("/Alpha_abc.mp4"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mp4");
        file.close();
        TreeVideoRecordings tree;
        tree.setupView();
        QVERIFY(tree.isAnimated());
        QCOMPARE(tree.indentation(), 10);
        QVERIFY(tree.isSortingEnabled());
        // The plain view of the same folder has nothing of its own.
        VideoRecordingsView plain;
        QVERIFY(!plain.model());
        // An invalid index before a folder is loaded must open nothing. The count of 0 further
        // down covers this call as well.
        tree.slot_DoubleClicked(QModelIndex());
        tree.loadFolder();
        QFileSystemModel *model = tree.fileModel();
        // QFileSystemModel reads folders in a thread of its own, so the rows appear only after the
        // event loop has run.
        QTRY_COMPARE(model->rowCount(tree.rootIndex()), 2);
        tree.slot_DoubleClicked(model->index(folder + QStringLiteral("/older")));
        QCOMPARE(urls.count(), 0);
        tree.slot_DoubleClicked(model->index(file.fileName()));
        QCOMPARE(urls.count(), 1);
        QCOMPARE(urls.last().toLocalFile(), file.fileName());
    }
};

// The tests create widgets and so need an application object, which this macro sets up. The moc
// file is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestYouTube)
#include "tst_youtube.moc"
