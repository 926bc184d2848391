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
    if (AppSettings::instance().GetShowWeather()) {
        page = new WeatherBrowserPage(this);
        page->enableStatusMessages();
        splitter()->addWidget(page);
        connect(page, &WeatherBrowserPage::signal_searchStations, this, &TreeCountriesFrame::slot_searchStations);
        connect(page, &WeatherBrowserPage::signal_searchStationsByCountry, this,
                &TreeCountriesFrame::slot_searchStationsByCountry);
    }
    setSplitterSizes({200, 200});
    connect(list, &ListWidgetBase::signal_timerSelChanged, this, &TreeCountriesFrame::slot_countryChanged);
}

void TreeCountriesFrame::slot_countryChanged(QListWidgetItem *item)
{
    if (!page)
        return;
    const CountryApp *country = list->itemCountry(item);
    if (!country) {
        QList<CountryApp *> countries;
        list->regionCountries(countries);
        page->countriesHtml(countries);
        return;
    }
    if (AppSettings::instance().GetShowWeather())
        page->showWeatherForPlace(CLangManager::instance().translateCountry(country->name()), true);
}

void TreeCountriesFrame::slot_searchStations()
{
    emit signal_searchStations();
}

void TreeCountriesFrame::slot_searchStationsByCountry(const CountryApp *country)
{
    if (country)
        emit signal_searchStationsByCountry(country->name());
}
