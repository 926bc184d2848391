// The window's side of the schedules: the program-wide schedule list, the
// 10-second due check, the fired flags cleared after a stream stopped, and
// the station command that sets up a new schedule.
#include "mainwindow/vantrelo.h"

#include "categories/treetabsframe.h"
#include "core/programobjects.h"
#include "messageboxes.h"
#include "schedules/scheduledlg.h"
#include "streams/schedulelist.h"

#include <QLocale>
#include <QTimer>

ScheduleList *Vantrelo::scheduleList()
{
    return &g_scheduleList;
}

void Vantrelo::startScheduleTimer()
{
    if (m_scheduleTimer)
        return;
    m_scheduleTimer = new QTimer(this);
    m_scheduleTimer->setObjectName(QStringLiteral("scheduleTimer"));
    connect(m_scheduleTimer, &QTimer::timeout, this, &Vantrelo::slot_scheduleTimerUpdate);
    m_scheduleTimer->start(10000);
    // A schedule the check will never find due is said once, as checking
    // begins.
    reportSchedulesWithoutStart();
}

void Vantrelo::reportSchedulesWithoutStart()
{
    QList<Schedule *> unreadable;
    scheduleList()->schedulesWithoutStart(unreadable);
    if (unreadable.isEmpty())
        return;
    QStringList names;
    for (const Schedule *schedule : qAsConst(unreadable))
        names << schedule->station().stationName();
    QT_EXT::msgWarning(tr("These schedules have no readable start date or time and will not start until they "
                          "are given one in \"Scheduled Recordings\":")
                       + QStringLiteral("\n") + names.join(QStringLiteral("\n")));
}

void Vantrelo::slot_scheduleTimerUpdate()
{
    scheduleList()->checkIfAny();
}

void Vantrelo::slot_resetSchedules()
{
    scheduleList()->resetFired();
}

void Vantrelo::addSchedule(const Preset &station)
{
    if (station.stationId().isEmpty() && station.stationName().isEmpty())
        return;
    ScheduleDlg dialog(this);
    dialog.setPreset(station);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Schedule schedule = dialog.schedule();
    scheduleList()->addSchedule(schedule, true);
    if (m_treeTabsFrame)
        m_treeTabsFrame->markStation(schedule.station(), true);
    const QLocale locale = QLocale::system();
    const QString when = locale.toString(schedule.startDate(), QStringLiteral("ddd MMM d yyyy"))
            + QStringLiteral(" @ ") + locale.toString(schedule.startTime(), QStringLiteral("h:mm AP"));
    QT_EXT::msgInformation(QStringLiteral("%1: %2").arg(tr("New schedule added"), when));
}
