// The menu switches bound to one setting each, the recording formats, the
// equaliser menu's entries with its dialog, the dynamic boost and the
// volume normalising, the colours dialog and the data folder.
#include "mainwindow/vantrelo.h"

#include "browser/treebase.h"
#include "categories/treetabsframe.h"
#include "dialogs/colorbars.h"
#include "streams/appstream.h"
#include "streams/streammanager.h"
#include "settings/colorinfo.h"
#include "equalizerdlg.h"
#include "htmlviews/treestationview.h"
#include "desktophelpers.h"
#include "messageboxes.h"
#include "panels/treefavoritesframe.h"
#include "panels/treequicksearchframe.h"
#include "browser/browsercategory.h"
#include "widgets/labelclick.h"
#include "presets/favoritestations.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"
#include "stationservice/lumetraapi.h"
#include "ui_vantrelo.h"
#include "widgets/maininfopanel.h"
#include "widgets/peakmeter.h"
#include "widgets/popupinfo.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QTemporaryFile>

#include "scrollinglabel.h"

// Keeps the main window's menu entries in step with the stored settings and carries each change on
// to widgets and open streams. Simple on/off entries run from one static table: setupOptions
// readies their actions, and a click goes through runOptionSwitch, which flips the setting, sets
// the tick and runs the row's effect. Choices with more to them, such as the equaliser, the
// colours or the data folder, have slots of their own. Many actions are found by object name, so
// those names tie form, table and slots together. While the equaliser dialog is open, its slots
// reach it through m_equalizerDialog.
const QList<Vantrelo::OptionSwitch> &Vantrelo::optionSwitches()
{
    // A row holds the action's object name, the getter and toggle of its setting, whether the tick
    // is managed through the table, and an optional effect that gets the window and the new state.
    // With the fourth value false, neither setupOptions nor runOptionSwitch touches the tick.
    static const QList<OptionSwitch> rows = {
        {"actionShow_Country_Flag", &AppSettings::GetShowCountryFlag, &AppSettings::ToggleShowCountryFlag, true,
         [](Vantrelo &w, bool on) { w.setCountryFlagVisible(on); }},
        {"actionAutomatically_check_for_new_version", &AppSettings::GetAutoCheckNewVersion, &AppSettings::ToggleAutoCheckNewVersion,
         true, nullptr},
        {"actionSplit_recordings", &AppSettings::GetSplitRecordings, &AppSettings::ToggleSplitRecordings, true, nullptr},
        {"actionAdd_dynamic_boost_to_Live_fm_stations", &AppSettings::GetAddDynamicBoostLastFM, &AppSettings::ToggleAddDynamicBoostLastFM, true, nullptr},
        {"actionScroll_track_bar", &AppSettings::GetScrollTrackInfo, &AppSettings::ToggleScrollTrackInfo, true,
         [](Vantrelo &w, bool on) { w.setTrackScrolling(on); }},
        {"actionSave_lyrics_as_text_file", &AppSettings::GetSaveLyricsTextFile, &AppSettings::ToggleSaveLyricsTextFile, true,
         nullptr},
        {"action_Update_artist_info_when_track_changes", &AppSettings::GetUpdateArtistInfoTrackChanges, &AppSettings::ToggleUpdateArtistInfoTrackChanges, true, nullptr},
        {"actionShow_mini_toolbar_in_station_list", &AppSettings::GetShowMiniToolbarStationList, &AppSettings::ToggleShowMiniToolbarStationList, false,
         [](Vantrelo &w, bool) { w.applyMiniToolbarSetting(); }},
        {"actionStart_last_played_station", &AppSettings::GetStartLastPlayedStation, &AppSettings::ToggleStartLastPlayedStation,
         false, nullptr},
        {"actionShow_browser_only_stations", &AppSettings::GetShowBrowserOnlyStations, &AppSettings::ToggleShowBrowserOnlyStations,
         true,
         [](Vantrelo &w, bool) {
             // Every station view draws its list again.
             if (w.treeTabsFrame())
                 w.treeTabsFrame()->filterViews(QString());
         }},
        {"actionShow_station_logos_in_search_results", &AppSettings::GetShowStationLogos, &AppSettings::ToggleShowStationLogos, true,
         [](Vantrelo &w, bool) {
             // The setting is already stored when an effect runs, so a window without its tabs
             // frame just skips the redraw.
             if (w.treeTabsFrame())
                 w.treeTabsFrame()->readShowLogosSetting();
         }},
        {"actionShow_station_tips", &AppSettings::GetTreeStatusTips, &AppSettings::ToggleTreeStatusTips, true,
         [](Vantrelo &w, bool on) { w.setStationTips(on); }},
        {"actionShow_stations_in_list", &AppSettings::GetShowStationsInList, &AppSettings::ToggleShowStationsInList, true,
         [](Vantrelo &w, bool) {
             // The prompt names the option by the action's own text, so it shows the wording the
             // user clicked, in the language of the menu.
             auto *option = w.findChild<QAction *>(QStringLiteral("actionShow_stations_in_list"));
             w.promptRestartFor(option ? option->text() : QString(), false, true);
         }},
        {"actionShow_search_box", &AppSettings::GetShowSearchBox, &AppSettings::ToggleShowSearchBox, true,
         [](Vantrelo &w, bool on) {
             if (TreeQuickSearchFrame *browse = w.browsePanel())
                 browse->setSearchBoxExpanded(on);
         }},
        {"actionShow_cover_art", &AppSettings::GetShowCoverArt, &AppSettings::ToggleShowCoverArt, true,
         [](Vantrelo &w, bool on) { w.setCoverArtVisible(on); }},
    };
    return rows;
}

