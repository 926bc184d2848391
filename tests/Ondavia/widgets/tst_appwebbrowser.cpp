// The program's web view offscreen: which navigation requests reach the
// view, the load signals of program-made pages, status texts, text zoom,
// the reduced context menu, scripts in the shown page and the hidden
// window that reports the addresses of pages asking for a new window.
#include "widgets/appwebbrowser.h"
#include "widgets/newbrowserwindow.h"

#include "environment.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "settings/appsettings.h"

#include "fakehttpserver.h"
#include "fakemainwindow.h"
#include "logcapture.h"
#include "settingsfixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebFrame>
#include <QWheelEvent>
#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::FakeMainWindow;

namespace {

// Takes (refuses) every request it is offered.
class TakingView : public AppWebBrowser
{
public:
    // Addresses in the order they were offered, whether or not they were then refused.
    QList<QUrl> offered;
    bool take = true;
    // Refuses by setting the caller's flag to false. With take switched off the flag is left as it
    // came, so the request is only recorded and the decision stays with receivers of
    // signal_linkClicked or, without any, with the engine.
    void linkClicked(const QUrl &url, bool &accept) override
    {
        offered << url;
        if (take)
            accept = false;
    }
};

// Exposes the new-window road of a view.
class NewWindowView : public AppWebBrowser
{
public:
    QStringList addresses;
    // createWindow() is protected and normally called by the engine when a page asks for a window;
    // this lets a test ask directly.
    QWebView *askForWindow() { return createWindow(QWebPage::WebBrowserWindow); }

protected:
    QWebView *createWindow(QWebPage::WebWindowType) override
    {
        // The callback captures this view, so reported addresses end up in its own list.
        return hiddenNewWindow([this](const QString &url) { addresses << url; });
    }
};

// Loads the text and waits for the end of the load; false means that the load failed or took
// longer than ten seconds. The http base gives the page a web address against which links such as
// "#" are resolved.
bool showHtml(QWebView &view, const QString &html, const QUrl &base = QUrl(QStringLiteral("http://127.0.0.1/")))
{
    // The spy has to exist before setHtml(), which may finish the load before it returns. For the
    // same reason the wait is skipped when a signal is already there: no second one would come and
    // the wait would run out.
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(html, base);
    if (finished.isEmpty() && !finished.wait(10000))
        return false;
    return finished.first().at(0).toBool();
}

// Builds one wheel event; 120 is a full notch. The modifiers stored in the event are independent
// of those the application reports, and the zoom tests rely on that difference.
QWheelEvent notch(int delta, Qt::KeyboardModifiers eventModifiers = Qt::NoModifier)
{
    return QWheelEvent(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, eventModifiers,
                       Qt::NoScrollPhase, false);
}

// The shown page asks for a picture: the engine sends its requests in order,
// so once this one reached the server anything asked for before it has too.
// True when it came.
bool askForMarker(QWebView &view, FakeHttpServer &server)
{
    // Counting from the present number lets a test call this more than once, as markers that
    // arrived earlier do not satisfy the wait.
    const int before = server.requestCount("/marker.png");
    // Loading an image is not a navigation, so the marker is not offered to linkClicked() and does
    // not disturb the lists under test.
    view.page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("new Image().src = '%1/marker.png';").arg(server.baseUrl()));
    return QTest::qWaitFor([&] { return server.requestCount("/marker.png") > before; }, 10000);
}

// The paths in the order of the server's list, without query strings. Comparing the whole list
// also shows requests that should not have been made.
QList<QByteArray> requestedPaths(const FakeHttpServer &server)
{
    QList<QByteArray> paths;
    for (const FakeHttpServer::Request &request : server.requests())
        paths << request.path;
    return paths;
}

} // namespace

