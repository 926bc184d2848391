/*
 * Turns the stations that a radio service client reports into rows of a tree, and keeps icons,
 * texts and favourite marks of those rows up to date. A request clears the tree or fills one
 * parent row: the start slot prepares, each found station goes through addStation() to
 * fillStationItem(), and the finish slot adds a notice if nothing came. Rows placed this way are
 * also kept in a look-up by station id, which the play state and last-played updates use. That
 * look-up, the stream type groups and the result parent are plain row pointers, so clearTree()
 * drops them together with the rows. Playing and stopping are handed to the main window, while
 * favourites go to the window or the service depending on the station.
 */
#include "browser/treebasestations.h"

#include "busycursor.h"
#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "iconmenu.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "presets/treestationitem.h"
#include "settings/serviceaddresses.h"
#include "settings/appsettings.h"

#include <QTextDocumentFragment>
#include "settings/ccountriesfile.h"
#include "station.h"
#include "presets/favoritesindex.h"

#include <QAction>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QIcon>
#include <QMimeData>

namespace {

constexpr int StatusMs = 5000;
// Upper limit for the bitrate column: 1024 is still shown, 1025 leaves the cell empty.
constexpr int MaxShownBitrate = 1024;

QIcon smallIcon(const QString &path)
{
    // Goes through a pixmap asked for at 16 by 16, so that larger pictures in the file do not
    // reach the rows.
    return QIcon(QIcon(path).pixmap(16, 16));
}

QString streamTypeIconPath(int type)
{
    switch (type) {
    case 1:
    case 7:
        return QStringLiteral(":/Vantrelo/Resources/mp3_stream.png");
    case 2:
        return QStringLiteral(":/Vantrelo/Resources/wmp.ico");
    case 3:
        return QStringLiteral(":/Vantrelo/Resources/aacplus.ico");
    case 4:
        return QStringLiteral(":/Vantrelo/Resources/Ogg.ico");
    default:
        // An empty path tells setStreamTypeIcon() to clear the cell's icon.
        return QString();
    }
}

void showStatus(const QString &text)
{
    // Without a main window the message is dropped.
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(text, StatusMs);
}

} // namespace

TreeBaseStations::TreeBaseStations(QWidget *parent)
    : TreeBase(parent)
{
    setIconSize(QSize(16, 16));
    setResetColumnsEntry(true);
    m_loadingText = defaultLoadingText();
    // Read once here: a later change of the setting does not regroup a tree that already exists.
    m_groupByStreamType = AppSettings::instance().GetGroupByStreamType();
    setIndentation(m_groupByStreamType ? 10 : 5);

    connect(&m_api, &BASS::BaseRadioAPI::signal_stationFound, this, &TreeBaseStations::slot_stationFound);
    connect(&m_api, &BASS::BaseRadioAPI::signal_requestStarted, this, &TreeBaseStations::slot_lmAPIStarted);
    connect(&m_api, &BASS::BaseRadioAPI::signal_requestFinished, this, &TreeBaseStations::slot_lmAPIFinished);
    if (QHeaderView *h = header()) {
        connect(h, &QHeaderView::sectionDoubleClicked, this, &TreeBaseStations::slot_headerDoubleClicked);
        connect(h, &QHeaderView::sectionResized, this, &TreeBaseStations::slot_headerSectionChanged);
    }

    setDragEnabled(true);
    m_membersOnlyBrush = QBrush(QColor(QStringLiteral("Blue")));

    m_playAction = new QAction(QIcon(QStringLiteral(":/Vantrelo/Resources/playing.ico")), tr("Play"), this);
    m_playAction->setStatusTip(tr("Play the selected station"));
    connect(m_playAction, &QAction::triggered, this, &TreeBaseStations::slot_playStation);
    m_stopAction = new QAction(QIcon(QStringLiteral(":/Vantrelo/Resources/stop_small.png")), tr("Stop"), this);
    m_stopAction->setStatusTip(tr("Stop playing the selected station"));
    connect(m_stopAction, &QAction::triggered, this, &TreeBaseStations::slot_stopStation);
    // Derived from the icon size set at the top, so that call has to come first: 16 by 16 gives a
    // strip cell of 16 by 18.
    const QSize stripSize(iconSize().width(), iconSize().height() + 2);
    // The same two actions serve the strips of four row types. Stop is registered as the alternate
    // of Play, and prepareIconMenu() picks which of them shows.
    for (int type : {StationRow, 9, 11, 12}) {
        addIconMenuImage(m_playAction, stripSize, type, QStringLiteral(":/Vantrelo/Resources/playing.ico"),
                         tr("Play the selected station"), QStringLiteral(":/Vantrelo/Resources/stop_small.png"),
                         m_stopAction);
    }

    QString sheet = AppSettings::instance().GetStyleSheet(3);
    // Each occurrence is swapped, so a rule for QTreeView::item, for example, would become one for
    // QTreeWidget::item.
    sheet.replace(QLatin1String("QTreeView"), QLatin1String("QTreeWidget"));
    setStyleSheet(sheet);
}

