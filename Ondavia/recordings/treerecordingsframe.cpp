/*
 * Puts two recording trees on a stack under a bar of three buttons and routes the commands to the
 * tree on top. The Audio and Video buttons only switch the stack; its currentChanged signal then
 * drives the fonts and the focus through slot_swCurrentChanged(). The command slots ask
 * currentList() when they are triggered, so one set of actions serves both trees. The constructor
 * prepares the columns, while reload() makes the trees show their folders. Clean-up and playlist
 * requests go on to the main window interface, which may be null.
 */
#include "recordings/treerecordingsframe.h"

#include "core/mainwindowapi.h"
#include "environment.h"
#include "recordings/saveaudiofiledlg.h"
#include "recordings/treemusicrecordings.h"
#include "settings/appsettings.h"
#include "trackinfo.h"
#include "settings/themestylesheet.h"

#include <QAction>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

TreeRecordingsFrame::TreeRecordingsFrame(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    setObjectName(QStringLiteral("TreeRecordingsFrame"));
    setHeaderText(tr("Recordings"));
    AppSettings::instance().GetFont(m_font, 2);
    m_boldFont = m_font;
    m_boldFont.setBold(true);
    applyStyleSheet(this);

    m_topBar = new QFrame(this);
    m_topBar->setObjectName(QStringLiteral("frameRecordingsTop"));
    auto *grid = new QGridLayout(m_topBar);
    m_btAudio = new QPushButton(tr("Audio"), m_topBar);
    m_btAudio->setObjectName(QStringLiteral("btAudio"));
    m_btVideo = new QPushButton(tr("Video"), m_topBar);
    m_btVideo->setObjectName(QStringLiteral("btVideo"));
    m_btOptions = new QPushButton(tr("Options"), m_topBar);
    m_btOptions->setObjectName(QStringLiteral("btOptions"));
    grid->addWidget(m_btAudio, 0, 0);
    grid->addWidget(m_btVideo, 0, 1);
    grid->addWidget(m_btOptions, 0, 2);
    connect(m_btAudio, &QPushButton::clicked, this, &TreeRecordingsFrame::slot_buttonAudioClicked);
    connect(m_btVideo, &QPushButton::clicked, this, &TreeRecordingsFrame::slot_buttonVideoClicked);
    connect(m_btOptions, &QPushButton::clicked, this, &TreeRecordingsFrame::slot_buttonOptions);

    m_stack = new QStackedWidget(this);
    m_audio = new TreeMusicRecordings(m_stack);
    m_audio->setObjectName(QStringLiteral("TreeMusicRecordings_Audio"));
    m_video = new TreeMusicRecordings(m_stack);
    m_video->setObjectName(QStringLiteral("TreeMusicRecordings_Video"));
    m_audio->initHeader();
    m_video->initHeader();
    m_stack->addWidget(m_audio);
    m_stack->addWidget(m_video);
    connect(m_stack, &QStackedWidget::currentChanged, this, &TreeRecordingsFrame::slot_swCurrentChanged);
    m_stack->setCurrentIndex(0);
    setMainWidget(m_stack);
    setTopWidget(m_topBar, 40);

    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_actConvert = new QAction(tr("Convert"), this);
    connect(m_actConvert, &QAction::triggered, this, &TreeRecordingsFrame::slot_Convert);
    m_actAddToPlaylist = new QAction(tr("Add to playlist"), this);
    connect(m_actAddToPlaylist, &QAction::triggered, this, &TreeRecordingsFrame::slot_addToPlaylist);
    m_actDelete = new QAction(tr("Delete"), this);
    connect(m_actDelete, &QAction::triggered, this, &TreeRecordingsFrame::slot_Delete);
    m_actCleanUp = new QAction(tr("Clean up") + QStringLiteral("..."), this);
    m_actCleanUp->setStatusTip(tr("Delete recordings older than a set number of days"));
    connect(m_actCleanUp, &QAction::triggered, this, &TreeRecordingsFrame::slot_deleteOlderThan);
    // The setting is read once, here. With it off m_actDeleteNow stays null, which the menu code
    // below tests, and a later change of the setting has no effect on this frame.
    if (AppSettings::instance().IsCleanUpOn()) {
        m_actDeleteNow = new QAction(tr("Delete older than now"), this);
        m_actDeleteNow->setStatusTip(tr("Delete recordings older than the number of days as defined in the settings"));
        connect(m_actDeleteNow, &QAction::triggered, this, &TreeRecordingsFrame::slot_deleteOlderThanNow);
    }

    auto *separator2 = new QAction(this);
    separator2->setSeparator(true);
    m_audio->addMenuAction(m_actConvert);
    m_audio->addMenuAction(m_actAddToPlaylist);
    m_audio->addMenuAction(separator);
    m_audio->addMenuAction(m_actDelete);
    // The video menu leaves out "Add to playlist". Convert and Delete are the same objects as in
    // the audio menu, so disabling or renaming one changes both menus.
    m_video->addMenuAction(m_actConvert);
    m_video->addMenuAction(separator2);
    m_video->addMenuAction(m_actDelete);

    m_optionsMenu = new QMenu(this);
    m_optionsMenu->addAction(m_actCleanUp);
    if (m_actDeleteNow) {
        m_optionsMenu->addSeparator();
        m_optionsMenu->addAction(m_actDeleteNow);
    }
    // The audio tree became current when it was added, before currentChanged was connected, and
    // choosing index 0 again emits nothing. Without this call the buttons would not get their
    // fonts until the first switch.
    slot_swCurrentChanged(m_stack->currentIndex());
}

