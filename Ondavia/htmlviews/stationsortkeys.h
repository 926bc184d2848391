// Collation keys and ranks of the station lists' text sorts, kept between
// sorts.
#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

class Preset;

// Sorting by a text column compares collation keys, made once per station
// and kept by station and column with the text each was made from. A sort
// also ranks the stations in the column's order (equal texts share a rank);
// while every station of a later sort still has its text and its rank from
// the latest ranking (the same list, a part of it, the other order), that
// sort orders the ranks alone and makes no key at all.
class StationSortKeys
{
public:
    // The stations' ranks in the column's collation order of their texts,
    // ascending; equal texts get equal ranks.
    std::vector<int> ranks(int column, const std::vector<const Preset *> &stations, const std::vector<QString> &texts,
                           const QCollator &collator)
    {
        const int n = int(stations.size());
        Column &kept = m_columns[column];
        const QString locale = collator.locale().name();
        if (kept.locale != locale || kept.byStation.size() > size_t(2 * n + 1024)) {
            kept.byStation.clear();
            kept.locale = locale;
            ++kept.ranking;
        }
        std::vector<int> out(size_t(n), 0);
        std::vector<Entry *> entries(size_t(n), nullptr);
        bool ranked = kept.ranking > 0;
        for (int i = 0; i < n; ++i) {
            auto it = kept.byStation.find(stations[size_t(i)]);
            if (it == kept.byStation.end() || it->second.text != texts[size_t(i)]) {
                ranked = false;
                if (it == kept.byStation.end())
                    it = kept.byStation.emplace(stations[size_t(i)], Entry{texts[size_t(i)], collator.sortKey(texts[size_t(i)])}).first;
                else
                    it->second = Entry{texts[size_t(i)], collator.sortKey(texts[size_t(i)])};
            } else if (it->second.ranking != kept.ranking) {
                ranked = false;
            }
            entries[size_t(i)] = &it->second;
            out[size_t(i)] = it->second.rank;
        }
        if (ranked)
            return out;
        // Rank this list: its keys sorted, equal keys on one rank.
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(), [&entries](int a, int b) {
            return entries[size_t(a)]->key.compare(entries[size_t(b)]->key) < 0;
        });
        ++kept.ranking;
        int rank = 0;
        for (int i = 0; i < n; ++i) {
            Entry *e = entries[size_t(order[size_t(i)])];
            if (i > 0 && e != entries[size_t(order[size_t(i - 1)])]
                && entries[size_t(order[size_t(i - 1)])]->key.compare(e->key) != 0)
                ++rank;
            e->rank = rank;
            e->ranking = kept.ranking;
            out[size_t(order[size_t(i)])] = rank;
        }
        return out;
    }

private:
    struct Entry
    {
        QString text;
        QCollatorSortKey key;
        int rank = 0;
        int ranking = 0; // the ranking round the rank comes from
    };
    struct Column
    {
        QString locale;
        int ranking = 0;
        std::unordered_map<const Preset *, Entry> byStation;
    };
    std::map<int, Column> m_columns;
};
