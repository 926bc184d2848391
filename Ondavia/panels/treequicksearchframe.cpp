/*
 * Builds a search panel with a browse tab and four result lists, and runs each of those lists.
 * Stations enter a list frame through setStations, which keeps them alive while the tree works on
 * raw pointers to them; a selection in the tree passes through a timer before it reaches the
 * details pane. Filter text goes to the list's own tree and, by signal, to the search box, whose
 * counts come back to the count line and are remembered per list. buildPanel has to run before the
 * panel is used, because the list accessors return null until the tabs are set.
 */
#include "panels/treequicksearchframe.h"

#include "formatting.h"

#include "core/mainwindowapi.h"
#include "htmlviews/stationpanel.h"
#include "htmlviews/treestationpanelframe.h"
#include "panels/treesearchboxframe.h"
#include "panels/treesearchlistview.h"
#include "panels/treestations.h"
#include "presets/preset.h"
#include "lineeditex.h"
#include "settings/appsettings.h"
#include "widgets/apptabwidget.h"
#include "widgets/lineeditlabel.h"
#include "widgets/tabwidgetsearch.h"
#include "settings/themestylesheet.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {

// Rest time in milliseconds: a selection that changes again sooner starts the wait anew.
constexpr int SettleMs = 500;
// Heights of the search box in its two states. The collapsed height is also the threshold by which
// toggleShowSearchBox tells the states apart.
constexpr int SearchBoxHeight = 46;
constexpr int SearchBoxCollapsed = 16;

} // namespace

// ==== one result list

TreeQuickSearchListFrame::TreeQuickSearchListFrame(QWidget *parent)
    : TreeBaseFrame(parent, false)
{
    timer.setInterval(SettleMs);
    applyStyleSheet(this);
    // 0 puts the details pane on the right, any other value at the bottom. showStationPanel reads
    // the setting again when it creates a pane.
    orientation = AppSettings::instance().GetStationPanelOrientation();
    tree = new TreeStations(this);
    setObjectName(QStringLiteral("TreeQuickSearchListFrame"));
    if (tree->objectName().isEmpty())
        tree->setObjectName(QStringLiteral("TreeStations"));
    setMainWidget(tree);
    // The tree gets the address of the member, not a copy, so any change to the list must be
    // followed by another setStations on the tree.
    tree->setStations(&shown);
    // Two overloads share one name: the tree's signal runs the one with a station, which only
    // starts the timer, and the timeout runs the one without, which does the work.
    connect(&timer, &QTimer::timeout, this, qOverload<>(&TreeQuickSearchListFrame::slot_selChanged));
    connect(tree, &TreeStations::signal_selChanged, this, qOverload<Preset *>(&TreeQuickSearchListFrame::slot_selChanged));
    connect(tree, &TreeStations::signal_startFiltering, this, &TreeQuickSearchListFrame::slot_startFiltering);
    connect(tree, &TreeStations::signal_filterCleared, this, &TreeQuickSearchListFrame::slot_filterCleared);
}

TreeQuickSearchListFrame::~TreeQuickSearchListFrame()
{
    // The tree reads the frame's list until it goes.
    delete tree;
    // Deleted by hand because QWidget would delete its children only in its own destructor, after
    // the station lists of this class are already gone.
    tree = nullptr;
}

void TreeQuickSearchListFrame::initPanel()
{
    tree->initHeader();
}

StationPanel *TreeQuickSearchListFrame::stationPanelView() const
{
    return pane ? pane->view() : nullptr;
}

// Replaces the whole list. Null entries are dropped, so the raw list and the owning list have the
// same length and order. Building both in locals first also makes it harmless to pass in the
// frame's own stations().
void TreeQuickSearchListFrame::setStations(const QList<QSharedPointer<Preset>> &stations)
{
    // A wait begun for the old list must not end in the new one.
    timer.stop();
    // The tree lets go of the old rows before they go.
    QList<QSharedPointer<Preset>> next;
    QList<Preset *> rows;
    next.reserve(stations.size());
    for (const QSharedPointer<Preset> &station : stations) {
        if (!station)
            continue;
        next << station;
        rows << station.data();
    }
    shown = rows;
    tree->setStations(&shown);
    // Last on purpose: this assignment releases the frame's hold on the old stations, and until
    // the tree has its new rows it may still point at them.
    owned = next;
}

