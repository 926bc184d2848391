/*
 * Turns the actions of a menu into a sorted list of check boxes and hands back the actions whose
 * rows end up checked. setMenu() fills the list together with a parallel list of action pointers,
 * and each row carries its action's index there, because sorting moves rows away from menu order.
 * checkedActions() only reports the choice; the actions keep their own checked state.
 */
#include "dialogs/filterdlg.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace {
constexpr int ActionIndexRole = Qt::UserRole + 1;
}

FilterDlg::FilterDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("FilterDlgClass"));
    resize(237, 480);
    auto *grid = new QGridLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listItems"));
    m_list->setSortingEnabled(true);
    grid->addWidget(m_list, 0, 0);
    m_selectAll = new QPushButton(tr("Select/Unselect All"), this);
    m_selectAll->setObjectName(QStringLiteral("btSelectAll"));
    grid->addWidget(m_selectAll, 1, 0);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_buttons, 2, 0);

    setWindowTitle(tr("Filter"));
    connect(m_selectAll, &QPushButton::clicked, this, &FilterDlg::slot_SelectAll);
    setButtonBox(m_buttons, m_list);
}

FilterDlg::~FilterDlg() = default;

void FilterDlg::setMenu(QMenu *menu)
{
    m_list->clear();
    m_actions.clear();
    if (!menu)
        return;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        // Entries without data, such as separators, get no row and use up no index.
        if (!action->data().isValid())
            continue;
        auto *row = new QListWidgetItem(action->icon(), action->text());
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(action->isChecked() ? Qt::Checked : Qt::Unchecked);
        row->setData(Qt::UserRole, QVariant::fromValue<QObject *>(action));
        // The size is read before the action is appended, so it is the action's own index. With
        // "Norway" added first and "Austria" second, Austria sorts to row 0 but still carries
        // index 1.
        row->setData(ActionIndexRole, m_actions.size());
        m_actions << action;
        m_list->addItem(row);
    }
}

void FilterDlg::checkedActions(QList<QAction *> &actions) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem *row = m_list->item(i);
        if (row->checkState() != Qt::Checked)
            continue;
        const int index = row->data(ActionIndexRole).toInt();
        // The QPointer reads as null once its action is destroyed, and value() also gives null for
        // an index out of range. The caller's list is appended to, not cleared.
        if (QAction *action = m_actions.value(index))
            actions << action;
    }
}

void FilterDlg::slot_SelectAll()
{
    // The flag alone decides, not the present marks: the first click checks every row, the next
    // unchecks them.
    m_allSelected = !m_allSelected;
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(m_allSelected ? Qt::Checked : Qt::Unchecked);
    m_list->setFocus();
}
