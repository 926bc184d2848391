#pragma once

#include "streams/schedule.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <memory>

namespace Ui {
class ScheduleListDlgClass;
}
class TreeSchedule;

// "Scheduled Recordings": a list of schedules with New, Edit and Delete
// (the last two only for a current row). Edits change the dialog's copies
// until OK; a new schedule and a deletion are applied to the schedule list
// at once and stay applied when the dialog is cancelled.
// The editor changes a schedule's system task at once: the stored record
// names the task that exists from then on, and Cancel makes the stored
// schedule's task again as it was.
class ScheduleListDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ScheduleListDlg(QWidget *parent = nullptr);
    ~ScheduleListDlg() override;

    // The tree shows copies of the schedules.
    void setSchedules(const QList<Schedule *> &schedules);
    TreeSchedule *tree() const;

public slots:
    void slot_Accepted();
    void slot_Rejected();
    void slot_Edit();
    void slot_Delete();
    // An edit accepted in the editor: the stored record takes the name of
    // the task the editor made in place of its own.
    void slot_scheduleEdited(Schedule *schedule);

    // Cancel, Escape or the window's close: the stored schedules get back
    // the tasks they had, then the dialog closes as rejected.
    void reject() override;

private:
    // The tasks of the stored schedules as they were before the editor
    // changed them.
    void restoreTasks();
    // Edit and Delete follow the current row.
    void updateButtons();

    std::unique_ptr<Ui::ScheduleListDlgClass> m_form;
    // Each stored schedule whose task an edit changed, as it was before.
    QHash<quint32, Schedule> m_taskBefore;
};
