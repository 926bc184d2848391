#pragma once

#include "browser/treebaseframe.h"

#include <QList>
#include <QSharedPointer>

class TreeTrackHistory;
namespace BASS { class TrackInfo; }

// The "Track History" page of the station browser: a header over the
// track-history tree, which the window fills with its history.
class TrackHistoryFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TrackHistoryFrame(QWidget *parent = nullptr);
    ~TrackHistoryFrame() override;

    void setTracks(const QList<QSharedPointer<BASS::TrackInfo>> &tracks);
    // A track of the history changed its wish-list mark (nothing to redraw).
    void updateTrack(BASS::TrackInfo *track);
    TreeTrackHistory *tree() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
