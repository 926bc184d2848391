/*
 * Lets the user rename entries of a list and reports which names changed. Selecting a row copies
 * its text to the edit field, slot_Update() writes the field back to the current row, and
 * m_changed remembers the rows touched. The name a row started with stays in its Qt::UserRole
 * data, so folderChanges() can pair old and new at the end.
 */
#include "dialogs/foldersdlg.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

FoldersDlg::FoldersDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("FoldersDlg"));
    resize(301, 252);
    auto *grid = new QGridLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lwFolders"));
    grid->addWidget(m_list, 0, 0, 1, 2);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("teFolder"));
    grid->addWidget(m_edit, 1, 0);
    m_update = new QPushButton(tr("Update"), this);
    m_update->setObjectName(QStringLiteral("btUpdate"));
    grid->addWidget(m_update, 1, 1);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 2, 0, 1, 2);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_buttons, 3, 0, 1, 2);

    setWindowTitle(tr("Folders"));
    connect(m_list, &QListWidget::currentTextChanged, this, &FoldersDlg::slot_textChanged);
    connect(m_update, &QPushButton::clicked, this, &FoldersDlg::slot_Update);
    setButtonBox(m_buttons, m_list);
}

FoldersDlg::~FoldersDlg() = default;

void FoldersDlg::setFolders(const QStringList &names)
{
    // Clearing the list deletes its items, so the pointers to them have to be dropped as well.
    m_changed.clear();
    m_list->clear();
    for (const QString &name : names) {
        auto *row = new QListWidgetItem(name, m_list);
        row->setData(Qt::UserRole, name);
    }
}

QMap<QString, QString> FoldersDlg::folderChanges() const
{
    QMap<QString, QString> changes;
    // Only the first and the last name count: "A" renamed to "B" and then to "C" gives A -> C.
    // Rows that began with the same name share one key, and the one changed last in m_changed
    // wins.
    for (const QListWidgetItem *row : m_changed)
        changes.insert(row->data(Qt::UserRole).toString(), row->text());
    return changes;
}

void FoldersDlg::slot_textChanged(const QString &text)
{
    // The field always follows the current row, so text typed but not confirmed is lost when
    // another row is selected.
    m_edit->setText(text);
}

void FoldersDlg::slot_Update()
{
    QListWidgetItem *row = m_list->currentItem();
    if (m_edit->text().isEmpty() || !row)
        return;
    row->setText(m_edit->text());
    // A row renamed twice is listed once; its latest text is read in folderChanges().
    if (!m_changed.contains(row))
        m_changed << row;
}

bool FoldersDlg::canAccept()
{
    // A name typed but not confirmed with "Update" still counts.
    QListWidgetItem *row = m_list->currentItem();
    // The comparison keeps a row that was merely selected from being marked as changed.
    if (!m_edit->text().isEmpty() && row && row->text() != m_edit->text())
        slot_Update();
    return true;
}
