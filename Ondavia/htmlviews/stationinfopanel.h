#pragma once

#include <QFrame>
#include <QString>

#include "browser/treebaseframe.h"
#include "htmlviews/weatherbrowserpage.h"
#include "streams/lastfmtracks.h"

class AppStream;
class LogoLabel;
class QPixmap;
class QStackedWidget;
class TracksPanel;

// "Station Information": the information page of the playing stream in
// front, the stream's track list behind it for streams that play on-demand
// tracks.
class StationInfoFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit StationInfoFrame(QWidget *parent = nullptr);

    QStackedWidget *stack() const { return m_stack; }
    WeatherBrowserPage *infoPage() const { return m_infoPage; }
    TracksPanel *tracksPanel() const { return m_tracksPanel; }

    // The empty information page and the playing track's mark dropped; the
    // page in front stays in front.
    void clear();
    void showTracks();
    // The tracks panel marks the track as the playing one (the one marked
    // before goes back to plain text).
    void setCurrentTrack(const LastFMTracks::Track *track);
    // An address beginning with "http://" is loaded, any other text is the
    // page's body.
    void showInfo(const QString &text);

signals:
    void signal_trackActivated(const LastFMTracks::Track *track);

private slots:
    // A track of the tracks panel: the frame takes the focus and passes it on.
    void slot_trackActivated(LastFMTracks::Track *track);

private:
    QStackedWidget *m_stack = nullptr;
    // The information page (the program's weather and information page).
    WeatherBrowserPage *m_infoPage = nullptr;
    // The track list of on-demand streams.
    TracksPanel *m_tracksPanel = nullptr;
};

// The information frame over a square logo of the playing station.
class StationInfoPanel : public QFrame
{
    Q_OBJECT
public:
    explicit StationInfoPanel(QWidget *parent = nullptr);

    StationInfoFrame *infoFrame() const { return m_infoFrame; }
    LogoLabel *logoLabel() const { return m_logoLabel; }

    void clear();
    // A null or empty picture clears the logo.
    void setLogo(const QPixmap *picture);
    void showStream(AppStream *stream);

    // The web-search link for a station name: the address carries the name
    // percent-encoded, the link text shows it as text.
    static QString searchLink(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    StationInfoFrame *m_infoFrame = nullptr;
    LogoLabel *m_logoLabel = nullptr;
};
