#include "widgets/apptabwidget.h"

#include <QTabBar>

AppTabWidget::AppTabWidget(QWidget *parent, bool hideTabBar)
    : QTabWidget(parent)
{
    if (hideTabBar)
        tabBar()->hide();
}
