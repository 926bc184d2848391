#pragma once

#include "browser/treebaseframe.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>

class LineEditLabel;
class Preset;
class QLabel;
class QPushButton;
class StationPanel;
class TabWidgetSearch;
class TreeMapFrame;
class TreeSearchBoxFrame;
class TreeStationPanelFrame;
class TreeStations;

// One result list of the Browse panel: a station tree over the stations it
// was last handed (its own shared copies: a later search elsewhere leaves
// them alone), type-to-filter with a clear button, and an optional details
// pane that follows the tree's current station once it has rested 500 ms.
class TreeQuickSearchListFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeQuickSearchListFrame(QWidget *parent = nullptr);
    ~TreeQuickSearchListFrame() override;

    void initPanel() override;
    TreeStations *view() const { return tree; }
    StationPanel *stationPanelView() const;
    TreeStationPanelFrame *stationPanelFrame() const { return pane; }
    void showStationPanel(bool show);
    int panelOrientation() const { return orientation; }

    // The list's stations from now on; the frame keeps them.
    void setStations(const QList<QSharedPointer<Preset>> &stations);
    const QList<QSharedPointer<Preset>> &stations() const { return owned; }
    QTimer *selectionTimer() { return &timer; }
    LineEditLabel *filterEdit() const { return filter; }
    QPushButton *clearFilterButton() const { return clearButton; }

signals:
    void signal_timerSelChanged(Preset *station);
    void signal_startFiltering(const QString &text);
    void signal_clearFilter();

public slots:
    void slot_selChanged(Preset *station);
    void slot_selChanged();
    void slot_streamChanged(Preset *station);
    void slot_startFiltering(QChar character);
    void slot_filterSearch(const QString &text);
    void slot_filterClear();
    void slot_filterHidden();
    void slot_filterCleared(int count);

private:
    QSharedPointer<Preset> ownedStation(const Preset *station) const;

    QTimer timer;
    TreeStations *tree = nullptr;
    TreeStationPanelFrame *pane = nullptr;
    int orientation = 0;
    LineEditLabel *filter = nullptr;
    QPushButton *clearButton = nullptr;
    QList<QSharedPointer<Preset>> owned;
    QList<Preset *> shown;
};

// The Browse panel: the "Browse" tab (lists to search by) and four result
// tabs (0 stations by text, 1 by country or state, 2 by genre, 3 by
// network), the saved searches above them and the count line below.
class TreeQuickSearchFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeQuickSearchFrame(QWidget *parent = nullptr);

    void buildPanel(const QString &title);
    int indexOfList(const TreeQuickSearchListFrame *frame) const;
    TreeQuickSearchListFrame *currentListFrame() const;
    TreeQuickSearchListFrame *listFrame(int index) const;
    TreeStations *currentListView() const;
    TreeStations *listView(int index) const;
    void setCurrentList(int index);
    void setListText(int index, const QString &text);
    void showStationPanels(bool show);
    void setSearchBoxExpanded(bool expanded);
    void initPanel() override;

    TabWidgetSearch *tabWidget() const { return tabs; }
    TreeMapFrame *browseTab() const { return browse; }
    TreeSearchBoxFrame *searchBox() const { return box; }
    QLabel *countLabel() const { return count; }
    QString countText(int index) const { return countTexts.value(index); }

    static QString countLine(int count, const QString &text);

public slots:
    void updateSearchCount(int index, int stations, const QString &text);
    // The count line of list `index` tells why its search found nothing.
    void showSearchFailure(int index, const QString &text);
    void slot_updateSearchCount(int stations, const QString &text);
    void toggleShowSearchBox();
    void slot_tabCurrentChanged(int tab);
    void slot_selectChanged(int kind, const QStringList &list);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    TabWidgetSearch *tabs = nullptr;
    TreeMapFrame *browse = nullptr;
    TreeSearchBoxFrame *box = nullptr;
    QLabel *count = nullptr;
    QList<TreeQuickSearchListFrame *> frames;
    QMap<int, QString> countTexts;
};
