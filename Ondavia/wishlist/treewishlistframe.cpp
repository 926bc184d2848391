/*
 * Puts a bar of three buttons over a stack of two pages, audio at index 0 and video at index 1,
 * and much of the code tests those numbers directly. Calls from the window go down to the page
 * concerned, and the pages' requests go up again as signals of the same name. The options menu
 * works on the page being shown: it checks its rows or sends the checked ones to the track panel
 * as new records. Import and export open the backup dialog instead.
 */
#include "wishlist/treewishlistframe.h"
#include "logcategories.h"

#include "core/mainwindowapi.h"
#include "environment.h"
#include "menurunner.h"
#include "dialogs/backupdlg.h"
#include "settings/video.h"
#include "settings/appsettings.h"
#include "settings/themestylesheet.h"
#include "wishlist/treewishlistaudioframe.h"
#include "wishlist/treewishlistvideoframe.h"
#include "wishlist/treewishlistview.h"

#include <QAction>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace {
constexpr int kBarHeight = 40;
// Period in milliseconds at which pending text changes are looked at: 2000 is two seconds.
constexpr int kSearchTimerMs = 2000;
} // namespace

TreeWishListFrame::TreeWishListFrame(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    setObjectName(QStringLiteral("TreeWishListFrame"));
    applyStyleSheet(this);
    AppSettings::instance().GetFont(m_normalFont, 2);
    // The bold font is a copy of the normal one, so the button of the shown page differs from the
    // other in weight only.
    m_boldFont = m_normalFont;
    m_boldFont.setBold(true);

    auto *bar = new QFrame(this);
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(2, 2, 2, 2);
    m_pages = new QStackedWidget(this);
    m_audioPage = new TreeWishListAudioFrame(m_pages);
    m_videoPage = new TreeWishListVideoFrame(m_pages);
    // Creates the pages' lists now, so the options menu and the window's calls find them from the
    // start.
    m_audioPage->initPanel();
    m_videoPage->initPanel();
    // The order of these two calls fixes the indexes, audio 0 and video 1, on which the button
    // slots and the playlist slots depend.
    m_pages->addWidget(m_audioPage);
    m_pages->addWidget(m_videoPage);
    m_pages->setCurrentWidget(m_audioPage);

    // The slots exist once for tracks and once for videos, so qOverload has to name the one meant.
    // The video page's signals are overloaded too and need it on both sides.
    connect(m_audioPage, &TreeWishListAudioFrame::signal_addToWishList, this,
            qOverload<const TrackInfo *>(&TreeWishListFrame::slot_addToWishList));
    connect(m_audioPage, &TreeWishListAudioFrame::signal_removeFromWishList, this,
            qOverload<const TrackInfo *>(&TreeWishListFrame::slot_removeFromWishList));
    connect(m_audioPage, &TreeWishListAudioFrame::signal_updateWishList, this,
            qOverload<const TrackInfo *>(&TreeWishListFrame::slot_updateWishList));
    connect(m_videoPage, qOverload<const Video *>(&TreeWishListVideoFrame::signal_addToWishList), this,
            qOverload<const Video *>(&TreeWishListFrame::slot_addToWishList));
    connect(m_videoPage, qOverload<const Video *>(&TreeWishListVideoFrame::signal_removeFromWishList), this,
            qOverload<const Video *>(&TreeWishListFrame::slot_removeFromWishList));
    connect(m_videoPage, qOverload<const Video *>(&TreeWishListVideoFrame::signal_updateWishList), this,
            qOverload<const Video *>(&TreeWishListFrame::slot_updateWishList));

    // Puts a button in row 0 of the bar. The grid belongs to the bar, so adding the button makes
    // it the bar's child, although it is created with the frame as parent.
    auto makeButton = [this, grid](const QString &text, int column) {
        auto *button = new QPushButton(text, this);
        button->setFont(m_normalFont);
        grid->addWidget(button, 0, column);
        return button;
    };
    m_audioButton = makeButton(tr("Audio"), 0);
    m_videoButton = makeButton(tr("Video"), 1);
    m_optionsButton = makeButton(tr("Options"), 2);
    connect(m_audioButton, &QPushButton::clicked, this, &TreeWishListFrame::slot_buttonAudioClicked);
    connect(m_videoButton, &QPushButton::clicked, this, &TreeWishListFrame::slot_buttonVideoClicked);
    connect(m_optionsButton, &QPushButton::clicked, this, &TreeWishListFrame::slot_buttonOptions);

    setHeaderText(tr("Bookmarks"));
    setMainWidget(m_pages);
    setTopWidget(bar, kBarHeight);

    // The actions belong to the frame and so outlive the options menu, which is built anew for
    // each opening.
    auto makeAction = [this](const QString &text, const QString &tip) {
        auto *act = new QAction(text, this);
        act->setStatusTip(tip);
        return act;
    };
    m_exportAction = makeAction(tr("Export") + QStringLiteral("..."), tr("Export to a local file"));
    m_importAction = makeAction(tr("Import") + QStringLiteral("..."), tr("Import from a local file"));
    m_checkAllAction = makeAction(tr("Check all "), tr("Check all "));
    m_addCheckedAction = makeAction(tr("Add checked to playlist"), tr("Add checked to playlist"));
    connect(m_exportAction, &QAction::triggered, this, &TreeWishListFrame::slot_exportAction);
    connect(m_importAction, &QAction::triggered, this, &TreeWishListFrame::slot_importAction);
    connect(m_checkAllAction, &QAction::triggered, this, &TreeWishListFrame::slot_checkAllAction);
    connect(m_addCheckedAction, &QAction::triggered, this, &TreeWishListFrame::slot_addCheckedAction);

    // Connected only now because the slot sets the fonts of buttons that must already exist. The
    // stack chose its first page earlier, so the slot is called once by hand to mark the button.
    connect(m_pages, &QStackedWidget::currentChanged, this, &TreeWishListFrame::slot_swCurrentChanged);
    slot_swCurrentChanged(m_pages->currentIndex());
}

