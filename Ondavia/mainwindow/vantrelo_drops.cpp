// What the window does with a drop: a station onto a toolbar becomes a
// button, a dropped audio file or stream link plays, a station database or a
// playlist text is imported, a station-list text goes into the favourites,
// track links of the music service go to the playlist panel. Also the
// clipboard's "Play from clipboard".
#include "mainwindow/vantrelo.h"

#include "formatting.h"

#include "tracks/treeartistplaylistframe.h"

#include "bassqt.h"
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "categories/treewrapper.h"
#include "htmlviews/treestationview.h"
#include "htmlviews/webbrowserpage.h"
#include "httpdownloaddlg.h"
#include "mainwindow/playlistreplyurls.h"
#include "messageboxes.h"
#include "panels/treestations.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "presets/presetstream.h"
#include "presets/stationdragdata.h"
#include "qtextparse.h"
#include "settings/appsettings.h"
#include "presets/favoritesindex.h"
#include "search/searchdlg.h"
#include "widgets/listdlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>

namespace {

// The format a station drag carries its ids in: dragEnterEvent lets it in, and dropStation reads
// it through StationDragData.
const char StationMimeType[] = "text/station_id";

// The station view a drag came from (the view or a widget inside it).
TreeStationView *sourceStationView(QObject *source)
{
    // The walk starts at the source itself and climbs its parents; a null source skips the loop
    // and gives null.
    for (QObject *object = source; object; object = object->parent()) {
        if (auto *view = qobject_cast<TreeStationView *>(object))
            return view;
    }
    return nullptr;
}

// The station tree a drag came from: its model drags the station ids out.
TreeStations *sourceStationTree(QObject *source)
{
    for (QObject *object = source; object; object = object->parent()) {
        if (auto *tree = qobject_cast<TreeStations *>(object))
            return tree;
    }
    return nullptr;
}

// Stream addresses a dropped station may carry; anything else (a script, a
// local file, an unknown scheme) is left out.
bool isStreamAddress(const QString &url)
{
    static const char *const schemes[] = {"http://", "https://", "mms://", "mmsh://", "rtsp://"};
    for (const char *scheme : schemes) {
        if (url.startsWith(QLatin1String(scheme), Qt::CaseInsensitive) && url.size() > int(qstrlen(scheme)))
            return true;
    }
    return false;
}

// Tab, line feed and NUL are all in this Unicode category, so a value such as "Radio", tab, "One"
// is reported.
bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// Case matters here, unlike in isStreamAddress; dropUrls passes the text of a QUrl, which has
// already put the scheme in lower case.
bool isWebAddress(const QString &text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

} // namespace

// ---- what a dropped text is ---------------------------------------------------

bool Vantrelo::isPlayableMedia(const QString &text)
{
    // Takes local paths (dropFile) as well as addresses (dropUrls, dropText). The suffixes are
    // compared as written and must end the text, so the caller trims first where blanks may
    // follow.
    return BASS::BassQt::IsPlaylistURL(text) || text.endsWith(QLatin1String(".mp3"))
        || text.endsWith(QLatin1String(".ogg")) || text.endsWith(QLatin1String(".aac"));
}

// The host name must have at least one character before it, as in a full address; the
// "spotify:track:" form must open the text.
bool Vantrelo::isTrackLinkText(const QString &text)
{
    return text.indexOf(QLatin1String("spotify.com")) > 0 || text.startsWith(QLatin1String("spotify:track:"));
}

// Tests the outer shape only: a "{" as the very first character, then a "|" and a "}" somewhere
// behind it. The number of fields is checked row by row in stationsFromDroppedText.
bool Vantrelo::isStationListText(const QString &text)
{
    return text.indexOf(QLatin1Char('|')) >= 1 && text.startsWith(QLatin1Char('{'))
        && text.indexOf(QLatin1Char('}')) >= 1;
}

// Reads one station per line, as id|name|country|genre|website|streams, with commas between the
// streams. Braces are removed wherever they stand. A row that doesn't fit is left out silently and
// the others are kept, so the list may come back empty.
QList<Preset> Vantrelo::stationsFromDroppedText(const QString &text)
{
    QString lines = text;
    lines.remove(QLatin1Char('{'));
    lines.remove(QLatin1Char('}'));
    QList<Preset> stations;
    // The rows and fields are references into "lines", not copies: it must stay alive and
    // unchanged until the loop has ended.
    const QVector<QStringRef> rows = lines.splitRef(QLatin1Char('\n'));
    for (const QStringRef &row : rows) {
        const QVector<QStringRef> fields = row.split(QLatin1Char('|'));
        // Fields past the sixth are tolerated and ignored; "7|One|UK" has three and is skipped.
        if (fields.size() < 6)
            continue;
        QStringList values;
        for (int i = 0; i < 6; ++i)
            values << fields.at(i).trimmed().toString();
        // One bad field drops the whole row. The values were trimmed before, so the carriage
        // return of a Windows line end after the sixth field does no harm; a control character
        // inside a value does.
        bool unusable = false;
        for (const QString &value : values)
            unusable = unusable || hasControlCharacters(value);
        if (unusable)
            continue;
        Preset station;
        station.clear();
        station.setStationId(values.at(0));
        station.setStationName(values.at(1));
        station.setCountry(values.at(2));
        station.setGenre(values.at(3));
        station.setWebsite(values.at(4));
        const QStringList urls = values.at(5).split(QLatin1Char(','));
        for (const QString &url : urls) {
            const QString address = url.trimmed();
            if (!isStreamAddress(address))
                continue;
            PresetStream stream;
            stream.setUrl(address);
            // The flag is true for the first address that passes, not for the first in the field:
            // if the first of three is refused, the second gets it.
            station.addStream(stream, station.streamCount() == 0);
        }
        // A station left without a single usable address is not handed on.
        if (station.streamCount() == 0)
            continue;
        stations.append(station);
    }
    return stations;
}

// ---- the drag ---------------------------------------------------------------

void Vantrelo::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Only the offered formats are looked at here. Whether the content is of use shows in
    // dropEvent, which can still ignore the drop.
    if (data && (data->hasFormat(QLatin1String(StationMimeType)) || data->hasUrls() || data->hasText())) {
        acceptDrop(event);
        return;
    }
    event->ignore();
}

