// Lyrics: the wiki downloader, the lyrics panel with its search page, the
// frame and the window, against the loopback lyrics services.

#include "fakeappstream.h"
#include "fakelyricsservice.h"
#include "settingsfixture.h"
#include "urlcapture.h"

#include "online/lyricsdlg.h"
#include "services/lyricsdownloader.h"
#include "online/lyricsframe.h"
#include "online/lyricspanel.h"
#include "settings/serviceaddresses.h"

#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::FakeLyricsService;

// Runs the lyrics classes against a loopback HTTP service that stands for the wiki, the search
// page and the station site. Each test starts with fresh settings pointing at a fresh service,
// sets up its replies, calls the class under test and then checks both what is shown or signalled
// and what reached the service. The downloader is tested through its ready signal, the panel
// through its plain text and its link slot. A song's stored lyrics link the steps: the panel reads
// them before offering a search and writes a search result back to them.
class TestLyrics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wikiRequestIsEncoded_data();
    void wikiRequestIsEncoded();
    void wikiResults_data();
    void wikiResults();
    void panelShowsStoredLyricsOrLink();
    void tagLyricsShowAsWritten_data();
    void tagLyricsShowAsWritten();
    void panelSearch_data();
    void panelSearch();
    void panelCleansTheSearchText_data();
    void panelCleansTheSearchText();
    void panelDropsReplyForAnotherStream();
    void webSearchLinkOpensBrowser();
    void frameAndWindow();

private:
    // Declared before the service, so that even default destruction, which runs in reverse, takes
    // the service down while the settings still exist.
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeLyricsService> m_lyrics;
};

// Qt Test calls this before each test and each data row, so a setting or reply changed by one row
// does not reach the next.
void TestLyrics::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_lyrics = std::make_unique<FakeLyricsService>();
    // The service has to listen first: the base address read below includes the port it was given.
    QVERIFY(m_lyrics->listen());
    m_settings->settings().SetLyricsWikiUrl(m_lyrics->baseUrl());
    m_settings->settings().SetStationSiteUrl(m_lyrics->baseUrl());
    // A host that is not served here; the web search test checks the address and does not load it.
    m_settings->settings().SetWebSearchUrl("http://search.example/search");
}

// Reverse order of init().
void TestLyrics::cleanup()
{
    m_lyrics.reset();
    m_settings.reset();
}

void TestLyrics::wikiRequestIsEncoded_data()
{
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("query");
    // The letters are sent as the percent-encoded bytes of their UTF-8 form: Ä is C3 84 and ß is
    // C3 9F. A space becomes %20, not a plus sign.
    QTest::newRow("sharp s") << "Die Ärzte" << "Straße" << QByteArray("artist=Die%20%C3%84rzte&song=Stra%C3%9Fe&fmt=xml");
    // Left raw, the & in the artist would end that value and start a new query item; as %26 it
    // stays part of the name.
    QTest::newRow("& and ?") << "Simon & Garfunkel" << "Why?" << QByteArray("artist=Simon%20%26%20Garfunkel&song=Why%3F&fmt=xml");
}

void TestLyrics::wikiRequestIsEncoded()
{
    QFETCH(QString, artist);
    QFETCH(QString, title);
    QFETCH(QByteArray, query);
    LyricsDownloader downloader;
    // The spy is connected before the request is made, so a result cannot slip past it.
    QSignalSpy ready(&downloader, &LyricsDownloader::signal_Ready);
    downloader.getLyrics(artist, title);
    // No song is registered, and the result itself is not looked at. The wait runs the event loop
    // until the request has reached the service and been answered.
    QVERIFY(ready.wait());
    // Compared as raw bytes; a decoded comparison would hide how the characters were encoded.
    QCOMPARE(m_lyrics->server().lastRequest().query, query);
}