// Finds the shared pointer that already owns a raw station from the tree. Wrapping the raw pointer
// in a new QSharedPointer would start a second reference count and delete the station twice. The
// result is null for a station that is not in this list.
QSharedPointer<Preset> TreeQuickSearchListFrame::ownedStation(const Preset *station) const
{
    for (const QSharedPointer<Preset> &own : owned) {
        if (own.data() == station)
            return own;
    }
    return QSharedPointer<Preset>();
}

// Each change restarts the wait. With changes at 0, 200 and 400 ms the timer fires once, at about
// 900 ms, so stepping quickly through the rows does not load a logo for each one.
void TreeQuickSearchListFrame::slot_selChanged(Preset *station)
{
    Q_UNUSED(station)
    timer.start(SettleMs);
}

// Runs when the selection has rested. It asks the tree for its current station instead of
// remembering the one signalled, so it acts on what is selected now.
void TreeQuickSearchListFrame::slot_selChanged()
{
    // The timer is a repeating one; stopping it here makes it fire once per rest.
    timer.stop();
    Preset *station = tree->currentPreset();
    if (!station)
        return;
    station->loadLogo();
    if (StationPanel *page = stationPanelView()) {
        const QSharedPointer<Preset> shared = ownedStation(station);
        if (shared) {
            page->showStation(shared, orientation);
            page->requestOnNow(shared);
        }
    }
    // Sent whether or not a details pane is open.
    emit signal_timerSelChanged(station);
}

void TreeQuickSearchListFrame::slot_streamChanged(Preset *station)
{
    Q_UNUSED(station)
    tree->setFocus();
}

// Creates or deletes the details pane. Asking for the state it is already in only lays the panes
// out again.
void TreeQuickSearchListFrame::showStationPanel(bool show)
{
    if (!show) {
        if (pane) {
            // Uses the orientation stored when the pane was created, so the pane is taken from the
            // side it was put on even if the setting has changed since. It leaves its place before
            // it is deleted.
            if (orientation == 0)
                setRightWidget(nullptr);
            else
                setBottomWidget(nullptr);
            delete pane;
            pane = nullptr;
        }
    } else if (!pane) {
        // Read here so that a changed setting takes effect the next time the pane is opened.
        orientation = AppSettings::instance().GetStationPanelOrientation();
        pane = new TreeStationPanelFrame(this, orientation);
        if (orientation == 0)
            setRightWidget(pane, 120);
        else
            setBottomWidget(pane, 100);
        if (StationPanel *page = pane->view()) {
            page->setStationList(tree);
            connect(page, &StationPanel::signal_streamChanged, this, &TreeQuickSearchListFrame::slot_streamChanged);
        }
    }
    layoutPanes();
}

// Opens the filter field over the tree, made on first use and reused afterwards. The typed
// character becomes its first text; a null character opens the field with its text unchanged.
void TreeQuickSearchListFrame::slot_startFiltering(QChar character)
{
    if (!filter) {
        filter = new LineEditLabel(this);
        AppSettings::ThemeColorNames colors;
        AppSettings::instance().GetThemeColorNames(colors);
        filter->setStyleSheet(QStringLiteral("QFrame { font-weight: bold; border-radius: 8px; background-color: %1; "
                                             "color: %2; } QLineEdit { color: white; }")
                                  .arg(colors.back, colors.fore));
        filter->disableClearOnEscape();
        connect(filter, &QT_EXT::LineEditFilter::signal_Search, this, &TreeQuickSearchListFrame::slot_filterSearch);
        connect(filter, &QT_EXT::LineEditFilter::signal_Cleared, this, &TreeQuickSearchListFrame::slot_filterClear);
        connect(filter, &LineEditLabel::signal_Hidden, this, &TreeQuickSearchListFrame::slot_filterHidden);
        const QRect area = tree->geometry();
        // Covers the left half of the tree's top edge. The place is worked out only once, when the
        // field is created.
        filter->setGeometry(area.left(), area.top(), area.width() / 2, 21);
        if (!clearButton) {
            clearButton = new QPushButton(tr("Clear filter"), this);
            clearButton->setCursor(Qt::PointingHandCursor);
            clearButton->hide();
            connect(clearButton, &QPushButton::clicked, this, &TreeQuickSearchListFrame::slot_filterClear);
        }
    }
    filter->show();
    filter->raise();
    if (!character.isNull())
        filter->lineEdit()->setText(QString(character));
    filter->lineEdit()->setFocus();
}

