#include "schedules/schedulelistdlg.h"

#include "buttonutils.h"
#include "core/mainwindowapi.h"
#include "formatting.h"
#include "schedules/treeschedule.h"
#include "ui_schedulelistdlg.h"

#include <QPushButton>

ScheduleListDlg::ScheduleListDlg(QWidget *parent)
    : QDialog(parent)
    , m_form(std::make_unique<Ui::ScheduleListDlgClass>())
{
    m_form->setupUi(this);
    resize(630, 274);
    setWindowTitle(tr("Scheduled Recordings"));
    QT_EXT::addEllipsis(m_form->btEdit);
    QT_EXT::ButtonUtils().assignMnemonics({m_form->btEdit, m_form->btDelete});
    // Rows open the editor and keep their header as the page's tree does.
    m_form->treeSchedules->initHeader();
    connect(m_form->buttonBox, &QDialogButtonBox::accepted, this, &ScheduleListDlg::slot_Accepted);
    connect(m_form->buttonBox, &QDialogButtonBox::rejected, this, &ScheduleListDlg::slot_Rejected);
    connect(m_form->btEdit, &QPushButton::clicked, this, &ScheduleListDlg::slot_Edit);
    connect(m_form->btDelete, &QPushButton::clicked, this, &ScheduleListDlg::slot_Delete);
}

ScheduleListDlg::~ScheduleListDlg() = default;

void ScheduleListDlg::setSchedules(const QList<Schedule *> &schedules)
{
    m_form->treeSchedules->setSchedules(schedules, false);
}

TreeSchedule *ScheduleListDlg::tree() const
{
    return m_form->treeSchedules;
}

void ScheduleListDlg::slot_Accepted()
{
    m_form->treeSchedules->storeCopies(WindowObjects::schedules());
    QList<Schedule *> removed;
    m_form->treeSchedules->removedSchedules(removed);
    if (MainWindowApi *window = mainWindowApi())
        window->addOrRemoveSchedules(removed, true);
    accept();
}

void ScheduleListDlg::slot_Rejected()
{
    reject();
}

void ScheduleListDlg::slot_Edit()
{
    m_form->treeSchedules->editCurrent();
}

void ScheduleListDlg::slot_Delete()
{
    m_form->treeSchedules->removeCurrent();
}
