/*
 * Puts a TreeSchedule and a bar of three buttons on a browser page and applies every change at
 * once. The buttons call the tree's own methods. Edits and removals come back through
 * scheduleChanged, whose slot writes the tree's copies to the schedule list and then calls the
 * window. The tree works on copies, so the page shows the list's state only after setSchedules
 * fills it again.
 */
#include "schedules/treeschedulesframe.h"

#include "buttonutils.h"
#include "core/mainwindowapi.h"
#include "formatting.h"
#include "schedules/treeschedule.h"

#include <QHBoxLayout>
#include <QPushButton>

TreeSchedulesFrame::TreeSchedulesFrame(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    setObjectName(QStringLiteral("TreeSchedulesFrame"));
    setHeaderText(tr("Schedules"));
    m_tree = new TreeSchedule(this);
    setMainWidget(m_tree);
    connect(m_tree, &TreeSchedule::scheduleChanged, this, &TreeSchedulesFrame::slot_scheduleChanged);

    // New, Edit and Delete over the list; the last two need a row.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("schedulesBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    m_btNew = new QPushButton(QT_EXT::appendEllipsisText(tr("New")), bar);
    m_btNew->setObjectName(QStringLiteral("btNew"));
    m_btEdit = new QPushButton(QT_EXT::appendEllipsisText(tr("Edit")), bar);
    m_btEdit->setObjectName(QStringLiteral("btEdit"));
    m_btDelete = new QPushButton(tr("Delete"), bar);
    m_btDelete->setObjectName(QStringLiteral("btDelete"));
    for (QPushButton *button : {m_btNew, m_btEdit, m_btDelete})
        row->addWidget(button);
    row->addStretch();
    QT_EXT::ButtonUtils().assignMnemonics({m_btNew, m_btEdit, m_btDelete});
    setTopWidget(bar, 36);
    // A new schedule does not pass through slot_scheduleChanged: newSchedule emits no such signal
    // and hands its record to the list and the window itself.
    connect(m_btNew, &QPushButton::clicked, m_tree, &TreeSchedule::newSchedule);
    connect(m_btEdit, &QPushButton::clicked, m_tree, &TreeSchedule::editCurrent);
    connect(m_btDelete, &QPushButton::clicked, m_tree, &TreeSchedule::removeCurrent);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TreeSchedulesFrame::updateButtons);
    // Sets the starting state, before any change of the current row has been signalled.
    updateButtons();
}

void TreeSchedulesFrame::updateButtons()
{
    const bool row = m_tree->currentSchedule() != nullptr;
    m_btEdit->setEnabled(row);
    m_btDelete->setEnabled(row);
}

TreeSchedulesFrame::~TreeSchedulesFrame() = default;

void TreeSchedulesFrame::setSchedules(const QList<Schedule *> &schedules)
{
    m_tree->setSchedules(schedules, false);
    updateButtons();
}

void TreeSchedulesFrame::initPanel()
{
    // A second call does nothing, so the header is set up once, ahead of the base class's own
    // work.
    if (isInitialized())
        return;
    m_tree->initHeader();
    TreeBaseFrame::initPanel();
}

void TreeSchedulesFrame::slot_scheduleChanged(Schedule *schedule)
{
    Q_UNUSED(schedule);
    // Must come before the window call: that fills the page again from the list, and an edit still
    // only in the tree's copies would be lost.
    m_tree->storeCopies(WindowObjects::schedules());
    QList<Schedule *> removed;
    m_tree->removedSchedules(removed);
    if (MainWindowApi *window = mainWindowApi())
        window->addOrRemoveSchedules(removed, true);
}