// Announces the text first, then filters this frame's own tree. An empty text removes the filter;
// hiding the button is then left to slot_filterCleared.
void TreeQuickSearchListFrame::slot_filterSearch(const QString &text)
{
    emit signal_startFiltering(text);
    if (text.isEmpty())
        tree->clearFilter();
    else
        tree->filterStations(text);
    if (!text.isEmpty() && clearButton) {
        clearButton->setText(QStringLiteral("%1 (%2)").arg(tr("Clear filter"), text));
        // The label contains the filter text, so the width is measured anew for each text, with 8
        // pixels to spare, and the button is moved to keep it in the lower right corner.
        const int width = QFontMetrics(clearButton->font()).horizontalAdvance(clearButton->text()) + 8;
        clearButton->resize(width, 28);
        clearButton->move(this->width() - width, height() - 28);
        clearButton->show();
        clearButton->raise();
    }
}

// Reached from the button and from the filter field alike.
void TreeQuickSearchListFrame::slot_filterClear()
{
    tree->clearFilter();
    emit signal_clearFilter();
    if (clearButton) {
        clearButton->hide();
        // Must come after the signal: buildPanel connects that to the search box, which focuses
        // the first result list. This call brings the focus back to the list the user was in.
        tree->setFocus();
    }
}

void TreeQuickSearchListFrame::slot_filterHidden()
{
    tree->setFocus();
}

// The tree reports a removed filter here, so the button also goes when the filter was not cleared
// through it.
void TreeQuickSearchListFrame::slot_filterCleared(int count)
{
    Q_UNUSED(count)
    if (clearButton)
        clearButton->hide();
}

// ==== the panel

TreeQuickSearchFrame::TreeQuickSearchFrame(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    setObjectName(QStringLiteral("TreeQuickSearchFrame"));
}

