/*
 * Runs a list of schedules as a dialog around a TreeSchedule that holds copies of the stored
 * records. Edits stay in those copies until slot_Accepted writes them to the schedule list, but
 * the editor replaces system tasks straight away. slot_scheduleEdited therefore notes each stored
 * record in m_taskBefore before it renames the task. OK empties that map, while every way of
 * rejecting goes through reject, which uses it to make the earlier tasks again.
 */
#include "schedules/schedulelistdlg.h"

#include "buttonutils.h"
#include "core/mainwindowapi.h"
#include "formatting.h"
#include "messageboxes.h"
#include "schedules/scheduledlg.h"
#include "schedules/treeschedule.h"
#include "streams/schedulelist.h"
#include "taskscheduler.h"
#include "ui_schedulelistdlg.h"

#include <QPushButton>

ScheduleListDlg::ScheduleListDlg(QWidget *parent)
    : QDialog(parent)
    , m_form(std::make_unique<Ui::ScheduleListDlgClass>())
{
    m_form->setupUi(this);
    resize(630, 274);
    setWindowTitle(tr("Scheduled Recordings"));
    QT_EXT::addEllipsis(m_form->btNew);
    QT_EXT::addEllipsis(m_form->btEdit);
    QT_EXT::ButtonUtils().assignMnemonics({m_form->btNew, m_form->btEdit, m_form->btDelete});
    // Rows open the editor and keep their header as the page's tree does.
    m_form->treeSchedules->initHeader();
    connect(m_form->buttonBox, &QDialogButtonBox::accepted, this, &ScheduleListDlg::slot_Accepted);
    connect(m_form->buttonBox, &QDialogButtonBox::rejected, this, &ScheduleListDlg::slot_Rejected);
    connect(m_form->btNew, &QPushButton::clicked, m_form->treeSchedules, &TreeSchedule::newSchedule);
    connect(m_form->btEdit, &QPushButton::clicked, this, &ScheduleListDlg::slot_Edit);
    connect(m_form->btDelete, &QPushButton::clicked, this, &ScheduleListDlg::slot_Delete);
    connect(m_form->treeSchedules, &TreeSchedule::scheduleChanged, this, &ScheduleListDlg::slot_scheduleEdited);
    // Edit and Delete act on the current row: without one they are off.
    connect(m_form->treeSchedules, &QTreeWidget::currentItemChanged, this, &ScheduleListDlg::updateButtons);
    updateButtons();
}

void ScheduleListDlg::updateButtons()
{
    const bool row = m_form->treeSchedules->currentSchedule() != nullptr;
    m_form->btEdit->setEnabled(row);
    m_form->btDelete->setEnabled(row);
}

ScheduleListDlg::~ScheduleListDlg() = default;

void ScheduleListDlg::setSchedules(const QList<Schedule *> &schedules)
{
    m_form->treeSchedules->setSchedules(schedules, false);
    // Set again from the refilled tree, so the buttons do not depend on a change of the current
    // row being reported.
    updateButtons();
}

TreeSchedule *ScheduleListDlg::tree() const
{
    return m_form->treeSchedules;
}

void ScheduleListDlg::slot_Accepted()
{
    // The copies go into the list before the window is called, because storeCopies itself saves
    // nothing. The window is called even when no schedule was removed.
    m_form->treeSchedules->storeCopies(WindowObjects::schedules());
    QList<Schedule *> removed;
    m_form->treeSchedules->removedSchedules(removed);
    if (MainWindowApi *window = mainWindowApi())
        window->addOrRemoveSchedules(removed, true);
    // The edited tasks now belong to the stored schedules; an entry left here would be rolled back
    // by a later reject.
    m_taskBefore.clear();
    accept();
}

void ScheduleListDlg::slot_Rejected()
{
    reject();
}

void ScheduleListDlg::reject()
{
    // Runs before the base closes the dialog, so a message about a task that could not be made
    // still has this dialog as its parent.
    restoreTasks();
    QDialog::reject();
}

void ScheduleListDlg::slot_scheduleEdited(Schedule *schedule)
{
    ScheduleList *list = WindowObjects::schedules();
    Schedule *stored = schedule && list ? list->findSchedule(schedule->id()) : nullptr;
    // Takes the null sent for a removal, a schedule no longer in the list, and an edit that kept
    // the task name: none of them needs a note for Cancel.
    if (!stored || stored->externalName() == schedule->externalName())
        return;
    // Only the first change is noted. If a task goes from A to B and then to C, the map keeps the
    // record with A while the stored one names C, so Cancel replaces C by A's settings.
    if (!m_taskBefore.contains(stored->id()))
        m_taskBefore.insert(stored->id(), *stored);
    // Its old task is gone: the record names the one that is there, so a
    // removal before OK deletes that one.
    stored->setExternalName(schedule->externalName());
    stored->setAutoStart(schedule->autoStart());
    list->save();
}

void ScheduleListDlg::restoreTasks()
{
    ScheduleList *list = WindowObjects::schedules();
    if (!list || m_taskBefore.isEmpty())
        return;
    for (auto it = m_taskBefore.begin(); it != m_taskBefore.end(); ++it) {
        Schedule *stored = list->findSchedule(it.key());
        if (!stored)
            continue; // removed meanwhile, with the task it named
        // A working copy: writeTask changes its external name, and the stored record takes only
        // the resulting name and auto start below. Its other values were not touched by the edit.
        Schedule before = it.value();
        const QString current = stored->externalName();
        if (before.autoStart()) {
            QString error;
            if (!ScheduleDlg::writeTask(before, current, &error)) {
                // A task for the edited times would start the program when
                // the schedule does not fire: it goes too.
                if (!current.isEmpty())
                    QT_EXT::TaskScheduler().deleteTask(current);
                before.setExternalName(QString());
                before.setAutoStart(false);
                QT_EXT::msgInformation(tr("Failed to create scheduled task") + QStringLiteral(".\n") + error,
                                       QString(), this);
            }
        } else {
            // The schedule had no auto start before the edit, so a task named now came from the
            // edit and is deleted.
            if (!current.isEmpty())
                QT_EXT::TaskScheduler().deleteTask(current);
            before.setExternalName(QString());
        }
        stored->setExternalName(before.externalName());
        stored->setAutoStart(before.autoStart());
    }
    m_taskBefore.clear();
    list->save();
}

void ScheduleListDlg::slot_Edit()
{
    m_form->treeSchedules->editCurrent();
}

void ScheduleListDlg::slot_Delete()
{
    m_form->treeSchedules->removeCurrent();
}
