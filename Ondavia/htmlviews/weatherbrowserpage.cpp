/*
 * Fills an embedded web page with generated HTML: country lists, an artist's top tracks, station
 * and schedule links, weather reports and an encyclopedia article. Links in that HTML carry
 * commands behind linkBase(), which handleLink matches by prefix and turns into method calls, so
 * link builders and the parser must agree on the text. Calls share the current stream, the country
 * and track lists that link numbers index, placeName, and HTML kept per piece name or per stream.
 * Code after a blocking look-up first checks its QPointers, because the page or the stream may be
 * gone by then.
 */
#include "htmlviews/weatherbrowserpage.h"

#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "settings/appsettings.h"
#include "settings/clangmanager.h"
#include "settings/countryapp.h"
#include "settings/serviceaddresses.h"
#include "stationservice/lumetraapi.h"
#include "services/weatherapi.h"
#include "services/weatherdata.h"

#include "busycursor.h"
#include "desktophelpers.h"
#include "environment.h"
#include "httpdownloaddlg.h"
#include "messageboxes.h"

#include <QApplication>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QWebSettings>

using NS_COUNTRIES::CountryApp;

using WeatherText::pageText;
using WeatherText::pageUrl;

namespace {
// Key in pieces for the finished tracks table: tracksHtml stores it, showArtistLink and
// refreshPage show it again.
const QString ArtistPiece = QStringLiteral("artist");
// The most rows of a top-tracks table.
constexpr int MaxTrackRows = 25;
} // namespace

WeatherBrowserPage::WeatherBrowserPage(QWidget *parent)
    : WebBrowserPage(parent), tracksApi(new LastFMTracks(this)), weather(new WeatherAPI(this)),
      stationApi(new LumetraAPI), client(new QT_EXT::QHttpExt(this))
{
    settings()->setAttribute(QWebSettings::PluginsEnabled, false);
    connect(weather, &WeatherAPI::signal_Status, this, &WeatherBrowserPage::slot_Status);
    connect(weather, &WeatherAPI::signal_Ready, this, &WeatherBrowserPage::slot_Ready);
    connect(client, &QT_EXT::QHttpExt::sig_Finished, this, &WeatherBrowserPage::slot_httpFinished);
}

WeatherBrowserPage::~WeatherBrowserPage()
{
    // Created without this page as an argument, unlike the other three helpers, so it has to be
    // deleted by hand.
    delete stationApi;
}

void WeatherBrowserPage::enableStatusMessages()
{
    WebBrowserPage::enableStatusMessages();
    showEmptyPage();
}

// Index 3 gives "show_country_stations-3"; handleLink reads the number after the first dash.
QString WeatherBrowserPage::countryStationsLink(int index)
{
    return linkBase() + QStringLiteral("show_country_stations-") + QString::number(index);
}

void WeatherBrowserPage::countriesHtml(const QList<CountryApp *> &list)
{
    // The links carry only list positions, so the list is kept for handleLink. It holds pointers,
    // not copies: the countries must stay alive as long as their rows can be clicked.
    countries = list;
    AppSettings &settings = AppSettings::instance();
    const CLangManager &lang = CLangManager::instance();
    QString body = QStringLiteral("<table width=\"100%\" class=\"tblDefault\">");
    for (int i = 0; i < countries.size(); ++i) {
        const CountryApp *country = countries.at(i);
        // A null entry gets no row but still uses up its number: with a null at position 1, the
        // rows link to 0 and 2, matching the kept list.
        if (!country)
            continue;
        // Names and paths come from data files: shown as text, never as markup.
        // The flag and the name lead to the same search.
        body += QStringLiteral("<tr><td width=\"50\"><a href=\"%1\"><img width=\"48\" height=\"32\" src=\"%2\"></a></td>"
                               "<td><a href=\"%1\" style=\"text-decoration: none; color: inherit;\">%3</a></td></tr>")
                    .arg(countryStationsLink(i), settings.GetFlagPath(country->name(), true).toHtmlEscaped(),
                         lang.originalCountry(country->name()).toHtmlEscaped());
    }
    body += QStringLiteral("</table>");
    showBody(body);
}

