#pragma once

#include "browser/treebaseframe.h"

class ListCountries;
class QListWidgetItem;
class WeatherBrowserPage;
namespace NS_COUNTRIES { class CountryApp; }

// The countries page of the Browse tab: the list of regions and countries on
// the left and an information page on the right. Picking a region shows its
// countries on the page; picking a country shows its weather while
// "ShowWeather" is on; a link of the page asks the owner for a search.
class TreeCountriesFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeCountriesFrame(QWidget *parent = nullptr);

    ListCountries *countryList() const { return list; }
    WeatherBrowserPage *infoPage() const { return page; }
    // A region heading of the list: it becomes current and the page shows
    // its countries. Nothing for a country.
    void showRegionCountries(QListWidgetItem *item);

signals:
    void signal_searchStations();
    void signal_searchStationsByCountry(const QString &country);

public slots:
    void slot_countryChanged(QListWidgetItem *item);
    void slot_searchStations();
    void slot_searchStationsByCountry(const NS_COUNTRIES::CountryApp *country);

private:
    ListCountries *list = nullptr;
    WeatherBrowserPage *page = nullptr;
};
