/*
 * Fills, copies and resets the record of one cover-art look-up, a song with the state of its
 * download.
 */
#include "cdownloadinfo.h"

#include "weblog.h"

CDownloadInfo::CDownloadInfo()
{
    reset();
    qCDebug(lcCoverArt) << "CDownloadInfo";
}

CDownloadInfo::CDownloadInfo(const BASS::Song &song)
    : BASS::Song(song)
{
    // A plain song fails this cast, so the members keep their in-class defaults, such as source 1.
    if (const auto *other = qobject_cast<const CDownloadInfo *>(&song)) {
        imageLoaded = other->imageLoaded;
        source = other->source;
        flag2 = other->flag2;
        kind = other->kind;
        generation = other->generation;
        refreshes = other->refreshes;
    }
}

// Goes through the song constructor, whose cast then finds the other entry's members.
CDownloadInfo::CDownloadInfo(const CDownloadInfo &other)
    : CDownloadInfo(static_cast<const BASS::Song &>(other))
{
}

CDownloadInfo::~CDownloadInfo()
{
    qCDebug(lcCoverArt) << "~CDownloadInfo";
}

void CDownloadInfo::reset()
{
    source = 1;
    kind = KindNone;
    imageLoaded = false;
    flag2 = false;
    generation = 0;
    refreshes = 0;
    clear();
}
