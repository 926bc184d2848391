/*
 * Runs the bar of saved searches and links the result lists' filters to one results view. A
 * clicked link or a chosen menu entry is turned into plain text and sent to the main window as a
 * search, while filtered counts are passed up by signal. setViews supplies the views and builds
 * the bar, so until then the slots find no label or view and do nothing with them. The views are
 * held by QPointer, so they become null if they are destroyed first.
 */
#include "panels/treesearchboxframe.h"

#include "core/mainwindowapi.h"
#include "panels/treestations.h"
#include "settings/appsettings.h"
#include "search/searchboxpanel.h"
#include "settings/searchhistory.h"
#include "widgets/tagslabel.h"

#include <QPushButton>
#include <QUrl>

TreeSearchBoxFrame::TreeSearchBoxFrame(QWidget *parent)
    : TreeBaseFrame(parent, false)
{
    setObjectName(QStringLiteral("TreeSearchBoxFrame"));
}

// A second call swaps the views but does not build the bar again.
void TreeSearchBoxFrame::setViews(TreeStations *results, QWidget *browse)
{
    resultsView = results;
    browseView = browse;
    initPanel();
}

// Only records which view is current; nothing is raised or focused here.
void TreeSearchBoxFrame::showResultsView()
{
    current = resultsView.data();
}

void TreeSearchBoxFrame::showBrowseView()
{
    current = browseView.data();
}

void TreeSearchBoxFrame::initPanel()
{
    if (isInitialized())
        return;
    // Keeps the build to one run. A second one would create another SearchBoxPanel and leave the
    // first behind.
    setInitialized(true);
    QFont boxFont = font();
    AppSettings::instance().GetFont(boxFont, 3);
    setFont(boxFont);

    boxPanel = new SearchBoxPanel(this);
    connect(boxPanel->configureButton(), &QPushButton::clicked, this, &TreeSearchBoxFrame::slot_configureTags);
    connect(boxPanel->saveTagButton(), &QPushButton::clicked, this, &TreeSearchBoxFrame::slot_saveTag);

    tagsLabel = boxPanel->tagsScroll()->label();
    // This name is part of what slot_tagsLinkClicked expects in a link, so changing it on one side
    // only would leave links undecoded.
    tagsLabel->setObjectName(QStringLiteral("SearchTags"));
    tagsLabel->setToolTip(tr("Right click to configure"));
    tagsLabel->setMaxTags(50);
    tagsLabel->loadTags();
    connect(tagsLabel, &QLabel::linkActivated, this, &TreeSearchBoxFrame::slot_tagsLinkClicked);
    // Both signals share a slot although one brings an encoded link and the other plain text;
    // linkSearchText tells them apart by the start.
    connect(tagsLabel, &TagsLabel::signal_itemSelected, this, &TreeSearchBoxFrame::slot_tagsLinkClicked);

    setMainWidget(boxPanel);
    TreeBaseFrame::initPanel();
}

void TreeSearchBoxFrame::focusInEvent(QFocusEvent *event)
{
    TreeBaseFrame::focusInEvent(event);
}

void TreeSearchBoxFrame::slot_filterSearch(const QString &text)
{
    if (!resultsView)
        return;
    if (text.isEmpty())
        resultsView->clearFilter();
    else
        resultsView->filterStations(text);
}

void TreeSearchBoxFrame::slot_filterClear()
{
    if (resultsView) {
        resultsView->clearFilter();
        resultsView->setFocus();
    }
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(tr("Loading") + QStringLiteral("..."), 4000);
}

void TreeSearchBoxFrame::slot_Filtered(int count, const QString &text)
{
    emit signal_updateSearchCount(count, text);
}

void TreeSearchBoxFrame::slot_filterCleared(int count)
{
    Q_UNUSED(count)
}

// With the label name "SearchTags", a link ending in "SearchTags_smooth%20jazz_fm" gives "smooth
// jazz_fm".
QString TreeSearchBoxFrame::linkSearchText(const QString &link, const QString &labelName)
{
    // A link is the label's fixed start, its name, "_" and the encoded text:
    // only that known start is taken off, so underscores of the text stay.
    const QString start = TagsLabel::linkBase() + labelName + QLatin1Char('_');
    if (link.startsWith(start))
        return QUrl::fromPercentEncoding(link.mid(start.size()).toUtf8());
    // A text from the label's own menu is the saved search itself.
    return link;
}

void TreeSearchBoxFrame::slot_tagsLinkClicked(const QString &link)
{
    if (!tagsLabel)
        return;
    QString text = linkSearchText(link, tagsLabel->objectName());
    // The check of the link's start lets a saved search that is itself called "menu" be searched
    // when it arrives as plain text.
    if (text == QLatin1String("menu") && link.startsWith(TagsLabel::linkBase()))
        text = showSearchHistoryMenu(tagsLabel->tags());
    // Also covers a history menu that returned no text.
    if (text.isEmpty())
        return;
    if (MainWindowApi *window = mainWindowApi())
        window->searchText(text);
}

// Saves the text last given to setSearchText; with none there is nothing to save.
void TreeSearchBoxFrame::slot_saveTag()
{
    if (!tagsLabel || searchText.isEmpty())
        return;
    tagsLabel->addTag(searchText);
    tagsLabel->saveTags();
}

void TreeSearchBoxFrame::slot_configureTags()
{
    if (tagsLabel)
        tagsLabel->configure();
}
