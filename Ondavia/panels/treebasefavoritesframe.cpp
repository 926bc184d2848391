// The favourites frame base: its top bar, the saved filters and the station
// details pane.
#include "panels/treebasefavoritesframe.h"

#include "core/mainwindowapi.h"
#include "environment.h"
#include "htmlviews/stationpanel.h"
#include "htmlviews/treestationpanelframe.h"
#include "lineeditex.h"
#include "lineeditfilter.h"
#include "menurunner.h"
#include "settings/appsettings.h"
#include "presets/favoritesindex.h"
#include "widgets/tagslabel.h"
#include "settings/themestylesheet.h"

#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

namespace {

// Both the read and the write use this key, so changing its text would leave the filters users
// have already saved unread.
const char kSavedFiltersKey[] = "FavSearchItem";
const char kFolderIcon[] = ":/Vantrelo/Resources/Favorites.png";

// The data of the Folders menu's "Show all" entry.
constexpr int ShowAllData = 1;

// Tests one bit, so Ctrl together with Shift counts as well. The state is read afresh at each
// call: slot_linkClicked and slot_folderClicked ask first, and slot_Search asks again.
bool controlHeld()
{
    return QT_EXT::keyboardModifiers() & Qt::ControlModifier;
}

} // namespace

TreeBaseFavoritesFrame::TreeBaseFavoritesFrame(QWidget *parent, const QString &objectName)
    : TreeBaseFrame(parent, false)
{
    if (!objectName.isEmpty())
        setObjectName(objectName);
    // Read once and kept, so showDetailsPanel removes the pane from the same side it was put on,
    // even if the setting changes in between.
    orientation = AppSettings::instance().GetStationPanelOrientation();

    auto *top = new QFrame(this);
    applyStyleSheet(top);
    top->setObjectName(QStringLiteral("TopFrame"));
    applyStyleSheet(this);
    topGrid = new QGridLayout(top);
    topGrid->setVerticalSpacing(0);

    filterEdit = new QT_EXT::LineEditFilter(top);
    // The placeholder becomes the type selector QFrame, which Qt matches for classes derived from
    // QFrame too.
    filterEdit->setStyleSheet(QStringLiteral("%1 {\n     border: 1px black;\n     border-radius: 4px;\n"
                                             "     padding: 0 2px;\n     background: white;\n    }")
                                  .arg(QStringLiteral("QFrame")));
    filterEdit->setMinimumSize(80, 22);
    filterEdit->setMaximumSize(100, 22);
    filterEdit->setHintText(tr("filter"));
    filterEdit->setToolTip(tr("Type to filter"));

    auto *tagsScroll = new TagsLabelScroll(top);
    savedFiltersLabel = tagsScroll->label();
    savedFiltersLabel->setMenuEnabled(false);
    // This signal and linkActivated end in the same slot, which is why slot_linkClicked accepts
    // more than one form of link text.
    connect(savedFiltersLabel, &TagsLabel::signal_itemSelected, this, &TreeBaseFavoritesFrame::slot_linkClicked);
    connect(savedFiltersLabel, &QLabel::linkActivated, this, &TreeBaseFavoritesFrame::slot_linkClicked);
    connect(savedFiltersLabel, &QWidget::customContextMenuRequested, this,
            &TreeBaseFavoritesFrame::slot_customContextMenuRequested);
    savedFiltersLabel->setObjectName(QStringLiteral("FavSearchTags"));
    savedFiltersLabel->setFont(filterEdit->font());

    saveButtonWidget = new QPushButton(top);
    saveButtonWidget->setMinimumHeight(22);
    saveButtonWidget->setFont(filterEdit->font());
    saveButtonWidget->setText(tr("Save"));
    saveButtonWidget->setToolTip(tr("Save the current filter"));
    connect(saveButtonWidget, &QPushButton::clicked, this, &TreeBaseFavoritesFrame::slot_buttSaveClicked);

    folderButtonWidget = new QToolButton(top);
    folderButtonWidget->setMinimumHeight(24);
    folderButtonWidget->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    folderButtonWidget->setFont(filterEdit->font());
    folderButtonWidget->setText(tr("Folders"));
    folderButtonWidget->setToolTip(tr("Filter by folder"));
    // Starts out empty: the entries come from fillFolderMenu, which the constructor does not call.
    foldersMenu = new QMenu(this);
    folderButtonWidget->setMenu(foldersMenu);
    folderButtonWidget->setPopupMode(QToolButton::InstantPopup);
    // Connected to the menu and not to its entries, so fillFolderMenu can throw the entries away
    // and add new ones without connecting again.
    connect(foldersMenu, &QMenu::triggered, this, &TreeBaseFavoritesFrame::slot_folderClicked);

    groupByButtonWidget = new QToolButton(top);
    groupByButtonWidget->setPopupMode(QToolButton::InstantPopup);
    groupByButtonWidget->setMinimumHeight(24);
    groupByButtonWidget->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    groupByButtonWidget->setFont(filterEdit->font());
    groupByButtonWidget->setText(tr("Group by"));
    // Without a main window yet the button stays without a menu until fillFolderMenu asks again.
    if (MainWindowApi *window = mainWindowApi())
        groupByButtonWidget->setMenu(window->groupByFavoritesMenu());

    viewButtonWidget = new QPushButton(top);
    viewButtonWidget->setMinimumWidth(24);
    viewButtonWidget->setMinimumHeight(22);
    viewButtonWidget->setFont(filterEdit->font());
    viewButtonWidget->setText(QString());
    connect(viewButtonWidget, &QPushButton::clicked, this, &TreeBaseFavoritesFrame::slot_buttViewClicked);

    topGrid->addWidget(filterEdit, 0, 0);
    topGrid->addWidget(saveButtonWidget, 0, 1);
    topGrid->addWidget(folderButtonWidget, 0, 2);
    topGrid->addWidget(groupByButtonWidget, 0, 3);
    topGrid->addWidget(tagsScroll, 0, 4);
    topGrid->addWidget(viewButtonWidget, 0, 5);
    // The saved filters in column 4 take the spare width; the other columns have no stretch.
    topGrid->setColumnStretch(4, 1);

    filterEdit->setAutoSearch(true);
    connect(filterEdit, &QT_EXT::LineEditFilter::signal_Search, this, &TreeBaseFavoritesFrame::slot_Search);
    connect(filterEdit, &QT_EXT::LineEditFilter::signal_Cleared, this, &TreeBaseFavoritesFrame::slot_searchCleared);

    // Virtual calls made in a constructor run this class's versions, so subclass overrides of
    // these two are not reached here.
    loadSearchHistory(filters);
    setSearchHistoryMenu(filters);

    setTopWidget(top, 40);
    // Runs from the event loop, after the subclass constructors are done and the owner has had
    // time to connect to signal_nextView. If the frame is destroyed earlier, Qt drops the call.
    QTimer::singleShot(500, this, &TreeBaseFavoritesFrame::slot_nextView);
}

