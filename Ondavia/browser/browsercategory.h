#pragma once

// The categories of the station browser. The main window asks for pages and
// wrappers by these ids; ids that are not listed here have no page.
struct BrowserCategory
{
    enum Id : int {
        Favorites = 3,
        Browse = 4,
        NewStations = 5,
        Featured = 6,
        Recent = 9,
        TrackHistory = 10,
        CurrentlyPlaying = 11,
        Websites = 12,
        Music = 13,
        Playlist = 14,
        Bookmarks = 15,
        Recordings = 16,
        Schedules = 20,
        LastFm = 21,
        Keyboard = 22,
    };

    // Pages are made for the ids 0 to Last (those without a page are skipped).
    static constexpr int Last = 23;
};
