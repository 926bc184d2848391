#include "widgets/maininfopanel.h"
#include "core/slotlog.h"
#include "ui_maininfopanel.h"

#include "widgets/coverlabel.h"
#include "widgets/lineeditlabel.h"
#include "settings/themestylesheet.h"

#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "streams/streammanager.h"
#include "settings/appsettings.h"

#include "desktophelpers.h"
#include "environment.h"
#include "menurunner.h"
#include "messageboxes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QPixmap>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTextDocumentFragment>

namespace {

// Where the form puts the parts that the panel moves (frameTrackPanel's
// coordinates): the form is laid out for a panel 675 pixels wide.
constexpr int FormWidth = 675;
constexpr int InfoLeft = 216;     // frameInfo and lblStatus
constexpr int FormCoverLeft = 458; // lblCoverArt
constexpr int CoverStep = 77;     // the cover and the gap after it
constexpr int MetersWidth = 25;   // from the left meter's left edge to the panel's right edge
constexpr int MeterGap = 2;       // between the place's column and the meters
constexpr int FlagWidth = 51;     // the flag picture's own width
constexpr int TimeWidth = 59;     // lblStationTime
constexpr int TextMargin = 4;     // room beside a label's text

// The room the form leaves the place's column at its own width.
constexpr int FormLocationRoom = FormWidth - MetersWidth - MeterGap - (FormCoverLeft + CoverStep);

} // namespace

// (Q_INIT_RESOURCE declares its function in the enclosing namespace: not
// in an anonymous one.)
static void initResources()
{
    static bool done = false;
    if (!done) {
        done = true;
        Q_INIT_RESOURCE(ondavia_icons);
    }
}

MainInfoPanel::MainInfoPanel(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::MainInfoPanel)
{
    initResources();
    ui->setupUi(this);
    setObjectName(QStringLiteral("MainInfoPanel"));
    ui->lblStationTime->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    applyStyleSheet(this);
    ui->lblStationTime->setLabelStyleSheet(
        QStringLiteral("QLabel { background-color: transparent; color: white; }\n"));
    QRect cover = ui->lblCoverArt->geometry();
    cover.setBottom(cover.bottom() + 1);
    ui->lblCoverArt->setGeometry(cover);
    // The place comes with the station: shown as the characters it holds.
    ui->lblFlag->setTextFormat(Qt::PlainText);
    m_status = ui->lblStatus->text();
    connectWidgets();
}

MainInfoPanel::~MainInfoPanel() = default;

void MainInfoPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layoutParts(event->size().width(), event->size().height());
}

int MainInfoPanel::locationWidth() const
{
    if (m_location.isEmpty())
        return TimeWidth;
    const int text = ui->lblFlag->fontMetrics().horizontalAdvance(m_location) + TextMargin;
    return qMax(TimeWidth, text);
}

QSize MainInfoPanel::sizeHint() const
{
    // The form's own width, wider by what the place needs beyond the room
    // the form leaves it.
    return QSize(FormWidth + qMax(0, locationWidth() - FormLocationRoom), PanelHeight);
}

QSize MainInfoPanel::minimumSizeHint() const
{
    return QSize(InfoLeft + MinInfoWidth + 1 + CoverStep + locationWidth() + MeterGap + MetersWidth, PanelHeight);
}

