// The video player's parts on their own: the page views' script queue and
// bridges, the history, the watch-page reader, the format chooser, the list
// views and the download panel, against the fake video site.
#include "playertesthelpers.h"

#include "commandlink.h"
#include "environment.h"
#include "fakecompanion.h"
#include "fakevideosite.h"
#include "ipcsocket.h"
#include "jsonvariant.h"
#include "messageboxes.h"
#include "requirements.h"
#include "smalldialogs.h"
#include "videodownloadpanel.h"
#include "videoentry.h"
#include "videohtmlinfo.h"
#include "videolistbrowser.h"
#include "videoplayerbrowser.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QVariantMap>

using PlayerTest::pageCalls;
using PlayerTest::PlayerSettings;
using PlayerTest::waitForCalls;
using TestSupport::FakeVideoSite;

namespace {

// Builds count entries, oldest first: v0 titled T0, then v1 titled T1 and so on. The one arg()
// call fills both %1 places, so an id and its title share their number.
VideoHistory historyOf(int count)
{
    VideoHistory history;
    for (int i = 0; i < count; ++i) {
        auto entry = VideoEntryPtr::create();
        entry->fromJson(QStringLiteral("{\"id\":\"v%1\",\"title\":\"T%1\"}").arg(i));
        history.append(entry);
    }
    return history;
}

// Keeps the order in which the JSON lists its entries, which lets a test check sorting as well as
// the number of entries.
QStringList historyIds(const QString &json)
{
    QStringList ids;
    for (const QVariant &entry : QT_EXT::parseJson(json).toMap().value(QStringLiteral("entry")).toList())
        ids << entry.toMap().value(QStringLiteral("id")).toString();
    return ids;
}

// One row per format, as in "18 MP4 360 .mp4". A format without a name shows "-", so a missing
// name is visible in the comparison.
QStringList formatRows(const VideoFormats &formats)
{
    QStringList rows;
    for (const VideoFormatPtr &f : formats)
        rows << QStringLiteral("%1 %2 %3").arg(f->itag).arg(f->name.isEmpty() ? QStringLiteral("-") : f->name, f->extension);
    return rows;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot named with "_data"
// supplies the rows for the slot of the same name. All tests share one fake site, so a test sets
// up the pages and answers it needs itself.
class TestPlayerParts : public QObject
{
    Q_OBJECT

    FakeVideoSite m_site;
    // Created only once the site listens, because it needs the site's address. It lives as long as
    // the test object, so the settings folder stays redirected for every test.
    std::unique_ptr<PlayerSettings> m_settings;

private slots:
    void initTestCase()
    {
        // If listening fails, QVERIFY leaves initTestCase() and QtTest runs none of the tests.
        QVERIFY(m_site.listen());
        m_settings = std::make_unique<PlayerSettings>(m_site.baseUrl());
    }

    // Scripts asked for before the load run one second after it, in order;
    // after it at once; a reload makes them wait again.
    void scriptQueue()
    {
        AppBrowser view;
        QSignalSpy ready(&view, &AppBrowser::signal_browserReady);
        // The event loop has not run yet when the three scripts are handed over, so the page
        // cannot have finished loading and all of them have to queue.
        view.openUrl(m_site.baseUrl() + QStringLiteral("/ondavia/yt_videos.html"));
        for (const char *name : {"a", "b", "c"})
            view.runScript(QStringLiteral("calls.push('%1')").arg(QLatin1String(name)));
        QVERIFY(ready.wait(10000));
        QElapsedTimer sinceLoad;
        // The stopwatch starts just after the load signal was handled, slightly later than the
        // one-second delay itself; the check for 900 ms instead of 1000 leaves room for that and
        // for timer tolerance.
        sinceLoad.start();
        // Read straight after the load signal: the page is there, but none of the queued scripts
        // may have run.
        QVERIFY(pageCalls(view).isEmpty());
        QVERIFY(waitForCalls(view, 3, 5000));
        QVERIFY2(sinceLoad.elapsed() >= 900, qPrintable(QString::number(sinceLoad.elapsed())));
        QCOMPARE(pageCalls(view), (QStringList{"a", "b", "c"}));
        QVERIFY(view.pendingScripts().isEmpty());

        view.runScript(QStringLiteral("calls.push('now')"));
        // No wait in between, so this passes only if runScript() runs the script before it
        // returns.
        QCOMPARE(pageCalls(view).last(), QStringLiteral("now"));

        view.reload();
        // The loaded state has to drop at once, not when the new load ends; otherwise the next
        // script would run in the page that is about to go away.
        QVERIFY(!view.isPageLoaded());
        view.runScript(QStringLiteral("calls.push('after reload')"));
        QVERIFY(ready.wait(10000));
        sinceLoad.restart();
        QVERIFY(waitForCalls(view, 1, 5000));
        QVERIFY(sinceLoad.elapsed() >= 900);
        // The log belongs to the page and starts empty again after the reload, so the four earlier
        // calls are gone and one call is the whole log.
        QCOMPARE(pageCalls(view), QStringList{"after reload"});
    }

    // The notify column is the number signal_NotifyServer carries: 3, 4 and 8 for playing, paused
    // and ended, 0 for the other states. A state with 0 still sends the signal.
    void playerStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("notify");
        QTest::newRow("playing") << 1 << "Playing" << 3u;
        QTest::newRow("paused") << 2 << "Paused" << 4u;
        QTest::newRow("buffering") << 3 << "Buffering..." << 0u;
        QTest::newRow("cued") << 5 << "Waiting" << 0u;
        QTest::newRow("not started") << -1 << "" << 0u;
        QTest::newRow("ended") << 0 << "" << 8u;
    }
    void playerStates()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(uint, notify);
        VideoPlayerBrowser view;
        // A new view already reports -1, so the "not started" row also checks that reporting an
        // unchanged state emits both signals.
        QCOMPARE(view.playerState(), -1);
        QSignalSpy status(&view, &VideoPlayerBrowser::signal_statusChange);
        QSignalSpy notified(&view, &AppBrowser::signal_NotifyServer);
        view.slot_PlayerStateChange(state);
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.first().at(0).toInt(), state);
        QCOMPARE(status.first().at(1).toString(), text);
        QCOMPARE(notified.size(), 1);
        QCOMPARE(notified.first().at(0).toUInt(), notify);
        QCOMPARE(view.playerState(), state);
    }

    // Code 150 has no text of its own, yet the error signal must still come once, with an empty
    // string.
    void playerErrors_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << 2 << "Invalid video id";
        QTest::newRow("100") << 100 << "Video not found";
        QTest::newRow("101") << 101 << "Video not allowed";
        QTest::newRow("150") << 150 << "";
    }
    void playerErrors()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        VideoPlayerBrowser view;
        QSignalSpy errors(&view, &VideoPlayerBrowser::signal_Error);
        view.slot_PlayerError(code);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(1).toString(), text);
    }

    // Ids with an apostrophe, a backslash or a line separator reach the
    // page function unchanged, and nothing else runs; an unknown id is the
    // page's error 100.
    void idsReachThePage()
    {
        VideoPlayerBrowser view;
        QSignalSpy ready(&view, &AppBrowser::signal_browserReady);
        QSignalSpy errors(&view, &VideoPlayerBrowser::signal_Error);
        view.stopPlayer();
        // Without a page the calls only queue. One stopPlayer() makes two scripts, and the stop
        // has to come before the clear.
        QCOMPARE(view.pendingScripts(), (QStringList{"stopPlayer()", "clearPlayer()"}));
        view.openUrl(m_site.baseUrl() + QStringLiteral("/ytplayer_simple.html"));
        QVERIFY(ready.wait(10000));
        // Once both queued calls are logged the queue has drained, so the calls below run at once
        // and their log can be compared without another wait.
        QVERIFY(waitForCalls(view, 2));
        // Each id would break a carelessly quoted script: the apostrophe ends the string, the
        // backslash starts an escape, and U+2028 counts as a line end in older JavaScript strings.
        const QStringList ids{QStringLiteral("it's"), QStringLiteral("back\\slash"),
                              QStringLiteral("line") + QChar(0x2028) + QStringLiteral("sep</script>")};
        for (const QString &id : ids)
            view.loadPlayer(id);
        view.requestVideoTitle(ids.first());
        QStringList expected{"stopPlayer", "clearPlayer"};
        for (const QString &id : ids)
            expected << QStringLiteral("loadPlayer:") + id;
        expected << QStringLiteral("getVideoTitle:") + ids.first();
        QCOMPARE(pageCalls(view), expected);
        // One error for each of the three loadPlayer() calls; asking for the title adds none.
        QCOMPARE(errors.size(), 3);
        QCOMPARE(errors.first().at(0).toInt(), 100);
    }

    void history()
    {
        const VideoHistory sixty = historyOf(60);
        QString json;
        // The newest entries come first and the limit drops the oldest: of v0 to v59, a limit of
        // 50 keeps v59 down to v10.
        videoHistoryToJson(sixty, json, 50);
        QStringList ids = historyIds(json);
        QCOMPARE(ids.size(), 50);
        QCOMPARE(ids.first(), QStringLiteral("v59"));
        QCOMPARE(ids.last(), QStringLiteral("v10"));
        // A limit of 0 means no limit, so all 60 entries are written.
        videoHistoryToJson(sixty, json, 0);
        QCOMPARE(historyIds(json).size(), 60);
        // Pins the exact text as well: no spaces, keys in alphabetical order, and a missing
        // duration written as an empty string.
        QVERIFY2(json.startsWith(QStringLiteral("{\"entry\":[{\"duration\":\"\",\"id\":\"v59\",\"thumbnail\"")),
                 qPrintable(json.left(80)));

        // An empty history leaves the output string as it was, so a caller that reuses a string
        // cannot take it for an empty list.
        QString untouched = QStringLiteral("before");
        videoHistoryToJson(VideoHistory(), untouched, 20);
        QCOMPARE(untouched, QStringLiteral("before"));

        VideoEntry entry;
        entry.fromJson(QStringLiteral("{\"id\":\"a\",\"duration\":125,\"extra\":\"x\"}"));
        // A duration given as a JSON number is read as text, and the unknown key "extra" does no
        // harm.
        QCOMPARE(entry.duration(), QStringLiteral("125"));
        // The same entry is read again on purpose: fields absent from the new JSON must be
        // cleared, not kept from the previous read.
        entry.fromJson(QStringLiteral("{}"));
        QVERIFY(entry.id().isEmpty() && entry.duration().isEmpty());
        entry.fromJson(QStringLiteral("not json"));
        QVERIFY(entry.id().isEmpty());

        // The list is now v0, v1, v2 and a second v0 titled "newer". Lookup is case-sensitive and
        // returns the first match; removal takes out only that one, after which the later v0 is
        // found.
        VideoHistory twice = historyOf(3);
        auto again = VideoEntryPtr::create();
        again->fromJson(QStringLiteral("{\"id\":\"v0\",\"title\":\"newer\"}"));
        twice.append(again);
        QVERIFY(!findVideo(twice, QStringLiteral("V0")));
        QCOMPARE(findVideo(twice, QStringLiteral("v0"))->title(), QStringLiteral("T0"));
        QVERIFY(removeVideo(twice, QStringLiteral("v0")));
        QCOMPARE(findVideo(twice, QStringLiteral("v0"))->title(), QStringLiteral("newer"));
        QVERIFY(!removeVideo(twice, QStringLiteral("none")));
    }

    // In the sample lists a comma separates formats and "&" separates the fields of one format.
    // The expected rows are in the form formatRows() produces.
    void watchPages_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QStringList>("formats");
        QTest::newRow("18 and 22") << FakeVideoSite::watchPageJson("itag=18&url=a,itag=22&url=b")
                                   << QStringList{"18 MP4 360 .mp4", "22 MP4 720 .mp4"};
        // A format without an itag is not dropped: it gets itag 0, no name and the extension .mp4.
        QTest::newRow("no itag") << FakeVideoSite::watchPageJson("url=a") << QStringList{"0 - .mp4"};
        QTest::newRow("same itag twice") << FakeVideoSite::watchPageJson("itag=5&url=a,itag=5&url=b")
                                         << QStringList{"5 FLV 240 .flv"};
        QTest::newRow("\\u0026 splits") << FakeVideoSite::watchPageJson("itag=34\\u0026url=a")
                                        << QStringList{"34 FLV 360 .flv"};
        QTest::newRow("\\u003d stays") << FakeVideoSite::watchPageJson("itag\\u003d18&url\\u003da")
                                       << QStringList();
        QTest::newRow("WebM kept unnamed") << FakeVideoSite::watchPageJson("itag=43&url=a")
                                           << QStringList{"43 - .mp4"};
        QTest::newRow("marker form") << FakeVideoSite::watchPageMarker("itag=37&url=a,itag=38&url=b")
                                     << QStringList{"37 MP4 1080 .mp4", "38 MP4 Original .mp4"};
        QTest::newRow("empty page") << QByteArray() << QStringList();
        // An encoded "&" stays inside its value: the address is "&" itself.
        QTest::newRow("encoded ampersand in a value") << FakeVideoSite::watchPageJson("url=%26&itag=5")
                                                      << QStringList{"5 FLV 240 .flv"};
    }
    void watchPages()
    {
        QFETCH(QByteArray, page);
        QFETCH(QStringList, formats);
        m_site.setWatchPage(QStringLiteral("w1"), page);
        VideoHtmlInfo reader;
        QSignalSpy ready(&reader, &VideoHtmlInfo::signal_Ready);
        reader.requestVideoPage(QStringLiteral("w1"));
        QVERIFY(ready.wait(10000));
        QCOMPARE(formatRows(reader.formats()), formats);
        // Each format carries the whole page it came from; downloadThroughService() shows that
        // text being sent on to the address service.
        for (const VideoFormatPtr &f : reader.formats())
            QCOMPARE(f->page, QString::fromUtf8(page));
    }

    void valuesDecodedOnce()
    {
        VideoHtmlInfo reader;
        // Decoded once, the itag reads "%31%38", no number; twice it would
        // read 18.
        reader.readPage(QString::fromUtf8(FakeVideoSite::watchPageJson("url=x%2526y&itag=%2531%2538")));
        QCOMPARE(reader.formats().size(), 1);
        // An itag that is not a number counts as 0, so the format is found under 0 and not under
        // 18.
        QVERIFY(reader.format(0));
        QVERIFY(!reader.format(18));
        QCOMPARE(VideoHtmlInfo::decodeEscapes(QStringLiteral("a\\u0026b\\u003dc\\u0041")), QStringLiteral("a&b\\u003dcA"));
    }

    void formatChooser()
    {
        VideoHtmlInfo reader;
        // The itags are deliberately out of order, and 45 and 43 are ones the dialog gives no row
        // of their own.
        reader.readPage(QString::fromUtf8(FakeVideoSite::watchPageJson(
            "itag=45&url=a,itag=38&url=a,itag=37&url=a,itag=35&url=a,itag=34&url=a,itag=22&url=a,itag=18&url=a,"
            "itag=5&url=a,itag=43&url=a")));
        VideoFormatDlg dialog;
        dialog.setFormats(reader.formats());
        // The rows follow the dialog's order, not the page's: itag 5 comes first although it is
        // next to last in the page, and MP3 closes the list.
        QCOMPARE(dialog.entries(), (QStringList{"FLV 240", "MP4 360", "MP4 720", "FLV 360", "FLV 480", "MP4 1080",
                                                "MP4 Original", "MP3"}));
        // Has to exist before the click, so that the message box is recorded here and the click
        // returns without a user's answer.
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto *download = dialog.findChild<QPushButton *>(QStringLiteral("btDownload"));
        dialog.show();
        download->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("No format selected"));
        // Download without a selection must leave the dialog open for another try.
        QVERIFY(dialog.isVisible());
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lwFormats"));
        // Row 1 is "MP4 360", which is itag 18.
        list->setCurrentRow(1);
        download->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedFormat()->itag, 18);

        VideoFormatDlg empty;
        empty.setFormats(VideoFormats());
        // The placeholder is a row like any other and can be selected. Download then accepts the
        // dialog with no format, so a caller has to check selectedFormat() for null even after
        // Accepted.
        QCOMPARE(empty.entries(), QStringList{"Nothing found"});
        empty.findChild<QListWidget *>(QStringLiteral("lwFormats"))->setCurrentRow(0);
        empty.findChild<QPushButton *>(QStringLiteral("btDownload"))->click();
        QCOMPARE(empty.result(), int(QDialog::Accepted));
        QVERIFY(!empty.selectedFormat());

        // A double click on a format downloads it; Close chooses nothing.
        VideoFormatDlg twice;
        twice.setFormats(reader.formats());
        twice.show();
        auto *formats = twice.findChild<QListWidget *>(QStringLiteral("lwFormats"));
        // The row is made current first, so the signal carries the index a real double click on it
        // would.
        formats->setCurrentRow(1);
        emit formats->doubleClicked(formats->currentIndex());
        QCOMPARE(twice.result(), int(QDialog::Accepted));
        QCOMPARE(twice.selectedFormat()->itag, 18);
        VideoFormatDlg closed;
        closed.setFormats(reader.formats());
        closed.show();
        closed.findChild<QPushButton *>(QStringLiteral("btClose"))->click();
        QCOMPARE(closed.result(), int(QDialog::Rejected));
        QVERIFY(!closed.isVisible());
    }

    // The file name dialog: OK takes the edited path, Cancel leaves it.
    void fileNameDialog_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << int(QDialog::Accepted);
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << int(QDialog::Rejected);
    }
    void fileNameDialog()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        InputDlg dialog(nullptr, QStringLiteral("/tmp/a.mp4"));
        QCOMPARE(dialog.text(), QStringLiteral("/tmp/a.mp4"));
        dialog.setText(QStringLiteral("/tmp/b.mp4"));
        dialog.show();
        dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::StandardButton(button))
            ->click();
        QCOMPARE(dialog.result(), result);
        QVERIFY(!dialog.isVisible());
        // The edited path is returned after Cancel too; only result() tells whether it was
        // confirmed.
        QCOMPARE(dialog.text(), QStringLiteral("/tmp/b.mp4"));
    }

    // Related videos of the same id run once, with Ctrl again; a search
    // with Ctrl is the most popular list and is remembered as searched.
    void listRequests()
    {
        // Checked before the event loop runs: the list page has not loaded.
        VideoListBrowser list;
        // Of the two plain requests for "abc" only the first queues a script; the one with Ctrl
        // queues the second relatedVideos('abc').
        list.relatedVideos(QStringLiteral("abc"));
        list.relatedVideos(QStringLiteral("abc"));
        {
            QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
            list.relatedVideos(QStringLiteral("abc"));
            list.searchVideos(QStringLiteral("it's"));
        }
        // Queues nothing, because the search with Ctrl already stored "it's" as the last search;
        // "new" differs and does queue.
        list.searchVideos(QStringLiteral("it's"));
        list.searchVideos(QStringLiteral("new"));
        // These three list numbers add a single script between them, topRatedVideos(), and the
        // empty video list adds none.
        list.showTopList(0);
        list.showTopList(6);
        list.showTopList(4);
        list.loadVideos(QString());
        QCOMPARE(list.pendingScripts(), (QStringList{"relatedVideos('abc')", "relatedVideos('abc')",
                                                     "mostPopularVideos()", "searchVideos('new')",
                                                     "topRatedVideos()"}));
        QVERIFY(list.jsonText().isEmpty());
    }

    // "<dir>" and "<movies>" are placeholders, since the temporary folder is made anew for each
    // row and its path is not known here.
    void downloadPaths_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << "<dir>" << "Title" << QStringList() << "<dir>/Title.mp4";
        QTest::newRow("taken once") << "<dir>" << "Title" << QStringList{"Title.mp4"} << "<dir>/Title (1).mp4";
        QTest::newRow("taken twice") << "<dir>" << "Title" << QStringList{"Title.mp4", "Title (1).mp4"}
                                     << "<dir>/Title (2).mp4";
        // Ten names in use, so the search for a free number has to go on into two digits.
        QTest::newRow("ten taken") << "<dir>" << "T"
                                   << QStringList{"T.mp4", "T (1).mp4", "T (2).mp4", "T (3).mp4", "T (4).mp4",
                                                  "T (5).mp4", "T (6).mp4", "T (7).mp4", "T (8).mp4", "T (9).mp4"}
                                   << "<dir>/T (10).mp4";
        // Without a title the name is made of the date and time, with "-" for the colons, then "_"
        // and the video id.
        QTest::newRow("no title") << "<dir>" << "" << QStringList() << "<dir>/Fri Mar 1 12-30-45 2024_vid.mp4";
        // A folder that does not exist is replaced by the user's movies folder. The row counts on
        // no Title.mp4 being there, as a taken name would get a number.
        QTest::newRow("missing folder") << "<dir>/missing" << "Title" << QStringList() << "<movies>/Title.mp4";
    }
    void downloadPaths()
    {
        QFETCH(QString, folder);
        QFETCH(QString, title);
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        for (const QString &name : present) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Stops the clock at a known moment, which makes the name in the "no title" row
        // predictable.
        QT_EXT::ScopedClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 30, 45)));
        DownloadRequest request;
        request.videoId = QStringLiteral("vid");
        request.folder = QString(folder).replace(QLatin1String("<dir>"), dir.path());
        request.fileBaseName = title;
        request.format.extension = QStringLiteral(".mp4");
        QCOMPARE(VideoDownloadPanel::targetPath(request),
                 QString(expected).replace(QLatin1String("<dir>"), dir.path()).replace(QLatin1String("<movies>"), movies));
    }

    // The address service's second URL is the one fetched; an answer
    // without one after one that had it is "No download URL found".
    void downloadThroughService()
    {
        // Declared first and so destroyed last, after the companion and the channel further down.
        TestSupport::ScopedSocketFolder sockets;
        const QByteArray clip(4096, 'c');
        m_site.setPlayerVideo(QStringLiteral("s1"), QStringLiteral("Clip"), clip);
        // The answers are used up in order: the first download gets two URLs, the second none.
        // Nothing is expected to listen on port 1, so fetching the first URL would not produce the
        // clip.
        m_site.setDownloadAnswers({FakeVideoSite::downloadAnswer({QStringLiteral("http://127.0.0.1:1/none"),
                                                                  m_site.clipUrl(QStringLiteral("s1"))}),
                                   FakeVideoSite::downloadAnswer({})});
        QTemporaryDir dir;
        VideoDownloadPanel panel;
        QSignalSpy finished(&panel, &VideoDownloadPanel::signal_downloadFinished);
        QSignalSpy progress(&panel, &VideoDownloadPanel::signal_downloadProgress);
        DownloadRequest request;
        request.videoId = QStringLiteral("s1");
        request.folder = dir.path();
        request.fileBaseName = QStringLiteral("Clip");
        request.thumbnail = QStringLiteral("http://thumb/1.jpg");
        request.format.itag = 18;
        request.format.extension = QStringLiteral(".mp4");
        request.format.page = QStringLiteral("the page & its text");
        // The false returned here is no failure, and neither is the false in the finished signal:
        // the file is complete all the same.
        QVERIFY(!panel.download(request, nullptr, false));
        // Read before the event loop runs again, so the progress text must be sent from within
        // download().
        QCOMPARE(progress.first().first().toString(), QStringLiteral("Downloading..."));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(m_site.downloadPages(), QStringList{"the page & its text"});
        QFile saved(dir.filePath(QStringLiteral("Clip.mp4")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), clip);
        QCOMPARE(panel.files(), QStringList{saved.fileName()});

        // Progress with small totals, or nothing received, changes nothing.
        const QString status = panel.statusText();
        // The first call has a total of only 1024 bytes, the second has received nothing of 5000;
        // both must leave the status text alone.
        panel.slot_readProgress(10, 1024);
        panel.slot_readProgress(0, 5000);
        QCOMPARE(panel.statusText(), status);

        // Ctrl and a double click hand the file to the main program.
        TestSupport::FakeCompanion mainProgram(QStringLiteral("Ondavia"));
        QT_EXT::IPCSocket channel(nullptr, QString());
        CommandLink::setChannel(&channel);
        auto *files = panel.findChild<QListWidget *>(QStringLiteral("lwFiles"));
        files->setCurrentRow(0);
        {
            QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
            panel.slot_fileDoubleClicked(files->currentIndex());
        }
        QVERIFY(mainProgram.waitForMessages(1));
        const QString message = mainProgram.messages().first();
        // The message is a number, "|" and a JSON object; mid(3) below skips the three characters
        // "12|". QVariantMap sorts its keys, so their order in the message does not matter.
        QVERIFY(message.startsWith(QStringLiteral("12|")));
        const QVariantMap object = QT_EXT::parseJson(message.mid(3)).toMap();
        QCOMPARE(object.keys(), (QStringList{"thumbnail", "title", "url"}));
        // The url handed over is the path of the saved file, not the address it was downloaded
        // from.
        QCOMPARE(object.value("url").toString(), saved.fileName());
        QCOMPARE(object.value("title").toString(), QStringLiteral("Clip"));
        // CommandLink holds a pointer to the local channel, so it is cleared before the channel
        // goes out of scope.
        CommandLink::setChannel(nullptr);

        QT_EXT::ScopedMessageBoxAnswers boxes;
        request.fileBaseName = QStringLiteral("Second");
        // Same video, new file name: this request meets the second answer, the one without URLs.
        panel.download(request, nullptr, false);
        QVERIFY(QTest::qWaitFor([&]() { return boxes.count() > 0; }, 10000));
        QCOMPARE(boxes.last().text, QStringLiteral("No download URL found"));
        // A download that gets no address must not leave an empty file behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Second.mp4"))));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc code has to be included below,
// after the definition.
QTEST_MAIN(TestPlayerParts)
#include "tst_playerparts.moc"
