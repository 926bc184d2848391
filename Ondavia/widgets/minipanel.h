#pragma once

// The mini player: a small tool window over the desktop that shows the
// current stream while the main window is hidden. It has no playback of its
// own: its controls ask the main window (MainWindowApi) and the window keeps
// its displays up to date through MiniPlayerPanel.
//
// Two layouts with the same widgets under the same names: 1 horizontal
// ("frmMiniPanel", 374 x 84) and 2 vertical ("frmMiniPanelVertical",
// 140 x 275). Each layout keeps its own stored geometry.

#include "core/windowpanels.h"

#include <QFrame>
#include <QIcon>
#include <QMovie>

class InfoPanel;
class LabelClick;
class LogoLabel;
class QDropEvent;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class SpectrumSettings;
namespace BASS { class CBass; }

class MiniPanel : public QFrame, public MiniPlayerPanel
{
    Q_OBJECT
public:
    enum Orientation { Horizontal = 1, Vertical = 2 };
    explicit MiniPanel(int orientation, QWidget *parent = nullptr);
    ~MiniPanel() override;

    int orientation() const { return m_orientation; }
    double restingOpacity() const { return m_opacity; }

    void setVolume(int volume, int muteState);
    void setPlaying(bool playing);
    void setRecording(bool recording);
    void resetDisplay();
    void setInfoText(const QString &text, const QString &toolTip = QString());
    void setStreamInfo(const QString &info, const QString &format, const QString &bitrate, const QString &toolTip);
    void setStatusText(const QString &text);
    void setStationLogo(const QPixmap &picture);
    void showLogoLoading();
    bool stopLogoLoading(const QPixmap &picture);
    void setCoverLink(const QString &link);
    void setStreamTips(const QString &next, const QString &previous, const QString &list);
    void setSpectrumSettings(const SpectrumSettings &settings);
    void updateSpectrum(BASS::CBass *stream);
    void showSpectrum();
    void hideSpectrum();
    void setStayOnTop(bool on);

    // What the window feeds (MiniPlayerPanel).
    void setNowPlaying(AppStream *stream, const QString &station, const QString &format, const QString &bitrate,
                       const QString &header, const QString &track) override;
    void setTrack(const QString &track) override;
    void setBitrate(const QString &bitrate) override;
    void setStatus(const QString &text) override;
    void setInfo(const QString &text) override;
    void setTitle(const QString &text) override;
    void setStreamCount(const QString &count, const QString &names, const QString &previous,
                        const QString &next) override;
    void setCoverArt(const QPixmap &picture) override;
    void setLogo(const QPixmap &picture, const QString &link) override;
    void setLogoBusy(bool on) override;

    // The close box's delayed return to the main window (tests put their
    // own interval in).
    QTimer *exitTimer() const { return m_exitTimer; }

signals:
    // Something was dropped on the mini player; the main window takes it as
    // dropped on itself and accepts the event when it does.
    void signal_drop(QDropEvent *event);

public slots:
    void GetWindowSize();
    void SaveWindowSize();
    void slot_Expand();
    void slot_Stop();
    void slot_buttonExit();
    void slot_Minimize();
    void slot_volumeChanged(int value);
    void slot_volumeMute();
    void slot_Record();
    void slot_ContextMenu(const QPoint &pos);
    void slot_StayOnTop();
    void slot_infoPanelMouseLeftButton(QPoint globalPos);
    void slot_statusMouseLeftButton(QWidget *widget, QPoint pos);
    void slot_Orientation();
    void slot_Lyrics();
    void slot_ArtistInfo();
    void slot_addToFavs();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Stations, links and files dropped here go to the main window
    // (signal_drop), as dropped on it.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Placement;
    void buildParts(const Placement &at);
    static void setTabChain(std::initializer_list<QWidget *> chain);
    void buildHorizontal();
    void buildVertical();
    QPushButton *makeButton(const QString &name, const QString &icon, const QRect &geometry, QWidget *parent);
    void setButtonsForStreams(bool playing);
    // The bottom-right corner of the primary screen's free area, frame
    // included.
    void placeInCorner();

    QMovie m_loading;
    int m_shownMuteState = 0;
    QIcon m_muteIcon;
    QIcon m_quietIcon;
    QIcon m_recordIcon;
    QIcon m_recordingIcon;
    QIcon m_playIcon;
    QIcon m_stopIcon;
    int m_playState = 2;
    // Where the corner placing put the window and its frame's size then;
    // while it stays there the window follows a frame that arrives later.
    QPoint m_cornerPos;
    QSize m_cornerFrame;
    bool m_keepInCorner = false;
    int m_orientation = Vertical;
    double m_opacity = 0.75;

    InfoPanel *m_frameInfo = nullptr;
    QLabel *m_lblInfo = nullptr;
    QLabel *m_lblStreamType = nullptr;
    QLabel *m_lblBitrate = nullptr;
    QSlider *m_sldVolume = nullptr;
    LogoLabel *m_lblCoverArt = nullptr;
    LabelClick *m_lblStatus = nullptr;
    QPushButton *m_btStop = nullptr;
    QPushButton *m_btRecord = nullptr;
    QPushButton *m_btMuteVolume = nullptr;
    QPushButton *m_btOrientation = nullptr;
    QPushButton *m_btExpand = nullptr;
    QPushButton *m_btStayOnTop = nullptr;
    QPushButton *m_btLyrics = nullptr;
    QPushButton *m_btAddFav = nullptr;
    QPushButton *m_btArtistInfo = nullptr;
    QTimer *m_exitTimer = nullptr;
};
