// The track information of "Currently Playing": the buttons' track, the
// lyrics from the loopback wiki in the view, the web search address.

#include "fakelyricsservice.h"
#include "fakemainwindow.h"
#include "settingsfixture.h"

#include "browser/treebaseframe.h"
#include "htmlviews/treebrowserframe.h"
#include "htmlviews/treebrowserinfo.h"
#include "htmlviews/treebrowserview.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QWebFrame>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::FakeLyricsService;

class TestTreeBrowserFrame : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }
    void buttonsFollowTheTrack_data();
    void buttonsFollowTheTrack();
    void webSearchAddress();
    void lyricsInTheView();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestTreeBrowserFrame::buttonsFollowTheTrack_data()
{
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("lyricsArtist");
    QTest::addColumn<QString>("lyricsTitle");
    QTest::addColumn<QString>("caption");
    QTest::newRow("bracket cut for the look-up only")
        << "Queen - Bohemian Rhapsody (Live)" << "Queen - Bohemian Rhapsody (Live)" << "Queen" << "Bohemian Rhapsody"
        << "Lyrics for\nQueen - Bohemian Rhapsody (Live)";
    QTest::newRow("& shown as written") << "AC&DC - T.N.T." << "AC&DC - T.N.T." << "AC&DC" << "T.N.T."
                                        << "Lyrics for\nAC&&DC - T.N.T.";
    QTest::newRow("a leading ( stays") << "(Hed) P.E. - Bartender" << "(Hed) P.E. - Bartender" << "(Hed) P.E."
                                       << "Bartender" << "Lyrics for\n(Hed) P.E. - Bartender";
}

void TestTreeBrowserFrame::buttonsFollowTheTrack()
{
    QFETCH(QString, track);
    QFETCH(QString, header);
    QFETCH(QString, lyricsArtist);
    QFETCH(QString, lyricsTitle);
    QFETCH(QString, caption);
    TreeBrowserInfo info;
    QSignalSpy lyrics(&info, &TreeBrowserInfo::signal_Lyrics);
    info.setTrack(track, false);
    QCOMPARE(lyrics.count(), 0);
    QCOMPARE(info.innerFrame()->headerText(), header);
    QCOMPARE(info.button(TreeBrowserInfo::LyricsButton)->text(), caption);
    QVERIFY(!info.button(TreeBrowserInfo::AlbumsButton)->isVisibleTo(&info));
    info.button(TreeBrowserInfo::LyricsButton)->click();
    QCOMPARE(lyrics.count(), 1);
    QCOMPARE(lyrics.first(), (QVariantList{lyricsArtist, lyricsTitle}));
    // Without " - " only the artist changes.
    info.setTrack("Other", false);
    QCOMPARE(info.innerFrame()->headerText(), "Other - " + info.title());
}

void TestTreeBrowserFrame::webSearchAddress()
{
    m_settings->settings().SetWebSearchUrl("http://search.example/search");
    const QUrl url(TreeBrowserFrame::webSearchUrl("Simon & Garfunkel", "The Boxer"));
    QCOMPARE(QUrlQuery(url).queryItemValue("q", QUrl::FullyDecoded), QString("Simon  and  Garfunkel - The Boxer"));
    QCOMPARE(url.host(), QString("search.example"));
    // Mended: "#" and "+" stay part of the query.
    QCOMPARE(QUrlQuery(QUrl(TreeBrowserFrame::webSearchUrl("C#", "A+B"))).queryItemValue("q", QUrl::FullyDecoded),
             QString("C# - A+B"));
}

void TestTreeBrowserFrame::lyricsInTheView()
{
    FakeLyricsService lyrics;
    QVERIFY(lyrics.listen());
    m_settings->settings().SetLyricsWikiUrl(lyrics.baseUrl());
    lyrics.addWikiSong("Queen", "Innuendo", FakeLyricsService::wikiPage("a &lt;b&gt; line<br />second"));
    lyrics.addWikiSong("Slow", "Song", "");
    lyrics.server().silent(FakeLyricsService::wikiPath("Slow", "Song"));
    TestSupport::FakeMainWindow window;
    TreeBrowserFrame frame;
    auto text = [&] { return frame.view()->page()->mainFrame()->toPlainText(); };

    frame.showTrack("Queen - Innuendo");
    QTRY_VERIFY(text().contains("a <b> line"));
    QVERIFY(text().contains("second"));
    QCOMPARE(frame.innerFrame()->headerText(), QString("Queen - Innuendo"));

    // Asked again while a look-up hangs: the running one ends, nothing new starts.
    frame.showTrack("Slow - Song");
    QVERIFY(lyrics.server().waitForRequests(4));
    frame.info()->button(TreeBrowserInfo::LyricsButton)->click();
    QTRY_VERIFY(text().contains("Operation canceled"));
    QCOMPARE(lyrics.server().requestCount(), 4);

    frame.showTrack("Unknown - Song");
    QTRY_VERIFY(text().contains("Nothing found"));
}

QTEST_MAIN(TestTreeBrowserFrame)
#include "tst_treebrowserframe.moc"
