/*
 * Builds a small tool window that shows what is playing and works as a remote control for the main
 * window. The constructor lays out the widgets for one orientation, then sets, connects and places
 * them; everything after the build step relies on the widgets existing. Slots and key or wheel
 * events go out through mainWindowApi() and do nothing when it returns null, while the setters
 * change what is shown. m_playState (2 playing, 1 not) links the two directions, since setPlaying
 * writes it and slot_Stop reads it. m_keepInCorner lets event() place the window again once its
 * frame is known.
 */
#include "widgets/minipanel.h"

#include "cbass.h"
#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "settings/appsettings.h"
#include "widgets/infopanel.h"
#include "widgets/labelclick.h"
#include "widgets/logolabel.h"
#include "settings/spectrumsettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDesktopWidget>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

namespace {

// The negative margin lets the handle stand out above and below the thin groove.
const char SliderStyle[] =
    "QSlider::groove:horizontal { border: 1px solid #999999; height: 4px; background: rgb(199, 199, 199);"
    " margin: 2px 0; border-radius: 3px; }"
    "QSlider::handle:horizontal { background: rgb(199, 199, 199); border: 1px solid #5c5c5c; width: 6px;"
    " margin: -3px 0; border-radius: 4px; }";

// The selector matches the object name given in buildParts, so renaming the frame there loses this
// style. It also keeps the background and border off the labels inside.
const char InfoStyle[] = "#frameInfo { background-color: rgb(196, 255, 200); border-style: outset;"
                         " border-width: 2px; border-radius: 10px; border-color: beige; padding: 6px; }";

QIcon scaledIcon(const QString &file)
{
    const QPixmap picture(file);
    // A picture that cannot be loaded has nothing to scale, so the icon is left to work from the
    // file name.
    if (picture.isNull())
        return QIcon(file);
    // The proportions are not kept: a 16 by 16 picture is squeezed to 16 by 14.
    return QIcon(picture.scaled(16, 14, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

QLabel *makeLabel(const QString &name, const QRect &geometry, QWidget *parent, bool centred)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    // A placeholder; the constructor empties the labels made here, through resetDisplay or
    // directly, before it ends.
    label->setText(QStringLiteral("TextLabel"));
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    return label;
}

QFont statusFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(7);
    font.setBold(true);
    font.setWeight(75);
    return font;
}

} // namespace

// CustomizeWindowHint switches off the default title bar hints, so the buttons are the ones named
// here. The orientation is fixed for the life of the panel, as the layout is built once.
MiniPanel::MiniPanel(int orientation, QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint
                         | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint)
{
    // Loaded once and kept, because the setters swap these icons whenever the state changes.
    m_muteIcon = scaledIcon(QStringLiteral(":/Vantrelo/Resources/speaker_mute_16.png"));
    m_quietIcon = scaledIcon(QStringLiteral(":/Vantrelo/Resources/speaker_quiet_16.png"));
    m_recordIcon = QIcon(QStringLiteral(":/Vantrelo/Resources/Recording_Mini.png"));
    m_recordingIcon = QIcon(QStringLiteral(":/Vantrelo/Resources/Recording_Hover.png"));
    m_playIcon = QIcon(QStringLiteral(":/Vantrelo/Resources/Play_Mini.png"));
    m_stopIcon = QIcon(QStringLiteral(":/Vantrelo/Resources/Stop_Mini.png"));

    // Kept in a member because enterEvent makes the window opaque and leaveEvent needs the value
    // to go back to.
    m_opacity = AppSettings::instance().GetMiniPlayerOpacity();
    setWindowOpacity(m_opacity);
    setMouseTracking(true);
    setAcceptDrops(true);
    m_playState = 2;
    // Must be known before the orientation button gets its icon, and setSpectrumSettings reads it
    // later for the number of bars.
    m_orientation = orientation;
    if (orientation == Horizontal)
        buildHorizontal();
    else
        buildVertical();
    setWindowTitle(QString());
    // With this policy a right click arrives as customContextMenuRequested, connected below.
    setContextMenuPolicy(Qt::CustomContextMenu);

    // The bottom-right corner of the primary screen's free area.
    placeInCorner();

    m_sldVolume->setStyleSheet(QString::fromLatin1(SliderStyle));
    m_sldVolume->setPageStep(2);
    m_sldVolume->setSingleStep(1);
    // The range comes before the value: a slider starts with 0 to 99, so a volume of 100 would be
    // cut to 99. Both are set before valueChanged is connected, so the starting volume is not sent
    // back to the main window.
    m_sldVolume->setRange(0, 100);
    m_sldVolume->setTracking(true);
    m_sldVolume->setValue(BASS::CBass::GetVolume());

    m_btRecord->setToolTip(tr("Start recording"));
    m_btRecord->setIcon(m_recordIcon);
    m_btMuteVolume->setToolTip(tr("Toggle volume mute"));
    m_btMuteVolume->setFlat(true);
    m_btExpand->setToolTip(tr("Next track"));
    m_btExpand->setIcon(QIcon(QStringLiteral(":/Vantrelo/Resources/Player_Next.ico")));
    m_btStayOnTop->setToolTip(tr("Click here for a menu"));
    m_btStayOnTop->setIcon(QIcon(QStringLiteral(":/Vantrelo/Resources/not_on_top.png")));
    m_btStayOnTop->setCheckable(false);
    m_btOrientation->setToolTip(tr("Switch orientation between vertical and horizontal"));
    // The icon shows the orientation the click leads to, not the present one.
    m_btOrientation->setIcon(QIcon(m_orientation == Horizontal ? QStringLiteral(":/Vantrelo/Resources/vertical.png")
                                                               : QStringLiteral(":/Vantrelo/Resources/horizontal.png")));
    m_btLyrics->setToolTip(tr("Previous Station"));
    m_btLyrics->setIcon(QIcon(QStringLiteral(":/Vantrelo/Resources/Left_Gray_Round.ico")));
    // The standard key for moving one character back, usually the left arrow. It works while the
    // button is visible and enabled.
    m_btLyrics->setShortcut(QKeySequence(QKeySequence::MoveToPreviousChar));
    m_btArtistInfo->setToolTip(tr("Next Station"));
    m_btArtistInfo->setIcon(QIcon(QStringLiteral(":/Vantrelo/Resources/Right_Gray_Round.ico")));
    m_btArtistInfo->setShortcut(QKeySequence(QKeySequence::MoveToNextChar));
    // Stays hidden until setStreamTips receives a tip for the next stream.
    m_btArtistInfo->hide();
    QFont light = m_btAddFav->font();
    // On the 0 to 99 weight scale used here, 25 is QFont::Light.
    light.setWeight(25);
    m_btAddFav->setFont(light);
    m_lblCoverArt->setScaledContents(true);
    m_lblCoverArt->setOpenExternalLinks(true);

    connect(this, &QWidget::customContextMenuRequested, this, &MiniPanel::slot_ContextMenu);
    connect(m_btStop, &QPushButton::clicked, this, &MiniPanel::slot_Stop);
    connect(m_btRecord, &QPushButton::clicked, this, &MiniPanel::slot_Record);
    connect(m_btMuteVolume, &QPushButton::clicked, this, &MiniPanel::slot_volumeMute);
    connect(m_btExpand, &QPushButton::clicked, this, &MiniPanel::slot_Expand);
    connect(m_btStayOnTop, &QPushButton::clicked, this, &MiniPanel::slot_StayOnTop);
    connect(m_btOrientation, &QPushButton::clicked, this, &MiniPanel::slot_Orientation);
    connect(m_btLyrics, &QPushButton::clicked, this, &MiniPanel::slot_Lyrics);
    connect(m_btArtistInfo, &QPushButton::clicked, this, &MiniPanel::slot_ArtistInfo);
    connect(m_btAddFav, &QPushButton::clicked, this, &MiniPanel::slot_addToFavs);
    connect(m_sldVolume, &QSlider::valueChanged, this, &MiniPanel::slot_volumeChanged);
    connect(m_frameInfo, &InfoPanel::signal_mouseButtonLeft, this, &MiniPanel::slot_infoPanelMouseLeftButton);
    // The status label answers the right button here, whatever the slot's name suggests.
    connect(m_lblStatus, &LabelClick::signal_mouseButtonRight, this, &MiniPanel::slot_statusMouseLeftButton);

    // Started by closeEvent: half a second after the panel hides, slot_buttonExit brings the main
    // window back. Being single shot, it fires once per close.
    m_exitTimer = new QTimer(this);
    m_exitTimer->setSingleShot(true);
    m_exitTimer->setInterval(500);
    connect(m_exitTimer, &QTimer::timeout, this, &MiniPanel::slot_buttonExit);

    // Only names the animation; showLogoLoading starts it.
    m_loading.setFileName(QStringLiteral(":/Vantrelo/Resources/wait.gif"));
    // Needs the widgets and the icons from above. It leaves the panel in the stopped state, with
    // m_playState at 1.
    resetDisplay();
    m_lblCoverArt->clear();
    m_lblInfo->clear();
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setStayOnTop(true);

    m_frameInfo->attach(m_frameInfo, this);

    // Runs after the corner placement so that a stored position can override it. If the position
    // still equals m_cornerPos afterwards, event() goes on correcting the corner.
    GetWindowSize();
    // A place of its own kept from before stays; the corner is kept while
    // the window manager adds its frame.
    m_keepInCorner = pos() == m_cornerPos;
    // Saving waits two seconds, by when the frame has normally arrived and event() has settled the
    // position. The timer is bound to this object, so a panel destroyed earlier is not touched.
    QTimer::singleShot(2000, this, &MiniPanel::SaveWindowSize);
}

void MiniPanel::placeInCorner()
{
    // Without a screen there is no area to measure, and the window stays where it is.
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The whole window, its frame with it, inside the free area: move()
    // places the frame's corner, and the frame is known once the window
    // manager has framed the window.
    const QRect free = screen->availableGeometry();
    // Before the window is framed this equals the bare size. In a free area of 1920 by 1040 at the
    // origin, a bare 374 by 84 panel goes to (1546, 956); with a frame making it 376 by 110 it
    // goes to (1544, 930).
    const QSize outer = frameGeometry().size();
    // event() compares later frame sizes with this one to see whether the corner has to be worked
    // out again.
    m_cornerFrame = outer;
    // Adds x and width instead of using right(), which in QRect is one pixel less than that sum.
    m_cornerPos = QPoint(free.x() + free.width() - outer.width(), free.y() + free.height() - outer.height());
    move(m_cornerPos);
}

bool MiniPanel::event(QEvent *event)
{
    // The base class handles the event first, so the geometry read below is current and its result
    // can be returned unchanged.
    const bool handled = QFrame::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        // The frame arrived (or changed) since the window was placed.
        if (m_keepInCorner && isVisible() && frameGeometry().size() != m_cornerFrame) {
            // The move inside can cause another Move event. It does not loop, because
            // placeInCorner stores the new frame size before it moves, and the nested call then
            // finds no difference. The line after keeps the flag set as long as the frame still
            // adds nothing to the window's size.
            placeInCorner();
            // Framed now: a later change of size is the user's.
            m_keepInCorner = frameGeometry().size() == size();
        }
        break;
    default:
        break;
    }
    return handled;
}