QString WeatherBrowserPage::pageStyle() const
{
    return QStringLiteral("<style type=\"text/css\">body { font-family: Arial, Helvetica; font-size: 9pt; }"
                          " .tblDefault td { text-align: center; padding: 2px 6px; }</style>");
}

void WeatherBrowserPage::showText(AppStream *shown, const QString &text)
{
    // The stream changes together with the page. With null here, showWeather, tracksHtml and the
    // open methods return without doing anything.
    stream = shown;
    setPageHtml(QStringLiteral("<html>") + text + pageStyle() + QStringLiteral("</body></html>"));
}

void WeatherBrowserPage::setStream(AppStream *shown)
{
    showText(shown, QString());
}

AppStream *WeatherBrowserPage::currentStream() const
{
    return stream.data();
}

// Forgets the stream and empties the page but remembers the name, which a later show_weather link
// and showArticle use as their subject.
void WeatherBrowserPage::resetPage(const QString &name)
{
    placeName = name;
    showText(nullptr, QString());
}

// Index 7 gives "show_track_7_"; playTrackLink takes the number out by splitting at the
// underscores.
QString WeatherBrowserPage::trackLink(int index)
{
    return linkBase() + QStringLiteral("show_track_") + QString::number(index) + QLatin1Char('_');
}

// Builds the page from two parts: a link that starts the track look-up, present only when the
// current song names an artist, and the tracks table stored earlier, which is empty text when none
// was stored.
void WeatherBrowserPage::showArtistLink(AppStream *shown)
{
    if (!shown)
        return;
    QString body;
    const QString artist = shown->GetCurrentSong().artist();
    if (!artist.isEmpty())
        body = QStringLiteral("<a href=\"%1\" title=\"%2\">%3</a><br><br>")
                   .arg(linkBase() + QStringLiteral("show_artist_info"), pageText(artist),
                        tr("Show top artist tracks").toHtmlEscaped());
    body += pieces.value(ArtistPiece);
    // Set even when no artist is known, so that the other commands act on this stream.
    stream = shown;
    showBody(body);
}

void WeatherBrowserPage::tracksHtml()
{
    if (!stream)
        return;
    const QString artist = stream->GetCurrentSong().artist();
    if (artist.isEmpty()) {
        QT_EXT::msgInformation(tr("No artist found"));
        return;
    }
    showLoadingPage();
    // Emptied before the look-up, so a link from an earlier table finds no track to play while the
    // new list is still on its way.
    tracks.clear();
    QPointer<WeatherBrowserPage> self(this);
    // Blocks until the look-up is over. The page may be destroyed meanwhile, so no member may be
    // touched before the check that follows.
    tracksApi->getArtistTopTracks(artist, false);
    if (!self)
        return;
    // The tracks are copied by value into the member list, so playTrackLink does not depend on
    // what tracksApi holds later.
    QList<QSharedPointer<LastFMTracks::Track>> found;
    tracksApi->appendTracks(found);
    for (const auto &track : found)
        tracks.append(*track);

    QString body;
    if (tracks.isEmpty()) {
        body = tr("No tracks found").toHtmlEscaped();
    } else {
        // The link numbers are list indexes: a skipped repeat leaves a gap.
        body = QStringLiteral("<table width=\"100%\">");
        const QString play = resourceUrl(QStringLiteral("play_large_over.png")).toHtmlEscaped();
        QSet<QString> listed;
        // The limit counts listed rows, not list positions: with 4 repeats among the first 29
        // tracks, the loop reads 29 entries to fill 25 rows.
        for (int j = 0; j < tracks.size() && listed.size() < MaxTrackRows; ++j) {
            // Serves both as the visible label and as the key for spotting repeats, so two entries
            // count as the same only when title and artist match exactly.
            const QString text = tracks.at(j).name + QStringLiteral(" - ") + tracks.at(j).artist.name;
            if (listed.contains(text))
                continue;
            listed.insert(text);
            body += QStringLiteral("<tr><td width=\"26px\"><a href=\"%1\"><img src=\"%2\" width=\"24\" height=\"24\"></a></td>"
                                   "<td>%3</td></tr>")
                        .arg(trackLink(j), play, pageText(text));
        }
        body += QStringLiteral("</table>");
    }
    // Kept so the table can be shown again without another look-up; the "No tracks found" text is
    // kept in the same way.
    pieces.insert(ArtistPiece, body);
    showBody(body);
}

