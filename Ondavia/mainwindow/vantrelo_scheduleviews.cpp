// The window's views of the stored schedules: the schedule list dialog for
// one station or for all of them ("Edit scheduled recordings"), the changes
// the schedule views hand back, the stations' scheduled marks in every
// station list, and the Schedules page of the browser.
//
// A station's mark always follows the schedule list: a station loses it only
// when no schedule is left for it, whatever view removed one.
#include "mainwindow/vantrelo.h"

#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "presets/preset.h"
#include "streams/schedule.h"
#include "streams/schedulelist.h"
#include "schedules/schedulelistdlg.h"
#include "schedules/treeschedulesframe.h"
#include "ui_vantrelo.h"

#include <QAction>
#include <QStringList>

namespace {

QStringList stationIdsOf(const QList<Schedule *> &schedules)
{
    QStringList ids;
    for (const Schedule *schedule : schedules) {
        if (schedule && !ids.contains(schedule->station().stationId()))
            ids.append(schedule->station().stationId());
    }
    return ids;
}

} // namespace

void Vantrelo::showStationSchedules(const Preset &station)
{
    ScheduleList *list = scheduleList();
    const QString stationId = station.stationId();
    if (!list || !list->isScheduled(stationId))
        return;
    QList<Schedule *> schedules;
    list->schedulesForStation(stationId, schedules);
    ScheduleListDlg dialog(this);
    dialog.setSchedules(schedules);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (m_treeTabsFrame)
        m_treeTabsFrame->markStation(station, list->isScheduled(stationId));
}

void Vantrelo::editStationSchedules(const Preset &station)
{
    showStationSchedules(station);
}

void Vantrelo::addOrRemoveSchedules(const QList<Schedule *> &schedules, bool remove)
{
    ScheduleList *list = scheduleList();
    if (!list)
        return;
    QList<Schedule> records;
    for (const Schedule *schedule : schedules) {
        if (schedule)
            records.append(*schedule);
    }
    if (remove)
        list->removeSchedules(records);
    else
        list->addSchedules(records);
    markScheduledStations(schedules);
    list->save();
    fillSchedulesPanel();
}

void Vantrelo::markScheduledStations(const QList<Schedule *> &schedules)
{
    ScheduleList *list = scheduleList();
    if (!m_treeTabsFrame || !list)
        return;
    for (const QString &stationId : stationIdsOf(schedules))
        m_treeTabsFrame->markStations(QStringList{stationId}, list->isScheduled(stationId));
}

void Vantrelo::fillSchedulesPanel()
{
    auto *page = qobject_cast<TreeSchedulesFrame *>(categoryPanel(BrowserCategory::Schedules));
    ScheduleList *list = scheduleList();
    if (!page || !list)
        return;
    QList<Schedule *> schedules;
    list->schedules(schedules);
    page->setSchedules(schedules);
}

void Vantrelo::slot_editSchedules()
{
    ScheduleList *list = scheduleList();
    if (!list)
        return;
    QList<Schedule *> schedules;
    list->schedules(schedules);
    const QStringList stationIds = stationIdsOf(schedules);
    ScheduleListDlg dialog(this);
    dialog.setSchedules(schedules);
    if (dialog.exec() != QDialog::Accepted || !m_treeTabsFrame)
        return;
    for (const QString &stationId : stationIds)
        m_treeTabsFrame->markStations(QStringList{stationId}, list->isScheduled(stationId));
    // The Schedules page shows the list as the dialog left it.
    fillSchedulesPanel();
}
