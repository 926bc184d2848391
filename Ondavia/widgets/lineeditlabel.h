#pragma once

#include "lineeditfilter.h"

// A filter box that pops up over a label or a list for a quick search and
// hides again on Escape, Enter, the arrow keys or when it loses the focus
// (not while its own context menu has the focus).
class LineEditLabel : public QT_EXT::LineEditFilter
{
    Q_OBJECT
public:
    explicit LineEditLabel(QWidget *parent = nullptr);

signals:
    void signal_Hidden();

public slots:
    void slot_contextMenuEvent(QContextMenuEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool m_menu = false;
};