class TestAppWebBrowser : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and again before each data row, so every row starts with fresh
    // settings and a server without recorded requests. The settings fixture comes first because
    // the last line stores into the settings, and listen() comes before baseUrl() is used.
    void init()
    {
        m_settings.reset(new SettingsFixture);
        m_http.reset(new FakeHttpServer);
        QVERIFY(m_http->listen());
        // The one page that the server knows from the start. Requests for other paths are recorded
        // too, which is enough for tests that only compare what was asked for.
        m_http->route("GET", "/page", FakeHttpServer::Reply::text(200, "<html><body>page</body></html>", "text/html"));
        AppSettings::SetWebServerUrl(m_http->baseUrl() + QStringLiteral("/"));
    }
    void cleanup()
    {
        m_http.reset();
        m_settings.reset();
    }

    // Without the web server's address no page counts as an artist page;
    // with it, its "?artist=" pages do.
    void artistPagesNeedTheWebServer()
    {
        const QString page = m_http->baseUrl() + QStringLiteral("/?artist=Abba");
        QVERIFY(AppWebBrowserPage::isOfferedToView(page, QWebPage::NavigationTypeOther));
        // The same address was accepted a moment ago, so the changed answer comes from the setting
        // alone. An empty setting must also give an empty artist address, or that address could
        // match unrelated pages.
        AppSettings::SetWebServerUrl(QString());
        QCOMPARE(AppWebBrowserPage::artistPageAddress(), QString());
        QVERIFY(!AppWebBrowserPage::isOfferedToView(page, QWebPage::NavigationTypeOther));
        QVERIFY(!AppWebBrowserPage::isOfferedToView(m_http->baseUrl() + QStringLiteral("/page"),
                                                    QWebPage::NavigationTypeOther));
    }

    // Qt Test calls this function before init() runs for the rows, so m_http holds no server yet
    // and its address is unknown. The rows therefore carry {BASE}, which the test replaces once
    // the server listens. An empty path means that the offered address is not compared.
    void navigationRequests_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("path");      // what the request asks for
        QTest::addColumn<bool>("offered");

        // This row and the next ask for the same page. The click is offered and the script's
        // change of location is not, so the kind of navigation decides and not only the address.
        QTest::newRow("link click") << QStringLiteral("<a id='go' href='{BASE}/page'>go</a>")
                                    << QStringLiteral("document.getElementById('go').click();")
                                    << QStringLiteral("/page") << true;
        QTest::newRow("script to a page") << QString() << QStringLiteral("location.href='{BASE}/page';")
                                          << QStringLiteral("/page") << false;
        // Nothing on the server matches this scheme, so the path stays empty; the test checks that
        // the view was offered one request and that the server saw none.
        QTest::newRow("script to mms") << QString()
                                       << QStringLiteral("location.href='mms://127.0.0.1:9/live';")
                                       << QString() << true;
        // Forms are judged by the address they go to: this one passes straight to the engine,
        // while the playlist in the next row is offered to the view.
        QTest::newRow("form to upper-case MP3")
            << QStringLiteral("<form id='f' method='post' action='{BASE}/song.MP3'></form>")
            << QStringLiteral("document.getElementById('f').submit();") << QStringLiteral("/song.MP3") << false;
        QTest::newRow("form to a playlist")
            << QStringLiteral("<form id='f' method='post' action='{BASE}/list.pls'></form>")
            << QStringLiteral("document.getElementById('f').submit();") << QStringLiteral("/list.pls") << true;
        // The artist query is recognised in capitals too, and without a click.
        QTest::newRow("script to artist page in capitals")
            << QString() << QStringLiteral("location.href='{BASE}/?ARTIST=Abba';") << QStringLiteral("/?ARTIST=Abba")
            << true;
        QTest::newRow("script to ogg stream") << QString() << QStringLiteral("location.href='{BASE}/live.ogg';")
                                              << QStringLiteral("/live.ogg") << true;
    }
    void navigationRequests()
    {
        QFETCH(QString, html);
        QFETCH(QString, script);
        QFETCH(QString, path);
        QFETCH(bool, offered);
        const QString base = m_http->baseUrl();
        html.replace(QLatin1String("{BASE}"), base);
        script.replace(QLatin1String("{BASE}"), base);

        TakingView view;
        view.resize(300, 200);
        QVERIFY(showHtml(view, QStringLiteral("<html><body>%1</body></html>").arg(html)));
        QVERIFY(view.evaluateJavaScript(script));
        if (offered) {
            // The script only starts the navigation and the offer may follow later from the event
            // loop, so it is waited for.
            QTRY_COMPARE_WITH_TIMEOUT(view.offered.size(), 1, 5000);
            if (!path.isEmpty())
                QCOMPARE(view.offered.first().toString(), base + path);
            // Taken by the view: the engine never asks the server.
            QVERIFY(askForMarker(view, *m_http));
            // The marker is the only entry, so the refused request did not reach the server before
            // it. Without the marker an empty list could simply mean that the request was still on
            // its way.
            QCOMPARE(requestedPaths(*m_http), QList<QByteArray>{"/marker.png"});
        } else {
            QVERIFY(m_http->waitForRequests(1));
            // The server keeps the path without its query, so the query is cut from the expected
            // value as well: "/?ARTIST=Abba" would become "/".
            QCOMPARE(m_http->lastRequest().path, path.section(QLatin1Char('?'), 0, 0));
            QVERIFY(view.offered.isEmpty());
        }
    }

    void outsideReceiverMayTakeALink()
    {
        TakingView view;
        view.take = false;
        QList<QUrl> seen;
        // The flag must be taken by reference. Sender and receiver live in the same thread, so the
        // slot runs inside the emit and the caller sees the refusal as soon as the emit returns.
        connect(&view, &AppWebBrowser::signal_linkClicked, this, [&](QUrl url, bool &accept) {
            seen << url;
            accept = false;
        });
        QVERIFY(showHtml(view, QStringLiteral("<a id='go' href='%1/page'>go</a>").arg(m_http->baseUrl())));
        QVERIFY(view.evaluateJavaScript(QStringLiteral("document.getElementById('go').click();")));
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, 5000);
        // The view and the outside receiver were both asked, once each and about the same address.
        // The view's own method leaving the flag alone does not keep the signal from being sent.
        QCOMPARE(view.offered, seen);

        // Nobody refuses: the engine loads the page, and that is the one
        // request the server saw.
        disconnect(&view, &AppWebBrowser::signal_linkClicked, this, nullptr);
        // Created only now, so that the end of the first page's load is not taken for that of the
        // linked page.
        QSignalSpy finished(&view, &QWebView::loadFinished);
        // The refused click left the first page in place, so its link can be clicked again.
        QVERIFY(view.evaluateJavaScript(QStringLiteral("document.getElementById('go').click();")));
        QVERIFY(finished.wait(10000));
        QCOMPARE(requestedPaths(*m_http), QList<QByteArray>{"/page"});
        QVERIFY(view.isPageLoaded());
    }

    void delegatedLinksAreOfferedOnce()
    {
        TakingView view;
        view.take = false;
        // Set before the page is loaded; the check after the load shows that the policy survives
        // it.
        view.setDelegateAllLinks(true);
        QVERIFY(showHtml(view, QStringLiteral("<a id='go' href='%1/page'>go</a>").arg(m_http->baseUrl())));
        QCOMPARE(view.page()->linkDelegationPolicy(), QWebPage::DelegateAllLinks);
        // With delegation the engine does not follow a link but emits linkClicked on the view. The
        // click must still reach linkClicked() of the view exactly once, not once for each of the
        // two ways.
        QSignalSpy delegated(&view, &QWebView::linkClicked);
        QVERIFY(view.evaluateJavaScript(QStringLiteral("document.getElementById('go').click();")));
        QTRY_COMPARE_WITH_TIMEOUT(delegated.count(), 1, 5000);
        QCOMPARE(view.offered.size(), 1);
        // Besides showing that the page was not requested, the marker gives a late second report
        // time to arrive. That is why both counts are compared again after it.
        QVERIFY(askForMarker(view, *m_http));
        QCOMPARE(requestedPaths(*m_http), QList<QByteArray>{"/marker.png"});
        QCOMPARE(delegated.count(), 1);
        QCOMPARE(view.offered.size(), 1);
    }

    void unsupportedReplyIsEnded()
    {
        // A download the engine cannot show (a stream, say) is not left running.
        m_http->route("GET", "/stream.bin",
                      FakeHttpServer::Reply::text(200, QByteArray(256 * 1024, 'x'), "application/octet-stream")
                          .header("Content-Disposition", "attachment; filename=stream.bin"));
        TakingView view;
        view.take = false;
        QPointer<QNetworkReply> seen;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        // The error is read while the signal is being delivered, and a reply that is still running
        // reports NoError. The wait below therefore succeeds only if the reply had been ended
        // before this receiver was called.
        connect(view.page(), &QWebPage::unsupportedContent, this, [&](QNetworkReply *reply) {
            seen = reply;
            error = reply->error();
        });
        QVERIFY(showHtml(view, QStringLiteral("<a id='go' href='%1/stream.bin'>go</a>").arg(m_http->baseUrl())));
        QVERIFY(view.evaluateJavaScript(QStringLiteral("document.getElementById('go').click();")));
        QTRY_VERIFY_WITH_TIMEOUT(error != QNetworkReply::NoError, 10000);
        QCOMPARE(error, QNetworkReply::OperationCanceledError);
        // The QPointer turns null when the reply is deleted, so ending it is not enough: it must
        // also be released.
        QTRY_VERIFY_WITH_TIMEOUT(seen.isNull(), 5000);
    }

    // The navigation log names the address without its query, fragment and
    // user info: those may carry keys.
    void navigationLogKeepsKeysOut()
    {
        TestSupport::LogCapture log(QStringLiteral("ondavia.htmlviews"));
        TakingView view;
        // User info, query and fragment each carry a word of their own, so a failure shows which
        // part got into the log.
        QVERIFY(showHtml(view, QStringLiteral("<a id='go' href='%1/page?key=secret-key#token-frag'>go</a>")
                                   .arg(m_http->baseUrl().replace(QLatin1String("http://"),
                                                                  QLatin1String("http://user:pw-secret@")))));
        QVERIFY(view.evaluateJavaScript(QStringLiteral("document.getElementById('go').click();")));
        QTRY_COMPARE_WITH_TIMEOUT(view.offered.size(), 1, 5000);
        QVERIFY(view.offered.first().query().contains(QLatin1String("secret-key")));   // the view sees it all
        // The entry has to be there before the absence of the words means anything, since an empty
        // log would pass the loop below as well.
        QVERIFY2(log.contains(QStringLiteral("AppWebBrowserPage::acceptNavigationRequest")),
                 qPrintable(log.messages().join('\n')));
        QVERIFY(log.contains(QStringLiteral("/page")));
        for (const char *secret : {"secret-key", "token-frag", "pw-secret"})
            QVERIFY2(!log.contains(QLatin1String(secret)), qPrintable(log.messages().join('\n')));
    }

    void programContentStartsNoLoadSignal()
    {
        AppWebBrowser view;
        QSignalSpy started(&view, &AppWebBrowser::signal_PageLoadStarted);
        QSignalSpy finished(&view, &AppWebBrowser::signal_PageLoadFinished);
        // Has to be called before the content is set. It holds back the start signal only: the
        // finish signal still comes, with the view as its argument, and the loaded state changes
        // as usual.
        view.markContentFromProgram();
        QVERIFY(showHtml(view, QStringLiteral("<p>ours</p>")));
        QCOMPARE(started.count(), 0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).value<AppWebBrowser *>(), &view);
        QVERIFY(view.isPageLoaded());
        QVERIFY(!view.isLoading());

        // The mark lasts one load only.
        QVERIFY(showHtml(view, QStringLiteral("<p>again</p>")));
        // Without a new mark the second load announces its start, so the start count goes from 0
        // to 1 and the finish count from 1 to 2.
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 2);
    }

    void statusTextsGoToLabelOrMainWindow()
    {
        FakeMainWindow window;
        AppWebBrowser view;
        // While no label is set, the texts go to the main window. Of the three values only 0
        // produces one: 100 and -1 are passed over, so a single call is expected.
        view.slot_loadProgress(0);
        view.slot_loadProgress(100);
        view.slot_loadProgress(-1);
        QCOMPARE(window.calls(QStringLiteral("showStatusMessage")),
                 (QList<QVariantList>{{QStringLiteral("Loading (0%)"), 0}}));
        view.loadFinished(true);
        QCOMPARE(window.count(QStringLiteral("clearStatusMessage")), 1);

        QLabel label;
        // From here on the label takes the texts in place of the main window. The window's counts
        // at the end are still 1 and 1, which shows that nothing went to both.
        view.setStatusLabel(&label);
        view.slot_loadProgress(42);
        QCOMPARE(label.text(), QStringLiteral("Loading (42%)"));
        // A progress of 100 leaves the previous text standing; it is the end of the load that
        // empties the label.
        view.slot_loadProgress(100);
        QCOMPARE(label.text(), QStringLiteral("Loading (42%)"));
        view.slot_linkHovered(QStringLiteral("http://example.invalid/x"), QStringLiteral("title"),
                              QStringLiteral("text"));
        QCOMPARE(label.text(), QStringLiteral("http://example.invalid/x"));
        view.loadFinished(true);
        QCOMPARE(label.text(), QString());
        QCOMPARE(window.count(QStringLiteral("showStatusMessage")), 1);
        QCOMPARE(window.count(QStringLiteral("clearStatusMessage")), 1);
    }

    // The engine's warm-up page is the engine's own: nothing of its load
    // reaches the window and no widget of it stays.
    void engineWarmUpLeavesNothingBehind()
    {
        FakeMainWindow window;
        // Counted after the fake window was made, so its own widgets belong to the starting number
        // and do not look like leftovers.
        const int widgets = QApplication::allWidgets().size();
        AppWebBrowser::warmUpEngine(QStringLiteral("<html><body><p>warm</p></body></html>"));
        QCOMPARE(QApplication::allWidgets().size(), widgets);
        // Whatever its load posted has been handled by the next marker.
        bool marker = false;
        QTimer::singleShot(0, [&] { marker = true; });
        QTRY_VERIFY(marker);
        QCOMPARE(window.names(), QStringList());
        // Counted a second time because the first count, right after the call, could not include
        // widgets created or removed by events that were still waiting then.
        QCOMPARE(QApplication::allWidgets().size(), widgets);
    }

    void pageStatusMessagesAfterEnabling()
    {
        AppWebBrowser view;
        QLabel label;
        view.setStatusLabel(&label);
        QVERIFY(!view.statusMessagesEnabled());
        QVERIFY(showHtml(view, QStringLiteral("<p>x</p>")));
        // Removes whatever the load wrote into the label, so that the next comparison sees only
        // the effect of the page's message.
        label.clear();
        // The page's signals are emitted by hand, which tests the connections without needing a
        // script that sets a status text.
        emit view.page()->statusBarMessage(QStringLiteral("before"));
        QCOMPARE(label.text(), QString());
        view.enableStatusMessages();
        QVERIFY(view.statusMessagesEnabled());
        emit view.page()->statusBarMessage(QStringLiteral("after"));
        QCOMPARE(label.text(), QStringLiteral("after"));
        emit view.page()->linkHovered(QStringLiteral("http://example.invalid/l"), QString(), QString());
        QCOMPARE(label.text(), QStringLiteral("http://example.invalid/l"));
    }

    void ctrlWheelZooms_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("notches");
        QTest::addColumn<double>("expected");
        QTest::newRow("forward notch") << 120 << 1 << 1.1;
        QTest::newRow("backward notch") << -120 << 1 << 0.9;
        // Half a notch leaves the size unchanged.
        QTest::newRow("high-resolution 60") << 60 << 1 << 1.0;
        // Twelve steps like the one to 0.9 would pass the limit whether each takes off 0.1 (1.0 -
        // 1.2 = -0.2) or a tenth of the size (about 0.28), so exactly 0.3 can only come from the
        // lower bound.
        QTest::newRow("never below 0.3") << -120 << 12 << 0.3;
    }
    void ctrlWheelZooms()
    {
        QFETCH(int, delta);
        QFETCH(int, notches);
        QFETCH(double, expected);
        AppWebBrowser view;
        view.resize(200, 200);
        // notch() leaves the event's own modifiers empty, so this object alone stands for the held
        // Control key. It has to stay alive during the whole loop.
        QT_EXT::ScopedKeyboardModifiers mods(Qt::ControlModifier);
        for (int i = 0; i < notches; ++i) {
            QWheelEvent wheel = notch(delta);
            QApplication::sendEvent(&view, &wheel);
            QVERIFY(wheel.isAccepted());
        }
        // The factor is a floating-point value changed in steps, so it is compared with a
        // tolerance and not for equality.
        QVERIFY2(qAbs(view.textSizeMultiplier() - expected) < 1e-6, qPrintable(QString::number(view.textSizeMultiplier())));
    }

    void wheelWithoutControlScrolls()
    {
        // The application's modifiers count, not the event's.
        AppWebBrowser view;
        view.resize(200, 100);
        // The content is far taller than the view, because a page that fits would have nothing to
        // scroll.
        QVERIFY(showHtml(view, QStringLiteral("<div style='height:3000px'>tall</div>")));
        QT_EXT::ScopedKeyboardModifiers mods(Qt::NoModifier);
        // The event claims that Control is held while the application says it is not, so the two
        // sources disagree on purpose.
        QWheelEvent wheel = notch(-120, Qt::ControlModifier);
        QApplication::sendEvent(&view, &wheel);
        QCOMPARE(view.textSizeMultiplier(), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(view.page()->mainFrame()->scrollPosition().y() > 0, 5000);
    }

    void contextMenuHasSixEntries()
    {
        AppWebBrowser view;
        view.resize(200, 200);
        QVERIFY(showHtml(view, QStringLiteral("<p>text</p>")));
        // Set up before the event is sent, because the menu is opened while it is being handled.
        QT_EXT::ScopedMenuPicks picks;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), view.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&view, &event);
        QCOMPARE(picks.count(), 1);
        QStringList texts;
        int separators = 0;
        for (const QT_EXT::MenuEntry &entry : picks.last().entries) {
            if (entry.separator)
                ++separators;
            else
                texts << entry.text;
        }
        // The page's own actions, in the engine's words, each after a line.
        QStringList expected;
        // The expected texts are taken from the page's actions and not written out, so the order
        // counts but the engine's wording may differ. The "&" that marks a keyboard shortcut is
        // removed before comparing.
        for (QWebPage::WebAction action : {QWebPage::Copy, QWebPage::CopyImageToClipboard, QWebPage::Paste,
                                           QWebPage::Reload, QWebPage::Back, QWebPage::Forward})
            expected << view.pageAction(action)->text().remove(QLatin1Char('&'));
        QCOMPARE(texts, expected);
        // Fixes one text by its words, so the comparison above cannot pass merely because both
        // lists hold empty strings.
        QCOMPARE(expected.first(), QStringLiteral("Copy"));
        // One line before each (the menu hides the leading one when shown).
        QCOMPARE(separators, 6);
        QCOMPARE(picks.last().pos, view.mapToGlobal(QPoint(10, 10)));
    }

    void scriptsRunInTheShownPage()
    {
        AppWebBrowser view;
        view.resize(200, 200);
        view.show();
        // Focus inside a page depends on its window being active, so the window is activated and
        // waited for before a script focuses the link.
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QVERIFY(showHtml(view, QStringLiteral("<p id='row_1'>old</p><a id='l' href='#'>link</a>")));
        QVERIFY(!view.documentElement().isNull());
        QVERIFY(view.evaluateJavaScript(QStringLiteral("document.getElementById('row_1').textContent='new';")));
        // Reading the text back through the element tree shows that the script changed the
        // displayed document and did not merely run without an error.
        QCOMPARE(view.documentElement().findFirst(QStringLiteral("#row_1")).toPlainText(), QStringLiteral("new"));

        // A focused link loses its focus.
        view.evaluateJavaScript(QStringLiteral("document.getElementById('l').focus();"));
        // Makes sure that the link really has the focus; otherwise the check after
        // blurFocusedLink() would pass without that call doing anything. The frame is asked
        // directly because the value itself is needed, while the view's method serves only as a
        // yes or no in these tests.
        QCOMPARE(view.page()->mainFrame()->evaluateJavaScript(QStringLiteral("document.activeElement.id")).toString(),
                 QStringLiteral("l"));
        view.blurFocusedLink();
        QVERIFY(view.page()->mainFrame()->evaluateJavaScript(QStringLiteral("document.activeElement.id")).toString()
                != QLatin1String("l"));

    }

    void hiddenWindowReportsAddresses()
    {
        NewBrowserWindow window;
        QSignalSpy reported(window.windowPage(), &NewWindowBrowserPage::signal_newWindow);
        QSignalSpy finished(&window, &QWebView::loadFinished);
        window.load(QUrl(QStringLiteral("about:blank")));
        // The blank page may have finished inside load(), in which case no further signal would
        // come to wait for.
        QVERIFY(finished.count() > 0 || finished.wait(5000));
        QVERIFY(finished.first().at(0).toBool());
        // The blank page is loaded normally and not reported; reports begin with the first real
        // address.
        QCOMPARE(reported.count(), 0);

        const QUrl other = m_http->url(QStringLiteral("/page"));
        window.load(other);
        QTRY_COMPARE_WITH_TIMEOUT(reported.count(), 1, 5000);
        QCOMPARE(reported.first().at(0).toString(), other.toString());
        // A second address is reported after it, alone; the engine asked the
        // server for neither.
        const QUrl next = m_http->url(QStringLiteral("/next"));
        window.load(next);
        // The wait accepts two or more reports and the exact comparison follows, so an address
        // that was reported twice makes the test fail.
        QTRY_VERIFY_WITH_TIMEOUT(reported.count() >= 2, 5000);
        QCOMPARE(reported.count(), 2);
        QCOMPARE(reported.at(1).at(0).toString(), next.toString());
        // The blank page is still the one shown and can run the script, as neither address
        // replaced it.
        QVERIFY(askForMarker(window, *m_http));
        QCOMPARE(requestedPaths(*m_http), QList<QByteArray>{"/marker.png"});
    }

    void hiddenWindowBoxesKeepHeaderValuesOut()
    {
        m_http->route("GET", "/odd", FakeHttpServer::Reply::text(200, "x", "application/x-odd")
                                         .header("Set-Cookie", "session=secret-value"));
        // The reply is fetched without any view, so the slot can be called with a finished reply
        // whose headers are all known.
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(m_http->url(QStringLiteral("/odd"))));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        // The slot takes over the reply and has to release it. The manager, which is the reply's
        // parent, is still alive at the last check, so a null pointer there is the slot's doing.
        QPointer<QNetworkReply> kept(reply);

        // Must be in place before the slot is called, so that both boxes are recorded here.
        QT_EXT::ScopedMessageBoxAnswers boxes;
        NewBrowserWindow window;
        window.windowPage()->slot_unsupportedContent(reply);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests().at(0).kind, QT_EXT::MessageBoxRequest::Information);
        QCOMPARE(boxes.requests().at(0).text, m_http->url(QStringLiteral("/odd")).toString());
        // The first box names the address and the second lists the headers. The name of the cookie
        // header must appear, which shows that the header was listed at all, but its value must
        // not.
        const QString headers = boxes.requests().at(1).text;
        QVERIFY2(headers.contains(QLatin1String("Set-Cookie")), qPrintable(headers));
        QVERIFY2(!headers.contains(QLatin1String("secret-value")), qPrintable(headers));
        QTRY_VERIFY_WITH_TIMEOUT(kept.isNull(), 5000);
    }

    void viewKeepsOneHiddenWindow()
    {
        FakeMainWindow mainWindow;
        NewWindowView view;
        QWebView *first = view.askForWindow();
        QVERIFY(first);
        // Asking again returns the same window and creates no other one. The status message
        // checked below was also sent only once for the two requests.
        QCOMPARE(view.askForWindow(), first);
        QCOMPARE(first->geometry(), QRect(0, 0, 0, 0));
        QVERIFY(!first->isVisible());
        QCOMPARE(mainWindow.calls(QStringLiteral("showStatusMessage")),
                 (QList<QVariantList>{{QStringLiteral("Downloading..."), 0}}));

        const QUrl address = m_http->url(QStringLiteral("/popup"));
        first->load(address);
        QTRY_COMPARE_WITH_TIMEOUT(view.addresses, QStringList{address.toString()}, 5000);
        // The address went to the callback and the hidden window did not fetch it, so the server
        // has no request at all.
        QCOMPARE(m_http->requestCount(), 0);
    }

private:
    // Both are made anew by init() and dropped by cleanup(), so no settings, routes or recorded
    // requests pass from one test to the next.
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeHttpServer> m_http;
};

QTEST_MAIN(TestAppWebBrowser)
#include "tst_appwebbrowser.moc"