// Readies the table's actions and the ticks that need more than the table. It writes no setting;
// it only reads them into the menu.
void Vantrelo::setupOptions()
{
    AppSettings &settings = AppSettings::instance();
    // Has to come before the loop: the loop finds actions by name, and the four entries made here
    // would otherwise be passed over and left without a tick or a connection.
    addViewSwitches();
    for (int row = 0; row < optionSwitches().size(); ++row) {
        const OptionSwitch &option = optionSwitches().at(row);
        // The search goes down through all children, so it also finds actions owned by a menu. A
        // row whose action does not exist is skipped.
        auto *action = findChild<QAction *>(QLatin1String(option.action));
        if (!action)
            continue;
        // Ticks are set before the connection below is made. Even later, setChecked() does not
        // emit triggered(), so setting a tick cannot flip a setting.
        if (option.checks) {
            action->setCheckable(true);
            action->setChecked((settings.*option.get)());
        }
        // The form's switches reach their own slots through the wiring.
        if (action->parent() != this)
            connect(action, &QAction::triggered, this, [this, row] { runOptionSwitch(row); });
    }
    // The loop sets ticks but runs no effects, so the stored scrolling choice has to be put on the
    // track label separately.
    setTrackScrolling(settings.GetScrollTrackInfo());

    ui->actionSave_History->setCheckable(true);
    // The tick needs both the setting and a signed-in user. With the setting on but nobody signed
    // in, the entry shows as off while the stored value stays as it is.
    ui->actionSave_History->setChecked(settings.GetSaveHistory() && LumetraAPI::signedIn());

    // The formats only become checkable here; which of them carries the tick is settled in
    // updateRecordingTypeActions.
    for (QAction *action : {ui->actionRecord_to_RAW, ui->actionRecord_to_MP3, ui->actionRecord_to_WMA,
                            ui->actionRecord_to_AAC, ui->actionRecord_to_OGG})
        action->setCheckable(true);

}

// Reads the settings again and corrects the ticks to match. It can be called repeatedly, since it
// changes no setting.
void Vantrelo::showStoredOptionTicks()
{
    AppSettings &settings = AppSettings::instance();
    const struct
    {
        // Can be null for the entries looked up by name; the loop passes over those.
        QAction *action;
        bool on;
    } ticks[] = {
        {ui->actionMinimize_to_system_tray, settings.GetMinimizeToTray()},
        {ui->actionShow_New_Track_Message, settings.GetShowNewTrackMessage()},
        {ui->actionShow_new_track_message_horizontally, settings.GetPopupInfoOrientation() == 1},
        {ui->actionAutomatically_check_for_new_version, settings.GetAutoCheckNewVersion()},
        {ui->actionSort_quick_preset_menu, settings.GetSortQuickPresetMenu()},
        {ui->actionStart_last_played_station, settings.GetStartLastPlayedStation()},
        {findChild<QAction *>(QStringLiteral("actionNormalize_volume")), settings.GetAutoVolume()},
        {findChild<QAction *>(QStringLiteral("actionMultiple_streams")), settings.GetMultipleStreams()},
    };
    for (const auto &tick : ticks) {
        // An entry that was not made checkable stays a plain command. This matters for
        // actionStart_last_played_station, which the option table does not make checkable.
        if (tick.action && tick.action->isCheckable())
            tick.action->setChecked(tick.on);
    }
    // The new-track message is a tray notice.
    ui->actionShow_New_Track_Message->setEnabled(settings.GetMinimizeToTray());
}

