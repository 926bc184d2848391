/*
 * Constructs the pane on its base frame, then applies the style sheet.
 */
#include "htmlviews/treewidgetview.h"

#include "settings/themestylesheet.h"

TreeWidgetView::TreeWidgetView(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    applyStyleSheet(this);
}
