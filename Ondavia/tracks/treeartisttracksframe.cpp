/*
 * Looks up an artist's top tracks, albums, radio playlist and similar artists, and lets the user
 * play the tracks or send them to the playlist. A search stores the artist in m_currentArtist,
 * then asks m_tracksClient for tracks and m_albumsClient for albums; slot_lastFMReady picks the
 * view for a reply by its kind. The radio playlist has a client and slots of its own.
 * m_currentArtist, m_albumTitle and m_typedSearch are read again when replies arrive, so they have
 * to be set before a request is sent.
 */
#include "tracks/treeartisttracksframe.h"

#include "core/mainwindowapi.h"
#include "settings/appsettings.h"
#include "settings/searchhistory.h"
#include "tracks/albumsview.h"
#include "tracks/artistsuggester.h"
#include "widgets/tagslabel.h"
#include "tracks/tagsuggester.h"
#include "tracks/treeartisttracks.h"
#include "widgets/scopedflag.h"
#include "settings/themestylesheet.h"

#include "lineeditex.h"
#include "lineeditfilter.h"
#include "menurunner.h"
#include "pictureflow.h"

#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

// Lets an album pointer travel in a QVariant: showTopAlbums attaches one to each slide and
// slot_albumClicked takes it out again. It has to stand before the first use of the type in a
// QVariant.
Q_DECLARE_METATYPE(QSharedPointer<LastFMTracks::Album>)

TreeArtistTracksFrame::TreeArtistTracksFrame(QWidget *parent) : TreeBaseFrame(parent, true)
{
    setObjectName(QStringLiteral("TreeArtistTracksFrame"));
    AppSettings::instance().GetFont(m_normalFont, 2);
    m_boldFont = m_normalFont;
    m_boldFont.setBold(true);

    m_tracksClient = new LastFMTracks(this);
    m_playlistClient = new LastFMTracks(this);
    m_albumsClient = new LastFMTracks(this);

    auto *bar = new QFrame(this);
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(2, 2, 2, 2);
    auto *artistLabel = new QLabel(tr("Artist"), bar);
    artistLabel->setFont(m_boldFont);
    artistLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    artistLabel->setMaximumWidth(60);
    applyStyleSheet(artistLabel);
    m_artistBox = new QT_EXT::LineEditFilter(bar);
    m_artistBox->setObjectName(QStringLiteral("artistBox"));
    m_artistBox->setMinimumWidth(120);
    auto *tagLabel = new QLabel(tr("Tag"), bar);
    tagLabel->setFont(m_boldFont);
    tagLabel->setMaximumWidth(60);
    applyStyleSheet(tagLabel);
    m_tagBox = new QT_EXT::LineEditFilter(bar);
    m_tagBox->setObjectName(QStringLiteral("tagBox"));
    m_tagBox->setMinimumWidth(120);
    m_optionsButton = new QPushButton(tr("Options"), bar);
    m_optionsButton->setObjectName(QStringLiteral("btOptions"));
    m_optionsButton->setFont(m_normalFont);
    m_savedRow = new TagsLabelScroll(bar);
    grid->addWidget(artistLabel, 0, 0);
    grid->addWidget(m_artistBox, 0, 1);
    grid->addWidget(tagLabel, 0, 2);
    grid->addWidget(m_tagBox, 0, 3);
    grid->addWidget(m_optionsButton, 0, 4);
    grid->addWidget(m_savedRow, 1, 0, 1, 5);

    m_artistBox->setSuggestor(new ArtistSugguster(this));
    m_tagBox->setSuggestor(new tagSuggester(this));
    connect(m_artistBox, &QT_EXT::LineEditFilter::signal_Search, this, &TreeArtistTracksFrame::slot_Search);
    connect(m_tagBox, &QT_EXT::LineEditFilter::signal_Search, this, &TreeArtistTracksFrame::slot_tagSearch);
    connect(m_optionsButton, &QPushButton::clicked, this, &TreeArtistTracksFrame::slot_buttonAddToPlaylistClicked);

    m_pages = new QStackedWidget(this);
    m_albums = new AlbumsView(m_pages);
    m_pages->addWidget(m_albums);
    connect(m_albums->topTracksView(), &TreeWishListView::signal_trackActivated, this,
            &TreeArtistTracksFrame::slot_trackActivated);
    connect(m_albums->playlistView(), &TreeWishListView::signal_trackActivated, this,
            &TreeArtistTracksFrame::slot_trackActivated);
    connect(m_albums->coverFlow(), &QT_EXT::PictureFlow::centerIndexActivated, this,
            &TreeArtistTracksFrame::slot_albumClicked);
    connect(m_albums->similarList(), &QListWidget::itemActivated, this,
            &TreeArtistTracksFrame::slot_similarTrackActivated);

    // Failures of all three clients end in one notice, but the Ready signals are split: a radio
    // reply fills the playlist view, while the replies of the other two are sorted by kind in
    // slot_lastFMReady.
    for (LastFMTracks *client : {m_tracksClient, m_albumsClient, m_playlistClient})
        connect(client, &LastFMTracks::signal_Failed, this, &TreeArtistTracksFrame::slot_lastFMFailed);
    for (LastFMTracks *client : {m_tracksClient, m_albumsClient}) {
        connect(client, &LastFMTracks::signal_Started, this, &TreeArtistTracksFrame::slot_lastFMStarted);
        connect(client, &LastFMTracks::signal_Ready, this, &TreeArtistTracksFrame::slot_lastFMReady);
    }
    connect(m_playlistClient, &LastFMTracks::signal_Started, this, &TreeArtistTracksFrame::slot_lastFMPlaylistStarted);
    connect(m_playlistClient, &LastFMTracks::signal_Ready, this, &TreeArtistTracksFrame::slot_lastFMPlaylistReady);

    TagsLabel *row = m_savedRow->label();
    row->setObjectName(QStringLiteral("ArtistTagsLabel"));
    row->setToolTip(tr("Right click to configure"));
    row->setMaxTags(50);
    row->loadTags();
    connect(row, &QLabel::linkActivated, this, &TreeArtistTracksFrame::slot_tagsLinkClicked);
    connect(row, &TagsLabel::signal_itemSelected, this, &TreeArtistTracksFrame::slot_tagsItemSelected);

    setHeaderText(tr("Artists"));
    setMainWidget(m_pages);
    setTopWidget(bar, 70);
    m_pages->setCurrentIndex(0);
    applyStyleSheet(this);
}