// Replaces the stored value with this frame's own list. A frame therefore has to be brought up to
// date with reloadSearchHistory when another frame saves, or its list wins here.
TreeBaseFavoritesFrame::~TreeBaseFavoritesFrame()
{
    // Saved without the signal: the owner would have the sibling frames
    // (going away with this one) read the list again.
    writeSearchHistory(filters);
}

// ---- saved filters -------------------------------------------------------------

void TreeBaseFavoritesFrame::writeSearchHistory(const SavedSearchList &list)
{
    // The leading :: reaches the free function, which the member of the same name would otherwise
    // hide. Its result is what gets stored.
    AppSettings::writeValue(QLatin1String(kSavedFiltersKey), ::writeSearchHistory(list, MaxSavedFilters));
}

void TreeBaseFavoritesFrame::loadSearchHistory(SavedSearchList &list)
{
    // With nothing stored the value is null and the list stays as the caller passed it.
    const QVariant value = AppSettings::readValue(QLatin1String(kSavedFiltersKey));
    if (!value.isNull())
        readSearchHistory(value.toString(), list);
}

// The value is written before the signal goes out, so a receiver that reloads gets the new list.
// The frame passes itself so that the receiver can tell who saved.
void TreeBaseFavoritesFrame::saveSearchHistory(const SavedSearchList &list)
{
    writeSearchHistory(list);
    emit signal_searchHistorySaved(this);
}

