// The window's toolbars: the toolbar manager, station buttons and the
// toolbar drop target.
//
// A station button is an AppToolBarButton put on a toolbar as a widget; its
// action is named "StationButton" (a toolbar preset) or "TopStationButton"
// (one of the most played favourites) and carries the station id as its
// data. The button shares its station record with the toolbar presets list,
// so a record is never reached through an address that a rebuilt list may
// have freed.
#include "mainwindow/vantrelo.h"

#include "core/sharedicons.h"
#include "logcategories.h"

#include "categories/treetabsframe.h"
#include "categories/treewrapper.h"
#include "core/programobjects.h"
#include "messageboxes.h"
#include "panels/treestations.h"
#include "presets/presets.h"
#include "presets/treestationitem.h"
#include "qttoolbardialog.h"
#include "qttoolbarmanager.h"
#include "streams/appstream.h"
#include "streams/httplogo.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"
#include "ui_vantrelo.h"
#include "widgets/apptoolbar.h"
#include "widgets/toolbarsdlg.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWidgetAction>

namespace {

// The two kinds do not overlap under a prefix test, since "TopStationButton" does not begin with
// "StationButton". The top name is also given to the two separators around the most played
// stations, so a name alone does not prove that an action has a station.
const char *const StationButtonName = "StationButton";
const char *const TopStationButtonName = "TopStationButton";
// More candidates than buttons are asked for, because stations already among the toolbar presets
// are skipped. With 5 wanted and 3 of the first 8 already presets, the fifth button comes from the
// eighth candidate. It is also the upper limit: a larger wanted number still gives at most 20
// buttons.
constexpr int MostPlayedCandidates = 20;

// The list's shared entry of a record.
PresetPtr entryOf(const Presets &list, const Preset *preset)
{
    // Compares addresses, not station ids, and hands back the list's own shared pointer. Wrapping
    // the plain pointer in a new PresetPtr instead would start a second reference count, and the
    // record would be deleted twice. A record that is not in the list gives an empty pointer.
    for (const PresetPtr &entry : list.list()) {
        if (entry.data() == preset)
            return entry;
    }
    return PresetPtr();
}

// Takes one record out of the list by its own entry (never by a position
// that a station of another toolbar may share).
bool takeEntry(Presets &list, const PresetPtr &record)
{
    // The loop ends with the erase, as the iterator is no longer valid after it. The callers hold
    // a PresetPtr of their own, so the record outlives its place in the list. False means that the
    // list did not hold this very record, even if it has another one with the same station id.
    PresetMap &entries = list.list();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it.value() == record) {
            entries.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace

// ---- station buttons ------------------------------------------------------------

QSharedPointer<Preset> Vantrelo::stationButtonRecord(const QAction *action)
{
    // Ordinary actions and separators fail one of the casts and give an empty pointer, so callers
    // may pass an action of whatever kind, or null.
    const auto *widgetAction = qobject_cast<const QWidgetAction *>(action);
    const auto *button = widgetAction ? qobject_cast<AppToolBarButton *>(widgetAction->defaultWidget()) : nullptr;
    return button ? button->presetRecord() : PresetPtr();
}

// The name and the record are both needed: the separators of the most played stations carry the
// button name but have no record.
bool Vantrelo::isStationButton(const QAction *action)
{
    return action
        && (action->objectName().startsWith(QLatin1String(StationButtonName))
            || action->objectName().startsWith(QLatin1String(TopStationButtonName)))
        && stationButtonRecord(action);
}

// Makes the button, its action and the links between them: the button holds a share of the record,
// the action carries the station id, and the record names the action as its owner. Without a
// "before" action the button goes to the end of the toolbar. The record is not put into
// g_toolbarPresets here; addToolbarStation does that for a new station.
QAction *Vantrelo::makeStationButton(QToolBar *toolbar, const PresetPtr &record, const QString &kind, QAction *before)
{
    if (!toolbar || !record)
        return nullptr;
    auto *button = new AppToolBarButton(toolbar);
    button->setPreset(record);
    button->setAutoRaise(true);
    button->setIconSize(toolbar->iconSize());
    button->setToolButtonStyle(toolbar->toolButtonStyle());
    // The button follows its toolbar's look like the toolbar's own buttons.
    connect(toolbar, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
    connect(toolbar, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
    QAction *action = before ? toolbar->insertWidget(before, button) : toolbar->addWidget(button);
    button->setStationAction(action);
    action->setObjectName(kind);
    action->setVisible(true);
    action->setCheckable(false);
    action->setData(record->stationId());
    // A record has one owner, so making a second button for it moves the ownership to the new
    // action. Code that takes away the older button has to compare the owner before it clears it.
    record->setOwner(action);
    setStationActionText(action, *record);
    setStationActionIcon(action, *record);
    requestButtonLogo(action, *record);
    return action;
}

// A logo file already on disk is shown at once and ends the search. Otherwise the action keeps the
// icon set by makeStationButton until a picture arrives.
void Vantrelo::requestButtonLogo(QAction *action, const Preset &preset)
{
    const QString local = HttpLogo::localLogoFile(preset.logoPath(false));
    if (!local.isEmpty() && QFileInfo::exists(local)) {
        showButtonLogo(action, QPixmap(local));
        return;
    }
    // The test ignores case and looks at the whole name, so "My LastFM Mix" is left without a
    // lookup as well.
    if (preset.stationName().contains(QLatin1String("lastfm"), Qt::CaseInsensitive))
        return;
    if (HttpLogo *lookup = logoLookup())
        lookup->getLogoForPreset(action, preset);
}

// A file that could not be read as a picture arrives here as a null pixmap and leaves the present
// icon alone.
void Vantrelo::showButtonLogo(QAction *action, const QPixmap &picture)
{
    if (!action || picture.isNull())
        return;
    // The proportions are given up for a uniform size: a logo of 96 by 48 is squeezed to 48 by 48.
    const QIcon icon(picture.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    action->setIcon(icon);
    // A station button shows the icon its action has.
    if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
        // The icon is set by property name, which reaches a button of whatever class without a
        // cast to it.
        if (QWidget *button = widgetAction->defaultWidget())
            button->setProperty("icon", icon);
    }
}

// ---- building the toolbars ----------------------------------------------------

void Vantrelo::setupToolbars()
{
    // The toolbar manager doubles as the mark that this has run, so a second call changes nothing.
    // The order matters: the preset action joins the main toolbar before the actions are
    // registered with the manager, and the station buttons follow the restoring of the toolbars,
    // because they are placed by looking up a toolbar by name.
    QToolBar *mainBar = ui->mainToolBar;
    if (m_toolBarManager || !mainBar)
        return;
    // The quick presets on the main toolbar.
    m_presetMenuAction = new QAction(resourceIcon("presets.ico"), tr("Quick Presets"),
                                     this);
    m_presetMenuAction->setObjectName(QStringLiteral("action_PresetMenu"));
    m_presetMenuAction->setToolTip(tr("Select or add a preset"));
    m_presetMenuAction->setStatusTip(tr("Select or add a preset"));
    m_presetMenuAction->setMenu(m_quickPresetsMenu);
    connect(m_presetMenuAction, &QAction::triggered, this, &Vantrelo::slot_presetButtonTriggered);
    mainBar->addAction(m_presetMenuAction);
    // Its commands' labels on two lines: it fits the window's first-start
    // width.
    ui->mainToolBar->putLabelsOnTwoLines();

    m_toolBarManager = new QT_EXT::QtToolBarManager(this);
    m_toolBarManager->setMainWindow(this);
    m_toolBarManager->addToolBar(mainBar, mainBar->objectName());
    for (QAction *action : mainBar->actions()) {
        // "action_PresetMenu", added above, begins with "action_Preset" and so is filed under
        // "Presets".
        const bool preset = action->objectName().startsWith(QLatin1String("action_Preset"));
        m_toolBarManager->addAction(action, preset ? QStringLiteral("Presets") : QStringLiteral("Extra"));
    }
    AppSettings::instance().RestoreToolBars(m_toolBarManager, this);
    // Both kinds of button are added at the end of a toolbar, so on the main toolbar the most
    // played stations stand before the toolbar presets. configureToolbars rebuilds them in the
    // same order.
    addTopStationButtons();
    addStationButtons();
    for (QToolBar *bar : toolBars())
        connectToolbar(bar);
}

void Vantrelo::connectToolbar(QToolBar *toolbar)
{
    // This is called again after the toolbar dialog, for old and new toolbars alike. A second
    // connection would run slot_toolBarTriggered twice for one click.
    if (!toolbar || m_connectedToolbars.contains(toolbar))
        return;
    m_connectedToolbars.append(toolbar);
    connect(toolbar, &QToolBar::actionTriggered, this, &Vantrelo::slot_toolBarTriggered);
    // The toolbars the manager makes get the toolbar menu too.
    if (!qobject_cast<AppToolBar *>(toolbar)) {
        if (auto *managed = qobject_cast<QT_EXT::ToolBarBase *>(toolbar)) {
            // The toolbar is also the receiver of the connection, so the lambda and the pointer it
            // captured go when the toolbar does.
            connect(managed, &QT_EXT::ToolBarBase::signal_contextMenu, managed,
                    [managed](const QPoint &globalPos) { AppToolBar::runToolbarMenu(managed, globalPos); });
        }
    }
}

void Vantrelo::addTopStationButtons()
{
    m_addTopStations = AppSettings::instance().GetAddTopStationsToolbar();
    QToolBar *mainBar = ui->mainToolBar;
    if (!m_addTopStations || !mainBar)
        return;
    // The settings are read afresh on each call, so a rebuild after the toolbar dialog follows the
    // present choice and number.
    const int wanted = int(AppSettings::instance().GetTopStationsToolbar());
    m_topStationRecords.clear();
    QList<Preset *> mostPlayed;
    if (StationFavoritesDatabase *database = StationFavoritesDatabase::instance())
        database->selectMostPlayed(mostPlayed, MostPlayedCandidates);
    // The records the database made are the buttons' from now on.
    QList<PresetPtr> candidates;
    // The whole result is wrapped before one button is made. Records that are skipped, or not
    // reached because the loop ends early, are then freed with this list, while those in use live
    // on in their buttons and in m_topStationRecords.
    for (Preset *preset : qAsConst(mostPlayed))
        candidates << PresetPtr(preset);
    // The separators take the buttons' name so that removeStationButtons(true) clears them away
    // too; otherwise each rebuild would leave two more behind.
    mainBar->addSeparator()->setObjectName(QLatin1String(TopStationButtonName));
    int added = 0;
    for (const PresetPtr &candidate : qAsConst(candidates)) {
        // A station with a toolbar preset gets its button from addStationButtons; here it would
        // appear twice.
        if (!candidate || g_toolbarPresets.containsId(candidate->stationId()))
            continue;
        makeStationButton(mainBar, candidate, QLatin1String(TopStationButtonName));
        m_topStationRecords << candidate;
        // The count is compared after each button: 0 still gives one.
        if (++added >= wanted)
            break;
    }
    mainBar->addSeparator()->setObjectName(QLatin1String(TopStationButtonName));
}

void Vantrelo::addStationButtons()
{
    for (QToolBar *bar : toolBars()) {
        QList<Preset *> stations;
        g_toolbarPresets.presetsForToolbar(bar, stations);
        for (Preset *preset : qAsConst(stations)) {
            // The toolbar is looked up again by the name in the record. Where a name fits two
            // toolbars, toolbarByName settles on the first, so the station does not get a button
            // on both.
            QToolBar *target = toolbarByName(preset->toolbar());
            if (target != bar)
                continue;
            makeStationButton(target, entryOf(g_toolbarPresets, preset), QLatin1String(StationButtonName));
        }
    }
    addToolbarMenus();
}

void Vantrelo::addToolbarMenus()
{
    QToolBar *mainBar = ui->mainToolBar;
    if (!mainBar)
        return;
    // Gives the button of an action while it is on the main toolbar and has no menu yet. This lets
    // addToolbarMenus run after each rebuild: a button that kept its menu is passed over, and one
    // newly made by the toolbar gets its own.
    auto buttonFor = [mainBar](QAction *action) -> QToolButton * {
        if (!action || !mainBar->actions().contains(action))
            return nullptr;
        auto *button = qobject_cast<QToolButton *>(mainBar->widgetForAction(action));
        return button && !button->menu() ? button : nullptr;
    };
    if (QToolButton *share = buttonFor(ui->actionShare)) {
        // With InstantPopup a click opens the menu and does not trigger the action itself. The two
        // buttons below use MenuButtonPopup, where the main part still runs the action and the
        // arrow opens the menu.
        share->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(share);
        menu->setObjectName(QStringLiteral("menuShare"));
        menu->addAction(resourceIcon("facebook.png"), tr("Facebook"), this,
                        &Vantrelo::slot_shareFacebook);
        menu->addSeparator();
        menu->addAction(resourceIcon("twitter.png"), tr("Twitter"), this,
                        &Vantrelo::slot_shareTwitter);
        menu->addSeparator();
        menu->addAction(resourceIcon("like.png"), tr("Like"), this,
                        &Vantrelo::slot_shareLike);
        share->setMenu(menu);
    }
    if (QToolButton *stopAll = buttonFor(ui->actionStop_All)) {
        // The open-streams routine fills it each time (fillStreamMenu).
        stopAll->setPopupMode(QToolButton::MenuButtonPopup);
        auto *menu = new QMenu(stopAll);
        menu->setObjectName(QStringLiteral("menuStopAll"));
        connect(menu, &QMenu::triggered, this, &Vantrelo::slot_stopAllMenu);
        connect(menu, &QMenu::aboutToShow, this, &Vantrelo::fillStreamMenu);
        stopAll->setMenu(menu);
    }
    if (QToolButton *random = buttonFor(ui->actionPlay_random_station)) {
        random->setPopupMode(QToolButton::MenuButtonPopup);
        auto *menu = new QMenu(random);
        menu->setObjectName(QStringLiteral("menuRandomStation"));
        // This entry carries no data, unlike the genres and the country below, whose data is the
        // value to work with.
        menu->addAction(resourceIcon("Favorites.png"), tr("Favorites"));
        menu->addSeparator();
        QStringList genres;
        LumetraAPI::defaultGenres(genres);
        const QIcon track(QStringLiteral(":/Vantrelo/Resources/Track.png"));
        for (const QString &genre : qAsConst(genres))
            menu->addAction(track, genre)->setData(genre);
        const QString country = AppSettings::instance().GetAppCountry();
        if (!country.isEmpty()) {
            menu->addSeparator();
            // The name is for display and falls back to the settings' own value; the entry's data
            // stays that value, whatever text is shown.
            QString name = CLangManager::instance().originalCountry(country);
            if (name.isEmpty())
                name = country;
            const NS_COUNTRIES::CountryApp *known = AppSettings::instance().GetCountriesFile().findCountry(country);
            const QIcon flag = known && !known->flagIcon().isNull()
                ? known->flagIcon()
                : resourceIcon("Globe.png");
            menu->addAction(flag, name)->setData(country);
        }
        connect(menu, &QMenu::triggered, this,
                static_cast<void (Vantrelo::*)(QAction *)>(&Vantrelo::slot_randomStation));
        random->setMenu(menu);
    }
}

// Collects first and removes afterwards. With topOnly the most played buttons and their separators
// go; without it, the toolbar presets' buttons, recognised by their exact name or by being the
// owner of a record in the list. The records stay in g_toolbarPresets, so addStationButtons can
// make the buttons again.
void Vantrelo::removeStationButtons(bool topOnly)
{
    QList<QPair<QAction *, QToolBar *>> found;
    for (QToolBar *bar : toolBars()) {
        for (QAction *action : bar->actions()) {
            const bool take = topOnly ? action->objectName().startsWith(QLatin1String(TopStationButtonName))
                                      : action->objectName() == QLatin1String(StationButtonName)
                    || g_toolbarPresets.findByOwner(action);
            if (take)
                found.append({action, bar});
        }
    }
    for (const auto &pair : qAsConst(found)) {
        if (PresetPtr record = stationButtonRecord(pair.first)) {
            // After a move the record may already belong to a newer button, and clearing the owner
            // then would cut that link.
            if (record->owner() == pair.first)
                record->setOwner(nullptr);
        }
        pair.second->removeAction(pair.first);
        // removeAction takes the button off the toolbar at once, while the action itself is
        // deleted later, when no signal of its own can still be running.
        pair.first->deleteLater();
    }
    if (topOnly)
        m_topStationRecords.clear();
}

// Returns true when the toolbars were changed and rebuilt, and false when there is no manager yet
// or the dialog was cancelled without Apply.
bool Vantrelo::configureToolbars(QWidget *parent)
{
    if (!m_toolBarManager)
        return false;
    QT_EXT::QtToolBarDialog dialog(parent ? parent : this);
    dialog.setToolBarManager(m_toolBarManager);
    // Cancel after Apply keeps what Apply did: that is kept and made whole
    // (saved, menus, station buttons) as after OK.
    if (dialog.exec() != QDialog::Accepted && !dialog.isApplied())
        return false;
    AppSettings::instance().SaveToolBars(m_toolBarManager, this);
    // Both kinds have to go before the rebuild: addStationButtons does not look for buttons that
    // are already there, so those left standing would be doubled.
    removeStationButtons(false);
    removeStationButtons(true);
    addTopStationButtons();
    addStationButtons();
    for (QToolBar *bar : toolBars())
        connectToolbar(bar);
    adjustLayout(1, 1);
    return true;
}

void Vantrelo::slot_configureToolBars()
{
    configureToolbars(nullptr);
}

// ---- questions about the toolbars ----------------------------------------------

QToolBar *Vantrelo::toolbarByName(const QString &name) const
{
    // A toolbar's object name or its title will do, and the first toolbar that fits wins. New
    // records store the object name (see addToolbarStation).
    if (name.isEmpty())
        return nullptr;
    for (QToolBar *bar : toolBars()) {
        if (bar->objectName() == name || bar->windowTitle() == name)
            return bar;
    }
    return nullptr;
}

// Buttons of the most played stations count too, so a station shown as one of them is refused as a
// duplicate by addToolbarStation.
bool Vantrelo::isStationOnToolbar(const QString &stationId) const
{
    if (stationId.isEmpty() || !m_toolBarManager)
        return false;
    for (QToolBar *bar : toolBars()) {
        for (const QAction *action : bar->actions()) {
            const PresetPtr record = isStationButton(action) ? stationButtonRecord(action) : PresetPtr();
            if (record && record->stationId() == stationId)
                return true;
        }
    }
    return false;
}

bool Vantrelo::isToolbarAction(QAction *action) const
{
    if (!action)
        return false;
    for (QToolBar *bar : toolBars()) {
        if (bar->actions().contains(action))
            return true;
    }
    return false;
}

// Takes the action off whichever toolbars show it. The list of toolbar presets is not touched;
// removeStationFromToolbars does that for a station.
void Vantrelo::removeToolbarAction(QAction *action)
{
    if (!action || !m_toolBarManager)
        return;
    const bool stationButton = isStationButton(action);
    for (QToolBar *bar : toolBars()) {
        if (bar->actions().contains(action))
            bar->removeAction(action);
    }
    // A station button's action goes with its button; the program's own
    // actions stay for the toolbar dialog.
    if (stationButton)
        action->deleteLater();
}

// Removes the first button found for the station and stops there, so a station with two buttons
// needs two calls. The list is saved after a removal; a station without a button leaves it as it
// was, even if it has an entry.
void Vantrelo::removeStationFromToolbars(const QString &stationId)
{
    if (stationId.isEmpty() || !m_toolBarManager)
        return;
    for (QToolBar *bar : toolBars()) {
        for (QAction *action : bar->actions()) {
            const PresetPtr record = isStationButton(action) ? stationButtonRecord(action) : PresetPtr();
            if (!record || record->stationId() != stationId)
                continue;
            removeToolbarAction(action);
            // The button's own record leaves the list, whatever position
            // another toolbar's station shares with it.
            if (!takeEntry(g_toolbarPresets, record)) {
                // The record of a most played button is not in the list, so an entry for the same
                // station has to be found by its id.
                if (const PresetPtr entry = g_toolbarPresets.find(stationId))
                    takeEntry(g_toolbarPresets, entry);
            }
            g_toolbarPresets.save();
            return;
        }
    }
}

void Vantrelo::removeStationFromToolbar(const QString &stationId)
{
    removeStationFromToolbars(stationId);
}

// ---- using a station button ----------------------------------------------------

void Vantrelo::slot_toolBarTriggered(QAction *action)
{
    if (!action)
        return;
    if (isStationButton(action)) {
        // The local pointer keeps the record alive while the station is started, even if the
        // button goes in the meantime.
        if (const PresetPtr record = stationButtonRecord(action))
            playToolbarPreset(*record);
        return;
    }
    // The type is tested as well as the value, because a text "1" would also convert to 1.
    if (action->data().type() == QVariant::Int && action->data().toInt() == 1) {
        // The makers' product page, on the web server of the settings.
        const QString server = AppSettings::GetWebServerUrl();
        if (!server.isEmpty())
            openInBrowser(server + QStringLiteral("ondavia.aspx"));
    }
}

void Vantrelo::playToolbarPreset(const Preset &station)
{
    // With Ctrl held, a click shows the station in the tree instead of playing it.
    if (heldModifiers() & Qt::ControlModifier) {
        scrollToPreset(station);
        return;
    }
    // The favourite's record is preferred to the button's, which is a separate copy and may differ
    // from it by now.
    if (const PresetPtr favorite = findFavorite(station.stationId()))
        connectPreset(*favorite, true, true);
    else
        connectPreset(station, true, true);
}

void Vantrelo::scrollToPreset(const Preset &preset)
{
    scrollToStation(preset.stationId());
}

void Vantrelo::scrollToStation(const QString &stationId)
{
    if (m_treeTabsFrame && !stationId.isEmpty())
        m_treeTabsFrame->scrollToStation(stationId, false);
}

void Vantrelo::showStationButtonMenu(const Preset &station, const QPoint &globalPos)
{
    TreeWrapper *favorites = m_treeTabsFrame ? m_treeTabsFrame->wrapper(3) : nullptr;
    TreeStations *tree = favorites ? favorites->tree() : nullptr;
    if (!tree)
        return;
    // The menu works on a record of its own: the button may go while it
    // is open.
    Preset record(station);
    // The record is a local one, so its address holds just for the length of this call.
    tree->showStationMenu(&record, globalPos);
}

// ---- adding stations --------------------------------------------------------------

bool Vantrelo::addToolbarStation(QToolBar *toolbar, const Preset &station, bool checkDuplicate)
{
    if (!toolbar)
        return false;
    // The name is escaped because the message is written as HTML: a station called "Rock <Live>"
    // would otherwise lose part of its name.
    if (checkDuplicate && isStationOnToolbar(station.stationId())) {
        QT_EXT::msgInformation(QStringLiteral(" <b>%1</b> ").arg(station.stationName().toHtmlEscaped())
                               + tr("has already been added as a toolbar button"));
        return false;
    }
    // The button and the list share this new copy, so later changes to the caller's station do not
    // reach it. Its position is the present length of the list: with four entries it gets 4.
    // Positions may repeat between toolbars, as renumberToolbarStations counts each toolbar from
    // 0.
    PresetPtr record(new Preset(station));
    record->setToolbar(toolbar->objectName());
    record->setPosition(g_toolbarPresets.count());
    QAction *action = makeStationButton(toolbar, record, QLatin1String(StationButtonName));
    qCDebug(lcWindow) << "Dropped on toolbar " << toolbar->objectName();
    // The button's own record is the list's (a station already in the list
    // gives its entry up to it: a button moved to another toolbar).
    const PresetPtr old = g_toolbarPresets.find(record->stationId());
    // Records without a station id do not replace one another, since an empty id does not tell two
    // stations apart.
    const bool moved = old && !record->stationId().isEmpty();
    if (moved)
        takeEntry(g_toolbarPresets, old);
    g_toolbarPresets.insert(record);
    g_toolbarPresets.save();
    Q_UNUSED(action)
    // A moved button was offered to the favourites and the quick presets
    // when it was first added.
    if (moved)
        return true;

    const bool mostPopular = AppSettings::instance().GetQuickPresetsAsMostPopular();
    // The question comes last in the condition, so it is put to the user only when the station is
    // not yet a favourite and the quick presets are not taken from the most popular stations.
    if (!isFavoriteStation(station.stationId()) && !mostPopular
        && QT_EXT::msgQuestionYesNo(tr("Would you like to add the station to your favorites as well?"))
            == QT_EXT::MsgYes) {
        // The prompt gets a copy, so the station stored as a quick preset below is the one that
        // was passed in.
        Preset copy(station);
        addToFavoritesPrompt(copy, false);
    }
    if (!mostPopular && !isQuickPreset(station)) {
        const int slot = g_quickPresets.storeAt(-1, station);
        // The new action tells the receivers of the signal which slot was filled: the slot is its
        // data, and its name is "action_Preset_" followed by the station id. A negative slot sends
        // no signal.
        if (slot >= 0) {
            auto *entry = new QAction(this);
            entry->setData(slot);
            entry->setObjectName(QStringLiteral("%1_%2").arg(QStringLiteral("action_Preset"), station.stationId()));
            emit signal_presetChanged(entry);
        }
    }
    if (m_treeTabsFrame) {
        if (QWidget *panel = m_treeTabsFrame->currentPanel())
            panel->setFocus();
    }
    return true;
}

void Vantrelo::slot_toolbarStationDropped(QToolBar *toolbar, const Preset &station)
{
    addToolbarStation(toolbar, station, true);
}

void Vantrelo::addStationToToolbar(const Preset &station)
{
    if (station.isEmpty(false) || !ui->mainToolBar)
        return;
    ToolbarsDlg dialog(this);
    dialog.setToolBars(toolBars());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Takes the same way as a drop, so a station that already has a button is refused here too.
    if (QToolBar *chosen = dialog.selectedToolBar())
        slot_toolbarStationDropped(chosen, station);
}

void Vantrelo::addStationItemToToolbar(TreeStationItem *item)
{
    if (!item)
        return;
    // The tree item supplies just the id; the button is made from a copy of the favourite's
    // record.
    const PresetPtr favorite = findFavoriteStation(item->stationId());
    if (!favorite) {
        QT_EXT::msgInformation(tr("Station not found"));
        return;
    }
    addToolbarStation(ui->mainToolBar, *favorite, true);
}

// ---- a button moved or dropped ------------------------------------------------------

QToolBar *Vantrelo::toolbarAt(QDropEvent *event)
{
    // Answers whether the caller has something to add. It returns the toolbar when a station comes
    // from elsewhere, and null when there is no managed toolbar under the drop or when the drag
    // began on the same toolbar. In that last case a station button is moved right here, so null
    // can also mean that the work is done.
    if (!event || !m_toolBarManager)
        return nullptr;
    // The managed toolbar under the drop (a button or other part of it
    // counts as the toolbar).
    QToolBar *toolbar = nullptr;
    for (QWidget *widget = childAt(event->pos()); widget && widget != this; widget = widget->parentWidget()) {
        if (auto *bar = qobject_cast<QToolBar *>(widget)) {
            toolbar = bar;
            break;
        }
    }
    if (!toolbar || !m_toolBarManager->toolBars().contains(toolbar))
        return nullptr;
    // A drag from another program is never a move within a toolbar.
    auto *source = qobject_cast<QWidget *>(dropSource(event));
    PresetPtr dragged;
    QAction *draggedAction = nullptr;
    if (auto *button = qobject_cast<QToolButton *>(source)) {
        if (auto *stationButton = qobject_cast<AppToolBarButton *>(button)) {
            dragged = stationButton->presetRecord();
            if (dragged)
                draggedAction = qobject_cast<QAction *>(dragged->owner());
        }
        // From here on the source is the toolbar that holds the button, which is what the
        // comparison below needs.
        source = button->parentWidget();
    }
    if (source != toolbar)
        return toolbar;

    // A station button moved within its toolbar: it goes before the action
    // under the drop point.
    QAction *target = toolbar->actionAt(toolbar->mapFrom(this, event->pos()));
    // Nothing moves when the drop is on an empty part of the toolbar, or when the dragged button
    // is not a station button.
    if (!target || !dragged)
        return nullptr;
    // The record's owner may be missing or belong to another toolbar, so the button is then looked
    // for by the record it shares.
    if (!draggedAction || !toolbar->actions().contains(draggedAction)) {
        for (QAction *action : toolbar->actions()) {
            if (stationButtonRecord(action) == dragged)
                draggedAction = action;
        }
    }
    if (target == draggedAction)
        return nullptr;
    if (const PresetPtr targetRecord = stationButtonRecord(target))
        qCDebug(lcWindow) << "action_dest " << targetRecord->stationName();
    // The kind is kept, so a most played button that was moved is still found by
    // removeStationButtons(true).
    const QString kind = draggedAction ? draggedAction->objectName() : QString::fromLatin1(StationButtonName);
    makeStationButton(toolbar, dragged, kind, target);
    dragged->setToolbar(toolbar->objectName());
    // The old button leaves the toolbar at once; the new one stands in its
    // place. The old one is deleted by its own drag once that has ended.
    if (draggedAction)
        toolbar->removeAction(draggedAction);
    // The old button must be gone by now, since both buttons share one record. With C moved before
    // A, the toolbar would still read C, A, B, C: C would get 0 and then 3, and end up last.
    // Without the old button the order C, A, B gives 0, 1, 2.
    renumberToolbarStations(toolbar);
    return nullptr;
}

QObject *Vantrelo::dropSource(const QDropEvent *event) const
{
    return event ? event->source() : nullptr;
}

// Numbers the toolbar's stations from 0 in the order shown and saves the list once at the end.
// Separators, program actions, most played buttons and records outside the list are passed over
// without using up a number.
void Vantrelo::renumberToolbarStations(QToolBar *toolbar)
{
    int position = 0;
    bool changed = false;
    for (QAction *action : toolbar->actions()) {
        if (action->objectName() != QLatin1String(StationButtonName))
            continue;
        const PresetPtr record = stationButtonRecord(action);
        if (!record || entryOf(g_toolbarPresets, record.data()).isNull())
            continue;
        record->setPosition(position++);
        changed = true;
    }
    if (changed)
        g_toolbarPresets.save();
}