TreeBaseStations::~TreeBaseStations()
{
    // The client's requests end with the tree; their finish reports reach
    // nothing any more.
    disconnect(&m_api, nullptr, this, nullptr);
    // Lets go of the cursors of requests whose finish report can no longer arrive, since the
    // connection is cut above.
    m_busyCursors.clear();
}

QString TreeBaseStations::defaultLoadingText()
{
    return tr("Loading ") + tr("stations") + QStringLiteral("...");
}

// ---- TreeBase hooks ------------------------------------------------------------

void TreeBaseStations::setupTree()
{
    TreeBase::setupTree();
}

void TreeBaseStations::clearTree()
{
    TreeBase::clearTree();
    // These maps hold bare row pointers and must not outlast the rows. The groups kept under a
    // parent row live in that row's own record instead.
    m_stationRows.clear();
    m_streamTypeGroups.clear();
    // With no result parent, the next rows go to the top level.
    m_resultParent = nullptr;
}

void TreeBaseStations::setupColumns()
{
    // The order fixes the column numbers used throughout: 0 name, 1 bitrate, 2 type, 3 location, 4
    // metadata, 5 genre, 6 last played, 7 added.
    setHeaderLabels({tr("Name"), tr("Bitrate"), tr("Type"), tr("Location"), tr("Metadata"), tr("Genre"),
                     tr("Date Last Played"), tr("Date Added")});
    hideExtraColumns();
    setColumnWidth(4, 18);
    setColumnWidth(0, 200);
    setColumnWidth(1, 60);
    setColumnWidth(2, 60);
}

bool TreeBaseStations::isColumnHideable(int)
{
    return true;
}

void TreeBaseStations::onHeaderMenuOption()
{
    // The stored state is removed here, and saving on destruction is turned off below. Otherwise
    // the tree would write its present header back when it goes.
    AppSettings::instance().RemoveTreeState(this);
    // The header menu's entry that was chosen names the option.
    const auto *entry = qobject_cast<const QAction *>(sender());
    QT_EXT::msgInformation(restartRequiredText(entry ? entry->text() : QString()));
    setSaveHeaderOnDestroy(false);
}

bool TreeBaseStations::applyExpandLastColumn()
{
    // The setting is flipped first and its new value is then applied and returned, so header and
    // setting agree.
    const bool on = AppSettings::instance().ToggleTreeExpandLastCol(this);
    if (header())
        header()->setStretchLastSection(on);
    return on;
}

bool TreeBaseStations::isSameItem(TreeItem *first, TreeItem *second)
{
    // A null or a record of another kind fails the cast, and the two then count as different.
    auto *a = dynamic_cast<TreeStationItem *>(first);
    auto *b = dynamic_cast<TreeStationItem *>(second);
    return a && b && a->stationId() == b->stationId();
}

