/*
 * Turns pairs of stations and pairs of group keys into three-way results and sorts station lists
 * with them. The column picks a first comparison; when its texts tie, names, genres, countries and
 * states hand over to one another along a chain that differs between a flat and a grouped model.
 * Texts go through compareTexts and times through compareTimes, which both place missing values
 * first.
 */
#include "stationsorting.h"

#include "preset.h"

#include <algorithm>

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Unset date-times come first; two unset ones are equal.
int compareTimes(const QDateTime &a, const QDateTime &b)
{
    // One unset side decides by the difference: unset against set gives 0 - 1 = -1.
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    if (a < b)
        return -1;
    return b < a ? 1 : 0;
}

} // namespace

int compareTexts(const QString &a, const QString &b)
{
    // Empty texts never reach the collator: an empty a against "Jazz" gives 0 - 1 = -1, and two
    // empty texts give 0.
    if (a.isEmpty() || b.isEmpty())
        return int(!a.isEmpty()) - int(!b.isEmpty());
    // Equal texts are equal in every collation; lists share many countries
    // and genres, so this saves most of the collator's work.
    if (a == b)
        return 0;
    return sign(QString::localeAwareCompare(a, b));
}

int StationOrder::names(const Preset &a, const Preset &b) const
{
    return compareTexts(a.stationName(), b.stationName());
}

int StationOrder::genres(const Preset &a, const Preset &b) const
{
    const int byGenre = compareTexts(a.genre(), b.genre());
    if (byGenre != 0)
        return byGenre;
    // The chain cannot loop: states calls genres only when flat, and genres calls countries only
    // when grouped.
    return isFlat() ? names(a, b) : countries(a, b);
}

int StationOrder::countries(const Preset &a, const Preset &b) const
{
    const int byCountry = compareTexts(a.country(), b.country());
    if (byCountry != 0)
        return byCountry;
    const int byState = states(a, b);
    // When flat, states has already compared genres and names, so this last step matters for
    // grouped models.
    return byState != 0 ? byState : names(a, b);
}

int StationOrder::states(const Preset &a, const Preset &b) const
{
    const int byState = compareTexts(a.countryState(), b.countryState());
    if (byState != 0 || !isFlat())
        return byState;
    return genres(a, b);
}

int StationOrder::compare(const Preset &a, const Preset &b) const
{
    switch (m_column) {
    case 0:
        return names(a, b);
    case 1:
        return genres(a, b);
    case 2:
        return countries(a, b);
    case 3:
        return compareTexts(a.streamTypesText(), b.streamTypesText());
    case 4:
        return int(a.hasMetadata()) - int(b.hasMetadata());
    case 5:
        return sign(a.bitrateValue() - b.bitrateValue());
    case 6:
        return compareTimes(a.lastPlayed(), b.lastPlayed());
    case 7:
        return compareTimes(a.dateAdded(), b.dateAdded());
    case 8: {
        // Compared rather than subtracted, so large counts cannot overflow.
        if (a.played() != b.played())
            return a.played() < b.played() ? -1 : 1;
        return isFlat() ? names(a, b) : countries(a, b);
    }
    case 9: {
        const int byFolder = compareTexts(a.folder(), b.folder());
        if (byFolder != 0 || !isFlat())
            return byFolder;
        return names(a, b);
    }
    case 10:
        return compareTexts(a.comment(), b.comment());
    default:
        // An unknown column makes all stations equal, and the stable sort then leaves them in list
        // order.
        return 0;
    }
}

void StationOrder::sort(QList<Preset *> &stations, Qt::SortOrder order) const
{
    // Null entries never reach a comparison; they stay at the end.
    const auto firstNull = std::stable_partition(stations.begin(), stations.end(),
                                                 [](const Preset *p) { return p != nullptr; });
    // Descending tests for > 0 instead of reversing an ascending result, which would also reverse
    // equal entries.
    if (order == Qt::AscendingOrder)
        std::stable_sort(stations.begin(), firstNull,
                         [this](const Preset *a, const Preset *b) { return compare(*a, *b) < 0; });
    else
        std::stable_sort(stations.begin(), firstNull,
                         [this](const Preset *a, const Preset *b) { return compare(*a, *b) > 0; });
}

int compareGroups(const StationGroupKey &a, const StationGroupKey &b)
{
    // Bands count only when both keys have one: 128 against 256 gives -1, while -1 on either side
    // falls through to the times.
    if (a.band >= 0 && b.band >= 0)
        return a.band < b.band ? -1 : (b.band < a.band ? 1 : 0);
    if (a.time.isValid() && b.time.isValid())
        return compareTimes(a.time, b.time);
    // A sort key replaces the shown text on its own side only, so "z" is compared with the other
    // group's text.
    const QString &left = a.sortKey.isEmpty() ? a.text : a.sortKey;
    const QString &right = b.sortKey.isEmpty() ? b.text : b.sortKey;
    return compareTexts(left, right);
}