void MainInfoPanel::layoutParts(int w, int h)
{
    ui->frameTrackPanel->resize(w, h);
    if (ui->lblSpectrum1 && ui->lblSpectrum2) {
        // Inclusive edges: the right meter's last column lies just outside
        // the panel, and the left one shares a column with it.
        const QRect right(QPoint(w - 12, 0), QPoint(w, h - 1));
        ui->lblSpectrum2->setGeometry(right);
        ui->lblSpectrum1->setGeometry(QRect(QPoint(right.left() - 13, 0), QPoint(right.left(), h - 1)));
    }

    // From the right: the meters, the place's column (flag and station
    // time), the cover; the info frame and the status line take the rest.
    // A place wider than the form's room pushes the cover left, as far as
    // the info frame's minimum allows.
    const int columnEnd = w - MetersWidth - MeterGap;
    const int wanted = locationWidth();
    int coverLeft = qMin(FormCoverLeft + (w - FormWidth), columnEnd - wanted - CoverStep);
    coverLeft = qMax(coverLeft, InfoLeft + MinInfoWidth + 1);
    const int columnLeft = coverLeft + CoverStep;
    const int room = qMax(0, columnEnd - columnLeft);

    auto moveTo = [](QWidget *part, int x, int width) {
        QRect place = part->geometry();
        place.moveLeft(x);
        place.setWidth(width);
        part->setGeometry(place);
    };
    moveTo(ui->lblCoverArt, coverLeft, ui->lblCoverArt->width());
    moveTo(ui->lblFlag, columnLeft, qMin(room, m_location.isEmpty() ? FlagWidth : qMax(FlagWidth, wanted)));
    moveTo(ui->lblStationTime, columnLeft, qMin(room, TimeWidth));
    // Only a place wider than all the room there is ends in "...".
    // (A label without a place keeps what it shows: the flag's picture.)
    if (!m_location.isEmpty()) {
        const int textRoom = ui->lblFlag->width() - TextMargin;
        ui->lblFlag->setText(wanted <= ui->lblFlag->width()
                                 ? m_location
                                 : ui->lblFlag->fontMetrics().elidedText(m_location, Qt::ElideRight, textRoom));
    }

    const int infoWidth = coverLeft - 1 - InfoLeft;
    moveTo(ui->frameInfo, InfoLeft, infoWidth);
    // The info lines end 5 pixels before the frame's right edge, the status
    // line 3 pixels (as the form has them).
    for (QWidget *line : std::initializer_list<QWidget *>{ui->lblInfo, ui->lblTrack, ui->lblStreamType})
        moveTo(line, line->x(), infoWidth - line->x() - 5);
    moveTo(ui->lblStatus, InfoLeft, infoWidth - 3);
    // The cancel button: centred under the info frame's format line.
    const int cancelWidth = ui->btCancel->width();
    ui->btCancel->setGeometry(InfoLeft + (infoWidth - cancelWidth) / 2, ui->frameInfo->y() + ui->lblStreamType->y(),
                              cancelWidth, 22);
    if (m_quickSearch) {
        QRect place = ui->lblStatus->geometry();
        place.setHeight(place.height() + 2);
        m_quickSearch->setGeometry(place);
    }
    showElidedStatus();
}

void MainInfoPanel::showLocation(const QString &location)
{
    // One line, the characters as they are.
    m_location = plainStatus(location);
    if (m_location.isEmpty())
        ui->lblFlag->clear();
    layoutParts(width(), height());
}

QString MainInfoPanel::plainStatus(const QString &text)
{
    // Markup: a tag (a name right after "<") or a character entity. A "<"
    // with a blank after it, as in "a < b > c", is a character.
    static const QRegularExpression markup(
        QStringLiteral("</?[A-Za-z][A-Za-z0-9]*(\\s[^<>]*)?/?>|&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);"));
    QString plain = text;
    if (text.contains(markup)) {
        // The markup is read, not shown: what remains is the text it
        // stands for (entities decoded, line breaks as blanks).
        plain = QTextDocumentFragment::fromHtml(text).toPlainText();
    }
    QString shown;
    shown.reserve(plain.size());
    for (const QChar c : qAsConst(plain)) {
        const QChar::Category kind = c.category();
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
            || kind == QChar::Separator_Line || kind == QChar::Separator_Paragraph)
            shown += QLatin1Char(' ');
        else if (kind != QChar::Other_Control && kind != QChar::Other_Format)
            shown += c;
    }
    return shown.simplified();
}

void MainInfoPanel::showStatus(const QString &text)
{
    m_status = plainStatus(text);
    showElidedStatus();
}

void MainInfoPanel::showElidedStatus()
{
    QLabel *line = ui->lblStatus;
    // The whole text is cut, never a part of it: the label holds plain
    // text only.
    const int room = line->contentsRect().width();
    const QFontMetrics metrics(line->font());
    line->setText(metrics.horizontalAdvance(m_status) <= room ? m_status
                                                              : metrics.elidedText(m_status, Qt::ElideRight, room));
}

