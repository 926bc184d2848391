#pragma once

#include "streams/lastfmtracks.h"
#include "htmlviews/trackhistoryview.h"

// The "trackInfo" page of the station information frame: the tracks of a
// Last.fm result, the playing one in bold. The window hands it every
// playing track and asks it to drop the mark when the frame is cleared.
class TracksPanel : public TrackHistoryView
{
    Q_OBJECT
public:
    explicit TracksPanel(QWidget *parent = nullptr);
    ~TracksPanel() override;

    void setCurrentTrack(const LastFMTracks::Track *track);
    // Writes the remembered track's row back in plain text; the track stays
    // remembered.
    void clearCurrentTrack();

    const LastFMTracks::Track &currentTrack() const { return m_currentTrack; }

    // "idTrackName_" and the rank: the element of a track's name.
    static QString trackElementId(int rank);
    // The page call that puts html into the element with that id; both go
    // in as quoted script strings.
    static QString changeInnerHtmlScript(const QString &elementId, const QString &html);

signals:
    void signal_trackActivated(LastFMTracks::Track *track);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Brings the page's bold row in line with the remembered track, once
    // the page can be seen.
    void showMark();

    LastFMTracks::Track m_currentTrack;
    // The track whose row the page shows in bold, and whether the
    // remembered one should be.
    LastFMTracks::Track m_markedTrack;
    bool m_markWanted = false;
};