TreeArtistTracksFrame::~TreeArtistTracksFrame() = default;

TagsLabel *TreeArtistTracksFrame::savedArtists() const
{
    return m_savedRow->label();
}

void TreeArtistTracksFrame::initPanel()
{
    // The artist box gets the focus on the first call only; later calls leave the focus where it
    // is.
    if (isInitialized())
        return;
    m_artistBox->lineEdit()->setFocus();
    setInitialized(true);
}

void TreeArtistTracksFrame::showArtist(const QString &artist)
{
    slot_Search(artist);
}

void TreeArtistTracksFrame::showAlbums(const QString &artist)
{
    m_pages->setCurrentWidget(m_albums);
    // Compared before m_albumsArtist is overwritten below. Searching the same artist twice in a
    // row asks for the albums once, though slot_Search asks for the top tracks both times.
    if (artist != m_albumsArtist)
        m_albumsClient->getArtistTopAlbums(artist, true);
    else if (m_typedSearch)
        // No albums reply follows to bring the similar artists after it,
        // and the typed search has shown "Downloading..." in their place.
        m_albums->loadSimilarArtists(artist);
    m_artistBox->lineEdit()->setText(artist);
    m_albumsArtist = artist;
    m_currentArtist = artist;
    // Makes the radio list count as out of date, so togglePlaylistPage requests it again the next
    // time it opens the playlist page, even for the same artist.
    m_radioArtist.clear();
    m_albums->currentTracksView()->setFocus();
}

// ---- searches --------------------------------------------------------------------

void TreeArtistTracksFrame::slot_Search(const QString &text)
{
    if (text.isEmpty())
        return;
    // Set before any request goes out: slot_lastFMStarted reads it to show the download notice,
    // and showAlbums and showTopAlbums read it to decide whether to load similar artists.
    m_typedSearch = true;
    m_currentArtist = text;
    m_radioArtist.clear();
    // Each artist search shows the artist's own tracks under the page's
    // own title, not the album chosen before.
    m_albumTitle.clear();
    savedArtists()->addTag(text);
    // Works on m_currentArtist, not on a parameter, so the artist has to be stored first.
    requestTracks(TopTracks);
    slot_buttonAlbumsClicked();
}