void Vantrelo::dragMoveEvent(QDragMoveEvent *event)
{
    // Accepted at every position, not just over a toolbar: most kinds of drop go to the window as
    // a whole, and dropStation looks for the toolbar at the end.
    acceptDrop(event);
}

void Vantrelo::acceptDrop(QDropEvent *event)
{
    // A drag from another program is never taken as a move: its source must
    // not delete what it gave us (a file manager would delete the file).
    if (!dropSource(event) && event->proposedAction() == Qt::MoveAction
        && (event->possibleActions() & Qt::CopyAction)) {
        // Followed by accept(), not acceptProposedAction(), which would set the action back to the
        // proposed move.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->acceptProposedAction();
}

// The handlers run from the most specific format to the plainest, since one drag often offers
// several at once. A true from a handler means the drop is used up, even if it ended in a message
// such as "Station not found"; a false passes it on.
void Vantrelo::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data) {
        event->ignore();
        return;
    }
    bool handled = dropStation(event);
    if (!handled)
        handled = dropFile(data);
    if (!handled) {
        // Both: a song list may come with links of its own.
        const bool html = dropHtml(data);
        // Called into a variable of its own: written as "html || dropUrls(event)", the links would
        // be skipped whenever the song list was taken.
        const bool urls = dropUrls(event);
        handled = html || urls;
    }
    if (!handled && data->hasText())
        handled = dropText(data->text());
    if (!handled) {
        event->ignore();
        return;
    }
    acceptDrop(event);
}