void TreeBaseFavoritesFrame::setSearchHistoryMenu(const SavedSearchList &list)
{
    if (savedFiltersLabel)
        savedFiltersLabel->setTagsHtml(list, tr("Hold down control key to search"), true);
}

void TreeBaseFavoritesFrame::reloadSearchHistory()
{
    // Cleared first because loadSearchHistory leaves the list alone when nothing is stored, and
    // the old filters would stay on show.
    filters.clear();
    loadSearchHistory(filters);
    setSearchHistoryMenu(filters);
}

// ---- hooks without behaviour here -------------------------------------------------

void TreeBaseFavoritesFrame::clearFilter() {}
// With both hooks empty, a search in this class alone resets the Folders button but filters
// nothing.
void TreeBaseFavoritesFrame::applyFilter(const QString &) {}

void TreeBaseFavoritesFrame::setActionButton(const QIcon &icon, const QString &text, const QString &toolTip,
                                             bool visible)
{
    if (!viewButtonWidget)
        return;
    viewButtonWidget->setIcon(icon);
    viewButtonWidget->setText(text);
    viewButtonWidget->setToolTip(toolTip);
    viewButtonWidget->setVisible(visible);
}

// A click on the view button sends true, while the start-up timer goes through slot_nextView and
// sends false. The frame switches nothing itself; it hands the button to whoever handles the
// signal.
void TreeBaseFavoritesFrame::nextView()
{
    emit signal_nextView(viewButtonWidget, true);
}

// ---- the Folders menu ---------------------------------------------------------------

void TreeBaseFavoritesFrame::fillFolderMenu()
{
    if (!folderButtonWidget)
        return;
    if (groupByButtonWidget) {
        if (MainWindowApi *window = mainWindowApi())
            groupByButtonWidget->setMenu(window->groupByFavoritesMenu());
    }
    // Deletes the old entries, which the menu owns, so pointers to them must not be kept across a
    // refill.
    foldersMenu->clear();
    QAction *all = foldersMenu->addAction(tr("Show all"));
    // The entry is recognised by this number and not by its text, so a folder that is itself
    // called "Show all" still works. Folder entries must carry no data, as slot_folderClicked
    // relies on that.
    all->setData(ShowAllData);
    const QStringList &folders = favoriteFolders();
    if (!folders.isEmpty()) {
        foldersMenu->addSeparator();
        const QIcon icon{QString::fromLatin1(kFolderIcon)};
        for (const QString &name : folders) {
            QAction *entry = foldersMenu->addAction(icon, QString());
            // Set as it stands: a "&" in a folder name is no shortcut mark
            // in the text the filter reads.
            entry->setText(name);
        }
    }
}

void TreeBaseFavoritesFrame::slot_folderClicked(QAction *action)
{
    if (!action)
        return;
    // A folder entry has no data, which converts to 0 and so does not match 1.
    if (action->data().toInt() == ShowAllData) {
        // Without Ctrl the empty text resets the button and calls clearFilter. With Ctrl it goes
        // to the window, and the shown folder stays.
        slot_Search(QString());
        return;
    }
    if (action->data().isValid() || action->text().isEmpty())
        return;
    // With Ctrl the window searches the text: the list stays as it is.
    if (controlHeld()) {
        slot_Search(action->text());
        return;
    }
    // The flag stops slot_Search from resetting the button, which then goes straight from the old
    // folder to the new one. While applyFilter runs, shownFolder() still returns the previous
    // choice.
    m_choosingFolder = true;
    slot_Search(action->text());
    m_choosingFolder = false;
    setShownFolder(action->text());
}