void TestLyrics::wikiResults_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("text");
    // Two requests mean the query and then the song's page, one means the downloader stopped after
    // the query, and none means the address was refused before sending.
    QTest::addColumn<int>("requests");
    QTest::newRow("found: escaped text, line breaks kept")
        << "found" << false << "<html><center>one &lt;b&gt; two<br>three</center></html>" << 2;
    // The failure is reported as the text "Not found" together with the failed flag, so a receiver
    // can show the text as it is.
    QTest::newRow("Not found with an address: one result") << "notfound" << true << "Not found" << 1;
    QTest::newRow("mended: an address on another host is not read") << "foreign" << true << "Not found" << 1;
    // Without the lyrics box the text between the first div and the comment is taken: from
    // "<div>first</div>after<!-- x -->" the result is "after". This counts as a success, not a
    // failure.
    QTest::newRow("a page without lyrics box") << "nobox" << false << "<html><center>after</center></html>" << 2;
    // An empty text in this table stands for "some message, wording open"; the test then asks only
    // that the text is not empty.
    QTest::newRow("mended: a failed page says why") << "error" << true << "" << 2;
    QTest::newRow("refused address") << "refused" << true << "" << 0;
}

void TestLyrics::wikiResults()
{
    QFETCH(QString, setup);
    QFETCH(bool, failed);
    QFETCH(QString, text);
    QFETCH(int, requests);
    if (setup == "found")
        m_lyrics->addWikiSong("A", "B", FakeLyricsService::wikiPage("one &lt;b&gt; two<br />three"));
    else if (setup == "notfound")
        m_lyrics->addWikiNotFound("A", "B");
    else if (setup == "foreign")
        m_lyrics->addWikiForeignPage("A", "B", "http://elsewhere.example/wiki/A:B");
    else if (setup == "nobox")
        m_lyrics->addWikiSong("A", "B", "<div>first</div>after<!-- x -->");
    else if (setup == "error") {
        // Registered as a normal song first, so that the query still yields a page address; the
        // route set next makes that page answer 500. This is why the row expects two requests.
        m_lyrics->addWikiSong("A", "B", "");
        m_lyrics->server().route("GET", FakeLyricsService::wikiPath("A", "B"), FakeHttpServer::Reply::text(500, "x"));
    } else if (setup == "refused")
        m_settings->settings().SetLyricsWikiUrl("notaurl");
    LyricsDownloader downloader;
    QSignalSpy ready(&downloader, &LyricsDownloader::signal_Ready);
    downloader.getLyrics("A", "B");
    // Polls the count rather than waiting for the next signal, so it also passes when the result
    // is given during the call itself, as may happen for an address that is refused without any
    // network traffic.
    QTRY_COMPARE(ready.count(), 1);
    // The second signal argument is the failed flag, the first the text or the error message.
    QCOMPARE(ready.first().at(1).toBool(), failed);
    if (!text.isEmpty())
        QCOMPARE(ready.first().at(0).toString(), text);
    else
        QVERIFY(!ready.first().at(0).toString().isEmpty());
    // Counted before the marker request below, which would add its own requests.
    QCOMPARE(m_lyrics->server().requestCount(), requests);
    // One result per request: a second request gives the marker.
    downloader.getLyrics("Marker", "Song");
    // In the refused row the address is still unusable here, so the second call too must give a
    // result without the service.
    QTRY_COMPARE(ready.count(), 2);
}

void TestLyrics::panelShowsStoredLyricsOrLink()
{
    FakeAppStream stream;
    stream.GetCurrentSong().setArtist("Queen");
    stream.GetCurrentSong().setTitle("Innuendo");
    LyricsPanel panel;
    QCOMPARE(panel.objectName(), QString("textLyrics"));
    // With openLinks on, the text browser would follow a clicked link itself; the panel's links
    // are commands that its own slot handles.
    QVERIFY(!panel.openLinks());
    panel.showLyrics(&stream);
    // A song without stored lyrics gets a link instead of an automatic search.
    QCOMPARE(panel.toPlainText(), QString("Show lyrics"));
    // Stored in the form the panel writes itself, a bold header and two line breaks, so it is
    // shown as markup and not as literal text.
    stream.GetCurrentSong().setLyrics("<b>Queen</b><br><br>stored words");
    panel.showLyrics(&stream);
    QVERIFY(panel.toPlainText().contains("stored words"));
    // Showing a stream sends nothing, with or without stored lyrics; it takes a click to start a
    // search.
    QCOMPARE(m_lyrics->searchRequests(), 0);
    // A click while no stream is shown asks nothing.
    panel.clearLyrics();
    panel.slot_textLyricsLinkClicked(QUrl(LyricsPanel::showLyricsLink()));
    // The text stays empty: not even the loading notice appears, since there is no song to search
    // for.
    QCOMPARE(panel.toPlainText(), QString());
}

