/*
 * Shows the bookmarked tracks as a checkable list with a picture below, and runs the actions
 * offered on them. A track reaches an action in two steps: the list's raw pointer is exchanged for
 * its shared record, kept in m_currentTrack, and runAction takes that record and clears the
 * member. Pictures go another way: a selection asks the label for a location, m_pictureMap notes
 * whose picture it is, and the finished signal stores the pixmap in that track's record. Changes
 * to the wish list leave as signals, and the window's calls then refill the list. The list and the
 * picture exist only after initPanel.
 */
#include "wishlist/treewishlistaudioframe.h"

#include "browser/treeimageframe.h"
#include "core/mainwindowapi.h"
#include "labelex.h"
#include "environment.h"
#include "menurunner.h"
#include "settings/appsettings.h"
#include "dialogs/trackpropertiesdlg.h"
#include "settings/themestylesheet.h"
#include "wishlist/treewishlistview.h"
#include "wishlist/wishlistmodel.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QUrl>
#include <QMenu>
#include <QPixmap>

namespace {
constexpr int kAudioPictureHeight = 140;

// One row of the constructor's action table: the text is the untranslated source string, the icon
// a file name under the resource prefix or null for none.
struct ActionSpec
{
    // An ActionCode value. It becomes the action's data, by which action() finds the action and
    // slot_Action knows what to run.
    int code;
    const char *text;
    const char *icon;
    bool translated;
};

// In menu order; 0 marks a separator.
const int kMenuOrder[] = {5, 10, 11, 0, 4, 0, 2, 3, 0, 7, 0, 8};
} // namespace

// Makes only the actions; the list and the picture wait for initPanel.
TreeWishListAudioFrame::TreeWishListAudioFrame(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    // Resources linked in from a static library are not registered by themselves; without these
    // calls the icon paths below could find nothing.
    Q_INIT_RESOURCE(wishlist_icons);
    Q_INIT_RESOURCE(browser_icons);
    QFont font;
    AppSettings::instance().GetFont(font, 2);
    setFont(font);

    // QT_TRANSLATE_NOOP only marks a text for the translation files, under this class's context;
    // the translation itself is done by tr() in the loop.
    const ActionSpec specs[] = {
        {ActionPlay, QT_TRANSLATE_NOOP("TreeWishListAudioFrame", "Play"), "Play_Mini.png", true},
        {ActionAddToPlaylist, QT_TRANSLATE_NOOP("TreeWishListAudioFrame", "Add to playlist"), "Playlist.png", true},
        {ActionAddToPlaylistAsVideo, QT_TRANSLATE_NOOP("TreeWishListAudioFrame", "Add to playlist as video"),
         "Video.ico", true},
        {ActionArtistTracks, QT_TRANSLATE_NOOP("TreeWishListAudioFrame", "Artist tracks"), nullptr, true},
        {ActionGoogle, QT_TRANSLATE_NOOP("TreeWishListAudioFrame", "Google"), "google.ico", true},
        {ActionYoutube, "Youtube", "youtube.jpg", false},
        {ActionRemove, QT_TRANSLATE_NOOP("TreeWishListAudioFrame", "Remove from bookmarks"), nullptr, true},
        {ActionBookmark, QT_TRANSLATE_NOOP("TreeWishListAudioFrame", "Bookmark"), nullptr, true},
        {ActionProperties, QT_TRANSLATE_NOOP("TreeWishListAudioFrame", "Properties"), nullptr, true},
    };
    for (const ActionSpec &spec : specs) {
        QString text = spec.translated ? tr(spec.text) : QString::fromLatin1(spec.text);
        // The dots are added after the translation, so the translation files hold the plain word.
        if (spec.code == ActionProperties)
            text += QStringLiteral("...");
        auto *act = new QAction(text, this);
        if (spec.icon)
            act->setIcon(QIcon(QStringLiteral(":/Vantrelo/Resources/") + QLatin1String(spec.icon)));
        act->setData(spec.code);
        m_actions.append(act);
    }
    setHeaderText(tr("Audio"));
}

