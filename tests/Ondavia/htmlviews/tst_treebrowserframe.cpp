// The track information of "Currently Playing": the buttons' track, the
// lyrics from the loopback wiki in the view, the web search address.

#include "fakelyricsservice.h"
#include "fakemainwindow.h"
#include "menuentries.h"
#include "settingsfixture.h"

#include "browser/treebaseframe.h"
#include "htmlviews/treebrowserframe.h"
#include "htmlviews/treebrowserinfo.h"
#include "htmlviews/treebrowserview.h"

#include "fakeappstream.h"
#include "urlcapture.h"
#include "widgets/labelclick.h"

#include "desktophelpers.h"
#include "environment.h"
#include "webserviceconfig.h"
#include "inputdialogs.h"
#include "menurunner.h"
#include "messageboxes.h"

#include <QClipboard>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::FakeLyricsService;

// Exercises the track panel, the browser view and the frame that joins them, with a recording main
// window, loopback servers and scripted dialogs in place of the real ones. A track given to the
// frame sets the panel's header and buttons, a look-up fetches its text, and the result is read
// back from the view's page. Clicked links go straight into the view, where a menu choice decides
// between the view, the desktop and the main window. Loads are asynchronous, so checks on page
// content poll first. Answers for dialogs and menus must be queued before the call that opens
// them.
class TestTreeBrowserFrame : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again for each data row, so every run starts
    // with its own SettingsFixture and an address set by one test does not carry over to the next.
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }
    void buttonsFollowTheTrack_data();
    void buttonsFollowTheTrack();
    void webSearchAddress();
    void lyricsInTheView();
    void biographyKeepsItsLinksAndParagraphs();
    void askTrack_data();
    void askTrack();
    void nothingPlayingAsksForTheTrack();
    void infoLinksAndAlbums();
    void coverMenu();
    void linkMenu_data();
    void linkMenu();
    void linkMenuChoices();
    void newWindowsOpenOnlyWebPages_data();
    void newWindowsOpenOnlyWebPages();
    void lyricsPageAndFeed();
    void sharedTrackTable();
    void elementProbe();

private:
    // Owned here and valid from init() to cleanup(); outside a running test it is null.
    std::unique_ptr<SettingsFixture> m_settings;
};

// Each row gives one track string and the four texts derived from it. The header keeps the track
// as given, while the pair sent to the lyrics look-up loses a trailing bracket: "Bohemian Rhapsody
// (Live)" is looked up as "Bohemian Rhapsody".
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
    // A single "&" in a button's text marks a mnemonic and would vanish from the caption, so the
    // button needs "&&" while the header and the look-up keep "AC&DC".
    QTest::newRow("& shown as written") << "AC&DC - T.N.T." << "AC&DC - T.N.T." << "AC&DC" << "T.N.T."
                                        << "Lyrics for\nAC&&DC - T.N.T.";
    // The bracket here opens the text, so cutting from it would leave no artist at all; "(Hed)
    // P.E." has to come through whole.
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
    // Setting a track must not start a look-up by itself; the signal belongs to the click further
    // down.
    QCOMPARE(lyrics.count(), 0);
    QCOMPARE(info.innerFrame()->headerText(), header);
    QCOMPARE(info.button(TreeBrowserInfo::LyricsButton)->text(), caption);
    // isVisibleTo() tells whether the button would show if the panel did. The panel is never shown
    // in this test, so isVisible() would be false for every button and prove nothing.
    QVERIFY(!info.button(TreeBrowserInfo::AlbumsButton)->isVisibleTo(&info));
    info.button(TreeBrowserInfo::LyricsButton)->click();
    QCOMPARE(lyrics.count(), 1);
    QCOMPARE(lyrics.first(), (QVariantList{lyricsArtist, lyricsTitle}));
    // Without " - " only the artist changes.
    info.setTrack("Other", false);
    // The title is read back from the panel, so this pins that "Other" replaced the artist and
    // that header and stored title still agree.
    QCOMPARE(info.innerFrame()->headerText(), "Other - " + info.title());
}

