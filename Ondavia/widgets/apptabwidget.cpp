/*
 * Looks up the stacked widget inside a QTabWidget that becomes the parent of its pages.
 */
#include "widgets/apptabwidget.h"

#include <QStackedWidget>
#include <QTabBar>

AppTabWidget::AppTabWidget(QWidget *parent, bool hideTabBar)
    : QTabWidget(parent)
{
    if (hideTabBar)
        tabBar()->hide();
}

QWidget *AppTabWidget::pageHolder() const
{
    return pageHolderOf(this);
}

QWidget *AppTabWidget::pageHolderOf(const QTabWidget *tabs)
{
    auto *holder = tabs->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // The tab widget itself stands in when no stack is found.
    return holder ? static_cast<QWidget *>(holder) : const_cast<QTabWidget *>(tabs);
}
