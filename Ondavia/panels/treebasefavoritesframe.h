#pragma once

#include "browser/treebaseframe.h"
#include "settings/searchhistory.h"

#include <QIcon>
#include <QString>

class Preset;
class QAction;
class QGridLayout;
class QMenu;
class QPushButton;
class QToolButton;
class TagsLabel;
class TreeStationPanelFrame;

namespace QT_EXT { class LineEditFilter; }

// The base of the frames that show the favourite stations: a one-row top bar
// above the view (filter box, "Save", "Folders", "Group by", the saved
// filters as links and a view button the owner sets up), the saved filters
// kept in the settings under "FavSearchItem", and an optional station
// details pane beside or below the view. Subclasses install the view as the
// main pane and do the filtering in clearFilter() and applyFilter().
class TreeBaseFavoritesFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    // At most this many saved filters are written.
    static constexpr int MaxSavedFilters = 25;

    explicit TreeBaseFavoritesFrame(QWidget *parent = nullptr, const QString &objectName = QString());
    ~TreeBaseFavoritesFrame() override;

    virtual void reloadSearchHistory();
    virtual void showDetailsPanel(bool show);
    virtual void showStationDetails(Preset *station);

public slots:
    // A station edited in the details pane.
    virtual void slot_streamChanged(Preset *station);

public:
    virtual void setActionButton(const QIcon &icon, const QString &text, const QString &toolTip, bool visible);
    virtual void clearFilter();
    virtual void applyFilter(const QString &text);
    virtual void loadSearchHistory(SavedSearchList &list);
    virtual void saveSearchHistory(const SavedSearchList &list);
    virtual void setSearchHistoryMenu(const SavedSearchList &list);
    virtual void nextView();

    // The Folders menu again: "Show all", then one entry per favourite
    // folder; the Group by button gets the window's menu again.
    void fillFolderMenu();
    // The folder chosen in the Folders menu, which the button names; empty
    // while no folder is chosen.
    QString shownFolder() const { return m_shownFolder; }
    // Every favourite again, as the menu's "Show all".
    void showAllFolders();

    QT_EXT::LineEditFilter *filterBox() const { return filterEdit; }
    TagsLabel *tagsLabel() const { return savedFiltersLabel; }
    QPushButton *viewButton() const { return viewButtonWidget; }
    QPushButton *saveButton() const { return saveButtonWidget; }
    QToolButton *folderButton() const { return folderButtonWidget; }
    QToolButton *groupByButton() const { return groupByButtonWidget; }
    QMenu *folderMenu() const { return foldersMenu; }
    QGridLayout *topLayout() const { return topGrid; }
    const SavedSearchList &savedFilters() const { return filters; }
    TreeStationPanelFrame *detailsPane() const { return details; }
    int panelOrientation() const { return orientation; }

signals:
    void signal_searchHistorySaved(TreeBaseFrame *frame);
    void signal_nextView(QPushButton *button, bool next);

public slots:
    void slot_nextView();
    void slot_Search(QString text);
    void slot_searchCleared();
    void slot_linkClicked(QString link);
    void slot_buttConfClicked();
    void slot_buttViewClicked();
    void slot_buttSaveClicked();
    void slot_customContextMenuRequested(QPoint pos);
    void slot_folderClicked(QAction *action);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Lays the frame out at once (after a pane came or went).
    void relayout();
    // The settings value without telling anyone (the destructor's save).
    static void writeSearchHistory(const SavedSearchList &list);

    SavedSearchList filters;
    TagsLabel *savedFiltersLabel = nullptr;
    QT_EXT::LineEditFilter *filterEdit = nullptr;
    TreeStationPanelFrame *details = nullptr;
    QPushButton *viewButtonWidget = nullptr;
    QPushButton *saveButtonWidget = nullptr;
    QToolButton *folderButtonWidget = nullptr;
    QToolButton *groupByButtonWidget = nullptr;
    QMenu *foldersMenu = nullptr;
    QGridLayout *topGrid = nullptr;
    int orientation = 0;

private:
    void setShownFolder(const QString &folder);
    QString m_shownFolder;
    bool m_choosingFolder = false;
};