// Gives false for another format or when no toolbar lies under the pointer, so that dropEvent can
// still try the other formats of the same drag.
bool Vantrelo::dropStation(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data->hasFormat(QLatin1String(StationMimeType)))
        return false;
    QToolBar *toolbar = toolbarAt(event);
    if (!toolbar)
        return false;
    const StationDragData::Ids dragged = StationDragData::decode(data->data(QLatin1String(StationMimeType)));
    // Only the first id counts. An empty list yields an empty id, which findDroppedStation
    // refuses.
    const QString stationId = dragged.ids.value(0);
    Preset station;
    if (!findDroppedStation(stationId, dropSource(event), station)) {
        QT_EXT::msgInformation(tr("Station not found"));
        return true;
    }
    addToolbarStation(toolbar, station, !dragged.fromButton);
    if (dragged.fromButton) {
        // A button moved to another toolbar: its old button leaves at once
        // (it is deleted by its own drag once that has ended).
        if (auto *button = qobject_cast<QWidget *>(dropSource(event))) {
            auto *from = qobject_cast<QToolBar *>(button->parentWidget());
            // Stays empty when the button is dropped on its own toolbar or its parent is no
            // toolbar; then no action is removed.
            const QList<QAction *> actions = from && from != toolbar ? from->actions() : QList<QAction *>();
            for (QAction *action : actions) {
                // The toolbar holds the button through an action, so the action is found by its
                // widget and removed in its place.
                if (from->widgetForAction(action) == button) {
                    from->removeAction(action);
                    break;
                }
            }
        }
        // The station now belongs to the toolbar it was dropped on.
        const QString name = toolbar->objectName();
        if (const PresetPtr favorite = findFavoriteStation(stationId))
            favorite->setToolbar(name);
        if (const QSharedPointer<Preset> favorite = findFavorite(stationId))
            favorite->setToolbar(name);
        if (const PresetPtr entry = toolbarPresets()->find(stationId)) {
            // The list is saved here only when the name really changes.
            if (entry->toolbar() != name) {
                entry->setToolbar(name);
                toolbarPresets()->save();
            }
        }
    }
    return true;
}

// Copies the record found into "station", so the caller's copy doesn't hang on the lists; on false
// it is left untouched.
bool Vantrelo::findDroppedStation(const QString &stationId, QObject *source, Preset &station) const
{
    if (stationId.isEmpty())
        return false;
    // The button's own record first, then the favourite, then the station
    // tree or list the station was dragged from.
    if (const PresetPtr onToolbar = toolbarPresets()->find(stationId)) {
        station = *onToolbar;
        return true;
    }
    if (const PresetPtr favorite = findFavoriteStation(stationId)) {
        station = *favorite;
        return true;
    }
    // Once the drag comes from a station tree, the tree's answer is final: an unknown id gives
    // false without asking a station view.
    if (TreeStations *tree = sourceStationTree(source)) {
        if (Preset *listed = tree->stationById(stationId)) {
            station = *listed;
            return true;
        }
        return false;
    }
    if (TreeStationView *view = sourceStationView(source)) {
        if (Preset *listed = view->findStation(stationId)) {
            station = *listed;
            return true;
        }
    }
    return false;
}

// With several files only the first local one is judged. If its type is not known, the result is
// false even when a later file would play, and dropEvent goes on to the other handlers.
bool Vantrelo::dropFile(const QMimeData *data)
{
    // The file manager offers files as file:// addresses; the first local
    // file decides.
    QString path;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile()) {
            path = url.toLocalFile();
            break;
        }
    }
    if (path.isEmpty())
        return false;
    if (isPlayableMedia(path) || isPlaylistFileName(path)) {
        connectURL(path);
        return true;
    }
    if (path.endsWith(QLatin1String(".sqlite")) || path.endsWith(QLatin1String(".txt"))) {
        importDroppedFile(path);
        return true;
    }
    return false;
}

bool Vantrelo::dropHtml(const QMimeData *data)
{
    if (!data->hasHtml() || data->html().indexOf(QLatin1String("class")) < 1
        || !categoryPanel(BrowserCategory::Playlist))
        return false;
    // The plain text is tried only when the markup gave no track, so the same songs are not added
    // from both.
    if (addTracksToPlaylist(data->html(), true) <= 0 && addTracksToPlaylist(data->text(), false) <= 0)
        return false;
    showPanel(BrowserCategory::Playlist);
    return true;
}