// Adds a checkable entry that belongs to the menu, not to the window. That ownership is what makes
// setupOptions connect it to runOptionSwitch. The caller's name must be the one later lookups use.
QAction *Vantrelo::addSwitchAction(QMenu *menu, const QString &name, const QString &text, const QString &tip,
                                   bool checked)
{
    auto *action = menu->addAction(text);
    action->setObjectName(name);
    action->setStatusTip(tip);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}


void Vantrelo::addViewSwitches()
{
    // View: what the lists and the now-playing panel show. The table's set-up
    // gives them their checks and their switch.
    ui->menu_View->addSeparator();
    // QT_TR_NOOP only marks the texts for the translation tools; the translation itself happens
    // through tr() in the loop. Each name has to match a row in optionSwitches, or the entry would
    // appear without doing anything.
    const struct {
        const char *name;
        const char *text;
        const char *tip;
    } entries[] = {
        {"actionShow_search_box", QT_TR_NOOP("Show search box"), QT_TR_NOOP("Show or hide the search box of Browse")},
        {"actionShow_cover_art", QT_TR_NOOP("Show cover art"), QT_TR_NOOP("Show or hide the cover art of the playing track")},
        {"actionShow_station_tips", QT_TR_NOOP("Show station tips"),
         QT_TR_NOOP("Show the station under the mouse in the station lists")},
        {"actionShow_stations_in_list", QT_TR_NOOP("Show stations in list"),
         QT_TR_NOOP("Show the stations of a station list as a list")},
    };
    // The false is a placeholder: setupOptions replaces it with the stored state right after this
    // method returns.
    for (const auto &entry : entries)
        addSwitchAction(ui->menu_View, QLatin1String(entry.name), tr(entry.text), tr(entry.tip), false);
}

// Turns mouse tracking on or off for the station views, so that they get move events without a
// pressed button, then tells the user that a restart is needed.
void Vantrelo::setStationTips(bool on)
{
    if (TreeTabsFrame *frame = treeTabsFrame()) {
        for (QWidget *panel : frame->findChildren<QWidget *>()) {
            // Station views are named with this prefix and their category number, so the prefix
            // alone picks out the views of every category.
            if (panel->objectName().startsWith(QLatin1String("TreeBaseStations")))
                panel->setMouseTracking(on);
        }
    }
    auto *option = findChild<QAction *>(QStringLiteral("actionShow_station_tips"));
    QT_EXT::msgInformation(restartRequiredText(option ? option->text() : QString()));
}

void Vantrelo::slot_MulitpleStreams()
{
    // The toggle flips the stored value and returns the new one. The tick is set from that result,
    // not from the click, so menu and setting agree.
    const bool on = AppSettings::instance().ToggleMultipleStreams();
    if (auto *action = findChild<QAction *>(QStringLiteral("actionMultiple_streams")))
        action->setChecked(on);
}

void Vantrelo::slot_showFavoritesStationPanel()
{
    // The new state goes to both the browse panel and the favourites panel; either can be absent,
    // and the setting is kept all the same.
    const bool on = AppSettings::instance().ToggleShowFavoritesStationPanel();
    if (auto *action = findChild<QAction *>(QStringLiteral("actionShow_station_panel")))
        action->setChecked(on);
    if (TreeQuickSearchFrame *browse = browsePanel())
        browse->showStationPanels(on);
    if (TreeFavoritesFrame *favorites = favoritesPanel())
        favorites->showDetailsPanel(on);
}

