#pragma once

#include <QString>

// A structured station search: the place, the genre and tags, the network and
// the stream properties a station must have. Empty texts and zero numbers ask
// for nothing; the station service turns the rest into conditions.
class SearchQuery
{
public:
    SearchQuery() = default;
    SearchQuery(const SearchQuery &) = default;
    SearchQuery &operator=(const SearchQuery &) = default;

    // Back to a query that asks for nothing.
    void clear() { *this = SearchQuery(); }
    // No field asks for anything.
    bool isEmpty() const;

    QString country;       // matched exactly; without a state only national stations
    QString countryState;  // matched exactly
    QString genre;         // contained in the station's genre text
    QString tags;          // contained in the station's tag text
    QString network;       // matched exactly
    int streamType = 0;    // a stream's type code; 0 = any
    int bitrate = 0;       // 64: below 64 kbit/s, 128: 64 to 128, 256: above 128; 0 = any
    int metadata = 0;      // 0 = any, 1 = streams without metadata, 2 = with
};
