// The station information panel: its layout over the logo, the web-search
// link of a station name (the address encoded, the text shown as text), what
// the information page loads and what it shows as text, and clearing.
#include "fakeappstream.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/stationinfopanel.h"
#include "settingsfixture.h"
#include "htmlviews/trackspanel.h"
#include "widgets/logolabel.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QToolButton>
#include <QtTest>

// Each test gets new settings in init(), because the search link is built from the web search
// address stored there. Pages fill in after the call that changes them, so checks on page content
// retry, while checks on which page is in front do not.
class TestStationInfoPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layoutSplitsInfoOverSquareLogo_data();
    void layoutSplitsInfoOverSquareLogo();
    void searchLinkEncodesAddressAndShowsNameAsText_data();
    void searchLinkEncodesAddressAndShowsNameAsText();
    void onlyPlainHttpAddressesAreLoaded_data();
    void onlyPlainHttpAddressesAreLoaded();
    void clearKeepsTracksInFrontAndEmptiesLogo();
    void frameHeaderAndPages();
    void tracksPageMarkIsDroppedByClearAndActivationPassesOn();
    void playingFramePutsStationPaneLeftOfTrackPane_data();
    void playingFramePutsStationPaneLeftOfTrackPane();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestStationInfoPanel::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    // The expected links start with this address, followed by "?&q=" and the encoded name.
    m_settings->settings().SetWebSearchUrl(QStringLiteral("http://search.example/search"));
}

void TestStationInfoPanel::cleanup()
{
    m_settings.reset();
}

void TestStationInfoPanel::layoutSplitsInfoOverSquareLogo_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("info");
    QTest::addColumn<QRect>("logo");
    // The logo is a square of half the width: 200 / 2 = 100, centred at x = (200 - 100) / 2 = 50.
    // The information gets the remaining height, 300 - 100 = 200, and the logo begins at y = 201.
    QTest::newRow("200x300") << QSize(200, 300) << QRect(0, 0, 200, 200) << QRect(50, 201, 100, 100);
    // Integer division drops the odd pixel: 201 / 2 = 100 and (201 - 100) / 2 = 50, so the logo
    // stays where it was and only the information grows wider.
    QTest::newRow("201 wide") << QSize(201, 300) << QRect(0, 0, 201, 200) << QRect(50, 201, 100, 100);
}

void TestStationInfoPanel::layoutSplitsInfoOverSquareLogo()
{
    QFETCH(QSize, size);
    QFETCH(QRect, info);
    QFETCH(QRect, logo);
    StationInfoPanel panel;
    panel.resize(size);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(panel.infoFrame()->geometry(), info);
    QCOMPARE(panel.logoLabel()->geometry(), logo);
}

void TestStationInfoPanel::searchLinkEncodesAddressAndShowsNameAsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("href");
    // Accented letters are encoded as their UTF-8 bytes, so é becomes %C3%A9, and a space becomes
    // %20 rather than a plus sign.
    QTest::newRow("spaces and accents") << QStringLiteral("Radio Café Zürich")
                                        << QStringLiteral("http://search.example/search?&q=Radio%20Caf%C3%A9%20Z%C3%BCrich");
    QTest::newRow("markup") << QStringLiteral("<b>Rock & \"Roll\"</b>")
                            << QStringLiteral("http://search.example/search?&q=%3Cb%3ERock%20%26%20%22Roll%22%3C%2Fb%3E");
    // Hyphen, underscore, dot and tilde are unreserved characters in a URL and must come through
    // unencoded.
    QTest::newRow("unreserved kept") << QStringLiteral("a-b_c.d~e") << QStringLiteral("http://search.example/search?&q=a-b_c.d~e");
}

void TestStationInfoPanel::searchLinkEncodesAddressAndShowsNameAsText()
{
    QFETCH(QString, name);
    QFETCH(QString, href);
    StationInfoPanel panel;
    panel.resize(200, 300);
    FakeAppStream stream;
    stream.setName(name);
    panel.showStream(&stream);
    WeatherBrowserPage *page = panel.infoFrame()->infoPage();
    QCOMPARE(panel.infoFrame()->stack()->currentWidget(), page);
    // The page belongs to the stream shown: its schedule and weather are its.
    QCOMPARE(page->currentStream(), &stream);
    QWebElement anchor;
    // The page may not hold the link yet, so the lookup is repeated. The assignment inside the
    // condition keeps the element that was found for the checks below.
    QTRY_VERIFY(!(anchor = page->documentElement().findFirst(QStringLiteral("a"))).isNull());
    QCOMPARE(page->documentElement().findAll(QStringLiteral("a")).count(), 1);
    // For the name with markup, a single b element would mean that its tags were parsed instead of
    // shown.
    QCOMPARE(page->documentElement().findAll(QStringLiteral("b")).count(), 0);
    QCOMPARE(anchor.toPlainText(), name);
    QCOMPARE(QUrl(anchor.attribute(QStringLiteral("href"))).toString(QUrl::FullyEncoded), href);
    // The check above sees the attribute after parsing; this one looks at the source, where the
    // ampersand must be escaped: "search?&q=" is written as "search?&amp;q=".
    QVERIFY(StationInfoPanel::searchLink(name).contains(QStringLiteral("href=\"") + href.toHtmlEscaped() + "\""));
}

