#pragma once

#include "basedialog.h"
#include "settings/searchhistory.h"

namespace Ui {
class TagsLabelDlg;
}
class QListWidget;

// The Tags dialog of a tags label: one ticked item per tag; on OK the
// unticked ones are the tags to remove.
class TagsLabelDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit TagsLabelDlg(QWidget *parent = nullptr);
    ~TagsLabelDlg() override;

    void setTags(const SavedSearchList &list);
    bool canAccept() override;
    // The entries left unticked, filled when OK is pressed.
    const SavedSearchList &removedTags() const { return m_removed; }
    QListWidget *tagList() const;

private:
    Ui::TagsLabelDlg *m_form;
    SavedSearchList m_tags;
    SavedSearchList m_removed;
};