// Swaps the station panel between right (0) and bottom (1), whichever of the two entries was
// clicked. With 1 stored, the result is 0 and the tick moves to the right entry.
void Vantrelo::slot_stationPanelOrientation()
{
    AppSettings &settings = AppSettings::instance();
    int orientation = settings.GetStationPanelOrientation();
    auto *right = findChild<QAction *>(QStringLiteral("actionStation_panel_right"));
    auto *bottom = findChild<QAction *>(QStringLiteral("actionStation_panel_bottom"));
    // Both ticks are cleared first because the click itself may have changed one of them.
    for (QAction *action : {right, bottom}) {
        if (action)
            action->setChecked(false);
    }
    if (orientation == 1) {
        orientation = 0;
        if (right)
            right->setChecked(true);
    } else if (orientation == 0) {
        orientation = 1;
        if (bottom)
            bottom->setChecked(true);
    }
    // With the panels hidden there is nothing to rebuild, so storing the new orientation is
    // enough.
    if (!settings.GetShowFavoritesStationPanel()) {
        settings.SetStationPanelOrientation(orientation);
        return;
    }
    // The panes are built again in the new orientation.
    TreeQuickSearchFrame *browse = browsePanel();
    TreeFavoritesFrame *favorites = favoritesPanel();
    if (favorites)
        favorites->showDetailsPanel(false);
    if (browse)
        browse->showStationPanels(false);
    // Stored between closing and opening: the old panes go while the old value still holds, and
    // the new ones are made with the new value in place.
    settings.SetStationPanelOrientation(orientation);
    if (favorites)
        favorites->showDetailsPanel(true);
    if (browse)
        browse->showStationPanels(true);
}

void Vantrelo::slot_Themes(QAction *action)
{
    if (!action)
        return;
    // The action's data carries the theme's number. The theme is only stored here; the running
    // window is not restyled, hence the restart prompt.
    AppSettings::instance().SetStyleTheme(action->data().toInt());
    promptRestart(false, false);
}

namespace {

// Compares the whole object name, so category 18 matches "TreeBaseStations_18" and category 1 does
// not.
bool isCategoryTree(const QObject *tree, std::initializer_list<int> categories)
{
    for (const int category : categories) {
        if (tree->objectName() == QStringLiteral("TreeBaseStations_%1").arg(category))
            return true;
    }
    return false;
}

// The station trees that take another tree's column change: every one but
// the tree itself and those of the skipped categories.
QList<TreeBase *> followingTrees(TreeTabsFrame *browser, const QTreeWidget *changed,
                                 std::initializer_list<int> skipped)
{
    // Without a browser the list stays empty, and the callers' loops simply do nothing.
    QList<TreeBase *> trees;
    if (!browser)
        return trees;
    for (TreeBase *tree : browser->stationTrees()) {
        // The name is compared as well as the pointer, so another tree with the changed tree's
        // name is left out too.
        if (tree != changed && tree->objectName() != changed->objectName() && !isCategoryTree(tree, skipped))
            trees.append(tree);
    }
    return trees;
}

} // namespace

// Passes a new column width on to the other station trees. A resize in the Last.fm list stays
// there: it is neither passed on nor marked as a change.
void Vantrelo::slot_treeStationsColumnResized(QTreeWidget *tree, int column, int, int newSize)
{
    if (!tree || isCategoryTree(tree, {BrowserCategory::LastFm}))
        return;
    // Categories 18 and 19 keep their own widths, as the Last.fm list does.
    for (TreeBase *other : followingTrees(m_treeTabsFrame, tree, {18, 19, BrowserCategory::LastFm})) {
        // Trees with fewer columns are passed over, and a tree already at the new width is left
        // alone.
        if (column < other->columnCount() && other->columnWidth(column) != newSize)
            other->resizeColumnSilently(column, newSize);
    }
    // Notes that the layout differs from what was last saved; updateStationTrees clears the mark
    // after saving.
    m_columnsChanged = true;
}

// Repeats a column move in the other trees. Unlike widths, the order is also shared with
// categories 18 and 19.
void Vantrelo::slot_treeStationsColumnMoved(QTreeWidget *tree, int column, int oldIndex, int newIndex)
{
    if (!tree || isCategoryTree(tree, {BrowserCategory::LastFm}))
        return;
    for (TreeBase *other : followingTrees(m_treeTabsFrame, tree, {BrowserCategory::LastFm})) {
        const QHeaderView *header = other->header();
        // Only a tree where the column still stands at the old place follows. If column 3 moves
        // from place 3 to 1, a tree that already shows it at 1 is not moved again. The count check
        // keeps the target place within the header.
        if (newIndex < header->count() && header->visualIndex(column) == oldIndex)
            other->moveColumnSilently(column, oldIndex, newIndex);
    }
    m_columnsChanged = true;
}

