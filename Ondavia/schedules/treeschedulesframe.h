#pragma once

#include "browser/treebaseframe.h"

#include <QList>

class QPushButton;
class Schedule;
class TreeSchedule;

// The browser's "Schedules" page: every stored schedule in a TreeSchedule,
// with New, Edit and Delete above it. A change made on the page is applied
// to the schedule list and saved at once, and the page is filled again from
// the list.
class TreeSchedulesFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeSchedulesFrame(QWidget *parent = nullptr);
    ~TreeSchedulesFrame() override;

    // The tree shows copies of the schedules.
    void setSchedules(const QList<Schedule *> &schedules);
    TreeSchedule *tree() const { return m_tree; }

    void initPanel() override;

public slots:
    void slot_scheduleChanged(Schedule *schedule);

private:
    // Edit and Delete follow the current row.
    void updateButtons();

    TreeSchedule *m_tree = nullptr;
    QPushButton *m_btNew = nullptr;
    QPushButton *m_btEdit = nullptr;
    QPushButton *m_btDelete = nullptr;
};