// Dropping the cached pages makes the next showWeather look everything up again. Nothing is
// fetched here: only the stored artist piece is drawn.
void WeatherBrowserPage::refreshPage()
{
    weatherCache.clear();
    showBody(pieces.value(ArtistPiece));
}

// Adds two reports to body: the first request is the live weather, the second, with true, the
// forecast. The result tells only whether the page still exists, not whether weather was found; on
// false the caller must return without touching members.
bool WeatherBrowserPage::appendPlaceWeather(const IpLocation &place, QString &body)
{
    QPointer<WeatherBrowserPage> self(this);
    weather->requestWeather(place, body, false, 1, false);
    if (!self)
        return false;
    weather->requestWeather(place, body, true, 1, false);
    return !self.isNull();
}

// Expects body to start with the opening html and body tags, since only the closing ones are added
// here. It is taken by value, so the caller's text stays unchanged.
void WeatherBrowserPage::showPlaceWeather(const IpLocation &place, QString body)
{
    setLoadingMessage(tr("Checking weather"), true);
    if (!appendPlaceWeather(place, body))
        return;
    body += QStringLiteral("</body></html>");
    setPageHtml(body);
}

void WeatherBrowserPage::showWeatherForState(const QString &country, const QString &state)
{
    // Only the exact name "USA" is resolved by state. For other countries the state is ignored and
    // the country name itself is looked up, blocking.
    if (country != QLatin1String("USA")) {
        showWeatherForPlace(country, false);
        return;
    }
    QT_EXT::BusyCursor busy(Qt::WaitCursor);
    QPointer<WeatherBrowserPage> self(this);
    IpLocation place;
    place.countryName = country;
    showLoadingPage();
    setLoadingMessage(tr("Finding state"), true);
    weather->lookUpStateNow(state, place, true);
    if (self)
        showPlaceWeather(place, QStringLiteral("<html><body>"));
}

// Here and in showWeatherForZipCode the place holds nothing but the code and goes straight to the
// weather request, without a city or state look-up first.
void WeatherBrowserPage::showWeatherForCityCode(const QString &code)
{
    IpLocation place;
    place.cityCode = code;
    showLoadingPage();
    showPlaceWeather(place, QStringLiteral("<html><body>"));
}

void WeatherBrowserPage::showWeatherForZipCode(const QString &code)
{
    IpLocation place;
    place.zipPostalCode = code;
    showLoadingPage();
    showPlaceWeather(place, QStringLiteral("<html><body>"));
}

