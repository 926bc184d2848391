#include "toolbarpresetsdlg.h"

#include "busycursor.h"
#include "core/programobjects.h"
#include "presets/preset.h"
#include "presets/presets.h"
#include "widgets/comboboxbase.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QWidgetAction>

namespace {

// The list's shared entry of a record, or null when the list no longer
// holds it.
PresetPtr entryOf(Presets &list, const Preset *preset)
{
    for (const PresetPtr &entry : list.list()) {
        if (entry.data() == preset)
            return entry;
    }
    return PresetPtr();
}

// A renamed station's button shows the new name.
void showNameOnButton(const Preset &preset)
{
    auto *action = qobject_cast<QAction *>(preset.owner());
    if (!action)
        return;
    const QString name = preset.stationName().left(50);
    action->setText(name);
    action->setToolTip(name);
    action->setStatusTip(name);
    if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
        if (QWidget *button = widgetAction->defaultWidget()) {
            button->setProperty("text", name);
            button->setToolTip(name);
            button->setStatusTip(name);
        }
    }
}

} // namespace

ToolbarPresetsDlg::ToolbarPresetsDlg(QWidget *parent)
    : PresetsDlg(parent)
{
    setObjectName(QStringLiteral("dlgToolbarPresets"));
    setWindowTitle(tr("Station Buttons"));
    m_up->setEnabled(true);
    m_down->setEnabled(true);
    m_list->setDragEnabled(false);
    // Removing a button here is what the user asked for: no question.
    warnToolbarUse = false;
    m_toolBarsLabel->show();
    m_toolBars->show();
    connect(m_toolBars, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ToolbarPresetsDlg::slot_cbToolBarsIndexChanged);
    slot_cbToolBarsIndexChanged(m_toolBars->currentIndex());
}

void ToolbarPresetsDlg::fillList()
{
    m_toolbarPresetMap.clear();
    for (int i = 0; i < m_toolBars->count(); ++i) {
        QToolBar *bar = m_toolBars->toolBarAt(i);
        if (!bar)
            continue;
        QList<Preset *> stations;
        g_toolbarPresets.presetsForToolbar(bar, stations);
        m_toolbarPresetMap.insert(bar, stations);
    }
    // Every showing starts from the list as it is.
    m_currentToolBarIndex = -1;
    slot_cbToolBarsIndexChanged(m_toolBars->currentIndex());
}

void ToolbarPresetsDlg::keepShownOrder()
{
    QToolBar *bar = m_toolBars->toolBarAt(m_currentToolBarIndex);
    if (!bar)
        return;
    QList<Preset *> rows;
    for (int row = 0; row < m_list->count(); ++row) {
        if (Preset *preset = presetOf(m_list->item(row)))
            rows << preset;
    }
    m_toolbarPresetMap.insert(bar, rows);
}

void ToolbarPresetsDlg::slot_cbToolBarsIndexChanged(int index)
{
    const QT_EXT::BusyCursor busy(Qt::WaitCursor);
    if (m_currentToolBarIndex >= 0)
        keepShownOrder();
    QToolBar *bar = m_toolBars->toolBarAt(index);
    if (!bar)
        return;
    QList<Preset *> stations;
    if (m_toolbarPresetMap.contains(bar))
        stations = m_toolbarPresetMap.value(bar);
    else
        g_toolbarPresets.presetsForToolbar(bar, stations);
    m_list->clear();
    for (Preset *preset : qAsConst(stations)) {
        if (preset && !preset->isEmpty(true))
            addPresetItem(preset);
    }
    m_currentToolBarIndex = index;
}

void ToolbarPresetsDlg::applyChanges()
{
    applyTo(g_toolbarPresets);
}