// Creates everything once; further calls return at the tabs check. The members are filled in an
// order that the connected slots rely on.
void TreeQuickSearchFrame::buildPanel(const QString &title)
{
    if (tabs)
        return;
    applyStyleSheet(this);
    // The pages are made where the tabs keep them, so that they are styled
    // once, not again when the tabs take them.
    auto *pageTabs = new TabWidgetSearch(this);
    QWidget *holder = AppTabWidget::pageHolderOf(pageTabs);
    browse = new TreeMapFrame(holder);
    box = new TreeSearchBoxFrame(this);

    frames.clear();
    const bool panes = AppSettings::instance().GetShowFavoritesStationPanel();
    for (int i = 0; i < 4; ++i) {
        auto *frame = new TreeQuickSearchListFrame(holder);
        frame->showStationPanel(panes);
        // All four lists report to the one search box. Filter counts travel from there through
        // signal_updateSearchCount to slot_updateSearchCount, which credits them to the current
        // list.
        connect(frame, &TreeQuickSearchListFrame::signal_clearFilter, box, &TreeSearchBoxFrame::slot_filterClear);
        connect(frame, &TreeQuickSearchListFrame::signal_startFiltering, box, &TreeSearchBoxFrame::slot_filterSearch);
        // The panel is the context object, so the connection ends with it. Without a main window
        // or a station the request is dropped.
        connect(frame->view(), &TreeStations::signal_addFavorite, this, [](Preset *station) {
            if (MainWindowApi *window = mainWindowApi(); window && station)
                window->addToFavoritesPrompt(*station, true);
        });
        connect(frame->view(), &TreeStations::signal_removeFavorite, this, [](Preset *station) {
            if (MainWindowApi *window = mainWindowApi(); window && station)
                window->removeFromFavoritesPrompt(*station);
        });
        frames << frame;
        connect(frame->view(), &TreeStations::signal_filterCleared, box, &TreeSearchBoxFrame::slot_filterCleared);
        connect(frame->view(), &TreeStations::signal_Filtered, box, &TreeSearchBoxFrame::slot_Filtered);
        frame->initPanel();
    }

    count = new QLabel(this);
    count->setTextFormat(Qt::PlainText); // searched texts and failures are shown as they stand
    count->setObjectName(QStringLiteral("searchCountLabel"));
    setHeaderText(title);
    setTopWidget(box, SearchBoxHeight);

    // Set only once the lists and the count label exist, since slot_tabCurrentChanged uses both
    // and may run as soon as tabs are added.
    tabs = pageTabs;
    connect(tabs, &QTabWidget::currentChanged, this, &TreeQuickSearchFrame::slot_tabCurrentChanged);
    setMainWidget(tabs);
    tabs->addBrowseTab(browse);
    QList<QWidget *> pages;
    for (TreeQuickSearchListFrame *frame : qAsConst(frames))
        pages << frame;
    tabs->setPages(pages);

    count->setMargin(2);
    count->setStyleSheet(QStringLiteral(
        "QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #616161, stop:0.5 #505050, "
        "stop:0.6 #434343, stop:1 #656565); color: white; padding-left: 4px; border: 1px solid #6c6c6c; }"));
    setBottomWidget(count, 20);

    box->setViews(frames.first()->view(), browse);
    // Connected before browse->initPanel(), which selects the first navigation entry; a later
    // connection would miss that signal and the page would not be opened and loaded.
    connect(browse->navigationFrame()->navigationList(), &TreeQuickSearchNavViewTree::signal_selectChanged, this,
            &TreeQuickSearchFrame::slot_selectChanged);
    connect(box, &TreeSearchBoxFrame::signal_updateSearchCount, this, &TreeQuickSearchFrame::slot_updateSearchCount);

    browse->initPanel();
    // Comes last because selecting the navigation entry takes the focus, and this call gives it to
    // the first result list.
    initPanel();
}

// Gives -1 for null and for a frame that is not one of the result lists; callers use that to
// recognise the browse tab.
int TreeQuickSearchFrame::indexOfList(const TreeQuickSearchListFrame *frame) const
{
    for (int i = 0; i < frames.size(); ++i) {
        if (frames.at(i) == frame)
            return i;
    }
    return -1;
}

// Falls back to the first result list while the browse tab is in front, so after buildPanel there
// is always a list to work on.
TreeQuickSearchListFrame *TreeQuickSearchFrame::currentListFrame() const
{
    if (!tabs || frames.isEmpty())
        return nullptr;
    auto *frame = qobject_cast<TreeQuickSearchListFrame *>(tabs->currentWidget());
    return indexOfList(frame) >= 0 ? frame : frames.first();
}

TreeQuickSearchListFrame *TreeQuickSearchFrame::listFrame(int index) const
{
    if (!tabs || index < 0 || index >= frames.size())
        return nullptr;
    return frames.at(index);
}

TreeStations *TreeQuickSearchFrame::currentListView() const
{
    TreeQuickSearchListFrame *frame = currentListFrame();
    return frame ? frame->view() : nullptr;
}

TreeStations *TreeQuickSearchFrame::listView(int index) const
{
    TreeQuickSearchListFrame *frame = listFrame(index);
    return frame ? frame->view() : nullptr;
}

void TreeQuickSearchFrame::setCurrentList(int index)
{
    TreeQuickSearchListFrame *frame = listFrame(index);
    if (!frame)
        return;
    tabs->setCurrentWidget(frame);
    box->showResultsView();
}

