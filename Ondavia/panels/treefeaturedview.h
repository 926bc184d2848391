#pragma once

#include "htmlviews/treestationview.h"

class RecentStationList;

// The HTML station lists of the featured, new stations and recently played
// pages. Drawing, paging, filters and the station commands are the base's;
// each view decides where its list comes from and how it starts sorted.

// Random stations for a filter pair, or the service's top stations.
class TreeFeaturedView : public TreeStationView
{
    Q_OBJECT
public:
    explicit TreeFeaturedView(QWidget *parent = nullptr);

    // Stores the pair the next load uses; loads nothing.
    //   value: a genre or tag text, a country name, or empty;
    //   kind: "", "g:", "t:", "c:" or a country name.
    void setQuery(const QString &value, const QString &kind);
    QString filterValue() const { return m_filterValue; }
    QString filterKind() const { return m_filterKind; }

    // Random stations (20) for the stored pair; an unforced load of a
    // loaded view only redraws.
    void loadList(bool force) override;
    // The top stations in the service's order; the request id (0 when
    // nothing was sent, or what the redraw gives).
    virtual int loadTopStations(bool force);

private:
    // Steps shared by both loads; false when an unforced load only redrew.
    bool prepareLoad(bool force);
    QString m_filterValue;
    QString m_filterKind;
};

// Stations added in the last days, or recently added stations of a country.
// Its list starts newest first and shows a "Date Added" column.
class TreeNewStationsView : public TreeStationView
{
    Q_OBJECT
public:
    static constexpr int SortDateAdded = 10;

    explicit TreeNewStationsView(QWidget *parent = nullptr);

    void loadNewStations(int days);
    virtual void requestNewStations(bool force, int days);
    void loadCountryStations(const QString &country);
    QString dateColumnTitle() const { return m_dateColumnTitle; }

    QString pageRangeTitle(const Preset &first, const Preset &last) override;
    void sortStations() override;
    void buildExtraColumnHeaders(QString &header) override;
    void extraColumnText(const Preset &preset, QString &text) override;
    void buildExtraColumns(const Preset &preset, QString &cells, int &columns) override;
    // The "Date Added" entry of the sort menu goes to slot_SortByDateAdded
    // alone; every other entry to the base.
    void sortBy(QAction *action) override;

public slots:
    // Newest first when another column was the sort column, else the
    // direction inverted.
    void slot_SortByDateAdded();

private:
    void startRequest(int requestId);
    QString m_dateColumnTitle;
};

// The recently played stations as a grid of logo tiles, most recently
// played first.
class TreeRecentView : public TreeStationView
{
    Q_OBJECT
public:
    explicit TreeRecentView(QWidget *parent = nullptr);

    void loadRecent(RecentStationList *recent);
    // Logos stay on whatever "ShowStationLogos" says.
    bool readShowLogosSetting() override;
};
