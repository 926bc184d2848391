/*
 * Lets the user edit the quick presets without touching them until OK. Each row carries a pointer
 * to its live record; edits and removals are collected in the pending containers, while moves just
 * reorder the rows and set a flag. slot_Accept() runs applyChanges(), and applyTo() then writes
 * names, numbers, toolbars, removals and order into the records, in that sequence, and saves. If
 * saving fails, a snapshot puts the records back and the dialog stays open with its edits. The
 * pending state is dropped the next time the dialog is shown, not when it closes.
 */
#include "presetsdlg.h"

#include "buttonutils.h"
#include "core/programobjects.h"
#include "dialogs/editpresetdlg.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "presets/presets.h"
#include "settings/appsettings.h"
#include "widgets/comboboxbase.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>

#include <algorithm>

PresetsListView::PresetsListView(QWidget *parent)
    : QListWidget(parent)
{
}

QMimeData *PresetsListView::mimeData(const QList<QListWidgetItem *> items) const
{
    // Returning null for an empty selection or a row without a record means the view starts no
    // drag.
    if (items.isEmpty())
        return nullptr;
    const Preset *preset = PresetsDlg::presetOf(items.first());
    if (!preset)
        return nullptr;
    QByteArray bytes;
    // The id is written in QDataStream's format, not as plain text, so a drop target has to read
    // it back with a QDataStream as well.
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << preset->stationId();
    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/station_id"), bytes);
    return data;
}

PresetsDlg::PresetsDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgPresets"));
    setWindowTitle(tr("Presets"));
    resize(506, 433);
    auto *grid = new QGridLayout(this);
    m_list = new PresetsListView(this);
    m_list->setObjectName(QStringLiteral("listPresets"));
    m_list->setWordWrap(true);
    m_toolBarsLabel = new QLabel(tr("Toolbars"), this);
    m_toolBarsLabel->setObjectName(QStringLiteral("lblToolBars"));
    QFont bold = m_toolBarsLabel->font();
    bold.setBold(true);
    m_toolBarsLabel->setFont(bold);
    m_toolBars = new ComboBoxToolBars(this);
    m_toolBars->setObjectName(QStringLiteral("cbToolBars"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_down = new QPushButton(tr("Down"), this);
    m_down->setObjectName(QStringLiteral("btDown"));
    m_up = new QPushButton(tr("Up"), this);
    m_up->setObjectName(QStringLiteral("btUp"));
    m_edit = new QPushButton(tr("Edit"), this);
    m_edit->setObjectName(QStringLiteral("btEdit"));
    m_delete = new QPushButton(tr("Remove"), this);
    m_delete->setObjectName(QStringLiteral("btDelete"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_buttonBox);
    row->addWidget(m_down);
    row->addWidget(m_up);
    row->addWidget(m_edit);
    row->addWidget(m_delete);
    row->addStretch(1);
    grid->addWidget(m_list, 0, 0);
    grid->addWidget(m_toolBarsLabel, 1, 0);
    grid->addWidget(m_toolBars, 2, 0);
    grid->addLayout(row, 3, 0);
    setTabOrder(m_list, m_toolBars);
    setTabOrder(m_toolBars, m_buttonBox);
    setTabOrder(m_buttonBox, m_down);
    setTabOrder(m_down, m_up);
    setTabOrder(m_up, m_edit);
    setTabOrder(m_edit, m_delete);
    // OK closes the dialog only once the changes are saved (slot_Accept).
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    QT_EXT::ButtonUtils mnemonics;
    mnemonics.assignMnemonics({m_edit, m_delete, m_up, m_down});
    // The dots are added after the mnemonics are assigned, and only if the translated text does
    // not already end with them.
    if (!m_edit->text().endsWith(QLatin1String("...")))
        m_edit->setText(m_edit->text() + QStringLiteral("..."));

    m_toolBarsLabel->hide();
    m_toolBars->hide();

    connect(m_list, &QListWidget::itemDoubleClicked, this, &PresetsDlg::slot_DoubleClicked);
    connect(m_edit, &QPushButton::clicked, this, &PresetsDlg::slot_Edit);
    connect(m_delete, &QPushButton::clicked, this, &PresetsDlg::slot_Delete);
    connect(m_up, &QPushButton::clicked, this, &PresetsDlg::slot_Up);
    connect(m_down, &QPushButton::clicked, this, &PresetsDlg::slot_Down);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &PresetsDlg::slot_Accept);

    // Sorting has to stay off: moveUp() and moveDown() insert at exact rows, and applyTo() takes
    // the row order as the new preset order.
    m_list->setSortingEnabled(false);
    m_list->setDragEnabled(true);
    m_list->setIconSize(iconSize);

    // While the quick presets menu is sorted by name there is no manual order.
    const bool manualOrder = !AppSettings::instance().GetSortQuickPresetMenu();
    m_up->setEnabled(manualOrder);
    m_down->setEnabled(manualOrder);

    // Centres the dialog by subtracting its own middle from the screen's: with 506 by 433 on a
    // 1920 by 1080 work area at the origin, (959, 539) minus (252, 216) puts the corner at (707,
    // 323).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

PresetsDlg::~PresetsDlg() = default;

Preset *PresetsDlg::presetOf(const QListWidgetItem *item)
{
    // The row holds the bare address as a number and owns nothing, so the result is usable only
    // while the record is alive; applyTo() checks that before it writes.
    return item ? reinterpret_cast<Preset *>(item->data(Qt::UserRole).toULongLong()) : nullptr;
}

void PresetsDlg::clearPending()
{
    pendingNames.clear();
    pendingShortcuts.clear();
    pendingToolbars.clear();
    pendingDeletions.clear();
    m_changed = false;
    m_orderChanged = false;
}

void PresetsDlg::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Starting afresh on those would throw away edits the user has not confirmed yet.
    if (!event->spontaneous()) {
        clearPending();
        fillList();
    }
    QDialog::showEvent(event);
}

void PresetsDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
}