// Parses the built address back with QUrlQuery instead of comparing strings, so the test depends
// on what a server would read and not on the exact escaping. An unescaped "#" would start the
// fragment and cut the search text to "C".
void TestTreeBrowserFrame::webSearchAddress()
{
    m_settings->settings().SetWebSearchUrl("http://search.example/search");
    const QUrl url(TreeBrowserFrame::webSearchUrl("Simon & Garfunkel", "The Boxer"));
    // The doubled spaces are expected: "&" becomes " and " with its own spaces, and the spaces
    // already around it stay, giving "Simon", two spaces, "and", two spaces, "Garfunkel".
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
    // The escaped "&lt;b&gt;" stands for literal characters in the lyrics and must show as "<b>",
    // while the real <br /> must act as a line break.
    lyrics.addWikiSong("Queen", "Innuendo", FakeLyricsService::wikiPage("a &lt;b&gt; line<br />second"));
    lyrics.addWikiSong("Slow", "Song", "");
    // The server takes this request but leaves it unanswered, which keeps the look-up running for
    // the cancel step below.
    lyrics.server().silent(FakeLyricsService::wikiPath("Slow", "Song"));
    TestSupport::FakeMainWindow window;
    TreeBrowserFrame frame;
    // Reads the page anew on each call, so QTRY_VERIFY can poll it while the look-up and the load
    // go on in the event loop.
    auto text = [&] { return frame.view()->page()->mainFrame()->toPlainText(); };

    frame.showTrack("Queen - Innuendo");
    QTRY_VERIFY(text().contains("a <b> line"));
    QVERIFY(text().contains("second"));
    QCOMPARE(frame.innerFrame()->headerText(), QString("Queen - Innuendo"));

    // Asked again while a look-up hangs: the running one ends, nothing new starts.
    frame.showTrack("Slow - Song");
    // The count runs over the whole life of the server, so 4 includes the requests of the first
    // look-up. Waiting for it makes sure the slow look-up is really under way before the button is
    // clicked.
    QVERIFY(lyrics.server().waitForRequests(4));
    frame.info()->button(TreeBrowserInfo::LyricsButton)->click();
    QTRY_VERIFY(text().contains("Operation canceled"));
    // Still 4: the click on the Lyrics button ended the running look-up and sent no request of its
    // own.
    QCOMPARE(lyrics.server().requestCount(), 4);

    // No such song was added to the wiki, so this takes the path where the look-up finishes
    // without a result.
    frame.showTrack("Unknown - Song");
    QTRY_VERIFY(text().contains("Nothing found"));
}

void TestTreeBrowserFrame::biographyKeepsItsLinksAndParagraphs()
{
    // Last.fm's biography: markup of its own, paragraphs parted by blank lines.
    FakeHttpServer lastFm;
    QVERIFY(lastFm.listen());
    // The service configuration is one object for the whole process, so a copy is kept and put
    // back after the reply has arrived. The loopback address has to stay in place until the
    // request has gone out.
    const BASS::WebServiceConfig saved = BASS::WebServiceConfig::global();
    BASS::WebServiceConfig::global().lastFmServiceUrl = lastFm.baseUrl();
    BASS::WebServiceConfig::global().lastFmApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The biography sits in CDATA, so the XML parser hands its tags on as plain characters and the
    // frame must turn them into page markup itself. The text mixes what should survive (bold,
    // link, line break, blank line) with what should not (script, local image, event handler).
    lastFm.route("GET", "/2.0/", FakeHttpServer::Reply::text(200,
        "<lfm status=\"ok\"><artist><name>Queen</name><bio><summary>Short</summary><content><![CDATA["
        "Queen are a <b>British</b> band.\nFormed in London.\n\n"
        "Second paragraph <script>document.title='x'</script>with <img src=\"file:///etc/x.png\" onerror=\"y()\">"
        "<a href=\"https://www.last.fm/music/Queen\">Read more on Last.fm</a>."
        "]]></content></bio></artist></lfm>", "text/xml"));
    TestSupport::FakeMainWindow window;
    TreeBrowserFrame frame;
    // The links panel's "Artist information" for the shown track.
    frame.setTrack("Queen - Innuendo");
    frame.info()->slot_linkActivated("x_artistinfo");
    QWebFrame *page = frame.view()->page()->mainFrame();
    // The link text is the last piece of the biography, so once it shows, the whole text is in the
    // page and the checks below need no waiting.
    QTRY_VERIFY(page->toPlainText().contains("Read more on Last.fm"));
    BASS::WebServiceConfig::global() = saved;
    QCOMPARE(frame.innerFrame()->headerText(), QString("Queen"));
    // Its paragraphs and link show as such, its line break stays.
    const QWebElementCollection paragraphs = page->findAllElements("p");
    // The blank line parts the text into two paragraphs; the single line break after "band." must
    // not make a third.
    QCOMPARE(paragraphs.count(), 2);
    QCOMPARE(paragraphs.at(0).toPlainText(), QString("Queen are a British band.\nFormed in London."));
    QCOMPARE(paragraphs.at(0).findFirst("b").toPlainText(), QString("British"));
    const QWebElement link = page->findFirstElement("a");
    QCOMPARE(link.attribute("href"), QString("https://www.last.fm/music/Queen"));
    QCOMPARE(link.toPlainText(), QString("Read more on Last.fm"));
    // Nothing of it runs or reaches a local file, and no tag shows as text.
    QVERIFY(page->findFirstElement("script").isNull());
    // toHtml() gives the page as it now stands, so this shows that the address was dropped from
    // the markup and not merely left unrendered.
    QVERIFY(!page->toHtml().contains("file:///etc"));
    QVERIFY(!page->toHtml().contains("onerror"));
    // A tag that had been escaped instead of handled would appear as text and bring a "<" with it.
    QVERIFY(!page->toPlainText().contains("<"));
}