void TreeBaseStations::onItemDoubleClicked(QTreeWidgetItem *, int) {}

void TreeBaseStations::onItemActivated(QTreeWidgetItem *row, int)
{
    if (!row)
        return;
    // A row with a station record is handed to playItem() at once. What follows concerns rows
    // without one, and of those a top-level row does nothing.
    if (stationItem(row)) {
        playItem(row);
        return;
    }
    QTreeWidgetItem *parent = row->parent();
    if (!parent)
        return;
    const TreeStationItem *parentItem = stationItem(parent);
    if (parentItem && (parentItem->type() == StationRow || parentItem->type() == 11))
        playItem(row);
    else
        row->setExpanded(!row->isExpanded());
}

void TreeBaseStations::onSelectionChanged()
{
    const QList<QTreeWidgetItem *> rows = selectedItems();
    if (rows.isEmpty())
        return;
    QTreeWidgetItem *row = rows.first();
    TreeStationItem *item = stationItem(row);
    if (!item)
        return;
    // The station's comment is preferred, with the genre as the fallback when there is no comment.
    showStatus(item->comment().isEmpty() ? item->genre() : item->comment());
    emit signal_selectionChanged(row, uint(item->type()), false);
}

void TreeBaseStations::prepareIconMenu(QTreeWidgetItem *row, QT_EXT::IconMenu *menu)
{
    const TreeStationItem *item = stationItem(row);
    if (!item || !menu)
        return;
    // The strip belongs to a row type, not to one row, so the choice between Play and Stop has to
    // be made anew for the row it stands on.
    menu->setItemAlternate(m_playAction, item->isActive());
}

// ---- rows ------------------------------------------------------------------------

StationTreeWidgetItem *TreeBaseStations::createItem(int type, const QString *keyText)
{
    // The row gets a bare pointer to the record, and attachItem() makes the tree its owner.
    // Without that call the record would die at the end of this method.
    auto item = QSharedPointer<TreeStationItem>::create(type);
    if (keyText)
        item->setKeyText(*keyText);
    // Made without a tree: the row shows up only once fillStationItem() adds it, so a rejected
    // station can still be dropped unseen.
    auto *row = new StationTreeWidgetItem(static_cast<QTreeWidget *>(nullptr), item.data());
    attachItem(row, 0, item);
    return row;
}

TreeStationItem *TreeBaseStations::addStationAt(const BASS::Station *station, int grouping)
{
    if (!station)
        return nullptr;
    // The result is null for a station that gets no row, so callers have to check it.
    return fillStationItem(createItem(StationRow, nullptr), station, grouping);
}

TreeStationItem *TreeBaseStations::addStation(const BASS::Station *station)
{
    return addStationAt(station, -1);
}

