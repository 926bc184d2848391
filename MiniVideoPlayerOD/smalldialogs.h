#pragma once

#include "videohtmlinfo.h"

#include <QDialog>
#include <QList>
#include <QModelIndex>

namespace Ui {
class VideoFormatDlg;
class InputDlg;
} // namespace Ui

// Chooses the download format of the current video among those found.
class VideoFormatDlg : public QDialog
{
    Q_OBJECT
public:
    explicit VideoFormatDlg(QWidget *parent = nullptr);
    ~VideoFormatDlg() override;

    // Ascending itag, named formats only, then "MP3"; "Nothing found" alone
    // for no formats.
    void setFormats(const VideoFormats &formats);
    // None for "MP3" and "Nothing found".
    VideoFormatPtr selectedFormat() const { return m_selected; }
    QStringList entries() const;

public slots:
    void slot_formatDoubleClicked(QModelIndex index);
    void slot_Download();
    void slot_Close();

private:
    Ui::VideoFormatDlg *ui;
    VideoFormatPtr m_selected;
    QList<VideoFormatPtr> m_listed;
};

// Shows a proposed file path for change.
class InputDlg : public QDialog
{
    Q_OBJECT
public:
    InputDlg(QWidget *parent, const QString &path);
    ~InputDlg() override;
    QString text() const;
    void setText(const QString &text);

private:
    Ui::InputDlg *ui;
};
