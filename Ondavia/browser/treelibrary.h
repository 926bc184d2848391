#pragma once

#include "browser/treebase.h"
#include "core/windowpanels.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>

class AppStream;
class QAction;

// The "Playing" list of the station browser: one row per open stream, each
// drawn as a card with the station's name, the current track (or
// "Connecting..." while the stream connects) and the stream's cover or
// logo below, with the play overlay and the recording badge in its corner.
//
// A row carries its stream's address in role 32 of column 0, but the tree
// never follows that address on its own: every use looks the stream up in
// the tree's registry of guarded pointers, so a stream that was deleted
// before the next refresh reads as no stream (nothing is painted, selected
// or stopped through it).
//
// The main window feeds it through PlayingListPanel (refreshStreams is
// refresh(), the whole list of open streams).
class TreeLibrary : public TreeBase, public PlayingListPanel
{
    Q_OBJECT
public:
    explicit TreeLibrary(QWidget *parent = nullptr);
    ~TreeLibrary() override;

    // The rows brought in line with the open streams: rows of streams no
    // longer listed go, rows of streams that stay keep their places, new
    // streams are appended in list order.
    void refresh(const QList<AppStream *> &streams);
    void updateStream(AppStream *stream) override;
    void refreshStreamItem(AppStream *stream) override;
    void refreshStreams(const QList<AppStream *> &streams) override { refresh(streams); }

    QTreeWidgetItem *findStreamItem(AppStream *stream) const;
    void fillStreamRow(QTreeWidgetItem *row, AppStream *stream);
    void setupView();
    void createActions();

    // The live stream of a row; null for a row without one or whose stream
    // is gone.
    AppStream *streamOf(const QTreeWidgetItem *row) const;
    // The card text and tooltip of a stream (HTML, outside texts escaped).
    static QString streamSummary(AppStream *stream);
    // The picture a card shows scaled to a square of the given side; kept
    // per stream until the picture or the side changes.
    QPixmap cardPicture(AppStream *stream, int side) const;
    int theme() const { return m_theme; }
    // The second line of the stream's card as it was last painted (empty
    // before the card's first paint); for the tests.
    QString paintedSecondLine(const AppStream *stream) const;

    static constexpr int CardWidth = 128;
    static constexpr int CardHeight = 120;

signals:
    void signal_clearContents(uint category);
    void signal_mouseButtonLeft(QWidget *widget, const QPoint &pos);

public slots:
    void slot_ContextMenu(const QPoint &pos);
    void slot_Expanded(QTreeWidgetItem *row);
    void slot_SelectionChanged();
    void slot_refreshAction();
    void slot_clearAction();
    void slot_uploadAction();
    void slot_downloadAction();
    void slot_exportAction();
    void slot_importAction();
    void slot_playAllAction();
    void slot_Favorites();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The keys held now (tests hold their own).
    virtual Qt::KeyboardModifiers heldModifiers() const;
    // The bookmarks backup dialog in one of its modes, modally.
    void runBackupDialog(bool backup, bool local);

private:
    QPixmap m_playOverlay;
    QPixmap m_recordingBadge;
    QPixmap m_scaledOverlay;
    QPixmap m_scaledBadge;
    QPixmap m_scaledBadgeWide;
    QAction *m_refreshAction = nullptr;
    QAction *m_clearAction = nullptr;
    QAction *m_uploadAction = nullptr;
    QAction *m_downloadAction = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_importAction = nullptr;
    QAction *m_playAllAction = nullptr;
    QAction *m_addToFavoritesAction = nullptr;
    QAction *m_favoritesAction = nullptr;
    bool m_refreshing = false;
    // Cards left as they were while the list was not visible.
    bool m_rowsStale = false;
    int m_theme = 0;

    // The registry: row key (the stream's address) to the guarded stream.
    QHash<quint64, QPointer<AppStream>> m_streams;
    struct CachedPicture
    {
        qint64 sourceKey = 0;
        int side = 0;
        QPixmap scaled;
    };
    mutable QHash<quint64, CachedPicture> m_pictures;
    // A card's two lines laid out once for their text and font: painting
    // them again draws the glyphs without shaping the text anew.
    struct CachedText
    {
        QString text;
        QFont font;
        QStaticText layout;
        int height = 0;
    };
    const CachedText &cardText(QPainter *painter, AppStream *stream, const QString &text) const;
    mutable QHash<quint64, CachedText> m_texts;
    mutable QHash<quint64, QString> m_paintedLines;
};