// Shows the weather at the stream's server and, if the station belongs to another country, at the
// station's own place too. The finished page is cached per stream, so the look-ups run once until
// refreshPage clears the cache or the stream is destroyed.
void WeatherBrowserPage::showWeather()
{
    if (!stream)
        return;
    const auto cached = weatherCache.constFind(stream.data());
    if (cached != weatherCache.constEnd()) {
        setPageHtml(cached.value());
        return;
    }
    // Without a weather service nothing is looked up: the page says which
    // address to set.
    if (!ServiceAddresses::unsetKeys({QStringLiteral("WeatherServiceUrl")}).isEmpty()) {
        showBody(pageText(ServiceAddresses::noticeText(QStringLiteral("WeatherServiceUrl"))));
        return;
    }
    QT_EXT::BusyCursor busy(Qt::WaitCursor);
    QPointer<WeatherBrowserPage> self(this);
    // Events during the look-ups may make another stream current. This separate guard keeps the
    // text and the cache entry tied to the stream the work began with.
    QPointer<AppStream> target(stream);
    showLoadingPage();
    setLoadingMessage(tr("Finding location"), true);
    IpLocation server;
    // The address actually connected to is preferred; before there is one, the stream's current
    // URL stands in for it.
    stationApi->lookupHostAddress(target->GetConnectURL().isEmpty() ? target->currentUrl() : target->GetConnectURL(),
                                  server);
    if (!self || !target)
        return;
    QString body = QStringLiteral("<html><body>");
    // A city and a country give "Oslo, Norway"; without a city the country stands alone, and if
    // that is empty too the next step puts in "not known".
    QString serverText =
        server.city.isEmpty() ? server.countryName : QStringLiteral("%1, %2").arg(server.city, server.countryName);
    if (serverText.isEmpty())
        serverText = tr("not known");
    // An empty result means there is no map service to link to, and the location then stays plain
    // text.
    const QString map = WeatherText::serviceUrl(AppSettings::instance().GetMapServiceUrl(), QStringLiteral("maps?hl=en&q="));
    QString where = pageText(serverText);
    if (!map.isEmpty())
        where = QStringLiteral("<a href=\"%1\" title=\"%2\">%3</a>")
                    .arg((map + QString::fromLatin1(QUrl::toPercentEncoding(serverText))).toHtmlEscaped(),
                         tr("Click for Google maps").toHtmlEscaped(), where);
    body += QStringLiteral("<b>%1</b>: %2<br/><br/>").arg(tr("Broadcasting from").toHtmlEscaped(), where);

    IpLocation station;
    const QString country = target->GetStation().country();
    const QString state = target->GetStation().countryState();
    // A separate station place is looked up only when the countries differ. If they match,
    // station.city stays empty and the server's weather alone is shown.
    if (country != server.countryName) {
        // A US station with a known state is located by that state. Otherwise the capital is used,
        // or the country name itself when no capital is known for it.
        if (country != QLatin1String("USA") || state.isEmpty()) {
            setLoadingMessage(tr("Finding city"), true);
            const QString capital = WeatherAPI::capitalOf(country);
            weather->lookUpCityNow(capital.isEmpty() ? country : capital, station, true);
        } else {
            setLoadingMessage(tr("Finding state"), true);
            weather->lookUpStateNow(state, station, true);
        }
        if (!self || !target)
            return;
        body += tr("<b>%1</b>: %2<br/>").arg(tr("Station from").toHtmlEscaped(), pageText(country));
    }
    setLoadingMessage(tr("Checking weather"), true);
    // The empty-city test comes first, so without a station place no request is made and the code
    // goes on to the server's weather.
    if (!station.city.isEmpty() && !appendPlaceWeather(station, body))
        return;
    if (!appendPlaceWeather(server, body) || !target)
        return;
    if (!body.contains(QLatin1String("</body></html>")))
        body += QStringLiteral("</body></html>");
    // The address serves only as a map key and is not dereferenced through it. After refreshPage
    // has cleared the cache the same stream may be connected a second time; that does no harm,
    // since removing an absent key does nothing.
    const AppStream *key = target.data();
    // A stream that goes away takes its page along: a later stream at the
    // same address never inherits it.
    if (!weatherCache.contains(key))
        connect(target.data(), &QObject::destroyed, this, [this, key] { weatherCache.remove(key); });
    weatherCache.insert(key, body);
    setPageHtml(body);
}

