/*
 * Searches a folder tree for recordings that pass a size or date test, lists them, and deletes the
 * checked ones or sends them to the playlist. Both find methods hand a test to search, which runs
 * searchFolder on one folder after another, sorts the records and lets rebuildRows make the rows.
 * The records are owned by files; a row holds only its record's address as a number, which
 * recordOf looks up in recordIndex. Rows, files and recordIndex therefore have to change together,
 * as they do in search and deleteChecked.
 */
#include "recordings/treerecordingfiles.h"

#include "busycursor.h"
#include "core/mainwindowapi.h"
#include "formatting.h"
#include "messageboxes.h"
#include "trackinfo.h"
#include "widgets/scopedflag.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QMap>
#include <algorithm>

namespace {

// The role in column 0 under which rebuildRows stores a record's address and recordOf reads it.
constexpr int RecordRole = 32;
constexpr qint64 DefaultSizeLimit = 1024000;

} // namespace

TreeRecordingFiles::TreeRecordingFiles(QWidget *parent)
    : QT_EXT::TreeWidgetBase(parent)
{
    setObjectName(QStringLiteral("TreeRecordingFiles"));
    // The checked files go to the playlist from the list's menu.
    auto *toPlaylist = new QAction(QIcon(QStringLiteral(":/Vantrelo/Resources/Playlist.png")), tr("Add to playlist"), this);
    toPlaylist->setStatusTip(tr("Add the checked files to the playlist"));
    connect(toPlaylist, &QAction::triggered, this, &TreeRecordingFiles::addCheckedToPlaylist);
    addMenuAction(toPlaylist);
}

void TreeRecordingFiles::initHeader()
{
    setIndentation(0);
    setHeaderLabels({tr("Name"), tr("Size"), tr("Date modified")});
    // The rows stay in the order that search sorted them into.
    setSortingEnabled(false);
    setColumnWidth(1, 60);
    QT_EXT::TreeWidgetBase::initHeader();
}

QStringList TreeRecordingFiles::recordingFilters()
{
    return {QStringLiteral("*.mp3"), QStringLiteral("*.wma"), QStringLiteral("*.ogg"), QStringLiteral("*.aac"),
            QStringLiteral("*.flac")};
}

TreeRecordingFiles::FileRecord *TreeRecordingFiles::recordOf(QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    // A row without this data gives 0. The number is never turned back into a pointer: it is only
    // a key, so an address no longer listed yields null and not a dangling record.
    const quint64 address = item->data(0, RecordRole).toULongLong();
    if (address == 0)
        return nullptr;
    // Only records this list still holds.
    return recordIndex.value(address, nullptr);
}

QString TreeRecordingFiles::filePath(QTreeWidgetItem *item) const
{
    const FileRecord *record = recordOf(item);
    return record ? record->path : QString();
}

void TreeRecordingFiles::onStationActivated(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    const QString path = filePath(item);
    if (!path.isEmpty())
        emit signal_fileActivated(path);
}

void TreeRecordingFiles::findSmallFiles(const QString &folder, qint64 limit)
{
    // The sign picks the direction: 0 stands for the default of 1024000 bytes, 500000 finds files
    // smaller than that, and -5000000 finds files larger than 5000000 bytes. A file of exactly the
    // limit is found by neither.
    if (limit == 0)
        limit = DefaultSizeLimit;
    if (limit > 0)
        search(folder, [limit](const QFileInfo &info) { return info.size() < limit; });
    else
        search(folder, [limit](const QFileInfo &info) { return info.size() > -limit; });
}

void TreeRecordingFiles::findFilesOlderThan(const QString &folder, const QDate &date)
{
    // Whole days are compared, so a file changed late on the given day is still included and one
    // from the next day is not.
    search(folder, [date](const QFileInfo &info) { return info.lastModified().date() <= date; });
}

// Looks at one folder without going into its sub-folders; search supplies those. Stopping midway
// keeps the records found so far.
void TreeRecordingFiles::searchFolder(const QString &folder, const std::function<bool(const QFileInfo &)> &test)
{
    QDirIterator it(folder, recordingFilters(), QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        if (abortRequested)
            return;
        it.next();
        const QFileInfo info = it.fileInfo();
        if (test(info)) {
            auto record = FileRecordPtr::create();
            record->path = info.absoluteFilePath();
            record->size = info.size();
            record->modified = info.lastModified();
            files.append(record);
            // The index holds a plain pointer, valid only while files keeps the shared one, so an
            // entry must leave both.
            recordIndex.insert(quint64(quintptr(record.data())), record.data());
        }
    }
}

