#pragma once

#include "htmlviews/treestationview.h"

// The favourites as an HTML station list (the favourites panel shows it as
// a grid of logo tiles): favourites mode, no favourite marks, local logos
// only, its own stored sort, and stations only from the favourites, never
// from the station service.
class TreeFavoritesView : public TreeStationView
{
    Q_OBJECT
public:
    explicit TreeFavoritesView(QWidget *parent = nullptr);

    bool readShowLogosSetting() override;
    void loadList(bool force) override;
    void stationLogo(const Preset &preset, QString &logo) override;
    bool showsOwnLogo(const Preset &preset) const override;
    void sortStations() override;
    void searchFinished(int requestId, bool error) override;
    void addEntry(const PresetPtr &entry) override;
    // No favourites: how to add one, in place of "Nothing found".
    void showNothingFound() override;

    // Fills the view from the favourites and the external favourites; true
    // when one station at least was added. A load asked for while one runs
    // (the load lets events run) runs once after it.
    virtual bool loadFavorites();

    bool isLoadingFavorites() const { return m_loadingFavorites; }

private:
    bool m_loadingFavorites = false;
    bool m_loadPending = false;
};