void TestLyrics::tagLyricsShowAsWritten_data()
{
    QTest::addColumn<QString>("lyrics");
    QTest::addColumn<QString>("shown");
    // Both line endings give one break each; a \r\n pair must not turn into two lines.
    QTest::newRow("line breaks") << "First line\nSecond line\r\nThird" << "First line\nSecond line\nThird";
    // The plain text can equal the tag, angle brackets included, only if the markup was escaped
    // before display. Interpreted as HTML, the tags would vanish from the text and the image would
    // be an element.
    QTest::newRow("markup is text") << "<b>Bold</b> & <img src=x onerror=alert(1)>\nnext"
                                    << "<b>Bold</b> & <img src=x onerror=alert(1)>\nnext";
    // The panel's own header, with more markup than its line breaks.
    QTest::newRow("a header of its own") << "<b>Queen - Innuendo</b><br><br><i>words</i>"
                                         << "<b>Queen - Innuendo</b><br><br><i>words</i>";
}

void TestLyrics::tagLyricsShowAsWritten()
{
    QFETCH(QString, lyrics);
    QFETCH(QString, shown);
    FakeAppStream stream;
    stream.GetCurrentSong().setArtist("Queen");
    stream.GetCurrentSong().setTitle("Innuendo");
    // As a file's tags give them.
    stream.GetCurrentSong().setLyrics(lyrics);
    LyricsPanel panel;
    panel.showLyrics(&stream);
    QCOMPARE(panel.toPlainText(), shown);
    // Lyrics from a tag count as stored, so they need no search.
    QCOMPARE(m_lyrics->searchRequests(), 0);
}

void TestLyrics::panelSearch_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shown");
    // Whether the song holds lyrics after the search. A reply with a lyrics element is kept even
    // if that element is empty; a reply without one, or a failure, leaves the song as it was, so
    // the search can be tried again.
    QTest::addColumn<bool>("stored");
    // The escaped &lt;b&gt; in the reply must end up as the visible characters <b>, and the
    // newline as a line break.
    QTest::newRow("Results, text kept as text") << "results" << "Queen - Innuendo\n\nline <b>1\nline 2" << true;
    QTest::newRow("lyrics_body") << "body" << "Queen - Innuendo\n\nwords" << true;
    // The header alone is stored, which makes the song's lyrics non-empty; showing the song again
    // then does not repeat the search.
    QTest::newRow("empty element: the header alone") << "empty" << "Queen - Innuendo" << true;
    QTest::newRow("neither: nothing found") << "neither" << "Queen - Innuendo\n\nNothing found\nShow lyrics" << false;
    // A failed search names the site and its address.
    QTest::newRow("server error") << "500" << "Change it on the Services page of Configure > Settings." << false;
    // Without the site's address nothing is sent.
    QTest::newRow("no site address") << "unset" << "Set it on the Services page of Configure > Settings." << false;
}