namespace {

// The page's text without markup, as it stands at the moment of the call; wrap it in a QTRY macro
// when a load is still pending.
QString plainText(TreeBrowserView *view)
{
    return view->page()->mainFrame()->toPlainText();
}

} // namespace

// "before" and "kept" are the values the test puts into the two output arguments. Where a row
// expects them back, askTrack() must have left that argument untouched.
void TestTreeBrowserFrame::askTrack_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("prompts");
    QTest::newRow("dash") << QStringList{"Artist-Title"} << true << "Artist" << "Title" << 1;
    // Mended: a dash inside the artist's name stays there.
    QTest::newRow("spaced dash first") << QStringList{"Jay-Z - Song"} << true << "Jay-Z" << "Song" << 1;
    // The text is split at " - " and the first two parts are taken: "A" and "B", with "C" dropped.
    QTest::newRow("further parts left out") << QStringList{"A - B - C"} << true << "A" << "B" << 1;
    QTest::newRow("no dash: the artist alone") << QStringList{"Solo"} << true << "Solo" << "kept" << 1;
    // An empty answer does not count as a cancel but opens the prompt again, hence two prompts.
    // The second answer is trimmed and split at the bare dash, so " X-Y " gives "X" and "Y".
    QTest::newRow("empty asks again") << QStringList{"", " X-Y "} << true << "X" << "Y" << 2;
    // With no answer queued the prompt counts as cancelled: one prompt, false returned, both
    // arguments unchanged.
    QTest::newRow("cancelled") << QStringList() << false << "before" << "kept" << 1;
}

void TestTreeBrowserFrame::askTrack()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, confirmed);
    QFETCH(QString, artist);
    QFETCH(QString, title);
    QFETCH(int, prompts);
    // Answers the input dialogs from a queue and records each request. Without it the prompt would
    // wait for a user.
    QT_EXT::ScopedInputAnswers inputs;
    for (const QString &answer : answers)
        inputs.answerText(answer);
    TreeBrowserFrame frame;
    QString text = "proposal";
    QString gotArtist = "before";
    QString gotTitle = "kept";
    QCOMPARE(frame.askTrack("Lyrics", text, gotArtist, gotTitle), confirmed);
    QCOMPARE(gotArtist, artist);
    QCOMPARE(gotTitle, title);
    QCOMPARE(inputs.requests().size(), prompts);
    QCOMPARE(inputs.requests().first().title, QString("Track"));
    QCOMPARE(inputs.requests().first().label, QString("Lyrics"));
    QCOMPARE(inputs.requests().first().text, QString("proposal"));
}

