/*
 * Pairs a list of regions and countries with an HTML page in one splitter. A selection in the list
 * arrives at slot_countryChanged, which sends a country's translated name to the page as a weather
 * request and hands anything else to showRegionCountries. In the other direction, search requests
 * from the page are passed on as the frame's own signals, with a country reduced to its name.
 */
#include "panels/treecountriesframe.h"

#include "browser/listwidgetbase.h"
#include "htmlviews/weatherbrowserpage.h"
#include "settings/appsettings.h"
#include "settings/clangmanager.h"
#include "settings/countryapp.h"

#include <QSplitter>

using NS_COUNTRIES::CountryApp;

TreeCountriesFrame::TreeCountriesFrame(QWidget *parent)
    : TreeBaseFrame(parent, false)
{
    createSplitter(QStringLiteral("TreeCountriesFrameSplitter"), Qt::Horizontal);
    list = new ListCountries(this);
    splitter()->addWidget(list);
    // The page of a region's countries is there whatever the weather
    // option says: only a country's weather follows it.
    page = new WeatherBrowserPage(this);
    page->enableStatusMessages();
    splitter()->addWidget(page);
    connect(page, &WeatherBrowserPage::signal_searchStations, this, &TreeCountriesFrame::slot_searchStations);
    connect(page, &WeatherBrowserPage::signal_searchStationsByCountry, this,
            &TreeCountriesFrame::slot_searchStationsByCountry);
    setSplitterSizes({200, 200});
    connect(list, &ListWidgetBase::signal_timerSelChanged, this, &TreeCountriesFrame::slot_countryChanged);
}

void TreeCountriesFrame::slot_countryChanged(QListWidgetItem *item)
{
    // The header gives page a null default, so a selection is ignored until the page exists.
    if (!page)
        return;
    const CountryApp *country = list->itemCountry(item);
    if (!country) {
        showRegionCountries(item);
        return;
    }
    if (AppSettings::instance().GetShowWeather())
        page->showWeatherForPlace(CLangManager::instance().translateCountry(country->name()), true);
}

void TreeCountriesFrame::showRegionCountries(QListWidgetItem *item)
{
    if (!item || list->itemCountry(item))
        return;
    // regionCountries is given no item, so the heading has to be current before the countries are
    // collected.
    if (list->currentItem() != item)
        list->setCurrentItem(item);
    QList<CountryApp *> countries;
    list->regionCountries(countries);
    page->countriesHtml(countries);
}

void TreeCountriesFrame::slot_searchStations()
{
    emit signal_searchStations();
}

void TreeCountriesFrame::slot_searchStationsByCountry(const CountryApp *country)
{
    // A null country sends nothing on; otherwise the untranslated name goes out.
    if (country)
        emit signal_searchStationsByCountry(country->name());
}
