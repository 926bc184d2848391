#pragma once

#include <QString>

// Tracks of a Last.fm result (an artist's top tracks, a search). Only the
// record is here so far: the tracks panel remembers the playing one.
class LastFMTracks
{
public:
    struct Track {
        QString name;
        QString artist;
        QString url;
        int rank = -1; // -1: not ranked
        int playCount = 0;
        int listeners = 0;
    };
};
