// The window's face: the display resources, the now-playing panel with its
// wiring, the status bar's read-outs and buttons, and the placing of the
// panel in the client area.
#include "mainwindow/vantrelo.h"

#include "core/sharedicons.h"

#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "settings/appsettings.h"
#include "ui_vantrelo.h"
#include "widgets/appstatusbar.h"
#include "widgets/audiofileslider.h"
#include "widgets/coverlabel.h"
#include "widgets/labelclick.h"
#include "widgets/maininfopanel.h"
#include "widgets/peakmeter.h"
#include "settings/themestylesheet.h"

#include "lastfm.h"
#include "lineeditfilter.h"
#include "scrollinglabel.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// The white tool tip every clickable label of the panel carries.
QString toolTipRule(const QWidget *label)
{
    return QStringLiteral(" QToolTip#%1 { background-color: white; color: black; } ").arg(label->objectName());
}

void addToolTipStyle(QWidget *label, const QString &sheet)
{
    if (label)
        label->setStyleSheet(sheet + toolTipRule(label));
}

template <class T> T *panelPart(QWidget *panel, const char *name)
{
    return panel ? panel->findChild<T *>(QLatin1String(name)) : nullptr;
}

} // namespace

QString Vantrelo::displayText(const QString &text)
{
    // Stream texts come from anywhere: tabs and line breaks become blanks,
    // other control characters go, so the line shows exactly what it says.
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            shown += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            shown += c;
    }
    return shown;
}

