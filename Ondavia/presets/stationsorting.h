#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <Qt>

class Preset;

// The orders of the station model: stations by a column id, and the model's
// group rows. Every comparison is three-way and consistent, so the orders
// built on it are strict weak orders, and the sorts keep equal entries in
// their list order.
class StationOrder
{
public:
    // columnId: the model's column ids 0 to 10; groupColumn: the model's
    // group column id, -1 when it is flat.
    StationOrder(int columnId, int groupColumn) : m_column(columnId), m_groupColumn(groupColumn) {}

    // Negative, zero or positive as a sorts before, with or after b
    // ascending.
    int compare(const Preset &a, const Preset &b) const;

    // Sorts the list in place: ascending puts a first when compare(a, b) is
    // negative, descending when it is positive.
    void sort(QList<Preset *> &stations, Qt::SortOrder order) const;

private:
    bool isFlat() const { return m_groupColumn < 0; }
    int names(const Preset &a, const Preset &b) const;
    int genres(const Preset &a, const Preset &b) const;
    int countries(const Preset &a, const Preset &b) const;
    int states(const Preset &a, const Preset &b) const;

    int m_column;
    int m_groupColumn;
};

// What a group row is ordered by.
struct StationGroupKey
{
    QString text;
    // "z" for the folder group of stations without a folder, else empty.
    QString sortKey;
    // Bitrate bands 0, 128, 256; play-count bands 0, 50, 500; -1 for none.
    int band = -1;
    // The last-played groups' day; unset for the others.
    QDateTime time;
};

// Ascending group order: bands, else times, else the sort key or text
// compared locale-aware. Negative, zero or positive.
int compareGroups(const StationGroupKey &a, const StationGroupKey &b);

// Locale-aware comparison of two texts as three-way result.
int compareTexts(const QString &a, const QString &b);