// Changes only the remembered name and the button's texts; filtering the list is left to the
// callers.
void TreeBaseFavoritesFrame::setShownFolder(const QString &folder)
{
    m_shownFolder = folder;
    if (!folderButtonWidget)
        return;
    if (folder.isEmpty()) {
        folderButtonWidget->setText(tr("Folders"));
        folderButtonWidget->setToolTip(tr("Filter by folder"));
        return;
    }
    // The name as written: a "&" is no shortcut mark.
    QString shown = folder;
    // "Rock & Pop" becomes "Rock && Pop", which the button draws as "Rock & Pop". The stored name
    // and the tooltip keep the single "&".
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    folderButtonWidget->setText(shown);
    folderButtonWidget->setToolTip(tr("Only the folder %1 is shown: choose \"Show all\" for every favourite")
                                       .arg(folder));
}

void TreeBaseFavoritesFrame::showAllFolders()
{
    // With no folder chosen nothing happens, so a filter typed in the box stays in force.
    if (m_shownFolder.isEmpty())
        return;
    setShownFolder(QString());
    clearFilter();
}

// ---- slots ------------------------------------------------------------------------------

void TreeBaseFavoritesFrame::slot_nextView()
{
    emit signal_nextView(viewButtonWidget, false);
}

// Typed text, saved filter links and chosen folders all pass through here. With Ctrl held the text
// goes to the window's search, and both the list and the shown folder stay; otherwise empty text
// clears the filter and other text applies it.
void TreeBaseFavoritesFrame::slot_Search(QString text)
{
    if (!filterEdit)
        return;
    // Any other filter takes the place of a chosen folder.
    if (!m_choosingFolder && !controlHeld())
        setShownFolder(QString());
    if (controlHeld()) {
        if (MainWindowApi *window = mainWindowApi())
            window->searchText(text);
        return;
    }
    if (text.isEmpty())
        clearFilter();
    else
        applyFilter(text);
}

// Unlike slot_Search with empty text, this ignores Ctrl and always brings the whole list back.
void TreeBaseFavoritesFrame::slot_searchCleared()
{
    setShownFolder(QString());
    clearFilter();
}

void TreeBaseFavoritesFrame::slot_linkClicked(QString link)
{
    // A saved filter's link ends in "_" and its text (encoded by the label).
    QString text = TagsLabel::linkTarget(link);
    if (text.isEmpty()) {
        // Only the first underscore splits: "x_smooth_jazz" gives "smooth_jazz". A link without
        // one is taken whole.
        const int sep = link.indexOf(QLatin1Char('_'));
        text = sep >= 0 ? link.mid(sep + 1) : link;
    }
    // This word opens the menu of saved filters, and what the menu returns goes on as the text. An
    // empty result ends the slot below.
    if (text == QLatin1String("menu"))
        text = showSearchHistoryMenu(filters);
    if (text.isEmpty())
        return;
    if (!controlHeld() && filterEdit) {
        QT_EXT::LineEditEx *edit = filterEdit->lineEdit();
        // Auto search is off while the text goes in, so that the box does not start a search on
        // top of the direct slot_Search call.
        edit->setAutoSearch(false);
        edit->setText(text);
        slot_Search(text);
        edit->setAutoSearch(true);
    } else {
        // With Ctrl the filter box keeps its text, since the list does not change.
        slot_Search(text);
    }
}

void TreeBaseFavoritesFrame::slot_buttSaveClicked()
{
    if (QWidget *main = mainWidget())
        main->setFocus();
    if (!filterEdit)
        return;
    const QString text = filterEdit->lineEdit()->text();
    // Empty text and filters already in the list are not added, so saving twice leaves one entry.
    if (text.isEmpty() || findSearchHistory(filters, text))
        return;
    addSearchHistory(filters, text);
    setSearchHistoryMenu(filters);
    saveSearchHistory(filters);
}

