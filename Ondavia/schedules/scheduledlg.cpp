/*
 * Edits one recording schedule and keeps the matching task of the system's scheduler in step with
 * it. The constructor builds the form and fills in defaults; setPreset() or setSchedule() then
 * loads a station or an existing schedule into m_schedule and the widgets. On OK, accept() copies
 * the widgets back into m_schedule, checks start and duration, and calls updateTask(), which
 * creates, replaces or deletes the task through writeTask() or directly. The dialog closes only if
 * all of this succeeds; otherwise it stays open with the user's input.
 */
#include "scheduledlg.h"

#include "environment.h"
#include "messageboxes.h"
#include "settings/appsettings.h"
#include "settings/clangmanager.h"
#include "taskscheduler.h"
#include "services/systemshutdown.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>

namespace {

QLabel *sectionLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Hands the widget back with its own type, so that creating, naming and assigning it fit in one
// expression.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// findData() gives -1 for a value the box does not hold, and setting that index leaves the box
// with no selection. currentData().toInt() then yields 0 in accept().
void selectData(QComboBox *box, int value)
{
    box->setCurrentIndex(box->findData(value));
}

} // namespace

ScheduleDlg::ScheduleDlg(QWidget *parent) : QDialog(parent)
{
    // Comes first, because everything below works on the widgets it creates.
    buildForm();

    m_schedule.clear();
    // Empties the text that buildForm() gave the label; accept() uses the label later for its
    // message about the start time.
    m_lblHelp->clear();

    connect(m_calendarWidget, &QCalendarWidget::selectionChanged, this,
            &ScheduleDlg::slot_calendarSelectionChanged);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &ScheduleDlg::slot_Accepted);
    // Both boxes are connected while still empty. The first addItem() makes index 0 current and
    // emits the signal, so the slots set the enabled state of the day list and the split minutes
    // without a further call.
    connect(m_cbFrequency, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScheduleDlg::slot_freqSelectionChanged);
    connect(m_cbRecTypes, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScheduleDlg::slot_recTypesSelectionChanged);

    const QDateTime now = QT_EXT::clock();
    m_calendarWidget->setFocus();
    m_calendarWidget->setSelectedDate(now.date());
    // Proposes a start five minutes ahead: at 14:10 the field shows 14:15.
    m_timeEdit->setTime(now.time().addSecs(300));

    // With these ranges the longest duration is 23 * 3600 + 59 * 60 = 86,340 seconds, one minute
    // short of a day.
    m_sbHours->setRange(0, 23);
    m_sbMinutes->setRange(0, 59);
    // A new schedule records for an hour unless the user says otherwise: a
    // duration of none would record until someone stops it.
    m_sbHours->setValue(1);
    m_sbMinutes->setValue(0);

    m_cbFrequency->addItem(tr("One time"), int(Schedule::OneTime));
    m_cbFrequency->addItem(tr("Daily"), int(Schedule::Daily));
    m_cbFrequency->addItem(tr("Weekly"), int(Schedule::Weekly));

    m_lblTimedSplit->setText(QStringLiteral("%1 (%2)").arg(tr("Timed split"), tr("minutes")));

    static const char *const dayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    const CLangManager &lang = CLangManager::instance();
    const QLocale locale = QLocale::system();
    // Days run from 1 for Monday to 7 for Sunday, as in QDate and QLocale, hence the day - 1 for
    // the array. A name comes from the program's translations if they have one, otherwise from the
    // system locale.
    for (int day = 1; day <= 7; ++day) {
        const char *english = dayNames[day - 1];
        const QString text = lang.hasTranslation(english) ? lang.translate(english)
                                                          : locale.dayName(day, QLocale::LongFormat);
        auto *item = new QTreeWidgetItem(m_treeDays, QStringList(text));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // The day number travels with the row; setSchedule() and accept() read it from here and do
        // not depend on the row's position or text.
        item->setData(0, Qt::UserRole, day);
    }

    m_chkAutoStart->setChecked(true);

    for (const int action : {int(Schedule::StopPlaying), int(Schedule::Sleep), int(Schedule::Hibernate),
                             int(Schedule::ExitProgram)})
        m_cbEndAction->addItem(SystemShutdown::actionMenuText(action), action);

    m_calendarWidget->setFirstDayOfWeek(locale.firstDayOfWeek());
    // Called by hand, because selecting a date the calendar already shows as selected emits no
    // signal and the label would keep its plain caption.
    slot_calendarSelectionChanged();

    m_cbRecTypes->addItem(tr("Split songs"), int(Schedule::SplitSongs));
    m_cbRecTypes->addItem(tr("No splitting"), int(Schedule::NoSplitting));
}