TreeStationItem *TreeBaseStations::fillStationItem(StationTreeWidgetItem *row, const BASS::Station *station,
                                                   int)
{
    if (!row || !station)
        return nullptr;
    const BASS::StationStream &stream = station->currentStream();
    if (stream.streamType() == 5 || stream.streamType() == 10) {
        // RealPlayer and web-site stations get no row: the row made for
        // them goes, and its record with it.
        releaseItem(row, 0);
        delete row;
        return nullptr;
    }
    // Null when results go to the top level or the parent row has no station record. The groups
    // are then kept in the tree's own map.
    TreeStationItem *parentItem = stationItem(m_resultParent);
    fillStationRow(row, station);
    TreeStationItem *item = stationItem(row);
    if (!item)
        return nullptr;

    if (const NS_COUNTRIES::CountryApp *country =
            AppSettings::instance().GetCountriesFile().findCountry(station->country()))
        row->setIcon(3, country->flagIcon());

    // A known favourite shares the index's preset, so the row starts out with the favourite's
    // data.
    PresetPtr shared = findFavoriteStation(station->stationID());
    if (!shared) {
        // A station the index does not know gets a record of its own, so
        // that its id, stream and favourite mark are kept with the row.
        shared = PresetPtr::create();
        shared->setFromStation(*station);
    }
    // The preset carries the id, the stream and the favourite mark, so it goes in before the
    // checks below that ask the record about them.
    item->setPreset(shared);
    item->setStreamType(stream.streamType());
    item->setGroupKey(station->location());

    if (item->isLastFM() && item->preset()) {
        const QString url = item->streamUrl();
        // The genre is what follows the word and one separator. In "x/globaltags/rock" the word is
        // at 2 and has 10 letters, so the text from 13 on, "rock", is taken and replaces the genre
        // cell filled earlier.
        const int at = url.indexOf(QLatin1String("globaltags"));
        if (at > 0) {
            item->preset()->setGenre(url.mid(at + int(qstrlen("globaltags")) + 1));
            row->setText(5, item->genre());
        }
    }
    // The pointer is kept as a plain 64-bit number: the row neither owns nor follows it.
    if (station->userData() != 0)
        item->setUserValue(QVariant::fromValue<qulonglong>(quintptr(station->userData())));
    // The link back from the record to its row. The favourites methods hold just the record and
    // reach the row's icons through it.
    item->setParentItem(row);

    QTreeWidgetItem *group = nullptr;
    if (m_groupByStreamType) {
        // A reference, so that a new group is stored in the map itself. The first station of
        // stream type 1 makes group 1 and the next one finds it there.
        QMap<int, QTreeWidgetItem *> &groups = parentItem ? parentItem->childMap() : m_streamTypeGroups;
        const int key = item->streamType();
        group = groups.value(key, nullptr);
        if (!group) {
            StationTreeWidgetItem *made = createItem(StreamTypeGroupRow, nullptr);
            if (TreeStationItem *groupItem = stationItem(made))
                groupItem->setStreamType(key);
            made->setText(0, stream.streamTypeName());
            setStreamTypeIcon(made, 0);
            groups.insert(key, made);
            group = made;
        }
    }

    if (station->isMetadataOn() || item->isLive365() || item->isLastFM())
        row->setIcon(4, smallIcon(QStringLiteral(":/Vantrelo/Resources/tick.png")));
    setRowIcons(row, 0);
    // Stream type pictures go into column 2 for stations, but into column 0 for the group rows
    // above.
    setStreamTypeIcon(row, 2);

    if (group) {
        // Only a group made just now has neither parent nor tree. It is placed before the station
        // is added, because setExpanded() has no effect on a row outside a tree.
        if (!group->parent() && !group->treeWidget())
            addRow(row, group);
        group->addChild(row);
        group->setExpanded(true);
    } else {
        addRow(row, row);
    }

    // Rows without an id are left out, as they could not be told apart. If an id comes twice, the
    // later row takes the entry and gets the updates.
    if (!item->stationId().isEmpty())
        m_stationRows.insert(item->stationId(), row);
    // The row already has its idle icon from state 0. A station that is playing while the list
    // loads gets the speaker on top of that.
    if (isCurrentStation(item->stationId()))
        setRowIcons(row, 1);
    if (group)
        groupTitle(group);
    else if (m_resultParent)
        groupTitle(m_resultParent);
    return item;
}

void TreeBaseStations::fillStationRow(QTreeWidgetItem *row, const BASS::Station *station)
{
    if (!row || !station)
        return;
    // The bitrate and the two date columns are set to the right so that their values line up.
    for (int column : {1, 7, 6})
        row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    const BASS::StationStream &stream = station->currentStream();
    row->setText(0, station->name());
    const int bitrate = stream.bitrate();
    // Zero, negative and overly large values leave the cell blank: 128 is shown, 0 and 5000 are
    // not.
    row->setText(1, bitrate <= 0 || bitrate > MaxShownBitrate ? QString() : stream.bitrateText());
    row->setText(2, stream.streamTypeName());
    row->setText(3, station->location());
    row->setText(5, station->genre());
    row->setText(6, station->lastPlayedText(false));
    row->setText(7, station->dateAddedText(false));
    if (station->isMembersOnly())
        row->setForeground(0, m_membersOnlyBrush);
}

