// The information page around a stream: the artist's top tracks and their
// play links, the weather where the stream's server and its station stand,
// the weather for a state, city code or zip code, the schedule page and what
// it opens in the system browser, and downloaded pages shown as text.
#include "htmlviews/weatherbrowserpage.h"
#include "settings/serviceaddresses.h"

#include "fakeappstream.h"
#include "fakemainwindow.h"
#include "fakemusicservices.h"
#include "fakestationservice.h"
#include "fakeweatherservice.h"
#include "messageboxes.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"
#include "song.h"
#include "urlcapture.h"
#include "webserviceconfig.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>

#include <memory>

using TestSupport::FakeMusicServices;
using TestSupport::FakeStationService;
using TestSupport::FakeWeatherService;

namespace {

// Returns the text as rendered, so a tag shows up in it only when the page escaped the tag. The
// tests on track names and downloaded pages rest on this.
QString pageText(QWebView *view)
{
    return view->page()->mainFrame()->toPlainText();
}

QString pageHtml(QWebView *view)
{
    return view->page()->mainFrame()->toHtml();
}

// The links of the shown page, in page order.
QStringList links(QWebView *view)
{
    // The href values are returned as written in the page, so they can be compared directly with
    // trackLink() and the internal command links. An anchor without an href would add an empty
    // string and still count in the size checks.
    QStringList out;
    for (const QWebElement &a : view->page()->mainFrame()->documentElement().findAll(QStringLiteral("a")))
        out << a.attribute(QStringLiteral("href"));
    return out;
}

// Gives the stream a current song by this artist. The page takes the artist from the stream when
// it is asked for tracks, so this can also be called after the stream was handed to the page.
void setArtist(AppStream &stream, const QString &artist)
{
    BASS::Song song;
    song.setArtist(artist);
    song.setTitle(QStringLiteral("Tide"));
    stream.SetCurrentSong(song);
}

} // namespace

// Each test runs between init() and cleanup() with new local servers and settings that point to
// them, so request counts start at zero and an answer set in one test does not reach the next.
class TestWeatherBrowserPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeWeatherService> m_weather;
    std::unique_ptr<FakeStationService> m_stations;
    // Copy of the process-wide service configuration taken before init() changes it; cleanup()
    // writes it back.
    BASS::WebServiceConfig m_savedConfig;

    // Sets the answer for the top tracks request only; the rows keep the order given here. A test
    // may call it again to change the answer for its next request, as topTracksEdges() does.
    void answerTopTracks(const QList<FakeMusicServices::Song> &songs)
    {
        m_stations->answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod(QStringLiteral("artist.gettoptracks")),
                           FakeStationService::xmlReply(FakeMusicServices::tagTopTracksXml(songs)));
    }