// Saves the state of the listed station trees and clears the mark set by the column slots.
void Vantrelo::updateStationTrees()
{
    if (m_treeTabsFrame) {
        for (TreeBase *tree : m_treeTabsFrame->stationTrees())
            AppSettings::instance().SaveTreeState(tree);
    }
    m_columnsChanged = false;
}

void Vantrelo::slot_mouseButtonControlLeft(QWidget *sender, const QPoint &)
{
    // The first test keeps a null sender from matching a logo label that does not exist.
    if (sender && sender == m_lblLogo)
        reloadLogo(true);
}

// The common path of the table's switches: flip the setting, set the tick from the result, then
// run the effect. The order matters, as effects such as the one for station logos re-read the
// setting.
void Vantrelo::runOptionSwitch(int row)
{
    if (row < 0 || row >= optionSwitches().size())
        return;
    const OptionSwitch &option = optionSwitches().at(row);
    const bool on = (AppSettings::instance().*option.toggle)();
    auto *action = findChild<QAction *>(QLatin1String(option.action));
    // A click on a checkable action has already changed its tick; this brings it back to what was
    // stored.
    if (action && option.checks)
        action->setChecked(on);
    // Rows without an effect only store their setting.
    if (option.effect)
        option.effect(*this, on);
}

// Lets the form's slots reach their row by name instead of by position, so rows can be reordered
// freely. Text is compared, not pointers, and an unknown name does nothing.
void Vantrelo::runOptionSwitchOf(const char *actionName)
{
    for (int row = 0; row < optionSwitches().size(); ++row) {
        if (qstrcmp(optionSwitches().at(row).action, actionName) == 0) {
            runOptionSwitch(row);
            return;
        }
    }
}

// The names in these slots must be spelled as in the table; a mismatch compiles but leaves the
// menu entry without any action.
void Vantrelo::slot_addDynamicBoostLastFM() { runOptionSwitchOf("actionAdd_dynamic_boost_to_Live_fm_stations"); }
void Vantrelo::slot_autoCheckNewVersion() { runOptionSwitchOf("actionAutomatically_check_for_new_version"); }
void Vantrelo::slot_saveLyricsTextFile() { runOptionSwitchOf("actionSave_lyrics_as_text_file"); }
void Vantrelo::slot_scrollTrackBar() { runOptionSwitchOf("actionScroll_track_bar"); }
void Vantrelo::slot_ShowBrowserOnlyStations() { runOptionSwitchOf("actionShow_browser_only_stations"); }
void Vantrelo::slot_showMiniToolbarInStationList() { runOptionSwitchOf("actionShow_mini_toolbar_in_station_list"); }
void Vantrelo::slot_showStationLogosInSearchResults() { runOptionSwitchOf("actionShow_station_logos_in_search_results"); }
void Vantrelo::slot_splitRecordings() { runOptionSwitchOf("actionSplit_recordings"); }
void Vantrelo::slot_StartLastPlayedStation() { runOptionSwitchOf("actionStart_last_played_station"); }
void Vantrelo::slot_toggleShowCountryFlag() { runOptionSwitchOf("actionShow_Country_Flag"); }
void Vantrelo::slot_updateArtistInfoTrackChange() { runOptionSwitchOf("action_Update_artist_info_when_track_changes"); }

// The label knows a paused state, the setting an enabled one, so the value is inverted.
void Vantrelo::setTrackScrolling(bool on)
{
    if (m_lblTrack)
        m_lblTrack->setPaused(!on);
}

void Vantrelo::slot_toggleSaveHistory()
{
    if (!LumetraAPI::signedIn()) {
        QT_EXT::msgInformation(tr("You must be signed in to use this option"));
        // The click has already ticked the entry, so the tick is taken back; the stored setting is
        // not touched.
        ui->actionSave_History->setChecked(false);
        return;
    }
    ui->actionSave_History->setChecked(AppSettings::instance().ToggleSaveHistory());
}

