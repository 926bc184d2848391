-- Schema of the station stores: the favourites ("stationfavorites") and the
-- station history ("stationhistory") share it. Rows of "Stations" are written
-- without a column list and read by position, so the column order is part of
-- the file format; so is the order of "Streams", which is read by position.

CREATE TABLE Stations (
    StationID      TEXT NOT NULL,
    Genre          TEXT,
    Country        TEXT,
    CountryState   TEXT,
    Logo           TEXT,
    Favorite       INTEGER,
    DateAdded      TEXT,
    PlayCount      INTEGER,
    DateLastPlayed TEXT,
    StationName    TEXT,
    Comment        TEXT,
    External       INTEGER,
    Website        TEXT,
    City           TEXT,
    Tags           TEXT
);
CREATE UNIQUE INDEX StationsByID ON Stations (StationID);
CREATE INDEX StationsByLastPlayed ON Stations (DateLastPlayed);
CREATE INDEX StationsByPlayCount ON Stations (PlayCount);

CREATE TABLE Streams (
    URL        TEXT,
    ListenURL  TEXT,
    Bitrate    INTEGER,
    MetaData   INTEGER,
    StreamType INTEGER,
    StationID  TEXT,
    StreamID   TEXT,
    Current    INTEGER,
    LastURL    INTEGER,
    CustomTag  TEXT
);
CREATE INDEX StreamsByStation ON Streams (StationID, StreamID);

PRAGMA user_version = 1;