void TestLyrics::panelSearch()
{
    QFETCH(QString, reply);
    QFETCH(QString, shown);
    QFETCH(bool, stored);
    // Replies are keyed by the artist in lower case, because the panel lowers the text before
    // sending it. The "neither" row sets nothing and gets the service's default reply.
    if (reply == "results")
        m_lyrics->setSearchReply("queen", FakeLyricsService::searchResults("line &lt;b&gt;1\nline 2"));
    else if (reply == "body")
        m_lyrics->setSearchReply("queen", FakeLyricsService::searchBody("words"));
    else if (reply == "empty")
        m_lyrics->setSearchReply("queen", FakeLyricsService::searchBody(""));
    else if (reply == "500")
        m_lyrics->setSearchReply("queen", FakeHttpServer::Reply::text(500, "down"));
    else if (reply == "unset")
        m_settings->settings().SetStationSiteUrl(QString());
    FakeAppStream stream;
    stream.GetCurrentSong().setArtist("Queen");
    stream.GetCurrentSong().setTitle("Innuendo");
    LyricsPanel panel;
    panel.showLyrics(&stream);
    panel.slot_textLyricsLinkClicked(QUrl(LyricsPanel::showLyricsLink()));
    if (reply == "unset") {
        // The notice is there as soon as the slot returns, with no event loop run in between.
        QCOMPARE(panel.toPlainText(), ServiceAddresses::noticeText(QStringLiteral("StationSiteUrl")));
        QCOMPARE(m_lyrics->searchRequests(), 0);
    } else {
        // The reply cannot have been handled yet, as the event loop has not run since the click;
        // the notice has to be set by the slot itself.
        QCOMPARE(panel.toPlainText(), QString("Loading..."));
        QTRY_VERIFY(panel.toPlainText() != "Loading...");
    }
    // Compares the end only, because the failure rows give just the last sentence of a longer
    // message. On a mismatch the whole panel text is printed.
    QVERIFY2(panel.toPlainText().trimmed().endsWith(shown), qPrintable(panel.toPlainText()));
    if (reply == "500")
        QVERIFY2(panel.toPlainText().contains("(StationSiteUrl: " + m_lyrics->baseUrl()), qPrintable(panel.toPlainText()));
    // The result is written to the stream's song, not kept in the panel alone.
    QCOMPARE(!stream.GetCurrentSong().lyrics().isEmpty(), stored);
    if (stored) {
        // Shown again at once, as the panel made it, without a second request.
        const QString first = panel.toPlainText();
        // The stored text must be recognised as the panel's own markup here; treated as a tag it
        // would show its <b> and <br> as characters.
        panel.showLyrics(&stream);
        QCOMPARE(panel.toPlainText(), first);
        QCOMPARE(m_lyrics->searchRequests(), 1);
    }
}

void TestLyrics::panelCleansTheSearchText_data()
{
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sentArtist");
    QTest::addColumn<QString>("sentSong");
    // The bracketed part is cut, the space before it trimmed and the rest put in lower case: "Some
    // Band (UK)" becomes "some band".
    QTest::newRow("brackets go") << "Some Band (UK)" << "Some Song [Live]" << "some band" << "some song";
    // Cutting at a bracket in first place would leave an empty name, so such a text is kept whole.
    QTest::newRow("a leading bracket stays") << "(Hed) P.E." << "[Untitled]" << "(hed) p.e." << "[untitled]";
    // An unencoded # would start the fragment and cut the rest of the address off; an unencoded &
    // would split the title.
    QTest::newRow("mended: # and + reach the page") << "A#B" << "C+D & E?" << "a#b" << "c+d & e?";
}

void TestLyrics::panelCleansTheSearchText()
{
    QFETCH(QString, artist);
    QFETCH(QString, title);
    QFETCH(QString, sentArtist);
    QFETCH(QString, sentSong);
    FakeAppStream stream;
    stream.GetCurrentSong().setArtist(artist);
    stream.GetCurrentSong().setTitle(title);
    LyricsPanel panel;
    panel.showLyrics(&stream);
    panel.slot_textLyricsLinkClicked(QUrl(LyricsPanel::showLyricsLink()));
    // Only the request matters here, so the test waits for its arrival and not for the panel to
    // show a reply.
    QVERIFY(m_lyrics->server().waitForRequests(1));
    const QUrlQuery query = m_lyrics->server().lastRequest().urlQuery();
    // Fully decoded, so the comparison is with the text the service would read, not with its
    // encoding.
    QCOMPARE(query.queryItemValue("artist", QUrl::FullyDecoded), sentArtist);
    QCOMPARE(query.queryItemValue("song", QUrl::FullyDecoded), sentSong);
    QCOMPARE(query.queryItemValue("d"), QString("lumetra"));
    // Only its presence is checked; the value is left open.
    QVERIFY(!query.queryItemValue("l").isEmpty());
}