MiniPanel::~MiniPanel() = default;

QPushButton *MiniPanel::makeButton(const QString &name, const QString &icon, const QRect &geometry, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    // A null rectangle means that a layout will place the button, as for Stop and Record in the
    // horizontal panel.
    if (!geometry.isNull())
        button->setGeometry(geometry);
    if (!icon.isEmpty())
        button->setIcon(QIcon(icon));
    // The default icon size; buildParts lowers it for the two small stream buttons.
    button->setIconSize(QSize(24, 24));
    return button;
}

// Where each part of the panel sits; the two orientations differ only here
// and in how the Stop and Record buttons are held.
struct MiniPanel::Placement {
    // Becomes the object name of the window. The two tables are filled by position, and nearly all
    // fields are rectangles, so reordering them here still compiles but puts the widgets in the
    // wrong places.
    const char *name;
    QSize size;
    // The three label rectangles are relative to the info frame, because the labels are its
    // children. The other rectangles are relative to the window.
    QRect frameInfo, lblInfo, lblStreamType, lblBitrate;
    QRect sldVolume, lblCoverArt, lblStatus;
    QRect btMuteVolume, btOrientation, btExpand, btStayOnTop;
    QRect btLyrics, btAddFav, btArtistInfo;
};

// Creates everything but Stop and Record. Each builder must add those two itself, since the
// constructor sets them up right after.
void MiniPanel::buildParts(const Placement &at)
{
    setObjectName(QString::fromLatin1(at.name));
    // The size is fixed because the children sit at absolute positions and would not follow a
    // resize.
    setFixedSize(at.size);
    setSizeIncrement(420, 84);
    m_frameInfo = new InfoPanel(this);
    m_frameInfo->setObjectName(QStringLiteral("frameInfo"));
    m_frameInfo->setGeometry(at.frameInfo);
    m_lblInfo = makeLabel(QStringLiteral("lblInfo"), at.lblInfo, m_frameInfo, false);
    m_lblStreamType = makeLabel(QStringLiteral("lblStreamType"), at.lblStreamType, m_frameInfo, true);
    m_lblBitrate = makeLabel(QStringLiteral("lblBitrate"), at.lblBitrate, m_frameInfo, true);
    m_sldVolume = new QSlider(Qt::Horizontal, this);
    m_sldVolume->setObjectName(QStringLiteral("sldVolume"));
    m_sldVolume->setGeometry(at.sldVolume);
    m_lblCoverArt = new LogoLabel(this);
    m_lblCoverArt->setObjectName(QStringLiteral("lblCoverArt"));
    m_lblCoverArt->setGeometry(at.lblCoverArt);
    m_lblCoverArt->setAlignment(Qt::AlignCenter);
    m_lblStatus = new LabelClick(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setGeometry(at.lblStatus);
    m_lblStatus->setFont(statusFont());
    m_btMuteVolume = makeButton(QStringLiteral("btMuteVolume"), QStringLiteral(":/Vantrelo/Resources/Mute.png"),
                                at.btMuteVolume, this);
    m_btOrientation = makeButton(QStringLiteral("btOrientation"), QString(), at.btOrientation, this);
    m_btExpand = makeButton(QStringLiteral("btExpand"), QString(), at.btExpand, this);
    m_btStayOnTop = makeButton(QStringLiteral("btStayOnTop"), QString(), at.btStayOnTop, this);
    // Created in this order so that, where they touch, the favourites button lies on top.
    m_btArtistInfo = makeButton(QStringLiteral("btArtistInfo"), QString(), at.btArtistInfo, this);
    m_btLyrics = makeButton(QStringLiteral("btLyrics"), QString(), at.btLyrics, this);
    m_btAddFav = makeButton(QStringLiteral("btAddFav"), QString(), at.btAddFav, this);
    // Their places are 20 pixels high, too small for the 24 pixel icons makeButton asks for.
    for (QPushButton *small : {m_btLyrics, m_btArtistInfo})
        small->setIconSize(QSize(16, 16));
    for (QPushButton *flat : {m_btLyrics, m_btAddFav, m_btArtistInfo})
        flat->setFlat(true);
    m_btOrientation->setCheckable(true);
    // Stands in until setStreamCount supplies the real text.
    m_btAddFav->setText(QStringLiteral("1/9"));
    m_frameInfo->setStyleSheet(QString::fromLatin1(InfoStyle));
    // A widget's font passes down to children without one of their own, so this sets the text size
    // of the three labels in the frame.
    QFont small = m_frameInfo->font();
    small.setPointSize(7);
    small.setBold(false);
    m_frameInfo->setFont(small);
}

// Links neighbours pair by pair: {A, B, C} gives A to B, then B to C. The widgets must already
// exist and share a window.
void MiniPanel::setTabChain(std::initializer_list<QWidget *> chain)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : chain) {
        // The first widget has no predecessor, so it just starts the chain.
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void MiniPanel::buildHorizontal()
{
    // A table built on first use and shared by later horizontal panels. The order of the values is
    // that of Placement's fields.
    static const Placement at{"frmMiniPanel", QSize(374, 84),
                              QRect(175, 25, 196, 55), QRect(5, 5, 185, 16), QRect(5, 20, 185, 16), QRect(5, 35, 185, 16),
                              QRect(125, 61, 45, 19), QRect(0, 0, 93, 85), QRect(177, 2, 131, 20),
                              QRect(97, 59, 25, 23), QRect(310, 1, 20, 20), QRect(330, 1, 20, 20), QRect(350, 1, 20, 20),
                              QRect(100, 1, 20, 20), QRect(120, 0, 30, 20), QRect(150, 1, 20, 20)};
    buildParts(at);
    // Stop and Record share one row here.
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("layoutWidget"));
    // With 76 pixels and a gap of 2, about 37 are left for each of the two buttons. The row ends
    // at x = 173, just before the info frame at 175.
    holder->setGeometry(97, 25, 76, 34);
    auto *row = new QHBoxLayout(holder);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    // The null rectangle leaves the geometry to the row layout.
    m_btStop = makeButton(QStringLiteral("btStop"), QStringLiteral(":/Vantrelo/Resources/Stop_Mini.png"), QRect(), holder);
    m_btRecord = makeButton(QStringLiteral("btRecord"), QStringLiteral(":/Vantrelo/Resources/Rec-2.png"), QRect(), holder);
    row->addWidget(m_btStop);
    row->addWidget(m_btRecord);
    setTabChain({m_btStop, m_btRecord, m_btMuteVolume, m_sldVolume, m_btOrientation, m_btExpand, m_btStayOnTop});
}