int ToolbarPresetsDlg::applyTo(Presets &list)
{
    m_saveFailed = false;
    m_saveError.clear();
    keepShownOrder();
    // What the list holds now, to put back when it cannot be saved.
    const PresetMap entriesBefore = list.list();
    QList<QPair<PresetPtr, Preset>> valuesBefore;
    for (const PresetPtr &entry : entriesBefore) {
        if (entry)
            valuesBefore.append({entry, *entry});
    }
    bool changed = false;

    for (auto it = pendingNames.constBegin(); it != pendingNames.constEnd(); ++it) {
        if (const PresetPtr entry = entryOf(list, it.key())) {
            entry->setStationName(it.value());
            changed = true;
        }
    }
    // A station moved to another toolbar names it by its object name, as
    // every toolbar station does.
    for (auto it = pendingToolbars.constBegin(); it != pendingToolbars.constEnd(); ++it) {
        const PresetPtr entry = entryOf(list, it.key());
        if (!entry)
            continue;
        QString name = it.value();
        for (int i = 0; i < m_toolBars->count(); ++i) {
            QToolBar *bar = m_toolBars->toolBarAt(i);
            if (bar && bar->windowTitle() == it.value() && !bar->objectName().isEmpty())
                name = bar->objectName();
        }
        entry->setToolbar(name);
        changed = true;
    }
    // Removed stations leave the list by their own record, never by a
    // position another toolbar's station may share.
    QList<QPointer<QObject>> removedOwners;
    for (Preset *preset : qAsConst(pendingDeletions)) {
        const PresetPtr entry = entryOf(list, preset);
        if (!entry)
            continue;
        if (entry->owner())
            removedOwners << entry->owner();
        PresetMap &entries = list.list();
        for (auto e = entries.begin(); e != entries.end();) {
            if (e.value() == entry)
                e = entries.erase(e);
            else
                ++e;
        }
        changed = true;
    }
    if (m_orderChanged) {
        // Each listed toolbar's stations take the positions 0, 1, 2, ... in
        // the order the user gave them; a station moved to another toolbar
        // goes after that toolbar's own. Stations of toolbars the chooser
        // does not list keep theirs.
        for (int i = 0; i < m_toolBars->count(); ++i) {
            QToolBar *bar = m_toolBars->toolBarAt(i);
            if (!bar)
                continue;
            auto onBar = [bar](const Preset *p) {
                return p->toolbar() == bar->objectName() || p->toolbar() == bar->windowTitle();
            };
            QList<PresetPtr> ordered;
            for (Preset *preset : m_toolbarPresetMap.value(bar)) {
                const PresetPtr entry = entryOf(list, preset);
                if (entry && onBar(entry.data()) && !ordered.contains(entry))
                    ordered << entry;
            }
            for (auto other = m_toolbarPresetMap.constBegin(); other != m_toolbarPresetMap.constEnd(); ++other) {
                if (other.key() == bar)
                    continue;
                for (Preset *preset : other.value()) {
                    const PresetPtr entry = entryOf(list, preset);
                    if (entry && onBar(entry.data()) && !ordered.contains(entry))
                        ordered << entry;
                }
            }
            for (int position = 0; position < ordered.size(); ++position)
                ordered.at(position)->setPosition(position);
        }
        changed = true;
    }
    if (!changed)
        return 0;
    m_changed = true;
    if (!list.save()) {
        // The list stays as the file has it; the dialog keeps the edits.
        m_saveFailed = true;
        m_saveError = list.filePath().toHtmlEscaped() + QStringLiteral("<br><br><b>")
            + list.writeError().toHtmlEscaped() + QStringLiteral("</b>");
        list.list() = entriesBefore;
        for (const auto &record : qAsConst(valuesBefore))
            *record.first = record.second;
        return 0;
    }
    for (auto it = pendingNames.constBegin(); it != pendingNames.constEnd(); ++it) {
        if (const PresetPtr entry = entryOf(list, it.key()))
            showNameOnButton(*entry);
    }
    for (const QPointer<QObject> &owner : qAsConst(removedOwners)) {
        if (owner)
            removeToolbarAction(owner);
    }
    return 1;
}