void TestTreeBrowserFrame::nothingPlayingAsksForTheTrack()
{
    FakeLyricsService lyrics;
    QVERIFY(lyrics.listen());
    m_settings->settings().SetLyricsWikiUrl(lyrics.baseUrl());
    // The web search points at the same loopback server as the wiki, so its page load shows up in
    // that server's request count.
    m_settings->settings().SetWebSearchUrl(lyrics.baseUrl() + "/search");
    lyrics.addWikiSong("Queen", "Innuendo", FakeLyricsService::wikiPage("the words"));
    TestSupport::FakeMainWindow window;
    TreeBrowserFrame frame;
    QT_EXT::ScopedInputAnswers inputs;

    // The Lyrics button with no track and nothing playing asks for one.
    inputs.answerText("Queen - Innuendo");
    // Both names are empty and the window has no current stream, so the frame has nothing to look
    // up and must ask, with an empty proposal.
    frame.slot_Lyrics(QString(), QString());
    QCOMPARE(inputs.requests().size(), 1);
    QCOMPARE(inputs.requests().last().label, QString("Lyrics"));
    QCOMPARE(inputs.requests().last().text, QString());
    QTRY_VERIFY(plainText(frame.view()).contains("the words"));
    QCOMPARE(frame.innerFrame()->headerText(), QString("Queen - Innuendo"));

    // Ctrl held asks again, with the playing track proposed (none here).
    {
        // The modifier lasts as long as this block. Leaving it releases Ctrl, so that the calls
        // outside are not affected.
        QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
        frame.slot_Lyrics("Queen", "Innuendo");
    }
    QCOMPARE(inputs.requests().size(), 2);
    // "Queen" and "Innuendo" were passed in, yet the proposal is empty: it comes from the playing
    // stream and not from the arguments. No answer is queued, so the prompt is cancelled and the
    // header below stays.
    QCOMPARE(inputs.requests().last().text, QString());
    QCOMPARE(frame.innerFrame()->headerText(), QString("Queen - Innuendo"));

    // While a song plays, Ctrl proposes it.
    FakeAppStream stream(1);
    stream.GetCurrentSong().setArtist("Lanterns");
    stream.GetCurrentSong().setTitle("Tide");
    // The window holds a plain pointer to this local stream; it is set back to null once the
    // proposal has been checked, which also gives the web search below a state with nothing
    // playing.
    window.current = &stream;
    {
        QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
        frame.slot_Lyrics(QString(), QString());
    }
    QCOMPARE(inputs.requests().size(), 3);
    QCOMPARE(inputs.requests().last().text, QString("Lanterns - Tide"));
    window.current = nullptr;

    // The web search asks the same way; cancelled, nothing loads.
    const int requests = lyrics.server().requestCount();
    // No answer is queued, so this call is cancelled at its prompt. The second call gets one, and
    // the request count taken before both tells whether a page was fetched.
    frame.slot_Google();
    QCOMPARE(inputs.requests().size(), 4);
    QCOMPARE(inputs.requests().last().label, QString("Google"));
    inputs.answerText("Simon & Garfunkel - The Boxer");
    frame.slot_Google();
    QVERIFY(lyrics.server().waitForRequests(requests + 1));
    // The header shows the track as typed; the change from "&" to "and" concerns the search
    // address alone.
    QCOMPARE(frame.innerFrame()->headerText(), QString("Simon & Garfunkel - The Boxer"));
}

void TestTreeBrowserFrame::infoLinksAndAlbums()
{
    TestSupport::FakeMainWindow window;
    QT_EXT::ScopedMessageBoxAnswers boxes;
    TreeBrowserInfo info;
    QSignalSpy lyrics(&info, &TreeBrowserInfo::signal_Lyrics);
    QSignalSpy artistInfo(&info, &TreeBrowserInfo::signal_artistInformation);
    info.setTrack("Queen - Innuendo (Live)", false);
    info.button(TreeBrowserInfo::AlbumsButton)->click();
    QCOMPARE(window.calls("showArtistAlbums"), QList<QVariantList>{{"Queen"}});
    // Links take the stored track as it stands.
    info.slot_linkActivated("x_lyrics");
    // The link passes "Innuendo (Live)" with its bracket, unlike the Lyrics button, which cuts it
    // for the look-up.
    QCOMPARE(lyrics.last(), (QVariantList{"Queen", "Innuendo (Live)"}));
    info.slot_linkActivated("x_artistinfo");
    QCOMPARE(artistInfo.last(), QVariantList{"Queen"});
    info.slot_linkActivated("x_tracks");
    QCOMPARE(window.calls("showArtistTracks"), QList<QVariantList>{{"Queen"}});
    // The mark must follow the link's first character.
    info.slot_linkActivated("_albums");
    // In "_albums" the mark is the first character, so the link is ignored and the count stays at
    // the one call made by the button click.
    QCOMPARE(window.count("showArtistAlbums"), 1);
    // No artist: "Nothing found".
    info.setTrack(" - Song", false);
    info.slot_linkActivated("x_albums");
    // " - Song" has an empty part before the dash. The link must stop at the message box and not
    // ask the window for the albums of an artist without a name.
    QCOMPARE(window.count("showArtistAlbums"), 1);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QString("Nothing found"));
}

