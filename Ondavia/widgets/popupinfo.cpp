/*
 * Two small tool-tip windows show a notice in the bottom-right corner of the primary screen and go
 * away by themselves. PopupInfo pairs a picture with text about a stream, and a click on it hands
 * that stream out through signal_Activated; PopupWidget shows a title and a text, and a click on
 * the text hands out the number given with the message. Each window has a single-shot timer and a
 * deadline: showing a notice sets both, and a timeout checks the clock against the deadline before
 * it hides the window or waits on.
 */
#include "popupinfo.h"

#include "streams/appstream.h"
#include "environment.h"
#include "settings/appsettings.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTextBrowser>

#include "textbrowserex.h"

// The station icon lives in the core library; the resource macro must be
// used outside any namespace.
static void registerPopupResources()
{
    // The static's initializer runs on the first call only, so later popups skip the registration.
    static const bool done = [] {
        Q_INIT_RESOURCE(ondavia_icons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// Bottom-right corner of the primary screen's work area.
void placeInCorner(QWidget *window, const QSize &size)
{
    QRect area(0, 0, 1024, 768);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // QRect's right() and bottom() are the last pixels inside, so in the fallback area a 350 x 120
    // window goes to (1023 - 350, 767 - 120) = (673, 647).
    window->move(area.right() - size.width(), area.bottom() - size.height());
}

QTextBrowser *noticeText(QWidget *parent)
{
    auto *text = new TextBrowserEx(parent);
    QFont font = text->font();
    font.setPointSize(9);
    text->setFont(font);
    text->setFrameShape(QFrame::NoFrame);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setStyleSheet(QStringLiteral("background-color: transparent;"));
    // A clicked link must not make the browser load its target in place of the notice.
    text->setOpenLinks(false);
    return text;
}

// Restarts the window's one timer for the full time of the newest notice.
void restartHide(QTimer &timer, QDateTime &hideAt, int ms)
{
    hideAt = QT_EXT::clock().addMSecs(ms);
    timer.start(ms);
}

// True when the newest notice's time is up; otherwise the timer waits for the rest.
bool hideDue(QTimer &timer, const QDateTime &hideAt)
{
    const qint64 left = QT_EXT::clock().msecsTo(hideAt);
    if (left > 0) {
        // The wait is capped at 24 hours to fit the timer's int; with 30 hours left it waits 24,
        // comes back here and waits the other 6.
        timer.start(int(qMin<qint64>(left, 24 * 3600 * 1000)));
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- PopupInfo

PopupInfo::PopupInfo(QWidget *parent) : QWidget(parent, Qt::ToolTip)
{
    registerPopupResources();
    setWindowOpacity(m_opacity);
    setMouseTracking(true);
    setObjectName(QStringLiteral("PopupInfo"));
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &PopupInfo::hideTimeout);

    m_picture = new QLabel(this);
    m_text = noticeText(this);
    // A scroll area's mouse presses go to its viewport, so the filter has to sit there and not on
    // the text widget.
    m_text->viewport()->installEventFilter(this);

    // Read once here: a changed setting only affects a popup built afterwards. Any value but 1
    // gives the vertical layout.
    const bool horizontal = AppSettings::instance().GetPopupInfoOrientation() == 1;
    QSize size;
    QBoxLayout *layout = nullptr;
    if (horizontal) {
        size = QSize(350, 120);
        m_pictureWidth = m_pictureHeight = 96;
        layout = new QHBoxLayout(this);
        setStyleSheet(QStringLiteral("QWidget#PopupInfo { background-color: lightsteelblue; border-radius: 8px; "
                                     "border: 1px solid gray; }"));
    } else {
        size = QSize(150, 260);
        m_pictureWidth = m_pictureHeight = 128;
        layout = new QVBoxLayout(this);
        setStyleSheet(QStringLiteral(
            "QWidget#PopupInfo { background-color: qlineargradient(spread:pad, y1:0.034, x1:0.0170455, y2:1, x2:0, "
            "stop:0 rgba(100, 151, 255, 255), stop:1 rgba(255, 255, 255, 255)); border-radius: 8px; "
            "border: 1px solid gray; }"));
    }
    layout->addWidget(m_picture);
    layout->addWidget(m_text);
    m_picture->setScaledContents(true);
    m_picture->setMinimumSize(m_pictureWidth, m_pictureHeight);

    placeInCorner(this, size);
    // Equal minimum and maximum pin the size, so a long text cannot make the layout grow the
    // window out of its corner.
    setMinimumSize(size);
    setMaximumSize(size);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(size);
}

void PopupInfo::showInfo(const QPixmap *picture, const QString &text, AppStream *stream)
{
    restartHide(m_hideTimer, m_hideAt, showMs);
    m_text->setHtml(text);
    // No pointer means no picture at all, while a null pixmap asks for the station icon.
    if (!picture)
        m_picture->clear();
    else if (picture->isNull())
        m_picture->setPixmap(QPixmap(QStringLiteral(":/Vantrelo/Resources/RadioStation.png")));
    else
        m_picture->setPixmap(picture->scaled(m_pictureWidth, m_pictureHeight, Qt::KeepAspectRatio,
                                             Qt::SmoothTransformation));
    m_stream = stream;
    show();
}

void PopupInfo::hideTimeout()
{
    if (hideDue(m_hideTimer, m_hideAt))
        slot_widgetPopup();
}

void PopupInfo::slot_widgetPopup()
{
    m_hideTimer.stop();
    hide();
}

void PopupInfo::slot_labelTextMouseRightButton(QWidget *, QPoint)
{
    // The timer is left running; its timeout then just hides a hidden window, unless showInfo has
    // restarted it by then.
    emit signal_Activated(m_stream, QSystemTrayIcon::Trigger);
    hide();
}

void PopupInfo::slot_labelTextMouseLeftButton(QWidget *, QPoint)
{
    emit signal_Activated(m_stream, QSystemTrayIcon::Trigger);
    hide();
}

bool PopupInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton)
            slot_labelTextMouseLeftButton(m_text, press->globalPos());
        else if (press->button() == Qt::RightButton)
            slot_labelTextMouseRightButton(m_text, press->globalPos());
    }
    // The base filter returns false, so the text still gets the press for its own handling.
    return QWidget::eventFilter(watched, event);
}

// Takes presses beside the text, such as on the picture; here only the left button activates,
// while on the text the right one does too.
void PopupInfo::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit signal_Activated(m_stream, QSystemTrayIcon::Trigger);
        hide();
        event->accept();
    }
    QWidget::mousePressEvent(event);
}