QString Vantrelo::boundedTitle(const QString &text)
{
    // Stream titles may be kilobytes long; the bars that show one line get
    // its start. A surrogate pair is never cut in half.
    if (text.size() <= TitleLength)
        return text;
    int cut = TitleLength;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

void Vantrelo::createDisplayResources()
{
    m_busyMovie = new QMovie(QStringLiteral(":/Vantrelo/Resources/busy.gif"), QByteArray(), this);
    m_noCoverPicture = QPixmap(QStringLiteral(":/Vantrelo/Resources/nocover.png"));
    m_stationPicture = QPixmap(QStringLiteral(":/Vantrelo/Resources/RadioStation.png"));
    // Here the window's station-service client reports custom and single
    // stations and finished requests (slot_CustomFound, slot_stationFound,
    // slot_lmAPI_requestFinished); the client comes with the station
    // service's window slots.
}

void Vantrelo::applyDashboardColors()
{
    for (const char *name : {"frameInfo", "lblInfo", "lblStreamType", "lblTrack", "lblSpectrum1", "lblSpectrum2"}) {
        if (QWidget *part = panelPart<QWidget>(m_nowPlayingPanel, name))
            applyStyleSheet(part);
    }
}

void Vantrelo::setupPanels()
{
    AppSettings &settings = AppSettings::instance();

    // 1. The station browser is the library pages' page (made just before).

    // 2. The window's station-logo look-up, its report to slot_logoFound.
    logoLookup();

    // 3. The now-playing panel, as wide as the library pages.
    if (!m_nowPlayingPanel) {
        m_nowPlayingPanel = new MainInfoPanel(this);
        m_nowPlayingPanel->resize(ui->swLibrary->width(), m_nowPlayingPanel->height());
    }
    QWidget *panel = m_nowPlayingPanel;
    m_lblLogo = panelPart<QLabel>(panel, "lblLogo");
    m_lblInfo = panelPart<QT_EXT::ScrollingLabel>(panel, "lblInfo");
    m_lblTrack = panelPart<QT_EXT::ScrollingLabel>(panel, "lblTrack");
    m_lblStreamType = panelPart<QLabel>(panel, "lblStreamType");
    m_lblCoverArt = panelPart<QLabel>(panel, "lblCoverArt");
    m_lblActiveStations = panelPart<QLabel>(panel, "lblActiveStations");
    m_lblPrevStation = panelPart<QLabel>(panel, "lblPrevStation");
    m_lblNextStation = panelPart<QLabel>(panel, "lblNextStation");
    m_statusLabel = panelPart<QLabel>(panel, "lblStatus");
    m_lblFlag = panelPart<QLabel>(panel, "lblFlag");
    m_sldVolume = panelPart<QSlider>(panel, "sldVolume");
    m_btVolumeMute = panelPart<QAbstractButton>(panel, "btVolumeMute");
    m_btRecord = panelPart<QAbstractButton>(panel, "btRecord");
    m_btPlay = panelPart<QAbstractButton>(panel, "btPlay");
    m_btCancel = panelPart<QAbstractButton>(panel, "btCancel");
    m_btForward = panelPart<QAbstractButton>(panel, "btForward");
    m_lblStationTime = panelPart<QLabel>(panel, "lblStationTime");
    auto *search = panelPart<QT_EXT::LineEditFilter>(panel, "teSearch");
    auto *searchButton = panelPart<QAbstractButton>(panel, "tbSearch");

    // Stream texts are shown as they are, never as markup.
    for (QLabel *label : {m_lblStreamType, m_statusLabel, m_lblActiveStations, m_lblStationTime}) {
        if (label)
            label->setTextFormat(Qt::PlainText);
    }

    // 4.
    // The panel hands its click on to nextTrack itself.
    if (m_btForward)
        m_btForward->setToolTip(tr("Next track"));
    // 5. and 7. The level meters' colours and look.
    setupStatusBar();
    setupLevelMeters();
    // 6. The panel's own search box is wired and stays hidden.
    if (search) {
        search->setStyleSheet(QStringLiteral("%1 {\n     border: 1px black;\n     border-radius: 4px;\n"
                                             "     padding: 0 2px;\n     background: white;\n    }")
                                  .arg(QStringLiteral("QFrame")));
        search->setAutoSearch(false);
        connect(search, &QT_EXT::LineEditFilter::signal_Search, this, &Vantrelo::slot_searchEdit);
        search->hide();
    }
    if (searchButton) {
        connect(searchButton, &QAbstractButton::clicked, this, &Vantrelo::slot_searchEdit);
        searchButton->hide();
    }
    // 8. The status line opens the quick search.
    if (m_statusLabel) {
        m_statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_statusLabel->setStatusTip(tr("Click for quick search"));
        m_statusLabel->setToolTip(tr("Click for quick search"));
        addToolTipStyle(m_statusLabel, QStringLiteral("QLabel { color: white; }"));
    }
    if (m_lblStationTime)
        addToolTipStyle(m_lblStationTime, m_lblStationTime->styleSheet());

    // 9. The status bar's fonts: the labels in a light copy.
    QFont statusFont;
    settings.GetFont(statusFont, 4);
    QFont labelFont = statusFont;
    labelFont.setWeight(25);
    m_appStatusBar->setFont(statusFont);

    // 10. The five read-outs beside the status bar.
    auto readOut = [this, &labelFont](const char *name, const QString &sheet, const QString &tip) {
        auto *label = new LabelClick(this);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setFont(labelFont);
        if (!sheet.isEmpty())
            label->setStyleSheet(sheet);
        if (!tip.isEmpty())
            label->setToolTip(tip);
        label->hide();
        return label;
    };
    m_lblPlayTime = readOut("lblTime", QString(), tr("Time playing"));
    m_lblRecordTime = readOut("lblRecordTime", QStringLiteral("QLabel { color: red; }"), tr("Time recorded"));
    m_lblRecordSize = readOut("lblRecordSize", QStringLiteral("QLabel { color: red; }"), QString());
    auto *remain = readOut("lblRemainTime", QStringLiteral("QLabel { color: blue; }"), tr("Time remaining"));
    m_lblRemainTime = remain;
    m_lblScrobbling = readOut("lblScrobbling", QString(), QString());

    // 11. The arrows between several open streams.
    for (QLabel *arrow : {m_lblPrevStation, m_lblNextStation}) {
        if (auto *clickable = qobject_cast<LabelClick *>(arrow)) {
            clickable->setClickable(true);
            clickable->setCursor(Qt::PointingHandCursor);
            addToolTipStyle(clickable, clickable->styleSheet());
        }
    }
    if (m_lblPrevStation)
        m_lblPrevStation->setToolTip(tr("Previous Station"));
    if (m_lblNextStation)
        m_lblNextStation->setToolTip(tr("Next Station"));
    // 12. The cover art, not yet scaled; its provider actions, made once,
    // go into its menu.
    if (auto *cover = qobject_cast<LabelClick *>(m_lblCoverArt))
        cover->setClickable(true);
    if (auto *cover = qobject_cast<CoverLabel *>(m_lblCoverArt))
        cover->createMenu();
    if (m_lblCoverArt) {
        m_lblCoverArt->setScaledContents(m_stretchCover);
        m_lblCoverArt->setCursor(Qt::PointingHandCursor);
    }
    // 13.
    if (m_lblActiveStations) {
        addToolTipStyle(m_lblActiveStations, QStringLiteral("QLabel { color: white; }"));
        m_lblActiveStations->clear();
    }
    // 14. A click on the scrobbling label switches scrobbling.
    m_lblScrobbling->setCursor(Qt::PointingHandCursor);
    m_lblScrobbling->setClickable(true);
    connect(m_lblScrobbling, &LabelClick::signal_mouseButtonLeft, this, &Vantrelo::slot_Scrobbling_mouseButtonLeft);
    // 15. The theme on the info frame, its lines and the meters.
    applyDashboardColors();
    // 16.
    if (m_lblTrack) {
        m_lblTrack->setToolTip(tr("Click here for a menu"));
        m_lblTrack->setCursor(Qt::PointingHandCursor);
    }

    // 18. A played file's pause button, position and length.
    m_lblPosition = new QLabel(m_appStatusBar);
    m_lblPosition->setObjectName(QStringLiteral("lblPosition"));
    m_lblDuration = new QLabel(m_appStatusBar);
    m_lblDuration->setObjectName(QStringLiteral("lblDuration"));
    m_btPause = new QPushButton(m_appStatusBar);
    m_btPause->setObjectName(QStringLiteral("btPause"));
    m_btPause->setIcon(resourceIcon("pause.png"));
    m_btPause->setFlat(true);
    m_btPause->setShortcut(QKeySequence(QStringLiteral("Space")));
    connect(m_btPause, &QPushButton::clicked, this, &Vantrelo::slot_Pause);
    m_sldPosition = new AudioFileSlider(m_appStatusBar);
    m_sldPosition->setObjectName(QStringLiteral("sldPosition"));
    m_sldPosition->setOrientation(Qt::Horizontal);
    m_appStatusBar->addPermanentWidget(m_btPause);
    m_appStatusBar->addPermanentWidget(m_lblPosition);
    m_appStatusBar->addPermanentWidget(m_sldPosition);
    m_appStatusBar->addPermanentWidget(m_lblDuration);
    // 17. The volume controls and the tray icon with its menu (the full
    // tray menu comes with the window's menus).
    setupVolumeControls();

    // 19. The equaliser button and its menu.
    m_btEqualizer = new QPushButton(m_appStatusBar);
    m_btEqualizer->setObjectName(QStringLiteral("btEqualizer"));
    m_btEqualizer->setIcon(resourceIcon("Equalizer.ico"));
    m_btEqualizer->setFlat(true);
    m_btEqualizer->setCursor(Qt::PointingHandCursor);
    m_appStatusBar->addPermanentWidget(m_btEqualizer);
    connect(m_btEqualizer, &QPushButton::clicked, this, [this] { slot_equalizerClicked(); });
    setEqualizerButton(m_btEqualizer);
    createEqualizerMenu();

    // 20.
    slot_statusLabelChanged();
    setPositionWidgetsVisible(false);

    // 21. The quick timer runs while the window can be seen.
    m_quickTimer->start(75);
    m_displayTimer->start(1000);

    // 22.
    ui->action_Edit_Presets->setIcon(resourceIcon("edit_presets.ico"));
    ui->action_Edit_Presets->setStatusTip(tr("Edit your current presets"));
    if (m_btVolumeMute)
        m_btVolumeMute->setToolTip(tr("Toggle volume mute"));
    ui->actionShow_mini_window->setText(tr("MiniOndavia"));
    ui->actionShow_mini_window->setToolTip(ui->actionShow_mini_window->statusTip());

    // 23. The browser's page takes the library's place.
    if (m_treeTabsFrame)
        ui->swLibrary->setCurrentWidget(m_treeTabsFrame);
    else
        ui->swLibrary->setCurrentIndex(0);

    // 24.
    m_hasLastFMLogin = settings.HasLastFMLogin();
    m_appStatusBar->clearMessage();
    if (!settings.HasRefreshDate())
        settings.SetRefreshDate();
    m_showNewTrackMessage = settings.GetShowNewTrackMessage();
    m_stretchCover = true;

    // The panel hands its buttons' clicks, its wheel turns and the status
    // line's quick search to the window itself (MainWindowApi).
    // Ctrl+P, as the play button's tip says, is one of the configurable
    // shortcuts (vantrelo_keys.cpp).

    // 25. Play buttons for no stream, no busy mark, the mute state.
    updatePlayButtons();
    setWorking(false);
    updateMuteDisplay();

    // 26.
    if (m_btCancel) {
        m_btCancel->setToolTip(tr("Cancel the current operation"));
        m_btCancel->hide();
    }
    if (m_lblLogo)
        m_lblLogo->setStyleSheet(QStringLiteral("QLabel { background-color: transparent; }"));
    if (m_btForward)
        m_btForward->hide();
    if (m_btRecord)
        m_btRecord->hide();

    // 27.
    for (QLabel *label : {m_lblLogo, m_lblFlag}) {
        if (label) {
            label->setScaledContents(true);
            label->clear();
        }
    }
    setReadOut(m_lblRecordSize, QString());

    // 28.
    ui->actionStations_Grouped_by_Stream_Type->setChecked(settings.GetGroupByStreamType());
    setReadOut(m_lblRecordTime, QString());
    setReadOut(m_lblRecordSize, QString());
    setReadOut(m_lblRemainTime, QString());
    setCountryFlagVisible(settings.GetShowCountryFlag());
    updateRecordingTypeActions();
    updateTitle();

    // 29.
    if (m_lblCoverArt)
        m_lblCoverArt->clear();
    setCoverArtVisible(settings.GetShowCoverArt());

    // 30. The saved tool bars, docks and geometry; a first start, with
    // nothing saved, opens with room for the whole now-playing panel.
    resize(firstStartSize());
    settings.RestoreMainWindowState(this);
    settings.RestoreWindowGeometry(this);
    layoutPanels();

    // 31.
    m_busyMovie->start();
    m_busyMovie->stop();
}

QSize Vantrelo::firstStartSize() const
{
    // The form's size is the least; the panel spans the client area, which
    // is as wide as the window less its margins.
    const QMargins margins = contentsMargins();
    const int panel =
        m_nowPlayingPanel ? m_nowPlayingPanel->sizeHint().width() + margins.left() + margins.right() : 0;
    QSize size(qMax(qMax(width(), panel), FirstStartWidth), height());
    if (const QScreen *shown = screen())
        size = size.boundedTo(shown->availableSize());
    return size.expandedTo(minimumSize());
}

void Vantrelo::layoutPanels()
{
    QWidget *central = centralWidget();
    if (!central)
        return;
    // The client area between the tool bars and the status bar, in the
    // window's coordinates (the panel is the window's child).
    const QRect area = central->geometry();
    const int panelHeight = m_nowPlayingPanel ? PanelHeight : 0;
    if (m_nowPlayingPanel) {
        const int top = m_bottomPanelShown ? area.bottom() + 1 - panelHeight : area.top();
        m_nowPlayingPanel->setGeometry(area.left(), top, area.width(), panelHeight);
        m_nowPlayingPanel->raise();
    }
    const int libraryHeight = qMax(0, area.height() - panelHeight);
    ui->swLibrary->setGeometry(0, m_bottomPanelShown ? 0 : panelHeight, area.width(), libraryHeight);
}

void Vantrelo::fixLayoutOffset()
{
    layoutPanels();
}

void Vantrelo::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!m_busy)
        layoutPanels();
}