void TestTreeBrowserFrame::coverMenu()
{
    TestSupport::FakeMainWindow window;
    TreeBrowserInfo info;
    info.resize(300, 500);
    info.show();
    // The clicks below are delivered to a widget on screen, so the window has to be exposed before
    // the first one.
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    LabelClick *cover = info.coverLabel();
    // Stands in for the user in each context menu: it takes the queued entry and records what the
    // menu offered. The entry has to be queued before the click, because the menu opens and closes
    // within it.
    QT_EXT::ScopedMenuPicks menus;
    auto rightClick = [cover] { QTest::mouseClick(cover, Qt::RightButton, Qt::NoModifier, QPoint(5, 5)); };

    // No picture and nothing playing: no menu.
    info.setCoverArt(nullptr, QPixmap());
    rightClick();
    // An empty menu must not open at all, so the count stays at zero instead of recording a menu
    // without entries.
    QCOMPARE(menus.count(), 0);

    // A stream but no picture yet: only "Refresh", a new look-up.
    FakeAppStream stream(1);
    stream.setOpen(true);
    stream.GetCurrentSong().setArtist("Lanterns");
    stream.GetCurrentSong().setTitle("Tide");
    window.current = &stream;
    menus.pick({"Refresh"});
    rightClick();
    QCOMPARE(TestSupport::actionTexts(menus.last().entries), QStringList{"Refresh"});
    QCOMPARE(window.calls("downloadCoverArt"), QList<QVariantList>{{8}});

    // A picture: copy, save, refresh; an unwritable place says so.
    QPixmap picture(30, 20);
    picture.fill(Qt::red);
    // The stream is passed along with the picture; its song supplies the file name proposed by
    // "Save as...".
    info.setCoverArt(&stream, picture);
    menus.pick({"Copy to clipboard"});
    rightClick();
    QCOMPARE(TestSupport::actionTexts(menus.last().entries), (QStringList{"Copy to clipboard", "Save as...", "Refresh"}));
    QCOMPARE(QApplication::clipboard()->pixmap().size(), QSize(30, 20));

    QTemporaryDir dir;
    QT_EXT::ScopedFileDialogAnswers files;
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // The folder "missing" does not exist in the fresh temporary directory, so writing the picture
    // fails on any system without touching permissions.
    files.answer(dir.filePath("missing/cover.jpg"));
    menus.pick({"Save as..."});
    rightClick();
    QCOMPARE(files.count(), 1);
    // The recorded start path of the dialog ends in the proposed name, built from artist and
    // title: "Lanterns" and "Tide" give "Lanterns - Tide.jpg".
    QCOMPARE(QFileInfo(files.last().dir).fileName(), QString("Lanterns - Tide.jpg"));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.startsWith("Failed to save image"));
}

// A direct stream address offers the radio station first and no external browser; other links get
// all three entries with the plain link first. The ending is compared by case, so "a.MP3" counts
// as an ordinary link although "a.mp3" is a stream.
void TestTreeBrowserFrame::linkMenu_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("entries");
    const QStringList all{"Open as link", "Open link in external browser", "Open as radio station"};
    QTest::newRow("mp3") << "http://host.example/a.mp3" << QStringList{"Open as radio station", "Open as link"};
    QTest::newRow("MP3 in capitals") << "http://host.example/a.MP3" << all;
    QTest::newRow("mms") << "mms://host.example/live" << QStringList{"Open as radio station", "Open as link"};
    QTest::newRow("page") << "http://host.example/page.html" << all;
}

