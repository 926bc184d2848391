/*
 * Shows one recordings folder through a file-system model and opens, plays or deletes what is
 * selected in it. setRootFolder builds a fresh model for each folder, while a missing folder
 * leaves m_model null and a notice in the list's place, so the methods test m_model before they
 * use it. The menu, the double click and the deletion get their rows from selectedRows. A deletion
 * passes from deleteSelected through isInsideFolder and the user's answer to deleteToRecycleBin,
 * one path at a time.
 */
#include "recordings/treemusicrecordings.h"

#include "busycursor.h"
#include "core/mainwindowapi.h"
#include "desktophelpers.h"
#include "environment.h"
#include "messageboxes.h"
#include "settings/appsettings.h"
#include "settings/themestylesheet.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>

TreeMusicRecordings::TreeMusicRecordings(QWidget *parent)
    : QTreeView(parent)
{
    // This serves activation by keyboard. mouseDoubleClickEvent opens the row itself and doesn't
    // call the base class, so one double click doesn't open a row twice.
    connect(this, &QTreeView::activated, this, &TreeMusicRecordings::slot_DoubleClicked);
    applyStyleSheet(this);
    setIndentation(12);
    setSortingEnabled(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TreeMusicRecordings::initHeader()
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void TreeMusicRecordings::addMenuAction(QAction *action)
{
    // Null and repeated actions are ignored. The list holds plain pointers and owns none of them,
    // so an action has to outlive its use in the menu.
    if (action && !m_menuActions.contains(action))
        m_menuActions.append(action);
}

QStringList TreeMusicRecordings::audioFilters()
{
    return {QStringLiteral("*.mp3"), QStringLiteral("*.wma"), QStringLiteral("*.ogg"), QStringLiteral("*.aac"),
            QStringLiteral("*.flac")};
}

QStringList TreeMusicRecordings::videoFilters()
{
    return {QStringLiteral("*.mp3"), QStringLiteral("*.wma"), QStringLiteral("*.ogg"), QStringLiteral("*.aac"),
            QStringLiteral("*.flac"), QStringLiteral("*.mp4"), QStringLiteral("*.wmv")};
}

void TreeMusicRecordings::showAudioRecordings()
{
    setRootFolder(AppSettings::instance().GetMusicRecordingsFolder(), audioFilters());
}

void TreeMusicRecordings::showVideoRecordings()
{
    setRootFolder(AppSettings::instance().GetVideoRecordingsFolder(), videoFilters());
}

void TreeMusicRecordings::setRootFolder(const QString &folder, const QStringList &filters)
{
    // A model rooted at a folder that is not there lists the whole file
    // system from its top.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        showMissingFolder(folder);
        return;
    }
    if (m_missingNotice)
        m_missingNotice->hide();
    QT_EXT::BusyCursor busy;
    auto *model = new QFileSystemModel(this);
    connect(model, &QFileSystemModel::directoryLoaded, this, &TreeMusicRecordings::slot_directoryLoaded);
    model->setRootPath(folder);
    model->setNameFilters(filters);
    // Files that don't match are hidden instead of being shown greyed out. Folders are not subject
    // to the name filters.
    model->setNameFilterDisables(false);
    // A writable model lets names be edited in the view, which renames the files on disk.
    model->setReadOnly(false);
    QFileSystemModel *previous = m_model;
    // setModel gives the view a new selection model and leaves the old one alive, so it is fetched
    // first and deleted afterwards. The old file-system model also goes only once the view no
    // longer uses it.
    QItemSelectionModel *previousSelection = selectionModel();
    setModel(model);
    if (previousSelection)
        previousSelection->deleteLater();
    applyStyleSheet(this);
    // setRootPath only tells the model what to load and watch; without this call the view would
    // start at the top of the file system.
    setRootIndex(model->index(folder));
    m_model = model;
    if (previous)
        previous->deleteLater();
    setColumnWidth(0, width() / 2);
    // The last column is the modification date: newest first.
    sortByColumn(model->columnCount() - 1, Qt::DescendingOrder);
}

void TreeMusicRecordings::showMissingFolder(const QString &folder)
{
    // The view lets go of the model before the model is deleted, and m_model becomes null, which
    // turns the other methods into no-ops until a folder is set again.
    QItemSelectionModel *previousSelection = selectionModel();
    setModel(nullptr);
    if (previousSelection)
        previousSelection->deleteLater();
    if (m_model)
        m_model->deleteLater();
    m_model = nullptr;
    if (!m_missingNotice) {
        // Made once and reused. As a child of the viewport it covers the empty list, and it has no
        // layout, so its size is set here and again in resizeEvent.
        m_missingNotice = new QLabel(viewport());
        m_missingNotice->setObjectName(QStringLiteral("lblMissingFolder"));
        // A folder's name may contain characters that would otherwise be read as markup.
        m_missingNotice->setTextFormat(Qt::PlainText);
        m_missingNotice->setWordWrap(true);
        m_missingNotice->setAlignment(Qt::AlignCenter);
        m_missingNotice->setMargin(12);
    }
    m_missingNotice->setText(folder.isEmpty()
                                 ? tr("No recordings folder is set.")
                                 : tr("The recordings folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
    m_missingNotice->setGeometry(viewport()->rect());
    m_missingNotice->show();
}

void TreeMusicRecordings::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    if (m_missingNotice)
        m_missingNotice->setGeometry(viewport()->rect());
}

bool TreeMusicRecordings::isInsideFolder(const QString &path) const
{
    if (!m_model)
        return false;
    // The canonical path has links and ".." resolved and is empty if the folder no longer exists,
    // in which case nothing counts as inside.
    const QString root = QFileInfo(m_model->rootPath()).canonicalFilePath();
    // The row's own name under its folder's real path: a link is the link,
    // and no ".." leads out.
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (root.isEmpty() || folder.isEmpty())
        return false;
    const QString real = folder + QLatin1Char('/') + info.fileName();
    // The closing slash keeps neighbours out: with the root "/rec", "/rec/a.mp3" passes and
    // "/rec2/a.mp3" doesn't. The root itself fails too, as "/rec" doesn't start with "/rec/".
    return real.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

QString TreeMusicRecordings::rootFolder() const
{
    return m_model ? m_model->rootPath() : QString();
}

QString TreeMusicRecordings::pathOf(const QModelIndex &index) const
{
    // An index kept from an earlier folder belongs to a model that has been replaced, and this one
    // must not be asked about it.
    if (!m_model || !index.isValid() || index.model() != m_model)
        return QString();
    return m_model->filePath(index);
}

// Returns the column 0 index of each selected row. The result is empty whenever m_model is null,
// which is why callers can use m_model inside their loops without testing it.
QModelIndexList TreeMusicRecordings::selectedRows() const
{
    QModelIndexList rows;
    if (!m_model || !selectionModel())
        return rows;
    // A row selected through several columns counts once.
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    for (const QModelIndex &index : indexes) {
        if (!index.isValid())
            continue;
        const QModelIndex first = index.sibling(index.row(), 0);
        if (!rows.contains(first))
            rows.append(first);
    }
    return rows;
}

void TreeMusicRecordings::selectedFiles(QStringList &files) const
{
    for (const QModelIndex &index : selectedRows()) {
        if (m_model->isDir(index))
            continue;
        const QString path = m_model->filePath(index);
        if (!files.contains(path))
            files.append(path);
    }
}

int TreeMusicRecordings::deleteSelected(bool permanently)
{
    // Paths are collected before anything is asked or deleted. The model follows changes on disk
    // and drops rows as files vanish, so the indexes would not last through the loop below.
    QStringList paths;
    for (const QModelIndex &index : selectedRows()) {
        const QString path = m_model->filePath(index);
        if (isInsideFolder(path) && !paths.contains(path))
            paths.append(path);
    }
    if (paths.isEmpty())
        return 0;
    const QString question = permanently ? tr("Delete selected files permanently? They cannot be restored.")
                                         : tr("Delete selected files?");
    if (QT_EXT::msgQuestionYesNo(question, QString(), this) != QT_EXT::MsgYes)
        return 0;
    int removed = 0;
    // If a folder and a file in it are both selected and the folder goes first, the file is no
    // longer found and is not counted.
    for (const QString &path : qAsConst(paths)) {
        // One that fails stays; the others go on.
        if (deleteToRecycleBin(QDir::toNativeSeparators(path), !permanently))
            ++removed;
    }
    return removed;
}

bool TreeMusicRecordings::deleteToRecycleBin(const QString &path, bool allowUndo)
{
    const QString local = QDir::fromNativeSeparators(path);
    const QFileInfo info(local);
    // exists() follows links and is false for one whose target is gone; the second test still lets
    // such a link be deleted.
    if (!info.exists() && !info.isSymLink())
        return false;
    // A failed move to the trash is reported as false and never turns into a permanent deletion.
    if (allowUndo)
        return QFile::moveToTrash(local);
    // A link to a folder is removed as a single entry below; going through it recursively would
    // empty the folder it points to.
    if (info.isDir() && !info.isSymLink())
        return QDir(local).removeRecursively();
    return QFile::remove(local);
}

void TreeMusicRecordings::showContextMenu(const QPoint &globalPos)
{
    if (!m_model)
        return;
    // The first selected folder decides: its own short menu is shown and the added actions are
    // not. The path travels in the actions' data, where slot_Open and slot_copyPath read it
    // through sender(), so those slots do nothing when called directly.
    for (const QModelIndex &index : selectedRows()) {
        if (!m_model->isDir(index))
            continue;
        const QString folder = m_model->filePath(index);
        QMenu menu(this);
        QAction *open = menu.addAction(tr("Open"), this, &TreeMusicRecordings::slot_Open);
        open->setData(folder);
        menu.addSeparator();
        QAction *copy = menu.addAction(tr("Copy Path"), this, &TreeMusicRecordings::slot_copyPath);
        copy->setData(folder);
        menu.exec(globalPos);
        return;
    }
    if (m_menuActions.isEmpty())
        return;
    QMenu menu(this);
    menu.addActions(m_menuActions);
    menu.exec(globalPos);
}

void TreeMusicRecordings::contextMenuEvent(QContextMenuEvent *event)
{
    showContextMenu(event->globalPos());
    event->accept();
}

// A plain call opens a folder in the file browser and plays a file in the main window. With Ctrl a
// file goes to its default application and a folder is left alone. Without a main window nothing
// is played.
void TreeMusicRecordings::openIndex(const QModelIndex &index)
{
    const QString path = pathOf(index);
    if (path.isEmpty())
        return;
    const bool ctrl = QT_EXT::keyboardModifiers().testFlag(Qt::ControlModifier);
    if (m_model->isDir(index)) {
        if (!ctrl)
            QT_EXT::openLocalFile(path);
        return;
    }
    if (ctrl) {
        QT_EXT::openLocalFile(path);
        return;
    }
    if (MainWindowApi *window = mainWindowApi())
        window->playRecording(path);
}

void TreeMusicRecordings::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_model)
        return;
    // The selection decides what opens, not the mouse position; with several rows selected it is
    // the first that selectedRows returns.
    const QModelIndexList rows = selectedRows();
    if (!rows.isEmpty())
        openIndex(rows.first());
}

void TreeMusicRecordings::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        // Shift deletes for good; the key is read with the event.
        deleteSelected(event->modifiers().testFlag(Qt::ShiftModifier));
        event->accept();
        return;
    }
    // Other keys keep their usual effect; Enter, for one, leads through the activated signal to
    // openIndex.
    QTreeView::keyPressEvent(event);
}

void TreeMusicRecordings::slot_DoubleClicked(const QModelIndex &index)
{
    openIndex(index);
}

void TreeMusicRecordings::slot_Open()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        QT_EXT::openLocalFile(action->data().toString());
}

void TreeMusicRecordings::slot_copyPath()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        QApplication::clipboard()->setText(QDir::toNativeSeparators(action->data().toString()));
}

void TreeMusicRecordings::slot_directoryLoaded(const QString &path)
{
    Q_UNUSED(path)
}
