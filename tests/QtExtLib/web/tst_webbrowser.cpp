// The library's web view and page offscreen: local pages with scripts and a
// window object, cookies shared by every view and kept across restarts,
// attachments, zoom and the status label.
#include "cookiejar.h"
#include "networkaccessmanager.h"
#include "webbrowser.h"
#include "webpage.h"

#include "fakehttpserver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebFrame>
#include <QWebSettings>
#include <QWheelEvent>

using QT_EXT::CookieJar;
using QT_EXT::WebBrowser;
using QT_EXT::WebPage;
using TestSupport::FakeHttpServer;

namespace {

// What the page's scripts call on the window object "bridge".
class Bridge : public QObject
{
    Q_OBJECT
public:
    // Filled in call order by report(), so a test can check both the text and the number of calls.
    QStringList calls;
public slots:
    void report(const QString &text) { calls << text; }
    // The return value goes back into the script: twice(21) gives 42, which the page then passes
    // to report().
    int twice(int value) { return value * 2; }
};

// Opens the address and returns the success flag carried by the first loadFinished, or false if
// none arrives within 15 seconds. A false result therefore does not tell a failed load from a
// time-out.
bool loadAndWait(WebBrowser &view, const QString &url)
{
    // Created before openUrl, and checked for entries before waiting, because a load that finishes
    // inside the call would otherwise be missed and the wait would run out.
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.openUrl(url);
    if (finished.isEmpty() && !finished.wait(15000))
        return false;
    return finished.first().at(0).toBool();
}

// Refuses every clicked link.
class VetoBrowser : public WebBrowser
{
public:
    QList<QUrl> asked;
    // The decision travels back through the reference; setting accept to false is the whole
    // refusal. The address is noted first, so a test can tell a refused link from one that was
    // never asked about.
    void onLinkClicked(const QUrl &url, bool &accept) override
    {
        asked << url;
        accept = false;
    }
};

} // namespace

