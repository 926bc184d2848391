// The player's real window offscreen, on the fake video site and a fake main
// program: a video sent by the main program plays and is reported, ends and
// asks for the next; search and play requests, the bookmark state, resizing,
// closing during a download and a download through the format chooser; a
// notice in place of the player when its site is not reached.
#include "playertesthelpers.h"

#include "commandlink.h"
#include "fakecompanion.h"
#include "fakeicyserver.h"
#include "fakevideosite.h"
#include "ipcsocket.h"
#include "jsonvariant.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "requirements.h"
#include "shownboxtext.h"
#include "ui_mainwindow.h"
#include "urlcapture.h"
#include "videodownloadpanel.h"
#include "videolistbrowser.h"
#include "videoplayerbrowser.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebFrame>

#include <memory>

using PlayerTest::pageCalls;
using PlayerTest::PlayerSettings;
using TestSupport::FakeCompanion;
using TestSupport::FakeVideoSite;

namespace {

const char PlayerName[] = "MiniVideoPlayerOD";

// Sent once the window has nothing on its way: when it arrives, every
// message the window sent before has arrived too.
bool marker(FakeCompanion &mainProgram)
{
    QT_EXT::IPCSocket *channel = CommandLink::channel();
    if (channel && !QTest::qWaitFor([channel]() { return channel->pendingSends() == 0; }, 10000))
        return false;
    QT_EXT::IPCSocket sender(nullptr, QString());
    return sender.sendCommand(99, QStringLiteral("marker"), QStringLiteral("Ondavia"))
        && mainProgram.waitForMessages(mainProgram.messages().size() + 1);
}

QStringList commandsOf(const QStringList &messages, const QString &prefix)
{
    QStringList out;
    for (const QString &m : messages) {
        if (m.startsWith(prefix))
            out << m;
    }
    return out;
}

// Answers the next modal dialog with what the test does to it.
void answerNextDialog(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, [act]() {
        QTest::qWaitFor([]() { return QApplication::activeModalWidget() != nullptr; }, 10000);
        if (QWidget *dialog = QApplication::activeModalWidget())
            act(dialog);
    });
}

} // namespace

class TestPlayerWindow : public QObject
{
    Q_OBJECT

    TestSupport::ScopedSocketFolder m_sockets;
    FakeVideoSite m_site;
    QByteArray m_clip;
    std::unique_ptr<PlayerSettings> m_settings;
    std::unique_ptr<FakeCompanion> m_main;
    std::unique_ptr<MainWindow> m_window;

    // A window whose player page has loaded and told the main program "23|".
    bool openWindow()
    {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        return m_main->waitForMessages(1, 20000) && m_main->messages().first() == QStringLiteral("23|");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.listen());
        if (!TestSupport::onCiMachine() && QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the clips");
        m_clip = FakeVideoSite::makeClip(2);
        QVERIFY2(!m_clip.isEmpty(), "ffmpeg made no Ogg Theora/Vorbis clip");
        m_site.setPlayerVideo(QStringLiteral("abc"), QStringLiteral("Alpha"), m_clip);
        m_site.setPlayerVideo(QStringLiteral("def"), QStringLiteral("Delta"), m_clip);
    }

    void init()
    {
        m_settings = std::make_unique<PlayerSettings>(m_site.baseUrl());
        m_main = std::make_unique<FakeCompanion>(QStringLiteral("Ondavia"));
    }

    void cleanup()
    {
        m_window.reset();
        m_main.reset();
        m_settings.reset();
    }