void PopupInfo::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
}

void PopupInfo::enterEvent(QEvent *event)
{
    setWindowOpacity(1.0);
    QWidget::enterEvent(event);
}

void PopupInfo::leaveEvent(QEvent *event)
{
    setWindowOpacity(m_opacity);
    QWidget::leaveEvent(event);
}

// ---------------------------------------------------------------- PopupWidget

PopupWidget::PopupWidget(QWidget *parent) : QWidget(parent, Qt::ToolTip)
{
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &PopupWidget::hideTimeout);
    const QSize size(250, 120);
    resize(size);
    // The helper gets the size as an argument and does not read it from the window.
    placeInCorner(this, size);

    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setMaximumHeight(24);
    m_text = noticeText(this);
    m_text->viewport()->installEventFilter(this);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
}

void PopupWidget::showMessage(const QString &text, const QString &title, int ms, int number)
{
    // The text is read as HTML, so a literal "<" has to arrive escaped.
    m_text->setHtml(text);
    // The title comes from outside (a version text of the update check).
    m_title->setText(QStringLiteral("<html><b>%1</b></html>").arg(title.toHtmlEscaped()));
    show();
    m_clickNumber = number;
    // A negative time counts as 0, which hides the notice as soon as the event loop runs the
    // timer.
    restartHide(m_hideTimer, m_hideAt, qMax(0, ms));
}

void PopupWidget::hideTimeout()
{
    if (hideDue(m_hideTimer, m_hideAt))
        slot_Hide();
}

void PopupWidget::slot_Hide()
{
    m_hideTimer.stop();
    hide();
}

void PopupWidget::slot_labelTextMouseLeftButton(QWidget *, QPoint)
{
    // Hidden before the signal goes out, so a directly connected receiver that calls showMessage
    // keeps its new notice on screen.
    hide();
    emit signal_Clicked(m_clickNumber);
}

bool PopupWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton)
            slot_labelTextMouseLeftButton(m_text, press->globalPos());
    }
    return QWidget::eventFilter(watched, event);
}
