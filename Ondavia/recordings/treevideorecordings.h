#pragma once

#include <QTreeView>

class QFileSystemModel;

// The downloaded videos: the video recordings folder as a tree, newest
// first; a double click opens a file with the desktop's player.
class TreeVideoRecordings : public QTreeView
{
    Q_OBJECT

public:
    explicit TreeVideoRecordings(QWidget *parent = nullptr);
    void setupView();
    // Shows the folder (again).
    void loadFolder();
    QFileSystemModel *fileModel() const { return m_model; }

public slots:
    void slot_DoubleClicked(const QModelIndex &index);

private:
    QFileSystemModel *m_model = nullptr;
};

// A plain tree view for the same folder, with nothing of its own.
class VideoRecordingsView : public QTreeView
{
    Q_OBJECT

public:
    using QTreeView::QTreeView;
};