void Vantrelo::slot_resize()
{
    if (!m_busy)
        layoutPanels();
}

void Vantrelo::setPositionWidgetsVisible(bool visible)
{
    for (QWidget *part : std::initializer_list<QWidget *>{m_sldPosition, m_lblPosition, m_lblDuration, m_btPause}) {
        if (part)
            part->setVisible(visible);
    }
}

void Vantrelo::setCoverArtVisible(bool visible)
{
    if (m_lblCoverArt)
        m_lblCoverArt->setVisible(visible);
}

void Vantrelo::setCountryFlagVisible(bool visible)
{
    if (m_lblFlag)
        m_lblFlag->setVisible(visible);
}

void Vantrelo::updateRecordingTypeActions()
{
    QAction *const byType[] = {ui->actionRecord_to_RAW, ui->actionRecord_to_MP3, ui->actionRecord_to_WMA,
                               ui->actionRecord_to_AAC, ui->actionRecord_to_OGG};
    const int type = AppSettings::instance().GetRecordingType();
    for (int i = 0; i < 5; ++i)
        byType[i]->setChecked(i == type);
}

void Vantrelo::slot_searchEdit()
{
    // The panel's own search box stays hidden; a text that reaches here
    // searches as the quick search does.
    auto *search = m_nowPlayingPanel ? m_nowPlayingPanel->findChild<QT_EXT::LineEditFilter *>(QStringLiteral("teSearch"))
                                     : nullptr;
    if (!search || !search->lineEdit())
        return;
    const QString text = search->lineEdit()->text().trimmed();
    if (!text.isEmpty())
        playText(text, QString(), true);
}

