#pragma once

#include <QDialog>
#include <QList>

#include <memory>

namespace Ui {
class ScheduleListDlgClass;
}
class Schedule;
class TreeSchedule;

// "Scheduled Recordings": a list of schedules with Edit and Delete. Edits
// change the dialog's copies until OK; a deletion is applied to the
// schedule list at once and stays applied when the dialog is cancelled.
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

private:
    std::unique_ptr<Ui::ScheduleListDlgClass> m_form;
};