// The first address that fits a case ends the loop; the order of the cases matters, because the
// web address test near the end would take nearly all of them.
bool Vantrelo::dropUrls(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data->hasUrls())
        return false;
    const QString linkBase = WebBrowserPage::linkBase();
    const QString videoDomain = QUrl(AppSettings::instance().GetVideoSiteUrl()).host();
    for (const QUrl &url : data->urls()) {
        const QString text = url.toString();
        if (text.contains(linkBase) && text.indexOf(QLatin1String("cmd")) >= 1) {
            // A station link of one of our own lists, dragged onto a toolbar.
            QToolBar *toolbar = toolbarAt(event);
            TreeStationView *view = sourceStationView(dropSource(event));
            // Skips this address altogether: further down, the link base alone would send it to
            // slot_downloadVideo.
            if (!toolbar || !view)
                continue;
            // A link the view doesn't know emits nothing, yet the drop counts as handled.
            if (Preset *station = view->presetFromLink(text))
                emit signal_toolbarStationDropped(toolbar, *station);
            return true;
        }
        // The test for an empty domain is needed because every text contains the empty string:
        // with no video site set, each address would otherwise go to the download.
        if ((!videoDomain.isEmpty() && text.contains(videoDomain)) || text.contains(linkBase)) {
            slot_downloadVideo(text);
            return true;
        }
        // Must stand before the web address test, which would open a picture's address as a
        // stream.
        if (text.endsWith(QLatin1String(".jpg")) || text.endsWith(QLatin1String(".png"))
            || text.endsWith(QLatin1String(".gif")))
            continue;
        if (text.contains(QLatin1String("spotify:track"))) {
            const QString host = AppSettings::instance().GetTrackLookupHost().trimmed();
            // Without a host the address stays empty and slot_spotifyURL returns at once.
            m_spotifyLookupUrl = host.isEmpty() ? QString() : ListDlg::lookupAddress(text, host);
            runDelayed(100, [this] { slot_spotifyURL(); });
            return true;
        }
        if (isPlayableMedia(text) || isWebAddress(text) || text.startsWith(QLatin1String("mms://"))) {
            // Kept in a member and opened 100 ms later, so that the drop event is over before
            // slot_connectURL shows its dialog.
            m_droppedUrl = text;
            runDelayed(100, [this] { slot_connectURL(); });
            return true;
        }
    }
    return false;
}

bool Vantrelo::dropText(const QString &text)
{
    bool handled = false;
    const QString address = text.trimmed();
    // The "|" test keeps out a station list whose last address happens to end like an audio file.
    if (!text.contains(QLatin1Char('|')) && isPlayableMedia(address)) {
        m_droppedUrl = address;
        runDelayed(100, [this] { slot_connectURL(); });
        handled = true;
    }
    // A text that is both a station list and names the music service is
    // read once.
    if (isStationListText(text) || text.contains(QLatin1String("spotify"))) {
        m_droppedText = text;
        runDelayed(100, [this] { slot_processDroppedText(); });
        handled = true;
    }
    // Last resort: the text is tried as a list of songs. If no track comes of it, the drop is
    // refused.
    if (!handled && addTracksToPlaylist(text, false) > 0) {
        showPanel(BrowserCategory::Playlist);
        handled = true;
    }
    return handled;
}

// Callers go by the count: above zero they show the playlist panel, while zero means nothing was
// taken or there is no panel.
int Vantrelo::addTracksToPlaylist(const QString &text, bool html)
{
    // The artist playlist takes the song list; with its page hidden by the
    // user nothing takes it.
    TreeArtistPlaylistFrame *playlist = playlistPanel();
    if (!playlist)
        return 0;
    return html ? playlist->addTracksFromHtml(text) : playlist->addTracksFromText(text);
}

// ---- the delayed slots ----------------------------------------------------------

void Vantrelo::slot_connectURL()
{
    if (m_droppedUrl.isEmpty())
        return;
    SearchDlg dialog(&m_searchHistory, this);
    dialog.setSearchText(m_droppedUrl);
    if (runDialog(dialog) != QDialog::Accepted || dialog.openAddress().isEmpty())
        return;
    // What the dialog returns is opened, not m_droppedUrl, which only fills in the search text.
    connectURL(dialog.openAddress());
}