// Unlike a fixture with a server per test, all tests here share one server and the
// application-wide network manager. Routes stay registered, so each test uses paths of its own,
// and lastRequest() has to be read right after the load it belongs to.
class TestWebBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // QSignalSpy stores signal arguments as QVariant values, which requires this pointer type
        // to be registered.
        qRegisterMetaType<QNetworkReply *>();
        // Set before any view or settings object exists, so that nothing is written to the user's
        // real configuration.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/config")));
        QCoreApplication::setOrganizationName(QStringLiteral("OndaviaWebTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_webbrowser"));
        // Offscreen there is nothing to cache icons or plug-ins for.
        QWebSettings::globalSettings()->setAttribute(QWebSettings::PluginsEnabled, false);
        // No visited page is kept in memory for going back.
        QWebSettings::setMaximumPagesInCache(0);
        server.reset(new FakeHttpServer);
        QVERIFY(server->listen());
    }

    void localPageRunsScriptAndCallsWindowObject()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.html"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script runs while the page is being parsed, so bridge has to exist in the window
        // before loading gets that far.
        file.write("<html><body><p id='p'>local</p><script>"
                   "bridge.report('loaded ' + document.getElementById('p').textContent + ' ' + bridge.twice(21));"
                   "</script></body></html>");
        // Closing flushes the text to disk; the view would otherwise read an incomplete page.
        file.close();

        WebBrowser view;
        view.initPage();
        view.resize(400, 300);
        view.show();
        Bridge bridge;
        QWebFrame *frame = view.page()->mainFrame();
        // Each load clears the window object and drops what was added to it. Adding the bridge in
        // this signal puts it back before the scripts of the new page run.
        connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this,
                [&] { frame->addToJavaScriptWindowObject(QStringLiteral("bridge"), &bridge); });
        QVERIFY(loadAndWait(view, QUrl::fromLocalFile(path).toString()));
        // Comparing the whole list also shows that the script ran exactly once.
        QCOMPARE(bridge.calls, QStringList{QStringLiteral("loaded local 42")});
        QVERIFY(view.isLoaded());
        QVERIFY(!view.isLoading());
        QCOMPARE(view.currentUrl(), QUrl::fromLocalFile(path).toString());

        // report() takes a string, so the script converts the product itself; the call must arrive
        // as "42".
        QVERIFY(view.evaluateJavaScript(QStringLiteral("bridge.report(String(6 * 7));")));
        QCOMPARE(bridge.calls.last(), QStringLiteral("42"));
        QCOMPARE(view.documentElement().findFirst(QStringLiteral("#p")).toPlainText(), QStringLiteral("local"));
        // The page has no link, so nothing is focused and the call only has to return normally.
        view.blurFocusedLink();
    }

    void pageIsInstalledOnce()
    {
        WebBrowser view;
        QVERIFY(!view.isPageInitialized());
        // Both pages have the view as parent, so the one that is not installed is freed with the
        // view too.
        auto *first = new WebPage(&view);
        view.initPage(first, false, true);
        QCOMPARE(view.page(), first);
        // All views work through the one shared manager, which is what lets them share cookies.
        QCOMPARE(view.page()->networkAccessManager(), QT_EXT::networkAccessManager());
        QVERIFY(view.page()->settings()->testAttribute(QWebSettings::JavascriptCanOpenWindows));
        auto *second = new WebPage(&view);
        // A page is already installed, so this call must leave the first one in place.
        view.initPage(second);
        QCOMPARE(view.page(), first);

        view.setUserAgent(QStringLiteral("OndaviaTest/1.0"));
        // The text set on the view has to end up in the page it kept, not in the rejected second
        // one.
        QCOMPARE(first->userAgentText(), QStringLiteral("OndaviaTest/1.0"));
    }

    void userAgentAndLoadSignals()
    {
        server->route("GET", "/ua", FakeHttpServer::Reply::text(200, "<html>ua</html>", "text/html"));
        WebBrowser view;
        view.initPage();
        // Switched on before the load, since the test counts one start and one finish signal for
        // it.
        view.enableLoadSignals();
        view.setUserAgent(QStringLiteral("OndaviaTest/2.0"));
        QSignalSpy started(&view, &WebBrowser::signal_PageLoadStarted);
        QSignalSpy finished(&view, &WebBrowser::signal_PageLoadFinished);
        QVERIFY(loadAndWait(view, server->url("/ua").toString()));
        // Read from the request as the server received it, which shows that the view's setting
        // reaches the network.
        QCOMPARE(server->lastRequest().header("User-Agent"), QByteArray("OndaviaTest/2.0"));
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(view.statusBarLabel()->text(), QStringLiteral("Finished"));
    }

    // A page from the fake sets a cookie in one view; another view sends it;
    // after the jar is replaced (a restart) the persistent one is still sent.
    void cookiesAcrossViewsAndRestarts()
    {
        QTemporaryDir folder;
        // Two days ahead in UTC, so the cookie counts as persistent and cannot expire while the
        // test runs.
        const QString expires = QDateTime::currentDateTimeUtc().addDays(2).toString(Qt::RFC2822Date);
        // The date is captured by value because the route stays in the shared server after this
        // function has returned.
        server->route("GET", "/set", [expires](const FakeHttpServer::Request &) {
            // The three cookies differ in one respect each: keep has an expiry date, session has
            // none and so ends with the restart, and planted names a domain other than the
            // server's own and must be refused.
            return FakeHttpServer::Reply::text(200, "<html>set</html>", "text/html")
                .header("Set-Cookie", "keep=42; Path=/; Expires=" + expires.toLatin1())
                .header("Set-Cookie", "session=7; Path=/")
                .header("Set-Cookie", "planted=1; Domain=.bank.test; Path=/");
        });
        server->route("GET", "/check", FakeHttpServer::Reply::text(200, "<html>check</html>", "text/html"));

        CookieJar *jar = QT_EXT::sharedCookieJar(QWebSettings::globalSettings(), folder.path());
        QVERIFY(jar);
        // A second call with the same folder has to return the existing jar; a new one would lose
        // the cookies held in memory.
        QCOMPARE(QT_EXT::sharedCookieJar(QWebSettings::globalSettings(), folder.path()), jar);
        QCOMPARE(QT_EXT::cookieJar(), jar);

        WebBrowser first;
        first.initPage();
        QVERIFY(loadAndWait(first, server->url("/set").toString()));
        WebBrowser second;
        second.initPage();
        QVERIFY(loadAndWait(second, server->url("/check").toString()));
        QByteArray sent = server->lastRequest().header("Cookie");
        QVERIFY2(sent.contains("keep=42"), sent.constData());
        QVERIFY(sent.contains("session=7"));
        QVERIFY(!sent.contains("planted"));

        // Restart: a new jar over the same folder replaces the old one, which
        // writes its pending save as it goes.
        auto *restarted = new CookieJar(QT_EXT::networkAccessManager(), QWebSettings::globalSettings(), folder.path());
        // The manager takes ownership of the new jar and deletes the one it owned before, so the
        // pointer jar must not be used after this line.
        QT_EXT::networkAccessManager()->setCookieJar(restarted);
        QCOMPARE(QT_EXT::cookieJar(), restarted);
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("cookies.ini"))));
        WebBrowser third;
        third.initPage();
        QVERIFY(loadAndWait(third, server->url("/check").toString()));
        // Only the third view's request shows what was kept: keep=42 has to come back from the
        // folder, while session had no expiry date and must be gone.
        sent = server->lastRequest().header("Cookie");
        QVERIFY2(sent.contains("keep=42"), sent.constData());
        QVERIFY(!sent.contains("session"));
    }

    // Expected names follow from three rules: blanks are dropped, each slash becomes a hyphen, and
    // a name made up of just two dots becomes an underscore. So "../../.bashrc" turns into
    // "..-..-.bashrc", which no longer contains a path. An attachment without a filename is still
    // an attachment, with an empty name.
    void attachmentNames_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("attachment");
        QTest::addColumn<QString>("name");
        QTest::newRow("quoted with blank") << QByteArray("attachment; filename=\"a b.mp4\"") << true
                                           << QStringLiteral("ab.mp4");
        QTest::newRow("inline") << QByteArray("inline; filename=x.mp4") << false << QString();
        QTest::newRow("no name") << QByteArray("attachment") << true << QString();
        QTest::newRow("path out of the folder") << QByteArray("attachment; filename=\"../../.bashrc\"") << true
                                                << QStringLiteral("..-..-.bashrc");
        QTest::newRow("absolute path") << QByteArray("attachment; filename=/etc/passwd") << true
                                       << QStringLiteral("-etc-passwd");
        QTest::newRow("dot dot") << QByteArray("attachment; filename=..") << true << QStringLiteral("_");
    }
    void attachmentNames()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, attachment);
        QFETCH(QString, name);
        // Starts as the opposite of the expected value, so the check fails if attachmentName
        // leaves the flag untouched.
        bool isAttachment = !attachment;
        QCOMPARE(WebBrowser::attachmentName(header, &isAttachment), name);
        QCOMPARE(isAttachment, attachment);
    }

    void attachmentFromThePage()
    {
        // The body is 1234 bytes long, the size the signal must report as its second argument.
        server->route("GET", "/file.bin",
                      FakeHttpServer::Reply::text(200, QByteArray(1234, 'z'), "application/octet-stream")
                          .header("Content-Disposition", "attachment; filename=\"../song one.mp3\""));
        WebBrowser view;
        view.initPage();
        QSignalSpy attachment(&view, &WebBrowser::signal_downloadAttachment);
        view.openUrl(server->url("/file.bin").toString());
        QVERIFY(attachment.wait(15000));
        QCOMPARE(attachment.first().at(1).toULongLong(), 1234ull);
        // The header's "../song one.mp3" loses its blank and has the slash replaced, as in the
        // name rows above.
        QCOMPARE(attachment.first().at(2).toString(), QStringLiteral("..-songone.mp3"));
    }

    void refusedLinkIsNotFollowed()
    {
        VetoBrowser view;
        auto *page = new WebPage(&view);
        view.initPage(page);
        // Passes the page's navigation requests to the view, which is how onLinkClicked gets to
        // decide about them.
        connect(page, &WebPage::signal_acceptNavigationRequest, &view, &WebBrowser::slot_acceptNavigationRequest);
        QSignalSpy linkClicked(&view, &WebBrowser::signal_linkClicked);
        QSignalSpy finished(&view, &QWebView::loadFinished);
        view.setHtml(QStringLiteral("<html><body><a id='a' href='http://127.0.0.1:1/elsewhere'>go</a>"
                                    "<a id='b' href='http://127.0.0.1:1/later'>later</a></body></html>"));
        // The links must exist before the script looks them up by id.
        QTRY_VERIFY(!finished.isEmpty());
        finished.clear();
        // Builds a bubbling, cancelable click and sends it to the link, so the page handles it as
        // a click without needing mouse coordinates.
        view.page()->mainFrame()->evaluateJavaScript(QStringLiteral(
            "var e = document.createEvent('MouseEvents'); e.initMouseEvent('click', true, true, window, 0, 0, 0, 0, 0,"
            " false, false, false, false, 0, null); document.getElementById('a').dispatchEvent(e);"));
        QTRY_COMPARE(view.asked.size(), 1);
        QCOMPARE(view.asked.first(), QUrl(QStringLiteral("http://127.0.0.1:1/elsewhere")));
        // A refused link must not be announced as clicked either.
        QCOMPARE(linkClicked.count(), 0);
        // A later link taken on the same page is asked about as well: the
        // first one was not followed in the meantime.
        view.page()->mainFrame()->evaluateJavaScript(QStringLiteral(
            "var f = document.createEvent('MouseEvents'); f.initMouseEvent('click', true, true, window, 0, 0, 0, 0, 0,"
            " false, false, false, false, 0, null); document.getElementById('b').dispatchEvent(f);"));
        QTRY_COMPARE(view.asked.size(), 2);
        QCOMPARE(view.asked.at(1), QUrl(QStringLiteral("http://127.0.0.1:1/later")));
        QCOMPARE(linkClicked.count(), 0);
        // setHtml without a base address leaves the frame without an http address, so finding that
        // scheme here would mean that a refused link had been followed.
        QVERIFY(view.page()->mainFrame()->url().toString().isEmpty()
                || view.page()->mainFrame()->url().scheme() != QLatin1String("http"));
    }

    // Qt reports 120 units for one wheel notch. Each whole notch changes the zoom by 0.1, so -240
    // gives -0.2, while 60 is half a notch and changes nothing.
    void ctrlWheelZooms_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("change");
        QTest::newRow("one notch") << 120 << 0.1;
        QTest::newRow("half a notch") << 60 << 0.0;
        QTest::newRow("back") << -240 << -0.2;
    }
    void ctrlWheelZooms()
    {
        QFETCH(int, delta);
        QFETCH(double, change);
        WebBrowser view;
        view.initPage();
        view.resize(200, 200);
        // Changes are measured against the starting factor, so the test does not depend on what
        // the default is.
        const double before = view.textSizeMultiplier();
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers the event before it returns, so the new factor can be read straight
        // away.
        QApplication::sendEvent(&view, &wheel);
        // Steps of 0.1 have no exact binary form, so the values are compared with a small
        // tolerance.
        QVERIFY2(qAbs(view.textSizeMultiplier() - (before + change)) < 1e-6,
                 qPrintable(QString::number(before) + QLatin1Char(' ') + QString::number(view.textSizeMultiplier())));
    }

    void statusLabel()
    {
        WebBrowser view;
        view.initPage();
        view.resize(120, 100);
        view.show();
        // Visibility and geometry are checked below, so the window has to be really on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QLabel *label = view.statusBarLabel();
        QVERIFY(!label->isVisible());
        // Two hundred letters are far wider than the 120 pixel view, so the label has to stop at
        // the view's width.
        view.showStatus(QString(200, QLatin1Char('w')));
        QVERIFY(label->isVisible());
        QCOMPARE(label->width(), view.width());
        // QRect::bottom() is the last row inside the rectangle: in a view 100 pixels high, a label
        // touching the lower edge ends at 99.
        QCOMPARE(label->geometry().bottom(), view.height() - 1);
        // Given a duration, the label has to hide by itself, which is why the check below keeps
        // trying instead of testing once.
        view.showStatus(QStringLiteral("short"), 100);
        QVERIFY(label->width() < view.width());
        QTRY_VERIFY(!label->isVisible());
        view.showStatus(QStringLiteral("again"));
        // An empty text hides the label at once, so this check needs no waiting.
        view.showStatus(QString());
        QVERIFY(!label->isVisible());
    }

private:
    QTemporaryDir m_home;
    // Created once in initTestCase and kept for all tests, so request counts and routes add up
    // from one test to the next.
    QScopedPointer<FakeHttpServer> server;
};

QTEST_MAIN(TestWebBrowser)
#include "tst_webbrowser.moc"
