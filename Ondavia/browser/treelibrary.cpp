/*
 * Shows streams as cards, top-level rows that drawRow() paints from the live stream object rather
 * than from the row's text. A row refers to its stream by a numeric key, which streamOf() resolves
 * through m_streams, whose guarded pointers turn null when a stream is destroyed. refresh() drops
 * the rows of streams that left and sends the others through updateStream() to fillStreamRow(),
 * which registers the key. Painting fills caches of pictures, layouts and second lines under the
 * same key, and refresh() clears them with the row. While the list is hidden, changes to existing
 * cards set a flag that showEvent() works off.
 */
#include "browser/treelibrary.h"

#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "environment.h"
#include "menurunner.h"
#include "dialogs/backupdlg.h"
#include "settings/appsettings.h"
#include "widgets/panelheader.h"
#include "settings/themestylesheet.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QStaticText>
#include <QWheelEvent>

namespace {

constexpr int StreamRole = Qt::UserRole; // 32

// The address serves as a map key and is not cast back to a pointer. A later stream can get the
// address of a destroyed one, so an equal key alone does not prove that it is the same stream.
quint64 keyOf(const AppStream *stream)
{
    return quint64(reinterpret_cast<quintptr>(stream));
}

} // namespace

TreeLibrary::TreeLibrary(QWidget *parent)
    : TreeBase(parent)
{
    m_playOverlay.load(QStringLiteral(":/Vantrelo/Resources/play_large_over.png"));
    m_recordingBadge.load(QStringLiteral(":/Vantrelo/Resources/Recording_Mini.png"));
    // The corner pictures at the size they are drawn in, once.
    auto scaledTo = [](const QPixmap &picture, int width, int height) {
        // A picture that failed to load stays null here, and drawing a null pixmap paints nothing.
        return picture.isNull() ? QPixmap()
                                : picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    m_scaledOverlay = scaledTo(m_playOverlay, 17, 17);
    m_scaledBadge = scaledTo(m_recordingBadge, 17, 17);
    m_scaledBadgeWide = scaledTo(m_recordingBadge, 18, 17);
    m_theme = AppSettings::instance().GetStyleTheme();
    setSaveHeaderOnDestroy(false);
    connect(this, &QWidget::customContextMenuRequested, this, &TreeLibrary::slot_ContextMenu);
    connect(this, &QTreeWidget::itemExpanded, this, &TreeLibrary::slot_Expanded);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &TreeLibrary::slot_SelectionChanged);
    createActions();
    setupView();
}

TreeLibrary::~TreeLibrary() = default;

void TreeLibrary::setupView()
{
    setColumnCount(1);
    // A translation may carry a mnemonic ampersand, which a header would show as a plain
    // character.
    setHeaderLabels({tr("Playing").remove(QLatin1Char('&'))});
    setIndentation(0);
    setIconSize(QSize(128, 256));
    header()->setSectionsMovable(false);
    // Row heights come from the size hint that fillStreamRow() sets on the row.
    setUniformRowHeights(false);
    if (const QFont *font = WindowObjects::font())
        setFont(*font);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setScopedStyleSheet(header(), PanelHeader::headerStyleSheet(), false);
    applyStyleSheet(this);
}

