// The station connection test and the Connect Log: the walk over a list of
// stations against loopback servers (order, skips, failures, playlists with
// their redirections and time-out, a stop in the middle of a connection) and
// the dialog that runs it.
#include "audiofixtures.h"
#include "streams/appstream.h"
#include "dialogs/connectlogdlg.h"
#include "dialogs/connectthread.h"
#include "environment.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "fakemainwindow.h"
#include "messageboxes.h"
#include "presets/presets.h"
#include "presets/presetstream.h"
#include "requirements.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"
#include "useraccount.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;
using nsConnectLog::ConnectThread;

namespace {

// The first address becomes the station's main stream and the others are added behind it, so the
// order of urls is the order the tests later see as "Stream (1)", "Stream (2)" and so on. An empty
// list gives a station with no streams. The country is the same for every station, which is why
// the expected log lines read "Alpha - Freedonia".
QSharedPointer<Preset> station(const QString &id, const QString &name, const QStringList &urls,
                               const QString &comment = QString())
{
    auto preset = QSharedPointer<Preset>::create();
    preset->setStationId(id);
    preset->setStationName(name);
    preset->setCountry(QStringLiteral("Freedonia"));
    preset->setComment(comment);
    for (int i = 0; i < urls.size(); ++i) {
        PresetStream stream;
        stream.setUrl(urls.at(i));
        preset->addStream(stream, i == 0);
    }
    return preset;
}

// What one run told, gathered on the test's thread.
struct RunRecord
{
    QList<QPair<QString, QString>> lines;
    QList<int> progress;
    QList<int> finished;

    // The lambdas write into this record, so it has to stay in place while the thread can still
    // signal. The context object lives on the test's thread, and signals raised by the running
    // thread reach it as queued events. Nothing is gathered until the test's event loop runs, and
    // attach() has to come before start() or the first lines would be lost.
    void attach(ConnectThread &thread, QObject *context)
    {
        QObject::connect(&thread, &ConnectThread::signal_setLogMess, context,
                         [this](const QString &a, const QString &b) { lines.append({a, b}); });
        QObject::connect(&thread, &ConnectThread::signal_setProgress, context,
                         [this](int n) { progress.append(n); });
        QObject::connect(&thread, &ConnectThread::signal_setFinished, context,
                         [this](int n) { finished.append(n); });
    }
    QStringList firsts() const
    {
        QStringList out;
        for (const auto &line : lines)
            out << line.first;
        return out;
    }
    // Both halves have to match exactly, case included. The result is the position of the first
    // match or -1, so callers test ">= 0" for a line that was told and "< 0" for one that was not.
    int indexOf(const QString &first, const QString &second) const
    {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).first == first && lines.at(i).second == second)
                return i;
        return -1;
    }
    bool hasLineStarting(const QString &first) const
    {
        for (const auto &line : lines)
            if (line.first.startsWith(first))
                return true;
        return false;
    }
};

// Stands in for the main window the dialog asks for its stations. The dialog gets no pointer to
// it, so the tests create the window and fill panel before they build the dialog and press its
// button. The stations are appended to the caller's list, whose earlier contents stay.
class PanelWindow : public TestSupport::FakeMainWindow
{
public:
    QList<QSharedPointer<Preset>> panel;
    void currentPanelStations(QList<QSharedPointer<Preset>> &list) override { list.append(panel); }
};

} // namespace

