/*
 * Builds HTML pages for weather, countries and an encyclopedia article and reacts to the links in
 * them. Links made from linkBase() come back through handleLink(), which turns them into signals
 * or into calls for weather or the article. Weather arrives in two ways: asynchronously through
 * slot_Status() and slot_Ready(), or within showWeatherForPlace(), which then fills the page
 * itself. placeName is shared by these paths and decides which place a later link refers to.
 */
#include "panels/weatherbrowserpage.h"

#include "settings/appsettings.h"
#include "settings/clangmanager.h"
#include "settings/countryapp.h"
#include "weather/weatherapi.h"
#include "weather/weatherdata.h"

#include "busycursor.h"
#include "environment.h"
#include "httpdownloaddlg.h"
#include "messageboxes.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebSettings>

using NS_COUNTRIES::CountryApp;

WeatherBrowserPage::WeatherBrowserPage(QWidget *parent)
    : WebBrowserPage(parent), weather(new WeatherAPI(this))
{
    settings()->setAttribute(QWebSettings::PluginsEnabled, false);
    connect(weather, &WeatherAPI::signal_Status, this, &WeatherBrowserPage::slot_Status);
    connect(weather, &WeatherAPI::signal_Ready, this, &WeatherBrowserPage::slot_Ready);
}

void WeatherBrowserPage::enableStatusMessages()
{
    WebBrowserPage::enableStatusMessages();
    showEmptyPage();
}

QString WeatherBrowserPage::stationsLink()
{
    return linkBase() + QStringLiteral("show_stations");
}

QString WeatherBrowserPage::countryStationsLink(int index)
{
    return linkBase() + QStringLiteral("show_country_stations-") + QString::number(index);
}