void TreeLibrary::createActions()
{
    auto make = [this](const QString &text, const QString &tip) {
        // The tree is the parent of the actions and deletes them, so the menus that list them do
        // not own them.
        auto *action = new QAction(text, this);
        action->setStatusTip(tip);
        return action;
    };
    m_refreshAction = make(tr("Refresh"), tr("Refresh the current contents"));
    m_clearAction = make(tr("Clear"), tr("Clear the current contents"));
    m_uploadAction = make(tr("Upload"), tr("Upload to online server"));
    m_downloadAction = make(tr("Download"), tr("Download to local computer"));
    m_exportAction = make(tr("Export"), tr("Export to a local file"));
    m_importAction = make(tr("Import"), tr("Import from a local file"));
    m_playAllAction = make(QStringLiteral("Play all"), tr("Play all tracks"));
    m_addToFavoritesAction = make(tr("Add to Favorites"), tr("This will add the selected station to your favorites"));
    m_favoritesAction = make(tr("Favorites"), QStringLiteral("Show your favorites"));
    connect(m_refreshAction, &QAction::triggered, this, &TreeLibrary::slot_refreshAction);
    connect(m_clearAction, &QAction::triggered, this, &TreeLibrary::slot_clearAction);
    connect(m_uploadAction, &QAction::triggered, this, &TreeLibrary::slot_uploadAction);
    connect(m_downloadAction, &QAction::triggered, this, &TreeLibrary::slot_downloadAction);
    connect(m_exportAction, &QAction::triggered, this, &TreeLibrary::slot_exportAction);
    connect(m_importAction, &QAction::triggered, this, &TreeLibrary::slot_importAction);
    connect(m_playAllAction, &QAction::triggered, this, &TreeLibrary::slot_playAllAction);
    connect(m_favoritesAction, &QAction::triggered, this, &TreeLibrary::slot_Favorites);
}

// ---- rows -----------------------------------------------------------------------

AppStream *TreeLibrary::streamOf(const QTreeWidgetItem *row) const
{
    if (!row)
        return nullptr;
    const quint64 key = row->data(0, StreamRole).toULongLong();
    // A row without stored data reads as 0, which is also the key of a null stream.
    if (key == 0)
        return nullptr;
    // Only a stream the tree was handed and that still exists.
    const auto found = m_streams.constFind(key);
    if (found == m_streams.constEnd())
        return nullptr;
    // Null once the stream is destroyed, even though the entry is still in the map; callers have
    // to check for it.
    return found.value().data();
}

QTreeWidgetItem *TreeLibrary::findStreamItem(AppStream *stream) const
{
    if (!stream)
        return nullptr;
    const quint64 key = keyOf(stream);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = topLevelItem(i);
        // The key is compared first because it is cheap. streamOf() then rules out the row of a
        // destroyed stream whose address this one now has.
        if (row && row->data(0, StreamRole).toULongLong() == key && streamOf(row) == stream)
            return row;
    }
    return nullptr;
}

void TreeLibrary::refresh(const QList<AppStream *> &streams)
{
    // Removing and refilling rows can change the selection; the flag keeps slot_SelectionChanged()
    // from reporting that as a user's choice.
    m_refreshing = true;
    // The rows are collected first, since taking them out inside the loop would shift the indexes
    // and skip rows.
    QList<QTreeWidgetItem *> gone;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = topLevelItem(i);
        AppStream *stream = streamOf(row);
        if (!stream || !streams.contains(stream))
            gone << row;
    }
    for (QTreeWidgetItem *row : qAsConst(gone)) {
        // The key is read from the row, not from the stream, which may no longer exist, and it has
        // to be read before the row is deleted.
        const quint64 key = row->data(0, StreamRole).toULongLong();
        takeItem(row);
        delete row;
        m_streams.remove(key);
        m_pictures.remove(key);
        m_texts.remove(key);
        m_paintedLines.remove(key);
    }
    // This has to follow the removal: a new stream may share the key of a destroyed one, and
    // removing that key afterwards would drop the new entry. Cards that stay keep their place, new
    // ones go to the end, and a stream listed twice still gets one card.
    for (AppStream *stream : streams)
        updateStream(stream);
    m_refreshing = false;
}

void TreeLibrary::updateStream(AppStream *stream)
{
    if (!stream)
        return;
    if (QTreeWidgetItem *found = findStreamItem(stream)) {
        if (!isVisible()) {
            // Cards nobody sees are filled when the list shows again.
            m_rowsStale = true;
            return;
        }
        // A change to one stream refills the other cards too. Rows whose stream is gone pass null
        // and are left as they are.
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = topLevelItem(i);
            if (row != found)
                fillStreamRow(row, streamOf(row));
        }
        fillStreamRow(found, stream);
        return;
    }
    // The constructor appends the row to the tree, which owns it. A new card is filled at once
    // even while the list is hidden, so the row has its key and later calls find it.
    auto *row = new QTreeWidgetItem(this);
    fillStreamRow(row, stream);
}

