-- Schema of the application database ("Application"): the wish lists of
-- tracks and videos and the list of video downloads. Rows are written without
-- a column list and read by position, so the column order is part of the
-- file format.

CREATE TABLE WishListTracks (
    TrackID      TEXT,
    TrackName    TEXT,
    TrackStation TEXT,
    TrackURL     TEXT,
    TrackFile    TEXT,
    TrackGenre   TEXT,
    TrackPreview TEXT
);
CREATE INDEX WishListTracksByID ON WishListTracks (TrackID);
CREATE INDEX WishListTracksByName ON WishListTracks (TrackName);

CREATE TABLE WishListVideos (
    VideoID      TEXT,
    Title        TEXT,
    ThumbnailURL TEXT,
    URL          TEXT,
    Status       INTEGER,
    File         TEXT
);
CREATE INDEX WishListVideosByID ON WishListVideos (VideoID);

CREATE TABLE Videos (
    VideoID      TEXT,
    Title        TEXT,
    ThumbnailURL TEXT,
    URL          TEXT,
    Status       INTEGER,
    File         TEXT
);
CREATE INDEX VideosByID ON Videos (VideoID);

PRAGMA user_version = 1;