// Stores the format's number, then has the menu's ticks follow it.
void Vantrelo::setRecordingType(int type)
{
    AppSettings::instance().SetRecordingType(type);
    updateRecordingTypeActions();
}

// These numbers are what the settings keep. Renumbering them would change the meaning of a choice
// already saved.
void Vantrelo::slot_recordToRAW() { setRecordingType(0); }
void Vantrelo::slot_recordToMP3() { setRecordingType(1); }
void Vantrelo::slot_recordToWMA() { setRecordingType(2); }
void Vantrelo::slot_recordToAAC() { setRecordingType(3); }
void Vantrelo::slot_recordToOGG() { setRecordingType(4); }

void Vantrelo::slot_showNewTrackMessageHorizontally()
{
    AppSettings &settings = AppSettings::instance();
    // A stored 2 becomes 1, and any other value becomes 2. The tick stands for 1, the horizontal
    // form, here and in showStoredOptionTicks.
    const int orientation = settings.GetPopupInfoOrientation() == 2 ? 1 : 2;
    settings.SetPopupInfoOrientation(orientation);
    ui->actionShow_new_track_message_horizontally->setChecked(orientation == 1);
    // The next notice is made in the new orientation.
    delete m_trackNotice;
    m_trackNotice = nullptr;
}

// ---- the equaliser ------------------------------------------------------------

void Vantrelo::slot_EQMenu(QAction *action)
{
    if (!action)
        return;
    AppSettings &settings = AppSettings::instance();
    const QVariant data = action->data();
    // The type is tested first because a preset's name may itself be a number: a preset called "1"
    // must not open the dialog. A number 1 opens it; the remaining entries without a name switch
    // the equaliser on or off.
    if (data.type() != QVariant::String && data.toInt() == 1) {
        runEqualizerDialog();
        return;
    }
    bool enabled = !settings.GetEqualizerEnabled();
    if (data.type() == QVariant::String) {
        // A preset entry carries its preset's name.
        settings.SetEQPreset(data.toString());
        // Choosing a preset turns the equaliser on, whatever it was before, so the flipped value
        // above is replaced.
        enabled = true;
    }
    settings.SetEqualizerEnabled(enabled);
    applyEqualizer(nullptr, enabled);
    // The dialog exists only while runEqualizerDialog is running; if it is open, its switch
    // follows the menu.
    if (m_equalizerDialog)
        m_equalizerDialog->setEqualizerOn(enabled);
}

void Vantrelo::runEqualizerDialog()
{
    AppSettings &settings = AppSettings::instance();
    BASS::EqualizerDlg *dialog = new BASS::EqualizerDlg(this, appFont());
    // Set before the dialog is filled, because the slots connected below read the dialog through
    // this member.
    m_equalizerDialog = dialog;
    connect(dialog, &BASS::EqualizerDlg::signal_presetChanging, this, &Vantrelo::slot_equalizerPresetChanging);
    connect(dialog, &BASS::EqualizerDlg::signal_presetChanged, this, &Vantrelo::slot_equalizerPresetChanged);
    connect(dialog, &BASS::EqualizerDlg::signal_Enabled, this, &Vantrelo::slot_equalizerEnabled);
    connect(dialog, &BASS::EqualizerDlg::signal_valuesChanged, this, &Vantrelo::slot_equalizerValuesChanged);
    dialog->setEqualizerOn(settings.GetEqualizerEnabled());
    const QString preset = settings.GetEQPreset();
    dialog->selectPreset(preset);
    // Stored values are laid over the preset after it is selected, so the user's edits to it win.
    // With no preset or no stored values, the dialog keeps what selectPreset gave it.
    const QString values = preset.isEmpty() ? QString() : settings.GetEQPresetValues(preset);
    if (!values.isEmpty())
        dialog->setValuesText(values);
    dialog->setPreampText(settings.GetEQPreamp());
    if (runDialog(*dialog) == QDialog::Accepted) {
        // With a station playing, OK changes that station alone and leaves the general settings as
        // they were. Despite its name, equalizerName holds the band values as text;
        // applyEqualizerState passes it to ApplyEQValues.
        if (AppStream *stream = currentStream()) {
            // Only this station's own equaliser changes.
            stream->setEqualizerName(dialog->valuesText());
        } else {
            // Nothing is playing, so the choice becomes the general one: the preset, its values
            // and the on/off state.
            settings.SetEQPreset(dialog->currentPresetName());
            settings.SetEQPresetValues(dialog->currentPresetName(), dialog->valuesText());
            settings.SetEqualizerEnabled(dialog->isEqualizerOn());
        }
        if (m_equalizerMenu) {
            for (QAction *entry : m_equalizerMenu->actions()) {
                // Picks the entry with neither a preset name nor a non-zero number. Its tick means
                // "off", hence the inverted state.
                if (!entry->isSeparator() && entry->data().type() != QVariant::String && entry->data().toInt() == 0)
                    entry->setChecked(!dialog->isEqualizerOn());
            }
        }
    }
    // Read before the dialog is deleted, and on Cancel as well, since the state is applied to the
    // streams either way.
    const bool on = dialog->isEqualizerOn();
    // Cleared before the delete, so that a slot running from here on finds no dialog instead of
    // one being destroyed.
    m_equalizerDialog = nullptr;
    delete dialog;
    applyEqualizerState(on);
}

