// The quick presets: the quick-presets menu (choosing an entry plays the
// slot's station), the set-quick-preset menu (choosing an entry stores the
// current station in that slot), the preset button, the preset manager and
// the station-action decoration the station menus share.
//
// Every entry carries the slot index, never the address of a slot's record:
// the records may be replaced while a menu still holds its entries, and the
// index is looked up again when the entry is used.

#include "mainwindow/vantrelo.h"

#include "core/sharedicons.h"

#include "streams/appstream.h"
#include "core/programobjects.h"
#include "formatting.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "dialogs/presetsdlg.h"
#include "presets/treestationitem.h"
#include "panels/treequicksearchframe.h"
#include "panels/treestations.h"
#include "settings/appsettings.h"
#include "presets/favoritesindex.h"
#include "ui_vantrelo.h"
#include "dialogs/toolbarpresetsdlg.h"
#include "outsidepictures.h"

#include <QMenu>
#include <QPixmap>
#include <QTreeWidget>
#include <QWidgetAction>

namespace {

constexpr int MenuTextLength = 50;
constexpr int StationIconSize = 48;
const char *const DefaultStationIcon = ":/Vantrelo/Resources/RadioStation.ico";

bool presetsAsMostPopular()
{
    return AppSettings::instance().GetQuickPresetsAsMostPopular();
}

// The slot index an entry of either preset menu carries; -1 without one.
int slotOf(const QAction *action)
{
    // The validity test matters because an invalid QVariant converts to 0, which would pass for
    // the first slot. The "Nothing found" entry carries no data and ends here as -1.
    if (!action || !action->data().isValid())
        return -1;
    bool ok = false;
    const int index = action->data().toInt(&ok);
    return ok ? index : -1;
}

} // namespace

// ---- station action decoration -------------------------------------------

void Vantrelo::truncateMenuText(QString &text)
{
    // Cuts the caller's string in place and adds no ellipsis: 50 characters stay as they are, 51
    // lose the last one.
    if (text.size() > MenuTextLength)
        text.truncate(MenuTextLength);
}

void Vantrelo::emptyPresetText(QString &text, int index)
{
    // The letter is counted up from A, so index 0 gives "A Preset" and index 2 gives "C Preset",
    // with the word itself translated. markEmptyPresetAccelerators later turns that first letter
    // into the menu key.
    text = QStringLiteral("%1 %2").arg(QChar(QLatin1Char('A').unicode() + index), tr("Preset"));
}

void Vantrelo::setStationActionText(QAction *action, const Preset &preset)
{
    if (!action)
        return;
    QString name = preset.stationName();
    truncateMenuText(name);
    action->setText(name);
    action->setStatusTip(name);
    action->setToolTip(name);
    // A QWidgetAction shows its own widget, which does not follow the action's text, so the name
    // is set there as well. Setting it as a property works for any widget class that has a "text"
    // property, without knowing the class here.
    if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
        if (QWidget *button = widgetAction->defaultWidget()) {
            button->setProperty("text", name);
            button->setStatusTip(name);
            button->setToolTip(name);
        }
    }
}