// The text of list 0 also goes to the search box, which keeps it for saving as a tag.
void TreeQuickSearchFrame::setListText(int index, const QString &text)
{
    if (index == 0 && box)
        box->setSearchText(text);
    if (TreeQuickSearchListFrame *frame = listFrame(index))
        tabs->setPageText(frame, text);
}

void TreeQuickSearchFrame::showStationPanels(bool show)
{
    for (TreeQuickSearchListFrame *frame : qAsConst(frames))
        frame->showStationPanel(show);
}

void TreeQuickSearchFrame::setSearchBoxExpanded(bool expanded)
{
    if (!box)
        return;
    setTopHeight(expanded ? SearchBoxHeight : SearchBoxCollapsed);
    layoutPanes();
    if (QWidget *pane = mainWidget())
        pane->setFocus();
}

void TreeQuickSearchFrame::toggleShowSearchBox()
{
    // Decided by the present height, not by a flag: above 16 it collapses to 16, otherwise it
    // opens to 46.
    setTopHeight(topHeight() > SearchBoxCollapsed ? SearchBoxCollapsed : SearchBoxHeight);
    layoutPanes();
    if (QWidget *pane = mainWidget())
        pane->setFocus();
}

// Joins the count and the searched text. "g:jazz" appears as "(jazz)", while "g:" alone has only
// two characters and stays as it is. Any single character before the colon counts as a prefix.
QString TreeQuickSearchFrame::countLine(int stations, const QString &text)
{
    const QString count = QT_EXT::countText(stations, tr("station found"), tr("stations found"));
    if (text.isEmpty())
        return count;
    QString shown = text;
    // A kind prefix ("g:", "c:") is not part of what was searched.
    if (shown.size() > 2 && shown.at(1) == QLatin1Char(':'))
        shown.remove(0, 2);
    // Both values go in with one arg call, so a "%1" or "%2" inside the searched text is not taken
    // for a placeholder.
    return QStringLiteral("%1 (%2)").arg(count, shown);
}

void TreeQuickSearchFrame::updateSearchCount(int index, int stations, const QString &text)
{
    const QString line = countLine(stations, text);
    // Kept per list so that slot_tabCurrentChanged can bring the line back when its tab is chosen
    // again.
    countTexts.insert(index, line);
    if (count)
        count->setText(line);
}

void TreeQuickSearchFrame::showSearchFailure(int index, const QString &text)
{
    // Takes the place of the list's count line until the next count or failure for that list.
    countTexts.insert(index, text);
    if (count)
        count->setText(text);
}

void TreeQuickSearchFrame::slot_updateSearchCount(int stations, const QString &text)
{
    updateSearchCount(indexOfList(currentListFrame()), stations, text);
}

// Restores the line of the list now in front. A list without a stored line empties the label; the
// browse tab, which has no index, leaves the last line standing.
void TreeQuickSearchFrame::slot_tabCurrentChanged(int tab)
{
    if (!tabs || !count)
        return;
    const int index = indexOfList(qobject_cast<TreeQuickSearchListFrame *>(tabs->widget(tab)));
    if (index < 0)
        return;
    count->setText(countTexts.value(index));
}

// The kind doubles as the page index in the browse stack. Kind 4 leaves the page unchanged.
void TreeQuickSearchFrame::slot_selectChanged(int kind, const QStringList &list)
{
    Q_UNUSED(list)
    if (kind != 4 && browse)
        browse->listStack()->showPage(kind);
}

void TreeQuickSearchFrame::initPanel()
{
    if (isInitialized())
        return;
    if (TreeQuickSearchListFrame *first = listFrame(0))
        first->view()->setFocus();
    TreeBaseFrame::initPanel();
}

// The panel passes on the focus it receives to the search box.
void TreeQuickSearchFrame::focusInEvent(QFocusEvent *event)
{
    Q_UNUSED(event)
    if (box)
        box->setFocus();
}
