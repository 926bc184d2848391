#pragma once

// The names the wish-list signals and the window's wish-list slots carry in
// their signatures: the browser connects them by these names.

#include "trackinfo.h"

#include <QMap>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

#include "settings/video.h"

using TrackInfo = BASS::TrackInfo;
// The bookmarked videos by video id.
using WishListVideoMap = QMap<QString, QSharedPointer<Video>>;

// Record pointers as signal arguments (queued connections, signal spies).
Q_DECLARE_METATYPE(const BASS::TrackInfo *)
Q_DECLARE_METATYPE(const Video *)