// Runs the station walk first on a bare ConnectThread and then through ConnectLogDlg. The two
// loopback servers and the audio library are set up once and shared by all tests, while the
// settings are made anew for each one. A thread test attaches a RunRecord, calls setup(), starts
// the thread and lets the event loop run until the record holds the end signal; only then are the
// counts and the report looked at. The dialog tests read the same walk from the log list, the
// button, the bar and the recorded message boxes.
class TestConnectLog : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() and dropped by cleanup(), so an administrator set by one dialog test is
    // gone before userSeesOnlyTheLog runs.
    std::unique_ptr<SettingsFixture> m_settings;
    FakeIcyServer m_icy;
    FakeHttpServer m_http;
    QString m_good;
    QString m_refused;

    // refused() builds its addresses from this port, so they are usable only after initTestCase()
    // has filled it. The number passed to refused() changes just the path: 1 ends in "/gone1" and
    // 2 in "/gone2", which lets a test tell two failed streams apart.
    quint16 m_refusedPort = 0;

    // A loopback address nobody answers on.
    QString refused(int n) const { return QStringLiteral("http://127.0.0.1:%1/gone%2").arg(m_refusedPort).arg(n); }

    // Returns false when the run has not ended within 30 seconds, so callers wrap it in QVERIFY.
    // The record has to be attached already, because its finished list is half of the condition.
    bool runToEnd(ConnectThread &thread, RunRecord &record)
    {
        thread.start();
        // Both conditions are needed. The thread can be over while its last signal still waits in
        // the queue, and the signal can arrive while the thread is still winding down. qWaitFor
        // keeps the event loop turning, without which the queued signals would not be delivered at
        // all.
        return QTest::qWaitFor([&]() { return !record.finished.isEmpty() && thread.isFinished(); }, 30000);
    }

