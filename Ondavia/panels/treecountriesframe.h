#pragma once

#include "browser/treebaseframe.h"

class ListCountries;
class QListWidgetItem;
class WeatherBrowserPage;
namespace NS_COUNTRIES { class CountryApp; }

// The countries page of the Browse tab: the list of regions and countries on
// the left and, when "ShowWeather" was on at its making, an information page
// on the right. Picking a region shows its countries on the page; a link of
// the page asks the owner for a search.
class TreeCountriesFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeCountriesFrame(QWidget *parent = nullptr);

    ListCountries *countryList() const { return list; }
    WeatherBrowserPage *infoPage() const { return page; }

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