void MiniPanel::buildVertical()
{
    // The favourites button runs from x = 92 to 122, so it overlaps its left neighbour (74 to 94)
    // and its right one (from 120) by two pixels each. That is where the creation order in
    // buildParts matters.
    static const Placement at{"frmMiniPanelVertical", QSize(140, 275),
                              QRect(0, 220, 140, 55), QRect(5, 2, 130, 20), QRect(5, 20, 130, 16), QRect(5, 35, 130, 16),
                              QRect(22, 3, 55, 15), QRect(0, 22, 140, 135), QRect(2, 158, 138, 25),
                              QRect(0, 0, 20, 20), QRect(80, 0, 20, 20), QRect(100, 0, 20, 20), QRect(120, 0, 20, 20),
                              QRect(74, 192, 20, 20), QRect(92, 191, 30, 20), QRect(120, 192, 20, 20)};
    buildParts(at);
    m_lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The status field is narrow but 25 pixels high, so a long track name can wrap instead of
    // being cut at the edge.
    m_lblStatus->setWordWrap(true);
    // No layout here: Stop ends at x = 37, where Record begins.
    m_btStop = makeButton(QStringLiteral("btStop"), QStringLiteral(":/Vantrelo/Resources/Stop_Mini.png"),
                          QRect(1, 186, 36, 32), this);
    m_btRecord = makeButton(QStringLiteral("btRecord"), QStringLiteral(":/Vantrelo/Resources/Rec-2.png"),
                            QRect(37, 186, 36, 32), this);
    // Unlike the horizontal chain, this one includes the previous and next stream buttons.
    setTabChain({m_btStop, m_btRecord, m_btLyrics, m_btArtistInfo, m_btMuteVolume, m_sldVolume, m_btOrientation,
                 m_btExpand, m_btStayOnTop});
}