void TestTreeBrowserFrame::linkMenu()
{
    QFETCH(QString, link);
    QFETCH(QStringList, entries);
    TreeBrowserView view;
    QT_EXT::ScopedMenuPicks menus;
    // linkClicked() reports through this reference whether the view may follow the link. It starts
    // as true so that a false afterwards must have been set by the call.
    bool accept = true;
    view.linkClicked(QUrl(link), accept);
    QCOMPARE(menus.count(), 1);
    QCOMPARE(TestSupport::actionTexts(menus.last().entries), entries);
    // Closed without a choice: the link is not followed.
    QVERIFY(!accept);
    // The entry with data 1 carries the link's full address as its status tip, so the user can see
    // where the link leads before choosing.
    QCOMPARE(view.actionByData(1)->statusTip(), QUrl(link).toString());
}

void TestTreeBrowserFrame::linkMenuChoices()
{
    TestSupport::FakeMainWindow window;
    TreeBrowserView view;
    QSignalSpy saved(&view, &TreeBrowserView::signal_saveLink);
    QT_EXT::ScopedMenuPicks menus;
    // Records addresses handed to the desktop, so the test can check them without starting a
    // browser.
    TestSupport::UrlCapture urls;
    const QUrl stream("http://host.example/live.mp3");
    bool accept = true;
    menus.pick({"Open as radio station"});
    view.linkClicked(stream, accept);
    QVERIFY(!accept);
    // The second argument is given as quintptr(0) because the values are compared as QVariants,
    // where the type takes part as well as the number.
    QCOMPARE(window.calls("connectURL"), (QList<QVariantList>{{stream.toString(), quintptr(0)}}));
    QCOMPARE(saved.count(), 1);

    // The radio choice left this false. Starting from true again shows that "Open as link" lets
    // the view follow the link.
    accept = true;
    menus.pick({"Open as link"});
    view.linkClicked(stream, accept);
    QVERIFY(accept);

    const QUrl page("http://host.example/page.html");
    menus.pick({"Open link in external browser"});
    view.linkClicked(page, accept);
    QVERIFY(!accept);
    QCOMPARE(urls.urls(), QList<QUrl>{page});
    // Still the one call from the radio choice: the external browser must not start playback as
    // well.
    QCOMPARE(window.count("connectURL"), 1);

    // A local file goes to no other program; the status line says why.
    const int shown = window.count("showStatusMessage");
    menus.pick({"Open link in external browser"});
    view.linkClicked(QUrl("file:///etc/hostname"), accept);
    QVERIFY(!accept);
    QCOMPARE(urls.urls(), QList<QUrl>{page});
    // Compared with the count taken just before, since earlier choices may have shown status
    // messages of their own.
    QCOMPARE(window.count("showStatusMessage"), shown + 1);
    QVERIFY(window.calls("showStatusMessage").last().first().toString().contains("file:"));
}

// The second column names where the address should end up: "view", "desktop", or empty when it
// must be refused with a status message.
void TestTreeBrowserFrame::newWindowsOpenOnlyWebPages_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shownIn");
    QTest::newRow("another program's scheme") << "ondavia-test:run?x=1" << "";
    QTest::newRow("a mail address") << "mailto:ann@example.org" << "desktop";
    // "web" is replaced in the test by the address of the popup page, because the loopback
    // server's address is known only while it runs.
    QTest::newRow("a web page") << "web" << "view";
}