ScheduleDlg::~ScheduleDlg() = default;

// Creates and places the widgets but leaves the lists empty and most values unset; the constructor
// does the rest. The calendar covers rows 1 to 7 of column 0, beside the time, duration, frequency
// and day fields in columns 1 to 3.
void ScheduleDlg::buildForm()
{
    setObjectName(QStringLiteral("ScheduleDlg"));
    setWindowTitle(tr("Schedule"));
    resize(511, 463);
    auto *grid = new QGridLayout(this);

    m_lblStartDate = sectionLabel(tr("Start Date"), "lblStartDate", this);
    m_lblStartTime = sectionLabel(tr("Start Time"), "lblStartTime", this);
    grid->addWidget(m_lblStartDate, 0, 0);
    grid->addWidget(m_lblStartTime, 0, 1, 1, 3);

    m_calendarWidget = named(new QCalendarWidget(this), "calendarWidget");
    m_calendarWidget->setGridVisible(true);
    grid->addWidget(m_calendarWidget, 1, 0, 7, 1);

    m_timeEdit = named(new QTimeEdit(this), "timeEdit");
    m_timeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    grid->addWidget(m_timeEdit, 1, 1, 1, 3);

    m_lblDuration = sectionLabel(tr("Duration"), "lblDuration", this);
    grid->addWidget(m_lblDuration, 2, 1, 1, 3);
    m_lblHours = named(new QLabel(tr("Hours"), this), "lblHours");
    m_lblMinutes = named(new QLabel(tr("Minutes"), this), "lblMinutes");
    grid->addWidget(m_lblHours, 3, 1);
    grid->addWidget(m_lblMinutes, 3, 3);
    m_sbHours = named(new QSpinBox(this), "sbHours");
    m_sbMinutes = named(new QSpinBox(this), "sbMinutes");
    grid->addWidget(m_sbHours, 4, 1);
    grid->addWidget(m_sbMinutes, 4, 3);

    m_lblFrequency = sectionLabel(tr("Frequency"), "lblFrequency", this);
    grid->addWidget(m_lblFrequency, 5, 1, 1, 3);
    m_cbFrequency = named(new QComboBox(this), "cbFrequency");
    grid->addWidget(m_cbFrequency, 6, 1, 1, 3);
    m_treeDays = named(new QTreeWidget(this), "treeDays");
    m_treeDays->setHeaderHidden(true);
    m_treeDays->setIndentation(0);
    m_treeDays->setRootIsDecorated(false);
    grid->addWidget(m_treeDays, 7, 1, 1, 3);

    m_lblRecTypes = sectionLabel(tr("Recording"), "lblRecTypes", this);
    m_lblTimedSplit = sectionLabel(tr("Timed split"), "lblTimedSplit", this);
    grid->addWidget(m_lblRecTypes, 8, 0);
    grid->addWidget(m_lblTimedSplit, 8, 1, 1, 3);
    m_cbRecTypes = named(new QComboBox(this), "cbRecTypes");
    grid->addWidget(m_cbRecTypes, 9, 0);
    // No range is set here, so the QSpinBox default of 0 to 99 applies.
    m_sbSplitMins = named(new QSpinBox(this), "sbSplitMins");
    m_sbSplitMins->setMaximumWidth(80);
    grid->addWidget(m_sbSplitMins, 9, 1);

    m_lblFilePrefix = sectionLabel(tr("File Prefix"), "lblFilePrefix", this);
    m_lblEndAction = sectionLabel(tr("End Action"), "lblEndAction", this);
    grid->addWidget(m_lblFilePrefix, 10, 0);
    grid->addWidget(m_lblEndAction, 10, 1, 1, 2);
    m_teFilePrefix = named(new QLineEdit(this), "teFilePrefix");
    grid->addWidget(m_teFilePrefix, 11, 0);
    m_cbEndAction = named(new QComboBox(this), "cbEndAction");
    grid->addWidget(m_cbEndAction, 11, 1, 1, 2);

    m_chkAutoStart = named(new QCheckBox(tr("Automatically start application"), this), "chkAutoStart");
    m_chkPlayOnly = named(new QCheckBox(tr("Play only (no recording)"), this), "chkPlayOnly");
    m_chkMuteVolume = named(new QCheckBox(tr("Mute volume"), this), "chkMuteVolume");
    grid->addWidget(m_chkAutoStart, 12, 0);
    grid->addWidget(m_chkPlayOnly, 13, 0);
    grid->addWidget(m_chkMuteVolume, 14, 0);

    m_lblHelp = named(new QLabel(tr("The application must be running for any scheduled recordings to start."),
                                 this),
                      "lblHelp");
    m_lblHelp->setWordWrap(true);
    m_lblHelp->setStyleSheet(QStringLiteral("color: rgb(202, 0, 0);"));
    grid->addWidget(m_lblHelp, 15, 0, 1, 4);

    m_buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this),
                        "buttonBox");
    grid->addWidget(m_buttonBox, 16, 0, 1, 4);
    // Connected before the constructor adds slot_Accepted() to the same signal. Qt calls slots in
    // the order of connection, so accept() has finished by the time that one runs.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &ScheduleDlg::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &ScheduleDlg::reject);
}