// ---- what the window shows ---------------------------------------------

void MiniPanel::setVolume(int volume, int muteState)
{
    // A volume of 40 reads "Volume: 40%"; the last percent sign has no digit after it and stays as
    // text.
    m_sldVolume->setToolTip(QStringLiteral("%1: %2%").arg(tr("Volume")).arg(volume));
    {
        // Without the blocker, setValue would emit valueChanged and slot_volumeChanged would send
        // the volume straight back to the main window.
        const QSignalBlocker quiet(m_sldVolume);
        m_sldVolume->setValue(volume);
    }
    // State 2 shows the mute icon and other values the quiet one. The icon is set just when the
    // state changes, so frequent volume updates do not touch it.
    if (muteState != m_shownMuteState) {
        m_btMuteVolume->setIcon(muteState == 2 ? m_muteIcon : m_quietIcon);
        m_shownMuteState = muteState;
    }
}

void MiniPanel::setButtonsForStreams(bool on)
{
    for (QPushButton *button : {m_btRecord, m_btLyrics, m_btArtistInfo, m_btAddFav})
        button->setEnabled(on);
}

void MiniPanel::setPlaying(bool playing)
{
    // The button shows the action a click performs: stop while playing, play otherwise.
    m_btStop->setIcon(playing ? m_stopIcon : m_playIcon);
    m_btStop->setToolTip(playing ? tr("Stop playing") : tr("Start playing"));
    setButtonsForStreams(playing);
    // slot_Stop reads this to choose between play and togglePlay, so the icon and the state have
    // to change together.
    m_playState = playing ? 2 : 1;
}