// Null if the stack is empty, since qobject_cast passes null through; callers test the result.
TreeMusicRecordings *TreeRecordingsFrame::currentList() const
{
    return qobject_cast<TreeMusicRecordings *>(m_stack->currentWidget());
}

void TreeRecordingsFrame::initPanel()
{
    // Later calls end here, so they do not pull the focus back to the audio tree.
    if (isInitialized())
        return;
    m_audio->initHeader();
    m_audio->setFocus();
    m_video->initHeader();
    TreeBaseFrame::initPanel();
}

// Refreshes both trees, not just the one on top, because switching the stack loads nothing.
void TreeRecordingsFrame::reload()
{
    m_audio->showAudioRecordings();
    m_video->showVideoRecordings();
    setLoaded(true);
}

bool TreeRecordingsFrame::nextFile(QString &path, QString &name)
{
    // Both strings are emptied, so a caller that overlooks the false does not go on with the
    // values it passed in.
    path.clear();
    name.clear();
    return false;
}



void TreeRecordingsFrame::playSelectedRecording()
{
    TreeMusicRecordings *list = currentList();
    if (!list || !list->fileModel())
        return;
    // The current index is the fallback: in Qt the current item and the selection can differ, and
    // a selected row takes precedence. With several rows selected, the first in the returned list
    // is opened.
    QModelIndex index = list->currentIndex();
    if (list->selectionModel()) {
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            index = rows.first();
    }
    if (index.isValid())
        list->openIndex(index);
}

// A click while the audio tree is already shown does nothing: the stack emits currentChanged only
// when the index differs.
void TreeRecordingsFrame::slot_buttonAudioClicked()
{
    m_stack->setCurrentIndex(0);
}

void TreeRecordingsFrame::slot_buttonVideoClicked()
{
    m_stack->setCurrentIndex(1);
}

// Index 0 is audio and 1 is video, from the order of the addWidget() calls. Another value, such as
// the -1 of an empty stack, leaves the fonts as they are.
void TreeRecordingsFrame::slot_swCurrentChanged(int index)
{
    if (index == 0) {
        m_btAudio->setFont(m_boldFont);
        m_btVideo->setFont(m_font);
    } else if (index == 1) {
        m_btAudio->setFont(m_font);
        m_btVideo->setFont(m_boldFont);
    }
    if (TreeMusicRecordings *list = currentList())
        list->setFocus();
}

void TreeRecordingsFrame::slot_buttonOptions()
{
    // popup() returns while the menu is still open; the chosen action arrives later through its
    // own triggered signal.
    m_optionsMenu->popup(m_btOptions->mapToGlobal(m_btOptions->rect().bottomLeft()));
}

void TreeRecordingsFrame::slot_Convert()
{
    TreeMusicRecordings *list = currentList();
    if (!list)
        return;
    QStringList files;
    list->selectedFiles(files);
    if (files.isEmpty())
        return;
    // exec() blocks until the dialog is closed, so the dialog can be a local object.
    SaveAudioFileDlg dialog(this);
    dialog.addFiles(files);
    dialog.exec();
}

void TreeRecordingsFrame::slot_Delete()
{
    // With Shift held the files are deleted for good, not trashed.
    if (TreeMusicRecordings *list = currentList())
        list->deleteSelected(QT_EXT::keyboardModifiers().testFlag(Qt::ShiftModifier));
}

void TreeRecordingsFrame::slot_addToPlaylist()
{
    TreeMusicRecordings *list = currentList();
    if (!list)
        return;
    QStringList files;
    list->selectedFiles(files);
    // Keyed by unique ID, so the tracks are handed over in the order of their IDs, not of the
    // selection, and of two equal IDs only the later track would remain.
    QMap<QString, QSharedPointer<BASS::TrackInfo>> tracks;
    for (const QString &path : qAsConst(files)) {
        const QFileInfo info(path);
        auto track = QSharedPointer<BASS::TrackInfo>::create();
        track->setName(info.fileName());
        track->setFile(info.absoluteFilePath());
        track->createUniqueID();
        tracks.insert(track->uniqueID(), track);
    }
    if (MainWindowApi *window = mainWindowApi())
        window->showInTrackPanel(tracks, 0, 0);
}

void TreeRecordingsFrame::slot_deleteOlderThan()
{
    if (MainWindowApi *window = mainWindowApi())
        window->showRecordingsCleanUp(this);
}

// Works as a toggle. The main window is asked whether a clean-up runs, so no flag is kept here
// that could get out of step with it.
void TreeRecordingsFrame::slot_deleteOlderThanNow()
{
    // A second request stops the clean-up that runs.
    MainWindowApi *window = mainWindowApi();
    if (!window)
        return;
    if (window->isCleanUpRunning())
        window->stopCleanUp(false);
    else
        window->startCleanUp(true);
}

// Passes the focus on to the tree on top, so that the keyboard works in the list when the frame
// itself is focused.
void TreeRecordingsFrame::focusInEvent(QFocusEvent *event)
{
    Q_UNUSED(event)
    if (TreeMusicRecordings *list = currentList())
        list->setFocus();
}
