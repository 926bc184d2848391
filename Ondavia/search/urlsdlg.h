#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// "Streams": the streams of one station, each row its text with the icon of
// its media type; Play takes the current row, Close none.
class UrlsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit UrlsDlg(QWidget *parent = nullptr);

    // A row at the end; the first row stays the current one.
    void addStream(const QString &url, const QString &text, const QString &mediaType);
    // The address of the current row; empty without one.
    QString selectedUrl() const;
    // The icon of a media type ("HTML", "MP3", "AAC", "WMA" or "Windows",
    // "OGG", letter case counting); none for any other.
    static QString iconOf(const QString &mediaType);

    QListWidget *list() const { return lwURLs; }
    QPushButton *playButton() const { return btOpen; }

private:
    QListWidget *lwURLs = nullptr;
    QPushButton *btOpen = nullptr;
    QPushButton *btClose = nullptr;
};
