/*
 * Shows a list of texts with stream-type icons and gives back the hidden data of the current one.
 * addEntry() stores that data in the item under Qt::UserRole, and selectedData() reads it from
 * there.
 */
#include "listurlsdlg.h"

#include "core/sharedicons.h"
#include "station.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QListWidget>

ListURLsDlg::ListURLsDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("ListURLsDlg"));
    resize(400, 300);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lwURLs"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_list, 0, 0);
    grid->addWidget(m_buttonBox, 1, 0);
    setButtonBox(m_buttonBox, nullptr);
    setWindowTitle(tr("Streams"));
}

void ListURLsDlg::addEntry(const QString &text, const QString &data, const QString &typeName)
{
    // The item is created without a parent; addItem() makes the list its owner.
    auto *item = new QListWidgetItem(text);
    item->setIcon(streamTypeIcon(BASS::Station::streamTypeFromName(typeName)));
    item->setData(Qt::UserRole, data);
    m_list->addItem(item);
}

QString ListURLsDlg::selectedData() const
{
    const QListWidgetItem *item = m_list->currentItem();
    // No current row gives an empty string, which looks the same as an entry added with empty
    // data.
    return item ? item->data(Qt::UserRole).toString() : QString();
}