// Starts a schedule that holds nothing but the station, and lets setSchedule() do the rest.
void ScheduleDlg::setPreset(const Preset &station)
{
    Schedule schedule;
    schedule.setStation(station);
    setSchedule(schedule);
}

// A new schedule changes only the window title and m_schedule, so the constructor's defaults stay
// in the form. For an existing one the widgets are filled from its values.
void ScheduleDlg::setSchedule(const Schedule &schedule)
{
    setWindowTitle(schedule.station().stationName());
    m_schedule.clear();
    if (!schedule.isNew()) {
        m_teFilePrefix->setText(schedule.filePrefix());
        m_calendarWidget->setSelectedDate(schedule.startDate());
        // The duration is in seconds: 5,400 gives 1 hour, and the remainder of 1,800 gives 30
        // minutes. Odd seconds are dropped.
        m_sbHours->setValue(schedule.duration() / 3600);
        m_sbMinutes->setValue((schedule.duration() % 3600) / 60);
        const int frequency = m_cbFrequency->findData(schedule.frequency());
        // An unknown frequency keeps the current entry, unlike selectData(), which would clear the
        // selection.
        if (frequency >= 0)
            m_cbFrequency->setCurrentIndex(frequency);
        for (int i = 0; i < m_treeDays->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = m_treeDays->topLevelItem(i);
            const int day = item->data(0, Qt::UserRole).toInt();
            // Sets every row, so ticks from a schedule loaded before do not linger.
            item->setCheckState(0, schedule.hasDay(day) ? Qt::Checked : Qt::Unchecked);
        }
        m_chkAutoStart->setChecked(schedule.autoStart());
        m_chkMuteVolume->setChecked(schedule.mute());
        // The box says the opposite of the stored flag; accept() inverts it back.
        m_chkPlayOnly->setChecked(!schedule.startRecording());
        m_timeEdit->setTime(schedule.startTime());
        m_sbSplitMins->setValue(schedule.splitMinutes());
        selectData(m_cbRecTypes, schedule.recordType());
        selectData(m_cbEndAction, schedule.endAction());
    }
    // The whole schedule is kept, so what the form does not show, such as the station and the name
    // of the external task, is still there in accept().
    m_schedule = schedule;
}

void ScheduleDlg::slot_Accepted() {}

void ScheduleDlg::slot_recTypesSelectionChanged(int index)
{
    m_sbSplitMins->setEnabled(m_cbRecTypes->itemData(index).toInt() == Schedule::SplitSongs);
}

// The days can be edited only for a weekly schedule; the ticks themselves stay when the list is
// disabled.
void ScheduleDlg::slot_freqSelectionChanged(int index)
{
    m_treeDays->setEnabled(m_cbFrequency->itemData(index).toInt() == Schedule::Weekly);
}

void ScheduleDlg::slot_calendarSelectionChanged()
{
    m_lblStartDate->setText(
            QLocale::system().toString(m_calendarWidget->selectedDate(), tr("ddd d MMM yyyy")));
}