void TestTreeBrowserFrame::newWindowsOpenOnlyWebPages()
{
    QFETCH(QString, address);
    QFETCH(QString, shownIn);
    FakeHttpServer site;
    QVERIFY(site.listen());
    site.route("GET", "/popup.html", FakeHttpServer::Reply::text(200, "<html><body>popup</body></html>", "text/html"));
    if (address == "web")
        address = site.url("/popup.html").toString();
    TestSupport::FakeMainWindow window;
    // The schemes that ought to be refused are captured too, so an address that did get through
    // would be recorded here and fail the test.
    TestSupport::UrlCapture urls({"http", "https", "file", "mailto", "ondavia-test"});
    // A page of the web-sites panel, with scripts, opens a window.
    TreeBrowserView view;
    view.enableWebFeatures(false);
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    // This route is added after the address has been settled, because the address is written into
    // the page's script.
    site.route("GET", "/opener.html",
               FakeHttpServer::Reply::text(200, "<html><body>opener<script>window.open('" + address.toUtf8()
                                                    + "');</script></body></html>",
                                           "text/html"));
    view.load(site.url("/opener.html"));
    // Searches all recorded messages and not just the last, since loading a page may add other
    // status messages around the refusal.
    auto statusShown = [&] {
        for (const QVariantList &call : window.calls("showStatusMessage")) {
            if (call.first().toString().startsWith("Link not opened"))
                return true;
        }
        return false;
    };
    if (shownIn == "view") {
        // The view opens no second window: the popup's address replaces the opener's in the same
        // view, so its own url() is what to wait for.
        QTRY_VERIFY_WITH_TIMEOUT(view.url() == QUrl(address), 10000);
        QTRY_VERIFY(plainText(&view).contains("popup"));
        QCOMPARE(urls.count(), 0);
        return;
    }
    if (shownIn == "desktop") {
        QTRY_COMPARE_WITH_TIMEOUT(urls.urls(), QList<QUrl>{QUrl(address)}, 10000);
        return;
    }
    // Refused: said, and neither the desktop nor the view opened it.
    QTRY_VERIFY_WITH_TIMEOUT(statusShown() || urls.count() > 0 || view.url() == QUrl(address), 10000);
    QCOMPARE(urls.count(), 0);
    QVERIFY(statusShown());
    QVERIFY(view.url() != QUrl(address));
    // A local file, as a page of the program's own could ask for one, is
    // refused the same way (a web page's script may not name one at all).
    window.clear();
    // Called directly, without a page load, so the refusal is there as soon as the slot returns
    // and needs no waiting. The recorded calls were cleared first; otherwise the earlier refusal
    // would satisfy the check.
    view.slot_newWindow(QStringLiteral("file:///etc/hostname"));
    QVERIFY(statusShown());
    QCOMPARE(urls.count(), 0);
    QVERIFY(view.url() != QUrl(QStringLiteral("file:///etc/hostname")));
}

void TestTreeBrowserFrame::lyricsPageAndFeed()
{
    FakeLyricsService lyrics;
    QVERIFY(lyrics.listen());
    lyrics.addWikiSong("Queen", "Innuendo", FakeLyricsService::wikiPage("a &lt;b&gt; line<br />second"));
    // Three items, each for one case: a complete one, one without an enclosure, and one whose
    // title and enclosure both carry script. The escaped <b> in the first description must come
    // out as visible characters and not as bold text.
    const QByteArray feed =
        "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">"
        "<channel><title>Loopback Casts</title><description>Talk &amp; music</description>"
        "<item><title>Episode One</title><pubDate>Mon, 01 Jan 2024</pubDate><itunes:duration>12:00</itunes:duration>"
        "<enclosure url=\"http://host.example/one.mp3\"/><description>First &lt;b&gt;show&lt;/b&gt;</description></item>"
        "<item><title>No enclosure</title><pubDate>Tue, 02 Jan 2024</pubDate><description>Second</description></item>"
        "<item><title>&lt;script&gt;bad()&lt;/script&gt;</title><enclosure url=\"javascript:bad()\"/>"
        "<description>Third</description></item>"
        "</channel></rss>";
    lyrics.server().route("GET", "/feed.xml", FakeHttpServer::Reply::text(200, feed, "text/xml"));
    TestSupport::FakeMainWindow window;
    TreeBrowserView view;
    QSignalSpy titles(&view, &AppWebBrowser::signal_titleChanged);

    // A lyrics page: its lyrics alone, the ringtone block left out, as text.
    view.load(QUrl(lyrics.baseUrl() + QString::fromLatin1(FakeLyricsService::wikiPath("Queen", "Innuendo"))));
    // Comparing the whole trimmed text, and not just a part of it, is what proves that nothing
    // else of the wiki page is left around the lyrics.
    QTRY_COMPARE(plainText(&view).trimmed(), QString("a <b> line\nsecond"));

    // A feed: a table of its items; the title goes to the next load.
    view.load(QUrl(lyrics.baseUrl() + "/feed.xml"));
    // The view builds the table from the feed, so its presence in the page marks the moment when
    // the feed has been turned into HTML.
    QTRY_VERIFY(!view.page()->mainFrame()->findFirstElement("table.tblDefault").isNull());
    const QString text = plainText(&view);
    QVERIFY(text.contains("Talk & music"));
    QVERIFY(text.contains("First <b>show</b>"));
    QVERIFY(text.contains("12:00"));
    // Without an enclosure no title; a script title and a script link are
    // neither run nor linked.
    QVERIFY(!text.contains("No enclosure"));
    QVERIFY(text.contains("Tue, 02 Jan 2024"));
    QVERIFY(!text.contains("bad()"));
    QVERIFY(text.contains("Third"));
    const QWebElementCollection links = view.page()->mainFrame()->findAllElements("a");
    // Three items but one link: the second item has no enclosure, and the third one's
    // "javascript:" address must not become a link.
    QCOMPARE(links.count(), 1);
    QCOMPARE(links.at(0).attribute("href"), QString("http://host.example/one.mp3"));
    // One title for two loads: the lyrics page announced none, the feed its channel title.
    QTRY_COMPARE(titles.count(), 1);
    QCOMPARE(titles.last().value(0).toString(), QString("Loopback Casts"));
}

