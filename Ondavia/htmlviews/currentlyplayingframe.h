#pragma once

#include "core/windowpanels.h"

#include <QFrame>

class AppStream;
class QPixmap;
class StationInfoPanel;

// The page of the browser's "Currently Playing" category: the station
// information panel of the playing stream on the left, the track
// information pane beside it. The window clears the station panel and shows
// it each started stream, and hands it the station's logo once one is found,
// and the cover of the playing track for the track information.
//
// A row of buttons over the station panel turns its information page to
// the stream's artist link, its weather and its schedule; Refresh forgets
// the weather pages shown so far and shows the last top-tracks table.
class CurrentlyPlayingFrame : public QFrame, public CurrentlyPlayingPanel
{
    Q_OBJECT
public:
    explicit CurrentlyPlayingFrame(QWidget *parent = nullptr);

    // With no stream left open the station panel is cleared.
    void refreshStreams(const QList<AppStream *> &streams) override;
    // The track information shows the cover (a null picture: the search
    // runs).
    void setCoverArt(AppStream *stream, const QPixmap &picture) override;
    void endCoverSearch() override;

    StationInfoPanel *stationInfoPanel() const { return m_infoPanel; }
    QWidget *pageButtons() const { return m_pageButtons; }
    // The pane right of the station panel; the frame takes it as a child.
    void setTrackPane(QWidget *pane);
    QWidget *trackPane() const { return m_trackPane; }

    // Nothing shown: no station information, no track, no cover, and the
    // page's buttons disabled.
    void clear();
    // The stream's station information, its song and its cover.
    void showStream(AppStream *stream);
    // The stream whose information the page shows; null after clear().
    AppStream *shownStream() const;
    void setLogo(const QPixmap *picture);

    // The station panel's width in a frame of the given width: a third of
    // it, kept between 180 and 300 pixels while the frame is wide enough.
    static int stationPaneWidth(int frameWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Brings the information page to the front and returns its stream;
    // null without one, and for a stream of on-demand tracks, whose track
    // list stays in front.
    AppStream *showInfoPage();

    StationInfoPanel *m_infoPanel = nullptr;
    QWidget *m_pageButtons = nullptr;
    QWidget *m_trackPane = nullptr;
};
