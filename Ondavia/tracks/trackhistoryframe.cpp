/*
 * Shows the track history tree as the main widget of a titled frame and passes track lists on to
 * it.
 */
#include "tracks/trackhistoryframe.h"

#include "tracks/treetrackhistory.h"

TrackHistoryFrame::TrackHistoryFrame(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    setObjectName(QStringLiteral("TrackHistoryFrame"));
    setMainWidget(new TreeTrackHistory(this));
    setHeaderText(tr("Track History"));
}

TrackHistoryFrame::~TrackHistoryFrame() = default;

void TrackHistoryFrame::setTracks(const QList<QSharedPointer<BASS::TrackInfo>> &tracks)
{
    if (TreeTrackHistory *view = tree())
        view->setTracks(tracks);
}

void TrackHistoryFrame::updateTrack(BASS::TrackInfo *track)
{
    // The rows show no wish-list mark.
    Q_UNUSED(track)
}

// Looked up on each call, not stored; null when the main widget is of another type, which
// setTracks checks for.
TreeTrackHistory *TrackHistoryFrame::tree() const
{
    return qobject_cast<TreeTrackHistory *>(mainWidget());
}

void TrackHistoryFrame::resizeEvent(QResizeEvent *event)
{
    TreeBaseFrame::resizeEvent(event);
}