// Keeps the pointers, not copies, so the countries must stay alive while the table can be clicked.
// Links carry the position in the list, and null entries are skipped without renumbering: a list
// of A, null, C gives links ending in 0 and 2. The three values go into one arg() call, so a "%1"
// inside a name is not replaced in turn.
void WeatherBrowserPage::countriesHtml(const QList<CountryApp *> &list)
{
    countries = list;
    AppSettings &settings = AppSettings::instance();
    const CLangManager &lang = CLangManager::instance();
    QString body = QStringLiteral("<table width=\"100%\" class=\"tblDefault\">");
    for (int i = 0; i < countries.size(); ++i) {
        const CountryApp *country = countries.at(i);
        if (!country)
            continue;
        // Names and paths come from data files: shown as text, never as markup.
        body += QStringLiteral("<tr><td width=\"50\"><a href=\"%1\"><img width=\"48\" height=\"32\" src=\"%2\"></a></td>"
                               "<td>%3</td></tr>")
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

void WeatherBrowserPage::showText(const QString &text)
{
    setPageHtml(QStringLiteral("<html>") + text + pageStyle() + QStringLiteral("</body></html>"));
}

void WeatherBrowserPage::resetPage(const QString &name)
{
    placeName = name;
    showText(QString());
}

void WeatherBrowserPage::showWeatherForPlace(const QString &name, bool async)
{
    if (name.isEmpty())
        return;
    placeName = name;
    // A new number makes a delayed page reset still pending from an earlier request ineffective,
    // see slot_Status().
    ++weatherRequests;
    if (async) {
        setLoadingMessageText(tr("Loading") + QStringLiteral("..."));
        showLoadingPage();
        weather->startPlaceWeather(name);
        return;
    }
    QT_EXT::BusyCursor busy(Qt::WaitCursor);
    // The page can be deleted while one of the calls below is running. The pointer is therefore
    // tested after each request, before a member is used again.
    QPointer<WeatherBrowserPage> self(this);
    IpLocation place;
    QString body = QStringLiteral("<html><body>");
    showLoadingPage();
    setLoadingMessage(tr("Finding city"), true);
    const QString capital = WeatherAPI::capitalOf(name);
    // If the name has a capital, that city is looked up, otherwise the name itself. The failure
    // text below still uses the name the caller gave.
    weather->lookUpCityNow(capital.isEmpty() ? name : capital, place, false);
    if (!self)
        return;
    setLoadingMessage(tr("Checking weather"), true);
    const bool live = weather->requestWeather(place, body, false, 1, false);
    if (!self)
        return;
    // The second request is made only if the first succeeded.
    const bool forecast = live && weather->requestWeather(place, body, true, 1, false);
    if (!self)
        return;
    // The message is added to the body instead of replacing it, so what a successful first request
    // wrote there remains visible when only the second one fails.
    if (!live || !forecast)
        body += QStringLiteral("<p>") + tr("The weather of %1 could not be found").arg(name.toHtmlEscaped())
                + QStringLiteral("</p>");
    body += QStringLiteral("</body></html>");
    setPageHtml(body);
}

void WeatherBrowserPage::slot_Status(QString text, bool busy)
{
    setLoadingMessage(text.toHtmlEscaped(), busy);
    // A status that is not busy stays readable for two seconds, then the page is emptied. The
    // request number is captured for comparison: if it was 3 and a new request raises it to 4 in
    // the meantime, the timer does nothing and the newer page stays.
    if (!busy) {
        const int request = weatherRequests;
        QPointer<WeatherBrowserPage> self(this);
        QTimer::singleShot(2000, this, [self, request] {
            if (self && self->weatherRequests == request)
                self->slot_setWeather();
        });
    }
    // Lets the message appear while a longer operation holds the event loop. Other slots can run
    // in here and the page may even be deleted, so it has to remain the last statement.
    QCoreApplication::processEvents();
}

void WeatherBrowserPage::slot_setWeather()
{
    // Passing the current name keeps it, so a weather link still works for the same place
    // afterwards.
    resetPage(placeName);
}

void WeatherBrowserPage::slot_Ready(QString html)
{
    // The text goes in as markup, unlike the status text, so the sender has to deliver finished
    // HTML.
    setPageHtml(QStringLiteral("<html><body>") + pageStyle() + QStringLiteral("<br><br>") + html
                + QStringLiteral("</body></html>"));
}

void WeatherBrowserPage::showArticle()
{
    const QString base = AppSettings::instance().GetEncyclopediaApiUrl();
    if (base.trimmed().isEmpty()) {
        showBody(tr("No encyclopedia is set (EncyclopediaApiUrl): the article cannot be shown"));
        return;
    }
    // Percent-encoding keeps spaces and characters such as & in a name from breaking the query:
    // "New York" becomes "New%20York".
    const QString url = WeatherText::serviceUrl(
        base, QStringLiteral("w/api.php?action=parse&page=%1&format=xml&prop=text&section=0")
                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(placeName))));
    // execDownload() blocks while events continue. The dialog is a child of this page and goes
    // with it, hence the two guarded pointers.
    QPointer<WeatherBrowserPage> self(this);
    QPointer<QT_EXT::HttpDownloadDlg> dialog(new QT_EXT::HttpDownloadDlg(this));
    dialog->setUrl(url);
    const int result = dialog->execDownload(true);
    if (!self || !dialog)
        return;
    const QString reply = dialog->responseText();
    // Deleted before the result is checked, so a failed download does not leave the dialog behind;
    // the reply had to be read first.
    delete dialog.data();
    if (result != 1)
        return;
    const QString marker = QStringLiteral("<text xml:space=\"preserve\">");
    const int start = reply.indexOf(marker);
    if (start < 0)
        return;
    // Without a closing tag the rest of the reply is taken. Otherwise, with the marker of 27
    // characters at 100 and the closing tag at 500, the text is the 373 characters from 127 on.
    const int stop = reply.indexOf(QStringLiteral("</text>"), start);
    // The article's markup arrives entity-encoded: decoded, stripped of its
    // tags and shown as plain text.
    QString text = WeatherText::decodeEntities(reply.mid(start + marker.size(), stop < 0 ? -1 : stop - start - marker.size()));
    QT_EXT::stripHtml(text);
    // The first decoding gave back the tags, this one handles entities inside the article's own
    // text. It has to follow the stripping, or a written-out &lt;b&gt; would be removed as a tag.
    // The result is escaped again for the page.
    text = WeatherText::decodeEntities(text).toHtmlEscaped();
    // Done after the escaping, which would otherwise turn the inserted breaks into visible text.
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    QString page = pageShell();
    page.replace(QLatin1String("{BODY}"), text);
    markContentFromProgram();
    setHtml(page, QUrl());
}

void WeatherBrowserPage::handleLink(const QString &url, bool &accept)
{
    if (!isInternalLink(url)) {
        WebBrowserPage::handleLink(url, accept);
        return;
    }
    // Example: "show_country_stations-12" has its dash at 21, so "12" is read and row 12 is
    // reported. Without a dash or a valid number nothing is emitted, yet the link still counts as
    // handled. Commands not known here go on to the base class.
    const QString command = url.mid(linkBase().size());
    if (command.startsWith(QLatin1String("show_country_stations"))) {
        accept = false;
        const int dash = command.indexOf(QLatin1Char('-'));
        bool ok = false;
        const int index = dash >= 0 ? command.mid(dash + 1).toInt(&ok) : 0;
        // The number comes from the page: only a row of the shown list counts.
        if (ok && index >= 0 && index < countries.size() && countries.at(index))
            emit signal_searchStationsByCountry(countries.at(index));
        return;
    }
    if (command.startsWith(QLatin1String("show_weather"))) {
        accept = false;
        // Holding Ctrl while clicking the weather link opens the article on the same place
        // instead.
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
    WebBrowserPage::handleLink(url, accept);
}