void MainInfoPanel::showStationName(const QString &name)
{
    TickerLabel *line = ui->lblInfo;
    // Every new title names the station again: placed once for its width.
    if (name == line->text() && line->width() == m_stationNameWidth)
        return;
    m_stationNameWidth = line->width();
    const int width = QFontMetrics(line->font()).horizontalAdvance(name);
    line->setAlignment(width > line->width() ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    line->setText(name);
    line->setStatusTip(name);
}

void MainInfoPanel::showOpenStreams(StreamManager &streams)
{
    const int open = streams.countOpen(false);
    LabelClick *counter = ui->lblActiveStations;
    QRect logo = ui->lblLogo->geometry();
    if (open < 2) {
        counter->clear();
        counter->setToolTip(QString());
        ui->lblPrevStation->setToolTip(QString());
        ui->lblNextStation->setToolTip(QString());
        ui->lblPrevStation->hide();
        ui->lblNextStation->hide();
        counter->hide();
        logo.setHeight(height());
        ui->lblLogo->setGeometry(logo);
        return;
    }
    counter->setText(QStringLiteral("%1/%2").arg(streams.currentIndex() + 1).arg(open));
    counter->setToolTip(plainToolTip(streams.openStreamNames()));
    ui->lblNextStation->setToolTip(plainToolTip(streams.nextStreamName()));
    ui->lblPrevStation->setToolTip(plainToolTip(streams.previousStreamName()));
    ui->lblPrevStation->show();
    ui->lblNextStation->show();
    counter->show();
    logo.setHeight(ui->frameInfo->height());
    ui->lblLogo->setGeometry(logo);
}

QString MainInfoPanel::plainToolTip(const QString &text)
{
    // Line breaks stay (a list of names is one a line), tabs become blanks,
    // other control characters go.
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r'))
            shown += QLatin1Char(' ');
        else if (c == QLatin1Char('\n') || (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format))
            shown += c;
    }
    if (!Qt::mightBeRichText(shown))
        return shown;
    // Shown as rich text that spells the text out, line breaks kept.
    return QStringLiteral("<p style='white-space:pre'>") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}

void MainInfoPanel::openQuickSearch()
{
    if (!m_quickSearch) {
        m_quickSearch = new LineEditLabel(ui->lblStatus->parentWidget());
        m_quickSearch->setObjectName(QStringLiteral("QuickSearch"));
        m_quickSearch->setAutoSearch(false);
        m_quickSearch->setStyleSheet(
            QStringLiteral("QFrame { background-color: white; color: black; border-radius: 4px; }"));
        connect(m_quickSearch, &QT_EXT::LineEditFilter::signal_Search, this, [this](const QString &text) {
            m_quickSearch->hide();
            const QString typed = text.trimmed();
            if (typed.isEmpty())
                return;
            if (MainWindowApi *window = mainWindowApi())
                window->playText(typed, QString(), true);
        });
    }
    QRect place = ui->lblStatus->geometry();
    place.setHeight(place.height() + 2);
    m_quickSearch->setGeometry(place);
    m_quickSearch->show();
    m_quickSearch->raise();
    m_quickSearch->setFocus();
    // The last text is offered whole, so what is typed next replaces it.
    if (m_quickSearch->lineEdit())
        m_quickSearch->lineEdit()->selectAll();
}

void MainInfoPanel::showPanelMenu(const QPoint &globalPos)
{
    const QRect cover(ui->lblCoverArt->mapToGlobal(QPoint(0, 0)), ui->lblCoverArt->size());
    if (ui->lblCoverArt->isVisible() && cover.contains(globalPos))
        return;
    QMenu menu(this);
    QAction *play = menu.addAction(tr("Play from clipboard"));
    if (QT_EXT::execMenu(&menu, globalPos) == play) {
        if (MainWindowApi *window = mainWindowApi())
            window->playFromClipboard();
    }
}

QString MainInfoPanel::coverFileName(const QString &folder, const QString &artist, const QString &title)
{
    QString name = artist + QStringLiteral(" - ") + title;
    // No separator, no line break: the name stays one file in the folder.
    validFileName(name);
    return QDir(folder).filePath(name + QStringLiteral(".jpg"));
}

bool MainInfoPanel::saveCover(const QPixmap &picture, const QString &path, QWidget *parent)
{
    if (picture.save(path)) {
        QT_EXT::msgInformation(QDir::toNativeSeparators(path), QString(), parent);
        return true;
    }
    QT_EXT::msgLastError(tr("Failed to save image"), QString(), parent);
    return false;
}

void MainInfoPanel::showCoverMenu(const QPoint &globalPos)
{
    showCoverMenu(this, ui->lblCoverArt->pixmap(Qt::ReturnByValue), globalPos, ui->lblCoverArt);
}

