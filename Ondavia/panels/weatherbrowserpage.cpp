#include "panels/weatherbrowserpage.h"

#include "settings/appsettings.h"
#include "settings/clangmanager.h"
#include "settings/countryapp.h"

#include <QWebSettings>

using NS_COUNTRIES::CountryApp;

WeatherBrowserPage::WeatherBrowserPage(QWidget *parent)
    : WebBrowserPage(parent)
{
    settings()->setAttribute(QWebSettings::PluginsEnabled, false);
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

void WeatherBrowserPage::showWeatherForPlace(const QString &name, bool async)
{
    Q_UNUSED(async)
    if (name.isEmpty())
        return;
    placeName = name;
}

void WeatherBrowserPage::handleLink(const QString &url, bool &accept)
{
    if (!isInternalLink(url)) {
        WebBrowserPage::handleLink(url, accept);
        return;
    }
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
    if (command.startsWith(QLatin1String("show_stations"))) {
        accept = false;
        emit signal_searchStations();
        return;
    }
    WebBrowserPage::handleLink(url, accept);
}
