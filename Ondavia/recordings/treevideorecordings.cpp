/*
 * Shows the video recordings folder through a QFileSystemModel that loadFolder() builds anew on
 * each call. setupView() sets the look and the sorting, and a double click on a file hands it to
 * the desktop.
 */
#include "treevideorecordings.h"

#include "busycursor.h"
#include "desktophelpers.h"
#include "settings/appsettings.h"
#include "settings/themestylesheet.h"

#include <QFileSystemModel>
#include <QHeaderView>

TreeVideoRecordings::TreeVideoRecordings(QWidget *parent) : QTreeView(parent)
{
    connect(this, &QTreeView::doubleClicked, this, &TreeVideoRecordings::slot_DoubleClicked);
    applyStyleSheet(this);
}

void TreeVideoRecordings::setupView()
{
    setAnimated(true);
    setIndentation(10);
    setSortingEnabled(true);
}

void TreeVideoRecordings::loadFolder()
{
    QT_EXT::BusyCursor busy;
    const QString folder = AppSettings::instance().GetVideoRecordingsFolder();
    auto *model = new QFileSystemModel(this);
    model->setRootPath(folder);
    setModel(model);
    // The old model goes only after the view has the new one, so the view is not left with a
    // deleted model. On the first call this deletes null, which does nothing.
    delete m_model;
    m_model = model;
    applyStyleSheet(this);
    // Must follow setModel(), which resets the root index.
    setRootIndex(model->index(folder));
    // The modification date is the last column: newest first.
    model->sort(model->columnCount() - 1, Qt::DescendingOrder);
    setColumnWidth(0, width() / 2);
}

void TreeVideoRecordings::slot_DoubleClicked(const QModelIndex &index)
{
    if (!m_model || !index.isValid() || m_model->isDir(index))
        return;
    QT_EXT::openLocalFile(m_model->filePath(index));
}
