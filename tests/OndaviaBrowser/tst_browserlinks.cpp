// Which links of a directory page go to the main program and which browse:
// the rules on parsed addresses, then the real browser on a loopback page.
#include "appbrowser.h"
#include "browserdirectory.h"
#include "browsersettings.h"
#include "fakehttpserver.h"
#include "linkcatching.h"
#include "messageboxes.h"
#include "queuedmarker.h"
#include "shownboxtext.h"
#include "tuneinlookup.h"
#include "urlcapture.h"
#include "webenginemain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

using TestSupport::FakeHttpServer;
using Action = LinkCatching::Action;
// QTest keeps column values by metatype, so this is what lets rules_data declare a column of
// Action and rules fetch it back.
Q_DECLARE_METATYPE(LinkCatching::Action)

class TestBrowserLinks : public QObject
{
    Q_OBJECT

private:
    // Holds the settings written during the run; the folder and its contents go when the test
    // object is destroyed.
    QTemporaryDir m_config;
    // Shared by all tests, so requests from earlier rows are still listed when a later one runs.
    FakeHttpServer m_server;

    // Clicks an element of the loaded page by its id.
    static void click(AppBrowser &browser, const QString &id)
    {
        // runJavaScript returns before the click has happened, so callers must wait for its
        // effect. The id is pasted between single quotes and must not contain one; an unknown id
        // clicks nothing and shows up as a timeout in the caller.
        browser.page()->runJavaScript(QStringLiteral("document.getElementById('%1').click();").arg(id));
    }

    static bool load(AppBrowser &browser, const QUrl &url)
    {
        // The spy has to exist before navigate, or an early loadFinished would be missed. The
        // signal's bool is read only after wait succeeds, because first() on an empty spy is
        // invalid; a timeout and a failed load both give false.
        QSignalSpy done(browser.page(), &QWebEnginePage::loadFinished);
        browser.navigate(url.toString());
        return done.wait(20000) && done.first().first().toBool();
    }

private slots:
    void initTestCase()
    {
        // Lets QSignalSpy record the argument of signal_station, which clicksOnAPage reads back
        // with value<StreamItem>().
        qRegisterMetaType<StreamItem>();
        QVERIFY(m_config.isValid());
        // setPath does not affect QSettings objects that already exist, so it comes before the
        // first BrowserSettings::open().
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
        QVERIFY(m_server.listen());
        TestSupport::BrowserDirectory::addRoutes(m_server);
        m_server.route("GET", "/tune/2.0/json/TuneJson.aspx",
                       FakeHttpServer::Reply::text(200, TestSupport::BrowserDirectory::tuneReply(
                                                            "Jazz", "Jazz", "Paris", "", {}), "application/json"));
        // With the loopback server named as the TuneIn directory, station pages on it count as
        // TuneIn links. The tune address ends in "/tune/", which is why the expected requests
        // begin with "/tune/2.0/json/".
        auto settings = BrowserSettings::open();
        settings->setValue(BrowserSettings::TuneInDirectoryUrl, m_server.baseUrl());
        settings->setValue(BrowserSettings::TuneInTuneUrl, m_server.baseUrl() + "/tune/");
    }