TreeWishListFrame::~TreeWishListFrame() = default;

// ---- the window's calls -------------------------------------------------------

void TreeWishListFrame::addTrack(const TrackInfo *track) { m_audioPage->addTrack(track); }
void TreeWishListFrame::removeTrack(const QString &uniqueId) { m_audioPage->removeTrack(uniqueId); }
void TreeWishListFrame::updateTrack(const TrackInfo *track) { m_audioPage->updateTrack(track); }
void TreeWishListFrame::setTracks(const TrackHash &tracks) { m_audioPage->setTracks(tracks); }
void TreeWishListFrame::addVideo(const Video *video) { m_videoPage->addVideo(video); }
void TreeWishListFrame::removeVideo(const QString &videoId) { m_videoPage->removeVideo(videoId); }
void TreeWishListFrame::updateVideo(const Video *video) { m_videoPage->updateVideo(video); }
void TreeWishListFrame::setVideos(const WishListVideoMap &videos) { m_videoPage->setVideos(videos); }

void TreeWishListFrame::loadWishLists(const TrackHash &tracks, const WishListVideoMap &videos)
{
    setTracks(tracks);
    setVideos(videos);
    // Set last, and also when both collections are empty: loaded means that the lists were handed
    // over, not that they have entries.
    setLoaded(true);
}

// ---- the pages' requests --------------------------------------------------------

void TreeWishListFrame::slot_addToWishList(const TrackInfo *track) { emit signal_addToWishList(track); }
void TreeWishListFrame::slot_removeFromWishList(const TrackInfo *track) { emit signal_removeFromWishList(track); }
// The pointer is passed on as it came. After an edit it points to a record local to the audio
// page's runAction, so receivers must copy what they want to keep.
void TreeWishListFrame::slot_updateWishList(const TrackInfo *track) { emit signal_updateWishList(track); }
void TreeWishListFrame::slot_addToWishList(const Video *video) { emit signal_addToWishList(video); }
void TreeWishListFrame::slot_removeFromWishList(const Video *video) { emit signal_removeFromWishList(video); }
void TreeWishListFrame::slot_updateWishList(const Video *video) { emit signal_updateWishList(video); }

// ---- the bar ----------------------------------------------------------------------

void TreeWishListFrame::slot_buttonAudioClicked()
{
    // The fonts follow through currentChanged. If this page is already shown, no signal comes and
    // none is needed.
    m_pages->setCurrentIndex(0);
    m_audioPage->setFocus();
}

void TreeWishListFrame::slot_buttonVideoClicked()
{
    // Index 1 is the video page, by the order in which the constructor added the pages.
    m_pages->setCurrentIndex(1);
    m_videoPage->setFocus();
}

void TreeWishListFrame::slot_swCurrentChanged(int index)
{
    // Other values, such as the -1 a stack reports when it has no page, leave both fonts as they
    // are.
    if (index == 0) {
        m_audioButton->setFont(m_boldFont);
        m_videoButton->setFont(m_normalFont);
    } else if (index == 1) {
        m_audioButton->setFont(m_normalFont);
        m_videoButton->setFont(m_boldFont);
    }
}

void TreeWishListFrame::slot_buttonOptions()
{
    // The menu borrows the frame's actions, so deleting it does not delete them.
    auto *menu = new QMenu(this);
    menu->addAction(m_checkAllAction);
    menu->addAction(m_addCheckedAction);
    menu->addSeparator();
    menu->addAction(m_importAction);
    menu->addAction(m_exportAction);
    // The button's lower left corner in screen coordinates, so the menu opens right under the
    // button.
    QT_EXT::execMenu(menu, m_optionsButton->mapToGlobal(m_optionsButton->rect().bottomLeft()));
    // The menu is a child of the frame and would otherwise stay until the frame is destroyed, one
    // more for each click.
    menu->deleteLater();
}

