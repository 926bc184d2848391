#pragma once

#include "treewidgetbase.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <functional>

// The result list of the recordings clean-up: the recordings under a folder
// (every level, hidden folders and links to folders left out) that are
// smaller or larger than a size, or last changed on or before a date, newest
// first, one checked row each. The search runs on the GUI thread and lets
// the event loop run after each folder, so a second request can stop it.
class TreeRecordingFiles : public QT_EXT::TreeWidgetBase
{
    Q_OBJECT
public:
    struct FileRecord
    {
        QString path;
        qint64 size = 0;
        QDateTime modified;
    };
    using FileRecordPtr = QSharedPointer<FileRecord>;

    explicit TreeRecordingFiles(QWidget *parent = nullptr);

    void initHeader() override;
    void onStationActivated(QTreeWidgetItem *item, int column) override;
    virtual QString filePath(QTreeWidgetItem *item) const;

    QString currentFilePath() const { return filePath(currentItem()); }
    bool isBusy() const { return busy; }
    void requestAbort() { abortRequested = true; }

    // Size in bytes: 0 stands for 1,024,000; a positive limit lists smaller
    // files, a negative one files larger than its magnitude.
    void findSmallFiles(const QString &folder, qint64 limit);
    // Files last modified on the date or before it.
    void findFilesOlderThan(const QString &folder, const QDate &date);
    void toggleChecks();
    void addCheckedToPlaylist();
    // Asks, then deletes the checked files; the number deleted.
    int deleteChecked();

    // The name filters of the search.
    static QStringList recordingFilters();

signals:
    void signal_fileActivated(const QString &path);

private:
    void search(const QString &folder, const std::function<bool(const QFileInfo &)> &test);
    void searchFolder(const QString &folder, const std::function<bool(const QFileInfo &)> &test);
    void rebuildRows();
    FileRecord *recordOf(QTreeWidgetItem *item) const;

    QList<FileRecordPtr> files;
    // The records of files by the address their rows keep.
    QHash<quint64, FileRecord *> recordIndex;
    bool busy = false;
    bool abortRequested = false;
};
