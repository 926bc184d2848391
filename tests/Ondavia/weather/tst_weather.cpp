// The weather: request addresses, the readers of the service's replies, the
// asynchronous chain against the loopback services, the weather page and the
// weather window.
#include "services/weatherapi.h"
#include "services/weatherdata.h"
#include "weather/weatherdlg.h"
#include "services/weathersearch.h"

#include "fakeweatherservice.h"
#include "htmlviews/weatherbrowserpage.h"
#include "environment.h"
#include "qtextparse.h"
#include "settingsfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QWebFrame>

#include <memory>

using TestSupport::FakeWeatherService;

// Drives the weather code against a loopback service that is started anew for each test. The tests
// climb from the plain functions, which build addresses and turn reply text into records or HTML,
// through WeatherAPI's asynchronous chain and its blocking calls, up to the page, the search
// dialog and the window. The application settings are what link the two sides: init() writes the
// fake service's addresses there, and the code under test picks them up. The tests then judge both
// the result and the list of requests the fake service has received.
class TestWeather : public QObject
{
    Q_OBJECT

private:
    // Declared before the service, so that the service also goes first when the members are
    // destroyed, the same order cleanup() uses.
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeWeatherService> m_service;

    // The text as the page shows it, without tags. Checks that concern tags, such as a missing
    // script element, need pageHtml() instead.
    static QString pageText(QWebView *view) { return view->page()->mainFrame()->toPlainText(); }
    static QString pageHtml(QWebView *view) { return view->page()->mainFrame()->toHtml(); }

private slots:
    // Qt Test calls this before each test function and again before each row of a data-driven one,
    // so a service told to fail, or an address set empty, does not reach the next test.
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        m_service = std::make_unique<FakeWeatherService>();
        // A failing QVERIFY returns from init() at once, and Qt Test then skips the test function,
        // so no test runs with the addresses below left unset.
        QVERIFY(m_service->listen());
        AppSettings &settings = AppSettings::instance();
        settings.SetWeatherServiceUrl(m_service->weatherBase());
        settings.SetGeocodingUrl(m_service->geocodingBase());
        settings.SetEncyclopediaApiUrl(m_service->encyclopediaBase());
        settings.SetMapServiceUrl(m_service->mapBase());
    }
    // Runs after a failed test too. The service is released while the settings that hold its
    // addresses still exist.
    void cleanup()
    {
        m_service.reset();
        m_settings.reset();
    }

    // The rows fix which part of a place wins. A full position beats the city code, half a
    // position does not count, and a zip code serves when nothing else is given. An empty
    // "expected" stands for "no address can be built".
    void requestAddresses_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("cityCode");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("forecast");
        QTest::addColumn<QString>("expected");
        const QString code = QStringLiteral("ACode=A8016627759");
        // The city code 7 is given as well but must not appear in the address, because latitude
        // and longitude are both there.
        QTest::newRow("position, forecast") << "48.85" << "2.35" << "7" << "" << true
                                            << "getForecastRSS.aspx?" + code + "&lat=48.85&long=2.35&unittype=1";
        QTest::newRow("position, live") << "48.85" << "2.35" << "" << "" << false
                                        << "getLiveCompactWeatherRSS.aspx?" + code + "&lat=48.85&long=2.35&unittype=1";
        // With the longitude empty the latitude 48.85 is dropped too, and the address falls back
        // to citycode=7.
        QTest::newRow("no longitude: city code") << "48.85" << "" << "7" << "" << true
                                                 << "getForecastRSS.aspx?" + code + "&citycode=7&unittype=1";
        QTest::newRow("zip code only") << "" << "" << "" << "98101" << true
                                       << "getForecastRSS.aspx?" + code + "&zipcode=98101&unittype=1";
        QTest::newRow("nothing: no request") << "" << "" << "" << "" << true << "";
    }
    void requestAddresses()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, cityCode);
        QFETCH(QString, zip);
        QFETCH(bool, forecast);
        QFETCH(QString, expected);
        IpLocation place;
        place.latitude = latitude;
        place.longitude = longitude;
        place.cityCode = cityCode;
        place.zipPostalCode = zip;
        // The last argument comes out at the end of the address as unittype=1.
        const QString url = WeatherAPI::weatherUrl(place, forecast, 1);
        // The empty row is compared with an empty string by itself. Putting the base in front of
        // it would make the test expect the bare service address.
        QCOMPARE(url, expected.isEmpty() ? QString() : m_service->weatherBase() + expected);
        QString html;
        WeatherAPI api;
        // For a place that yields no address, the request itself must also report failure by
        // returning false.
        if (expected.isEmpty())
            QVERIFY(!api.requestWeather(place, html, forecast, 1, true));
    }

    // Text typed by the user goes into a query, so it must be percent-encoded as UTF-8: "ã"
    // becomes %C3%A3 and a space %20. An "&" left as it is would begin a new parameter, hence
    // A%26B.
    void searchTextIsEncoded()
    {
        QVERIFY(WeatherAPI::locationSearchUrl(QStringLiteral("São Paulo"))
                    .endsWith(QStringLiteral("&SearchString=S%C3%A3o%20Paulo")));
        QVERIFY(WeatherAPI::geocodeUrl(QStringLiteral("A&B")).endsWith(QStringLiteral("&q=A%26B")));
        // With the service address empty the builders must return an empty string, not a query
        // without a host. The settings object is shared by the whole program, and init() fills the
        // addresses in again for the next test.
        AppSettings::instance().SetWeatherServiceUrl(QString());
        AppSettings::instance().SetGeocodingUrl(QString());
        QVERIFY(WeatherAPI::locationSearchUrl(QStringLiteral("x")).isEmpty());
        QVERIFY(WeatherAPI::geocodeUrl(QStringLiteral("x")).isEmpty());
    }

    // Two long country names are shortened to USA and UK while France stays as it is. The tags are
    // found in small letters as well, and an element missing from the reply gives an empty field.
    void locationReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("latitude");
        QTest::newRow("United States of America") << "<CountryName>United States of America</CountryName>"
                                                     "<Latitude>1</Latitude>" << "USA" << "1";
        QTest::newRow("United Kingdom") << "<CountryName>United Kingdom</CountryName>" << "UK" << "";
        QTest::newRow("small letters") << "<countryname>France</countryname><latitude>48.85</latitude>"
                                       << "France" << "48.85";
        QTest::newRow("absent elements empty the fields") << "<Status>OK</Status>" << "" << "";
    }
    void locationReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, country);
        QFETCH(QString, latitude);
        IpLocation place;
        // The place starts with old values so that a field the reader clears can be told from one
        // it leaves alone. In the last row "stale" and "99" must both become empty, while the city
        // code stays "kept".
        place.countryName = QStringLiteral("stale");
        place.latitude = QStringLiteral("99");
        place.cityCode = QStringLiteral("kept");
        WeatherAPI::parseIpLocation(place, reply);
        QCOMPARE(place.countryName, country);
        QCOMPARE(place.latitude, latitude);
        QCOMPARE(place.cityCode, QStringLiteral("kept"));
    }

    // The reply is foreign text that ends up in a page, so the reader may pass on its words and
    // links but none of its markup.
    void currentConditionsAreTextOnly()
    {
        QString html;
        WeatherAPI::parseRss(QString::fromUtf8(FakeWeatherService::currentConditionsXml(QStringLiteral("Paris"))), html,
                             false);
        // One date line, then three linked titles with their descriptions.
        QCOMPARE(html.count(QStringLiteral("Mon, 14 Dec 2026 10:00:00 GMT<br/>")), 1);
        // Three titles give three bold tags. The reply also contains a literal <b> around
        // "Pressure", and had it been let through unescaped the count would be higher.
        QCOMPARE(html.count(QStringLiteral("<b>")), 3);
        QVERIFY(html.contains(QStringLiteral("<a href=\"http://weather.invalid/now\">Conditions in Paris</a>")));
        QVERIFY(html.contains(QStringLiteral("Sunny, 64\u00b0F")));
        // Markup of the reply stays text; a script link is not a link.
        QVERIFY(!html.contains(QStringLiteral("<script")));
        QVERIFY(!html.contains(QStringLiteral("<img")));
        QVERIFY(!html.contains(QStringLiteral("javascript:")));
        QVERIFY(html.contains(QStringLiteral("<b>Wind &amp; air</b>")));
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;Pressure&lt;/b&gt;")));
        // A reply without any content must add nothing to the output, so the string stays empty.
        QString none;
        WeatherAPI::parseRss(QStringLiteral("<rss></rss>"), none, false);
        QVERIFY(none.isEmpty());
    }

    // Follows one forecast reply through both steps, first into WeatherData and then into the HTML
    // table that is built from it.
    void forecastTable()
    {
        WeatherData data;
        parseWeatherForecast(data, QString::fromUtf8(FakeWeatherService::forecastXml(
                                       {QStringLiteral("Paris"), QStringLiteral("France"), QString(), QString()})));
        QCOMPARE(data.forecasts.size(), 7);
        QCOMPARE(data.location.cityname, QStringLiteral("Paris"));
        QCOMPARE(data.forecasts.first()->title, QStringLiteral("Monday"));
        QCOMPARE(data.forecasts.first()->image, QStringLiteral("http://weather.invalid/cond0.gif"));
        QString html;
        weatherForecastHtml(data, html);
        QCOMPARE(html.count(QStringLiteral("<tr>")), 4);
        // Seven days in four table rows make 7 * 4 = 28 cells. The pattern leaves out the closing
        // bracket so that cells with attributes are counted too.
        QCOMPARE(html.count(QStringLiteral("<td")), 28);
        QVERIFY(html.contains(QStringLiteral("<td><b>75\u00b0F</b></td>")));
        QVERIFY(html.contains(QStringLiteral("<td>55\u00b0F</td>")));
        // The heading: "city, country", linked to the map service.
        QVERIFY(html.contains(QStringLiteral(">Paris, France</a>")));
        // The place is encoded twice for two purposes: %2C and %20 for the query, and &amp;
        // because the address stands inside an HTML attribute.
        QVERIFY(html.contains(m_service->mapBase() + QStringLiteral("maps?hl=en&amp;q=Paris%2C%20France")));
    }

    // A known state code is replaced by its full name, WA by Washington, and an unknown one such
    // as XX is kept as it came. The tags are written in mixed case on purpose.
    void forecastPlaceState()
    {
        WeatherData data;
        parseWeatherForecast(data, QStringLiteral("<AWS:LOCATION><AWS:CITY>Seattle</AWS:CITY><aws:state>WA</aws:state>"
                                                  "<aws:country>USA</aws:country></AWS:LOCATION>"));
        QCOMPARE(data.location.statename, QStringLiteral("Washington"));
        // The same record is filled a second time, so the state seen below must come from this
        // reply and not be the Washington of the first.
        parseWeatherForecast(data, QStringLiteral("<aws:location><aws:city>Lyon</aws:city><aws:state>XX</aws:state>"
                                                  "</aws:location>"));
        QCOMPARE(data.location.statename, QStringLiteral("XX"));
        QVERIFY(data.forecasts.isEmpty());
    }

    // The text joins city, state and country with ", " and leaves out what is empty. Sao Paulo has
    // no state and gives two parts, and a place with just a country gives that name without a
    // leading comma.
    void locationSearchAndText()
    {
        WeatherData data;
        parseWeatherLocation(data, QString::fromUtf8(FakeWeatherService::locationsXml(3)));
        QCOMPARE(data.locations.size(), 3);
        QCOMPARE(data.locations.at(0)->cityname, QStringLiteral("Sao Paulo"));
        QCOMPARE(data.locations.at(1)->citycode, QStringLiteral("101"));
        QString text;
        weatherLocationText(*data.locations.at(1), text);
        QCOMPARE(text, QStringLiteral("Seattle, WA, USA"));
        // The same string is passed in again, so the function has to replace its content and not
        // append to it.
        weatherLocationText(*data.locations.at(0), text);
        QCOMPARE(text, QStringLiteral("Sao Paulo, Brazil"));
        WeatherLocation countryOnly;
        countryOnly.countryname = QStringLiteral("Japan");
        weatherLocationText(countryOnly, text);
        QCOMPARE(text, QStringLiteral("Japan"));
    }

    // One call leads to three requests in a fixed order: the position of the place, the current
    // conditions there, then the forecast. The order is read from the service's own record of
    // requests.
    void chainAsksInOrder()
    {
        WeatherAPI api;
        QSignalSpy ready(&api, &WeatherAPI::signal_Ready);
        QSignalSpy status(&api, &WeatherAPI::signal_Status);
        api.startPlaceWeather(QStringLiteral("France"));
        // Runs the event loop until the result signal arrives or ten seconds have passed. The
        // chain needs that loop to get from one reply to the next.
        QVERIFY(ready.wait(10000));
        const QStringList targets = m_service->requestedTargets();
        QCOMPARE(targets.size(), 3);
        // A country is geocoded by its capital.
        QVERIFY(targets.at(0).startsWith(QStringLiteral("/geo/geocode?appid=")));
        QVERIFY(targets.at(0).endsWith(QStringLiteral("&q=Paris")));
        // The latitude 48.85 in this address comes from the geocoding reply, which shows that the
        // second request used the result of the first.
        QVERIFY(targets.at(1).startsWith(QStringLiteral("/weather/getLiveCompactWeatherRSS.aspx?ACode=A8016627759&lat=48.85")));
        QVERIFY(targets.at(2).startsWith(QStringLiteral("/weather/getForecastRSS.aspx?")));
        const QString html = ready.first().first().toString();
        QVERIFY(html.indexOf(QStringLiteral("Conditions in Paris")) < html.indexOf(QStringLiteral("Forecast for")));
        // The second argument of the status signal tells success from failure, and in a chain that
        // succeeds no step may report false.
        for (const QList<QVariant> &row : status)
            QVERIFY(row.at(1).toBool());
    }

    // The same WeatherAPI object is used twice on purpose: it has just found a position for
    // France, which must not serve as the position of a place that cannot be found.
    void unknownPlaceFailsWithoutOldPosition()
    {
        WeatherAPI api;
        QSignalSpy ready(&api, &WeatherAPI::signal_Ready);
        api.startPlaceWeather(QStringLiteral("France"));
        QVERIFY(ready.wait(10000));
        // A place the geocoding service does not know: no weather, not the
        // last place's.
        QSignalSpy status(&api, &WeatherAPI::signal_Status);
        api.startPlaceWeather(QStringLiteral("Atlantis"));
        QTRY_VERIFY_WITH_TIMEOUT(!status.isEmpty() && !status.last().at(1).toBool(), 10000);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Lookup failed"));
        // The one result is still that of France, so the failed look-up gave no weather. The last
        // request being the geocoding one shows that the chain stopped there.
        QCOMPARE(ready.size(), 1);
        QVERIFY(m_service->requestedTargets().last().endsWith(QStringLiteral("&q=Atlantis")));
    }

    // Covers the calls that return their result directly. They succeed first, and the same calls
    // must then return false once the service answers with status 500.
    void blockingFormsReportFailure()
    {
        WeatherAPI api;
        IpLocation place;
        QVERIFY(api.lookUpCityNow(QStringLiteral("Tokyo"), place, false));
        QCOMPARE(place.latitude, QStringLiteral("35.68"));
        QString html;
        QVERIFY(api.placeWeatherNow(QStringLiteral("Japan"), html));
        QVERIFY(html.contains(QStringLiteral("Forecast for")));
        m_service->fail("/geo/geocode", 500);
        m_service->fail("/weather/getLocationsXML.aspx", 500);
        IpLocation failed;
        QVERIFY(!api.lookUpCityNow(QStringLiteral("Tokyo"), failed, false));
        WeatherData data;
        QVERIFY(!api.searchLocations(QStringLiteral("Paris"), data, false));
    }

    void pageShowsWeatherThenFailure()
    {
        WeatherBrowserPage page;
        page.resize(600, 400);
        // The name is taken over at once, as place() is read in the next line, while the weather
        // itself arrives later and has to be waited for.
        page.showWeatherForPlace(QStringLiteral("France"), true);
        QCOMPARE(page.place(), QStringLiteral("France"));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(&page).contains(QStringLiteral("Forecast for Paris, France")), 10000);
        QVERIFY(pageHtml(&page).contains(QStringLiteral("<b>75\u00b0F</b>")));

        // A 500 of the service: its error text, then the empty page.
        m_service->fail("/weather/getLiveCompactWeatherRSS.aspx", 500);
        page.showWeatherForPlace(QStringLiteral("Japan"), true);
        // The error text is shown just for a while, so it has to be awaited before the empty page.
        // The other way round the wait for the text could come too late.
        QTRY_VERIFY_WITH_TIMEOUT(!pageText(&page).contains(QStringLiteral("Forecast")) &&
                                     pageText(&page).contains(QStringLiteral("Error")),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(&page).trimmed().isEmpty(), 5000);
        // An empty name changes nothing.
        page.showWeatherForPlace(QString(), true);
        QCOMPARE(page.place(), QStringLiteral("Japan"));
    }

    // Without a geocoding address the page must name the missing setting, and the request count of
    // 0 shows that nothing was sent to the other services either.
    void pageWithoutServiceSaysSo()
    {
        AppSettings::instance().SetGeocodingUrl(QString());
        WeatherBrowserPage page;
        page.showWeatherForPlace(QStringLiteral("France"), true);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(&page).contains(QStringLiteral("GeocodingUrl")), 5000);
        QCOMPARE(m_service->server().requestCount(), 0);
    }

    void articleIsPlainText()
    {
        WeatherBrowserPage page;
        page.resetPage(QStringLiteral("Paris & Co"));
        // Starts as true so that false afterwards proves the page handled the link itself and did
        // not let the browser follow it.
        bool accept = true;
        {
            // Control held: the encyclopedia's article about the place.
            QT_EXT::ScopedKeyboardModifiers held{Qt::ControlModifier};
            page.handleLink(WebBrowserPage::linkBase() + QStringLiteral("show_weather"), accept);
        }
        QVERIFY(!accept);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(&page).contains(QStringLiteral("is a city.")), 10000);
        // The "&" of the name must arrive as %26. Otherwise the page parameter would end after
        // "Paris ".
        QVERIFY(m_service->requestedTargets().last().contains(QStringLiteral("page=Paris%20%26%20Co&format=xml")));
        // The article's markup is text: no script, its line break kept.
        QVERIFY(!pageHtml(&page).contains(QStringLiteral("<script")));
        QVERIFY(pageText(&page).contains(QStringLiteral("Second line & more")));

        // Without Control: the weather of the place.
        accept = true;
        page.resetPage(QStringLiteral("France"));
        page.handleLink(WebBrowserPage::linkBase() + QStringLiteral("show_weather"), accept);
        QVERIFY(!accept);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(&page).contains(QStringLiteral("Forecast for Paris, France")), 10000);
    }

    // Goes through the saved places, a search with a choice, and then what the dialog leaves in
    // the settings. The inner blocks matter, because the lists are read after the dialog has been
    // destroyed.
    void locationSearchDialog()
    {
        AppSettings &settings = AppSettings::instance();
        // Saved places have the form "text|code". The third entry has no code, which is why the
        // list below shows two rows out of three.
        settings.SetListCountries({QStringLiteral("Seattle, WA, USA|101"), QStringLiteral("Lyon, France|7"),
                                   QStringLiteral("broken")},
                                  QStringLiteral("WeatherSearchCity"));
        {
            WeatherSearch dialog;
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Search for location"));
            QVERIFY(dialog.searchBox()->currentText().isEmpty());
            // Saved places: three parts are city, state and country; a line
            // without its code is left out.
            QCOMPARE(dialog.resultList()->count(), 2);
            QVERIFY(!dialog.resultList()->item(1)->icon().isNull());
            QVERIFY(!dialog.canAccept());
            QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("You must select an item first"));
            dialog.resultList()->setCurrentRow(0);
            // canAccept() is more than a query: without a selection it sets the status text, and
            // with one the chosen place can be read from selectedLocation() afterwards.
            QVERIFY(dialog.canAccept());
            QCOMPARE(dialog.selectedLocation().cityname, QStringLiteral("Seattle"));
            QCOMPARE(dialog.selectedLocation().statename, QStringLiteral("WA"));
            QCOMPARE(dialog.selectedLocation().countryname, QStringLiteral("USA"));
            QCOMPARE(dialog.selectedLocation().citycode, QStringLiteral("101"));

            // 1200 places found: the first 1000 listed. The same text twice
            // is one history entry; another letter case is another.
            for (const char *text : {"Many", "many", "many"}) {
                dialog.searchBox()->setEditText(QLatin1String(text));
                dialog.slot_Search();
            }
            QCOMPARE(dialog.resultList()->count(), 1000);
            QCOMPARE(dialog.searchBox()->count(), 2);
            // Row 1 of the results is the same Seattle that is already among the saved places, so
            // choosing it must not add a second copy of "Seattle, WA, USA|101".
            dialog.resultList()->setCurrentRow(1);
            QVERIFY(dialog.canAccept());
            QCOMPARE(dialog.selectedLocation().cityname, QStringLiteral("Seattle"));
            QVERIFY(dialog.canAccept()); // chosen again: still one entry
        }
        const QStringList saved = settings.GetListCountries(QStringLiteral("WeatherSearchCity"));
        QCOMPARE(saved.first(), QStringLiteral("Seattle, WA, USA|101"));
        QCOMPARE(saved.count(QStringLiteral("Seattle, WA, USA|101")), 1);
        QCOMPARE(settings.GetListCountries(QStringLiteral("WeatherSearch")), (QStringList{"many", "Many"}));

        // Eleven searches: the ten newest are kept (mended: newest first).
        {
            WeatherSearch dialog;
            // The searches run from "Paris 0" to "Paris 10". Ten entries remain, "Paris 10" down
            // to "Paris 1", which pushes out "Paris 0" and both older entries from the first
            // dialog.
            for (int i = 0; i < 11; ++i) {
                dialog.searchBox()->setEditText(QStringLiteral("Paris %1").arg(i));
                dialog.slot_Search();
            }
        }
        const QStringList history = settings.GetListCountries(QStringLiteral("WeatherSearch"));
        QCOMPARE(history.size(), 10);
        QCOMPARE(history.first(), QStringLiteral("Paris 10"));
        QVERIFY(!history.contains(QStringLiteral("many")));
    }

    // The window starts loading when it is constructed and needs no exec(). The title keeps the
    // country as given, while the forecast is that of its capital, Tokyo.
    void weatherWindow()
    {
        WeatherDlg dialog(QStringLiteral("Japan"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Weather (Japan)"));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(dialog.page()).contains(QStringLiteral("Forecast for Tokyo, Japan")), 10000);
    }
};

// Makes the main function with a QApplication, which the widgets need. The .moc include has to
// follow because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestWeather)
#include "tst_weather.moc"