// A "spotify:" link makes the view read its own text as a track table. The table is the part
// between the first "#" and the next, so ordinary text without these marks leads to a message and
// no import.
void TestTreeBrowserFrame::sharedTrackTable()
{
    TestSupport::FakeMainWindow window;
    QT_EXT::ScopedMessageBoxAnswers boxes;
    TreeBrowserView view;
    bool accept = true;
    view.setHtml("<p>A shared list</p>");
    QTRY_VERIFY(plainText(&view).contains("A shared list"));
    view.linkClicked(QUrl("spotify:track:1"), accept);
    QVERIFY(!accept);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QString("Click view first"));
    QCOMPARE(window.count("importTrackList"), 0);

    // <pre> keeps the tabs and line breaks in the plain text, which the table needs to part its
    // columns and rows. The heading before the first "#" and the "end" after the second are not
    // imported.
    view.setHtml("<pre>Track (click for lyrics)#Artist\tTitle\nLanterns\tTide\n#end</pre>");
    QTRY_VERIFY(plainText(&view).contains("Lanterns"));
    view.linkClicked(QUrl("spotify:track:1"), accept);
    // The list holds exactly one call, which also confirms that the first click imported nothing.
    QCOMPARE(window.calls("importTrackList"), QList<QVariantList>{{"Artist\tTitle\nLanterns\tTide\n"}});
    // The clipboard gets the whole text of the view, with heading and marks, and not just the
    // imported part.
    QCOMPARE(QApplication::clipboard()->text(), plainText(&view));
}

void TestTreeBrowserFrame::elementProbe()
{
    // Ctrl held on a link: the text of the element the user names, then
    // the link loads as usual; cancelled, the link menu as always.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    QT_EXT::ScopedInputAnswers inputs;
    QT_EXT::ScopedMenuPicks menus;
    TreeBrowserView view;
    view.setHtml("<p id='words'>Inner words</p>");
    QTRY_VERIFY(plainText(&view).contains("Inner words"));
    // Ctrl stays held to the end of the test, so the link menu in the last step is due to the
    // cancelled prompt and not to a released key.
    QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
    // Two answers for three clicks: the first names an element that exists, the second one that
    // does not, and the third click finds the queue empty, which counts as a cancel. The answers
    // are selectors, so "#words" finds the paragraph by its id.
    inputs.answerText("#words");
    inputs.answerText("#none");
    bool accept = true;
    view.linkClicked(QUrl("http://host.example/page.html"), accept);
    QVERIFY(accept);
    QCOMPARE(inputs.requests().last().title, QString("Element"));
    QCOMPARE(inputs.requests().last().label, QString("Text"));
    QCOMPARE(boxes.last().text, QString("Inner words"));
    view.linkClicked(QUrl("http://host.example/page.html"), accept);
    QCOMPARE(boxes.last().text, QString("#none not found"));
    // Both answered prompts, found or not, must have skipped the link menu; the cancelled one
    // below brings the count to 1.
    QCOMPARE(menus.count(), 0);
    view.linkClicked(QUrl("http://host.example/page.html"), accept);
    QCOMPARE(menus.count(), 1);
    QVERIFY(!accept);
}

// Supplies main() with a QApplication, which the widgets and the clipboard need. The moc include
// after it is required because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestTreeBrowserFrame)
#include "tst_treebrowserframe.moc"
