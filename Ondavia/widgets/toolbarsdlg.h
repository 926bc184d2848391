#pragma once

#include "basedialog.h"

#include <QList>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolBar;

// "Toolbars": which toolbar a station goes on ("Select Toolbar"), with
// "New Toolbar" opening the toolbar dialog.
class ToolbarsDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit ToolbarsDlg(QWidget *parent = nullptr);

    // One row per toolbar, in the given order.
    void setToolBars(const QList<QToolBar *> &toolBars);
    // The toolbar of the row chosen with OK; null without a row.
    QToolBar *selectedToolBar() const { return m_selectedToolBar; }

    QListWidget *toolbarList() const { return m_list; }
    QPushButton *newButton() const { return m_new; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

    bool canAccept() override;

public slots:
    void slot_newToolBar();

private:
    QLabel *m_heading = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_new = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QToolBar *m_selectedToolBar = nullptr;
};