void PresetsDlg::fillList()
{
    m_list->clear();
    QList<Preset *> ordered;
    g_quickPresets.sortedByPosition(ordered);
    for (Preset *preset : qAsConst(ordered)) {
        // Empty slots get no row, so the row number and a preset's position can differ; applyTo()
        // places the slots left out here behind the visible ones.
        if (preset && !preset->isEmpty(true))
            addPresetItem(preset);
    }
}

void PresetsDlg::addPresetItem(Preset *preset)
{
    if (!preset)
        return;
    QString text;
    // Zero stands for no number; with number 3 the row reads "3. " followed by the station name.
    if (preset->shortcut() != 0)
        text = QStringLiteral("%1. ").arg(preset->shortcut());
    text += preset->stationName();
    auto *item = new QListWidgetItem(QIcon(preset->iconPath()), text);
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(preset)));
    item->setSizeHint(iconSize);
    m_list->addItem(item);
}

void PresetsDlg::editCurrent()
{
    if (QListWidgetItem *item = m_list->currentItem())
        editItem(item);
}

void PresetsDlg::deleteCurrent()
{
    if (QListWidgetItem *item = m_list->currentItem())
        deleteItem(item);
}

void PresetsDlg::editItem(QListWidgetItem *item)
{
    Preset *preset = presetOf(item);
    if (!preset)
        return;
    QList<int> used;
    g_quickPresets.shortcuts(used);
    // A pending value goes before the record's own here and below, so opening the same preset
    // twice before OK shows the first edit again.
    const QString oldToolbar = pendingToolbars.value(preset, preset->toolbar());
    EditPresetDlg dialog(used, oldToolbar, this);
    dialog.setName(pendingNames.value(preset, preset->stationName()));
    dialog.setShortcut(pendingShortcuts.value(preset, preset->shortcut()));
    if (dialog.exec() != QDialog::Accepted || dialog.name().isEmpty())
        return;
    // Number and toolbar wait for OK like the name does.
    pendingShortcuts.insert(preset, dialog.shortcut());
    if (dialog.toolbar() != oldToolbar) {
        pendingToolbars.insert(preset, dialog.toolbar());
        // A change of toolbar also counts as a change of order, which makes applyTo() renumber the
        // positions.
        m_orderChanged = true;
    }
    // Stored even if the name is the same as before, so confirming the edit dialog is enough to
    // make applyTo() save.
    pendingNames.insert(preset, dialog.name());
    item->setText(dialog.name());
}

bool PresetsDlg::isToolbarAction(const QObject *action)
{
    const auto *entry = qobject_cast<const QAction *>(action);
    if (!entry)
        return false;
    // An action knows the widgets it was added to; one that sits in menus alone does not count as
    // being on a toolbar.
    const QList<QWidget *> widgets = entry->associatedWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [](QWidget *w) { return qobject_cast<QToolBar *>(w); });
}

void PresetsDlg::removeToolbarAction(QObject *action)
{
    auto *entry = qobject_cast<QAction *>(action);
    if (!entry)
        return;
    bool onToolbar = false;
    // associatedWidgets() returns a copy of the list, which is why actions can be taken off
    // toolbars while the loop is running.
    for (QWidget *widget : entry->associatedWidgets()) {
        if (auto *bar = qobject_cast<QToolBar *>(widget)) {
            bar->removeAction(entry);
            onToolbar = true;
        }
    }
    // The button of a removed station goes with it; kept off every toolbar
    // it would live on unseen.
    if (onToolbar)
        entry->deleteLater();
}