// The position is ignored because the menu opens at the mouse cursor.
void TreeBaseFavoritesFrame::slot_customContextMenuRequested(QPoint)
{
    slot_buttConfClicked();
}

// Choosing a filter in this menu removes it, and "Clear" removes them all; either change is saved
// and shown at once. Dismissing the menu changes nothing.
void TreeBaseFavoritesFrame::slot_buttConfClicked()
{
    // Sorting a copy leaves the order of the real list, and so of the links in the bar, as it was.
    SavedSearchList sorted = filters;
    sortSearchHistory(sorted);

    QMenu menu(this);
    QAction *clearAction = menu.addAction(tr("Clear"));
    menu.addSeparator();
    fillSearchHistoryMenu(&menu, sorted);
    for (QAction *action : menu.actions()) {
        if (action == clearAction || action->isSeparator())
            continue;
        // Each filter appears ticked, so picking one reads as unticking it.
        action->setCheckable(true);
        action->setChecked(true);
    }

    QAction *chosen = QT_EXT::execMenu(&menu, QCursor::pos());
    if (!chosen)
        return;
    if (chosen == clearAction) {
        filters.clear();
    } else {
        const SearchHistoryPtr entry = searchHistoryEntry(filters, chosen);
        if (!entry)
            return;
        removeSearchHistory(filters, entry);
    }
    saveSearchHistory(filters);
    setSearchHistoryMenu(filters);
}

void TreeBaseFavoritesFrame::slot_buttViewClicked()
{
    nextView();
}

// ---- the details pane ----------------------------------------------------------------

void TreeBaseFavoritesFrame::showDetailsPanel(bool show)
{
    // Asking for a pane that is already there only lays the frame out again.
    if (show) {
        if (!details) {
            details = new TreeStationPanelFrame(this, orientation);
            if (orientation != 0)
                setBottomWidget(details, 100);
            else
                setRightWidget(details, 120);
            // A station edited in the pane: the frames that list stations
            // follow it.
            connect(details->view(), &StationPanel::signal_streamChanged, this,
                    &TreeBaseFavoritesFrame::slot_streamChanged);
        }
    } else if (details) {
        // The pane is taken out of the frame before it is deleted, on the side chosen when it was
        // created.
        if (orientation != 0)
            setBottomWidget(nullptr);
        else
            setRightWidget(nullptr);
        delete details;
        // Null marks the pane as absent, which showStationDetails and the next call here test.
        details = nullptr;
    }
    relayout();
}

void TreeBaseFavoritesFrame::showStationDetails(Preset *station)
{
    if (!details || !station)
        return;
    // The view takes a shared pointer. The favourites' own record is used only when it is the very
    // object passed in; any other station is copied, because wrapping the raw pointer would make
    // the shared pointer delete a record it does not own.
    PresetPtr shared = findFavoriteStation(station->stationId());
    if (!shared || shared.data() != station)
        shared = PresetPtr::create(*station);
    details->view()->showStation(shared, orientation);
}

// ---- events -------------------------------------------------------------------------

void TreeBaseFavoritesFrame::relayout()
{
    // Calls the virtual handler directly instead of posting an event, so subclass overrides run
    // too and the layout is done on return.
    QResizeEvent event(size(), size());
    resizeEvent(&event);
}

void TreeBaseFavoritesFrame::focusInEvent(QFocusEvent *event)
{
    TreeBaseFrame::focusInEvent(event);
}

// Also reached from relayout with equal old and new sizes, so an override must not skip its work
// when the size is unchanged.
void TreeBaseFavoritesFrame::resizeEvent(QResizeEvent *event)
{
    TreeBaseFrame::resizeEvent(event);
}

// The pane's signal is connected to this virtual slot, so a subclass override receives the edit
// without a connection of its own.
void TreeBaseFavoritesFrame::slot_streamChanged(Preset *station)
{
    // A frame without a list of its own has nothing to follow.
    Q_UNUSED(station)
}