private slots:
    void initTestCase()
    {
        // Registers the pointer type under this name, so that a queued signal can carry it from
        // one thread to another.
        qRegisterMetaType<AppStream *>("AppStream*");
        // Set before InitBass() further down, so the variable is already in place when the audio
        // library starts.
        qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
        if (!AudioFixtures::ffmpegAvailable())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QFile audio(AudioFixtures::sine(QStringLiteral("mp3"), 3.0));
        QVERIFY(audio.open(QIODevice::ReadOnly));
        FakeIcyServer::Stream live;
        live.audio = audio.readAll();
        live.loop = true;
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", live);
        // The address for tests that need a connection still in progress when they call for a
        // stop; no test expects it to connect.
        FakeIcyServer::Stream hanging;
        hanging.hangBeforeHeadersMs = -1;
        m_icy.stream("/hang", hanging);
        m_good = m_icy.url("/live");
        m_refusedPort = FakeIcyServer::refusedPort();
        m_refused = refused(0);
        QString error;
        QVERIFY2(BASS::CBass::InitBass(-1, &error, 2, true, 1000), qPrintable(error));

        QVERIFY(m_http.listen());
        // The playlist carries the address of the live stream, so m_good has to be known before
        // this body is put together.
        const QByteArray list = "#EXTM3U\n#EXTINF:-1,Live\n" + m_good.toUtf8() + "\n";
        m_http.route("GET", "/list.m3u", FakeHttpServer::Reply::text(200, list, "audio/x-mpegurl"));
        m_http.redirect("/r301.m3u", "/list.m3u", 301);
        m_http.redirect("/r303.m3u", "/list.m3u", 303);
        m_http.redirect("/r307.m3u", "/list.m3u", 307);
        // This address redirects to itself, so only the walk's own limit on redirections can end
        // it.
        m_http.redirect("/loop.m3u", "/loop.m3u", 301);
        // Body and Location header both lead to the live stream in the end. A connection alone
        // would therefore not show which one was used; the playlist test tells them apart by
        // expecting no "Redirecting: " line for this address.
        FakeHttpServer::Reply found = FakeHttpServer::Reply::text(302, m_good.toUtf8() + "\n", "text/plain");
        found.headers.append(qMakePair(QByteArray("Location"), QByteArray("/list.m3u")));
        m_http.route("GET", "/found.m3u", found);
        m_http.route("GET", "/missing.m3u", FakeHttpServer::Reply::text(404, ""));
        m_http.silent("/silent.m3u");
    }

    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }

    // The walk's order and its skips: "USA Only"/"UK Only" in any case only
    // with the option, "To be deleted" only as written.
    void orderAndSkips_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<bool>("ignoreCountryOnly");
        QTest::addColumn<QString>("firstStation");
        QTest::addColumn<bool>("usaTested");
        QTest::addColumn<int>("failed");
        // Bravo is tested and refused, which gives the one failure; Delta is skipped for its
        // comment.
        QTest::newRow("forward, every country") << false << false << "Alpha" << true << 1;
        // From the end of the list, Delta comes first and is skipped, yet its skip message is
        // still the first line. Bravo is skipped as well, and with it the only station that could
        // fail.
        QTest::newRow("reverse, one-country stations skipped") << true << true << "Delta" << false << 0;
    }
    void orderAndSkips()
    {
        QFETCH(bool, reverse);
        QFETCH(bool, ignoreCountryOnly);
        QFETCH(QString, firstStation);
        QFETCH(bool, usaTested);
        QFETCH(int, failed);
        // The comments are picked for their case. Bravo's "usa only" has to be recognised in lower
        // case, while Charlie's "to be deleted soon" must not count as Delta's "To be deleted", so
        // Charlie is expected to connect.
        const ConnectThread::StationList stations{
            station("A", "Alpha", {m_good}),
            station("B", "Bravo", {m_refused}, "usa only"),
            station("C", "Charlie", {m_good}, "to be deleted soon"),
            station("D", "Delta", {m_good}, "To be deleted"),
        };
        ConnectThread thread;
        QObject context;
        RunRecord record;
        record.attach(thread, &context);
        thread.setup(stations, reverse, ignoreCountryOnly);
        QVERIFY(runToEnd(thread, record));

        QVERIFY(record.lines.first().first.startsWith(firstStation + " - Freedonia"));
        QVERIFY(record.indexOf("Delta - Freedonia Skipping...", "To be deleted") >= 0);
        QVERIFY(record.indexOf("Charlie - Freedonia", "Connected") >= 0);
        QVERIFY(record.indexOf("Alpha - Freedonia", "Connected") >= 0);
        // A skip line for Bravo and a connecting line for Bravo exclude each other, so the two
        // checks together prove that it was either skipped or tried, as the row says.
        QCOMPARE(record.indexOf("Bravo - Freedonia Skipping...", "usa only") < 0, usaTested);
        QCOMPARE(record.indexOf("Bravo - Freedonia", "Connecting...") >= 0, usaTested);
        // Skipped stations are not counted; the end reports the whole list.
        const int tested = usaTested ? 3 : 2;
        // Forward, the first three values end in 3, for Alpha, Bravo and Charlie; in reverse the
        // first two end in 2, for Charlie and Alpha. The very last value is 4 in both rows,
        // because the end reports the full list with its skipped stations.
        QCOMPARE(record.progress.mid(0, tested).last(), tested);
        QCOMPARE(record.progress.last(), stations.size());
        // Comparing the whole list also proves that the end was told exactly once.
        QCOMPARE(record.finished, QList<int>{failed});
        QCOMPARE(thread.failedCount(), failed);
        QVERIFY(QFile::exists(thread.reportPath()));
        QVERIFY(QFileInfo(thread.reportPath()).fileName().startsWith("badstationreport_"));
        QVERIFY(!thread.isTesting());
    }

    // Two of three streams fail: one entry, with the second failed stream
    // and its error text.
    void lastFailedStreamIsReported()
    {
        ConnectThread thread;
        QObject context;
        RunRecord record;
        record.attach(thread, &context);
        thread.setup({station("M", "Multi", {refused(1), m_good, refused(2)}, "a comment")}, false, false);
        QVERIFY(runToEnd(thread, record));
        // Two streams fail but the count is 1, because stations are counted here and not streams.
        // The good stream in the middle does not save the station from being reported.
        QCOMPARE(record.finished, QList<int>{1});
        // The number in brackets is the stream's place in the station counted from one, so the
        // refused streams at places 0 and 2 show up as (1) and (3).
        QVERIFY(record.indexOf("Stream (1) " + refused(1), "") >= 0);
        QVERIFY(record.indexOf("Stream (3) " + refused(2), "") >= 0);

        Presets report;
        report.setSkipFavoriteIndex(true);
        QVERIFY(report.readFile(thread.reportPath(), true));
        QCOMPARE(report.count(), 1);
        // The entry is found by the id the station was given, so the id has to survive the writing
        // and reading of the report.
        const PresetPtr entry = report.find("M");
        QVERIFY(entry);
        QCOMPARE(entry->streamCount(), 1);
        QCOMPARE(entry->streams().first()->url(), refused(2));
        QVERIFY(!entry->comment().isEmpty());
        // The station's own comment must not be carried over, since that field of the report holds
        // the reason for the failure.
        QVERIFY(entry->comment() != "a comment");
        QCOMPARE(entry->stationName(), QString("Multi"));
    }

    // Playlist addresses: fetched, redirections 301/303/307 followed (five
    // at most), 302 read as it is, a silent server given up after the
    // download's time-out.
    void playlists_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("requests");
        QTest::newRow("m3u") << "/list.m3u" << 0 << true << 1;
        // Requests are counted for the first path only, so the one that follows to "/list.m3u"
        // does not show in this column.
        QTest::newRow("301") << "/r301.m3u" << 1 << true << 1;
        QTest::newRow("303") << "/r303.m3u" << 1 << true << 1;
        QTest::newRow("307") << "/r307.m3u" << 1 << true << 1;
        QTest::newRow("302 with body") << "/found.m3u" << 0 << true << 1;
        QTest::newRow("404") << "/missing.m3u" << 0 << false << 1;
        // The first request plus five followed redirections make six requests, all to the same
        // path because the address points to itself.
        QTest::newRow("loop") << "/loop.m3u" << 5 << false << 6;
        QTest::newRow("silent") << "/silent.m3u" << 0 << false << 1;
    }
    void playlists()
    {
        QFETCH(QString, path);
        QFETCH(int, redirects);
        QFETCH(bool, connected);
        QFETCH(int, requests);
        // The server outlives the single row, so requests from earlier rows and tests would
        // otherwise add to the counts checked below.
        m_http.clearRequests();
        ConnectThread thread;
        // The default is checked first and then cut to 300 ms, so the silent row does not hold up
        // the run. stopDuringPlaylistDownload relies on the 15000 checked here.
        QCOMPARE(thread.downloadTimeoutMs(), 15000);
        thread.setDownloadTimeoutMs(300);
        QObject context;
        RunRecord record;
        record.attach(thread, &context);
        const QString url = m_http.url(path).toString();
        thread.setup({station("P", "Playlist", {url})}, false, false);
        QVERIFY(runToEnd(thread, record));

        QCOMPARE(record.lines.first(), qMakePair(QString("Downloading playlist file"), url));
        QCOMPARE(record.firsts().count("Redirecting: "), redirects);
        QCOMPARE(m_http.requestCount(path.toUtf8()), requests);
        QCOMPARE(record.indexOf("Playlist - Freedonia", "Connected") >= 0, connected);
        if (connected) {
            QVERIFY(record.indexOf("Found url: ", m_good) >= 0);
            QCOMPARE(record.finished, QList<int>{0});
        } else {
            // Nothing to connect to: no attempt, no entry.
            QVERIFY(record.indexOf("No url found", "") >= 0);
            // This message differs from the one before only in its case. indexOf() compares
            // exactly, so both of them have to be present.
            QVERIFY(record.indexOf("No URL found", "") >= 0);
            QVERIFY(!record.hasLineStarting("Stream (1)"));
            // A playlist that yields no address does not count as a failed station, so the number
            // told at the end stays 0 even for the 404 and the endless redirection.
            QCOMPARE(record.finished, QList<int>{0});
        }
    }

    // A stop while a playlist download hangs ends the download and the run
    // (the 15 s time-out is left as it is).
    void stopDuringPlaylistDownload()
    {
        // The silent row of the playlist test may have left a request behind, and
        // waitForRequests(1) would then return before this run has asked for anything.
        m_http.clearRequests();
        ConnectThread thread;
        QObject context;
        RunRecord record;
        record.attach(thread, &context);
        thread.setup({station("S", "Silent", {m_http.url("/silent.m3u").toString()})}, false, false);
        QElapsedTimer clock;
        clock.start();
        thread.start();
        // The stop has to fall into the download. The request seen by the server proves that the
        // download is under way, and the next check lets the event loop deliver the log line that
        // was told before it.
        QVERIFY(m_http.waitForRequests(1));
        QTRY_VERIFY(record.hasLineStarting("Downloading playlist file"));
        thread.requestStop();
        QVERIFY(QTest::qWaitFor([&]() { return !record.finished.isEmpty() && thread.isFinished(); }, 10000));
        // Ending before the default time-out shows that the stop broke off the download, not the
        // time-out.
        QVERIFY(clock.elapsed() < 15000);
        QVERIFY(!record.hasLineStarting("Stream (1)"));
        QCOMPARE(record.finished, QList<int>{0});
        QVERIFY(QFile::exists(thread.reportPath()));
    }

    // A stop while a connection hangs: that stream has no result, the
    // station is counted, the report is written and the end is told.
    void stopDuringConnect()
    {
        ConnectThread thread;
        QObject context;
        RunRecord record;
        record.attach(thread, &context);
        // The good station stands second so that a walk going on after the stop would be noticed:
        // it would add a line starting with "Good".
        thread.setup({station("H", "Hanging", {m_icy.url("/hang")}), station("G", "Good", {m_good})}, false, false);
        thread.start();
        // The stream line is told when the attempt begins, so waiting for it places the stop
        // inside the hanging connection and not before it.
        QTRY_VERIFY_WITH_TIMEOUT(record.hasLineStarting("Stream (1)"), 10000);
        QVERIFY(thread.isTesting());
        thread.requestStop();
        QVERIFY(QTest::qWaitFor([&]() { return !record.finished.isEmpty() && thread.isFinished(); }, 15000));
        // A connection broken off by the stop is not a failure, so the count is 0 although the
        // stream never connected.
        QCOMPARE(record.finished, QList<int>{0});
        QCOMPARE(record.progress.first(), 1);
        QCOMPARE(record.indexOf("Hanging - Freedonia", "Connected"), -1);
        // The announcement of the stream stays the last line, as no result follows it and the
        // thread adds no message of its own about the stop.
        QCOMPARE(record.lines.last(), qMakePair(QString("Stream (1) ") + m_icy.url("/hang"), QString()));
        QVERIFY(!record.hasLineStarting("Good"));
        QVERIFY(QFile::exists(thread.reportPath()));
    }

    // The dialog for an administrator: the test over the panel's stations,
    // the button's texts, the title and bar, the closing message.
    void dialogRunsTheTest()
    {
        UserInfo user;
        user.userName = QStringLiteral("boss");
        // Being an administrator takes both settings: the current user's name and a list of
        // administrators that contains it. They are set before the dialog is built, which the
        // check for a visible button relies on.
        m_settings->settings().SetUserInfo(user);
        m_settings->settings().SetAdminUsers({QStringLiteral("boss")});
        PanelWindow window;
        window.panel = {station("A", "Alpha", {m_good}), station("B", "Bravo", {m_refused}),
                        station("D", "Delta", {m_good}, "To be deleted")};
        // Has to exist before the first click, because the closing message is read from it and the
        // later question is answered through it.
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ConnectLogDlg dialog;
        dialog.setLogLines({"old", "newer"});
        // The lines are handed over oldest first and shown newest first, so the last one given
        // stands in row 0.
        QCOMPARE(dialog.listLog()->item(0)->text(), QString("newer"));
        // The dialog is never shown here, so isVisible() would be false for every child.
        // isHidden() tells whether the button itself was hidden.
        QVERIFY(!dialog.btTest()->isHidden());
        QCOMPARE(dialog.windowTitle(), QString("Connect Log"));

        QTest::mouseClick(dialog.btTest(), Qt::LeftButton);
        QCOMPARE(dialog.btTest()->text(), QString("Stop"));
        QCOMPARE(dialog.pbProgress()->minimum(), 1);
        // The bar spans all three stations although Delta will be skipped, which fits the final "3
        // of 3".
        QCOMPARE(dialog.pbProgress()->maximum(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 30000);
        QCOMPARE(boxes.last().text, QString("1 station failed to connect"));
        QTRY_COMPARE(dialog.btTest()->text(), QString("Test Stations"));
        QCOMPARE(dialog.windowTitle(), QString("3 of 3"));
        QCOMPARE(dialog.pbProgress()->value(), 3);
        // With the newest line on top, the bottom row is the oldest. Finding Alpha's first line
        // there shows that "old" and "newer" were removed when the test began.
        QVERIFY(dialog.listLog()->item(dialog.listLog()->count() - 1)->text().startsWith("Alpha - Freedonia - "));

        // Control held and Cancel answered: nothing starts.
        const int lines = dialog.listLog()->count();
        {
            QT_EXT::ScopedKeyboardModifiers control(Qt::ControlModifier);
            // The answer is laid down before the click, because the question opens and is answered
            // while mouseClick() is still running.
            boxes.answer(QT_EXT::MsgCancel);
            QTest::mouseClick(dialog.btTest(), Qt::LeftButton);
        }
        QCOMPARE(boxes.last().text, QString("Check in reverse order?"));
        QCOMPARE(dialog.btTest()->text(), QString("Test Stations"));
        QCOMPARE(dialog.listLog()->count(), lines);
    }

    // Stop in the dialog waits for the thread (no fixed pause) and the run
    // still ends with its report and message.
    void dialogStopWaitsForTheThread()
    {
        UserInfo user;
        user.userName = QStringLiteral("boss");
        m_settings->settings().SetUserInfo(user);
        m_settings->settings().SetAdminUsers({QStringLiteral("boss")});
        PanelWindow window;
        window.panel = {station("H", "Hanging", {m_icy.url("/hang")}), station("A", "Alpha", {m_good})};
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ConnectLogDlg dialog;
        QTest::mouseClick(dialog.btTest(), Qt::LeftButton);
        // The newest line stands in row 0, so this waits until the hanging stream has been
        // announced and the stop meets a connection in progress.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.listLog()->count() >= 2
                                     && dialog.listLog()->item(0)->text().startsWith("Stream (1)"),
                                 10000);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(dialog.btTest(), Qt::LeftButton); // Stop
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(dialog.connectThread());
        // Checked right after the click with no event loop in between, so the click itself must
        // not return before the thread has ended. The thread object stays available afterwards, as
        // its report path is read at the end.
        QVERIFY(!dialog.connectThread()->isRunning());
        // A line of two parts is joined by " - ", so an empty second part leaves the dash at the
        // end. The thread sends no such line, as stopDuringConnect shows.
        QCOMPARE(dialog.listLog()->item(0)->text(), QString("Checking stopped - "));
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QString("0 stations failed to connect"));
        QTRY_COMPARE(dialog.btTest()->text(), QString("Test Stations"));
        QVERIFY(QFile::exists(dialog.connectThread()->reportPath()));
    }

    // Not an administrator: the lines and Close, nothing else.
    void userSeesOnlyTheLog()
    {
        ConnectLogDlg dialog;
        // No user is set in this test, so it depends on fresh settings that name no administrator.
        QVERIFY(!AppSettings::instance().IsAdminUser());
        QVERIFY(dialog.btTest()->isHidden());
        QVERIFY(dialog.pbProgress()->isHidden());
        QVERIFY(dialog.chkIgnoreOnlyStations()->isHidden());
        QVERIFY(!dialog.btClose()->isHidden());
        dialog.addLogLine("Jazz FM", "Connected");
        dialog.addLogLine(QStringLiteral("Fri Dec 18 03:27:51 2026 - Stopped - Jazz FM"));
        // Row 1 holds the line added first. The call with two texts joins them with a dash, while
        // the call with one text shows it unchanged.
        QCOMPARE(dialog.listLog()->item(1)->text(), QString("Jazz FM - Connected"));
        QCOMPARE(dialog.listLog()->item(0)->text(), QString("Fri Dec 18 03:27:51 2026 - Stopped - Jazz FM"));
    }
};

// Creates the application object that the dialogs need before any widget can be built.
QTEST_MAIN(TestConnectLog)
#include "tst_connectlog.moc"