void TreeLibrary::refreshStreamItem(AppStream *stream)
{
    // Unlike updateStream(), this touches one card and adds none for an unknown stream.
    if (QTreeWidgetItem *row = findStreamItem(stream)) {
        if (!isVisible()) {
            m_rowsStale = true;
            return;
        }
        fillStreamRow(row, stream);
        // The card is painted from the stream: a new picture or state shows.
        viewport()->update();
    }
}

void TreeLibrary::showEvent(QShowEvent *event)
{
    TreeBase::showEvent(event);
    // What the streams changed while the list was out of sight (a hidden
    // window, another tab): every card once.
    if (!m_rowsStale)
        return;
    m_rowsStale = false;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = topLevelItem(i);
        fillStreamRow(row, streamOf(row));
    }
}

QString TreeLibrary::streamSummary(AppStream *stream)
{
    if (!stream)
        return QString();
    // Names, tracks and paths are escaped, so that a character such as < in them shows as text and
    // does not break the markup.
    QString html = QStringLiteral("<html><i>") + stream->GetDisplayName().toHtmlEscaped() + QStringLiteral("</i>");
    const QString track = stream->GetCurrentSong().artistTitle();
    if (!track.isEmpty())
        html += QStringLiteral("<br>") + track.toHtmlEscaped();
    if (stream->isRecording()) {
        html += QStringLiteral("<br><br><b>") + QDir::toNativeSeparators(stream->GetRecordingPath()).toHtmlEscaped()
            + QStringLiteral("</b>");
    }
    html += QStringLiteral("</html>");
    return html;
}

void TreeLibrary::fillStreamRow(QTreeWidgetItem *row, AppStream *stream)
{
    if (!row || !stream)
        return;
    setCurrentItem(nullptr);
    const QString summary = streamSummary(stream);
    const quint64 key = keyOf(stream);
    // Inserting again replaces a pointer that went null, which matters when a new stream has taken
    // over the address.
    m_streams.insert(key, QPointer<AppStream>(stream));
    row->setSizeHint(0, QSize(CardWidth, CardHeight));
    row->setToolTip(0, summary);
    row->setText(0, summary);
    // The row has no icon, because drawRow() paints the picture itself.
    row->setIcon(0, QIcon());
    row->setData(0, StreamRole, key);
}

// ---- painting -----------------------------------------------------------------

QString TreeLibrary::paintedSecondLine(const AppStream *stream) const
{
    // This is the line from the last painting, so it stays empty until the card has been drawn
    // once.
    return stream ? m_paintedLines.value(keyOf(stream)) : QString();
}

QPixmap TreeLibrary::cardPicture(AppStream *stream, int side) const
{
    if (!stream || side <= 0)
        return QPixmap();
    const QPixmap &cover = stream->coverArt();
    // The cover of the current track wins; the logo stands in while there is none.
    const QPixmap source = cover.isNull() ? stream->logo() : cover;
    if (source.isNull())
        return QPixmap();
    CachedPicture &cached = m_pictures[keyOf(stream)];
    // A pixmap's cache key changes with its content, so scaling runs again for a new picture or
    // another side length, not on each repaint.
    if (cached.sourceKey != source.cacheKey() || cached.side != side || cached.scaled.isNull()) {
        cached.sourceKey = source.cacheKey();
        cached.side = side;
        cached.scaled = source.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return cached.scaled;
}

const TreeLibrary::CachedText &TreeLibrary::cardText(QPainter *painter, AppStream *stream, const QString &text) const
{
    const QFont &font = painter->font();
    // The returned reference points into m_texts and holds as long as that map is unchanged.
    // drawRow() relies on this: until it is done with the card it adds to m_pictures, not to
    // m_texts.
    CachedText &cached = m_texts[keyOf(stream)];
    // An empty layout marks an entry just created by the lookup above.
    if (cached.layout.text().isEmpty() || cached.text != text || cached.font != font) {
        cached.text = text;
        cached.font = font;
        // Laid out as a painter lays out the text of a rectangle: its line
        // breaks end lines, nothing wraps.
        QString shown = text;
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        cached.layout = QStaticText(shown);
        cached.layout.setTextFormat(Qt::PlainText);
        cached.layout.prepare(QTransform(), font);
        // Measured with the painter's current font, so the caller has to set the font before
        // calling.
        cached.height = painter->boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, text).height();
    }
    return cached;
}