    void rules_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<Action>("action");
        const Action tuneIn = Action::TuneIn, stream = Action::Stream, browse = Action::Browse,
                     unplayable = Action::Unplayable;
        QTest::newRow("play link") << "javascript:Play(12345,0,0,0)" << tuneIn;
        // QUrl lower-cases the scheme by itself but not what follows, so "play" against "Play"
        // tests the rule's own case handling.
        QTest::newRow("play link, other case") << "JAVASCRIPT:play(1,2,3,4)" << tuneIn;
        QTest::newRow("play link naming an mp3 is TuneIn") << "javascript:Play('a.mp3',0,0,0)" << tuneIn;
        QTest::newRow("other script link browses") << "javascript:void(0)" << browse;
        QTest::newRow("station page") << "http://tunein.test/radio/Jazz-Radio-s12345/" << tuneIn;
        QTest::newRow("station page on a sub-domain") << "https://www.tunein.test/radio/Jazz-s12345" << tuneIn;
        QTest::newRow("station page elsewhere browses (mended)") << "http://other.test/radio/Jazz-s12345/" << browse;
        // The host ends in "tunein.test" but has no dot before it, so a bare ends-with comparison
        // would wrongly accept it.
        QTest::newRow("look-alike host browses") << "http://nottunein.test/radio/Jazz-s12345/" << browse;
        // "-s" alone is not enough: here it is followed by "tations", whereas "-s12345" carries a
        // numeric id.
        QTest::newRow("radio-stations page browses (mended)") << "http://tunein.test/radio-stations.html" << browse;
        QTest::newRow("radio folder without id browses (mended)") << "http://tunein.test/radio/stations/" << browse;
        QTest::newRow("mms") << "mms://media.test/live" << stream;
        QTest::newRow("mmsh, other case") << "MMSH://media.test/live" << stream;
        QTest::newRow("octoshape is not playable (mended)") << "octoshape://streams.test/live" << unplayable;
        QTest::newRow("octoshape, other case") << "OctoShape://streams.test/live" << unplayable;
        // This path has no audio or playlist ending; the host makes it a stream. The next row has
        // the same host name in the query, where it must not count.
        QTest::newRow("Shoutcast tune-in") << "http://yp.shoutcast.test/sbin/tunein-station?id=99" << stream;
        QTest::newRow("Shoutcast host in a query browses (mended)") << "http://other.test/go?h=yp.shoutcast.test"
                                                                     << browse;
        for (const char *ending : {".mp3", ".ogg", ".aac", ".wma", ".asx", ".m3u", ".pls"})
            QTest::newRow(ending) << QStringLiteral("http://media.test/live/station%1").arg(ending) << stream;
        // QUrl keeps the case of a path, so the endings have to be compared without regard to
        // case.
        QTest::newRow(".MP3") << "http://media.test/LOUD.MP3" << stream;
        QTest::newRow(".PLS") << "https://media.test/listen.PLS" << stream;
        // Only the end of the path decides: this one ends in ".html", and in the next row the path
        // is just "/search".
        QTest::newRow("page.mp3.html browses (mended)") << "http://media.test/page.mp3.html" << browse;
        QTest::newRow("playlist in the query browses (mended)") << "http://media.test/search?q=a.pls" << browse;
        QTest::newRow("ordinary page") << "http://media.test/index.html" << browse;
        QTest::newRow("a file playlist browses") << "file:///tmp/list.pls" << browse;
    }
    void rules()
    {
        QFETCH(QString, address);
        QFETCH(Action, action);
        // The hosts are given here, so the table does not depend on the addresses saved by
        // initTestCase.
        LinkCatching::Hosts hosts;
        hosts.tuneInDirectory = QStringLiteral("tunein.test");
        hosts.shoutcastTuneIn = QStringLiteral("yp.shoutcast.test");
        QCOMPARE(LinkCatching::classify(QUrl(address), hosts), action);
    }

    // Clicks on the real page: a stream goes out as "||||" and the address,
    // a TuneIn link asks the tune service, the rest browses.
    void clicksOnAPage_data()
    {
        // Each row fills either "sent" or "request"; an empty "sent" makes clicksOnAPage look for
        // the request instead.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("sent");     // the station text, when one is sent
        QTest::addColumn<QString>("request");  // the request the server then gets
        // The data function runs after initTestCase, so the server is already listening when its
        // address is built into the rows.
        const QString base = m_server.baseUrl();
        QTest::newRow("playlist") << "pls" << "||||" + base + "/stations/station.pls" << QString();
        QTest::newRow("upper-case mp3") << "mp3upper" << "||||" + base + "/stations/LOUD.MP3" << QString();
        QTest::newRow("mms") << "mms" << "||||mms://127.0.0.1/live" << QString();
        QTest::newRow("play button") << "play" << QString() << "/tune/2.0/json/TuneJson.aspx?StationId=12345&&open=true";
        QTest::newRow("station page") << "station" << QString()
                                      << "/tune/2.0/json/TuneJson.aspx?StationId=12345&&open=true";
        QTest::newRow("page.mp3.html browses") << "pagemp3" << QString() << "/pages/page.mp3.html";
        QTest::newRow("query with .pls browses") << "querypls" << QString() << "/search?q=a.pls";
        QTest::newRow("ordinary link") << "next" << QString() << "/next.html";
    }
    void clicksOnAPage()
    {
        QFETCH(QString, id);
        QFETCH(QString, sent);
        QFETCH(QString, request);
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        AppBrowser browser;
        browser.resize(800, 600);
        browser.show();
        QSignalSpy stations(&browser, &AppBrowser::signal_station);
        const QUrl page = m_server.url("/directory.html");
        QVERIFY(load(browser, page));
        // Counted after the page has loaded, so only later requests are searched. The "play" and
        // "station" rows expect the same target; without this mark the second could pass on the
        // request of the first.
        const int before = m_server.requests().size();
        click(browser, id);
        if (!sent.isEmpty()) {
            QVERIFY(stations.wait(10000));
            QCOMPARE(stations.first().first().value<StreamItem>().toText(), sent);
            // The page stays where it was.
            QCOMPARE(browser.currentUrl(), page.toString());
        } else {
            // Fetches the list afresh on every poll and compares the whole target, query included,
            // so the doubled "&&" must match too.
            auto asked = [&] {
                const QList<FakeHttpServer::Request> all = m_server.requests();
                for (int i = before; i < all.size(); ++i)
                    if (QString::fromUtf8(all.at(i).target) == request)
                        return true;
                return false;
            };
            QTRY_VERIFY_WITH_TIMEOUT(asked(), 10000);
            // Runs what is already queued first, so that a station signal still on its way would
            // be counted below.
            QVERIFY(TestSupport::handleQueuedEvents(&browser));
            QCOMPARE(stations.count(), 0);
        }
        // Lets the lookup finish before the browser and the box answers go out of scope.
        if (request.startsWith("/tune/"))
            QTRY_VERIFY_WITH_TIMEOUT(!browser.tuneInLookup()->isBusy(), 10000);
    }

    // Script boxes are the program's own and show the page's text as it
    // stands; "app:" links are never followed.
    void scriptBoxesAndAppLinks()
    {
        // The answers are used in order: OK for the alert, then Yes for the confirm.
        QT_EXT::ScopedMessageBoxAnswers boxes;
        boxes.answer(QT_EXT::MsgOk);
        boxes.answer(QT_EXT::MsgYes);
        AppBrowser browser;
        browser.show();
        QVERIFY(load(browser, m_server.url("/next.html")));
        // Stays invalid until the callback delivers the script's last value, the result of
        // confirm. Validity therefore shows that an answer came, even if it were false. The
        // callback writes to this local, so the test waits for it.
        QVariant confirmed;
        browser.page()->runJavaScript("alert('<b>Hi</b>'); confirm('Sure?');",
                                      [&confirmed](const QVariant &result) { confirmed = result; });
        QTRY_VERIFY_WITH_TIMEOUT(confirmed.isValid(), 10000);
        QCOMPARE(confirmed.toBool(), true);
        QCOMPARE(boxes.count(), 2);
        // Unescaped tags would be taken as rich text and come out as "Hi"; the full text appears
        // only if the box was given them escaped.
        QCOMPARE(TestSupport::shownBoxText(boxes.requests().at(0).text), QStringLiteral("<b>Hi</b>"));
        QCOMPARE(TestSupport::shownBoxText(boxes.requests().at(1).text), QStringLiteral("Sure?"));

        QVERIFY(!browser.acceptNavigation(QUrl("APP:settings"), true));
        // Begins with the same three letters as "app:", so a check that left out the colon would
        // refuse it.
        QVERIFY(browser.acceptNavigation(QUrl("apple:pie"), true));
    }

    // New windows go to one hidden view: a stream there is dropped, a page
    // of the TuneIn directory opens in the desktop's browser.
    void newWindows()
    {
        TestSupport::UrlCapture desktop;
        AppBrowser browser;
        browser.resize(800, 600);
        browser.show();
        QSignalSpy stations(&browser, &AppBrowser::signal_station);
        QVERIFY(load(browser, m_server.url("/directory.html")));
        click(browser, "popuptunein");
        // Waiting for the address first ensures the new window has been handled before
        // hiddenView() is read.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.texts(), QStringList{m_server.baseUrl() + "/radio/Popup-s777/"}, 10000);
        HiddenBrowserView *hidden = browser.hiddenView();
        QVERIFY(hidden);
        QVERIFY(!hidden->isVisible());

        // The stream is clicked first, so the second directory page arriving marks the point at
        // which to check it. The desktop list goes from one entry to two, not three, and no
        // station is signalled.
        click(browser, "popupstream");
        click(browser, "popuptunein");
        QTRY_COMPARE_WITH_TIMEOUT(desktop.texts().size(), 2, 10000);
        // The same pointer and a single child show that later new windows reuse the view.
        QCOMPARE(browser.hiddenView(), hidden);
        QCOMPARE(stations.count(), 0);
        QCOMPARE(browser.findChildren<HiddenBrowserView *>().size(), 1);
    }
};

ONDAVIA_WEBENGINE_TEST_MAIN(TestBrowserLinks)
#include "tst_browserlinks.moc"