// Changes the look alone; slot_Record is what asks the main window to record.
void MiniPanel::setRecording(bool recording)
{
    if (recording) {
        m_btRecord->setToolTip(tr("Stop recording"));
        m_btRecord->setIcon(m_recordingIcon);
        m_frameInfo->useRecordingColor();
    } else {
        m_btRecord->setToolTip(tr("Start recording"));
        m_btRecord->setIcon(m_recordIcon);
        m_frameInfo->restoreBarColor();
    }
}

// Clears the previous stream's texts, link and spectrum. The logo picture and the info line stay,
// which is why the constructor clears those two itself.
void MiniPanel::resetDisplay()
{
    m_lblBitrate->clear();
    m_lblStreamType->clear();
    m_lblStatus->clear();
    m_lblStatus->setToolTip(QString());
    m_lblStatus->setLink(QString());
    m_lblCoverArt->setToolTip(QString());
    m_btStop->setIcon(m_playIcon);
    m_btStop->setToolTip(tr("Stop playing") + QStringLiteral(" - ") + tr("Hold control key and click to stop all stations"));
    // The record button is not in this list and keeps its state, whereas setPlaying(false)
    // disables it too.
    for (QPushButton *button : {m_btLyrics, m_btArtistInfo, m_btAddFav})
        button->setEnabled(false);
    m_playState = 1;
    m_frameInfo->hideSpectrum();
}