void Vantrelo::slot_Pause()
{
    AppStream *stream = currentStream();
    if (!stream || !stream->isFileStream() || !stream->isOpen())
        return;
    if (stream->IsPlaying())
        stream->ChannelPause();
    else
        stream->Play(0);
}

void Vantrelo::setPanelTrack(const QString &track)
{
    if (!m_lblTrack)
        return;
    // One line of plain text: a long title scrolls inside the line and
    // never widens the window.
    const QString shown = displayText(track);
    m_lblTrack->setText(shown);
    m_lblTrack->setStatusTip(shown);
}

// ---- the scrobbling switch ------------------------------------------------

void Vantrelo::slot_Scrobbling_mouseButtonLeft(QWidget *widget, const QPoint &pos)
{
    Q_UNUSED(widget);
    Q_UNUSED(pos);
    slot_scrobbleLastFM();
}

void Vantrelo::slot_scrobbleLastFM()
{
    AppSettings &settings = AppSettings::instance();
    if (settings.GetScrobbleLastFM()) {
        settings.SetScrobbleLastFM(false);
    } else if (settings.HasLastFMSessionKey()) {
        settings.SetScrobbleLastFM(true);
    } else {
        QString key;
        if (!m_lastFM || !m_lastFM->authorize(this, key))
            return;
        settings.SetLastFMSessionKey(key);
        settings.SetScrobbleLastFM(!key.isEmpty());
    }
    updateScrobbleIndicator();
}