void TreeArtistTracksFrame::slot_buttonAlbumsClicked()
{
    if (!m_currentArtist.isEmpty())
        showAlbums(m_currentArtist);
}

void TreeArtistTracksFrame::slot_tagSearch(const QString &tag)
{
    m_tracksClient->getTagTopArtists(tag, false);
    m_tagBox->lineEdit()->setText(tag);
    // The artists found for the tag take the place of the similar ones. They are read from the
    // client as soon as the call returns, which is why slot_lastFMReady shows nothing for this
    // kind.
    m_albums->setSimilarArtists(m_tracksClient->topArtists());
}

void TreeArtistTracksFrame::slot_similarTrackActivated(QListWidgetItem *item)
{
    if (!item)
        return;
    // Keeps the list the user is picking from: with the flag off, neither the download notice nor
    // a new set of similar artists replaces it, so one entry after another can be tried.
    m_typedSearch = false;
    m_currentArtist = item->text();
    m_albumTitle.clear();
    savedArtists()->addTag(m_currentArtist);
    m_artistBox->lineEdit()->setText(m_currentArtist);
    requestTracks(TopTracks);
    slot_buttonAlbumsClicked();
}

void TreeArtistTracksFrame::slot_albumClicked(int index)
{
    // A slide without an album yields a null pointer, and the click is ignored.
    const auto album = m_albums->coverFlow()->dataFromIndex(index).value<QSharedPointer<LastFMTracks::Album>>();
    if (!album)
        return;
    // Kept for showTrackResults, which puts it over the album's tracks when the reply arrives;
    // artist "A" and album "B" give "A - B". The next artist search clears it.
    m_albumTitle = album->artist + QStringLiteral(" - ") + album->name;
    searchAlbum(*album);
}

void TreeArtistTracksFrame::searchAlbum(const LastFMTracks::Album &album)
{
    // Turns away a second call that arrives while the first is still inside this function. Nothing
    // else here resets m_busy; that is left to the guard's scope, early return included.
    if (m_busy)
        return;
    ScopedFlag busy(&m_busy, true);
    if (MainWindowApi *window = mainWindowApi()) {
        window->showStatusMessage(tr("Searching") + QStringLiteral("..."), 4000);
        window->setWorking(false);
    }
    // During a download the click acts as a stop: all three clients are aborted and the chosen
    // album is not requested.
    if (m_downloading) {
        stopAll();
        return;
    }
    m_albums->currentTracksView()->setFocus();
    // The mbid is preferred as the key; artist and name serve only when it is empty. An album with
    // none of the three sends no request.
    if (!album.mbid.isEmpty())
        m_tracksClient->getAlbumInfoByMbid(album.mbid, false);
    else if (!album.artist.isEmpty() || !album.name.isEmpty())
        m_tracksClient->getAlbumInfo(album.artist, album.name, false);
}

void TreeArtistTracksFrame::stopAll()
{
    stopDownloading();
    m_playlistClient->abort();
    m_tracksClient->abort();
    m_albumsClient->abort();
}

void TreeArtistTracksFrame::requestTracks(int kind)
{
    // The client decides where the reply lands: top tracks go through slot_lastFMReady, the radio
    // playlist through slot_lastFMPlaylistReady. Any other kind is ignored.
    if (kind == TopTracks)
        m_tracksClient->getArtistTopTracks(m_currentArtist, false);
    else if (kind == ArtistRadio)
        m_playlistClient->getArtistRadioPlaylist(m_currentArtist, false);
}

void TreeArtistTracksFrame::togglePlaylistPage()
{
    if (m_pageState == TopTracksPage) {
        m_albums->showPlaylist();
        m_pageState = PlaylistPage;
        // m_radioArtist names the artist whose radio list was last requested. Going to the
        // playlist page, back and there again for one artist sends a single request; a search in
        // between clears the name and causes a new one.
        if (m_radioArtist != m_currentArtist) {
            m_radioArtist = m_currentArtist;
            // Updated here as well as at the end, so the title does not have to wait for the
            // request call to return.
            m_albums->updatePageTitle();
            requestTracks(ArtistRadio);
        }
    } else if (m_pageState == PlaylistPage) {
        m_albums->showTopTracks();
        m_pageState = TopTracksPage;
    }
    m_albums->updatePageTitle();
}

