/*
 * Lets the user pick one of the window's toolbars from a list. setToolBars() stores each toolbar's
 * address in its row, and canAccept() turns the chosen row back into a toolbar by looking for that
 * address among those the window has at that moment. slot_newToolBar() can refill the list in
 * between. Both reach the window through the dialog's parent.
 */
#include "toolbarsdlg.h"

#include "core/mainwindowapi.h"
#include "widgets/apptoolbar.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>

ToolbarsDlg::ToolbarsDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("ToolbarsDlg"));
    setWindowTitle(tr("Toolbars"));
    resize(227, 208);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_heading = new QLabel(tr("Select Toolbar"), this);
    m_heading->setObjectName(QStringLiteral("lblHeading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lwToolbars"));
    m_new = new QPushButton(tr("New Toolbar"), this);
    m_new->setObjectName(QStringLiteral("btNew"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_heading, 0, 0);
    grid->addWidget(m_list, 1, 0);
    grid->addWidget(m_new, 2, 0);
    grid->addWidget(m_buttonBox, 3, 0);
    setButtonBox(m_buttonBox, nullptr);
    connect(m_new, &QPushButton::clicked, this, &ToolbarsDlg::slot_newToolBar);
}

void ToolbarsDlg::setToolBars(const QList<QToolBar *> &toolBars)
{
    m_list->clear();
    for (QToolBar *bar : toolBars) {
        if (!bar)
            continue;
        auto *row = new QListWidgetItem(bar->windowTitle(), m_list);
        // The address is kept as a plain number that is compared and never followed, so a row may
        // outlive its toolbar.
        row->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(bar)));
    }
}

// Without a row, a window or a match, m_selectedToolBar stays as it was, null at first, and the
// answer is still true.
bool ToolbarsDlg::canAccept()
{
    // The row's toolbar, when the window still has it.
    if (QListWidgetItem *row = m_list->currentItem()) {
        const quintptr address = quintptr(row->data(Qt::UserRole).toULongLong());
        MainWindowApi *window = AppToolBar::windowOf(parentWidget());
        const QList<QToolBar *> bars = window ? window->toolBars() : QList<QToolBar *>();
        for (QToolBar *bar : bars) {
            if (reinterpret_cast<quintptr>(bar) == address)
                m_selectedToolBar = bar;
        }
    }
    return true;
}

void ToolbarsDlg::slot_newToolBar()
{
    MainWindowApi *window = AppToolBar::windowOf(parentWidget());
    // Refilling clears the list and with it the current row, so it is done just when
    // configureToolbars() returns true.
    if (window && window->configureToolbars(this))
        setToolBars(window->toolBars());
}