void TestStationInfoPanel::onlyPlainHttpAddressesAreLoaded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("http") << QStringLiteral("http://127.0.0.1:1/info") << true;
    QTest::newRow("https") << QStringLiteral("https://127.0.0.1:1/info") << false;
    QTest::newRow("leading space") << QStringLiteral(" http://127.0.0.1:1/info") << false;
    QTest::newRow("upper case") << QStringLiteral("HTTP://127.0.0.1:1/info") << false;
}

void TestStationInfoPanel::onlyPlainHttpAddressesAreLoaded()
{
    QFETCH(QString, text);
    QFETCH(bool, loaded);
    StationInfoFrame frame;
    // With the tracks in front first, the check below proves that showInfo() itself brings the
    // information page forward.
    frame.showTracks();
    frame.showInfo(text);
    QCOMPARE(frame.stack()->currentWidget(), frame.infoPage());
    if (loaded) {
        // The requested address is known as soon as the load is asked for, so nothing has to
        // answer at it.
        QCOMPARE(frame.infoPage()->page()->mainFrame()->requestedUrl(), QUrl(text));
    } else {
        // Both sides are trimmed because white space at the ends is not the point here, and the
        // leading-space row would differ by it.
        QTRY_COMPARE(frame.infoPage()->documentElement().findFirst(QStringLiteral("body")).toPlainText().trimmed(),
                     text.trimmed());
        QVERIFY(frame.infoPage()->page()->mainFrame()->requestedUrl() != QUrl(text));
    }
}

void TestStationInfoPanel::clearKeepsTracksInFrontAndEmptiesLogo()
{
    CurrentlyPlayingFrame playing;
    playing.resize(200, 300);
    StationInfoPanel *panel = playing.stationInfoPanel();
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QPixmap logo = QPixmap::fromImage(image);
    playing.setLogo(&logo);
    QVERIFY(!panel->logoLabel()->pixmap(Qt::ReturnByValue).isNull());

    // The text is put on the information page and then hidden behind the tracks, so clear() has to
    // empty a page that is not in front, without bringing it forward.
    panel->infoFrame()->showInfo(QStringLiteral("Some text"));
    panel->infoFrame()->showTracks();
    playing.clear();
    QCOMPARE(panel->infoFrame()->stack()->currentWidget(), panel->infoFrame()->tracksPanel());
    QVERIFY(panel->logoLabel()->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(panel->logoLabel()->cursor().shape(), Qt::ArrowCursor);
    QTRY_VERIFY(!panel->infoFrame()->infoPage()->documentElement().toPlainText().contains(QStringLiteral("Some text")));

    // No picture clears the logo too; a track-list stream brings the tracks
    // to the front.
    playing.setLogo(&logo);
    playing.setLogo(nullptr);
    QVERIFY(panel->logoLabel()->pixmap(Qt::ReturnByValue).isNull());
    panel->infoFrame()->showInfo(QStringLiteral("x"));
    FakeAppStream tracks;
    tracks.setTrackList(true);
    playing.showStream(&tracks);
    QCOMPARE(panel->infoFrame()->stack()->currentWidget(), panel->infoFrame()->tracksPanel());
    // A null stream must be accepted, and it leaves the tracks in front.
    playing.showStream(nullptr);
    QCOMPARE(panel->infoFrame()->stack()->currentWidget(), panel->infoFrame()->tracksPanel());
}

void TestStationInfoPanel::frameHeaderAndPages()
{
    StationInfoFrame frame;
    QCOMPARE(frame.headerText(), QStringLiteral("Station Information"));
    QCOMPARE(frame.headerBarHeight(), 18);
    // The order in the stack matters: the information page is 0 and the tracks page is 1, and the
    // next test fetches the tracks panel by that index.
    QCOMPARE(frame.stack()->widget(0)->objectName(), QStringLiteral("textStationInfo"));
    QCOMPARE(frame.stack()->widget(1)->objectName(), QStringLiteral("trackInfo"));
    QCOMPARE(frame.mainWidget(), frame.stack());
    QVERIFY(frame.infoPage()->statusMessagesEnabled());
}

void TestStationInfoPanel::tracksPageMarkIsDroppedByClearAndActivationPassesOn()
{
    StationInfoFrame frame;
    // The cast gives null if another widget sits at index 1, which the next line catches before
    // the pointer is used.
    TracksPanel *tracks = qobject_cast<TracksPanel *>(frame.stack()->widget(1));
    QVERIFY(tracks);
    QCOMPARE(tracks, frame.tracksPanel());
    // A page with one track row and the page function the panel calls.
    QSignalSpy loaded(tracks, &QWebView::loadFinished);
    tracks->setHtml(QStringLiteral("<html><head><script>function changeInnerHtml(id, html) {"
                                   " var e = document.getElementById(id); if (e) e.innerHTML = html; }</script>"
                                   "</head><body><span id=\"idTrackName_2\">Two</span></body></html>"));
    // The load may finish during setHtml(), and wait() only notices signals that come after it is
    // called, so the count is looked at first to avoid a needless timeout.
    QVERIFY(loaded.count() > 0 || loaded.wait(5000));
    frame.show();
    frame.showTracks();
    LastFMTracks::Track two;
    two.name = QStringLiteral("Two");
    // The rank selects the row: 2 leads to the element idTrackName_2 in the page above.
    two.rank = 2;
    tracks->setCurrentTrack(&two);
    QWebElement name = tracks->documentElement().findFirst(QStringLiteral("#idTrackName_2"));
    // The playing track is marked by wrapping its name in a b element, so one such element means
    // marked and none means plain.
    QCOMPARE(name.findAll(QStringLiteral("b")).count(), 1);
    // Clearing the frame writes the playing track back in plain text; the
    // track stays remembered, the page in front stays.
    frame.clear();
    name = tracks->documentElement().findFirst(QStringLiteral("#idTrackName_2"));
    QCOMPARE(name.findAll(QStringLiteral("b")).count(), 0);
    QCOMPARE(name.toPlainText(), QStringLiteral("Two"));
    QCOMPARE(tracks->currentTrack().rank, 2);
    QCOMPARE(frame.stack()->currentWidget(), static_cast<QWidget *>(tracks));

    // An activated track reaches the frame's own signal, the same record.
    QList<const LastFMTracks::Track *> passed;
    connect(&frame, &StationInfoFrame::signal_trackActivated, this,
            [&](const LastFMTracks::Track *track) { passed << track; });
    emit tracks->signal_trackActivated(&two);
    QCOMPARE(passed, QList<const LastFMTracks::Track *>{&two});
}

void TestStationInfoPanel::playingFramePutsStationPaneLeftOfTrackPane_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("stationWidth");
    // The station column takes a third of the width: 600 / 3 = 200, which lies within the limits
    // of 180 and 300.
    QTest::newRow("a third") << 600 << 200;
    QTest::newRow("narrow: at least 180") << 400 << 180;
    QTest::newRow("wide: at most 300") << 1200 << 300;
    // A third would be 50, the lower limit raises it to 180, and the window cuts it to 150,
    // leaving the track pane a width of 0.
    QTest::newRow("narrower than 180: all of it") << 150 << 150;
}