void TreeArtistTracksFrame::playTrack(const TrackInfo *track)
{
    if (!track)
        return;
    QString title = track->title();
    // Drops a bracketed addition from the title: "Song (Live)" has its bracket at index 5 and is
    // played as "Song". A title that begins with a bracket, such as "(Intro) Song", has index 0
    // and is kept whole, since cutting there would leave nothing.
    const int bracket = title.indexOf(QLatin1Char('('));
    if (bracket > 0)
        title = title.left(bracket).trimmed();
    if (MainWindowApi *window = mainWindowApi())
        window->playOnDemand(track->artist() + QStringLiteral(" - ") + title, 0);
}

void TreeArtistTracksFrame::slot_trackActivated(const TrackInfo *track)
{
    playTrack(track);
}

// ---- the clients' signals ---------------------------------------------------------------

void TreeArtistTracksFrame::startDownloading()
{
    // One flag stands for all three clients; searchAlbum reads it to decide between stopping and
    // requesting.
    m_downloading = true;
    if (MainWindowApi *window = mainWindowApi()) {
        window->setWorking(true);
        window->showStatusMessage(tr("Downloading") + QStringLiteral("..."), 0);
    }
}

void TreeArtistTracksFrame::stopDownloading()
{
    m_downloading = false;
    if (MainWindowApi *window = mainWindowApi()) {
        window->setWorking(false);
        window->clearStatusMessage();
    }
}

void TreeArtistTracksFrame::slot_lastFMStarted(int kind)
{
    // An album's track request must not put the download notice in the place of the similar
    // artists, because only an albums reply brings them back and none follows here.
    if (kind != LastFMTracks::KindAlbumInfo && m_typedSearch)
        m_albums->showDownloading();
    startDownloading();
}

void TreeArtistTracksFrame::slot_lastFMPlaylistStarted(int kind)
{
    Q_UNUSED(kind)
    startDownloading();
}

void TreeArtistTracksFrame::slot_lastFMPlaylistReady(int kind)
{
    Q_UNUSED(kind)
    stopDownloading();
    m_playlistHash.clear();
    QMap<QString, QSharedPointer<TrackInfo>> map;
    m_playlistClient->toTrackInfoMap(map);
    // The client delivers a map while the view is given a hash, so the entries are moved over
    // under the same keys; the records themselves are shared, not duplicated.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        m_playlistHash.insert(it.key(), it.value());
    m_albums->playlistView()->setTracks(m_playlistHash, false);
}

void TreeArtistTracksFrame::slot_lastFMReady(int kind)
{
    stopDownloading();
    // Both the tracks and the albums client report here, so the kind alone tells the replies
    // apart. Everything but albums and tag artists, such as top tracks or one album's tracks, is
    // shown as a track list.
    if (kind == LastFMTracks::KindTopAlbums)
        showTopAlbums();
    else if (kind != LastFMTracks::KindTagTopArtists)
        showTrackResults();
    m_albums->currentTracksView()->setFocus();
}

void TreeArtistTracksFrame::slot_lastFMFailed(int kind, const QString &text)
{
    Q_UNUSED(kind)
    m_albums->showNotice(text);
}

void TreeArtistTracksFrame::showTopAlbums()
{
    m_albums->updatePageTitle();
    m_albums->setAlbumsTitle(m_currentArtist);
    QT_EXT::PictureFlow *flow = m_albums->coverFlow();
    // Shown before it is sized and filled: it lays its slides out for the
    // size it has when shown.
    if (!m_albumsClient->albums().isEmpty())
        m_albums->showCoverFlow();
    flow->setSlideSize(QSize(76, 76));
    flow->clear();
    // The slide carries the album pointer itself, so a later click still finds its album without
    // looking it up by index in the client's list.
    for (const auto &album : m_albumsClient->albums())
        flow->addSlide(album->imageLarge, album->name, QVariant::fromValue(album));
    // An empty result gets its own notice only if the client holds no failure text. Otherwise
    // slot_lastFMFailed is the one to show the reason, and this notice would cover it.
    if (flow->slideCount() > 0) {
        flow->setCenterIndex(0);
        flow->loadVisibleSlides();
    } else if (m_albumsClient->failureText().isEmpty()) {
        m_albums->showNotice(tr("No albums of %1 were found.").arg(m_currentArtist));
    }
    if (m_typedSearch)
        m_albums->loadSimilarArtists(m_currentArtist);
}

