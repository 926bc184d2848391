#include "schedules/treeschedulesframe.h"

#include "core/mainwindowapi.h"
#include "schedules/treeschedule.h"

TreeSchedulesFrame::TreeSchedulesFrame(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    setObjectName(QStringLiteral("TreeSchedulesFrame"));
    setHeaderText(tr("Schedules"));
    m_tree = new TreeSchedule(this);
    setMainWidget(m_tree);
    connect(m_tree, &TreeSchedule::scheduleChanged, this, &TreeSchedulesFrame::slot_scheduleChanged);
}

TreeSchedulesFrame::~TreeSchedulesFrame() = default;

void TreeSchedulesFrame::setSchedules(const QList<Schedule *> &schedules)
{
    m_tree->setSchedules(schedules, false);
}

void TreeSchedulesFrame::initPanel()
{
    if (isInitialized())
        return;
    m_tree->initHeader();
    TreeBaseFrame::initPanel();
}

void TreeSchedulesFrame::slot_scheduleChanged(Schedule *schedule)
{
    Q_UNUSED(schedule);
    m_tree->storeCopies(WindowObjects::schedules());
    QList<Schedule *> removed;
    m_tree->removedSchedules(removed);
    if (MainWindowApi *window = mainWindowApi())
        window->addOrRemoveSchedules(removed, true);
}