void TestStationInfoPanel::playingFramePutsStationPaneLeftOfTrackPane()
{
    QFETCH(int, width);
    QFETCH(int, stationWidth);
    CurrentlyPlayingFrame playing;
    auto *track = new QWidget;
    playing.setTrackPane(track);
    // Being a child of the frame, the track pane is deleted together with it, so the test does not
    // delete it.
    QCOMPARE(track->parentWidget(), static_cast<QWidget *>(&playing));
    playing.resize(width, 420);
    playing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&playing));
    // The page's buttons on top of the station column, the panel under
    // them: one row of 26 pixels where their captions fit whole, else two.
    const QList<QToolButton *> buttons = playing.pageButtons()->findChildren<QToolButton *>();
    QCOMPARE(buttons.size(), 4);
    // The fixed part is 4 + 3 * 2 = 10 pixels. The widths the buttons ask for are added to it, so
    // the expected bar follows the font and style in use instead of a fixed number.
    int oneRow = 4 + 3 * 2;
    for (QToolButton *button : buttons)
        oneRow += button->sizeHint().width();
    const int bar = oneRow <= stationWidth ? 26 : 52;
    QCOMPARE(playing.pageButtons()->geometry(), QRect(0, 0, stationWidth, bar));
    // The panel gets what the bar leaves: 420 - 26 = 394 with one row of buttons, 420 - 52 = 368
    // with two.
    QCOMPARE(playing.stationInfoPanel()->geometry(), QRect(0, bar, stationWidth, 420 - bar));
    // From a third of the first start's window on, every caption is whole.
    for (QToolButton *button : buttons) {
        // The rows with columns of 180 and 150 pixels are left out, as captions may be cut there.
        if (stationWidth >= 200)
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    }
    // For a width of 600 the track pane starts at x = 200 and is 400 wide, over the full height
    // and beside the buttons as well.
    QCOMPARE(track->geometry(), QRect(stationWidth, 0, width - stationWidth, 420));
    // The station panel lays out its own parts in its width.
    QCOMPARE(playing.stationInfoPanel()->logoLabel()->width(), stationWidth / 2);
}

QTEST_MAIN(TestStationInfoPanel)
#include "tst_stationinfopanel.moc"
