#pragma once

#include "panels/treestations.h"

#include <QList>
#include <QString>

#include <memory>

class LumetraAPI;
class Preset;

// The station tree of the favourites panel: the favourites store and the
// external stations of the favourites database, one row per station id,
// entered in the favourites index; Played and Folder columns, station logos,
// its own filter fields and its own group column. Its station service
// client's favourites requests rebuild the list.
class TreeFavorites : public TreeStations
{
    Q_OBJECT
public:
    explicit TreeFavorites(QWidget *parent = nullptr);
    ~TreeFavorites() override;

    // Shows the list as it stands (useCurrentList) or rebuilt from the
    // store, and selects the first row.
    void loadFavorites(bool useCurrentList = false) override;
    // Rebuilds the list from the store and the external stations; true when
    // one station at least is listed.
    virtual bool rebuildFavorites();
    virtual void onRequestFinished(int requestId, bool ok);

    // Shows the favourites whose name, tags, folder, comment, untranslated
    // country, stream type, genre or city hold the text (any case).
    void filterFavorites(const QString &text);

    // One favourite more or less, the filter kept: the row shows the store's
    // own record (a copy when the store has none for the id).
    void addStation(const Preset &station) override;
    void removeStationById(const QString &stationId) override;

    void clearFilter() override;
    void setFavoriteFlag(const QString &stationId, bool on) override;
    void reloadStations() override;
    void applyFolderIndent() override;
    int adjustGroupColumn(int column) override;
    void resetModel() override;
    void applyExpandSetting() override;

    const QList<Preset *> &favoriteList() const { return favoriteStations; }
    const QList<Preset *> &filteredFavoriteList() const { return *filteredFavorites; }
    LumetraAPI *api() const { return client.get(); }

    // What the favourites page says while there are no favourites: how to
    // add a station by its address and, for the directories whose address
    // is not set, which ones they are and where they are set. Plain text,
    // paragraphs apart by a blank line.
    static QString noFavoritesText();
    // The text the list shows over its empty rows now; empty while it holds
    // a favourite.
    QString emptyText() const;

public slots:
    void slot_lmAPIFinished(int requestId, bool ok);
    void slot_lmAPIProgress(qint64 received, qint64 total, int percent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showStatus(const QString &text);
    // The list shown again after favoriteStations changed, through the
    // filter that was on.
    void showChangedList();

    std::unique_ptr<LumetraAPI> client;
    QList<Preset *> favoriteStations;
    // The owners of every listed record, so a favourite dropped from the
    // store stays readable while a row paints it.
    QList<QSharedPointer<Preset>> heldStations;
    // The owners the last change let go of: kept until the next change, so
    // the model that was replaced (its deletion may wait for the event
    // loop) never reads a freed record.
    QList<QSharedPointer<Preset>> releasedStations;
    // Two lists take turns: a filter pass never changes the list the model
    // still on the view reads.
    QList<Preset *> filterPasses[2];
    QList<Preset *> *filteredFavorites = &filterPasses[0];
    // The text of the last filter pass, while its matches are shown.
    QString lastFilterText;
};