void TreeBaseStations::addRow(QTreeWidgetItem *, QTreeWidgetItem *row)
{
    if (!row)
        return;
    // Decides between the two places for results: under the row a request was made for, or at the
    // top level.
    if (m_resultParent)
        m_resultParent->addChild(row);
    else
        addTopLevelItem(row);
}

TreeStationItem *TreeBaseStations::stationItem(QTreeWidgetItem *row) const
{
    // Rows without a record, such as the "Nothing found" line, give null here. The other methods
    // use that as their test for a station row.
    return dynamic_cast<TreeStationItem *>(treeItemAt(row, 0));
}

TreeStationItem *TreeBaseStations::currentStationItem() const
{
    TreeStationItem *item = stationItem(currentItem());
    // Group rows have station records too, so the type is checked as well.
    return item && item->type() == StationRow ? item : nullptr;
}

TreeStationItem *TreeBaseStations::addPresetStation(const Preset &preset)
{
    BASS::Station station;
    // The station is a temporary on the stack, and fillStationItem() keeps no pointer to it. Its
    // id is set after the fill, so the preset's own id is the one that counts.
    AppStream::fillStation(station, preset);
    station.setStationID(preset.stationId());
    return addStation(&station);
}

void TreeBaseStations::setStreamTypeIcon(QTreeWidgetItem *row, int column)
{
    const TreeStationItem *item = stationItem(row);
    if (!item)
        return;
    const QString path = streamTypeIconPath(item->streamType());
    // The empty icon also removes a picture left from an earlier stream type.
    row->setIcon(column, path.isEmpty() ? QIcon() : smallIcon(path));
}

void TreeBaseStations::setRowIcons(QTreeWidgetItem *row, int state)
{
    TreeStationItem *item = stationItem(row);
    if (!item)
        return;
    QString path;
    if (state == 0) {
        // The first match wins, so a favourite that is also a Live365 station shows the favourites
        // picture.
        if (item->isFavorite())
            path = QStringLiteral(":/Vantrelo/Resources/favorites.ico");
        else if (item->isLastFM())
            path = QStringLiteral(":/Vantrelo/Resources/lastfm.png");
        else if (item->isLive365())
            path = QStringLiteral(":/Vantrelo/Resources/live365.ico");
        else if (item->isShoutcast())
            path = QStringLiteral(":/Vantrelo/Resources/shoutcast.gif");
        else
            path = QStringLiteral(":/Vantrelo/Resources/RadioStation.png");
    } else if (state == 1 || state == 3 || state == 4) {
        path = QStringLiteral(":/Vantrelo/Resources/speaker_medium_16.png");
    }
    // In other states, 2 for example, the icon stays as it is, but the state is still recorded.
    if (!path.isEmpty())
        row->setIcon(0, smallIcon(path));
    // Recorded before the strip is prepared, since prepareIconMenu() asks the record whether it is
    // active.
    item->setRowState(state);
    // The strip shows the state of the row it stands on only.
    if (QT_EXT::IconMenu *strip = iconMenuFor(item)) {
        if (row == actionRow) {
            prepareIconMenu(row, strip);
            strip->repaintStrip();
        }
    }
}

void TreeBaseStations::updateLastPlayed(const BASS::Station *station)
{
    if (!station)
        return;
    // A station that is not listed in this tree is passed over, so the caller may report one it
    // knows nothing about.
    QTreeWidgetItem *row = m_stationRows.value(station->stationID(), nullptr);
    if (!row)
        return;
    row->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(6, station->lastPlayedText(false));
}

void TreeBaseStations::showPlayingStation(AppStream *stream)
{
    if (stream)
        updateLastPlayed(&stream->GetStation());
}

