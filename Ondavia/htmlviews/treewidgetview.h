#pragma once

#include "browser/treebaseframe.h"

// A plain container pane: a panel frame with a header bar that only takes
// the theme's style sheet (the albums view uses them as its pages).
class TreeWidgetView : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeWidgetView(QWidget *parent = nullptr);
};