// Writes into m_schedule as it goes, so a return halfway leaves it partly updated. That does no
// harm to a second try, which sets the same fields again from the widgets.
void ScheduleDlg::accept()
{
    m_schedule.setFilePrefix(m_teFilePrefix->text());
    m_schedule.setStartDate(m_calendarWidget->selectedDate());
    m_schedule.setStartTime(m_timeEdit->time());

    const int frequency = m_cbFrequency->currentData().toInt();
    // Needs the start date and time stored just above. The frequency comes from the box, since
    // m_schedule receives it only further down. Daily and weekly schedules may begin in the past.
    if (frequency == Schedule::OneTime && !m_schedule.isStartInFuture()) {
        m_lblHelp->setText(tr("The start time is not valid."));
        return;
    }

    // The reverse of the split in setSchedule(): 1 hour and 30 minutes become 3,600 + 1,800 =
    // 5,400 seconds.
    m_schedule.setDuration(m_sbHours->value() * 3600 + m_sbMinutes->value() * 60);
    if (m_schedule.duration() == 0) {
        const int answer = QT_EXT::msgQuestion(
                tr("You have not specified a duration which means you will have to stop it manually. "
                   "Continue?"),
                QString(), this);
        if (answer != QT_EXT::MsgYes) {
            m_sbHours->setFocus();
            return;
        }
    }

    m_schedule.setMute(m_chkMuteVolume->isChecked());
    m_schedule.setStartRecording(!m_chkPlayOnly->isChecked());
    m_schedule.setSplitMinutes(m_sbSplitMins->value());
    m_schedule.setAutoStart(m_chkAutoStart->isChecked());
    m_schedule.setFrequency(frequency);

    // The ticks are stored for a daily schedule too, although writeTask() passes them on only for
    // a weekly one. A one-time schedule leaves the stored days untouched.
    if (frequency == Schedule::Daily || frequency == Schedule::Weekly) {
        QList<int> days;
        for (int i = 0; i < m_treeDays->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = m_treeDays->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked)
                days << item->data(0, Qt::UserRole).toInt();
        }
        m_schedule.setDays(days);
    }

    m_schedule.setRecordType(m_cbRecTypes->currentData().toInt());
    // An action the list does not offer (none selected) stops playing.
    m_schedule.setEndAction(m_cbEndAction->currentData().toInt());

    // Runs last, because the task is made from the values stored above. On failure the dialog
    // stays open.
    if (!updateTask())
        return;
    QDialog::accept();
}

// Brings the system's task in line with the auto start choice; false means that a wanted task
// could not be written. The name stored in the schedule is the only link to the task.
bool ScheduleDlg::updateTask()
{
    const QString previous = m_schedule.externalName();
    QT_EXT::TaskScheduler scheduler;
    if (!m_schedule.autoStart()) {
        if (!previous.isEmpty()) {
            scheduler.deleteTask(previous); // a task already gone is no failure here
            m_schedule.setExternalName(QString());
        }
        return true;
    }

    QString error;
    if (!writeTask(m_schedule, previous, &error)) {
        QT_EXT::msgInformation(tr("Failed to create scheduled task") + QStringLiteral(".\n") + error, QString(),
                               this);
        // The schedule no longer claims a task that was not made. The check box stays ticked, so
        // the next OK sets the flag again and makes another attempt.
        m_schedule.setAutoStart(false);
        return false;
    }
    return true;
}

// Works on its arguments alone. It translates the program's Schedule into the separate
// QT_EXT::Schedule type that the task scheduler takes; error may be null.
bool ScheduleDlg::writeTask(Schedule &schedule, const QString &previous, QString *error)
{
    QT_EXT::Schedule task;
    task.setStart(QDateTime(schedule.startDate(), schedule.startTime()));
    // Seconds become whole minutes, 5,400 giving 90. A schedule without a duration gets 60.
    task.setDuration(schedule.duration() > 0 ? quint32(schedule.duration() / 60) : 60);
    // A one-time schedule matches neither branch and sets no repetition.
    if (schedule.frequency() == Schedule::Daily)
        task.setDaily();
    else if (schedule.frequency() == Schedule::Weekly)
        task.setWeeklyDays(schedule.days());
    task.setComment(QStringLiteral("%1 %2").arg(QLatin1String(AppSettings::applicationName()),
                                                QStringLiteral(ONDAVIA_VERSION)));
    task.setApplicationName(QCoreApplication::applicationFilePath());
    task.setParameters(QStringLiteral("/scheduled"));

    // The new task is made before the old one goes, so a failure keeps the
    // old task and its name.
    QT_EXT::TaskScheduler scheduler;
    if (!scheduler.replaceTask(task, previous)) {
        if (error)
            *error = scheduler.errorText();
        return false;
    }
    // Reached only on success, so after a failure the schedule still names its previous task.
    schedule.setExternalName(task.taskName());
    return true;
}