void PresetsDlg::deleteItem(QListWidgetItem *item)
{
    Preset *preset = presetOf(item);
    if (!preset)
        return;
    // Asked before anything is recorded, so any answer but yes leaves both the row and the pending
    // removals as they were.
    if (warnToolbarUse && preset->owner() && isToolbarAction(preset->owner())) {
        const QString text = tr("This preset is currently in use by a toolbar. If you continue it will be deleted "
                                "from the toolbar.")
            + QStringLiteral("<br><br><b>") + tr("Continue?") + QStringLiteral("</b>");
        if (QT_EXT::msgQuestionYesNo(text, QString(), this) != QT_EXT::MsgYes)
            return;
    }
    // Only the row goes now. The record stays filled until applyTo(), so Cancel brings the preset
    // back at the next showing. takeItem() hands the item over to the caller, hence the delete.
    pendingDeletions.append(preset);
    delete m_list->takeItem(m_list->row(item));
}

void PresetsDlg::moveUp()
{
    const int row = m_list->currentRow();
    // Covers the first row as well as -1, which the list reports when no row is current.
    if (row <= 0)
        return;
    QListWidgetItem *item = m_list->takeItem(row);
    m_list->insertItem(row - 1, item);
    // Taking the item out moves the current row to a neighbour, so it is set back; otherwise a
    // second click would move a different preset.
    m_list->setCurrentItem(item);
    m_orderChanged = true;
}

void PresetsDlg::moveDown()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_list->count() - 1)
        return;
    QListWidgetItem *item = m_list->takeItem(row);
    // Once the item is out, the rows below it have moved up by one, so row + 1 lies behind the
    // former neighbour: moving A in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
    m_list->insertItem(row + 1, item);
    m_list->setCurrentItem(item);
    m_orderChanged = true;
}

void PresetsDlg::applyChanges()
{
    applyTo(g_quickPresets);
}

namespace {

// The menu or toolbar entry that shows a preset carries its name.
void showNameOnOwner(const Preset *preset)
{
    // The cast also covers a preset without an owner and an owner that is no action; both are left
    // alone.
    if (auto *action = qobject_cast<QAction *>(preset->owner())) {
        action->setText(preset->stationName());
        action->setToolTip(preset->stationName());
        action->setStatusTip(preset->stationName());
    }
}

// What the list held before the pending changes were written into it, to
// put back when the list cannot be saved.
struct ListSnapshot {
    // One entry with a copy of its contents. The copy is needed because applyTo() writes into the
    // records themselves, so keeping the pointers alone would keep the changed values. The number
    // is held separately and set again after the copy is assigned back.
    struct Record {
        PresetPtr entry;
        Preset values;
        int shortcut;
    };
    PresetMap entries;
    QList<Record> records;

    explicit ListSnapshot(Presets &list)
        : entries(list.list())
    {
        for (const PresetPtr &entry : qAsConst(entries)) {
            if (entry)
                records.append({entry, *entry, entry->shortcut()});
        }
    }

    void restore(Presets &list) const
    {
        // The map gets its old keys back first, then every record is refilled in place. As the
        // records stay the same objects, the rows and the pending containers still point at the
        // right ones for the next try.
        list.list() = entries;
        for (const Record &record : records) {
            *record.entry = record.values;
            record.entry->setShortcut(record.shortcut);
            showNameOnOwner(record.entry.data());
        }
    }
};

} // namespace