QString WeatherBrowserPage::webSearchUrl(const QString &text)
{
    // A cleared address searches nowhere: the caller says so.
    QString address = AppSettings::instance().GetWebSearchUrl().trimmed();
    // Both callers of scheduleSearchUrl test for this empty result: one writes a notice into the
    // page, the other reports the missing setting.
    if (address.isEmpty())
        return QString();
    // The setting names the search page; its query follows.
    if (!address.endsWith(QLatin1String("/search")))
        address += QLatin1String("/search");
    // Percent-encoding keeps spaces and "&" of a station name inside the query value: "Blue Wave
    // schedule" becomes "Blue%20Wave%20schedule".
    return address + QLatin1String("?&q=") + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The stream must not be null; both callers check that before the call.
QString WeatherBrowserPage::scheduleSearchUrl(AppStream *of)
{
    return webSearchUrl(of->GetDisplayName() + QStringLiteral(" schedule"));
}

void WeatherBrowserPage::scheduleSearch(AppStream *shown)
{
    // Track lists and track files are passed over, leaving both the page and the current stream as
    // they were.
    if (!shown || shown->isTrackList() || shown->isTrackFile())
        return;
    QString body;
    const QString site = shown->GetStation().website();
    if (!site.isEmpty()) {
        // When pageUrl yields nothing usable, the website is still shown, but as plain text
        // instead of a link.
        const QString url = pageUrl(site);
        body += url.isEmpty() ? pageText(site) : QStringLiteral("<a href=\"%1\">%1</a>").arg(url);
        body += QStringLiteral("<br><br>");
    }
    const QString search = scheduleSearchUrl(shown);
    if (search.isEmpty())
        body += pageText(ServiceAddresses::noticeText(QStringLiteral("WebSearchUrl"))) + QStringLiteral("<br/><br/>");
    else
        body += QStringLiteral("<a href=\"%1\">%2</a><br/><br/>")
                    .arg(search.toHtmlEscaped(),
                         tr("Search for schedule information in your default browser").toHtmlEscaped());
    body += QStringLiteral("<b>Station URL:</b> ") + pageText(shown->currentUrl()) + QStringLiteral("<br>")
            + QStringLiteral("<b>Stream URL:</b> ") + pageText(shown->GetConnectURL()) + QStringLiteral("<br/><br/>");
    // Makes this the stream that openStationWebsite and openScheduleSearch act on when the user
    // follows up from the page.
    stream = shown;
    showBody(body);
}

void WeatherBrowserPage::openStationWebsite()
{
    if (!stream)
        return;
    // Text without a scheme, such as a bare host name, parses with an empty scheme and therefore
    // opens nothing.
    const QUrl site(stream->GetStation().website().trimmed());
    // Only a web address goes to the system browser.
    if (site.scheme() == QLatin1String("http") || site.scheme() == QLatin1String("https"))
        QT_EXT::openUrl(site.toString());
}

void WeatherBrowserPage::openScheduleSearch()
{
    if (!stream)
        return;
    const QString search = scheduleSearchUrl(stream);
    if (search.isEmpty())
        ServiceAddresses::reportMissing(QStringLiteral("WebSearchUrl"));
    else
        QT_EXT::openUrl(search);
}

void WeatherBrowserPage::slot_httpFinished(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    // Only replies whose id was noted in requestPieces are used; the value found is the name under
    // which the text is stored.
    const auto piece = requestPieces.constFind(info->id);
    if (piece == requestPieces.constEnd())
        return;
    // A reply is outside text: shown as text.
    pieces.insert(piece.value(), pageText(info->error ? info->errorText : info->text));
    // Forgets all noted requests, not just this one, so later replies are ignored by the id check.
    // It must come after piece.value() is read, because clearing invalidates the iterator.
    requestPieces.clear();
    // Does nothing if the stream has gone; the stored piece then waits for the next
    // showArtistLink.
    showArtistLink(stream);
}

void WeatherBrowserPage::slot_downloadFinished(QNetworkReply *reply)
{
    if (!reply)
        return;
    // Scheduled at once so that each path below frees the reply. Deletion waits for the event
    // loop, so reading the reply in this function is still valid.
    reply->deleteLater();
    QString text;
    if (reply->error() != QNetworkReply::NoError) {
        text = tr("Failed to download information").toHtmlEscaped() + QStringLiteral("<br>")
               + reply->errorString().toHtmlEscaped();
    } else {
        // A downloaded page is outside text: shown as text in the page's style.
        text = QStringLiteral("<html><body>") + pageStyle() + pageText(QString::fromUtf8(reply->readAll()))
               + QStringLiteral("</body></html>");
        // pieceName decides where the page is kept: empty means the current stream's weather page,
        // otherwise the named piece. A failed download is shown but not stored, so it cannot
        // replace an earlier result.
        if (pieceName.isEmpty())
            weatherCache.insert(stream.data(), text);
        else
            pieces.insert(pieceName, text);
    }
    // Reset after failures too, so the name does not carry over to the next download.
    pieceName.clear();
    setPageHtml(text);
}

// Looks up weather by place name. With async the work is only started and the result arrives
// through slot_Ready; without it the call blocks and builds the page itself. An empty name leaves
// everything unchanged.
void WeatherBrowserPage::showWeatherForPlace(const QString &name, bool async)
{
    if (name.isEmpty())
        return;
    placeName = name;
    // Cancels the delayed reset of an earlier request: a timer that remembered 3 finds 4 here and
    // leaves the new page alone.
    ++weatherRequests;
    if (async) {
        setLoadingMessageText(tr("Loading") + QStringLiteral("..."));
        showLoadingPage();
        weather->startPlaceWeather(name);
        return;
    }
    QT_EXT::BusyCursor busy(Qt::WaitCursor);
    QPointer<WeatherBrowserPage> self(this);
    IpLocation place;
    QString body = QStringLiteral("<html><body>");
    showLoadingPage();
    setLoadingMessage(tr("Finding city"), true);
    // For a country name the capital is looked up; a name without a known capital is taken as the
    // city itself.
    const QString capital = WeatherAPI::capitalOf(name);
    weather->lookUpCityNow(capital.isEmpty() ? name : capital, place, false);
    if (!self)
        return;
    setLoadingMessage(tr("Checking weather"), true);
    const bool live = weather->requestWeather(place, body, false, 1, false);
    if (!self)
        return;
    // The forecast is requested only after the live weather succeeded. Should it then fail, the
    // notice below is added after whatever the first request put into body.
    const bool forecast = live && weather->requestWeather(place, body, true, 1, false);
    if (!self)
        return;
    if (!live || !forecast)
        body += QStringLiteral("<p>") + tr("The weather of %1 could not be found").arg(name.toHtmlEscaped())
                + QStringLiteral("</p>");
    body += QStringLiteral("</body></html>");
    setPageHtml(body);
}

void WeatherBrowserPage::slot_Status(QString text, bool busy)
{
    setLoadingMessage(text.toHtmlEscaped(), busy);
    if (!busy) {
        // Remembered so the timer can tell whether a newer place request has started. Without the
        // comparison, a reset after two seconds could wipe the page of that newer request.
        const int request = weatherRequests;
        QPointer<WeatherBrowserPage> self(this);
        QTimer::singleShot(2000, this, [self, request] {
            if (self && self->weatherRequests == request)
                self->slot_setWeather();
        });
    }
    // Lets the status text be painted while a blocking look-up is running. It also lets other
    // events run in the middle of that look-up, even ones that close the page, which is why the
    // callers hold QPointers.
    QCoreApplication::processEvents();
}

// Empties the page and drops the stream but hands placeName back, so a show_weather link can ask
// for the same place again.
void WeatherBrowserPage::slot_setWeather()
{
    resetPage(placeName);
}

// The text is inserted as it stands, without escaping, so the sender must supply finished markup.
void WeatherBrowserPage::slot_Ready(QString html)
{
    setPageHtml(QStringLiteral("<html><body>") + pageStyle() + QStringLiteral("<br><br>") + html
                + QStringLiteral("</body></html>"));
}

// Downloads the opening section of the article named by placeName. If the download does not
// succeed or the expected element is absent, the page stays as it was.
void WeatherBrowserPage::showArticle()
{
    const QString base = AppSettings::instance().GetEncyclopediaApiUrl();
    if (base.trimmed().isEmpty()) {
        showBody(tr("No encyclopedia is set (EncyclopediaApiUrl): the article cannot be shown"));
        return;
    }
    const QString url = WeatherText::serviceUrl(
        base, QStringLiteral("w/api.php?action=parse&page=%1&format=xml&prop=text&section=0")
                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(placeName))));
    QPointer<WeatherBrowserPage> self(this);
    // The dialog runs its own event loop and is a child of this page, so it can be destyoyed along
    // with the page; both are checked before the response is read.
    QPointer<QT_EXT::HttpDownloadDlg> dialog(new QT_EXT::HttpDownloadDlg(this));
    dialog->setUrl(url);
    const int result = dialog->execDownload(true);
    if (!self || !dialog)
        return;
    // Copied out before the dialog that holds it is deleted.
    const QString reply = dialog->responseText();
    delete dialog.data();
    if (result != 1)
        return;
    // Matched literally, attribute included: a text element written in another way counts as not
    // found.
    const QString marker = QStringLiteral("<text xml:space=\"preserve\">");
    const int start = reply.indexOf(marker);
    if (start < 0)
        return;
    // The marker is 27 characters long: with start 100 and stop 627, the 500 characters from
    // position 127 are taken. Without a closing tag the length -1 takes everything to the end.
    const int stop = reply.indexOf(QStringLiteral("</text>"), start);
    // The article's markup arrives entity-encoded: decoded, stripped of its
    // tags and shown as plain text.
    QString text = WeatherText::decodeEntities(reply.mid(start + marker.size(), stop < 0 ? -1 : stop - start - marker.size()));
    QT_EXT::stripHtml(text);
    // Escaping comes after the second decoding, so a "<" that this decoding produces is shown as a
    // character and not read as a tag.
    text = WeatherText::decodeEntities(text).toHtmlEscaped();
    // Must follow the escaping, or the inserted line breaks would themselves appear as text.
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    QString page = pageShell();
    page.replace(QLatin1String("{BODY}"), text);
    markContentFromProgram();
    setHtml(page, QUrl());
}