// Returns how many stations were new. Of three rows with the ids 5, 9 and 9, where 5 is already a
// favourite, one is added: the second 9 is found among the favourites by then.
int Vantrelo::addDroppedStations(const QString &text)
{
    QT_EXT::BusyCursor busy;
    const QString status = tr("Adding stations") + QStringLiteral("...");
    int added = 0;
    QList<Preset> stations = stationsFromDroppedText(text);
    for (Preset &station : stations) {
        showStatusMessage(status, 0);
        // Comes before the favourites test, which goes by the id; the id field of a dropped row
        // may be empty.
        station.ensureIds();
        if (isFavoriteStation(station.stationId()))
            continue;
        if (addToFavorites(station, true)) {
            // Counted at once: the same station later in the text is not
            // added twice.
            favoriteStations()->add(station);
            ++added;
        }
    }
    clearStatusMessage();
    // The favourites tree is refreshed once after the loop, and not at all if nothing was added.
    if (added > 0 && m_treeTabsFrame) {
        if (TreeWrapper *wrapper = m_treeTabsFrame->wrapper(BrowserCategory::Favorites))
            wrapper->refresh();
    }
    return added;
}

void Vantrelo::slot_processDroppedText()
{
    // A copy, so the text stays the same while the dialogs below are open.
    const QString text = m_droppedText;
    // Tested first: a text that is a station list and holds track links too is treated as links,
    // and its stations are not imported.
    if (isTrackLinkText(text)) {
        ListDlg dialog(this);
        dialog.setTrackLinks(text);
        if (runDialog(dialog) != QDialog::Accepted || !categoryPanel(BrowserCategory::Playlist))
            return;
        if (addTracksToPlaylist(dialog.checkedTexts(), false) > 0)
            showPanel(BrowserCategory::Playlist);
        else
            QT_EXT::msgInformation(tr("Nothing found"));
        return;
    }
    if (!isStationListText(text))
        return;
    if (QT_EXT::msgQuestion(QStringLiteral("%1?").arg(tr("Add Stations"))) != QT_EXT::MsgYes)
        return;
    const int added = addDroppedStations(text);
    QT_EXT::msgInformation(QT_EXT::countText(added, tr("station added"), tr("stations added")));
    promptRestart(false, false);
}

void Vantrelo::slot_spotifyURL()
{
    if (m_spotifyLookupUrl.isEmpty())
        return;
    QT_EXT::HttpDownloadDlg download(this);
    if (!download.setUrl(m_spotifyLookupUrl) || download.execDownload(true) != 1)
        return;
    // Raw bytes are read as UTF-8 only when the download offers no text of its own.
    const QString reply =
        download.responseText().isEmpty() ? QString::fromUtf8(download.responseData()) : download.responseText();
    QT_EXT::QtTextParse parser(reply);
    // Both calls ask one parser for the same element: the first result serves as title, the second
    // as artist, so the two lines can't be swapped.
    const QString title = ListDlg::elementText(parser, QStringLiteral("name")).simplified();
    const QString artist = ListDlg::elementText(parser, QStringLiteral("name")).simplified();
    if (title.isEmpty() || artist.isEmpty())
        return;
    // Built as a one-line song list: artist "Ann" and title "Blue" give "Ann - Blue" and a line
    // end.
    if (addTracksToPlaylist(artist + QStringLiteral(" - ") + title + QLatin1Char('\n'), false) >= 1)
        showPanel(BrowserCategory::Playlist);
}

void Vantrelo::slot_playFromClipboard()
{
    const QClipboard *clipboard = QApplication::clipboard();
    const QString text = clipboard ? clipboard->text().trimmed() : QString();
    if (text.isEmpty())
        return;
    // Outside text: shown as it stands, never as markup.
    if (QT_EXT::msgQuestion(Qt::convertFromPlainText(text)) != QT_EXT::MsgYes)
        return;
    // The text itself is opened, not the converted form shown in the question.
    connectURL(text);
}