    // "3|abc" plays the clip: the title says "Loading player...", 14 comes a
    // second after the video object, 3 when it plays; at its end 4 at once,
    // 24 two seconds later, and the window is minimised.
    // A player site that answers with an error or cannot be reached: the
    // page is a notice saying so, never the server's own error page, and a
    // video the main program sends says the site is not reached instead of
    // "Loading player...".
    void siteNotReachedShowsANotice_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not found") << "@site/nothing-here" << "404";
        QTest::newRow("refused") << "http://127.0.0.1:@refused" << "refused";
    }

    void siteNotReachedShowsANotice()
    {
        QFETCH(QString, site);
        QFETCH(QString, reason);
        site.replace(QStringLiteral("@site"), m_site.baseUrl());
        site.replace(QStringLiteral("@refused"), QString::number(TestSupport::FakeIcyServer::refusedPort()));
        m_settings = std::make_unique<PlayerSettings>(site);
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QWebFrame *frame = m_window->playerView()->page()->mainFrame();
        QTRY_COMPARE_WITH_TIMEOUT(frame->title(), QStringLiteral("The player site cannot be reached"), 15000);
        const QString text = frame->toPlainText();
        QVERIFY2(text.contains(reason, Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("PlayerSiteUrl")), qPrintable(text));
        auto *status = m_window->findChild<QLabel *>(QStringLiteral("lblStatus"));
        QVERIFY(status);
        QVERIFY2(status->text().startsWith(QStringLiteral("The player site cannot be reached")), qPrintable(status->text()));

        QVERIFY(m_main->send(3, QStringLiteral("abc"), QLatin1String(PlayerName)));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->windowTitle(), QStringLiteral("Player site not reached"), 10000);
        QCOMPARE(frame->title(), QStringLiteral("The player site cannot be reached"));
    }

    void playsAVideoFromTheMainProgram()
    {
        QVERIFY(openWindow());
        const QString support = m_window->playerView()->page()->mainFrame()->evaluateJavaScript(
            QStringLiteral("document.createElement('video').canPlayType('video/ogg; codecs=\"theora, vorbis\"')")).toString();
        if (support != QLatin1String("probably"))
            ONDAVIA_MISSING("GStreamer's plugins (gstreamer1.0-plugins-base, -good) are needed to play Ogg clips");
        QSignalSpy titles(m_window.get(), &QWidget::windowTitleChanged);
        // The video is taken over when its title becomes the window's.
        QElapsedTimer sinceTakeOver;
        connect(m_window.get(), &QWidget::windowTitleChanged, this, [&sinceTakeOver](const QString &title) {
            if (title == QLatin1String("Alpha") && !sinceTakeOver.isValid())
                sinceTakeOver.start();
        });
        QVERIFY(m_main->send(3, QStringLiteral("abc"), QLatin1String(PlayerName)));
        QVERIFY(QTest::qWaitFor([&]() { return !commandsOf(m_main->messages(), "14|").isEmpty(); }, 15000));
        QVERIFY(sinceTakeOver.isValid());
        QVERIFY2(sinceTakeOver.elapsed() >= MainWindow::VideoChangedDelayMs - 100,
                 qPrintable(QString::number(sinceTakeOver.elapsed())));
        QCOMPARE(titles.first().first().toString(), QStringLiteral("Loading player..."));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Alpha"));
        const QString reported = commandsOf(m_main->messages(), "14|").first().mid(3);
        QCOMPARE(QT_EXT::parseJson(reported).toMap().value("id").toString(), QStringLiteral("abc"));
        QCOMPARE(m_window->currentVideoObject(), reported);

        QVERIFY(QTest::qWaitFor([&]() { return !commandsOf(m_main->messages(), "4|").isEmpty(); }, 20000));
        QCOMPARE(commandsOf(m_main->messages(), "3|"), QStringList{"3|" + reported});
        QCOMPARE(commandsOf(m_main->messages(), "4|"), QStringList{"4|" + reported});
        QVERIFY(commandsOf(m_main->messages(), "24|").isEmpty());
        QVERIFY(m_window->isMinimized());
        QVERIFY(QTest::qWaitFor([&]() { return !commandsOf(m_main->messages(), "24|").isEmpty(); }, 5000));

        // The same object again: taken over once, reported once. A report
        // goes out a fixed time after its take-over: a timer of that time,
        // started after the call, fires after any report the call asked for
        // (timers of one length fire in the order they were started), and
        // the marker then follows whatever that report sent.
        m_window->slot_videoChanged(reported);
        bool reportDue = false;
        QTimer::singleShot(MainWindow::VideoChangedDelayMs, this, [&reportDue] { reportDue = true; });
        QVERIFY(QTest::qWaitFor([&reportDue] { return reportDue; }, 10000));
        QVERIFY(marker(*m_main));
        QCOMPARE(commandsOf(m_main->messages(), "14|"), QStringList{"14|" + reported});
        QCOMPARE(commandsOf(m_main->messages(), "23|").size(), 1);
    }

    // A, B, A leaves the history B, A; a stored volume 0 is set once.
    void historyAndVolume()
    {
        QSettings().setValue(QStringLiteral("AppVolume"), 0);
        QVERIFY(openWindow());
        const auto object = [](const char *id) {
            return QStringLiteral("{\"id\":\"%1\",\"title\":\"T%1\",\"url\":\"u\"}").arg(QLatin1String(id));
        };
        m_window->slot_videoChanged(object("A"));
        m_window->slot_videoChanged(object("B"));
        m_window->slot_videoChanged(object("A"));
        QStringList ids;
        for (const VideoEntryPtr &entry : m_window->history())
            ids << entry->id();
        QCOMPARE(ids, (QStringList{"B", "A"}));
        QVERIFY(QTest::qWaitFor([&]() { return pageCalls(*m_window->playerView()).contains("setVideoVolume:0"); }, 5000));
        QCOMPARE(pageCalls(*m_window->playerView()).filter("setVideoVolume").size(), 1);
        m_window->slot_videoChanged(QStringLiteral("{\"title\":\"no id\"}"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("No video information found"));
    }

    // "Minimize" on a desktop without a tray (offscreen has none) leaves
    // the window on the task bar; "20" Search shows it with the text; "20"
    // Play without a VideoID loads the last requested video again.
    void requestObjects()
    {
        QVERIFY(openWindow());
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        m_window->form()->actionMinimize_to_tray->trigger();
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->isMinimized());
        QVERIFY(m_main->send(20, QStringLiteral("{\"Command\":\"Search\",\"Title\":\"abc\"}"), QLatin1String(PlayerName)));
        QVERIFY(QTest::qWaitFor([&]() { return !m_window->isMinimized(); }, 10000));
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->searchBox()->text(), QStringLiteral("abc"));
        QCOMPARE(m_window->pageStack()->currentWidget(), m_window->searchPage());
        QVERIFY(QTest::qWaitFor([&]() { return pageCalls(*m_window->searchPage()).contains("searchVideos:abc"); }, 10000));

        m_window->processCommand(3, QStringLiteral("def"));
        m_window->processCommand(20, QStringLiteral("{\"Command\":\"Play\",\"RecordingFolder\":\"/videos\"}"));
        QCOMPARE(m_window->recordingFolder(), QStringLiteral("/videos"));
        QVERIFY(QTest::qWaitFor([&]() { return pageCalls(*m_window->playerView()).filter("loadPlayer:def").size() == 2; }, 5000));
        m_window->processCommand(20, QStringLiteral("not json"));
        m_window->processCommand(10, QStringLiteral("anything"));
        QCOMPARE(pageCalls(*m_window->playerView()).filter("loadPlayer").size(), 2);
    }

    // Next says "Skipping..." and asks the main program for the next track.
    void nextButton()
    {
        QVERIFY(openWindow());
        QTest::mouseClick(m_window->form()->btNext, Qt::LeftButton);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Skipping..."));
        QVERIFY(marker(*m_main));
        QCOMPARE(commandsOf(m_main->messages(), "24|"), QStringList{"24|"});
    }

    // F4 swaps the player with the page shown before.
    void f4SwapsPages()
    {
        QVERIFY(openWindow());
        QTest::keyClick(m_window.get(), Qt::Key_F4);
        QCOMPARE(m_window->pageStack()->currentWidget(), m_window->playerView());
        m_window->pageStack()->setCurrentWidget(m_window->searchPage());
        QTest::keyClick(m_window.get(), Qt::Key_F4);
        QCOMPARE(m_window->pageStack()->currentWidget(), m_window->playerView());
        QTest::keyClick(m_window.get(), Qt::Key_F4);
        QCOMPARE(m_window->pageStack()->currentWidget(), m_window->searchPage());
    }

    // A dropped link plays its id; a link without one is "Not video found".
    void droppedLinks()
    {
        struct DropWindow : MainWindow
        {
            using MainWindow::dropEvent;
        };
        auto *window = new DropWindow;
        m_window.reset(window);
        window->show();
        QVERIFY(m_main->waitForMessages(1, 20000));
        const auto drop = [window](const QString &link) {
            QMimeData data;
            data.setUrls({QUrl(link)});
            QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            window->dropEvent(&event);
        };
        drop(m_site.baseUrl() + QStringLiteral("/watch?v=def&list=x"));
        QVERIFY(QTest::qWaitFor([&]() { return pageCalls(*window->playerView()).contains("loadPlayer:def"); }, 5000));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        drop(QStringLiteral("http://other/v="));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Not video found"));
    }

    void bookmarkState_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("Yes") << "Yes" << true;
        QTest::newRow("no") << "no" << true;
        QTest::newRow("empty") << "" << true;
    }
    void bookmarkState()
    {
        QFETCH(QString, answer);
        QFETCH(bool, enabled);
        if (!m_window)
            m_window = std::make_unique<MainWindow>();
        m_window->form()->actionBookmark->setEnabled(!enabled);
        m_window->processCommand(25, answer);
        QCOMPARE(m_window->form()->actionBookmark->isEnabled(), enabled);
    }

    // Three resizes within two seconds: one resizePlayer, two seconds later.
    void resizesOnce()
    {
        QVERIFY(openWindow());
        QTest::qWait(MainWindow::ResizeDelayMs + 200); // the first show's own resize
        const int before = pageCalls(*m_window->playerView()).filter("resizePlayer").size();
        QElapsedTimer clock;
        clock.start();
        m_window->resize(600, 420);
        m_window->resize(620, 430);
        m_window->resize(640, 440);
        QVERIFY(QTest::qWaitFor([&]() { return pageCalls(*m_window->playerView()).filter("resizePlayer").size() > before; }, 5000));
        QVERIFY(clock.elapsed() >= MainWindow::ResizeDelayMs - 100);
        m_window->resize(660, 450);
        QVERIFY(QTest::qWaitFor([&]() { return pageCalls(*m_window->playerView()).filter("resizePlayer").size() > before + 1; }, 5000));
        QCOMPARE(pageCalls(*m_window->playerView()).filter("resizePlayer").size(), before + 2);
    }

    // Closing while a download runs and answering No: the window stays and
    // says nothing to the main program; Stop puts the Stop button away.
    void closeWhileDownloading()
    {
        QVERIFY(openWindow());
        m_site.setDownloadPace(1024, 200);
        QTemporaryDir dir;
        DownloadRequest request;
        request.videoId = QStringLiteral("abc");
        request.folder = dir.path();
        request.fileBaseName = QStringLiteral("Slow");
        request.format.itag = 18;
        request.format.extension = QStringLiteral(".ogv");
        request.format.url = m_site.clipUrl(QStringLiteral("abc"));
        QVERIFY(m_window->downloadPanel()->download(request, nullptr, false));
        QVERIFY(QTest::qWaitFor([&]() { return m_window->form()->btStop->isVisibleTo(m_window.get()); }, 5000));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        boxes.answer(QT_EXT::MsgNo);
        m_window->close();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("You are currently download. Exit anyway?"));
        QVERIFY(m_window->isVisible());
        boxes.answer(QT_EXT::MsgYes);
        m_window->form()->btStop->click();
        QVERIFY(!m_window->downloadPanel()->isDownloading());
        QVERIFY(!m_window->form()->btStop->isVisibleTo(m_window.get()));
        QVERIFY(marker(*m_main));
        QVERIFY(commandsOf(m_main->messages(), "2|").isEmpty());
        m_site.setDownloadPace(0, 0);
    }

    // A download whose address query fails puts the window back as after
    // any end (no Stop button, Download, nothing "Connecting...") and says
    // why, also in the box.
    void failedAddressQuery_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("boxKind");
        QTest::addColumn<QString>("boxText"); // as the box shows it; empty: not compared
        QTest::addColumn<QString>("statusText");
        const int information = QT_EXT::MessageBoxRequest::Information;
        QTest::newRow("no address in the answer") << 200 << QByteArray("<streams></streams>") << information
                                                  << "No download URL found" << "No download URL found";
        QTest::newRow("not an answer of the service")
            << 200 << QByteArray("Busy <b>now</b> & later") << information << "Busy <b>now</b> & later"
            << "No download URL found";
        // The client shows the failed request's error itself; the status
        // lines give its text.
        QTest::newRow("the service fails") << 500 << QByteArray() << int(QT_EXT::MessageBoxRequest::Critical)
                                           << QString() << QString();
    }
    void failedAddressQuery()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(int, boxKind);
        QFETCH(QString, boxText);
        QFETCH(QString, statusText);
        QTemporaryDir dir;
        m_site.setWatchPage(QStringLiteral("abc"), FakeVideoSite::watchPageJson("itag=18&url=x"));
        m_site.setDownloadAnswer(answer);
        m_site.clearStatus("/youtubedownloadurl.aspx");
        if (status != 200)
            m_site.setStatus("/youtubedownloadurl.aspx", status);
        const auto serviceBack = qScopeGuard([this] { m_site.clearStatus("/youtubedownloadurl.aspx"); });
        QVERIFY(openWindow());
        m_window->processCommand(7, dir.path());
        m_window->slot_videoChanged(QStringLiteral("{\"id\":\"abc\",\"title\":\"Alpha\",\"url\":\"u\"}"));
        QSignalSpy ready(&m_window->pageReader(), &VideoHtmlInfo::signal_Ready);
        m_window->slot_videoChangedUrl(m_site.baseUrl() + QStringLiteral("/watch?v=abc"));
        QVERIFY(ready.wait(10000));

        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        answerNextDialog([](QWidget *chooser) {
            chooser->findChild<QListWidget *>(QStringLiteral("lwFormats"))->setCurrentRow(0);
            answerNextDialog([](QWidget *input) {
                input->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
            chooser->findChild<QPushButton *>(QStringLiteral("btDownload"))->click();
        });
        m_window->form()->actionDownload->trigger();
        QVERIFY(QTest::qWaitFor([&]() { return boxes.count() == 1; }, 15000));
        QCOMPARE(int(boxes.last().kind), boxKind);
        if (!boxText.isEmpty())
            QCOMPARE(TestSupport::shownBoxText(boxes.last().text), boxText);
        QVERIFY(!m_window->downloadPanel()->isDownloading());
        QVERIFY(!m_window->form()->btStop->isVisibleTo(m_window.get()));
        QCOMPARE(m_window->form()->actionDownload->text(), QStringLiteral("Download"));
        QVERIFY(!m_window->downloadPanel()->statusText().startsWith(QStringLiteral("Connecting")));
        const QString shown = m_window->form()->lblStatus->text();
        QVERIFY2(!shown.startsWith(QStringLiteral("Downloading")), qPrintable(shown));
        if (!statusText.isEmpty()) {
            QCOMPARE(shown, statusText);
            QCOMPARE(m_window->downloadPanel()->statusText(), statusText);
        } else {
            QVERIFY(!shown.isEmpty());
            QCOMPARE(m_window->downloadPanel()->statusText(), shown);
        }
    }

    // "Automatic" on with format 18 found downloads without a question.
    void automaticDownload()
    {
        QTemporaryDir dir;
        m_site.setWatchPage(QStringLiteral("abc"), FakeVideoSite::watchPageJson("itag=18&url=x"));
        m_site.setDownloadAnswer(FakeVideoSite::downloadAnswer({m_site.clipUrl(QStringLiteral("abc"))}));
        QVERIFY(openWindow());
        m_window->processCommand(7, dir.path());
        m_window->slot_videoChanged(QStringLiteral("{\"id\":\"abc\",\"title\":\"Auto\",\"url\":\"u\"}"));
        QSignalSpy ready(&m_window->pageReader(), &VideoHtmlInfo::signal_Ready);
        m_window->slot_videoChangedUrl(m_site.baseUrl() + QStringLiteral("/watch?v=abc"));
        QVERIFY(ready.wait(10000));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        m_window->automaticDownloadAction()->trigger();
        QVERIFY(m_window->automaticDownloadAction()->isChecked());
        QVERIFY(QTest::qWaitFor([&]() { return QFile::exists(dir.filePath(QStringLiteral("Auto.mp4")))
                                               && !m_window->downloadPanel()->isDownloading(); }, 15000));
        QCOMPARE(boxes.count(), 0);
    }

    // A top list from the search menu fills the search page; an entry
    // without a list kind changes nothing.
    void searchMenu()
    {
        QVERIFY(openWindow());
        QAction plain(QStringLiteral("plain"));
        emit m_window->searchMenu()->triggered(&plain);
        QCOMPARE(m_window->pageStack()->currentWidget(), m_window->playerView());
        QAction *topRated = nullptr;
        for (QAction *action : m_window->searchMenu()->actions()) {
            if (action->text() == QStringLiteral("Top Rated"))
                topRated = action;
        }
        QVERIFY(topRated);
        topRated->trigger();
        QCOMPARE(m_window->pageStack()->currentWidget(), m_window->searchPage());
        QCOMPARE(m_window->searchBox()->text(), QStringLiteral("Top Rated"));
        QVERIFY(QTest::qWaitFor([&]() { return pageCalls(*m_window->searchPage()).contains("topRatedVideos()"); }, 10000));
    }

    // Download, "MP4 360", OK: the file arrives in the folder the main
    // program named, and the "Finished" link opens that folder.
    void downloadsThroughTheChooser()
    {
        QTemporaryDir dir;
        m_site.setWatchPage(QStringLiteral("abc"), FakeVideoSite::watchPageJson("itag=18&url=x,itag=22&url=y"));
        m_site.setDownloadAnswer(FakeVideoSite::downloadAnswer({m_site.clipUrl(QStringLiteral("abc"))}));
        QVERIFY(openWindow());
        QVERIFY(m_main->send(7, dir.path(), QLatin1String(PlayerName)));
        QVERIFY(QTest::qWaitFor([&]() { return m_window->recordingFolder() == dir.path(); }, 5000));
        m_window->slot_videoChanged(QStringLiteral("{\"id\":\"abc\",\"title\":\"Alpha: live\",\"url\":\"u\"}"));
        QSignalSpy ready(&m_window->pageReader(), &VideoHtmlInfo::signal_Ready);
        m_window->slot_videoChangedUrl(m_site.baseUrl() + QStringLiteral("/watch?v=abc&t=1"));
        QVERIFY(ready.wait(10000));
        QVERIFY(m_window->form()->actionDownload->isEnabled());

        const int pagesBefore = m_site.downloadPages().size();
        QStringList offered;
        answerNextDialog([&offered](QWidget *chooser) {
            auto *list = chooser->findChild<QListWidget *>(QStringLiteral("lwFormats"));
            for (int i = 0; i < list->count(); ++i)
                offered << list->item(i)->text();
            list->setCurrentRow(offered.indexOf(QStringLiteral("MP4 360")));
            // The file-name dialog comes next: OK as proposed.
            answerNextDialog([](QWidget *input) {
                input->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
            chooser->findChild<QPushButton *>(QStringLiteral("btDownload"))->click();
        });
        m_window->form()->actionDownload->trigger();
        QCOMPARE(offered, (QStringList{"MP4 360", "MP4 720", "MP3"}));
        QVERIFY(QTest::qWaitFor([&]() { return m_window->form()->lblStatus->text().contains("open_folder"); }, 15000));
        QFile saved(dir.filePath(QStringLiteral("Alpha- live.mp4")));
        QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(QDir(dir.path()).entryList().join(",")));
        QCOMPARE(saved.readAll(), m_clip);
        QCOMPARE(m_site.downloadPages().size(), pagesBefore + 1);

        TestSupport::UrlCapture urls;
        emit m_window->form()->lblStatus->linkActivated(QStringLiteral("local://open_folder"));
        QCOMPARE(urls.count(), 1);
        QCOMPARE(urls.last(), QUrl::fromLocalFile(dir.path()));
    }
};

QTEST_MAIN(TestPlayerWindow)
#include "tst_playerwindow.moc"