TreeWishListAudioFrame::~TreeWishListAudioFrame() = default;

// Gives nullptr for a code without an action; buildMenu relies on that to pass over such codes.
QAction *TreeWishListAudioFrame::action(int code) const
{
    for (QAction *act : m_actions) {
        if (act->data().toInt() == code)
            return act;
    }
    return nullptr;
}

// Null until makeImageFrame has run, so callers check the result.
QT_EXT::LabelEx *TreeWishListAudioFrame::imageLabel() const
{
    return m_imageFrame ? m_imageFrame->imageWidget() : nullptr;
}

// Creates the picture frame, connects its label to the picture slots and puts it at the bottom of
// the page. imageLabel() works from here on, because m_imageFrame is set first.
TreeImageFrame *TreeWishListAudioFrame::makeImageFrame(int pictureWidth, int height, bool appFontFirst)
{
    auto *frame = new TreeImageFrame(this);
    m_imageFrame = frame;
    if (QT_EXT::LabelEx *label = frame->imageWidget()) {
        connect(label, &QT_EXT::LabelEx::signal_setImageFinished, this, &TreeWishListAudioFrame::slot_setImageFinished);
        connect(label, &QT_EXT::LabelEx::signal_setImageError, this, &TreeWishListAudioFrame::slot_setImageError);
        connect(label, &QT_EXT::LabelEx::signal_mouseButtonLeft, this,
                &TreeWishListAudioFrame::slot_labelMouseButtonLeft);
        applyStyleSheet(label);
        label->setAlignment(Qt::AlignCenter);
        label->setScaledContents(true);
        label->setWordWrap(true);
        // Never an empty black box: until a bookmark's picture is shown the
        // frame says there is none.
        label->setText(tr("No picture"));
        if (appFontFirst) {
            QFont appFont;
            if (AppSettings::instance().GetAppFont(appFont))
                label->setFont(appFont);
        }
    }
    frame->setImageWidth(pictureWidth);
    setBottomWidget(frame, height);
    return frame;
}

void TreeWishListAudioFrame::initPanel()
{
    // The body runs once. The method is called from outside and again by each setTracks, and a
    // second pass would build a second list.
    if (isInitialized())
        return;
    m_list = new TreeWishListView(this, true);
    connect(m_list, &TreeWishListView::signal_trackActivated, this, &TreeWishListAudioFrame::slot_trackActivated);
    connect(m_list, &TreeWishListView::signal_trackContextMenu, this, &TreeWishListAudioFrame::slot_trackContextMenu);
    connect(m_list, &TreeWishListView::signal_trackSelected, this, &TreeWishListAudioFrame::slot_trackSelected);
    setMainWidget(m_list);
    makeImageFrame(0, kAudioPictureHeight, true);
    setInitialized(true);
    // Covers of bookmarked tracks are kept with the video pictures, and the
    // other way round.
    if (QT_EXT::LabelEx *label = imageLabel()) {
        const QString folder = AppSettings::instance().GetVideoLogoFolder();
        // The folder is made before the label is told to use it; mkpath creates missing parents
        // and does nothing when the folder is there.
        QDir().mkpath(folder);
        label->setCacheFolder(folder);
    }
    TreeBaseFrame::initPanel();
}

// ---- the window's calls -------------------------------------------------------

void TreeWishListAudioFrame::refillTracks()
{
    if (!m_list)
        return;
    // Without a window the list gets an empty hash, so it is emptied and does not keep old rows.
    MainWindowApi *window = mainWindowApi();
    m_list->setTracks(window ? window->trackWishList() : TrackHash(), true);
}

void TreeWishListAudioFrame::addTrack(const TrackInfo *track)
{
    // The record is not used: the list is read anew from the window, which must therefore have
    // changed its own wish list before this call.
    Q_UNUSED(track)
    refillTracks();
}

void TreeWishListAudioFrame::removeTrack(const QString &uniqueId)
{
    Q_UNUSED(uniqueId)
    m_pictureMap.clear();
    // The map was dropped as a whole just before. A picture still on its way then finds no entry
    // in slot_setImageFinished and is not stored.
    refillTracks();
}

