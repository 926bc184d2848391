#include "htmlviews/treewidgetview.h"

#include "widgets/themestylesheet.h"

TreeWidgetView::TreeWidgetView(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    applyStyleSheet(this);
}
