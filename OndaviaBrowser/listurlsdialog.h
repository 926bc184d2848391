#pragma once
// "Select a Stream ": the user picks one stream of a station. The caller
// adds one row per stream (a line of text and its address), runs the
// dialog and reads the chosen row's address. Rows are shown in
// alphabetical order with the first one selected; OK, Enter and a double
// click take the selected row.

#include "streamitem.h"

#include <QDialog>
#include <QList>

class QListWidget;

class ListUrlsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ListUrlsDialog(QWidget *parent = nullptr);

    // A row with a location shows it after the text: "text (location)".
    void addRow(const QString &text, const QString &url, const QString &location = QString());
    // Empty unless the dialog ended with OK on a selected row.
    QString selectedUrl() const { return m_selectedUrl; }

    QListWidget *list() const { return m_list; }

    void accept() override;

private:
    void copyToClipboard();

    QListWidget *m_list;
    QList<StreamItem> m_rows;
    QString m_selectedUrl;
};