void TreeBaseStations::clear()
{
    // Takes the place of the tree widget's clear(), which would leave the look-ups pointing at
    // deleted rows. That one is not virtual, so a call through a QTreeWidget pointer does not come
    // here.
    clearTree();
}

void TreeBaseStations::updateStreamState(AppStream *stream)
{
    if (!stream)
        return;
    if (QTreeWidgetItem *row = m_stationRows.value(stream->GetStationID(), nullptr))
        setRowIcons(row, stream->GetPlayState());
}

bool TreeBaseStations::isIdle()
{
    // Asking while a request runs also tells the user so, which makes this a check for user
    // actions rather than for polling.
    if (!m_api.isBusy())
        return true;
    QT_EXT::msgInformation(tr("Application is currently working"));
    return false;
}

bool TreeBaseStations::isCurrentStation(const QString &stationId)
{
    const MainWindowApi *window = mainWindowApi();
    const AppStream *stream = window ? window->currentStream() : nullptr;
    // An empty id never matches. Without that test, a stream without an id would mark each row
    // that has none as playing.
    return stream && !stationId.isEmpty() && stream->isOpen() && stream->GetStationID() == stationId;
}

void TreeBaseStations::restoreSorting() {}
// Does nothing in this class. It is called after each added station that has a group or result
// parent, and after a parent's title is set at the end of a request.
void TreeBaseStations::groupTitle(QTreeWidgetItem *) {}

void TreeBaseStations::hideExtraColumns()
{
    if (QHeaderView *h = header()) {
        h->hideSection(7);
        h->hideSection(6);
    }
}

// ---- requests ----------------------------------------------------------------------

bool TreeBaseStations::isOwnRequest(int id) const
{
    // The sync step's id counts as the tree's own although the client may not list it.
    return id == LumetraAPI::SyncStepId || m_api.hasRequest(id);
}

void TreeBaseStations::slot_stationFound(const BASS::Station *station)
{
    // A null station adds nothing, and neither does one whose stream type gets no row.
    addStation(station);
}

void TreeBaseStations::slot_lmAPIStarted(int id)
{
    if (!isOwnRequest(id))
        return;
    // One cursor per request id: a repeated start keeps the first, and with several requests each
    // ends with its own finish report.
    if (!m_busyCursors.contains(id))
        m_busyCursors.insert(id, std::make_shared<QT_EXT::BusyCursor>());
    // Results meant for a parent row leave the rest of the tree alone. Otherwise the old list goes
    // before the first station arrives.
    if (!m_resultParent && m_clearOnStart)
        clearTree();
    if (m_loadingText.isEmpty())
        m_loadingText = defaultLoadingText();
    showStatus(m_loadingText);
    emit signal_downloadStarted(id, this);
}

void TreeBaseStations::slot_lmAPIFinished(int id, bool error)
{
    // Done before the ownership check, so the cursor is let go even when the client no longer
    // knows the request.
    m_busyCursors.remove(id);
    showStatus(m_finishedText);
    if (!isOwnRequest(id))
        return;
    // A failed request is said once, in the list itself: the service and
    // its address, with where to change it (no box over the window).
    bool failed = false;
    if (const QSharedPointer<BASS::BaseRadioXmlRequest> request = m_api.findRequest(id)) {
        // (A refused connection has no result code, only its reason.)
        if (error && !request->isStopped() && (request->resultCode() != 0 || !request->errorString().isEmpty())) {
            failed = true;
            // The reason may contain HTML, which a cell would show as raw tags, so it is reduced
            // to plain text.
            const QString reason = QTextDocumentFragment::fromHtml(request->errorString()).toPlainText();
            const QString notice = ServiceAddresses::unreachableText(QStringLiteral("StationServiceUrl"), reason);
            // Built straight into the tree, because spanning the first column works only for a row
            // that is already in one.
            auto *row = m_resultParent ? new QTreeWidgetItem(m_resultParent) : new QTreeWidgetItem(this);
            row->setText(0, notice);
            row->setToolTip(0, notice);
            row->setFirstColumnSpanned(true);
        }
    }
    if (m_resultParent) {
        // The parent is marked as not loaded and gets a placeholder line. After a failure the
        // notice row already stands there instead.
        if (m_resultParent->childCount() == 0 && !failed) {
            if (TreeStationItem *parentItem = stationItem(m_resultParent))
                parentItem->setLoaded(false);
            auto *nothing = new QTreeWidgetItem(m_resultParent);
            nothing->setText(0, tr("Nothing found"));
        }
        if (!m_parentTitle.isEmpty()) {
            m_resultParent->setText(0, m_parentTitle);
            groupTitle(m_resultParent);
        }
    }
    // The title serves one request, so the next one does not put it on another parent.
    m_parentTitle.clear();
    restoreSorting();
    // Sent last, when notice, title and sorting are in place, so that receivers see the finished
    // list.
    emit signal_downloadFinished(id, this);
}