void TreeWishListFrame::slot_checkAllAction()
{
    // The slot called here flips a flag, so choosing the action repeatedly checks and unchecks in
    // turn.
    slot_buttonPlaylistClicked();
}

void TreeWishListFrame::slot_addCheckedAction()
{
    slot_buttonSelPlaylistClicked();
}

void TreeWishListFrame::slot_buttonPlaylistClicked()
{
    // The flag starts as false, so the first call passes true to the shown page's list and the
    // second passes false.
    m_checkAll = !m_checkAll;
    if (m_pages->currentIndex() == 1) {
        if (TreeWishListVideoView *list = m_videoPage->videoListView())
            list->setAllChecked(m_checkAll);
    } else if (TreeWishListView *list = m_audioPage->listView()) {
        list->setAllChecked(m_checkAll);
    }
}

void TreeWishListFrame::slot_buttonSelPlaylistClicked()
{
    TrackHash records;
    // Read once and used for the whole method: it decides which list is read, what the track panel
    // is told, and which list is unchecked at the end.
    const bool videos = m_pages->currentIndex() == 1;
    if (videos) {
        QList<Video *> checked;
        if (TreeWishListVideoView *list = m_videoPage->videoListView())
            list->checkedVideos(checked);
        // Each checked video becomes a new record with its title as the name, and also keeps its
        // video id; the tracks below are sent by name alone. The name is the key as well, so two
        // checked entries both called "Song" give one record.
        for (Video *video : qAsConst(checked)) {
            QSharedPointer<TrackInfo> record(new TrackInfo);
            record->setName(video->title());
            record->setVideoID(video->videoId());
            records.insert(record->name(), record);
        }
    } else {
        QList<TrackInfo *> checked;
        if (TreeWishListView *list = m_audioPage->listView())
            list->checkedTracks(checked);
        for (TrackInfo *track : qAsConst(checked)) {
            QSharedPointer<TrackInfo> record(new TrackInfo);
            record->setName(track->name());
            records.insert(record->name(), record);
        }
    }
    if (MainWindowApi *window = mainWindowApi())
        window->showInTrackPanel(records, 0, videos);
    // The rows are unchecked after the records have been built and handed over, and also when
    // there is no window to take them.
    if (videos) {
        if (TreeWishListVideoView *list = m_videoPage->videoListView())
            list->uncheckAll();
    } else if (TreeWishListView *list = m_audioPage->listView()) {
        list->uncheckAll();
    }
}

void TreeWishListFrame::slot_exportAction()
{
    // The second argument tells export (true) from import (false, in slot_importAction); the third
    // is true for local files.
    BackupDlg dialog(this, true, true);
    dialog.exec();
}

void TreeWishListFrame::slot_importAction()
{
    // From the data folder's files; with Ctrl held from the bookmarks
    // service.
    const bool fromService = QT_EXT::keyboardModifiers() & Qt::ControlModifier;
    // Ctrl was read before the dialog opens, so letting go of the key while the dialog is up
    // changes nothing.
    BackupDlg dialog(this, false, !fromService);
    // A cancelled dialog ends here, with no refresh and no question about a restart.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (MainWindowApi *window = mainWindowApi()) {
        window->refreshCurrentPanel();
        window->promptRestart(false, false);
    }
}

void TreeWishListFrame::slot_textTextChanged(QString text)
{
    Q_UNUSED(text)
    if (!m_searchTimer) {
        m_searchTimer = new QTimer(this);
        m_searchTimer->setInterval(kSearchTimerMs);
        connect(m_searchTimer, &QTimer::timeout, this, &TreeWishListFrame::slot_searchTimerUpdate);
        m_searchTimer->start();
    }
    m_searchPending = true;
}

void TreeWishListFrame::slot_searchTimerUpdate()
{
    if (!m_searchPending)
        return;
    // Cleared before the call, so a change that comes in during slot_Search is kept for the next
    // tick.
    m_searchPending = false;
    slot_Search();
}

void TreeWishListFrame::slot_Search() {}

// The frame does not keep the focus but passes it to the page being shown.
void TreeWishListFrame::focusInEvent(QFocusEvent *event)
{
    Q_UNUSED(event)
    if (QWidget *page = m_pages->currentWidget())
        page->setFocus();
}

void TreeWishListFrame::keyPressEvent(QKeyEvent *event)
{
    qCDebug(lcKeys) << "TreeWishListFrame::keyPressEvent";
    // Calls QWidget's handler directly, not TreeBaseFrame's. By default QWidget ignores the key,
    // so it travels on to the parent widget.
    QWidget::keyPressEvent(event);
}