// Picks the picture in three steps: the logo the preset already holds, then its icon file, then
// the built-in station icon. A file that cannot be loaded leaves the pixmap null, which leads to
// the last step.
void Vantrelo::setStationActionIcon(QAction *action, const Preset &preset)
{
    if (!action)
        return;
    QPixmap picture;
    if (preset.hasLogoPixmap())
        picture = preset.logoPixmap();
    else
        QT_EXT::loadOutsidePixmapFile(picture, preset.iconPath());
    QIcon icon;
    // The proportions are given up so that all entries get the same square: a 96 by 48 logo is
    // squeezed to 48 by 48.
    if (!picture.isNull())
        icon = QIcon(picture.scaled(StationIconSize, StationIconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    else
        icon = QIcon(QString::fromLatin1(DefaultStationIcon));
    action->setIcon(icon);
    if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
        if (QWidget *button = widgetAction->defaultWidget())
            button->setProperty("icon", icon);
    }
}

QString Vantrelo::streamTypeIconPath(const QString &typeName, bool flag)
{
    const QString base = QStringLiteral(":/Vantrelo/Resources/");
    // The flag makes a difference for WMA only, where it selects the jpg instead of the ico. Type
    // names that match none of the cases get the mp3 picture.
    switch (BASS::Station::streamTypeFromName(typeName)) {
    case BASS::StreamTypeWMA: return base + (flag ? QStringLiteral("wmp.jpg") : QStringLiteral("wmp.ico"));
    case BASS::StreamTypeAAC: return base + QStringLiteral("aacplus.ico");
    case BASS::StreamTypeOGG: return base + QStringLiteral("Ogg.ico");
    default: return base + QStringLiteral("mp3_stream.png");
    }
}

void Vantrelo::setMenuAccelerators(QMenu *menu)
{
    if (!menu)
        return;
    QT_EXT::setMenuAccelerators(menu->actions(), false);
    for (QAction *action : menu->actions()) {
        // Submenus are handled by recursion, each with its own set of keys. The comparison keeps
        // an action that points back at its own menu from recursing without end.
        if (action->menu() && action->menu() != menu)
            setMenuAccelerators(action->menu());
    }
}

// ---- the two preset menus ---------------------------------------------------

void Vantrelo::setupPresetMenus()
{
    createQuickPresetsMenu();
    createSetPresetsMenu();
}

// The menu object is created once and only its entries are replaced on later calls. The
// connections therefore belong in the first branch: repeated on each rebuild, one click would play
// the station several times.
void Vantrelo::createQuickPresetsMenu()
{
    if (!m_quickPresetsMenu) {
        m_quickPresetsMenu = new QMenu(this);
        m_quickPresetsMenu->setObjectName(QStringLiteral("menuQuickPresets"));
        connect(m_quickPresetsMenu, &QMenu::triggered, this, &Vantrelo::slot_presetPlayActionTriggered);
        connect(m_quickPresetsMenu, &QMenu::aboutToShow, this, [this] { setMenuAccelerators(m_quickPresetsMenu); });
    }
    // The old entries go with the menu's contents.
    for (QAction *action : m_quickPresetsMenu->actions()) {
        // actions() returns a list of its own, so entries can be removed from the menu while the
        // loop runs.
        m_quickPresetsMenu->removeAction(action);
        // Only entries owned by the window are destroyed; others merely leave the menu. Deletion
        // is deferred because a rebuild can be started by a signal of the very entry that goes.
        if (action->parent() == this)
            action->deleteLater();
    }
    // Slots must forget their entries before the new ones are made. A slot that gets no entry
    // below would otherwise keep the pointer of a deleted action, and pruneQuickPresetsMenu
    // searches by that pointer.
    for (const PresetPtr &slot : g_quickPresets.list()) {
        if (slot)
            slot->setOwner(nullptr);
    }

    AppSettings &settings = AppSettings::instance();
    // The most-popular setting overrides the sort setting: with both on, the entries come by play
    // count and the flag is false.
    m_quickPresetsSorted = settings.GetSortQuickPresetMenu() && !presetsAsMostPopular();
    QList<Preset *> ordered;
    if (m_quickPresetsSorted)
        g_quickPresets.sortedForMenu(ordered);
    else
        g_quickPresets.sortedByPlayCount(ordered);

    for (Preset *preset : qAsConst(ordered)) {
        if (!preset || preset->isEmpty(true))
            continue;
        auto *action = new QAction(this);
        action->setObjectName(QStringLiteral("%1_%2").arg(QStringLiteral("action_Preset"), preset->stationId()));
        setStationActionIcon(action, *preset);
        action->setToolTip(preset->stationName());
        action->setStatusTip(preset->stationName());
        // The label is built from an optional space, an optional shortcut and the name. With
        // shortcut 3, "Jazz" becomes "3. Jazz" and "90s Hits" becomes " 3. 90s Hits", the space
        // marking a name that starts with a digit.
        QString text;
        if (!preset->stationName().isEmpty() && preset->stationName().at(0).isDigit())
            text += QLatin1Char(' ');
        if (preset->shortcut() != 0)
            text += QStringLiteral("%1. ").arg(preset->shortcut());
        text += preset->stationName();
        m_quickPresetsMenu->addAction(action);
        // The prefix counts toward the 50 characters, so "3. " leaves 47 for the name. Tool tip
        // and status tip keep the full name.
        truncateMenuText(text);
        action->setText(text);
        // The slot's own position is stored, not the row in the menu, because the sorting
        // separates the two: the first row may well carry 4, and atPosition(4) must find it again.
        action->setData(preset->position());
        preset->setOwner(action);
        // A logo not stored yet is looked up for the entry.
        requestButtonLogo(action, *preset);
    }
    if (m_quickPresetsMenu->actions().isEmpty()) {
        // This entry gets no data, so choosing it does nothing: slot_presetPlayActionTriggered
        // sees slot -1 and returns.
        auto *nothing = new QAction(tr("Nothing found"), this);
        nothing->setObjectName(QStringLiteral("actionPresetsNothingFound"));
        m_quickPresetsMenu->addAction(nothing);
    }
}

void Vantrelo::createSetPresetsMenu()
{
    // When the presets are the most played stations there is nothing for the user to store. A menu
    // built earlier stays as it is, and without one m_setPresetsMenu remains null.
    if (presetsAsMostPopular())
        return;
    if (!m_setPresetsMenu) {
        m_setPresetsMenu = new QMenu(this);
        m_setPresetsMenu->setObjectName(QStringLiteral("menuSetQuickPreset"));
        connect(m_setPresetsMenu, &QMenu::triggered, this, &Vantrelo::slot_presetSetActionTriggered);
        connect(m_setPresetsMenu, &QMenu::aboutToShow, this, &Vantrelo::slot_setPresetMenuShow);
        connect(m_setPresetsMenu, &QMenu::aboutToHide, this, &Vantrelo::slot_setPresetMenuHide);
    }
    for (QAction *action : m_setPresetsMenu->actions()) {
        m_setPresetsMenu->removeAction(action);
        if (action->parent() == this)
            action->deleteLater();
    }
    m_setPresetsMenu->setIcon(resourceIcon("add_preset.ico"));
    m_setPresetsMenu->setTitle(tr("Set quick preset"));

    QList<Preset *> slotList;
    g_quickPresets.sortedByPosition(slotList);
    // Empty slots are listed here, unlike in the play menu, since they are the natural targets.
    // The row number doubles as the slot position handed to storeAt, so the list has to hold one
    // record per position, without gaps.
    for (int i = 0; i < slotList.size(); ++i) {
        const Preset *slot = slotList.at(i);
        auto *action = new QAction(this);
        QString text;
        if (slot->isEmpty(true)) {
            emptyPresetText(text, i);
        } else {
            text = slot->stationName();
            truncateMenuText(text);
            setStationActionIcon(action, *slot);
        }
        action->setText(text);
        action->setStatusTip(tr("Click on a preset to set it. Presets can be reused."));
        action->setData(i);
        m_setPresetsMenu->addAction(action);
    }
    // Has to come after the loop, because it pairs slots and entries by index and needs the
    // complete menu.
    markEmptyPresetAccelerators();
}

void Vantrelo::slot_setPresetMenuShow()
{
    m_presetMenuOpen = true;
}

void Vantrelo::slot_setPresetMenuHide()
{
    m_presetMenuOpen = false;
}

void Vantrelo::markEmptyPresetAccelerators()
{
    if (!m_setPresetsMenu)
        return;
    QList<Preset *> slotList;
    g_quickPresets.sortedByPosition(slotList);
    const QList<QAction *> actions = m_setPresetsMenu->actions();
    // Stops at the shorter of the two lists, so a menu that does not match the slots is never read
    // past its end.
    for (int i = 0; i < slotList.size() && i < actions.size(); ++i) {
        if (!slotList.at(i)->isEmpty(true))
            continue;
        // Old marks are taken out first, which makes a repeated run harmless: "&C Preset" goes
        // back to "C Preset" and is then marked once again.
        QString text = actions.at(i)->text().remove(QLatin1Char('&'));
        if (text.isEmpty())
            continue;
        const QChar letter = text.at(0);
        text.replace(letter, QStringLiteral("&") + letter);
        actions.at(i)->setText(text);
    }
}

// Builds the menu on first use. The result is still null while the presets are shown as most
// popular, so callers have to test it.
QMenu *Vantrelo::setPresetMenu()
{
    if (!m_setPresetsMenu)
        createSetPresetsMenu();
    return m_setPresetsMenu;
}

// Removes entries whose slot is gone or empty and leaves the rest in place with their old text and
// order. New stations are not added; that takes createQuickPresetsMenu.
void Vantrelo::pruneQuickPresetsMenu()
{
    if (!m_quickPresetsMenu) {
        createQuickPresetsMenu();
        return;
    }
    for (QAction *action : m_quickPresetsMenu->actions()) {
        // Found through the owner link that createQuickPresetsMenu and slot_presetChanged set. An
        // entry without a link, such as "Nothing found", has no slot and is removed too.
        const PresetPtr slot = g_quickPresets.findByOwnerPtr(action);
        if (!slot || slot->isEmpty(true)) {
            m_quickPresetsMenu->removeAction(action);
            if (slot)
                slot->setOwner(nullptr);
            if (action->parent() == this)
                action->deleteLater();
        }
    }
}

bool Vantrelo::isQuickPresetId(const QString &stationId) const
{
    // Without this test a station that has no id would match any filled slot that has none either.
    if (stationId.isEmpty())
        return false;
    for (const PresetPtr &slot : g_quickPresets.list()) {
        if (slot && !slot->isEmpty(true) && slot->stationId() == stationId)
            return true;
    }
    return false;
}

// The id decides whenever there is one, so two stations of the same name with different ids are
// not duplicates. Names are compared, exactly and with case, only for a preset without an id.
bool Vantrelo::isQuickPreset(const Preset &preset) const
{
    if (!preset.stationId().isEmpty())
        return isQuickPresetId(preset.stationId());
    for (const PresetPtr &slot : g_quickPresets.list()) {
        if (slot && !slot->isEmpty(true) && slot->stationName() == preset.stationName())
            return true;
    }
    return false;
}

// The argument selects the kind of update in slot_presetChanged: null rebuilds both menus, an
// action refreshes or adds that single entry.
void Vantrelo::emitPresetChanged(QAction *action)
{
    emit signal_presetChanged(action);
}

// ---- what the preset entries do ---------------------------------------------

Preset Vantrelo::currentPresetStation() const
{
    Preset station;
    if (AppStream *stream = currentStream()) {
        station.setFromStation(stream->GetStation());
        // Named as the now-playing panel names it.
        const QString name = nowPlayingName(stream->GetDisplayName(), stream->GetHeaderName(), stream->isLastFM(),
                                            !stream->stationID().isEmpty());
        // A proper station name is kept. The now-playing name steps in only where the name is
        // missing or is really an address, recognised by "://".
        if (!name.isEmpty()
            && (station.stationName().isEmpty() || station.stationName().contains(QLatin1String("://"))))
            station.setStationName(name);
    }
    if (!station.isEmpty(false))
        return station;
    // The selected row of the current station list.
    if (m_activeStationTree) {
        // The cast gives null both for no selection and for a row that is not a station, and the
        // search then goes on to the Browse panel. A station row ends the search at once.
        if (auto *item = dynamic_cast<TreeStationItem *>(m_activeStationTree->currentItem())) {
            Preset selected;
            selected.setFromStationItem(*item);
            return selected;
        }
    }
    // Else the station chosen in the Browse panel's current list.
    if (TreeQuickSearchFrame *browse = browsePanel()) {
        if (TreeStations *list = browse->currentListView()) {
            if (const Preset *chosen = list->currentPreset())
                return *chosen;
        }
    }
    return station;
}

void Vantrelo::slot_presetButtonTriggered()
{
    if (!currentStream()) {
        showStatusMessage(tr("Play a station to add it to the quick presets"), 5000);
        return;
    }
    // The free-slot test comes first.
    const int slot = g_quickPresets.firstEmptyPosition();
    // Tested before the station is determined and the question is asked, so that the user does not
    // confirm something that has no room.
    if (slot < 0) {
        QT_EXT::msgInformation(tr("No more presets available"));
        return;
    }
    Preset station = currentPresetStation();
    if (station.isEmpty(false)) {
        QT_EXT::msgInformation(tr("You must select or play a station first"));
        return;
    }
    if (isQuickPreset(station)) {
        QT_EXT::msgInformation(station.stationName() + QStringLiteral("<br><br>")
                               + tr("The station already exists in your quick presets."));
        return;
    }
    if (QT_EXT::msgQuestionYesNo(tr("This will add <b>%1</b> to your presets. Continue?").arg(station.stationName()))
        != QT_EXT::MsgYes)
        return;
    const int stored = g_quickPresets.storeAt(slot, station);
    if (stored < 0) {
        QT_EXT::msgInformation(tr("Failed to add preset"));
        return;
    }
    // The new entry starts with just its slot index and object name. Picture, text and the link
    // from the slot are filled in by slot_presetChanged, which also puts an unknown action into
    // the menu.
    auto *action = new QAction(this);
    action->setData(stored);
    action->setObjectName(QStringLiteral("%1_%2").arg(QStringLiteral("action_Preset"), station.stationId()));
    emitPresetChanged(action);
}

void Vantrelo::slot_presetSetActionTriggered(QAction *action)
{
    if (m_treeMenuActive)
        return;
    const int slot = slotOf(action);
    if (slot < 0)
        return;
    Preset station = currentPresetStation();
    if (station.isEmpty(false)) {
        QT_EXT::msgInformation(tr("No station is currently active"));
        return;
    }
    // Only a station with an id is checked here; one without is stored even if a slot has the same
    // name. An occupied slot is overwritten without a question, as the entry's status tip
    // announces.
    if (!station.stationId().isEmpty() && isQuickPreset(station)) {
        QT_EXT::msgInformation(QStringLiteral("<b>") + station.stationName() + QStringLiteral("</b> ")
                               + tr("The station already exists in your quick presets."));
        return;
    }
    if (g_quickPresets.storeAt(slot, station) < 0) {
        // Silence here would leave the user guessing.
        QT_EXT::msgInformation(tr("Failed to add preset"));
        return;
    }
    // Both menus show the new content of the slot.
    emitPresetChanged(nullptr);
}

void Vantrelo::slot_presetPlayActionTriggered(QAction *action)
{
    const int slot = slotOf(action);
    if (slot < 0)
        return;
    const PresetPtr preset = g_quickPresets.atPosition(slot);
    if (!preset)
        return;
    if (preset->isEmpty(false)) {
        QT_EXT::msgInformation(tr("The selected preset failed to load"));
        return;
    }
    // Connecting works on a copy, so it does not depend on the slot's record, which may be
    // replaced in the meantime.
    const Preset station = *preset;
    connectPreset(station, true, true);
}

void Vantrelo::slot_presetChanged(QAction *action)
{
    if (!action) {
        createSetPresetsMenu();
        createQuickPresetsMenu();
        return;
    }
    const int slot = slotOf(action);
    const PresetPtr preset = slot < 0 ? PresetPtr() : g_quickPresets.atPosition(slot);
    // An action that is not in the menu yet stands for a newly filled slot. The set menu is
    // rebuilt as well, so that its "A Preset" gives way to the station's name.
    if (!m_quickPresetsMenu->actions().contains(action)) {
        createSetPresetsMenu();
        for (QAction *entry : m_quickPresetsMenu->actions()) {
            if (entry->objectName() == QLatin1String("actionPresetsNothingFound"))
                m_quickPresetsMenu->removeAction(entry);
        }
        // The entry goes to the end whatever the sort setting says; the next full rebuild puts it
        // in its place.
        m_quickPresetsMenu->addAction(action);
    }
    if (!preset)
        return;
    setStationActionIcon(action, *preset);
    QString text = preset->stationName();
    truncateMenuText(text);
    action->setText(text);
    action->setToolTip(preset->stationName());
    action->setStatusTip(preset->stationName());
    // The entry keeps the slot index; the slot knows its entry.
    preset->setOwner(action);
}

void Vantrelo::addToQuickPresetsById(const QString &stationId)
{
    const PresetPtr station = findFavoriteStation(stationId);
    if (!station) {
        QT_EXT::msgInformation(tr("Failed to find station"));
        return;
    }
    // The copy keeps the station unchanged while the message boxes further on run their own event
    // loop and favorites may be edited.
    const Preset copy = *station;
    addToQuickPresets(copy);
}

void Vantrelo::addToQuickPresets(const Preset &station)
{
    if (station.isEmpty(false))
        return;
    if (isQuickPresetId(station.stationId())) {
        QT_EXT::msgInformation(tr("The station already exists in your quick presets."));
        return;
    }
    if (g_quickPresets.firstEmptyPosition() < 0) {
        QT_EXT::msgInformation(tr("No more presets available"));
        return;
    }
    // No particular slot is asked for here: -1 is passed instead of a position. A negative result
    // means that nothing was stored.
    if (g_quickPresets.storeAt(-1, station) < 0) {
        QT_EXT::msgInformation(tr("Failed to add preset"));
        return;
    }
    // Asked only after the preset is stored, so answering No still leaves it among the quick
    // presets.
    if (!isFavoriteStation(station.stationId())
        && QT_EXT::msgQuestionYesNo(tr("Would you like to add the station to your favorites as well?"))
               == QT_EXT::MsgYes) {
        Preset copy(station);
        addToFavoritesPrompt(copy, false);
    }
    createSetPresetsMenu();
    createQuickPresetsMenu();
}

void Vantrelo::slot_sortQuickPresetMenu()
{
    AppSettings &settings = AppSettings::instance();
    settings.SetSortQuickPresetMenu(!settings.GetSortQuickPresetMenu());
    ui->actionSort_quick_preset_menu->setChecked(settings.GetSortQuickPresetMenu());
    // Only the play menu is rebuilt, since the set menu keeps slot order. While the presets are
    // shown as most popular, the toggle is saved but the order does not change.
    createQuickPresetsMenu();
}

void Vantrelo::slot_editPresets()
{
    // One dialog serves repeated calls until it is accepted; a second call brings the existing
    // window to the front with its unsaved edits.
    if (!m_presetsDialog) {
        m_presetsDialog = new PresetsDlg(this);
        connect(m_presetsDialog, &PresetsDlg::signal_Accepted, this, &Vantrelo::slot_presetsDlgAccepted);
    }
    m_presetsDialog->show();
    m_presetsDialog->raise();
    m_presetsDialog->activateWindow();
}

void Vantrelo::slot_presetsDlgAccepted()
{
    PresetsDlg *dialog = m_presetsDialog;
    if (!dialog)
        return;
    // The order is applied in place, so it needs no restart: the menus show
    // the new order at once.
    if (dialog->isChanged() || dialog->isOrderChanged()) {
        rebuildSetPresetsMenu();
        pruneQuickPresetsMenu();
        createQuickPresetsMenu();
    }
    // The member is cleared so that the next edit creates a new dialog. Deletion is deferred
    // because this slot runs inside a signal of that dialog, which must still exist when the slot
    // returns.
    m_presetsDialog = nullptr;
    dialog->deleteLater();
}

void Vantrelo::slot_editToolbarStations()
{
    ToolbarPresetsDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // New names and removed stations reached the buttons through the
    // dialog; a new order needs the buttons built again.
    if (dialog.isOrderChanged()) {
        // The old buttons go before the new ones are added, so the toolbar is filled from the
        // start in the new order.
        removeStationButtons(false);
        addStationButtons();
    }
}