void TreeBaseStations::slot_headerDoubleClicked(int section)
{
    if (section == 4)
        setColumnWidth(4, 18);
}

void TreeBaseStations::slot_headerSectionChanged(int, int, int) {}

// ---- play and stop -------------------------------------------------------------------

void TreeBaseStations::slot_playStation()
{
    // The strip acts on the row it stands over, which need not be the selected one.
    if (actionRow)
        playItem(actionRow);
}

void TreeBaseStations::slot_stopStation()
{
    if (actionRow)
        stopItem(actionRow);
}

void TreeBaseStations::playItem(QTreeWidgetItem *row)
{
    // Notice lines and other rows without a station record never reach the window.
    if (!stationItem(row))
        return;
    if (MainWindowApi *window = mainWindowApi())
        window->playTreeRow(row);
}

void TreeBaseStations::stopItem(QTreeWidgetItem *row)
{
    const TreeStationItem *item = stationItem(row);
    if (!item)
        return;
    // Stopping goes by station id, unlike playing, which hands over the row itself.
    if (MainWindowApi *window = mainWindowApi())
        window->stopStationId(item->stationId(), true);
}

// ---- favourites ---------------------------------------------------------------------

void TreeBaseStations::toggleFavoriteAsked(bool ask)
{
    QTreeWidgetItem *row = currentItem();
    TreeStationItem *item = stationItem(row);
    if (!item)
        return;
    if (ask) {
        const QString text = item->isFavorite()
                                 ? tr("This will remove <b>%1</b> from your favorites. Continue?")
                                 : tr("This will add <b>%1</b> to your favorites. Continue?");
        // The name is escaped because the question is marked up: a station called "A <b> C" would
        // otherwise change its formatting.
        if (QT_EXT::msgQuestion(text.arg(item->name().toHtmlEscaped())) != QT_EXT::MsgYes)
            return;
    }
    // Adds or removes, by the same favourite mark that chose the question's wording.
    addFavoriteItem(row);
}

void TreeBaseStations::addFavoriteItem(QTreeWidgetItem *row)
{
    if (TreeStationItem *item = stationItem(row))
        addFavorite(item);
}

bool TreeBaseStations::windowFavorite(TreeStationItem *item, bool add)
{
    if (!item)
        return false;
    Preset station;
    // The window gets a preset built from the record, so the record itself stays as it was. The
    // caller sets the favourite mark after success.
    station.setFromStationItem(*item);
    MainWindowApi *window = mainWindowApi();
    // Without a main window this counts as a failure.
    return window && window->addToFavorites(station, add);
}

bool TreeBaseStations::addToFavorites(TreeStationItem *item)
{
    return windowFavorite(item, true);
}

bool TreeBaseStations::removeFromFavorites(TreeStationItem *item)
{
    return windowFavorite(item, false);
}

