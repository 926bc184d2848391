#pragma once

#include <QFrame>

class AppStream;
class QPixmap;
class StationInfoPanel;

// The currently-playing frame: the station information panel of the playing
// stream. The window clears it and shows it each started stream, and hands
// it the station's logo once one is found.
class CurrentlyPlayingFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CurrentlyPlayingFrame(QWidget *parent = nullptr);

    StationInfoPanel *stationInfoPanel() const { return m_infoPanel; }

    void clear();
    void showStream(AppStream *stream);
    void setLogo(const QPixmap *picture);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    StationInfoPanel *m_infoPanel = nullptr;
};
