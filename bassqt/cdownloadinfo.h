#pragma once

#include "song.h"

// One open look-up of a cover-art object: the song it is for, where the
// answer comes from and what kind of download it is.
class CDownloadInfo : public BASS::Song
{
    Q_OBJECT
public:
    enum Kind {
        KindNone = 0,
        KindCoverArt = 1,   // a cover-art search
        KindPicture = 2,    // the download of a picture
        KindLyrics = 3,
        KindArtistInfo = 4,
    };

    CDownloadInfo();
    // Copies the song's fields; a CDownloadInfo also brings its own kind,
    // flags and source.
    explicit CDownloadInfo(const BASS::Song &song);
    CDownloadInfo(const CDownloadInfo &other);
    ~CDownloadInfo() override;

    // Song cleared, source 1, kind 0, both flags off.
    void reset();

    bool imageLoaded = false;
    int source = 1;
    bool flag2 = false;
    int kind = KindNone;
    // Which look-up of its cover-art object the entry belongs to.
    quint64 generation = 0;
    // Meta-refresh redirects followed to reach this page.
    int refreshes = 0;
};
