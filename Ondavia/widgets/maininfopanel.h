#pragma once

#include <QFrame>
#include <QPoint>
#include <QString>

#include <memory>

class CoverLabel;
class LineEditLabel;
class StreamManager;
class QPixmap;
namespace Ui { class MainInfoPanel; }

// The now-playing strip of the main window: station logo, station name,
// scrolling track, format and status lines, cover art, flag, the station's
// local time, the play, record, next-track and cancel buttons, the volume
// slider with its mute button, two level meters at the right edge, and the
// arrows and counter for moving between open streams.
//
// The generated form places every widget (no layout manager), and the main
// window writes into them by their object names (form()). On every resize
// the panel keeps the level meters at its right edge, the cover, the
// station's place and its time just left of them, and gives the info frame
// and the status line the width in between; it hands what its widgets
// report to the main window through mainWindowApi():
//
//   play button                    togglePlay (Ctrl held: all but the current stop)
//   record button                  startRecording of the current stream (stops a recording one)
//   next-track, cancel             nextTrack, cancelOperation
//   wheel over an empty part       stepVolume: towards the user one step down
//   wheel over logo, info, counter selectStream: towards the user the previous stream
//   arrows                         selectStream -1 / +1
//   counter click                  showOpenStreamsMenu
//   Ctrl+click on the logo         reloadLogo (cleared first); right click on the flag: reloadLogo
//   track line                     showTrackMenu (left), showTrayMenu (right)
//   cover art                      downloadCoverArt, the track menu, its own picture menu
//   status line                    the quick-search box; Return plays or searches (playText)
//
// Each hand-over first writes the name of the window's slot it stands for to
// the slot log ("ondavia.slots"); the flag's clicks and the stream type's
// click reach slots with nothing behind them. The volume slider and the mute
// button are wired by the window itself, the hidden search box by its own
// set-up.
//
// What the panel shows of a stream is plain text: no stream can make a link
// or markup appear in it, nor change the panel's size.
class MainInfoPanel : public QFrame
{
    Q_OBJECT

public:
    explicit MainInfoPanel(QWidget *parent = nullptr);
    ~MainInfoPanel() override;

    // The generated form: every widget by its object name.
    Ui::MainInfoPanel *form() const { return ui.get(); }

    // The station's display name on the info line: centred when it fits the
    // line, else left-aligned so that the ticker scrolls from its start.
    void showStationName(const QString &name);
    // The counter ("2/3"), the arrows and their tool tips for the open
    // streams; with fewer than two the three are hidden and the logo takes
    // the panel's full height, else the logo keeps the info frame's height.
    void showOpenStreams(StreamManager &streams);

    // The quick-search box over the status line: made on first use, shown
    // and focused on every call. Return hides it and hands its text to the
    // main window (an address plays, anything else searches).
    void openQuickSearch();
    LineEditLabel *quickSearch() const { return m_quickSearch; }

    // The menu of a right click on an empty part of the strip: "Play from
    // clipboard"; none over the cover art.
    void showPanelMenu(const QPoint &globalPos);
    // The cover art's own menu: "Copy to clipboard" and "Save as..." while a
    // picture is shown, "Refresh" and the cover label's providers under
    // "Download cover art" while a stream is current.
    void showCoverMenu(const QPoint &globalPos);
    // The same menu for any picture of the playing track (the track
    // information's cover too): shown is the picture, null for none;
    // providers is the cover label whose provider actions the menu offers
    // (none: no providers).
    static void showCoverMenu(QWidget *parent, const QPixmap &shown, const QPoint &globalPos,
                              CoverLabel *providers = nullptr);
    // The file "Save as" proposes for a cover: the folder joined with
    // "<artist> - <title>.jpg", the name made safe, so that it stays inside
    // the folder whatever the song's texts hold.
    static QString coverFileName(const QString &folder, const QString &artist, const QString &title);
    // Writes the picture to the chosen file with the user's messages; true
    // when it was saved.
    static bool saveCover(const QPixmap &picture, const QString &path, QWidget *parent);

    // A tool tip that shows its text as it stands, one line per line break,
    // without control characters (a tool tip that looks like markup would
    // otherwise be drawn as rich text).
    static QString plainToolTip(const QString &text);

    // The station's place beside the cover (lblFlag), as plain text: its
    // column widens to hold the whole text, taking the room from the info
    // frame; only a text wider than the frame can give is cut with "...".
    void showLocation(const QString &location);
    // The status line (lblStatus): a text holding markup shows as the text
    // the markup stands for; one too long for the line ends in "..." after
    // its last whole character that fits. statusText() is the whole text.
    void showStatus(const QString &text);
    QString statusText() const { return m_status; }
    // What a status shows: markup read as such (line breaks become blanks),
    // any other text as it stands, on one line without control characters.
    static QString plainStatus(const QString &text);

    // Wide enough for the form's parts with the whole place shown, 80 high;
    // the minimum keeps the info frame MinInfoWidth wide.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    static constexpr int PanelHeight = 80;
    static constexpr int MinInfoWidth = 160;

    // The provider ids of a cover look-up started here.
    static constexpr int LastFMCoverProvider = 10;
    static constexpr int RefreshCoverProvider = 8;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void connectWidgets();
    // Places the parts for the panel's width (see the class comment).
    void layoutParts(int width, int height);
    // The width the station's place needs (at least the form's 59 pixels).
    int locationWidth() const;
    void showElidedStatus();
    void coverClicked(const QPoint &globalPos);

    std::unique_ptr<Ui::MainInfoPanel> ui;
    LineEditLabel *m_quickSearch = nullptr;
    QString m_location;
    QString m_status;
    // The info line's width when its station name was last placed.
    int m_stationNameWidth = -1;
};