void TestLyrics::panelDropsReplyForAnotherStream()
{
    m_lyrics->setSearchReply("first", FakeLyricsService::searchBody("first words"));
    FakeHttpServer::Reply slow = FakeLyricsService::searchBody("second words");
    // The delay makes the first reply arrive while the second search is still pending, which is
    // the order under test.
    slow.firstByteDelayMs = 300;
    m_lyrics->setSearchReply("second", slow);
    // Both streams are declared before the panel and so outlive it; the panel works with pointers
    // to them.
    FakeAppStream first;
    first.GetCurrentSong().setArtist("First");
    FakeAppStream second;
    second.GetCurrentSong().setArtist("Second");
    LyricsPanel panel;
    // The first search is overtaken: its reply is for a stream no longer shown.
    panel.showLyrics(&first);
    panel.slot_textLyricsLinkClicked(QUrl(LyricsPanel::showLyricsLink()));
    panel.showLyrics(&second);
    panel.slot_textLyricsLinkClicked(QUrl(LyricsPanel::showLyricsLink()));
    // Mended: the older reply leaves the newer search pending.
    QTRY_VERIFY(panel.toPlainText().contains("second words"));
    // The late reply is dropped altogether: it is neither shown nor stored with the song it was
    // asked for.
    QVERIFY(first.GetCurrentSong().lyrics().isEmpty());
}

void TestLyrics::webSearchLinkOpensBrowser()
{
    // Created before the click, so that the opened address is recorded here.
    TestSupport::UrlCapture urls;
    FakeAppStream stream;
    stream.GetCurrentSong().setArtist("AC&DC");
    stream.GetCurrentSong().setTitle("T.N.T.");
    LyricsPanel panel;
    panel.showLyrics(&stream);
    panel.slot_textLyricsLinkClicked(QUrl(LyricsPanel::webSearchLink()));
    QCOMPARE(urls.urls().size(), 1);
    // The search text is "lyrics - artist - title" as one query value. The & of "AC&DC" goes out
    // as %26, since a raw one would end the value after "AC".
    QCOMPARE(urls.urls().first().toEncoded(), QByteArray("http://search.example/search?q=lyrics%20-%20AC%26DC%20-%20T.N.T."));
    // A link of another kind is not the panel's.
    panel.slot_textLyricsLinkClicked(QUrl("http://other.example/show_lyrics"));
    // Neither link asks the lyrics service: the web search goes to the browser, and the foreign
    // address is ignored although its path resembles the panel's link.
    QCOMPARE(m_lyrics->server().requestCount(), 0);
}

void TestLyrics::frameAndWindow()
{
    FakeAppStream stream;
    stream.GetCurrentSong().setArtist("Queen");
    stream.GetCurrentSong().setLyrics("words");
    LyricsFrame frame;
    QCOMPARE(frame.headerText(), QString("Lyrics"));
    QCOMPARE(frame.headerBarHeight(), 16);
    frame.showLyrics(&stream);
    // The frame passes show, clear and font calls on to its panel; the results are read back
    // through the frame here and from the panel below.
    QCOMPARE(frame.lyricsText(), QString("words"));
    frame.clearLyrics();
    QCOMPARE(frame.lyricsText(), QString());
    // The frame's font is the panel's.
    QFont font = frame.panel()->font();
    // Derived from the current size, so the new one is certain to differ and the check cannot pass
    // on an unchanged font.
    font.setPointSize(font.pointSize() + 4);
    frame.setLyricsFont(font);
    QCOMPARE(frame.panel()->font().pointSize(), font.pointSize());

    LyricsDlg dialog;
    QCOMPARE(dialog.windowTitle(), QString("Lyrics"));
    QCOMPARE(dialog.panel()->objectName(), QString("tbLyrics"));
    // Text given this way is taken as HTML, unlike lyrics from a song's tags, which are escaped.
    dialog.setLyricsHtml("<p>given <b>html</b></p>");
    QCOMPARE(dialog.panel()->toPlainText(), QString("given html"));
    // Given HTML belongs to no stream, so the panel has no song a link could search for.
    QVERIFY(!dialog.panel()->shownStream());
}

// The panel, frame and window are widgets, so the test needs the full application object.
QTEST_MAIN(TestLyrics)
#include "tst_lyrics.moc"
