/*
 * Shows a panel of track details beside a page view that displays lyrics, an artist's biography,
 * web search results or the station's site. A request starts with the names a signal carries;
 * empty ones are filled from the stream's current song, and several searches ask the user when no
 * stream plays. Lyrics and biographies are fetched by two helper objects that answer by signal, so
 * their requests put a waiting text into the view and the answer slot replaces it later. Searches
 * and sites load straight into the view, while the store search is opened through openUrl(). A
 * change of stream ends running lookups and empties the page.
 */
#include "htmlviews/treebrowserframe.h"

#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "htmlviews/treebrowserinfo.h"
#include "htmlviews/treebrowserview.h"
#include "services/lyricsdownloader.h"
#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"
#include "htmlviews/trackhistoryview.h"

#include "artistinfo.h"
#include "desktophelpers.h"
#include "htmlsanitizer.h"
#include "inputdialogs.h"
#include "menurunner.h"
#include "environment.h"
#include "widgets/panelheader.h"
#include "song.h"

#include <QCursor>
#include <QMenu>
#include <QRegularExpression>
#include <QSplitter>
#include <QUrl>
#include <QUrlQuery>

// Builds two nested frames: this one holds the splitter, the inner one carries the header and the
// page view. Both lookup helpers are created in the initializer list, so they exist before their
// signals are connected at the end.
TreeBrowserFrame::TreeBrowserFrame(QWidget *parent)
    : TreeBaseFrame(parent, false)
    , m_lyrics(new LyricsDownloader(this))
    , m_artistInfo(new QT_EXT::ArtistInfo(this))
{
    setObjectName(QStringLiteral("TreeBrowserFrame"));
    m_inner = new TreeBaseFrame(this, true);
    m_inner->setObjectName(QStringLiteral("TreeBaseBrowserFrame"));
    m_view = new TreeBrowserView(m_inner);
    m_inner->setHeaderText(QString());
    m_inner->setMainWidget(m_view);

    m_info = new TreeBrowserInfo(this);
    connect(m_info, &TreeBrowserInfo::signal_Lyrics, this, &TreeBrowserFrame::slot_Lyrics);
    connect(m_info, &TreeBrowserInfo::signal_artistInformation, this, &TreeBrowserFrame::slot_artistInfo);
    connect(m_info, &TreeBrowserInfo::signal_artistGoogle, this, &TreeBrowserFrame::slot_artistGoogle);
    // A right click beside the buttons: the searches of the track and the
    // station's web site in the view.
    m_info->innerFrame()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt emits customContextMenuRequested only under the CustomContextMenu policy set just above.
    // The position it passes is in the inner frame's own coordinates, which slot_webMenu() relies
    // on.
    connect(m_info->innerFrame(), &QWidget::customContextMenuRequested, this, &TreeBrowserFrame::slot_webMenu);

    createSplitter(QStringLiteral("TreeBrowserFrameSplitter"), Qt::Horizontal);
    // A horizontal splitter lays its widgets out in the order they are added, so the details stand
    // left of the page.
    splitter()->addWidget(m_info);
    splitter()->addWidget(m_inner);
    setSplitterSizes({200, 200});

    connect(m_lyrics, &LyricsDownloader::signal_Ready, this, &TreeBrowserFrame::slot_lyricsReady);
    connect(m_artistInfo, &QT_EXT::ArtistInfo::signal_infoReady, this, &TreeBrowserFrame::slot_artistInfoReady);
}

TreeBrowserFrame::~TreeBrowserFrame() = default;

// The frame passes the keyboard focus on to the page, so that keys reach the view and not the
// container.
void TreeBrowserFrame::focusInEvent(QFocusEvent *event)
{
    TreeBaseFrame::focusInEvent(event);
    m_view->setFocus();
}

