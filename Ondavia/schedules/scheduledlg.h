#pragma once

#include "streams/schedule.h"

#include <QDialog>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;

// The dialog in which the user sets up a schedule for a station or changes a
// stored one. On OK it checks the input, writes it into its record and, when
// asked, creates the system task that starts the program with "/scheduled"
// at the schedule's time. It stores nothing: the caller takes schedule()
// after OK and hands it to the schedule list.
class ScheduleDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ScheduleDlg(QWidget *parent = nullptr);
    ~ScheduleDlg() override;

    // A new schedule for the station.
    void setPreset(const Preset &station);
    // A stored schedule, for editing.
    void setSchedule(const Schedule &schedule);
    // The edited record; valid after the dialog was accepted.
    const Schedule &schedule() const { return m_schedule; }

    void accept() override;

    // Makes the system task that starts the program for the schedule, in
    // place of the task named previous (kept when the new one cannot be
    // made); the schedule's external name becomes the new task's. False,
    // with the scheduler's text in error, when it could not be made.
    static bool writeTask(Schedule &schedule, const QString &previous, QString *error);

public Q_SLOTS:
    void slot_Accepted();
    void slot_recTypesSelectionChanged(int index);
    void slot_freqSelectionChanged(int index);
    void slot_calendarSelectionChanged();

private:
    void buildForm();
    // Creates (or replaces) the record's system task; false, with the
    // message shown, when it could not.
    bool updateTask();

    Schedule m_schedule;

    QLabel *m_lblStartDate = nullptr;
    QLabel *m_lblStartTime = nullptr;
    QCalendarWidget *m_calendarWidget = nullptr;
    QTimeEdit *m_timeEdit = nullptr;
    QLabel *m_lblDuration = nullptr;
    QLabel *m_lblHours = nullptr;
    QLabel *m_lblMinutes = nullptr;
    QSpinBox *m_sbHours = nullptr;
    QSpinBox *m_sbMinutes = nullptr;
    QLabel *m_lblFrequency = nullptr;
    QComboBox *m_cbFrequency = nullptr;
    QTreeWidget *m_treeDays = nullptr;
    QLabel *m_lblRecTypes = nullptr;
    QComboBox *m_cbRecTypes = nullptr;
    QLabel *m_lblTimedSplit = nullptr;
    QSpinBox *m_sbSplitMins = nullptr;
    QLabel *m_lblFilePrefix = nullptr;
    QLineEdit *m_teFilePrefix = nullptr;
    QLabel *m_lblEndAction = nullptr;
    QComboBox *m_cbEndAction = nullptr;
    QCheckBox *m_chkAutoStart = nullptr;
    QCheckBox *m_chkPlayOnly = nullptr;
    QCheckBox *m_chkMuteVolume = nullptr;
    QLabel *m_lblHelp = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