void TreeBaseStations::addFavorite(TreeStationItem *item)
{
    if (!item)
        return;
    // A favourite is removed, whichever way it was added (the question the
    // user answered said so).
    if (item->isFavorite()) {
        removeFavorite(item);
        return;
    }
    // Stations without an id, and those of Live365 and Last.fm, go to the window's favourites. The
    // others go to the service by their id.
    if (item->stationId().isEmpty() || item->isLive365() || item->isLastFM()) {
        if (addToFavorites(item)) {
            item->setFavorite(true);
            emit signal_favoriteAdded(item);
        } else {
            QT_EXT::msgInformation(tr("Failed to add favorite") + QStringLiteral("."));
        }
        setRowIcons(item->parentItem(), 0);
        return;
    }
    // Both tests are needed in this order: lastRequestFailed() speaks of the request that
    // addFavorite() has just made.
    if (!m_api.addFavorite(item->stationId()) || m_api.lastRequestFailed()) {
        QT_EXT::msgInformation(m_api.errorMessage());
        setRowIcons(item->parentItem(), 0);
        return;
    }
    item->setFavorite(true);
    // The service took it: the client's stored favourites list is out of
    // date from now on.
    if (!m_api.forgetFavoritesCache())
        return;
    emit signal_favoriteAdded(item);
    setRowIcons(item->parentItem(), 0);
}

void TreeBaseStations::removeFavorite(TreeStationItem *item)
{
    if (!item)
        return;
    bool removed = false;
    bool onlineRemoved = false;
    // For these stations the window's list is tried first and the service only if that fails. For
    // the others below it is the other way round, and the message appears when both refuse.
    if (item->isExternal() || item->isLastFM() || item->isLive365()) {
        removed = removeFromFavorites(item);
        if (!removed)
            onlineRemoved = m_api.removeFavorite(item->stationId()) && !m_api.lastRequestFailed();
    } else if (m_api.removeFavorite(item->stationId()) && !m_api.lastRequestFailed()) {
        onlineRemoved = true;
    } else if (removeFromFavorites(item)) {
        removed = true;
    } else {
        QT_EXT::msgInformation(m_api.errorMessage());
        return;
    }
    // A removal the service took counts once the stored list is let go.
    if (!removed && onlineRemoved)
        removed = m_api.forgetFavoritesCache();
    if (!removed)
        return;
    // Cleared before the icons are set, as state 0 picks the favourites picture by this mark.
    item->setFavorite(false);
    emit signal_favoriteRemoved(item);
    setRowIcons(item->parentItem(), 0);
}

// ---- dragging --------------------------------------------------------------------------

QStringList TreeBaseStations::mimeTypes() const
{
    return {stationIdMimeType()};
}

QMimeData *TreeBaseStations::mimeData(const QList<QTreeWidgetItem *> items) const
{
    // Returning null keeps Qt from starting the drag, so groups and notice lines cannot be
    // dragged. Of several rows, the first one alone counts.
    if (items.isEmpty())
        return nullptr;
    const TreeStationItem *item = stationItem(items.first());
    if (!item || item->type() != StationRow)
        return nullptr;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Written through QDataStream, so a receiver has to read the id back the same way and not as
    // plain text.
    stream << item->stationId();
    auto *data = new QMimeData;
    data->setData(stationIdMimeType(), bytes);
    // The caller becomes the owner of the data.
    return data;
}

bool TreeBaseStations::dropMimeData(QTreeWidgetItem *, int, const QMimeData *, Qt::DropAction)
{
    // Reports the drop as handled without touching the tree.
    return true;
}

Qt::DropActions TreeBaseStations::supportedDropActions() const
{
    // Moving is left out on purpose of the view's drag handling: after a move Qt would remove the
    // dragged row from the tree.
    return Qt::CopyAction | Qt::LinkAction;
}

void TreeBaseStations::dragEnterEvent(QDragEnterEvent *event)
{
    // Nothing is taken: the drag is not accepted here.
    event->ignore();
}

void TreeBaseStations::dragMoveEvent(QDragMoveEvent *event)
{
    // Refused for each move as well as on entry, so the tree is never shown as a drop target.
    event->ignore();
}