void Vantrelo::applyEqualizerState(bool on)
{
    // The current stream's own values go on with the rest.
    QList<AppStream *> streams;
    m_streams->collectOpen(streams, false);
    AppStream *current = currentStream();
    for (AppStream *stream : qAsConst(streams)) {
        // A current stream with values of its own gets those instead of the general ones. The
        // equaliser has to be created before the values can be put on it.
        if (stream == current && on && !stream->equalizerName().isEmpty()) {
            stream->CreateEQ();
            stream->ApplyEQValues(stream->equalizerName());
            continue;
        }
        applyEqualizer(stream, on);
    }
    updateEqualizerDisplay();
}

void Vantrelo::slot_equalizerValuesChanged()
{
    AppStream *stream = currentStream();
    // Lets the user hear an edit at once. With the dialog closed or its equaliser off, the stream
    // is left alone.
    if (stream && m_equalizerDialog && m_equalizerDialog->isEqualizerOn())
        stream->SetEqualizerValues(m_equalizerDialog->valuesText());
}

void Vantrelo::slot_equalizerPresetChanging(QString, QString)
{
}

void Vantrelo::slot_equalizerPresetChanged(QString name, QString &values)
{
    // The values go back to the sender through the reference, which works only while the signal is
    // connected directly, not queued.
    values = AppSettings::instance().GetEQPresetValues(name);
    slot_equalizerValuesChanged();
}

void Vantrelo::slot_equalizerEnabled(bool on)
{
    // Heard at once but not stored; runEqualizerDialog decides after OK whether the state is
    // saved.
    applyEqualizer(nullptr, on);
}

void Vantrelo::slot_dynamicBoostClicked()
{
    AppStream *stream = currentStream();
    if (!stream)
        return;
    bool on = false;
    // A handle other than 0 means that the compressor is in place, so this click removes it;
    // otherwise the click adds it.
    if (stream->GetFXHandle() != 0) {
        stream->RemoveGainCompressor();
    } else {
        stream->ApplyGainCompressor(5);
        on = true;
    }
    // The state is remembered only for a station among the favourites; elsewhere it lasts no
    // longer than the stream's own effect.
    const QSharedPointer<Preset> favorite = findFavorite(stream->stationID());
    if (!favorite)
        return;
    // Set before optionsToText() is called, so the text written to the database already holds the
    // new state. The options are kept in the favourite's comment field.
    favorite->setDynamicBoost(on);
    if (StationFavoritesDatabase *database = StationFavoritesDatabase::instance())
        database->setComment(favorite->stationId(), favorite->optionsToText());
}

void Vantrelo::slot_DynamicBoost()
{
    // Applies the boost without toggling it and without saving anything to a favourite.
    if (AppStream *stream = currentStream())
        stream->ApplyGainCompressor(5);
}

void Vantrelo::slot_normalizeVolume()
{
    const bool on = AppSettings::instance().ToggleAutoVolume();
    if (QAction *action = findChild<QAction *>(QStringLiteral("actionNormalize_volume")))
        action->setChecked(on);
    QList<AppStream *> streams;
    // The open streams are changed at once, not just the ones started later.
    m_streams->collectOpen(streams, false);
    for (AppStream *stream : qAsConst(streams))
        stream->EnableDynamicAmp(on);
}