void MiniPanel::setInfoText(const QString &text, const QString &toolTip)
{
    const QFontMetrics metrics(m_lblInfo->font());
    // Text wider than the label starts at the left so that its beginning stays readable; centred,
    // it would lose both ends. With a 185 pixel label, a text of 200 pixels is left aligned and
    // one of 150 is centred.
    if (metrics.horizontalAdvance(text) > m_lblInfo->width())
        m_lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    else
        m_lblInfo->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_lblInfo->setText(text);
    m_lblInfo->setToolTip(toolTip);
}

void MiniPanel::setStreamInfo(const QString &info, const QString &format, const QString &bitrate,
                              const QString &toolTip)
{
    setInfoText(info, toolTip);
    m_lblStreamType->setText(format);
    m_lblBitrate->setText(bitrate);
}

void MiniPanel::setBitrate(const QString &bitrate)
{
    m_lblBitrate->setText(bitrate);
}

void MiniPanel::setStatusText(const QString &text)
{
    m_lblStatus->setText(text);
    // The tooltip gives the full text when the label is too small for it.
    m_lblStatus->setToolTip(text);
}

void MiniPanel::setStationLogo(const QPixmap &picture)
{
    // Stops the waiting animation even when no picture follows. A null picture then leaves the
    // label's content as it is.
    if (m_loading.state() == QMovie::Running)
        m_loading.stop();
    if (!picture.isNull()) {
        // showLogoLoading switches scaling off for the animation; a still picture has to fill the
        // label again.
        m_lblCoverArt->setScaledContents(true);
        m_lblCoverArt->setPixmap(picture);
    }
}

void MiniPanel::showLogoLoading()
{
    m_btArtistInfo->setEnabled(true);
    if (m_loading.state() != QMovie::Running)
        m_loading.start();
    m_lblCoverArt->clear();
    m_lblCoverArt->setToolTip(QString());
    // Draws the animation at its own size instead of stretching it to the label.
    m_lblCoverArt->setScaledContents(false);
    // The label does not own the movie. m_loading is a member and is used again for the next logo.
    m_lblCoverArt->setMovie(&m_loading);
}

bool MiniPanel::stopLogoLoading(const QPixmap &picture)
{
    // Read first, because setStationLogo stops the animation and the answer would then be false.
    const bool wasRunning = m_loading.state() == QMovie::Running;
    setStationLogo(picture);
    return wasRunning;
}

void MiniPanel::setCoverLink(const QString &link)
{
    m_lblCoverArt->setSecondLink(link);
}

void MiniPanel::setStreamTips(const QString &next, const QString &previous, const QString &list)
{
    m_btArtistInfo->setToolTip(next);
    m_btLyrics->setToolTip(previous);
    m_btAddFav->setToolTip(list);
    // An empty tip means there is no such stream, so its button disappears. A hidden button also
    // gives up its shortcut.
    m_btArtistInfo->setVisible(!next.isEmpty());
    m_btLyrics->setVisible(!previous.isEmpty());
    m_btAddFav->setVisible(!list.isEmpty());
}

void MiniPanel::setSpectrumSettings(const SpectrumSettings &settings)
{
    // Works on a copy so that the caller's settings keep their own number of bars.
    SpectrumSettings copy(settings);
    // Gives 24 bars in the wide panel and 24 / 2 + 4 = 16 in the narrow one.
    copy.bars = m_orientation == Horizontal ? 24 : 24 / 2 + 4;
    m_frameInfo->applySettings(copy, true);
    // Taken after the settings are applied, because setRecording changes the bar colour and
    // restores it later.
    m_frameInfo->saveBarColor();
    m_frameInfo->showSpectrum();
}

void MiniPanel::updateSpectrum(BASS::CBass *stream)
{
    // Skips the drawing work while the panel is hidden. The qualified name selects the update that
    // takes a stream, not QWidget's repaint.
    if (!isHidden())
        m_frameInfo->SpectrumPanel::update(stream);
}

void MiniPanel::showSpectrum()
{
    m_frameInfo->showSpectrum();
}

void MiniPanel::hideSpectrum()
{
    m_frameInfo->hideSpectrum();
}