void TreeRecordingFiles::search(const QString &folder, const std::function<bool(const QFileInfo &)> &test)
{
    ScopedFlag searching(&busy, true);
    QT_EXT::BusyCursor cursor;
    // Cleared at the start, or a stop requested during an earlier search would end this one at
    // once.
    abortRequested = false;
    clear();
    files.clear();
    recordIndex.clear();

    // Folders breadth first: the given one, then every sub-folder that is
    // not hidden, not named with a leading dot and not a link.
    QStringList pending{folder};
    if (!QFileInfo(folder).isDir())
        pending.clear();
    while (!pending.isEmpty() && !abortRequested) {
        // Taking from the front and appending at the back gives the breadth-first order: if A
        // holds B and C, and B holds D, the folders are visited as A, B, C, D.
        const QString current = pending.takeFirst();
        searchFolder(current, test);
        QDirIterator dirs(current, QDir::Dirs | QDir::NoDotAndDotDot);
        while (dirs.hasNext()) {
            dirs.next();
            const QFileInfo info = dirs.fileInfo();
            // Skipping links also keeps a link to a parent folder from sending the search round in
            // circles.
            if (info.isSymLink() || info.fileName().startsWith(QLatin1Char('.')))
                continue;
            pending.append(info.absoluteFilePath());
        }
        // Lets clicks and repaints through between folders, so other code can run while the search
        // is only half done and busy is set.
        QCoreApplication::processEvents();
    }
    // Files with the same time keep the order in which they were found. A stopped search gets here
    // too and lists what it has.
    std::stable_sort(files.begin(), files.end(), [](const FileRecordPtr &a, const FileRecordPtr &b) {
        return a->modified > b->modified;
    });
    rebuildRows();
}

// Builds the rows from files, in the same order. Each row starts checked, so boxes the user has
// cleared don't survive a rebuild.
void TreeRecordingFiles::rebuildRows()
{
    clear();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(files.size());
    for (const FileRecordPtr &record : qAsConst(files)) {
        auto *row = new QTreeWidgetItem;
        row->setText(0, QFileInfo(record->path).fileName());
        row->setToolTip(0, QDir::toNativeSeparators(record->path));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Checked);
        row->setText(1, QT_EXT::formatSize(quint64(record->size)));
        row->setText(2, record->modified.toString(Qt::TextDate));
        row->setData(0, RecordRole, QVariant::fromValue<quint64>(quint64(quintptr(record.data()))));
        rows.append(row);
    }
    addTopLevelItems(rows);
}

void TreeRecordingFiles::toggleChecks()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = topLevelItem(i);
        // Each box is flipped by itself, so a mixed list stays mixed with the roles exchanged.
        row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void TreeRecordingFiles::addCheckedToPlaylist()
{
    QMap<QString, QSharedPointer<BASS::TrackInfo>> tracks;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = topLevelItem(i);
        const FileRecord *record = recordOf(row);
        if (!record || row->checkState(0) != Qt::Checked)
            continue;
        auto track = QSharedPointer<BASS::TrackInfo>::create();
        const QFileInfo info(record->path);
        track->setName(info.fileName());
        track->setFile(info.absoluteFilePath());
        track->createUniqueID();
        // The map is keyed by the track's ID: tracks with equal IDs replace one another, and their
        // order follows the IDs and not the list.
        tracks.insert(track->uniqueID(), track);
    }
    if (MainWindowApi *window = mainWindowApi())
        window->showInTrackPanel(tracks, 0, 0);
}

int TreeRecordingFiles::deleteChecked()
{
    if (QT_EXT::msgQuestionYesNo(tr("Delete selected files?"), QString(), this) != QT_EXT::MsgYes)
        return 0;
    int count = 0;
    // Runs from the last row up, because taking out row 3 moves row 4 into its place, and by then
    // row 4 has already been handled.
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *row = topLevelItem(i);
        const FileRecord *record = recordOf(row);
        if (!record || row->checkState(0) != Qt::Checked)
            continue;
        // The file is deleted for good, not moved to the trash. If that fails, the row and its
        // record stay and the file is not counted.
        if (!QFile::remove(QFileInfo(record->path).absoluteFilePath()))
            continue;
        ++count;
        // The erase below releases the record, so from there on this pointer serves only as an
        // address to compare with and must not be read through.
        const FileRecord *gone = record;
        recordIndex.remove(quint64(quintptr(gone)));
        delete takeTopLevelItem(i);
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [gone](const FileRecordPtr &entry) { return entry.data() == gone; }),
                    files.end());
    }
    if (count > 0)
        QT_EXT::msgInformation(tr("Files deleted"), QString(), this);
    return count;
}