// ---- colours -------------------------------------------------------------------

void Vantrelo::slot_Colors()
{
    ColorBars dialog(this);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    applyColorChoice(dialog);
}

void Vantrelo::applyColorChoice(ColorBars &dialog)
{
    AppSettings &settings = AppSettings::instance();
    // A reset wins over any colours picked in the same dialog: the method returns before it reads
    // them. Emptying the four style sheets lets those widgets fall back to inherited styling.
    if (dialog.isReset()) {
        settings.ResetColors();
        for (const char *name : {"frameInfo", "lblInfo", "lblStreamType", "lblTrack"}) {
            if (m_nowPlayingPanel) {
                if (auto *part = m_nowPlayingPanel->findChild<QWidget *>(QLatin1String(name)))
                    part->setStyleSheet(QString());
            }
        }
        return;
    }
    ColorInfo colors;
    // colors() returns whether the area has something to apply, so areas without a result keep
    // their stored colours.
    if (dialog.colors(ColorBars::TrackBar, colors))
        settings.SetTrackBarColors(colors);
    if (dialog.colors(ColorBars::Dashboard, colors)) {
        settings.SetDashboardColors(colors);
        applyDashboardColors();
    }
    ColorSet lists;
    bool anyList = false;
    // Each row ties an area of the dialog to the part of the set it fills and to the setter that
    // stores it. Another list colour needs only another row.
    const struct {
        int area;
        ColorInfo ColorSet::*part;
        void (AppSettings::*store)(const ColorInfo &);
    } listAreas[] = {
        {ColorBars::StationList, &ColorSet::theme, &AppSettings::SetStationListColors},
        {ColorBars::StationListAlt, &ColorSet::alternate, &AppSettings::SetStationListAltColors},
        {ColorBars::StationListHeader, &ColorSet::header, &AppSettings::SetStationListHeaderColors},
        {ColorBars::StationListName, &ColorSet::name, &AppSettings::SetStationListNameColors},
    };
    for (const auto &entry : listAreas) {
        if (dialog.colors(entry.area, lists.*entry.part)) {
            (settings.*entry.store)(lists.*entry.part);
            anyList = true;
        }
    }
    // The list colours are applied once, after all parts are gathered, instead of once per part.
    if (anyList)
        applyStationListColors(lists);
    if (dialog.colors(ColorBars::PeakMeter, colors)) {
        settings.SetPeakMeterColors(colors);
        setupLevelMeters();
    }
}

// ---- the data folder -----------------------------------------------------------

void Vantrelo::slot_resetDataFolder()
{
    // An empty path stands for the default folder.
    AppSettings::instance().SetDataFolder(QString());
    showStatusMessage(QStringLiteral("Data folder reset to default"), 0);
    promptRestart(false, true);
}

bool Vantrelo::isWritableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    // False for a path that does not exist as well as for one that names a file.
    if (!info.isDir())
        return false;
    // The folder's permissions can say yes where writing fails (a read-only
    // mount): a file is made and removed to be sure.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("ondavia-XXXXXX.tmp")));
    // The six X's are replaced to give an unused name, so no existing file is overwritten. The
    // probe file is deleted when the object goes out of scope on return.
    return probe.open();
}

void Vantrelo::slot_changeDataFolder()
{
    AppSettings &settings = AppSettings::instance();
    // The chooser opens at the present data folder, or at the working directory when none is set.
    QString start = settings.GetDataFolder();
    if (start.isEmpty())
        start = QDir::currentPath();
    const QString folder = QT_EXT::getExistingDirectory(this, tr("Data Folder"), start,
                                                        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty result means that the user cancelled.
    if (folder.isEmpty())
        return;
    if (!isWritableFolder(folder)) {
        // Nothing moves and the old folder stays in force.
        QT_EXT::msgWarning(tr("The folder cannot be written to: %1").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    settings.SetDataFolder(folder);
    promptRestart(false, true);
}

void Vantrelo::slot_openDataFolder()
{
    QT_EXT::openLocalFile(AppSettings::instance().GetDataFolder());
}
