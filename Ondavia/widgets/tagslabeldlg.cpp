/*
 * Lists tags as ticked rows and works out which of them were unticked. setTags() fills the list
 * and m_tags side by side, and canAccept() uses each row's stored index to find its entry again.
 */
#include "widgets/tagslabeldlg.h"

#include "ui_tagslabeldlg.h"

#include <QListWidget>

namespace {
constexpr int kEntryRole = Qt::UserRole;
}

TagsLabelDlg::TagsLabelDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
    , m_form(new Ui::TagsLabelDlg)
{
    m_form->setupUi(this);
    setWindowTitle(tr("Tags"));
    setButtonBox(m_form->buttonBox, m_form->lwTags);
}

TagsLabelDlg::~TagsLabelDlg()
{
    delete m_form;
}

QListWidget *TagsLabelDlg::tagList() const
{
    return m_form->lwTags;
}

void TagsLabelDlg::setTags(const SavedSearchList &list)
{
    m_form->lwTags->clear();
    m_tags.clear();
    for (const SearchHistoryPtr &entry : list) {
        if (!entry || entry->text().isEmpty())
            continue;
        auto *item = new QListWidgetItem(entry->text(), m_form->lwTags);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // The item names its entry by the entry's place in m_tags.
        item->setData(kEntryRole, m_tags.size());
        m_tags.append(entry);
    }
}

bool TagsLabelDlg::canAccept()
{
    // Starts afresh, so that a second OK does not report an entry twice. With Jazz, Rock and Pop
    // and only Rock unticked, the row's index 1 yields m_tags.at(1), the very entry setTags() was
    // given.
    m_removed.clear();
    for (int row = 0; row < m_form->lwTags->count(); ++row) {
        const QListWidgetItem *item = m_form->lwTags->item(row);
        if (item->checkState() == Qt::Checked)
            continue;
        const int index = item->data(kEntryRole).toInt();
        if (index >= 0 && index < m_tags.size())
            m_removed.append(m_tags.at(index));
    }
    return true;
}