void MainInfoPanel::showCoverMenu(QWidget *parent, const QPixmap &shown, const QPoint &globalPos,
                                  CoverLabel *providers)
{
    MainWindowApi *window = mainWindowApi();
    AppStream *stream = window ? window->currentStream() : nullptr;
    QMenu menu(parent);
    QAction *copy = nullptr;
    QAction *save = nullptr;
    QAction *refresh = nullptr;
    if (!shown.isNull()) {
        copy = menu.addAction(tr("Copy to clipboard"));
        menu.addSeparator();
        save = menu.addAction(tr("Save as") + QStringLiteral("..."));
    }
    if (stream) {
        menu.addSeparator();
        refresh = menu.addAction(tr("Refresh"));
        // The label's providers: a choice asks for the cover from that
        // provider (the label's signal carries its id).
        if (providers && !providers->menuActions().isEmpty()) {
            QMenu *download = menu.addMenu(tr("Download cover art"));
            download->addActions(providers->menuActions());
            connect(download, &QMenu::triggered, providers, &CoverLabel::slot_menuAction);
        }
    }
    if (menu.isEmpty())
        return;
    QAction *chosen = QT_EXT::execMenu(&menu, globalPos);
    if (!chosen)
        return;
    if (chosen == copy) {
        QApplication::clipboard()->setPixmap(shown);
    } else if (chosen == save) {
        QString artist;
        QString title;
        if (stream) {
            const BASS::Song &song = stream->GetCurrentSong();
            artist = song.artist();
            title = song.title();
        }
        const QString proposal =
            coverFileName(AppSettings::instance().GetMusicRecordingsFolder(), artist, title);
        const QString path = QT_EXT::getSaveFileName(parent, tr("Save as"), proposal,
                                                     tr("Images (*.png *.gif *.jpg)"));
        if (!path.isEmpty())
            saveCover(shown, path, parent);
    } else if (chosen == refresh) {
        // The stream may have gone while the menu was open.
        MainWindowApi *now = mainWindowApi();
        if (now && now->currentStream())
            now->downloadCoverArt(RefreshCoverProvider);
    }
}

void MainInfoPanel::coverClicked(const QPoint &globalPos)
{
    MainWindowApi *window = mainWindowApi();
    if (!window)
        return;
    AppStream *stream = window->currentStream();
    if (!stream || stream->GetCurrentSong().isEmpty())
        return;
    if (QT_EXT::keyboardModifiers().testFlag(Qt::ControlModifier))
        window->downloadCoverArt(LastFMCoverProvider);
    else
        window->showTrackMenu(globalPos);
}

