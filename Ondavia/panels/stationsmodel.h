#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

class Preset;
class QMimeData;

// The item model behind the model-based station trees. It shows a list of
// station records that its owner keeps, either flat (one row per station,
// answered straight from the list, no items at all) or grouped (group rows by
// first letter, genre, country, bitrate band, last-played day, play-count
// band or folder, built as standard items by every sort).
//
// The model neither owns nor frees the list or its records; it reorders the
// list in place when it sorts. The owner keeps the list alive while the model
// uses it and calls sort (or setSource again) after changing it.
class StationsModel : public QStandardItemModel
{
    Q_OBJECT

public:
    // What a view column shows; view column i shows the id at position i.
    enum Column {
        ColumnName = 0,
        ColumnGenre = 1,
        ColumnLocation = 2,
        ColumnStreamTypes = 3,
        ColumnMeta = 4,
        ColumnBitrate = 5,
        ColumnLastPlayed = 6,
        ColumnDateAdded = 7,
        ColumnPlayed = 8,
        ColumnFolder = 9,
        ColumnComment = 10,
    };

    enum Role {
        // Every station cell: the record's address as an unsigned 64-bit value.
        PresetRole = Qt::UserRole,             // 32
        // A station item of the grouped way: its record's address.
        StationItemRole = Qt::UserRole + 2,    // 34
        // 1 on every group row.
        GroupRowRole = Qt::UserRole + 3,       // 35
        // The icon size of the Name column.
        DecorationSizeRole = Qt::UserRole + 4, // 36
    };

    // The drag-and-drop type of stations throughout the program.
    static QString mimeType();

    explicit StationsModel(QObject *parent = nullptr);
    ~StationsModel() override;

    // Shows the list (null: none). groupColumn -1 is the flat way, any other
    // column id groups by it; groupFont is the group rows' font until
    // setGroupFont changes it. The flat way shows the list at once; the
    // grouped way is built by the next sort.
    void setSource(QList<Preset *> *stations, const QFont &groupFont, int groupColumn, bool markFavorites);
    QList<Preset *> *source() const { return m_source; }
    int stationCount() const;

    void addColumn(int columnId);
    // The column id of a view column; -1 outside the columns.
    int columnAt(int viewColumn) const;
    int shownColumnCount() const { return m_columns.size(); }
    // The view column showing a column id; -1 when none does.
    int viewColumnOf(int columnId) const { return m_columns.indexOf(columnId); }

    void setFonts(const QFont &font);
    // The group rows' font becomes the font one point larger, bold and italic.
    void setGroupFont(const QFont &font);
    void setSortingDisabled(bool disabled) { m_sortingDisabled = disabled; }
    void setLargeRows(bool large) { m_largeRows = large; }
    bool largeRows() const { return m_largeRows; }
    // While set, station cells answer no text and no icon (fonts, sizes and
    // alignment still answer); painters set it to draw only a row's
    // selection or hover background.
    void setTextHidden(bool hidden) { m_textHidden = hidden; }
    bool isTextHidden() const { return m_textHidden; }
    // The Name column shows the station's logo in place of its icon.
    void setShowLogos(bool show) { m_showLogos = show; }
    bool showLogos() const { return m_showLogos; }
    bool markFavorites() const { return m_markFavorites; }
    bool isGrouped() const { return m_groupColumn != -1; }
    int groupColumn() const { return m_groupColumn; }

    // Item-model operations (see the class comment for the two ways).
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    using QStandardItemModel::parent;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The station of a source row; null without a source or outside it.
    virtual Preset *presetAt(int row) const;
    // The station behind an index's row; null for a group row, an invalid
    // index or without a source.
    virtual Preset *presetFromIndex(const QModelIndex &index) const;
    // The first station whose current stream URL / station id is the text.
    virtual Preset *presetByUrl(const QString &url) const;
    virtual Preset *presetById(const QString &stationId) const;
    virtual Qt::DropActions dragActions() const;

    // Copies the favourites index's record of the station over the list's
    // (when the index has one) and reports the station's row changed.
    void refreshStation(const QString &stationId);
    bool containsStation(const QString &stationId) const;
    // The index of the station's row: grouped, the item the last rebuild
    // made for it; flat, the row of the first station with that id.
    QModelIndex indexOfStation(const QString &stationId) const;
    QModelIndex firstIndex() const;
    void emitDataChanged(const QModelIndex &index);

signals:
    // The end of every rebuild of the grouped rows.
    void signal_Reset();
    // Stations were dropped on a group row: its folder text and the dropped
    // "text/station_id" bytes.
    void signal_dropFolder(const QString &folder, QByteArray data);

protected:
    // Builds the group rows of the grouped way from the source's order.
    void rebuild(int sortColumnId, Qt::SortOrder order);

private:
    QString cellText(const Preset &station, int columnId) const;
    QVariant decoration(const Preset &station, int columnId) const;
    QVariant toolTip(const Preset &station, int columnId) const;
    QVariant statusTip(const Preset &station, int columnId) const;
    bool isFlatRow(const QModelIndex &index) const;

    QList<Preset *> *m_source = nullptr;
    QList<int> m_columns;
    int m_groupColumn = -1;
    bool m_largeRows = false;
    bool m_sortingDisabled = false;
    bool m_markFavorites = false;
    bool m_textHidden = false;
    bool m_showLogos = false;
    QFont m_font;
    QFont m_boldFont;
    QFont m_groupFont;
    QHash<QString, QStandardItem *> m_stationItems;
};