void TreeWishListAudioFrame::updateTrack(const TrackInfo *track)
{
    Q_UNUSED(track)
    refillTracks();
    m_pictureMap.clear();
}

// Shows the hash it is given and does not ask the window, unlike the three calls above. It builds
// the page first if that has not been done.
void TreeWishListAudioFrame::setTracks(const TrackHash &tracks)
{
    initPanel();
    if (m_list)
        m_list->setTracks(tracks, true);
    m_pictureMap.clear();
}

// ---- menu and actions -----------------------------------------------------------

QMenu *TreeWishListAudioFrame::buildMenu(const QList<int> &leftOut)
{
    // Follows kMenuOrder and skips codes that are left out or have no action, while the separators
    // stay. Leaving out 4, for example, puts two separators side by side, which QMenu by default
    // shows as one.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int code : kMenuOrder) {
        if (code == 0) {
            menu->addSeparator();
            continue;
        }
        if (leftOut.contains(code))
            continue;
        if (QAction *act = action(code))
            menu->addAction(act);
    }
    connect(menu, &QMenu::triggered, this, &TreeWishListAudioFrame::slot_Action);
    return menu;
}

void TreeWishListAudioFrame::showContextMenu(const TrackInfo *track)
{
    if (!track || !m_list)
        return;
    // The caller's raw pointer is exchanged for the list's shared record, which stays alive until
    // runAction takes it, even if the list is refilled in between.
    m_currentTrack = m_list->sharedTrack(track);
    if (!m_currentTrack)
        return;
    QMenu *menu = buildMenu({ActionBookmark});
    QT_EXT::execMenu(menu, QCursor::pos());
    menu->deleteLater();
}

void TreeWishListAudioFrame::slot_Action(QAction *act)
{
    if (act)
        runAction(act->data().toInt());
}

void TreeWishListAudioFrame::runAction(int code)
{
    // The record is held for the whole action: the dialog below runs
    // modally and the list may be refilled meanwhile.
    const QSharedPointer<TrackInfo> track = m_currentTrack;
    // Cleared before the action starts, not after it: a track chosen while the dialog is open
    // would otherwise be wiped when this call ends.
    m_currentTrack.reset();
    // No current track means no action, also for the two playlist codes, which may go on to use
    // the checked tracks instead.
    if (!track)
        return;
    MainWindowApi *window = mainWindowApi();
    switch (code) {
    case ActionGoogle:
        if (window)
            window->searchGoogleForTrack(track.data(), true);
        break;
    case ActionYoutube:
        if (window)
            window->searchYouTubeForTrack(track.data(), 1);
        break;
    case ActionBookmark:
        emit signal_addToWishList(track.data());
        break;
    // The row is not removed here; it goes when the window calls removeTrack.
    case ActionRemove:
        emit signal_removeFromWishList(track.data());
        break;
    case ActionProperties: {
        TrackPropertiesDlg dialog(this, true);
        dialog.setTrack(*track);
        if (dialog.exec() != QDialog::Accepted)
            break;
        // The edit goes into a record of its own, so the list's record can still be compared with
        // it below.
        BASS::TrackInfo edited(dialog.trackInfo());
        // A new picture location drops the picture kept for the old one.
        if (edited.file() != track->file())
            edited.clearCoverArt();
        // The signal goes first because updateTrack reads the window's wish list: the window has
        // to store the edit before the refill. The record lives on the stack, so a receiver may
        // use the pointer only during the call.
        emit signal_updateWishList(&edited);
        updateTrack(&edited);
        break;
    }
    case ActionArtistTracks:
        if (window)
            window->showArtistTracks(track->artist());
        break;
    case ActionPlay:
        if (window)
            window->playOnDemand(track->artist() + QStringLiteral(" - ") + track->title(), 0);
        break;
    case ActionAddToPlaylist:
    case ActionAddToPlaylistAsVideo: {
        // Checked tracks take precedence over the current one. With three checked, those three are
        // sent; with none checked, the current track alone. New records carrying just the name are
        // sent, so the list's own records are not shared.
        TrackHash records;
        QList<TrackInfo *> checked;
        if (m_list)
            m_list->checkedTracks(checked);
        for (TrackInfo *entry : qAsConst(checked)) {
            QSharedPointer<TrackInfo> record(new TrackInfo);
            record->setName(entry->name());
            records.insert(entry->trackID(), record);
        }
        if (m_list && !checked.isEmpty())
            m_list->uncheckAll();
        if (checked.isEmpty()) {
            QSharedPointer<TrackInfo> record(new TrackInfo);
            record->setName(track->name());
            records.insert(record->trackID(), record);
        }
        // The last argument is the only difference between the two playlist actions.
        if (window)
            window->showInTrackPanel(records, 0, code == ActionAddToPlaylistAsVideo);
        if (m_list)
            m_list->uncheckAll();
        break;
    }
    default:
        break;
    }
}

