#pragma once

#include <QList>
#include <QModelIndex>
#include <QStringList>
#include <QTreeView>

class QAction;
class QFileSystemModel;
class QLabel;

// A recordings folder as a file-system tree: files matching the name
// filters and every sub-folder, newest first. Double click (or Enter) plays a
// file in the main window or opens a folder in the file browser; with Ctrl a
// file opens in its default application. Delete moves the selection to the
// trash, Shift+Delete deletes it for good; both ask first. Nothing outside
// the folder is listed or deleted: a folder that does not exist leaves the
// list empty and says so in its place.
//
// It is a tree view of its own, not an item tree: a file-system model cannot
// sit under a QTreeWidget, whose item look-ups would take the model's
// indexes for tree items.
class TreeMusicRecordings : public QTreeView
{
    Q_OBJECT
public:
    explicit TreeMusicRecordings(QWidget *parent = nullptr);

    // Extended selection (several rows with Ctrl and Shift).
    virtual void initHeader();
    // The context menu without a selected folder: these actions.
    void addMenuAction(QAction *action);
    QList<QAction *> menuActions() const { return m_menuActions; }

    void showAudioRecordings();
    void showVideoRecordings();
    static QStringList audioFilters();
    static QStringList videoFilters();

    // Appends the path of every selected file (never a folder) not yet in
    // the list.
    void selectedFiles(QStringList &files) const;
    // Every selected row (files and folders) inside the folder, each once:
    // to the trash, or deleted for good with permanently; asks first. The
    // number removed.
    int deleteSelected(bool permanently = false);

    QFileSystemModel *fileModel() const { return m_model; }
    QString rootFolder() const;
    // The path of a row of the model; empty for none.
    QString pathOf(const QModelIndex &index) const;
    // Opens a row as a double click does.
    void openIndex(const QModelIndex &index);

public slots:
    virtual void setRootFolder(const QString &folder, const QStringList &filters);
    // One file or folder to the trash (allowUndo), else removed.
    virtual bool deleteToRecycleBin(const QString &path, bool allowUndo);
    virtual void showContextMenu(const QPoint &globalPos);

    void slot_DoubleClicked(const QModelIndex &index);
    void slot_Open();
    void slot_copyPath();
    void slot_directoryLoaded(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QModelIndexList selectedRows() const;
    // True for a path below the shown folder (the folder itself is not).
    bool isInsideFolder(const QString &path) const;
    // Drops the list and says in its place that the folder is missing.
    void showMissingFolder(const QString &folder);

    QFileSystemModel *m_model = nullptr;
    QLabel *m_missingNotice = nullptr;
    QList<QAction *> m_menuActions;
};
