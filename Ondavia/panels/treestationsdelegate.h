#pragma once

#include <QHash>
#include <QString>
#include <QStyledItemDelegate>

class Preset;
class StationsModel;

// Paints the rows of the model-based station trees: the station name with
// its logo or icon and the comment under it in italics, the location and
// metadata columns with their small icons, and bitrate, stream type and play
// count as coloured badges. Other columns, and rows without a station, are
// painted the standard way.
class TreeStationsDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TreeStationsDelegate(QObject *parent = nullptr);
    ~TreeStationsDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Attempts to load station logos from disk since construction (each
    // missing logo is tried once until its location changes).
    int logoLoadAttempts() const { return m_logoLoads; }

private:
    void paintTextCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                       Preset &station, int columnId, const QColor &commentColor) const;
    void paintBadge(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                    const Preset &station, int columnId) const;
    // The station's logo, loaded once per logo location.
    bool ensureLogo(Preset &station) const;

    // Older Windows drew a selected row's text in the highlighted-text
    // colour; this desktop keeps the palette's text colour.
    const bool m_classicWindows = false;
    int m_theme = 0;
    // Logo locations (by station) whose picture could not be loaded.
    mutable QHash<QString, QString> m_missingLogos;
    mutable int m_logoLoads = 0;
};