void TreeArtistTracksFrame::showTrackResults()
{
    m_trackList.clear();
    // A title left by slot_albumClicked marks the reply as an album's tracks; an empty one means
    // the artist's top tracks under the page's usual title.
    if (!m_albumTitle.isEmpty())
        m_albums->setPageTitle(m_albumTitle);
    else
        m_albums->updatePageTitle();
    m_tracksClient->toTrackInfoList(m_trackList);
    m_albums->setSimilarToolTip(m_currentArtist);
    m_albums->currentTracksView()->setTracks(m_trackList, false);
}

// ---- the saved artists and the options menu ------------------------------------------------

void TreeArtistTracksFrame::slot_tagsLinkClicked(const QString &link)
{
    searchSaved(TagsLabel::linkTarget(link));
}

void TreeArtistTracksFrame::slot_tagsItemSelected(const QString &entry)
{
    searchSaved(entry);
}

void TreeArtistTracksFrame::searchSaved(QString entry)
{
    // The entry "menu" is not an artist but opens the history menu, whose answer is searched
    // instead. An empty answer does no harm, as slot_Search ignores empty text.
    if (entry == QLatin1String("menu"))
        entry = showSearchHistoryMenu(savedArtists()->tags());
    slot_Search(entry);
}

void TreeArtistTracksFrame::slot_buttonAddToPlaylistClicked()
{
    QMenu menu(m_optionsButton);
    QAction *checked = menu.addAction(tr("Add checked to playlist"));
    menu.addSeparator();
    QAction *all = menu.addAction(tr("Add all to playlist"));
    menu.addSeparator();
    QAction *configure = menu.addAction(tr("Configure tags"));
    menu.addSeparator();
    QAction *clear = menu.addAction(QStringLiteral("%1 %2").arg(tr("Clear"), tr("tags")));
    QAction *chosen = QT_EXT::execMenu(&menu, m_optionsButton->mapToGlobal(m_optionsButton->rect().bottomLeft()));
    // Compared by action pointer, so the translated texts play no part; a null result matches no
    // branch and nothing happens.
    if (chosen == all)
        addToPlaylist(false);
    else if (chosen == checked)
        slot_buttonAddSelToPlaylistClicked();
    else if (chosen == configure)
        savedArtists()->showMenu();
    else if (chosen == clear)
        savedArtists()->clearTags();
}

void TreeArtistTracksFrame::slot_buttonAddSelToPlaylistClicked()
{
    addToPlaylist(true);
    // The check marks are cleared once their tracks have been handed over; adding all tracks from
    // the options menu leaves them as they are.
    m_albums->currentTracksView()->uncheckAll();
}

void TreeArtistTracksFrame::addToPlaylist(bool checkedOnly)
{
    TreeArtistTracks *view = m_albums->currentTracksView();
    QList<TrackInfo *> tracks;
    if (checkedOnly)
        view->checkedTracks(tracks);
    else
        view->tracks(tracks);
    QHash<QString, QSharedPointer<TrackInfo>> hash;
    for (const TrackInfo *track : qAsConst(tracks)) {
        // The panel gets new records made from the names, not the view's own. Rows with the same
        // id collapse into one entry, because the id is the hash key.
        auto record = QSharedPointer<TrackInfo>::create();
        record->setName(track->name());
        hash.insert(track->trackID(), record);
    }
    if (MainWindowApi *window = mainWindowApi())
        window->showInTrackPanel(hash, 0, false);
}

// ---- keys and focus -------------------------------------------------------------------------------

void TreeArtistTracksFrame::keyPressEvent(QKeyEvent *event)
{
    // Backspace switches between top tracks and playlist only once an artist is known; before that
    // it goes to the base class like other keys. Accepting the event keeps it from travelling on
    // to the parent widget.
    if (event->key() == Qt::Key_Backspace && !m_currentArtist.isEmpty()) {
        togglePlaylistPage();
        event->accept();
        return;
    }
    TreeBaseFrame::keyPressEvent(event);
}

void TreeArtistTracksFrame::focusInEvent(QFocusEvent *event)
{
    TreeBaseFrame::focusInEvent(event);
    // Done after the base class has handled the event, so that the artist box ends up with the
    // focus whenever the frame itself receives it.
    m_artistBox->lineEdit()->setFocus();
}