void WeatherBrowserPage::playTrackLink(const QString &command)
{
    // "show_track_<n>_": the number stands between the second and third "_".
    const QString number = command.section(QLatin1Char('_'), 2, 2);
    const int index = number.toInt();
    if (number.isEmpty() || index < 0) {
        QT_EXT::msgInformation(tr("Track not found"));
        return;
    }
    // The list may have been emptied or replaced by a shorter one since the link was drawn, so a
    // number past its end is ignored without a message.
    if (index >= tracks.size())
        return;
    if (MainWindowApi *window = mainWindowApi())
        window->playOnDemand(tracks.at(index).artist.name + QStringLiteral(" - ") + tracks.at(index).name, 0);
}

void WeatherBrowserPage::mousePressEvent(QMouseEvent *event)
{
    // Qt delivers the second press of a double click as a double-click event, so the flag set
    // there lasts until the next ordinary press. handleLink reads it to keep one double click from
    // starting the country search twice.
    inDoubleClick = false;
    WebBrowserPage::mousePressEvent(event);
}

void WeatherBrowserPage::mouseDoubleClickEvent(QMouseEvent *event)
{
    inDoubleClick = true;
    WebBrowserPage::mouseDoubleClickEvent(event);
}

// Runs the commands behind the page's own links. A command handled here sets accept to false
// before acting, so the view does not try to load the link; foreign links and unknown commands go
// to the base class.
void WeatherBrowserPage::handleLink(const QString &url, bool &accept)
{
    if (!isInternalLink(url)) {
        WebBrowserPage::handleLink(url, accept);
        return;
    }
    const QString command = url.mid(linkBase().size());
    if (command.startsWith(QLatin1String("show_country_stations"))) {
        accept = false;
        if (inDoubleClick)
            return;
        const int dash = command.indexOf(QLatin1Char('-'));
        // Stays false when there is no dash or no valid number, so the 0 used as a fallback never
        // selects the first country.
        bool ok = false;
        const int index = dash >= 0 ? command.mid(dash + 1).toInt(&ok) : 0;
        // The number comes from the page: only a row of the shown list counts.
        if (ok && index >= 0 && index < countries.size() && countries.at(index))
            emit signal_searchStationsByCountry(countries.at(index));
        return;
    }
    if (command.startsWith(QLatin1String("show_weather"))) {
        accept = false;
        // With Ctrl held the same link opens the encyclopedia article on the place instead of its
        // weather.
        if (QT_EXT::keyboardModifiers() & Qt::ControlModifier)
            showArticle();
        else
            showWeatherForPlace(placeName, true);
        return;
    }
    if (command.startsWith(QLatin1String("show_stations"))) {
        accept = false;
        emit signal_searchStations();
        return;
    }
    if (command.startsWith(QLatin1String("show_artist_info"))) {
        accept = false;
        tracksHtml();
        return;
    }
    if (command.startsWith(QLatin1String("show_search"))) {
        accept = false;
        openScheduleSearch();
        return;
    }
    if (command.startsWith(QLatin1String("show_track"))) {
        accept = false;
        playTrackLink(command);
        return;
    }
    WebBrowserPage::handleLink(url, accept);
}