void TreeBrowserFrame::setCoverArt(BASS::CBass *stream, const QPixmap &picture) { m_info->setCoverArt(stream, picture); }
void TreeBrowserFrame::showCoverImage(const QString &address) { m_info->showCoverImage(address); }
// showTrack() and setTrack() differ only in the flag they hand to the same call of the details
// panel.
void TreeBrowserFrame::showTrack(const QString &text) { m_info->setTrack(text, true); }
void TreeBrowserFrame::setTrack(const QString &text) { m_info->setTrack(text, false); }
void TreeBrowserFrame::clearCoverArt() { m_info->clearCoverArt(); }
void TreeBrowserFrame::endCoverSearch() { m_info->endCoverSearch(); }

// Starts the panel afresh for a stream: lookups for the previous track are ended before header and
// page are emptied, so their texts do not stay beside the new stream's details.
void TreeBrowserFrame::showStream(BASS::CBass *stream, const QPixmap &picture)
{
    if (m_lyrics->isBusy())
        m_lyrics->abort();
    if (m_artistInfo->isBusy()) {
        // The artist of the track before: its answer is not shown.
        m_dropArtistReply = true;
        // The flag is set before this call, so a ready signal raised during the abort already
        // finds it.
        m_artistInfo->abort();
    }
    m_inner->setHeaderText(QString());
    m_view->showHtml(QString());
    m_info->showStream(stream, picture);
}

void TreeBrowserFrame::showMessage(const QString &text)
{
    // The text is escaped because it can come from a lookup's error message: a "<" in it is shown
    // as a character and opens no tag.
    m_view->showHtml(text.toHtmlEscaped());
}

// Fills only what is empty, so names given by the caller win over the playing song. A caller that
// needs the artist alone passes "-" as the title, which then counts as filled. Without a window or
// a stream both stay as they were.
void TreeBrowserFrame::fillFromCurrentSong(QString &artist, QString &title)
{
    MainWindowApi *window = mainWindowApi();
    AppStream *stream = window ? window->currentStream() : nullptr;
    if (!stream)
        return;
    const BASS::Song &song = stream->GetCurrentSong();
    if (artist.isEmpty())
        artist = song.artist();
    if (title.isEmpty())
        title = song.title();
}

static AppStream *currentStream()
{
    MainWindowApi *window = mainWindowApi();
    return window ? window->currentStream() : nullptr;
}

// Asks until the text is not empty and returns false only when the dialog is cancelled. The text
// passed in is the dialog's first value. "Jay-Z - Song" gives "Jay-Z" and "Song"; "Abba-Waterloo"
// has no spaced dash and is split at the plain one. A text without a dash becomes the artist, and
// the title keeps the value it came with.
bool TreeBrowserFrame::askTrack(const QString &label, QString &text, QString &artist, QString &title)
{
    do {
        bool ok = false;
        text = QT_EXT::inputText(this, tr("Track"), label, text, &ok);
        if (!ok)
            return false;
    } while (text.isEmpty());
    // "Jay-Z - Song" is Jay-Z's song: the spaced dash splits first.
    QString separator = QStringLiteral(" - ");
    if (!text.contains(separator))
        separator = QStringLiteral("-");
    const QStringList parts = text.split(separator);
    if (parts.size() < 2) {
        artist = text;
        return true;
    }
    // Further parts are left out.
    artist = parts.at(0).trimmed();
    title = parts.at(1).trimmed();
    return true;
}

void TreeBrowserFrame::slot_Lyrics(const QString &artistText, const QString &titleText)
{
    // A second request while one runs ends the running one.
    if (m_lyrics->isBusy()) {
        m_lyrics->abort();
        showMessage(tr("Operation canceled"));
        return;
    }
    QString artist = artistText;
    QString title = titleText;
    QString text;
    // The user is asked only when nothing else can supply a name: no stream and both arguments
    // empty. Cancelling ends the request before the page changes.
    if (!currentStream() && artist.isEmpty() && title.isEmpty() && !askTrack(tr("Lyrics"), text, artist, title))
        return;
    fillFromCurrentSong(artist, title);
    // With Ctrl held the dialog opens with the current song's text, so that it can be corrected
    // before the search. This runs after the fill, so what is typed replaces the names found
    // there.
    if (QT_EXT::keyboardModifiers().testFlag(Qt::ControlModifier)) {
        AppStream *stream = currentStream();
        text = stream ? stream->GetCurrentSong().artistTitle() : QString();
        if (!askTrack(tr("Lyrics"), text, artist, title))
            return;
    }
    if (artist.isEmpty() && title.isEmpty())
        return;
    if (PanelHeader *header = m_inner->header())
        header->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_inner->setHeaderText(artist + QStringLiteral(" - ") + title);
    showMessage(tr("Searching") + QStringLiteral("..."));
    m_lyrics->getLyrics(artist, title);
    m_view->setFocus();
}

