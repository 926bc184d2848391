/*
 * Shows the streams of a station in a sorted list and keeps the address of the one taken. addRow
 * stores each row in m_rows in the order of the calls and gives its list item the index there, so
 * sorting never breaks the link between the two. accept reads that index back, for the OK button
 * as for a double click.
 */
#include "listurlsdialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ListUrlsDialog::ListUrlsDialog(QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Select a Stream "));
    setObjectName(QStringLiteral("ListUrlsDialog"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    auto *copy = buttons->addButton(tr("Copy to clipboard"), QDialogButtonBox::ActionRole);
    // Kept hidden, as the stream choice has it.
    copy->hide();
    connect(buttons, &QDialogButtonBox::accepted, this, &ListUrlsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ListUrlsDialog::reject);
    connect(copy, &QPushButton::clicked, this, &ListUrlsDialog::copyToClipboard);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &ListUrlsDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(520, 200);
}

void ListUrlsDialog::addRow(const QString &text, const QString &url, const QString &location)
{
    StreamItem row;
    row.urls.append(url);
    row.title = text;
    row.location = location;
    // Taken before the append, so it is the new row's own place. Rows are not removed or moved,
    // which keeps stored indexes valid.
    const int index = m_rows.size();
    m_rows.append(row);

    const QString line = location.isEmpty() ? text : text + QStringLiteral(" (") + location + QLatin1Char(')');
    int at = 0;
    // Stops at the first line that sorts after the new one. Equal lines stay in the order they
    // were added: "b", "A", "B" are shown as "A", "b", "B".
    while (at < m_list->count() && QString::compare(m_list->item(at)->text(), line, Qt::CaseInsensitive) <= 0)
        ++at;
    auto *item = new QListWidgetItem(line);
    item->setData(Qt::UserRole, index);
    m_list->insertItem(at, item);
    m_list->setCurrentRow(0);
}

void ListUrlsDialog::accept()
{
    // Cleared first, so that OK with no current row leaves the address empty.
    m_selectedUrl.clear();
    if (QListWidgetItem *item = m_list->currentItem()) {
        const StreamItem &row = m_rows.at(item->data(Qt::UserRole).toInt());
        m_selectedUrl = row.urls.value(0);
    }
    QDialog::accept();
}

void ListUrlsDialog::copyToClipboard()
{
    if (QListWidgetItem *item = m_list->currentItem()) {
        const QString url = m_rows.at(item->data(Qt::UserRole).toInt()).urls.value(0);
        if (!url.isEmpty())
            QGuiApplication::clipboard()->setText(url);
    }
}
