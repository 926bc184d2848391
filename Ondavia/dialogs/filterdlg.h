#pragma once

#include "basedialog.h"

#include <QList>
#include <QPointer>

class QAction;
class QDialogButtonBox;
class QListWidget;
class QMenu;
class QPushButton;

// "Filter": the entries of one of a station list's filter menus as a check
// list, so that several can be chosen at once (two countries, say).
class FilterDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit FilterDlg(QWidget *parent = nullptr);
    ~FilterDlg() override;

    // One row per action of the menu that carries data, checked as the
    // action is.
    void setMenu(QMenu *menu);
    // Appends the actions of the checked rows, in row order; an action gone
    // meanwhile is left out.
    void checkedActions(QList<QAction *> &actions) const;

    QListWidget *list() const { return m_list; }
    QPushButton *selectAllButton() const { return m_selectAll; }

public slots:
    void slot_SelectAll();

private:
    QListWidget *m_list = nullptr;
    QPushButton *m_selectAll = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    bool m_allSelected = false;
    // The rows' actions by the index kept in each row.
    QList<QPointer<QAction>> m_actions;
};