// ---- the list's and the picture's signals -------------------------------------------

void TreeWishListAudioFrame::slot_trackActivated(const TrackInfo *track)
{
    if (QT_EXT::keyboardModifiers() & Qt::ControlModifier)
        return;
    if (!m_list)
        return;
    // If the list has no record for the track, m_currentTrack becomes null and runAction returns
    // at once.
    m_currentTrack = m_list->sharedTrack(track);
    runAction(ActionPlay);
}

void TreeWishListAudioFrame::slot_trackContextMenu(const TrackInfo *track)
{
    showContextMenu(track);
}

void TreeWishListAudioFrame::slot_trackSelected(const TrackInfo *track)
{
    QT_EXT::LabelEx *label = imageLabel();
    if (!label || !track)
        return;
    const QString key = track->file();
    if (key.isEmpty())
        return;
    // Kept for slot_setImageError, which receives a message but no location.
    m_shownPicture = key;
    // A picture is reused when its location is in the map, the track noted there is still listed,
    // and that track holds a cover. If tracks A and B share a location and A's picture has
    // arrived, selecting B shows A's cover without a new request.
    if (m_pictureMap.contains(key) && m_list) {
        const QSharedPointer<TrackInfo> shown = m_list->trackById(m_pictureMap.value(key));
        if (shown && !shown->isCoverArtEmpty()) {
            QPixmap picture;
            shown->coverArt(picture);
            label->setPixmap(picture);
            return;
        }
    }
    // Entered before the request, so slot_setImageFinished finds the entry even if the label
    // finishes within setImage.
    m_pictureMap.insert(key, track->trackID());
    label->setImage(key);
}

void TreeWishListAudioFrame::slot_setImageFinished(QString url)
{
    QT_EXT::LabelEx *label = imageLabel();
    if (!label || !m_list || !m_pictureMap.contains(url))
        return;
    // Without a usable pixmap nothing is stored, and the next selection of this location asks for
    // it again.
    const QPixmap *picture = label->pixmap();
    if (!picture || picture->isNull())
        return;
    // Looked up by id: a bookmark removed while its picture was on the way
    // is not in the list any more and keeps nothing.
    if (const QSharedPointer<TrackInfo> track = m_list->trackById(m_pictureMap.value(url)))
        track->setCoverArt(*picture);
}

void TreeWishListAudioFrame::slot_setImageError(QString message)
{
    QT_EXT::LabelEx *label = imageLabel();
    if (!label)
        return;
    // A plain file path has no host, so a local picture gets the shorter message.
    const QString host = QUrl(m_shownPicture).host();
    label->setText(host.isEmpty() ? tr("The picture could not be shown: %1").arg(message)
                                  : tr("The picture could not be fetched from %1: %2").arg(host, message));
}

// A click on the picture opens the menu for the list's current row. With no current row trackAt is
// asked for row -1, and showContextMenu returns if that gives null.
void TreeWishListAudioFrame::slot_labelMouseButtonLeft(QWidget *widget, QPoint pos)
{
    Q_UNUSED(widget) Q_UNUSED(pos)
    if (m_list)
        showContextMenu(m_list->trackAt(m_list->currentIndex().row()));
}