void TreeLibrary::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QTreeWidgetItem *row = itemFromIndex(index);
    AppStream *stream = streamOf(row);
    if (!row || !stream)
        return;
    const QRect r = option.rect;
    painter->save();
    painter->setPen(Qt::gray);
    painter->drawLine(r.left(), r.top(), r.right(), r.top());

    painter->setFont(titleFont());
    painter->setPen(m_theme == 2 ? Qt::white : Qt::black);

    QString title = stream->GetDisplayName();
    if (title.isEmpty())
        title = stream->GetHeaderName();
    const QString second = stream->isConnecting() ? tr("Connecting") + QStringLiteral("...")
                                                  : stream->GetCurrentSong().artistTitle();
    // Kept for paintedSecondLine(); the map can be written in this const method, as can the
    // picture and text caches.
    m_paintedLines.insert(keyOf(stream), second);
    // The line break goes in even when no second line follows, so the text is never empty, which
    // cardText() would take for a new entry at each call.
    QString text = title + QStringLiteral("\n");
    if (!second.isEmpty())
        text += second;
    const CachedText &card = cardText(painter, stream, text);
    // Lines wider than the card are cut at its edge, as a rectangle's text is.
    const QRect textRect(r.left(), r.top() + 1, r.width(), r.height() - 1);
    // Clipping is set up just for text that does not fit, and the inner save and restore lift it
    // again before the picture is drawn.
    const bool cut = card.layout.size().width() > textRect.width() || card.height > textRect.height();
    if (cut) {
        painter->save();
        painter->setClipRect(textRect, Qt::IntersectClip);
    }
    painter->drawStaticText(textRect.topLeft(), card.layout);
    if (cut)
        painter->restore();

    // The picture gets what the text leaves. In a row 120 high starting at 0, with text 30 high,
    // the area runs from 31 to 118, which is 88 pixels. If the text fills the row, the height
    // drops to 0 or less and cardPicture() returns a null picture.
    QRect area = r;
    area.setTop(r.top() + card.height + 1);
    area.setBottom(r.bottom() - 1);

    // The picture already comes scaled to the area's height, so smoothing again would cost time
    // for nothing in the usual case.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QPixmap picture = cardPicture(stream, area.height());
    // An 88 wide picture in an area of 200 keeps its width and starts 56 pixels in. In an area of
    // 60 it is squeezed to 60, and the start, which would be 14 pixels too far left, is moved back
    // to the edge.
    int width = qMin(area.width(), picture.width());
    if (width <= 0)
        width = area.width();
    int x = area.left() + (area.width() - picture.width()) / 2;
    if (x < area.left())
        x = area.left();
    if (!picture.isNull())
        painter->drawPixmap(QRect(x, area.top(), width, area.height()), picture);

    const QRect badge(area.left(), area.top(), 17, 17);
    QRect recordingBadge = badge;
    // The play overlay shows when the stream is neither fading nor connecting. QRect's right edge
    // is inclusive: a 17 wide badge ends at left + 16, so setting left + 17 makes it 18 wide. That
    // width selects the wider recording badge below, which is drawn over the overlay in the same
    // corner.
    if (!stream->IsFading() && !stream->isConnecting()) {
        painter->drawPixmap(badge.topLeft(), m_scaledOverlay);
        recordingBadge.setRight(badge.left() + 17);
    }
    if (stream->isRecording())
        painter->drawPixmap(recordingBadge.topLeft(),
                            recordingBadge.width() == 18 ? m_scaledBadgeWide : m_scaledBadge);
    painter->restore();
}

