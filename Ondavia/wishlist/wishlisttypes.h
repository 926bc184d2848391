#pragma once

// The names the wish-list signals and the window's wish-list slots carry in
// their signatures: the browser connects them by these names.

#include "trackinfo.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

class Video;

using TrackInfo = BASS::TrackInfo;
// The bookmarked videos by video id.
using WishListVideoMap = QMap<QString, QSharedPointer<Video>>;