int PresetsDlg::applyTo(Presets &list)
{
    m_saveFailed = false;
    m_saveError.clear();
    // Only records that are still in the list are touched.
    auto live = [&list](Preset *preset) {
        // Compares addresses and never looks into the given pointer, so it can also be asked about
        // a record that no longer exists.
        for (const PresetPtr &entry : list.list()) {
            if (entry.data() == preset)
                return true;
        }
        return false;
    };
    // Has to be taken before the first write below, or a failed save would restore values that
    // were already changed.
    const ListSnapshot before(list);
    const bool wasChanged = m_changed;
    for (auto it = pendingNames.constBegin(); it != pendingNames.constEnd(); ++it) {
        Preset *preset = it.key();
        if (!live(preset))
            continue;
        preset->setStationName(it.value());
        showNameOnOwner(preset);
        m_changed = true;
    }
    for (auto it = pendingShortcuts.constBegin(); it != pendingShortcuts.constEnd(); ++it) {
        // editItem() stores a number each time it is confirmed, so only a number that really
        // differs counts as a change here.
        if (live(it.key()) && it.key()->shortcut() != it.value()) {
            it.key()->setShortcut(it.value());
            m_changed = true;
        }
    }
    for (auto it = pendingToolbars.constBegin(); it != pendingToolbars.constEnd(); ++it) {
        if (live(it.key())) {
            it.key()->setToolbar(it.value());
            m_changed = true;
        }
    }
    // The toolbar buttons of removed presets go only once the list is saved.
    QList<QPointer<QObject>> removedOwners;
    // Runs after the edits above, so a preset that was renamed and then removed ends up empty. The
    // owner is read before clear() and held through a QPointer, which turns null if the action is
    // destroyed in the meantime. The position is put back so that the emptied slot keeps its
    // place.
    for (Preset *preset : qAsConst(pendingDeletions)) {
        if (!live(preset))
            continue;
        if (preset->owner())
            removedOwners << preset->owner();
        const int position = preset->position();
        // The record itself is emptied: a menu entry that still points at
        // its slot finds an empty slot, never a freed record.
        preset->clear();
        preset->setPosition(position);
        m_changed = true;
    }
    if (m_orderChanged) {
        // The rows' records take the first positions in row order, the slots
        // not shown (empty ones) the rest; every record stays where it lives.
        QList<Preset *> ordered;
        // With A, B, an empty slot and C at positions 0 to 3 and the rows moved to C, A, B, the
        // result is C 0, A 1, B 2 and the empty slot 3.
        for (int row = 0; row < m_list->count(); ++row) {
            Preset *preset = presetOf(m_list->item(row));
            if (preset && live(preset) && !ordered.contains(preset))
                ordered << preset;
        }
        QList<Preset *> rest;
        list.sortedByPosition(rest);
        for (Preset *preset : qAsConst(rest)) {
            if (!ordered.contains(preset))
                ordered << preset;
        }
        PresetMap &entries = list.list();
        QList<PresetPtr> shared;
        for (Preset *preset : qAsConst(ordered)) {
            for (const PresetPtr &entry : qAsConst(entries)) {
                if (entry.data() == preset) {
                    shared << entry;
                    break;
                }
            }
        }
        // The shared pointers collected above keep the records alive while the map is empty.
        // Afterwards each key is the decimal text of its record's position, so the two agree
        // again.
        entries.clear();
        for (int i = 0; i < shared.size(); ++i) {
            shared.at(i)->setPosition(i);
            entries.insert(QString::number(i), shared.at(i));
        }
        m_changed = true;
    }
    // This 0 comes with m_saveFailed still false, which is how slot_Accept() tells "nothing to do"
    // from a failed save, which also returns 0.
    if (!m_changed)
        return 0;
    if (!list.save()) {
        // Nothing of this showing reaches the list: it stays as the file
        // has it, and the dialog keeps the edits for another try.
        m_saveFailed = true;
        m_saveError = list.filePath().toHtmlEscaped() + QStringLiteral("<br><br><b>")
            + list.writeError().toHtmlEscaped() + QStringLiteral("</b>");
        before.restore(list);
        // The flag goes back with the records, while the pending containers and m_orderChanged
        // stay untouched, so the next OK goes through the same changes again.
        m_changed = wasChanged;
        return 0;
    }
    for (const QPointer<QObject> &owner : qAsConst(removedOwners)) {
        if (owner)
            removeToolbarAction(owner);
    }
    return 1;
}

void PresetsDlg::slot_Edit()
{
    editCurrent();
}

void PresetsDlg::slot_Delete()
{
    deleteCurrent();
}

void PresetsDlg::slot_Up()
{
    moveUp();
    // The click gave the focus to the button; handing it back lets the user go on in the list with
    // the keyboard.
    m_list->setFocus();
}

void PresetsDlg::slot_Down()
{
    moveDown();
    m_list->setFocus();
}

void PresetsDlg::slot_Accept()
{
    // applyChanges() returns nothing, so the outcome is read from m_saveFailed, which applyTo()
    // resets at its start. A derived class that replaces applyChanges() has to keep that flag up
    // to date.
    applyChanges();
    if (m_saveFailed) {
        // A list that could not be saved is not taken as done: the dialog
        // stays open with what the user changed.
        QT_EXT::msgError(tr("Unable to save file.") + QStringLiteral("<br><br>") + m_saveError, QString(), this);
        return;
    }
    // The dialog is closed before the signal goes out, so whoever listens finds the list saved and
    // the dialog done.
    accept();
    emit signal_Accepted();
}

void PresetsDlg::slot_DoubleClicked(QListWidgetItem *item)
{
    // Works on the row that was clicked, whereas the Edit button takes the current one.
    editItem(item);
}