private slots:
    void init()
    {
        // The copy has to come before the changes below, or cleanup() would restore the test
        // addresses instead of the earlier ones.
        m_savedConfig = BASS::WebServiceConfig::global();
        m_settings = std::make_unique<SettingsFixture>();
        m_weather = std::make_unique<FakeWeatherService>();
        m_stations = std::make_unique<FakeStationService>();
        // Both servers start listening before their addresses are read below, so the configuration
        // and the settings name servers that can already answer.
        QVERIFY(m_weather->listen());
        QVERIFY(m_stations->listen());
        // This must stay a reference: the assignments below have to reach the global object that
        // the page's code reads, not a local copy.
        BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
        m_stations->applyTo(config);
        config.lastFmApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
        config.ipLookupUrl = m_weather->ipBase();
        config.ipLocationUrl = m_weather->ipBase();
        AppSettings &settings = AppSettings::instance();
        settings.SetWeatherServiceUrl(m_weather->weatherBase());
        settings.SetGeocodingUrl(m_weather->geocodingBase());
        settings.SetMapServiceUrl(m_weather->mapBase());
        settings.SetWebSearchUrl(QStringLiteral("http://search.example/search"));
    }
    void cleanup()
    {
        // The global configuration is put back before the servers go, so it no longer names them
        // once they are destroyed. The settings fixture, created first in init(), is released
        // last.
        BASS::WebServiceConfig::global() = m_savedConfig;
        m_stations.reset();
        m_weather.reset();
        m_settings.reset();
    }

    // A repeated row is listed once, the play links keep the list's numbers,
    // and a row's link plays "artist - name" on demand.
    void topTracksListRowsOnceAndPlayThem()
    {
        // The page is not handed this window, yet its play requests are recorded here, so the
        // window has to exist before a track link is handled.
        TestSupport::FakeMainWindow window;
        QT_EXT::ScopedMessageBoxAnswers boxes;
        // Rows 0 and 1 are the same track. Row 2 carries markup in its name, to show that names
        // from the service are escaped.
        answerTopTracks({{QStringLiteral("Tide"), QStringLiteral("Lanterns")},
                         {QStringLiteral("Tide"), QStringLiteral("Lanterns")},
                         {QStringLiteral("<b>Glow</b> & Co"), QStringLiteral("Lanterns")}});
        FakeAppStream stream;
        setArtist(stream, QStringLiteral("Lanterns"));
        WeatherBrowserPage page;
        page.showArtistLink(&stream);
        QCOMPARE(page.currentStream(), &stream);
        QTRY_VERIFY(pageText(&page).contains(QStringLiteral("Show top artist tracks")));

        // Starts as true, so the false checked below can only come from handleLink() claiming the
        // link for itself.
        bool accept = true;
        page.handleLink(WebBrowserPage::linkBase() + QStringLiteral("show_artist_info"), accept);
        QVERIFY(!accept);
        QTRY_VERIFY(pageText(&page).contains(QStringLiteral("Tide - Lanterns")));
        // The repeated row 1 is dropped from the page but still counts in the numbering, so the
        // links are 0 and 2, not 0 and 1. Renumbering the visible rows would make the second link
        // play the wrong track.
        QCOMPARE(links(&page), (QStringList{WeatherBrowserPage::trackLink(0), WeatherBrowserPage::trackLink(2)}));
        QCOMPARE(pageText(&page).count(QStringLiteral("Tide - Lanterns")), 1);
        // The name is text: no bold element of its own.
        QVERIFY(pageText(&page).contains(QStringLiteral("<b>Glow</b> & Co - Lanterns")));
        // Counts real elements in the document. The text check above shows that the tags are
        // visible, and this one that they did not also become markup.
        QCOMPARE(page.page()->mainFrame()->documentElement().findAll(QStringLiteral("b")).count(), 0);

        page.handleLink(WeatherBrowserPage::trackLink(2), accept);
        // Link 2 has to find the third entry of the reply. The row reads name first, \"Glow\"
        // before \"Lanterns\", while the play request puts the artist first, and the name goes out
        // unescaped.
        QCOMPARE(window.calls("playOnDemand"),
                 (QList<QVariantList>{{QStringLiteral("Lanterns - <b>Glow</b> & Co"), 0}}));
        QCOMPARE(boxes.count(), 0);

        // The artist link page now carries the table below the link.
        page.showArtistLink(&stream);
        // Three links are the artist link plus the two track rows from before. The page keeps the
        // table between calls and adds it here without another click.
        QTRY_VERIFY(links(&page).size() == 3);
        QCOMPARE(links(&page).first(), WebBrowserPage::linkBase() + QStringLiteral("show_artist_info"));
        // A refresh shows the table again.
        page.showEmptyPage();
        page.refreshPage();
        // After the refresh only the two track links remain; the artist link belongs to the page
        // made by showArtistLink().
        QTRY_COMPARE(links(&page).size(), 2);
    }

    // Covers the number inside a track link. A missing or negative number brings up the message
    // box, while a number past the end of the list is ignored without a box and without playing.
    void trackLinks_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("notFound");
        QTest::addColumn<bool>("plays");
        QTest::newRow("number missing") << "show_track__" << true << false;
        QTest::newRow("negative") << "show_track_-1_" << true << false;
        QTest::newRow("past the list") << "show_track_7_" << false << false;
        QTest::newRow("in the list") << "show_track_1_" << false << true;
    }
    void trackLinks()
    {
        QFETCH(QString, command);
        QFETCH(bool, notFound);
        QFETCH(bool, plays);
        TestSupport::FakeMainWindow window;
        QT_EXT::ScopedMessageBoxAnswers boxes;
        answerTopTracks({{QStringLiteral("One"), QStringLiteral("Lanterns")},
                         {QStringLiteral("Two"), QStringLiteral("Lanterns")}});
        FakeAppStream stream;
        setArtist(stream, QStringLiteral("Lanterns"));
        WeatherBrowserPage page;
        page.setStream(&stream);
        // Fills the track list that the link numbers index, so it has to run before handleLink().
        // The size is checked right after it, which means the list is complete when the call
        // returns.
        page.tracksHtml();
        QCOMPARE(page.shownTracks().size(), 2);
        bool accept = true;
        page.handleLink(WebBrowserPage::linkBase() + command, accept);
        QVERIFY(!accept);
        QCOMPARE(boxes.count(), notFound ? 1 : 0);
        if (notFound)
            QCOMPARE(boxes.last().text, QStringLiteral("Track not found"));
        // Track numbers start at 0, so show_track_1_ plays \"Two\", the second of the two rows. In
        // the other cases the window must not have been asked to play.
        const QList<QVariantList> expected =
            plays ? QList<QVariantList>{{QStringLiteral("Lanterns - Two"), 0}} : QList<QVariantList>{};
        QCOMPARE(window.calls("playOnDemand"), expected);
    }

    // No artist: a box and the page as it was; no tracks: said on the page;
    // a long reply lists 25 rows.
    void topTracksEdges()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        FakeAppStream stream;
        WeatherBrowserPage page;
        // Sets both the stream and the body. The stream has no song yet, so the tracksHtml() call
        // below finds no artist and has to leave this text in place.
        page.showText(&stream, QStringLiteral("<p>kept</p>"));
        QTRY_VERIFY(pageText(&page).contains(QStringLiteral("kept")));
        page.tracksHtml();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("No artist found"));
        QVERIFY(pageText(&page).contains(QStringLiteral("kept")));
        // The missing artist is noticed before a request is sent, not after an empty reply.
        QCOMPARE(m_stations->requests().size(), 0);

        // The page already holds this stream, so setting the song on it is enough for the next
        // tracksHtml() call to find the artist.
        setArtist(stream, QStringLiteral("Lanterns"));
        answerTopTracks({});
        page.tracksHtml();
        QTRY_VERIFY(pageText(&page).contains(QStringLiteral("No tracks found")));

        QList<FakeMusicServices::Song> many;
        for (int i = 0; i < 100; ++i)
            many.append({QStringLiteral("Song %1").arg(i), QStringLiteral("Lanterns")});
        answerTopTracks(many);
        page.tracksHtml();
        // The reply holds 100 different tracks, so the limit and not the removal of repeats brings
        // the list to 25. The last link is number 24 because numbering starts at 0.
        QTRY_COMPARE(links(&page).size(), 25);
        QCOMPARE(links(&page).last(), WeatherBrowserPage::trackLink(24));
    }

    // With a station abroad its own forecast comes first and the server's second. \"USA\" has to
    // match the server's country although the forecast spells it \"United States of America\", so
    // that row expects one forecast and no station line.
    void streamWeather_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("stationLine");
        QTest::addColumn<QStringList>("forecasts");
        QTest::newRow("station abroad") << "France" << true
                                        << QStringList{"Forecast for Paris, France",
                                                       "Forecast for Seattle, United States of America"};
        QTest::newRow("same country") << "USA" << false
                                      << QStringList{"Forecast for Seattle, United States of America"};
    }
    // The server's place, a second place when the station names another
    // country, the page kept per stream until a refresh.
    void streamWeather()
    {
        QFETCH(QString, country);
        QFETCH(bool, stationLine);
        QFETCH(QStringList, forecasts);
        FakeAppStream stream;
        stream.setStation(QStringLiteral("7"), QStringLiteral("http://127.0.0.1:1/live"));
        stream.GetStation().setCountry(country);
        WeatherBrowserPage page;
        page.setStream(&stream);
        page.showWeather();
        // The text is read without waiting, so this test also relies on showWeather() having the
        // page in place when it returns.
        const QString text = pageText(&page);
        QVERIFY2(text.contains(QStringLiteral("Broadcasting from: Seattle, USA")), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("Station from: ") + country), stationLine);
        // Starting at -1 makes one comparison cover two things: a missing forecast gives -1, which
        // is never greater, and a forecast before its predecessor gives a smaller position.
        int at = -1;
        for (const QString &forecast : forecasts) {
            const int found = text.indexOf(forecast);
            QVERIFY2(found > at, qPrintable(forecast));
            at = found;
        }
        // The loop above finds only the expected forecasts; this count rules out extra ones, such
        // as a second forecast for the same country.
        QCOMPARE(text.count(QStringLiteral("Forecast for")), forecasts.size());
        // The place goes into the map address encoded, so \"Seattle, USA\" becomes
        // Seattle%2C%20USA and stays one query value.
        QVERIFY(links(&page).contains(m_weather->mapBase() + QStringLiteral("maps?hl=en&q=Seattle%2C%20USA")));
        QVERIFY(page.hasCachedWeather(&stream));

        // The count is taken after the first display. The empty page then removes the old text, so
        // the weather can come back without a new request only from the copy kept for this stream.
        const int asked = m_weather->server().requestCount();
        page.showEmptyPage();
        page.showWeather();
        QCOMPARE(m_weather->server().requestCount(), asked);
        QVERIFY(pageText(&page).contains(QStringLiteral("Broadcasting from")));
        // A refresh drops the kept copy for the stream, and the showWeather() call after it has to
        // ask the service again.
        page.refreshPage();
        QVERIFY(!page.hasCachedWeather(&stream));
        page.showWeather();
        QVERIFY(m_weather->server().requestCount() > asked);
    }

    // A page's weather for a code asks by that code, current and forecast.
    void weatherByCode_data()
    {
        QTest::addColumn<bool>("zip");
        QTest::addColumn<QString>("query");
        // The ampersand inside the code must arrive as %26, or it would end the value after \"A\".
        // The ampersands around the expected text make sure the whole value is compared and not
        // just its beginning.
        QTest::newRow("city code") << false << "&citycode=A%26B&";
        QTest::newRow("zip code") << true << "&zipcode=98101&";
    }
    void weatherByCode()
    {
        QFETCH(bool, zip);
        QFETCH(QString, query);
        WeatherBrowserPage page;
        if (zip)
            page.showWeatherForZipCode(QStringLiteral("98101"));
        else
            page.showWeatherForCityCode(QStringLiteral("A&B"));
        const QStringList asked = m_weather->requestedTargets();
        // One display makes exactly two requests, the current weather first and then the forecast,
        // and both have to carry the code.
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked.at(0).startsWith(QStringLiteral("/weather/getLiveCompactWeatherRSS.aspx")));
        QVERIFY(asked.at(1).startsWith(QStringLiteral("/weather/getForecastRSS.aspx")));
        for (const QString &target : asked)
            QVERIFY2(target.contains(query), qPrintable(target));
        QVERIFY(pageText(&page).contains(QStringLiteral("Forecast for")));
    }

    // A state of another country is a place; a state of the USA is looked up.
    void weatherForState()
    {
        WeatherBrowserPage page;
        // For a country other than the USA the country alone becomes the place, and the state text
        // is not used.
        page.showWeatherForState(QStringLiteral("France"), QStringLiteral("Ignored"));
        QCOMPARE(page.place(), QStringLiteral("France"));
        QVERIFY(pageText(&page).contains(QStringLiteral("Forecast for Paris, France")));

        // Teaches the geocoding server that \"WA\" is Seattle. The page then shows a forecast for
        // the town found there, not for the state code.
        m_weather->addPlace(QStringLiteral("WA"), {QStringLiteral("Seattle"), QStringLiteral("USA"),
                                                   QStringLiteral("47.61"), QStringLiteral("-122.33")});
        page.showWeatherForState(QStringLiteral("USA"), QStringLiteral("WA"));
        QVERIFY(m_weather->requestedTargets().join(' ').contains(QStringLiteral("/geo/geocode?")));
        QVERIFY(pageText(&page).contains(QStringLiteral("Forecast for Seattle")));
    }

    void schedulePage_data()
    {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QStringList>("expectedLinks");
        // The search text is the station name plus \"schedule\", encoded as a whole: \"Rock & Co\"
        // becomes Rock%20%26%20Co, so the ampersand does not cut the query. This link stays last
        // in each row, because the test takes it with last().
        const QString search = QStringLiteral("http://search.example/search?&q=Rock%20%26%20Co%20schedule");
        QTest::newRow("web site") << "http://rock.example/"
                                  << QStringList{QStringLiteral("http://rock.example/"), search};
        QTest::newRow("no web site") << "" << QStringList{search};
        // A site that is no web address is shown as text, never as a link.
        QTest::newRow("script site") << "javascript:alert(1)" << QStringList{search};
    }
    void schedulePage()
    {
        QFETCH(QString, website);
        QFETCH(QStringList, expectedLinks);
        FakeAppStream stream;
        stream.setName(QStringLiteral("Rock & Co"));
        stream.setStation(QStringLiteral("7"), QStringLiteral("http://127.0.0.1:1/live"));
        stream.GetStation().setWebsite(website);
        WeatherBrowserPage page;
        page.scheduleSearch(&stream);
        QCOMPARE(page.currentStream(), &stream);
        QTRY_VERIFY(pageText(&page).contains(QStringLiteral("Search for schedule information in your default browser")));
        QCOMPARE(links(&page), expectedLinks);
        QVERIFY(pageText(&page).contains(QStringLiteral("Station URL: http://127.0.0.1:1/live")));

        // The javascript scheme is listed as well, so that an attempt to open the script site
        // would show up in the count below.
        TestSupport::UrlCapture opened({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("javascript")});
        bool accept = true;
        page.handleLink(WebBrowserPage::linkBase() + QStringLiteral("show_search"), accept);
        QVERIFY(!accept);
        page.openStationWebsite();
        // The search link is handled first and the station's site after it. The site is expected
        // only when it starts with \"http\", so for the empty and the script site just the search
        // may be opened.
        QStringList expectedOpened{expectedLinks.last()};
        if (website.startsWith(QLatin1String("http")))
            expectedOpened << website;
        QCOMPARE(opened.texts().size(), expectedOpened.size());
        QCOMPARE(opened.urls().first().toString(QUrl::FullyEncoded), expectedOpened.first());
    }

    // With its address cleared a service is not asked: the page names the
    // address to set, and the schedule search opens nothing.
    void clearedAddressesSendNothingAndSaySo()
    {
        TestSupport::FakeMainWindow window;
        // init() has set working addresses, so they are cleared here before the page is created.
        // The stream has a name and a station, which leaves the empty addresses as the only reason
        // for nothing being asked.
        AppSettings::instance().SetWeatherServiceUrl(QString());
        AppSettings::instance().SetWebSearchUrl(QString());
        FakeAppStream stream;
        stream.setName(QStringLiteral("Rock & Co"));
        stream.setStation(QStringLiteral("7"), QStringLiteral("http://127.0.0.1:1/live"));
        WeatherBrowserPage page;
        page.setStream(&stream);
        // Compared again after showWeather(), to show that the missing address is noticed before a
        // request goes to the server.
        const int asked = m_weather->server().requestCount();
        page.showWeather();
        QTRY_VERIFY2(pageText(&page).contains(ServiceAddresses::noticeText(QStringLiteral("WeatherServiceUrl"))),
                     qPrintable(pageText(&page)));
        QVERIFY(!pageText(&page).contains(QStringLiteral("Broadcasting from")));
        QCOMPARE(m_weather->server().requestCount(), asked);

        page.scheduleSearch(&stream);
        QTRY_VERIFY2(pageText(&page).contains(ServiceAddresses::noticeText(QStringLiteral("WebSearchUrl"))),
                     qPrintable(pageText(&page)));
        QVERIFY(!pageText(&page).contains(QStringLiteral("Search for schedule information")));
        TestSupport::UrlCapture opened;
        bool accept = true;
        page.handleLink(WebBrowserPage::linkBase() + QStringLiteral("show_search"), accept);
        QCOMPARE(opened.count(), 0);
        // The link does not fail silently: the window is told the name of the setting to fill in,
        // here the one for the web search.
        QCOMPARE(window.calls("showMissingServiceAddress"), QList<QVariantList>{{QStringLiteral("WebSearchUrl")}});
    }

    // On-demand tracks and track files have no schedule: the page stays.
    void scheduleLeavesTrackStreams()
    {
        FakeAppStream tracks;
        // Marks the stream as an on-demand track list. scheduleSearch() then returns without
        // taking it over, so both the shown text and the current stream stay those of the other
        // stream.
        tracks.setTrackList(true);
        FakeAppStream other;
        WeatherBrowserPage page;
        page.showText(&other, QStringLiteral("<p>kept</p>"));
        page.scheduleSearch(&tracks);
        QTRY_VERIFY(pageText(&page).contains(QStringLiteral("kept")));
        QCOMPARE(page.currentStream(), &other);
        // Without a stream nothing opens.
        TestSupport::UrlCapture opened;
        // The reset leaves the page without a stream. The three calls after it have to cope with
        // that: nothing is opened and the weather server gets no request.
        page.resetPage(QString());
        QCOMPARE(page.currentStream(), nullptr);
        page.openScheduleSearch();
        page.openStationWebsite();
        page.showWeather();
        QCOMPARE(opened.count(), 0);
        QCOMPARE(m_weather->server().requestCount(), 0);
    }

    // A downloaded page is shown as text; a failed one says so.
    void downloadedPagesAreText()
    {
        // The served page holds a script and markup, so the check can tell escaped text from a
        // page that was loaded as HTML.
        m_weather->server().route("GET", "/page", [](const TestSupport::FakeHttpServer::Request &) {
            return TestSupport::FakeHttpServer::Reply::text(200, "<script>x()</script><b>Sunny</b>", "text/html");
        });
        WeatherBrowserPage page;
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(m_weather->server().url(QStringLiteral("/page"))));
        // The reply finishes through the event loop, so a spy created right after get() still sees
        // the signal. The slot is then called directly with a reply that is already complete.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        page.slot_downloadFinished(reply);
        QTRY_VERIFY(pageText(&page).contains(QStringLiteral("<script>x()</script><b>Sunny</b>")));

        // Nothing is expected to answer at this address, so the reply finishes with an error. Only
        // the error message may appear then, as there is no body to show.
        QNetworkReply *failed = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:1/nothing"))));
        QSignalSpy failedDone(failed, &QNetworkReply::finished);
        QVERIFY(failedDone.wait(5000));
        page.slot_downloadFinished(failed);
        QTRY_VERIFY(pageText(&page).contains(QStringLiteral("Failed to download information")));
    }
};

// Supplies main() with a QApplication, which the widget-based page needs. The moc file is included
// after it because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestWeatherBrowserPage)
#include "tst_weatherbrowserpage.moc"