// A successful answer is shown as HTML, a failed one as an escaped message. The exact text "Not
// found" is the one failure that is exchanged for a translated message, so the comparison depends
// on the downloader's wording.
void TreeBrowserFrame::slot_lyricsReady(const QString &text, bool failed)
{
    if (!failed)
        m_view->showHtml(text);
    else
        showMessage(text == QLatin1String("Not found") ? tr("Nothing found") : text);
}

void TreeBrowserFrame::slot_artistInfo(const QString &artistText)
{
    QString artist = artistText;
    // The "-" is a filler: it keeps fillFromCurrentSong() from touching the title, which is not
    // used here.
    QString title = QStringLiteral("-");
    fillFromCurrentSong(artist, title);
    if (!artist.isEmpty())
        lookUpArtistInfo(artist);
}

// A call while a lookup runs cancels that one and starts no new one; the next call searches again.
void TreeBrowserFrame::lookUpArtistInfo(const QString &artist)
{
    if (m_artistInfo->isBusy()) {
        m_artistInfo->abort();
        showMessage(tr("Operation canceled"));
        return;
    }
    m_inner->setHeaderText(artist);
    showMessage(tr("Searching..."));
    // A flag left over from showStream() would make slot_artistInfoReady() swallow the answer to
    // this new request.
    m_dropArtistReply = false;
    m_artistInfo->requestInfo(artist, true);
    m_view->setFocus();
}

void TreeBrowserFrame::slot_artistInfoReady()
{
    // The flag drops one answer and is cleared at once, so the following one is shown.
    if (m_dropArtistReply) {
        m_dropArtistReply = false;
        return;
    }
    const QString content = m_artistInfo->content();
    if (content.isEmpty()) {
        showMessage(m_artistInfo->errorText());
        return;
    }
    m_view->showHtml(biographyHtml(content));
}

QString TreeBrowserFrame::biographyHtml(const QString &biography)
{
    // Last.fm writes its biographies as markup of its own (links, some
    // emphasis) whose paragraphs are parted by blank lines. The paragraphs
    // and line breaks become tags; what the page may then show is what the
    // sanitizer lets through, so nothing of the text opens a tag of its own.
    static const QRegularExpression blankLines(QStringLiteral("\\n[ \\t\\r]*\\n\\s*"));
    // Example: lines A and B, a blank line, then C become one paragraph with A, a line break and
    // B, and a second paragraph with C. The pattern also takes further blank lines, so a wider gap
    // still makes a single break.
    QString text = biography.trimmed();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QString html;
    for (QString paragraph : text.split(blankLines, Qt::SkipEmptyParts)) {
        paragraph.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        html += QStringLiteral("<p>") + paragraph + QStringLiteral("</p>");
    }
    // Sanitizing comes last, over the joined result, so the added paragraph and line break tags
    // pass through it together with the biography's own markup.
    return BASS::sanitizeHtml(html);
}

