/*
 * Builds the artist panel and fills its titles, notice and similar artists. The constructor nests
 * each part in a pane with a header; the middle and the bottom are stacks that show one widget at
 * a time. Which page or notice is shown is read from the stacks and not kept in a flag, so a page
 * has to be switched before its title is set. The similar artists come either from names the
 * caller has or from a download made by loadSimilarArtists.
 */
#include "tracks/albumsview.h"

#include "htmlviews/treewidgetview.h"
#include "tracks/treeartisttracks.h"
#include "settings/themestylesheet.h"
#include "webserviceconfig.h"

#include "httpdownloaddlg.h"
#include "pictureflow.h"
#include "qtextparse.h"

#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QUrl>

AlbumsView::AlbumsView(QWidget *parent) : TreeBaseFrame(parent, false)
{
    m_albumsPane = new TreeWidgetView(this);
    m_similarPane = new TreeWidgetView(this);
    m_pages = new QStackedWidget(this);
    m_topTracksPane = new TreeWidgetView(m_pages);
    m_playlistPane = new TreeWidgetView(m_pages);

    m_albumsStack = new QStackedWidget(m_albumsPane);
    m_notice = new QLabel(m_albumsStack);
    m_notice->setObjectName(QStringLiteral("lblMusicNotice"));
    // Plain text, so that markup characters in a notice are shown as they are.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setMargin(8);
    m_coverFlow = new QT_EXT::PictureFlow(m_albumsStack);
    m_albumsStack->addWidget(m_notice);
    m_albumsStack->addWidget(m_coverFlow);
    m_albumsPane->setMainWidget(m_albumsStack);
    // Needs the notice to be in the stack already, since setCurrentWidget only accepts a widget
    // the stack holds.
    showNotice(tr("Type an artist's name above and press Enter: the artist's top tracks, albums and similar "
                  "artists are listed here."));
    m_similarList = new QListWidget(m_similarPane);
    m_similarList->setObjectName(QStringLiteral("similarArtists"));
    // The list sorts itself by name, so the order in which names are added isn't kept.
    m_similarList->setSortingEnabled(true);
    applyStyleSheet(m_similarList);
    m_similarPane->setMainWidget(m_similarList);
    m_topTracks = new TreeArtistTracks(m_topTracksPane, false, true);
    m_topTracks->setObjectName(QStringLiteral("topTracks"));
    m_topTracksPane->setMainWidget(m_topTracks);
    m_playlist = new TreeArtistTracks(m_playlistPane, false, true);
    m_playlist->setObjectName(QStringLiteral("artistRadio"));
    m_playlistPane->setMainWidget(m_playlist);
    // The order of these two calls sets the page numbers: 0 is the top tracks, 1 the playlist.
    // isPlaylistShown, showTopTracks and showPlaylist depend on it.
    m_pages->addWidget(m_topTracksPane);
    m_pages->addWidget(m_playlistPane);

    setMainWidget(m_pages);
    setLeftWidget(m_similarPane, 150);
    setBottomWidget(m_albumsPane, 160);

    m_similarPane->setHeaderText(tr("Similar artists"));
    m_pages->setCurrentIndex(0);
    updatePageTitle();
    setAlbumsTitle(tr("Albums"));
}

TreeArtistTracks *AlbumsView::currentTracksView() const
{
    return isPlaylistShown() ? m_playlist : m_topTracks;
}

bool AlbumsView::isPlaylistShown() const
{
    return m_pages->currentIndex() == 1;
}

QString AlbumsView::pageTitle() const
{
    return m_pageTitle;
}

QString AlbumsView::albumsTitle() const
{
    return m_albumsTitle;
}

void AlbumsView::showTopTracks()
{
    m_pages->setCurrentIndex(0);
}

void AlbumsView::showPlaylist()
{
    m_pages->setCurrentIndex(1);
}

void AlbumsView::updatePageTitle()
{
    setPageTitle(isPlaylistShown() ? tr("Playlist") : tr("Top tracks"));
}

// Only the header of the page shown changes, while m_pageTitle is shared by both pages. After a
// switch, call this or updatePageTitle, or pageTitle still gives the other page's title.
void AlbumsView::setPageTitle(const QString &text)
{
    m_pageTitle = text;
    (isPlaylistShown() ? m_playlistPane : m_topTracksPane)->setHeaderText(text);
}

void AlbumsView::setAlbumsTitle(const QString &name)
{
    // Both values go in with one arg call, so a "%1" inside the name stays as it is.
    m_albumsTitle = QStringLiteral("%1 (%2)").arg(tr("Albums"), name);
    m_albumsPane->setHeaderText(m_albumsTitle);
}

void AlbumsView::setSimilarToolTip(const QString &text)
{
    m_similarPane->setHeaderToolTip(text);
}

void AlbumsView::showDownloading()
{
    m_similarList->clear();
    m_similarList->addItem(tr("Downloading") + QStringLiteral("..."));
}

void AlbumsView::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_albumsStack->setCurrentWidget(m_notice);
}

void AlbumsView::showCoverFlow()
{
    m_albumsStack->setCurrentWidget(m_coverFlow);
}

// Asks the stack and not the label, because the label keeps its text while the cover flow is
// shown.
QString AlbumsView::noticeText() const
{
    return m_albumsStack->currentWidget() == m_notice ? m_notice->text() : QString();
}

void AlbumsView::setSimilarArtists(const QStringList &names)
{
    m_similarList->clear();
    for (const QString &name : names)
        m_similarList->addItem(QT_EXT::decodedXmlEntities(name));
}

// Shows a placeholder line, fetches the list as text and replaces the placeholder with the names.
// Without a service address or an artist nothing is requested, and the list ends up empty.
void AlbumsView::loadSimilarArtists(const QString &artist)
{
    m_similarList->clear();
    m_similarList->addItem(QStringLiteral("%1...").arg(tr("Loading similar artists")));
    const QString base = BASS::WebServiceConfig::base(BASS::WebServiceConfig::global().lastFmServiceUrl);
    QString text;
    if (!base.isEmpty() && !artist.isEmpty()) {
        QT_EXT::HttpDownloadDlg download(this);
        download.setShowErrors(false);
        // Percent-encoding keeps a name within one part of the path: "A/B" becomes "A%2FB".
        download.setUrl(base + QStringLiteral("/2.0/artist/%1/similar.txt")
                                   .arg(QString::fromLatin1(QUrl::toPercentEncoding(artist))));
        download.execDownload(false);
        text = download.responseText();
    }
    m_similarList->clear();
    int added = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Counts names added, not lines read, so skipped lines don't use up the limit.
        if (added >= MaxSimilarArtists)
            break;
        // The name is the third comma-separated field; shorter lines, such as the empty one after
        // the last line break, are skipped. "a,b,Name" with a carriage return at its end gives
        // "Name".
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 3)
            continue;
        QString name = fields.at(2);
        if (name.endsWith(QLatin1Char('\r')))
            name.chop(1);
        m_similarList->addItem(QT_EXT::decodedXmlEntities(name));
        ++added;
    }
}
