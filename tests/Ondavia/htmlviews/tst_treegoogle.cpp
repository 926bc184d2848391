// The web search page and the video page frame: a search asked for before
// the page is there runs once it is (the first text wins) with the script's
// address and key from the settings; a clicked watch-page link plays its id
// in the video player; a link of another site cannot be bookmarked; the
// video page loads the site's results for a text, encoded, once per text;
// a result link goes to the desktop only as a web or mail address.
#include "fakemainwindow.h"
#include "fakevideosite.h"
#include "environment.h"
#include "htmlviews/treegoogle.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"
#include "urlcapture.h"

#include <QSignalSpy>
#include <QWebElement>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <memory>

using TestSupport::FakeMainWindow;
using TestSupport::FakeVideoSite;

class TestTreeGoogle : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeVideoSite> m_site;

    QStringList recordedSearches(TreeGoogle &view)
    {
        const QVariant value = view.page()->mainFrame()->evaluateJavaScript(
            QStringLiteral("typeof recordedSearches == 'undefined' ? '-' : recordedSearches.join('|')"));
        return value.toString().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        QVERIFY(TestSupport::startVideoSite(m_settings, m_site));
        m_settings->settings().SetWebSearchApiUrl(m_site->baseUrl() + QStringLiteral("/jsapi"));
        m_settings->settings().SetWebSearchApiKey(QStringLiteral("key&1"));
    }
    void cleanup()
    {
        m_site.reset();
        m_settings.reset();
    }

    void searchBeforeTheLoadRunsAfterIt()
    {
        FakeMainWindow window;
        TreeGoogle view(nullptr, false);
        QSignalSpy loaded(&view, &QWebView::loadFinished);
        view.search(QStringLiteral("Alpha"), true);
        view.search(QStringLiteral("Beta"), true);
        QCOMPARE(view.searchText(), QStringLiteral("Alpha"));
        QVERIFY(loaded.wait(10000) || !loaded.isEmpty());
        QTRY_COMPARE(recordedSearches(view), QStringList{"Alpha"});
        const auto script = m_site->http().requests().last();
        QCOMPARE(script.path, QByteArray("/jsapi"));
        QCOMPARE(script.urlQuery().queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded), QStringLiteral("key&1"));
        // Once there, a new text runs at once; the same one not again.
        view.search(QStringLiteral("Gamma \"quoted\" 'text'"), true);
        view.search(QStringLiteral("Gamma \"quoted\" 'text'"), true);
        QCOMPARE(recordedSearches(view), (QStringList{"Alpha", "Gamma \"quoted\" 'text'"}));
    }

    void withoutTheScriptsAddressThePageWaits()
    {
        m_settings->settings().SetWebSearchApiUrl(QString());
        const QString page = TreeGoogle::searchPageHtml();
        QVERIFY(page.contains(QStringLiteral("All in one - Google")));
        QVERIFY(!page.contains(QStringLiteral("<script type=\"text/javascript\" src=")));
        QVERIFY(!page.contains(QStringLiteral("{SEARCH_API_SCRIPT}")));
    }

    void clickedVideoLinkPlaysItsIdInThePlayer()
    {
        FakeMainWindow window;
        TreeGoogle view(nullptr, false);
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({"View in mini player"});
        bool accept = true;
        view.linkClicked(QUrl(m_site->baseUrl() + QStringLiteral("/watch?v=abc&x=1")), accept);
        QVERIFY(!accept);
        QStringList texts;
        for (const auto &e : picks.last().entries)
            texts << (e.separator ? QStringLiteral("-") : e.text);
        QCOMPARE(texts, (QStringList{"View in default browser", "-", "View in VLC player", "-", "View in mini player",
                                     "-", "Add to bookmarks"}));
        QCOMPARE(window.calls("openVideoUrl"), (QList<QVariantList>{{"abc", 2}}));
    }

    void videoOfAnotherSiteIsNotBookmarked()
    {
        FakeMainWindow window;
        TreeGoogle view(nullptr, true);
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({"Add to bookmarks"});
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        bool accept = true;
        view.linkClicked(QUrl(QStringLiteral("http://elsewhere.example/watch?v=abc")), accept);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Video not found"));
        QCOMPARE(window.count("addVideoToWishList"), 0);
        // The site's own watch page is.
        picks.pick({"Add to bookmarks"});
        view.linkClicked(QUrl(m_site->baseUrl() + QStringLiteral("/watch?v=def&feature=x")), accept);
        QCOMPARE(window.calls("addVideoToWishList"), (QList<QVariantList>{{"def"}}));
        // "Open here" lets the view follow the link.
        picks.pick({"Open here"});
        accept = true;
        view.linkClicked(QUrl(m_site->baseUrl() + QStringLiteral("/watch?v=def")), accept);
        QVERIFY(accept);
    }

    void resultLinksGoToTheDesktopOnlyAsWebAddresses_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("a local file") << "file:///etc/hostname" << false;
        QTest::newRow("another program's scheme") << "ondavia-test:run?x=1" << false;
        QTest::newRow("a web page") << "https://example.org/page" << true;
    }

    void resultLinksGoToTheDesktopOnlyAsWebAddresses()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        FakeMainWindow window;
        TestSupport::UrlCapture urls({"http", "https", "file", "ondavia-test"});
        // The Google page: its search shows the link as a result, clicked.
        TreeGoogleFrame frame;
        frame.resize(900, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto *view = frame.findChild<TreeGoogle *>();
        QVERIFY(view);
        frame.search(link, true);
        // The result, once the page has laid it out.
        QWebElement result;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(result = view->page()->mainFrame()->findFirstElement("#result1")).geometry().isEmpty(), 10000);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, result.geometry().center());
        auto refused = [&window] {
            for (const QVariantList &call : window.calls("showStatusMessage")) {
                if (call.first().toString().startsWith("Link not opened"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(urls.count() > 0 || refused(), 10000);
        if (opened) {
            QCOMPARE(urls.urls(), QList<QUrl>{QUrl(link)});
            QVERIFY(!refused());
        } else {
            QCOMPARE(urls.count(), 0);
            QVERIFY(refused());
        }
    }

    void videoLinksOfOtherSchemesReachNoPlayer()
    {
        // A watch-page link that is no web address: neither the browser nor
        // the player gets it, by the window or by the desktop.
        FakeMainWindow window;
        TestSupport::UrlCapture urls({"http", "https", "file"});
        TreeGoogle view(nullptr, false);
        QT_EXT::ScopedMenuPicks picks;
        for (const QString &entry : {QStringLiteral("View in default browser"), QStringLiteral("View in VLC player")}) {
            picks.pick({entry});
            bool accept = true;
            view.linkClicked(QUrl(QStringLiteral("file:///tmp/watch?v=abc")), accept);
            QVERIFY(!accept);
        }
        QCOMPARE(window.count("openVideoUrl"), 0);
        QCOMPARE(urls.count(), 0);
        QCOMPARE(window.count("showStatusMessage"), 2);
    }

    void videoPageLoadsTheResultsOncePerText()
    {
        FakeMainWindow window;
        TreeYouTubeFrame frame;
        frame.search(QStringLiteral("Rock & Roll"));
        QVERIFY(m_site->http().waitForRequests(1));
        QTRY_COMPARE(m_site->http().requestCount("/results"), 1);
        const auto results = m_site->http().requests().first();
        QCOMPARE(results.urlQuery().queryItemValue(QStringLiteral("search_query"), QUrl::FullyDecoded),
                 QStringLiteral("Rock & Roll"));
        frame.search(QStringLiteral("Rock & Roll"));
        // Nothing playing: each refresh loads the home page (the second
        // once the first reached the site: a new load cancels one the view
        // has not sent yet).
        frame.refreshOnce();
        QTRY_COMPARE(m_site->http().requestCount("/"), 1);
        frame.refreshOnce();
        frame.search(QString());
        QTRY_COMPARE(m_site->http().requestCount("/"), 2);
        QCOMPARE(m_site->http().requestCount("/results"), 1);
    }

    // The frame's search and related slots: with Ctrl held the search text
    // goes to the window's video search; otherwise, and for the related
    // slot always, the panel is only set up.
    void searchAndRelatedSlots()
    {
        FakeMainWindow window;
        TreeYouTubeFrame frame;
        QVERIFY(!frame.isInitialized());
        frame.slot_relatedPressed(QStringLiteral("abc"));
        QVERIFY(frame.isInitialized());
        QCOMPARE(window.count("searchVideos"), 0);
        frame.slot_searchPressed(QStringLiteral("Jazz"));
        QCOMPARE(window.count("searchVideos"), 0);
        {
            QT_EXT::ScopedKeyboardModifiers mods(Qt::ControlModifier);
            frame.slot_searchPressed(QStringLiteral("Jazz"));
        }
        QCOMPARE(window.count("searchVideos"), 1);
        QCOMPARE(window.calls("searchVideos").last().first().toString(), QStringLiteral("Jazz"));

        TreeYouTubeFrame fresh;
        fresh.slot_searchPressed(QStringLiteral("Blues"));
        QVERIFY(fresh.isInitialized());
        QCOMPARE(window.count("searchVideos"), 1);
    }
};

QTEST_MAIN(TestTreeGoogle)
#include "tst_treegoogle.moc"