// Builds the search address from the configured one, whose own query, if any, is replaced. "R&B"
// is searched as "R and B", and an empty title leaves the artist alone without a dash.
QString TreeBrowserFrame::webSearchUrl(const QString &artistText, const QString &titleText)
{
    QString artist = artistText;
    QString title = titleText;
    artist.replace(QLatin1Char('&'), QStringLiteral(" and "));
    title.replace(QLatin1Char('&'), QStringLiteral(" and "));
    QUrl url(AppSettings::instance().GetWebSearchUrl().trimmed());
    // An address of just a host has an empty path and gets the search path; a configured path is
    // kept.
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/search"));
    QUrlQuery query;
    // The value is encoded before it goes in because QUrlQuery leaves a "+" as it is and reads
    // "%41" as already encoded. "C++" thus arrives as "C%2B%2B".
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(
                                                title.isEmpty() ? artist : artist + QStringLiteral(" - ") + title)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// Admits http and https only. QUrl stores the scheme in lower case, so "HTTP" passes too, while an
// empty address is invalid and loads nothing.
static bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void TreeBrowserFrame::slot_Google()
{
    QString artist;
    QString title;
    QString text;
    if (!currentStream() && !askTrack(tr("Google"), text, artist, title))
        return;
    fillFromCurrentSong(artist, title);
    if (artist.isEmpty() && title.isEmpty())
        return;
    m_inner->setHeaderText(artist + QStringLiteral(" - ") + title);
    // Checked before the address is built: an empty setting would yield just a path and a query,
    // which isWebAddress() refuses without any message.
    if (AppSettings::instance().GetWebSearchUrl().trimmed().isEmpty()) {
        // A cleared address searches nowhere.
        ServiceAddresses::reportMissing(QStringLiteral("WebSearchUrl"));
        return;
    }
    const QUrl url(webSearchUrl(artist, title));
    if (isWebAddress(url))
        m_view->load(url);
}

void TreeBrowserFrame::slot_Amazon()
{
    QString artist;
    QString title;
    QString text;
    if (!currentStream() && !askTrack(tr("Lyrics"), text, artist, title))
        return;
    fillFromCurrentSong(artist, title);
    if (artist.isEmpty() && title.isEmpty())
        return;
    // storeSearchUrl() encodes word by word and joins with "+": "A B - C" becomes "A+B+-+C" in
    // place of the template's "{0}".
    QT_EXT::openUrl(TrackHistoryView::storeSearchUrl(artist + QStringLiteral(" - ") + title));
    m_view->setFocus();
}

void TreeBrowserFrame::slot_Website()
{
    MainWindowApi *window = mainWindowApi();
    AppStream *stream = window ? window->currentStream() : nullptr;
    if (!stream)
        return;
    m_view->setFocus();
    const QUrl site(stream->GetStation().website());
    if (isWebAddress(site))
        m_view->load(site);
}

// Unlike slot_Google(), this hands the artist to the main window and leaves header and page alone;
// an empty artist does nothing.
void TreeBrowserFrame::slot_artistGoogle(const QString &artistText)
{
    QString artist = artistText;
    QString title = QStringLiteral("-");
    fillFromCurrentSong(artist, title);
    if (!artist.isEmpty())
        if (MainWindowApi *window = mainWindowApi())
            window->searchGoogle(artist, true);
}

void TreeBrowserFrame::slot_webMenu(const QPoint &pos)
{
    QMenu menu(this);
    QAction *google = menu.addAction(QIcon(QStringLiteral(":/Vantrelo/Resources/google.ico")), tr("Search the web"));
    QAction *website = menu.addAction(tr("Station website"));
    QAction *store = menu.addAction(tr("Search the music store"));
    menu.addSeparator();
    QAction *address = menu.addAction(tr("Open address") + QStringLiteral("..."));
    auto *origin = qobject_cast<QWidget *>(sender());
    // The position belongs to the widget that sent the signal, so that widget maps it to the
    // screen. Called without a sender, the menu opens at the mouse pointer.
    QAction *chosen = QT_EXT::execMenu(&menu, origin ? origin->mapToGlobal(pos) : QCursor::pos());
    if (chosen == google) {
        slot_Google();
    } else if (chosen == website) {
        slot_Website();
    } else if (chosen == store) {
        slot_Amazon();
    } else if (chosen == address) {
        bool ok = false;
        const QString text = QT_EXT::inputText(this, tr("Open address"), tr("Address"), QString(), &ok).trimmed();
        if (ok)
            openAddress(text);
    }
}

void TreeBrowserFrame::openAddress(const QString &text)
{
    if (text.isEmpty())
        return;
    QString address = text;
    if (!address.contains(QLatin1String("http://")) && !address.contains(QLatin1String("https://")))
        address.prepend(QStringLiteral("http://"));
    const QUrl url(address);
    if (isWebAddress(url))
        m_view->load(url);
}
