#pragma once

#include "htmlviews/treerefreshbrowserframe.h"

#include <QMap>
#include <QString>

class ComboBoxCountries;
class FavoriteStations;
class QPushButton;
class RecentStationList;
class TreeFeaturedView;
class TreeNewStationsView;
class TreeRecentView;

namespace QT_EXT { class SpinBoxEx; }

// The "Featured Stations" page: random stations for a genre and country,
// local stations, stations like the playing one, the popular ones and (for
// administrators) the outside station directories.
class TreeFeaturedFrame : public TreeRefreshBrowserFrame
{
    Q_OBJECT
public:
    explicit TreeFeaturedFrame(QWidget *parent = nullptr);

    TreeFeaturedView *featuredView() const { return m_view; }
    QPushButton *similarButton() const { return m_similarButton; }
    QPushButton *popularButton() const { return m_popularButton; }
    QPushButton *directoriesButton() const { return m_directoriesButton; }
    // The outside directories by name (their addresses are settings).
    const QMap<QString, QString> &directories() const { return m_directories; }

    // On first show the page fills itself with random stations.
    void initPanel() override;
    // "Random Stations": the featured-stations dialog, then its genre and
    // country as the featured filter.
    void refresh() override;
    // "Local Stations": the country dialog, then that country's stations.
    void showLocalStations() override;

public slots:
    void slot_Directories();
    void slot_Popular();
    void slot_similarStations();

protected:
    // The dialogs (tests answer them without a screen).
    virtual bool askFeaturedText(QString &genre, QString &country);
    virtual bool askCountry(QString &country);

private:
    TreeFeaturedView *m_view = nullptr;
    QPushButton *m_similarButton = nullptr;
    QPushButton *m_popularButton = nullptr;
    QPushButton *m_directoriesButton = nullptr;
    QMap<QString, QString> m_directories;
};

// The "New Stations" page: the stations added in the last 1 to 7 days, or
// the recent additions of one country.
class TreeNewStationsFrame : public TreeRefreshBrowserFrame
{
    Q_OBJECT
public:
    explicit TreeNewStationsFrame(QWidget *parent = nullptr);

    TreeNewStationsView *newStationsView() const { return m_view; }
    ComboBoxCountries *countryBox() const { return m_countryBox; }
    QT_EXT::SpinBoxEx *daysBox() const { return m_daysBox; }
    QPushButton *newStationsButton() const { return m_newButton; }
    QPushButton *localNewStationsButton() const { return m_localButton; }
    bool isCountryBoxConnected() const { return m_countryBoxConnected; }

    static constexpr int InitDelayMs = 2000;

    // On first show the page fills itself with the stations of the days
    // in the days box.
    void initPanel() override;

    void refresh() override;
    void showLocalStations() override;

public slots:
    // Fills the country box, selects the program's country, and only then
    // lets a change of the box start a request.
    void slot_Init();
    void slot_sbDaysEditingFinished();
    void slot_cbCountriesIndexchanged(int index);

private:
    TreeNewStationsView *m_view = nullptr;
    ComboBoxCountries *m_countryBox = nullptr;
    QT_EXT::SpinBoxEx *m_daysBox = nullptr;
    QPushButton *m_newButton = nullptr;
    QPushButton *m_localButton = nullptr;
    bool m_countryBoxConnected = false;
};

// The "Recently Played" page: the recent stations as logo tiles, shown once
// per start unless forced.
class TreeRecentFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeRecentFrame(QWidget *parent = nullptr);

    TreeRecentView *recentView() const { return m_view; }
    void loadRecentStations(FavoriteStations *favorites, RecentStationList *recent, bool force);

public slots:
    // The same with the program's favourites and recent stations.
    void loadRecentStations(bool force);

private:
    TreeRecentView *m_view = nullptr;
    bool m_recentShown = false;
};
