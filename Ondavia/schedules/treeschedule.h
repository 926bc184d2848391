#pragma once

#include "streams/schedule.h"
#include "treewidgetbase.h"

#include <QList>
#include <QSharedPointer>

class QKeyEvent;
class ScheduleList;

// A tree of schedules, one row a schedule, with editing, removal and undo.
// It works on copies: the copies it owns (or, when filled keeping pointers,
// the caller's records) are what the rows show, and every removed schedule
// stays in its removed list, oldest first, for the life of the view so
// undo can be repeated.
//
// Delete removes the current row (after asking), Ctrl+Z gives back the
// oldest removal; both keys stay the tree's while it has the focus, also
// where the window binds Ctrl+Z to going back.
class TreeSchedule : public QT_EXT::TreeWidgetBase
{
    Q_OBJECT
public:
    explicit TreeSchedule(QWidget *parent = nullptr);
    ~TreeSchedule() override;

    // Fills the rows in list order. Without keepPointers the schedules are
    // copied into the tree's own list first (the earlier copies dropped);
    // keeping pointers the rows point to the given records.
    void setSchedules(const QList<Schedule *> &schedules, bool keepPointers);
    // The rows again from the owned copies.
    void refresh();

    Schedule *currentSchedule() const;
    // A new schedule: the user picks the station (the playing one or a
    // favourite) and fills the schedule editor; on OK it is stored at once
    // and shown as the current row. False when nothing was made.
    bool newSchedule();
    // The schedule editor on the schedule; on OK the schedule takes its
    // values, the rows are refreshed and scheduleChanged tells of it.
    void editSchedule(Schedule *schedule);
    void editCurrent();
    // Moves a copy of the current schedule to the removed list and its row
    // out of the tree; scheduleChanged with null tells of it.
    void takeCurrent();
    // takeCurrent after the user said yes, then the window removes every
    // removed schedule from the schedule list.
    void removeCurrent();
    // The oldest removed schedule back into the schedule list (a new record
    // without a system task); nothing when none was removed.
    void undoRemove();

    // Every owned copy into the schedule list, without saving, where it
    // replaces the record of its id; a copy whose record is gone (removed
    // elsewhere, or a one-time schedule that fired meanwhile) is dropped
    // rather than stored again as a new schedule.
    void storeCopies(ScheduleList *list) const;

    void removedSchedules(QList<Schedule *> &out) const;
    void ownedSchedules(QList<Schedule *> &out) const;
    bool hasRemoved() const { return !m_removed.isEmpty(); }
    // The schedule a row shows.
    static Schedule *scheduleOf(const QTreeWidgetItem *item);

    void showContextMenu(const QPoint &globalPos) override;
    void onStationActivated(QTreeWidgetItem *item, int column) override;

signals:
    void scheduleChanged(Schedule *schedule);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setColumns();
    void addRow(Schedule *schedule);
    // The stations a new schedule may be for.
    static QList<Preset> stationsToSchedule();

    QList<QSharedPointer<Schedule>> m_removed;
    QList<QSharedPointer<Schedule>> m_owned;
};