void MiniPanel::setStayOnTop(bool on)
{
    // The window manager keeps a tool window with this hint above the others.
    const bool wasVisible = isVisible();
    // Changing a window flag hides the window, so its visibility is read before and a visible
    // panel is shown again after. During construction the panel is not visible yet and stays that
    // way.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    AppSettings::instance().SetMiniStayOnTop(on);
    if (wasVisible)
        showNormal();
    setFocus();
}

// ---- MiniPlayerPanel -----------------------------------------------------

void MiniPanel::setNowPlaying(AppStream *stream, const QString &station, const QString &format,
                              const QString &bitrate, const QString &header, const QString &track)
{
    Q_UNUSED(stream)
    QString tip = header.isEmpty() ? station : header;
    // An address is no useful tooltip, so the tip is dropped and the label shows none.
    if (tip.contains(QLatin1String("http://")))
        tip.clear();
    setStreamInfo(station, format, bitrate, tip);
    setStatusText(track);
}

void MiniPanel::setTrack(const QString &track)
{
    setStatusText(track);
}

// Writes to the info line, not to the status label; the track text from setTrack goes there.
void MiniPanel::setStatus(const QString &text)
{
    setInfoText(text, text);
}

void MiniPanel::setInfo(const QString &text)
{
    setInfoText(text);
}

void MiniPanel::setTitle(const QString &text)
{
    setWindowTitle(text);
}

void MiniPanel::setStreamCount(const QString &count, const QString &names, const QString &previous,
                               const QString &next)
{
    m_btAddFav->setText(count);
    // The order changes here: this method receives previous before next, while setStreamTips
    // expects next first.
    setStreamTips(next, previous, names);
}

void MiniPanel::setCoverArt(const QPixmap &picture)
{
    setStationLogo(picture);
}

void MiniPanel::setLogo(const QPixmap &picture, const QString &link)
{
    setStationLogo(picture);
    // The link is replaced even when the picture is null and the old logo stays.
    setCoverLink(link);
}

void MiniPanel::setLogoBusy(bool on)
{
    if (on)
        showLogoLoading();
    else
        stopLogoLoading(QPixmap());
}

// ---- slots -------------------------------------------------------------

void MiniPanel::GetWindowSize()
{
    AppSettings::instance().RestoreWindowGeometry(this);
}

// Called two seconds after construction, on closing and when the window system hides the panel.
void MiniPanel::SaveWindowSize()
{
    AppSettings::instance().SaveWindowGeometry(this);
}

void MiniPanel::slot_Expand()
{
    if (MainWindowApi *window = mainWindowApi())
        window->nextTrack();
}

void MiniPanel::slot_Stop()
{
    if (MainWindowApi *window = mainWindowApi()) {
        // Any state but 2 counts as not playing.
        if (m_playState != 2) {
            // Nothing plays here: the button plays, and stops no other
            // stream that is open.
            window->play(true);
        } else {
            // With Ctrl held the window stops every stream but the current one.
            window->togglePlay(true);
        }
    }
    // Takes the focus off the button, so a later Space does not press it again. Other button slots
    // do this for the same reason.
    setFocus();
}

void MiniPanel::slot_buttonExit()
{
    if (MainWindowApi *window = mainWindowApi())
        window->restoreFromMiniPlayer();
}

void MiniPanel::slot_Minimize()
{
    setFocus();
    // Hides the panel instead of minimising it. The hide comes from the program, so hideEvent
    // skips its minimise handling.
    hide();
}

// Answers changes made at the slider; those from setVolume are blocked.
void MiniPanel::slot_volumeChanged(int value)
{
    if (MainWindowApi *window = mainWindowApi())
        window->setMiniPlayerVolume(value);
}

void MiniPanel::slot_volumeMute()
{
    if (MainWindowApi *window = mainWindowApi())
        window->toggleVolumeMute();
    setFocus();
}

void MiniPanel::slot_Record()
{
    // The button shows what the window reports back, not what the click asked for.
    if (MainWindowApi *window = mainWindowApi())
        setRecording(window->startRecording(nullptr, true, false));
    setFocus();
}

void MiniPanel::slot_ContextMenu(const QPoint &pos)
{
    // The position comes in panel coordinates, while a menu opens at a screen position.
    if (MainWindowApi *window = mainWindowApi())
        window->showMiniPlayerTrayMenu(mapToGlobal(pos));
}

void MiniPanel::slot_StayOnTop()
{
    if (MainWindowApi *window = mainWindowApi())
        window->showQuickPresetsMenu(m_btStayOnTop->mapToGlobal(m_btStayOnTop->rect().bottomLeft()));
    setFocus();
}

