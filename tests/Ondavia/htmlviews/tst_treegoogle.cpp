// The web search page and the video page frame: a search asked for before
// the page is there runs once it is (the first text wins) with the script's
// address and key from the settings; a clicked watch-page link plays its id
// in the video player; a link of another site cannot be bookmarked; the
// video page loads the site's results for a text, encoded, once per text.
#include "fakemainwindow.h"
#include "fakevideosite.h"
#include "htmlviews/treegoogle.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"

#include <QSignalSpy>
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
};

QTEST_MAIN(TestTreeGoogle)
#include "tst_treegoogle.moc"