void MainInfoPanel::connectWidgets()
{
    // Every call goes to the window of the moment (none: nothing happens);
    // the slot log names the window's slot the row stands for.
    auto call = [](const char *slot, auto &&what) {
        return [slot, what](auto &&...) {
            logSlot(slot);
            if (MainWindowApi *window = mainWindowApi())
                what(*window);
        };
    };
    auto previous = [call](const char *slot) { return call(slot, [](MainWindowApi &w) { w.selectStream(-1); }); };
    auto next = [call](const char *slot) { return call(slot, [](MainWindowApi &w) { w.selectStream(1); }); };
    auto nothing = [](MainWindowApi &) {};

    // Towards the user the previous stream, away from him the next.
    connect(ui->frameInfo, &InfoPanel::signal_mouseWheelUp, this, previous("slot_PrevStream"));
    connect(ui->frameInfo, &InfoPanel::signal_mouseWheelDown, this, next("slot_NextStream"));
    // Over an empty part the wheel towards the user is one step quieter.
    connect(ui->frameTrackPanel, &FrameTrackPanel::signal_mouseWheelUp, this,
            call("slot_decVolume", [](MainWindowApi &w) { w.stepVolume(-1); }));
    connect(ui->frameTrackPanel, &FrameTrackPanel::signal_mouseWheelDown, this,
            call("slot_incVolume", [](MainWindowApi &w) { w.stepVolume(1); }));
    connect(ui->lblLogo, &LogoLabel::signal_mouseWheelUp, this, previous("slot_PrevStream"));
    connect(ui->lblLogo, &LogoLabel::signal_mouseWheelDown, this, next("slot_NextStream"));
    connect(ui->lblActiveStations, &LabelClick::signal_mouseWheelUp, this, previous("slot_PrevStream"));
    connect(ui->lblActiveStations, &LabelClick::signal_mouseWheelDown, this, next("slot_NextStream"));
    connect(ui->lblLogo, &LabelClick::signal_mouseButtonControlLeft, this,
            call("slot_mouseButtonControlLeft", [](MainWindowApi &w) { w.reloadLogo(true); }));
    // A right click on the flag reloads the logo, then reaches the flag's
    // own slot (which does nothing: the flag's menu is the label's).
    connect(ui->lblFlag, &LabelClick::signal_mouseButtonRight, this,
            call("slot_lblLogoMouseRightButton", [](MainWindowApi &w) { w.reloadLogo(false); }));
    connect(ui->lblPrevStation, &LabelClick::signal_mouseButtonLeft, this,
            previous("slot_lblPrevStationMouseButtonLeft"));
    connect(ui->lblNextStation, &LabelClick::signal_mouseButtonLeft, this,
            next("slot_lblNextStationMouseButtonLeft"));
    connect(ui->lblCoverArt, &CoverLabel::signal_DownloadCoverArt, this, [](int provider) {
        logSlot("slot_DownloadCoverArt");
        if (MainWindowApi *window = mainWindowApi())
            window->downloadCoverArt(provider);
    });
    connect(ui->lblCoverArt, &LabelClick::signal_mouseButtonLeft, this, [this](QWidget *, QPoint at) {
        logSlot("slot_lblCoverArtMouseLeftButton");
        coverClicked(at);
    });
    connect(ui->lblCoverArt, &LabelClick::signal_mouseButtonRight, this, [this](QWidget *, QPoint at) {
        logSlot("slot_lblCoverArtMouseRightButton");
        showCoverMenu(at);
    });
    connect(ui->btPlay, &QPushButton::clicked, this, call("slot_TogglePlay", [](MainWindowApi &w) { w.togglePlay(true); }));
    connect(ui->btRecord, &QToolButton::clicked, this, call("slot_Record", [](MainWindowApi &w) {
        w.startRecording(nullptr, true, AppSettings::instance().GetSplitRecordings(), 0);
    }));
    connect(ui->btForward, &QPushButton::clicked, this, call("slot_Forward", [](MainWindowApi &w) { w.nextTrack(); }));
    connect(ui->btCancel, &QPushButton::clicked, this,
            call("slot_Cancel", [](MainWindowApi &w) { w.cancelOperation(); }));
    // The volume slider and the mute button belong to the window's volume
    // controls, which the window wires itself.
    connect(ui->lblStatus, &LabelClick::signal_mouseButtonLeft, this, [this] {
        logSlot("slot_lblStatusMouseLeftButton");
        openQuickSearch();
    });
    connect(ui->lblTrack, &TickerLabel::signal_mouseButtonLeft, this, [](QWidget *, QPoint at) {
        logSlot("slot_infoPanelMouseLeftButton");
        if (MainWindowApi *window = mainWindowApi())
            window->showTrackMenu(at);
    });
    connect(ui->lblTrack, &TickerLabel::signal_mouseButtonRight, this, [](QWidget *, QPoint at) {
        logSlot("slot_infoPanelMouseRightButton");
        if (MainWindowApi *window = mainWindowApi())
            window->showTrayMenu(at);
    });
    connect(ui->lblFlag, &LabelClick::signal_mouseButtonLeft, this, call("slot_lblFlagMouseLeftButton", nothing));
    connect(ui->lblFlag, &LabelClick::signal_mouseButtonRight, this, call("slot_lblFlagMouseRightButton", nothing));
    connect(ui->frameTrackPanel, &FrameTrackPanel::signal_mouseButtonRight, this, [this](const QPoint &at) {
        logSlot("slot_frameTrackPanelMouseRightButton");
        showPanelMenu(at);
    });
    connect(ui->lblActiveStations, &LabelClick::signal_mouseButtonLeft, this, [](QWidget *, QPoint at) {
        logSlot("slot_lblActiveStationsMouseLeftButton");
        if (MainWindowApi *window = mainWindowApi())
            window->showOpenStreamsMenu(at);
    });
    // The stream type's click has nothing behind it.
    connect(ui->lblStreamType, &LabelClick::signal_mouseButtonLeft, this, call("slot_bitrateMouseLeftButton", nothing));
}