void MiniPanel::slot_infoPanelMouseLeftButton(QPoint globalPos)
{
    // This position is already global and is passed on without mapping.
    if (MainWindowApi *window = mainWindowApi())
        window->showTrackMenu(globalPos);
}

void MiniPanel::slot_statusMouseLeftButton(QWidget *widget, QPoint pos)
{
    Q_UNUSED(widget)
    if (MainWindowApi *window = mainWindowApi())
        window->showTrackMenu(pos);
}

void MiniPanel::slot_Orientation()
{
    if (MainWindowApi *window = mainWindowApi())
        window->toggleMiniPanelOrientation();
}

void MiniPanel::slot_Lyrics()
{
    if (MainWindowApi *window = mainWindowApi())
        window->selectPreviousStream();
    setFocus();
}

void MiniPanel::slot_ArtistInfo()
{
    // Only the next open stream: the song is not bookmarked on the way.
    setFocus();
    if (MainWindowApi *window = mainWindowApi())
        window->selectNextStream();
}

void MiniPanel::slot_addToFavs()
{
    if (MainWindowApi *window = mainWindowApi())
        window->showOpenStreamsMenu(m_btAddFav->mapToGlobal(m_btAddFav->rect().bottomLeft()));
    setFocus();
}

// ---- events --------------------------------------------------------------

void MiniPanel::keyPressEvent(QKeyEvent *event)
{
    // F6 goes to the previous stream and F7 to the next, through the buttons' own slots. Both
    // return before the base class sees the key.
    if (event->key() == Qt::Key_F6) {
        slot_Lyrics();
        return;
    }
    if (event->key() == Qt::Key_F7) {
        slot_ArtistInfo();
        return;
    }
    QFrame::keyPressEvent(event);
}

void MiniPanel::wheelEvent(QWheelEvent *event)
{
    MainWindowApi *window = mainWindowApi();
    if (window) {
        // Turning the wheel down, for example by -120, selects the previous stream, and +120 the
        // next.
        if (event->angleDelta().y() < 0)
            window->selectPreviousStream();
        else
            window->selectNextStream();
    }
    // Accepted even without a main window, so the wheel does not reach a parent widget.
    event->accept();
}

// Left empty on purpose of effect: the event stays accepted, where the base class would ignore it
// and let the press travel on to the parent.
void MiniPanel::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
}

namespace {

// What the main window takes when it is dropped on it: stations, links and
// texts.
bool windowTakes(const QMimeData *data)
{
    // One of the three formats is enough; missing data is refused.
    return data
        && (data->hasFormat(QStringLiteral("text/station_id")) || data->hasUrls() || data->hasText());
}

} // namespace

void MiniPanel::dragEnterEvent(QDragEnterEvent *event)
{
    if (windowTakes(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Tests again while the pointer moves, so the answer given on entry also holds over the rest of
// the panel.
void MiniPanel::dragMoveEvent(QDragMoveEvent *event)
{
    if (windowTakes(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MiniPanel::dropEvent(QDropEvent *event)
{
    // Ignored first, so that a receiver of the signal can still accept the drop. The receiver must
    // be connected directly, because the event is valid just during this call.
    event->ignore();
    emit signal_drop(event);
}

void MiniPanel::enterEvent(QEvent *event)
{
    // Opaque while the pointer is over the panel; leaveEvent puts the set opacity back.
    setWindowOpacity(1.0);
    QFrame::enterEvent(event);
}

void MiniPanel::leaveEvent(QEvent *event)
{
    setWindowOpacity(m_opacity);
    QFrame::leaveEvent(event);
}

void MiniPanel::closeEvent(QCloseEvent *event)
{
    // The timer outlives this call because the close is refused below and the panel is merely
    // hidden. The geometry is saved while the window is still on screen.
    m_exitTimer->start();
    SaveWindowSize();
    hide();
    event->ignore();
}

void MiniPanel::hideEvent(QHideEvent *event)
{
    // Spontaneous means the window system hid the panel, as when it is minimised. A hide() from
    // the program, such as the one in closeEvent, goes straight to the base class and is not saved
    // twice.
    if (event->spontaneous()) {
        SaveWindowSize();
        // Minimised while minimising goes to the tray: the main window takes
        // both windows there at its next tick.
        MainWindowApi *window = mainWindowApi();
        if (isMinimized() && window && window->isMinimizeToTrayActive()) {
            event->ignore();
            window->miniPlayerMinimizedToTray();
            return;
        }
    }
    QFrame::hideEvent(event);
}