// ---- user input ---------------------------------------------------------------

void TreeLibrary::slot_SelectionChanged()
{
    if (m_refreshing)
        return;
    const QList<QTreeWidgetItem *> rows = selectedItems();
    // A cleared selection is not reported, so resetting it sends nothing on.
    if (rows.isEmpty())
        return;
    // The row is not used again after the signal, so a receiver may remove the card.
    emit signal_selectionChanged(rows.first(), 0, false);
    setCurrentItem(nullptr);
}

void TreeLibrary::slot_ContextMenu(const QPoint &pos)
{
    // The position is in viewport coordinates, which is why the viewport, not the tree, maps it to
    // the screen below.
    QTreeWidgetItem *row = itemAt(pos);
    if (!row) {
        // Beside the cards the list offers its own commands: playing the
        // bookmarked tracks and the bookmarks' backup both ways.
        QMenu menu(this);
        menu.addAction(m_playAllAction);
        menu.addSeparator();
        menu.addActions({m_exportAction, m_importAction, m_uploadAction, m_downloadAction});
        QT_EXT::execMenu(&menu, viewport()->mapToGlobal(pos));
        return;
    }
    AppStream *stream = streamOf(row);
    if (!stream)
        return;
    // The window gets the station id rather than the stream, so its menu does not depend on this
    // card.
    const QString stationId = stream->GetStationID();
    if (MainWindowApi *window = mainWindowApi())
        window->showRecentStationMenu(stationId, viewport()->mapToGlobal(pos));
}

void TreeLibrary::slot_Expanded(QTreeWidgetItem *) {}

Qt::KeyboardModifiers TreeLibrary::heldModifiers() const
{
    return QT_EXT::keyboardModifiers();
}

void TreeLibrary::wheelEvent(QWheelEvent *event)
{
    // Accepted in any case, so the wheel neither scrolls the list nor reaches the parent; without
    // Ctrl it does nothing.
    event->accept();
    if (!(heldModifiers() & Qt::ControlModifier))
        return;
    MainWindowApi *window = mainWindowApi();
    if (!window)
        return;
    // Turning the wheel towards the user gives a negative value, -120 for a usual notch, and moves
    // on to the next stream.
    if (event->angleDelta().y() < 0)
        window->selectNextStream();
    else
        window->selectPreviousStream();
}

void TreeLibrary::keyPressEvent(QKeyEvent *event)
{
    TreeBase::keyPressEvent(event);
}

// ---- actions --------------------------------------------------------------------
// The bookmarks: upload and download through the bookmarks service, export
// and import through the data folder's files, each in the backup dialog run
// modally; "Play all" plays the bookmarked tracks.

void TreeLibrary::slot_refreshAction() {}
void TreeLibrary::slot_clearAction() {}

void TreeLibrary::runBackupDialog(bool backup, bool local)
{
    // The first flag sets the direction, true for saving the bookmarks and false for fetching
    // them; the second picks local files over the online service. Upload is thus true, false and
    // import false, true. The dialog lives on the stack and ends with this call.
    BackupDlg dialog(this, backup, local);
    dialog.exec();
}

void TreeLibrary::slot_uploadAction()
{
    runBackupDialog(true, false);
}

void TreeLibrary::slot_downloadAction()
{
    runBackupDialog(false, false);
}

void TreeLibrary::slot_exportAction()
{
    runBackupDialog(true, true);
}

void TreeLibrary::slot_importAction()
{
    runBackupDialog(false, true);
}

void TreeLibrary::slot_playAllAction()
{
    // Without a main window the command does nothing.
    if (MainWindowApi *window = mainWindowApi())
        window->playWishList();
}
void TreeLibrary::slot_Favorites() {}
