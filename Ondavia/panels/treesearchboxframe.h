#pragma once

#include "browser/treebaseframe.h"

#include <QPointer>

class SearchBoxPanel;
class TagsLabel;
class TreeStations;

// The bar over the Browse panel's tabs: the saved searches as links (led by
// an arrow that lists them as a menu) with "Configure", "Save Search" and
// "Group by". It keeps the search text last handed to it so that the user
// can save it, applies the result lists' filters to the first result list
// and passes their filtered counts up (signal_updateSearchCount).
class TreeSearchBoxFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeSearchBoxFrame(QWidget *parent = nullptr);

    void setViews(TreeStations *results, QWidget *browse);
    void setSearchText(const QString &text) { searchText = text; }
    const QString &currentSearchText() const { return searchText; }
    void showResultsView();
    void showBrowseView();
    QWidget *currentView() const { return current; }
    void initPanel() override;

    SearchBoxPanel *panel() const { return boxPanel; }
    TagsLabel *savedSearches() const { return tagsLabel; }
    // What a link of the saved searches asks for: "menu" or a search text.
    static QString linkSearchText(const QString &link, const QString &labelName);

signals:
    void signal_updateSearchCount(int count, const QString &text);

public slots:
    void slot_filterSearch(const QString &text);
    void slot_filterClear();
    void slot_Filtered(int count, const QString &text);
    void slot_filterCleared(int count);
    void slot_tagsLinkClicked(const QString &link);
    void slot_saveTag();
    void slot_configureTags();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QPointer<TreeStations> resultsView;
    QPointer<QWidget> browseView;
    QPointer<QWidget> current;
    QString searchText;
    SearchBoxPanel *boxPanel = nullptr;
    TagsLabel *tagsLabel = nullptr;
};
