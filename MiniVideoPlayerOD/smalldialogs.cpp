/*
 * Two modal dialogs used around a download: one lets the user pick a format, the other edits the
 * proposed file path. The format dialog is filled with setFormats before it is run; accepting it
 * stores the choice, which the caller then reads through selectedFormat. Rows that stand for a
 * format carry a number leading back to it, and the remaining rows yield a null format.
 */
#include "smalldialogs.h"

#include "messageboxes.h"
#include "ui_inputdlg.h"
#include "ui_videoformatdlg.h"

#include <QDir>

namespace {
constexpr int FormatRole = Qt::UserRole + 1;
}

VideoFormatDlg::VideoFormatDlg(QWidget *parent) : QDialog(parent), ui(new Ui::VideoFormatDlg)
{
    ui->setupUi(this);
    connect(ui->lwFormats, &QAbstractItemView::doubleClicked, this, &VideoFormatDlg::slot_formatDoubleClicked);
    connect(ui->btDownload, &QAbstractButton::clicked, this, &VideoFormatDlg::slot_Download);
    connect(ui->btClose, &QAbstractButton::clicked, this, &VideoFormatDlg::slot_Close);
    setWindowTitle(tr("Formats"));
    ui->lblHeading->setText(tr("Choose format:"));
}

VideoFormatDlg::~VideoFormatDlg()
{
    // The generated Ui object is no QObject child, so it has to be deleted by hand.
    delete ui;
}

void VideoFormatDlg::setFormats(const VideoFormats &formats)
{
    ui->lwFormats->clear();
    m_listed.clear();
    if (formats.isEmpty()) {
        ui->lwFormats->addItem(tr("Nothing found"));
        return;
    }
    for (const VideoFormatPtr &format : formats) {
        // Skipped formats get no row, so a row's number counts in m_listed and not in the list
        // passed in.
        if (format->name.isEmpty())
            continue;
        m_listed.append(format);
        auto *item = new QListWidgetItem(format->name, ui->lwFormats);
        // Numbered from 1, as the size is taken after the append: the third named format gets 3
        // and slot_Download reads at(2). That leaves 0, which toInt() gives for a row without
        // data, to mean no format.
        item->setData(FormatRole, m_listed.size());
    }
    ui->lwFormats->addItem(QStringLiteral("MP3"));
}

QStringList VideoFormatDlg::entries() const
{
    QStringList out;
    for (int i = 0; i < ui->lwFormats->count(); ++i)
        out.append(ui->lwFormats->item(i)->text());
    return out;
}

void VideoFormatDlg::slot_formatDoubleClicked(QModelIndex index)
{
    Q_UNUSED(index)
    slot_Download();
}

void VideoFormatDlg::slot_Download()
{
    QListWidgetItem *current = ui->lwFormats->currentItem();
    if (!current) {
        QT_EXT::msgInformation(tr("No format selected"), QString(), this);
        return;
    }
    const int n = current->data(FormatRole).toInt();
    m_selected = n > 0 && n <= m_listed.size() ? m_listed.at(n - 1) : VideoFormatPtr();
    accept();
}

void VideoFormatDlg::slot_Close()
{
    reject();
}

InputDlg::InputDlg(QWidget *parent, const QString &path) : QDialog(parent), ui(new Ui::InputDlg)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Shown with the platform's separators, backslashes on Windows; text() returns them as they
    // stand and does not convert back.
    ui->teFilename->setText(QDir::toNativeSeparators(path));
    setWindowTitle(tr("Change if needed"));
}

InputDlg::~InputDlg()
{
    delete ui;
}

QString InputDlg::text() const
{
    return ui->teFilename->text();
}

void InputDlg::setText(const QString &text)
{
    ui->teFilename->setText(text);
}
